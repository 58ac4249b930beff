// Script classes of the scrolling views: ScrollView, TableView, TableViewCell, ListView,
// ListViewCell, ListViewProtocol, and their constants.
#include "engine/lua/LuaArgs.h"
#include "engine/lua/LuaEngine.h"
#include "engine/views/ListView.h"
#include "engine/views/TableView.h"

namespace engine {
namespace lua {

namespace {

constexpr const char* kScrollView = "ScrollView";
constexpr const char* kTableView = "TableView";
constexpr const char* kTableViewCell = "TableViewCell";
constexpr const char* kListView = "ListView";
constexpr const char* kListViewCell = "ListViewCell";
constexpr const char* kListViewProtocol = "ListViewProtocol";
constexpr const char* kNode = "Node";

// Rows and the no-row value reach scripts as -1.
lua_Number rowNumber(unsigned row) {
    return row == ListViewCell::kNoRow ? -1 : static_cast<lua_Number>(row);
}

// obj:op(Size) and obj:op() -> Size, obj:op() -> Point, obj:op() -> Rect.
template <class T, void (T::*Set)(const Size&)> int setSize(lua_State* L, const char* type, const char* op) {
    checkObject(L, 1, type, op);
    const Size& size = checkValue<Size>(L, 2, op);
    checkEnd(L, 3, op);
    T* self = checkSelf<T>(L, op);
    StackCheck guard(L, 0);
    (self->*Set)(size);
    return 0;
}
template <class T, class V, V (T::*Get)() const> int getValue(lua_State* L, const char* type, const char* op) {
    T* self = checkOnlySelf<T>(L, type, op);
    StackCheck guard(L, 1);
    pushValue(L, (self->*Get)());
    return 1;
}
template <class T, class V, const V& (T::*Get)() const>
int getValueRef(lua_State* L, const char* type, const char* op) {
    T* self = checkOnlySelf<T>(L, type, op);
    StackCheck guard(L, 1);
    pushValue(L, (self->*Get)());
    return 1;
}
// ---- ScrollView

// ScrollView:create(Size[, container]): nil when the container is refused.
int w_ScrollView_create(lua_State* L) {
    constexpr const char* op = "create";
    checkClass(L, kScrollView, op);
    const Size& size = checkValue<Size>(L, 2, op);
    optObject(L, 3, kNode, op);
    checkEnd(L, 4, op);
    StackCheck guard(L, 1);
    pushObject(L, ScrollView::create(size, toObject<Node>(L, 3)));
    return 1;
}
int w_ScrollView_setViewSize(lua_State* L) {
    return setSize<ScrollView, &ScrollView::setViewSize>(L, kScrollView, "setViewSize");
}
int w_ScrollView_getViewSize(lua_State* L) {
    return getValueRef<ScrollView, Size, &ScrollView::getViewSize>(L, kScrollView, "getViewSize");
}
// Returns whether the view took the node.
int w_ScrollView_setContainer(lua_State* L) {
    constexpr const char* op = "setContainer";
    checkObject(L, 1, kScrollView, op);
    checkObject(L, 2, kNode, op);
    checkEnd(L, 3, op);
    ScrollView* self = checkSelf<ScrollView>(L, op);
    StackCheck guard(L, 1);
    pushBool(L, self->setContainer(toObject<Node>(L, 2)));
    return 1;
}
int w_ScrollView_getContainer(lua_State* L) {
    ScrollView* self = checkOnlySelf<ScrollView>(L, kScrollView, "getContainer");
    StackCheck guard(L, 1);
    pushObject(L, self->getContainer());
    return 1;
}
int w_ScrollView_setContentSize(lua_State* L) {
    return setSize<ScrollView, &ScrollView::setContentSize>(L, kScrollView, "setContentSize");
}
int w_ScrollView_getContentSize(lua_State* L) {
    return getValueRef<ScrollView, Size, &ScrollView::getContentSize>(L, kScrollView, "getContentSize");
}
// Another number than -1, 0, 1 or 2 is ignored.
int w_ScrollView_setDirection(lua_State* L) {
    constexpr const char* op = "setDirection";
    checkObject(L, 1, kScrollView, op);
    int direction = checkInt(L, 2, op);
    checkEnd(L, 3, op);
    ScrollView* self = checkSelf<ScrollView>(L, op);
    StackCheck guard(L, 0);
    if (ScrollView::isDirection(direction))
        self->setDirection(static_cast<ScrollDirection>(direction));
    return 0;
}
int w_ScrollView_getDirection(lua_State* L) {
    ScrollView* self = checkOnlySelf<ScrollView>(L, kScrollView, "getDirection");
    StackCheck guard(L, 1);
    pushNumber(L, static_cast<int>(self->getDirection()));
    return 1;
}
int w_ScrollView_setContentOffset(lua_State* L) {
    constexpr const char* op = "setContentOffset";
    checkObject(L, 1, kScrollView, op);
    const Point& offset = checkValue<Point>(L, 2, op);
    bool animated = optBool(L, 3, false, op);
    checkEnd(L, 4, op);
    ScrollView* self = checkSelf<ScrollView>(L, op);
    StackCheck guard(L, 0);
    self->setContentOffset(offset, animated);
    return 0;
}
int w_ScrollView_getContentOffset(lua_State* L) {
    return getValue<ScrollView, Point, &ScrollView::getContentOffset>(L, kScrollView, "getContentOffset");
}
int w_ScrollView_minContainerOffset(lua_State* L) {
    return getValue<ScrollView, Point, &ScrollView::minContainerOffset>(L, kScrollView, "minContainerOffset");
}
int w_ScrollView_maxContainerOffset(lua_State* L) {
    return getValue<ScrollView, Point, &ScrollView::maxContainerOffset>(L, kScrollView, "maxContainerOffset");
}
int w_ScrollView_setBounceable(lua_State* L) {
    return bindSetter<&ScrollView::setBounceable>(L, kScrollView, "setBounceable");
}
int w_ScrollView_isBounceable(lua_State* L) {
    return bindGetter<&ScrollView::isBounceable>(L, kScrollView, "isBounceable");
}
int w_ScrollView_setZoomScale(lua_State* L) {
    return bindSetter<&ScrollView::setZoomScale>(L, kScrollView, "setZoomScale");
}
int w_ScrollView_getZoomScale(lua_State* L) {
    return bindGetter<&ScrollView::getZoomScale>(L, kScrollView, "getZoomScale");
}
int w_ScrollView_isDragging(lua_State* L) {
    return bindGetter<&ScrollView::isDragging>(L, kScrollView, "isDragging");
}
int w_ScrollView_isTouchMoved(lua_State* L) {
    return bindGetter<&ScrollView::isTouchMoved>(L, kScrollView, "isTouchMoved");
}
int w_ScrollView_isDecelerating(lua_State* L) {
    return bindGetter<&ScrollView::isDecelerating>(L, kScrollView, "isDecelerating");
}
// The tracked touches, as a new array.
int w_ScrollView_getTouches(lua_State* L) {
    ScrollView* self = checkOnlySelf<ScrollView>(L, kScrollView, "getTouches");
    StackCheck guard(L, 1);
    const std::vector<Ref<Touch>>& touches = self->getTouches();
    lua_createtable(L, static_cast<int>(touches.size()), 0);
    for (size_t i = 0; i < touches.size(); ++i) {
        pushObject(L, touches[i].get());
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
    return 1;
}
int w_ScrollView_getScrollDistance(lua_State* L) {
    return getValueRef<ScrollView, Point, &ScrollView::getScrollDistance>(L, kScrollView, "getScrollDistance");
}
int w_ScrollView_setClippingToBounds(lua_State* L) {
    return bindSetter<&ScrollView::setClippingToBounds>(L, kScrollView, "setClippingToBounds");
}
int w_ScrollView_isClippingToBounds(lua_State* L) {
    return bindGetter<&ScrollView::isClippingToBounds>(L, kScrollView, "isClippingToBounds");
}
int w_ScrollView_getViewRect(lua_State* L) {
    return getValue<ScrollView, Rect, &ScrollView::getViewRect>(L, kScrollView, "getViewRect");
}
int w_ScrollView_getClippingRect(lua_State* L) {
    return getValue<ScrollView, Rect, &ScrollView::getClippingRect>(L, kScrollView, "getClippingRect");
}

// ---- TableView and TableViewCell

int w_TableView_reloadData(lua_State* L) {
    return bindAction<&TableView::reloadData>(L, kTableView, "reloadData");
}
int w_TableView_cellAtIndex(lua_State* L) {
    constexpr const char* op = "cellAtIndex";
    checkObject(L, 1, kTableView, op);
    unsigned index = checkUnsigned(L, 2, op);
    checkEnd(L, 3, op);
    TableView* self = checkSelf<TableView>(L, op);
    StackCheck guard(L, 1);
    pushObject(L, self->cellAtIndex(index));
    return 1;
}
int w_TableView_updateCellAtIndex(lua_State* L) {
    return bindSetter<&TableView::updateCellAtIndex>(L, kTableView, "updateCellAtIndex");
}
int w_TableView_insertCellAtIndex(lua_State* L) {
    return bindSetter<&TableView::insertCellAtIndex>(L, kTableView, "insertCellAtIndex");
}
int w_TableView_removeCellAtIndex(lua_State* L) {
    return bindSetter<&TableView::removeCellAtIndex>(L, kTableView, "removeCellAtIndex");
}
int w_TableView_dequeueCell(lua_State* L) {
    TableView* self = checkOnlySelf<TableView>(L, kTableView, "dequeueCell");
    StackCheck guard(L, 1);
    pushObject(L, self->dequeueCell());
    return 1;
}
// 0 top-down, 1 bottom-up; another number is ignored.
int w_TableView_setVerticalFillOrder(lua_State* L) {
    constexpr const char* op = "setVerticalFillOrder";
    checkObject(L, 1, kTableView, op);
    int order = checkInt(L, 2, op);
    checkEnd(L, 3, op);
    TableView* self = checkSelf<TableView>(L, op);
    StackCheck guard(L, 0);
    if (order == 0 || order == 1)
        self->setVerticalFillOrder(static_cast<TableViewFillOrder>(order));
    return 0;
}
int w_TableView_getVerticalFillOrder(lua_State* L) {
    TableView* self = checkOnlySelf<TableView>(L, kTableView, "getVerticalFillOrder");
    StackCheck guard(L, 1);
    pushNumber(L, static_cast<int>(self->getVerticalFillOrder()));
    return 1;
}
int w_TableView_getNumberOfCells(lua_State* L) {
    return bindGetter<&TableView::getNumberOfCells>(L, kTableView, "getNumberOfCells");
}
int w_TableView_getCellSize(lua_State* L) {
    return getValueRef<TableView, Size, &TableView::getCellSize>(L, kTableView, "getCellSize");
}

int w_TableViewCell_create(lua_State* L) {
    constexpr const char* op = "create";
    checkClass(L, kTableViewCell, op);
    checkEnd(L, 2, op);
    StackCheck guard(L, 1);
    pushObject(L, TableViewCell::create());
    return 1;
}
int w_TableViewCell_getIdx(lua_State* L) {
    return bindGetter<&TableViewCell::getIdx>(L, kTableViewCell, "getIdx");
}
int w_TableViewCell_setIdx(lua_State* L) {
    return bindSetter<&TableViewCell::setIdx>(L, kTableViewCell, "setIdx");
}
int w_TableViewCell_reset(lua_State* L) {
    return bindAction<&TableViewCell::reset>(L, kTableViewCell, "reset");
}

// ---- ListView, ListViewCell, ListViewProtocol

int w_ListView_reload(lua_State* L) {
    return bindAction<&ListView::reload>(L, kListView, "reload");
}
int w_ListView_getNumberOfRows(lua_State* L) {
    return bindGetter<&ListView::getNumberOfRows>(L, kListView, "getNumberOfRows");
}
int w_ListView_cellAtRow(lua_State* L) {
    constexpr const char* op = "cellAtRow";
    checkObject(L, 1, kListView, op);
    unsigned row = checkUnsigned(L, 2, op);
    checkEnd(L, 3, op);
    ListView* self = checkSelf<ListView>(L, op);
    StackCheck guard(L, 1);
    pushObject(L, self->cellAtRow(row));
    return 1;
}
int w_ListView_getSelectedRow(lua_State* L) {
    ListView* self = checkOnlySelf<ListView>(L, kListView, "getSelectedRow");
    StackCheck guard(L, 1);
    pushNumber(L, rowNumber(self->getSelectedRow()));
    return 1;
}
int w_ListView_scrollCellToFront(lua_State* L) {
    return bindSetter2<&ListView::scrollCellToFront>(L, kListView, "scrollCellToFront");
}
int w_ListView_scrollCellToBack(lua_State* L) {
    return bindSetter2<&ListView::scrollCellToBack>(L, kListView, "scrollCellToBack");
}
int w_ListView_insertCellsAtRow(lua_State* L) {
    return bindSetter2<&ListView::insertCellsAtRow>(L, kListView, "insertCellsAtRow");
}
int w_ListView_deleteCellsAtRow(lua_State* L) {
    return bindSetter2<&ListView::deleteCellsAtRow>(L, kListView, "deleteCellsAtRow");
}
int w_ListView_setSlideDetection(lua_State* L) {
    return bindSetter<&ListView::setSlideDetection>(L, kListView, "setSlideDetection");
}
int w_ListView_isSlideDetection(lua_State* L) {
    return bindGetter<&ListView::isSlideDetection>(L, kListView, "isSlideDetection");
}
// 0 none, 1 a single line; another number is ignored.
int w_ListView_setSeparatorStyle(lua_State* L) {
    constexpr const char* op = "setSeparatorStyle";
    checkObject(L, 1, kListView, op);
    int style = checkInt(L, 2, op);
    checkEnd(L, 3, op);
    ListView* self = checkSelf<ListView>(L, op);
    StackCheck guard(L, 0);
    if (style == 0 || style == 1)
        self->setSeparatorStyle(static_cast<ListViewSeparatorStyle>(style));
    return 0;
}
int w_ListView_getSeparatorStyle(lua_State* L) {
    ListView* self = checkOnlySelf<ListView>(L, kListView, "getSeparatorStyle");
    StackCheck guard(L, 1);
    pushNumber(L, static_cast<int>(self->getSeparatorStyle()));
    return 1;
}
int w_ListView_getMode(lua_State* L) {
    ListView* self = checkOnlySelf<ListView>(L, kListView, "getMode");
    StackCheck guard(L, 1);
    pushNumber(L, static_cast<int>(self->getMode()));
    return 1;
}
// A list's content size is its view size.
int w_ListView_setContentSize(lua_State* L) {
    return setSize<ListView, &ListView::setContentSize>(L, kListView, "setContentSize");
}
int w_ListView_getContentSize(lua_State* L) {
    return getValueRef<ListView, Size, &ListView::getContentSize>(L, kListView, "getContentSize");
}

int w_ListViewCell_create(lua_State* L) {
    constexpr const char* op = "create";
    checkClass(L, kListViewCell, op);
    checkEnd(L, 2, op);
    StackCheck guard(L, 1);
    pushObject(L, ListViewCell::create());
    return 1;
}
int w_ListViewCell_isSelected(lua_State* L) {
    return bindGetter<&ListViewCell::isSelected>(L, kListViewCell, "isSelected");
}
int w_ListViewCell_getRow(lua_State* L) {
    ListViewCell* self = checkOnlySelf<ListViewCell>(L, kListViewCell, "getRow");
    StackCheck guard(L, 1);
    pushNumber(L, rowNumber(self->getRow()));
    return 1;
}

// The record's fields: record.numberOfRows, record.row (numbers), record.cell (a cell or nil).
template <unsigned ListViewProtocol::*Field, const char* Name> int getRecordNumber(lua_State* L) {
    ListViewProtocol* self = checkSelf<ListViewProtocol>(L, Name);
    StackCheck guard(L, 1);
    pushNumber(L, self->*Field);
    return 1;
}
template <unsigned ListViewProtocol::*Field, const char* Name> int setRecordNumber(lua_State* L) {
    unsigned value = checkUnsigned(L, 2, Name);
    ListViewProtocol* self = checkSelf<ListViewProtocol>(L, Name);
    StackCheck guard(L, 0);
    self->*Field = value;
    return 0;
}
constexpr char kNumberOfRows[] = "numberOfRows";
constexpr char kRow[] = "row";
constexpr char kCell[] = "cell";
int w_ListViewProtocol_getCell(lua_State* L) {
    ListViewProtocol* self = checkSelf<ListViewProtocol>(L, kCell);
    StackCheck guard(L, 1);
    pushObject(L, self->getCell());
    return 1;
}
int w_ListViewProtocol_setCell(lua_State* L) {
    checkObject(L, 2, kListViewCell, kCell);
    ListViewProtocol* self = checkSelf<ListViewProtocol>(L, kCell);
    StackCheck guard(L, 0);
    self->setCell(toObject<ListViewCell>(L, 2));
    return 0;
}

} // namespace

} // namespace lua

// Bases before the classes derived from them, so that every class knows all its bases.
void registerViewBindings(lua_State* L) {
    using namespace lua;
    StackCheck guard(L, 0);
    addObjectType<ScrollView>(kScrollView);
    addObjectType<TableView>(kTableView);
    addObjectType<TableViewCell>(kTableViewCell);
    addObjectType<ListView>(kListView);
    addObjectType<ListViewCell>(kListViewCell);
    addObjectType<ListViewProtocol>(kListViewProtocol);

    beginClass(L, kScrollView, "Layer");
    function(L, "create", w_ScrollView_create, "(class, viewSize: Size, container?: Node) -> ScrollView?");
    function(L, "setViewSize", w_ScrollView_setViewSize, "(self, size: Size)");
    function(L, "getViewSize", w_ScrollView_getViewSize, "(self) -> Size");
    function(L, "setContainer", w_ScrollView_setContainer, "(self, container: Node) -> boolean");
    function(L, "getContainer", w_ScrollView_getContainer, "(self) -> Node?");
    function(L, "setContentSize", w_ScrollView_setContentSize, "(self, size: Size)");
    function(L, "getContentSize", w_ScrollView_getContentSize, "(self) -> Size");
    function(L, "setDirection", w_ScrollView_setDirection, "(self, direction: number)");
    function(L, "getDirection", w_ScrollView_getDirection, "(self) -> number");
    function(L, "setContentOffset", w_ScrollView_setContentOffset, "(self, offset: Point, animated?: boolean)");
    function(L, "getContentOffset", w_ScrollView_getContentOffset, "(self) -> Point");
    function(L, "minContainerOffset", w_ScrollView_minContainerOffset, "(self) -> Point");
    function(L, "maxContainerOffset", w_ScrollView_maxContainerOffset, "(self) -> Point");
    function(L, "setBounceable", w_ScrollView_setBounceable, "(self, bounceable: boolean)");
    function(L, "isBounceable", w_ScrollView_isBounceable, "(self) -> boolean");
    function(L, "setZoomScale", w_ScrollView_setZoomScale, "(self, scale: number)");
    function(L, "getZoomScale", w_ScrollView_getZoomScale, "(self) -> number");
    function(L, "isDragging", w_ScrollView_isDragging, "(self) -> boolean");
    function(L, "isTouchMoved", w_ScrollView_isTouchMoved, "(self) -> boolean");
    function(L, "isDecelerating", w_ScrollView_isDecelerating, "(self) -> boolean");
    function(L, "getTouches", w_ScrollView_getTouches, "(self) -> table");
    function(L, "getScrollDistance", w_ScrollView_getScrollDistance, "(self) -> Point");
    function(L, "setClippingToBounds", w_ScrollView_setClippingToBounds, "(self, clipping: boolean)");
    function(L, "isClippingToBounds", w_ScrollView_isClippingToBounds, "(self) -> boolean");
    function(L, "getViewRect", w_ScrollView_getViewRect, "(self) -> Rect");
    function(L, "getClippingRect", w_ScrollView_getClippingRect, "(self) -> Rect");
    endClass(L);
    constant(L, "kScrollViewDirectionNone", static_cast<int>(ScrollDirection::None));
    constant(L, "kScrollViewDirectionHorizontal", static_cast<int>(ScrollDirection::Horizontal));
    constant(L, "kScrollViewDirectionVertical", static_cast<int>(ScrollDirection::Vertical));
    constant(L, "kScrollViewDirectionBoth", static_cast<int>(ScrollDirection::Both));

    beginClass(L, kTableView, kScrollView);
    function(L, "reloadData", w_TableView_reloadData, "(self)");
    function(L, "cellAtIndex", w_TableView_cellAtIndex, "(self, index: number) -> TableViewCell?");
    function(L, "updateCellAtIndex", w_TableView_updateCellAtIndex, "(self, index: number)");
    function(L, "insertCellAtIndex", w_TableView_insertCellAtIndex, "(self, index: number)");
    function(L, "removeCellAtIndex", w_TableView_removeCellAtIndex, "(self, index: number)");
    function(L, "dequeueCell", w_TableView_dequeueCell, "(self) -> TableViewCell?");
    function(L, "setVerticalFillOrder", w_TableView_setVerticalFillOrder, "(self, order: number)");
    function(L, "getVerticalFillOrder", w_TableView_getVerticalFillOrder, "(self) -> number");
    function(L, "getNumberOfCells", w_TableView_getNumberOfCells, "(self) -> number");
    function(L, "getCellSize", w_TableView_getCellSize, "(self) -> Size");
    endClass(L);
    constant(L, "kTableViewFillTopDown", static_cast<int>(TableViewFillOrder::TopDown));
    constant(L, "kTableViewFillBottomUp", static_cast<int>(TableViewFillOrder::BottomUp));

    beginClass(L, kTableViewCell, kNode);
    function(L, "create", w_TableViewCell_create, "(class) -> TableViewCell");
    function(L, "getIdx", w_TableViewCell_getIdx, "(self) -> number");
    function(L, "setIdx", w_TableViewCell_setIdx, "(self, index: number)");
    function(L, "reset", w_TableViewCell_reset, "(self)");
    endClass(L);

    beginClass(L, kListView, kScrollView);
    function(L, "reload", w_ListView_reload, "(self)");
    function(L, "getNumberOfRows", w_ListView_getNumberOfRows, "(self) -> number");
    function(L, "cellAtRow", w_ListView_cellAtRow, "(self, row: number) -> ListViewCell?");
    function(L, "getSelectedRow", w_ListView_getSelectedRow, "(self) -> number");
    function(L, "scrollCellToFront", w_ListView_scrollCellToFront, "(self, row: number, animated: boolean)");
    function(L, "scrollCellToBack", w_ListView_scrollCellToBack, "(self, row: number, animated: boolean)");
    function(L, "insertCellsAtRow", w_ListView_insertCellsAtRow, "(self, row: number, count: number)");
    function(L, "deleteCellsAtRow", w_ListView_deleteCellsAtRow, "(self, row: number, count: number)");
    function(L, "setSlideDetection", w_ListView_setSlideDetection, "(self, enabled: boolean)");
    function(L, "isSlideDetection", w_ListView_isSlideDetection, "(self) -> boolean");
    function(L, "setSeparatorStyle", w_ListView_setSeparatorStyle, "(self, style: number)");
    function(L, "getSeparatorStyle", w_ListView_getSeparatorStyle, "(self) -> number");
    function(L, "getMode", w_ListView_getMode, "(self) -> number");
    function(L, "setContentSize", w_ListView_setContentSize, "(self, size: Size)");
    function(L, "getContentSize", w_ListView_getContentSize, "(self) -> Size");
    endClass(L);
    constant(L, "kListViewModeHorizontal", static_cast<int>(ListViewMode::Horizontal));
    constant(L, "kListViewModeVertical", static_cast<int>(ListViewMode::Vertical));
    constant(L, "kListViewSeparatorStyleNone", static_cast<int>(ListViewSeparatorStyle::None));
    constant(L, "kListViewSeparatorStyleSingleLine", static_cast<int>(ListViewSeparatorStyle::SingleLine));

    beginClass(L, kListViewCell, kNode);
    function(L, "create", w_ListViewCell_create, "(class) -> ListViewCell");
    function(L, "isSelected", w_ListViewCell_isSelected, "(self) -> boolean");
    function(L, "getRow", w_ListViewCell_getRow, "(self) -> number");
    endClass(L);

    beginClass(L, kListViewProtocol, "Object");
    variable(L, kNumberOfRows, getRecordNumber<&ListViewProtocol::numberOfRows, kNumberOfRows>,
             setRecordNumber<&ListViewProtocol::numberOfRows, kNumberOfRows>, "number");
    variable(L, kRow, getRecordNumber<&ListViewProtocol::row, kRow>, setRecordNumber<&ListViewProtocol::row, kRow>,
             "number");
    variable(L, kCell, w_ListViewProtocol_getCell, w_ListViewProtocol_setCell, "ListViewCell?");
    endClass(L);
}

} // namespace engine
