#include "engine/views/ListView.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

namespace engine {

ListViewCell* ListViewCell::create() {
    return createAutoreleased<ListViewCell>();
}

void ListViewProtocol::setCell(ListViewCell* cell) {
    m_cell.reset(cell);
}

void ListViewProtocol::clear(unsigned rowValue) {
    numberOfRows = 0;
    row = rowValue;
    setCell(nullptr);
}

ListView* ListView::create(int mode) {
    if (mode != static_cast<int>(ListViewMode::Horizontal) && mode != static_cast<int>(ListViewMode::Vertical))
        return nullptr;
    ListView* list = new ListView(static_cast<ListViewMode>(mode));
    if (!list->initWithViewSize(Director::sharedDirector()->getWinSize())) {
        delete list;
        return nullptr;
    }
    list->m_protocol = Ref<ListViewProtocol>::adopt(new ListViewProtocol);
    list->setDirection(mode == 0 ? ScrollDirection::Horizontal : ScrollDirection::Vertical);
    list->autorelease();
    return list;
}

ListView::~ListView() {
    // Row by row, each cell out of the books before its reference goes; the record goes last.
    for (Ref<ListViewCell>& cell : m_rows)
        if (cell) {
            letCellGo(cell.get());
            cell.reset();
        }
}

void ListView::setContentSize(const Size& size) {
    double distance = scrolledDistance(isVertical(), false);
    setViewSize(size);
    if (getContainer())
        layoutRows(distance);
}

void ListView::setSeparatorStyle(ListViewSeparatorStyle style) {
    m_separatorStyle = style;
    for (const Ref<ListViewCell>& cell : m_rows)
        if (cell)
            cell->m_separatorStyle = style;
}

float ListView::rowExtent(unsigned row) const {
    const ListViewCell* cell = cellAtRow(row);
    if (!cell)
        return 0;
    float extent = isVertical() ? cell->getContentSize().height : cell->getContentSize().width;
    // An extent that is negative or not finite counts as 0, so the row starts never decrease and
    // can be searched by halving.
    return std::isfinite(extent) && extent > 0 ? extent : 0;
}

// With extents 40, 60 and 50 the starts are 0, 40 and 100: distance 70 finds row 1, and 160 lies
// past the end at 150 and gives kNoRow. The negated comparison also turns NaN away. The first
// start is 0, so the search result is at least one past the beginning and subtracting 1 cannot
// wrap.
unsigned ListView::rowAtDistance(double distance) const {
    if (!(distance >= 0) || m_rowStarts.empty())
        return ListViewCell::kNoRow;
    auto after = std::upper_bound(m_rowStarts.begin(), m_rowStarts.end(), distance);
    unsigned row = static_cast<unsigned>(after - m_rowStarts.begin()) - 1;
    return distance <= m_rowStarts[row] + rowExtent(row) ? row : ListViewCell::kNoRow;
}

void ListView::report(void (ListViewDelegate::*request)(ListView*, ListViewProtocol*), unsigned row) {
    if (!m_listDelegate)
        return;
    Retained keepSelf(this);
    const Ref<ListViewProtocol> record = m_protocol;
    record->clear(row);
    record->setCell(cellAtRow(row));
    (m_listDelegate->*request)(this, record.get());
}

ListViewCell* ListView::requestCell(unsigned row) {
    if (!m_listDelegate)
        return nullptr;
    const Ref<ListViewProtocol> record = m_protocol;
    record->clear(row);
    m_listDelegate->cellForRowAtIndex(this, record.get());
    return record->getCell(); // the record keeps it alive until the next request
}

void ListView::setRowCell(unsigned row, ListViewCell* cell) {
    if (!cell || row >= m_rows.size())
        return;
    Retained keep(cell);
    // A cell given for a second row leaves its first one.
    if (keepsCell(cell))
        dropCell(cell);
    if (m_rows[row]) {
        std::vector<Ref<ListViewCell>> replaced;
        replaced.push_back(std::move(m_rows[row]));
        removeRowCells(replaced);
    }
    if (row >= m_rows.size() || m_rows[row] || !takeIntoContainer(this, cell))
        return;
    m_rows[row].reset(cell);
    cell->m_row = row;
    cell->m_separatorStyle = m_separatorStyle;
    cell->m_selected = row == m_selectedRow;
}

void ListView::removeRowCells(std::vector<Ref<ListViewCell>>& cells) {
    for (const Ref<ListViewCell>& cell : cells)
        if (cell)
            letCellGo(cell.get());
    // Each cell's reference goes before the next cell's exit handlers run.
    for (Ref<ListViewCell>& held : cells) {
        if (!held)
            continue;
        ListViewCell* cell = held.get();
        // An exit handler of an earlier cell may have handed this one to another list.
        if (!cell->getKeeper()) {
            cell->m_row = ListViewCell::kNoRow;
            cell->m_selected = false;
        }
        if (cell->getParent() == getContainer())
            cell->removeFromParentAndCleanup(true);
        held.reset();
    }
    cells.clear();
}

void ListView::dropCell(KeptCell* kept) {
    // The row a list keeps a cell under is the list's own: only the keeper writes it.
    auto* cell = static_cast<ListViewCell*>(kept);
    if (cell->m_row >= m_rows.size() || m_rows[cell->m_row] != cell)
        return;
    const Ref<ListViewCell> held = std::move(m_rows[cell->m_row]); // goes once the cell is out of the books
    letCellGo(cell);
}

void ListView::renumberRows() {
    for (unsigned row = 0; row < m_rows.size(); ++row)
        if (m_rows[row])
            m_rows[row]->m_row = row;
}

Vec2d ListView::contentExtent() const {
    const Size& view = getViewSize();
    return isVertical() ? Vec2d(view.width, m_length) : Vec2d(m_length, view.height);
}

void ListView::layoutRows(double distance) {
    m_rowStarts.resize(m_rows.size());
    m_length = 0;
    for (unsigned row = 0; row < m_rows.size(); ++row) {
        m_rowStarts[row] = m_length;
        m_length += rowExtent(row);
    }
    // The container's size is the nearest float; the scrolling works from the exact length.
    Vec2d extent = contentExtent();
    ScrollView::setContentSize({static_cast<float>(extent.x), static_cast<float>(extent.y)});
    placeRows();
    Retained keep(this);
    moveContainerTo(offsetForScrolledDistance(isVertical(), false, distance));
}

void ListView::placeRows() {
    for (unsigned row = 0; row < m_rows.size() && row < m_rowStarts.size(); ++row) {
        if (!m_rows[row])
            continue;
        double start = m_rowStarts[row];
        m_rows[row]->setPosition(
            toContainer(isVertical() ? Vec2d(0, m_length - start - rowExtent(row)) : Vec2d(start, 0)));
    }
}

void ListView::reload() {
    Retained keep(this);
    unsigned serial = ++m_serial;
    double distance = scrolledDistance(isVertical(), false);
    std::vector<Ref<ListViewCell>> old;
    old.swap(m_rows);
    m_selectedRow = ListViewCell::kNoRow;
    removeRowCells(old);
    if (serial != m_serial)
        return; // an exit handler of a cell changed the rows itself
    unsigned count = 0;
    if (m_listDelegate) {
        const Ref<ListViewProtocol> record = m_protocol;
        record->clear(0);
        m_listDelegate->numberOfCellsInListView(this, record.get());
        if (serial != m_serial)
            return;
        count = record->numberOfRows;
    }
    if (count > kMaxRows) {
        log("ListView: %u rows asked for, %u kept", count, kMaxRows);
        count = kMaxRows;
    }
    m_rows.assign(count, nullptr);
    for (unsigned row = 0; row < count; ++row) {
        ListViewCell* cell = requestCell(row);
        if (serial != m_serial)
            return;
        setRowCell(row, cell);
        m_protocol->setCell(nullptr);
    }
    layoutRows(distance);
}

void ListView::insertCellsAtRow(unsigned row, unsigned count) {
    unsigned rows = getNumberOfRows();
    if (row > rows || count == 0)
        return;
    if (count > kMaxRows - rows) {
        log("ListView: %u rows inserted, %u kept", count, kMaxRows - rows);
        count = kMaxRows - rows;
        if (count == 0)
            return;
    }
    Retained keep(this);
    unsigned serial = ++m_serial;
    double distance = scrolledDistance(isVertical(), false);
    m_rows.insert(m_rows.begin() + row, count, nullptr);
    if (m_selectedRow != ListViewCell::kNoRow && m_selectedRow >= row)
        m_selectedRow += count;
    renumberRows();
    for (unsigned added = 0; added < count; ++added) {
        ListViewCell* cell = requestCell(row + added);
        if (serial != m_serial)
            return;
        setRowCell(row + added, cell);
        m_protocol->setCell(nullptr);
    }
    layoutRows(distance);
}

void ListView::deleteCellsAtRow(unsigned row, unsigned count) {
    unsigned rows = getNumberOfRows();
    if (row >= rows || count == 0)
        return;
    count = std::min(count, rows - row);
    Retained keep(this);
    unsigned serial = ++m_serial;
    double distance = scrolledDistance(isVertical(), false);
    std::vector<Ref<ListViewCell>> deleted(std::make_move_iterator(m_rows.begin() + row),
                                           std::make_move_iterator(m_rows.begin() + row + count));
    m_rows.erase(m_rows.begin() + row, m_rows.begin() + row + count);
    if (m_selectedRow != ListViewCell::kNoRow && m_selectedRow >= row)
        m_selectedRow = m_selectedRow - row < count ? ListViewCell::kNoRow : m_selectedRow - count;
    renumberRows();
    removeRowCells(deleted);
    if (serial == m_serial)
        layoutRows(distance);
}

void ListView::scrollCellToFront(unsigned row, bool animated) {
    if (row >= m_rowStarts.size())
        return;
    Retained keep(this);
    double distance = m_rowStarts[row] * getZoomScale();
    scrollToOffset(offsetForScrolledDistance(isVertical(), false, distance), animated);
    if (!animated)
        didStopScrolling();
}

void ListView::scrollCellToBack(unsigned row, bool animated) {
    if (row >= m_rowStarts.size())
        return;
    Retained keep(this);
    double viewLength = isVertical() ? getViewSize().height : getViewSize().width;
    double distance = (m_rowStarts[row] + rowExtent(row)) * getZoomScale() - viewLength;
    scrollToOffset(offsetForScrolledDistance(isVertical(), false, distance), animated);
    if (!animated)
        didStopScrolling();
}

bool ListView::acceptsDrag(const Point& displacement) {
    if (!m_slideDetection)
        return false;
    float along = isVertical() ? displacement.y : displacement.x;
    float across = isVertical() ? displacement.x : displacement.y;
    // An exactly diagonal drag counts as running along the list.
    return std::fabs(along) >= std::fabs(across);
}

void ListView::didStopScrolling() {
    unsigned row = rowAtDistance(scrolledDistance(isVertical(), false) / getZoomScale());
    if (row != ListViewCell::kNoRow)
        report(&ListViewDelegate::didScrollToRow, row);
}

void ListView::touchEnded(Touch* touch, Event* event) {
    Retained keep(this);
    if (isShown() && isTracking(touch) && getTouches().size() == 1 && !isTouchMoved() &&
        getViewRect().containsPoint(touch->getLocation())) {
        Point p = getContainer()->convertToNodeSpace(touch->getLocation());
        Vec2d inContent = fromContainer(p);
        unsigned row = rowAtDistance(isVertical() ? m_length - inContent.y : inContent.x);
        ListViewCell* cell = cellAtRow(row);
        if (cell && cell->boundingBox().containsPoint(p)) {
            if (ListViewCell* previous = cellAtRow(m_selectedRow))
                previous->m_selected = false;
            m_selectedRow = row;
            cell->m_selected = true;
            report(&ListViewDelegate::didClickCellAtRow, row);
        }
    }
    ScrollView::touchEnded(touch, event);
}

} // namespace engine
