#include "engine/views/TableView.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

namespace {

float cappedExtent(float value) {
    if (!std::isfinite(value) || value <= 0)
        return 0;
    return static_cast<float>(std::min<double>(value, TableView::kMaxLength));
}

template <class Entry> bool byIndex(const Entry& entry, unsigned idx) {
    return entry.idx < idx;
}

} // namespace

TableViewCell* TableViewCell::create() {
    return createAutoreleased<TableViewCell>();
}

TableView* TableView::create(TableViewDataSource* source, const Size& viewSize, Node* container) {
    TableView* table = new TableView;
    if (!table->initWithViewSize(viewSize, container)) {
        delete table;
        return nullptr;
    }
    table->setDataSource(source);
    table->autorelease();
    return table;
}

TableView::~TableView() {
    // The cells in sight, then the queue, each out of the books before its reference goes.
    for (UsedCell& used : m_cellsUsed) {
        letCellGo(used.cell.get());
        used.cell.reset();
    }
    for (Ref<TableViewCell>& cell : m_cellsFreed) {
        letCellGo(cell.get());
        cell.reset();
    }
}

bool TableView::initWithViewSize(const Size& viewSize, Node* container) {
    if (!ScrollView::initWithViewSize(viewSize, container))
        return false;
    setDirection(ScrollDirection::Vertical);
    return true;
}

void TableView::setDelegate(TableViewDelegate* delegate) {
    m_tableDelegate = delegate;
    ScrollView::setDelegate(delegate);
}

void TableView::setVerticalFillOrder(TableViewFillOrder order) {
    if (order == m_fillOrder)
        return;
    double distance = scrolledDistance(isVertical(), fromBottom());
    m_fillOrder = order;
    applyContent(distance);
}

double TableView::cellExtent() const {
    return isVertical() ? m_cellSize.height : m_cellSize.width;
}

double TableView::contentLength() const {
    return std::min(cellExtent() * m_count, kMaxLength);
}

Vec2d TableView::contentExtent() const {
    if (isVertical())
        return {m_cellSize.width, contentLength()};
    return {contentLength(), m_cellSize.height};
}

Vec2d TableView::cornerOf(unsigned idx) const {
    double along = cellExtent() * idx;
    if (!isVertical())
        return {along, 0};
    if (fromBottom())
        return {0, along};
    return {0, cellExtent() * (static_cast<double>(m_count) - 1 - idx)};
}

void TableView::contentOriginMoved() {
    for (const UsedCell& used : m_cellsUsed)
        used.cell->setPosition(toContainer(cornerOf(used.idx)));
}

unsigned TableView::indexAtDistance(double distance) const {
    double extent = cellExtent();
    if (!(extent > 0) || !(distance >= 0))
        return TableViewCell::kInvalidIndex;
    double idx = std::floor(distance / extent);
    return idx < m_count ? static_cast<unsigned>(idx) : TableViewCell::kInvalidIndex;
}

// The range excludes end and is worked out in container points, hence the division by the scale.
// With cells of 40, start 85 and length 100 it is 2 to 5, so cells 2, 3 and 4. When the content is
// dragged past its start, the negative first index becomes 0.
void TableView::visibleRange(unsigned& first, unsigned& end) const {
    first = end = 0;
    double extent = cellExtent();
    if (m_count == 0 || !(extent > 0))
        return;
    double scale = getZoomScale();
    double start = scrolledDistance(isVertical(), fromBottom()) / scale;
    double length = (isVertical() ? getViewSize().height : getViewSize().width) / scale;
    // A cell counts when any part of it reaches into the view.
    double firstIdx = std::floor(start / extent);
    double endIdx = std::ceil((start + length) / extent);
    if (!(endIdx > 0) || !(firstIdx < m_count)) // also NaN
        return;
    first = firstIdx > 0 ? static_cast<unsigned>(firstIdx) : 0;
    end = endIdx < m_count ? static_cast<unsigned>(endIdx) : m_count;
}

// Spare cells for one view length plus two: length 100 and extent 40 give 3 + 2. The cap keeps a
// tiny extent from overflowing the conversion.
size_t TableView::queueCapacity() const {
    double extent = cellExtent() * getZoomScale();
    double length = isVertical() ? getViewSize().height : getViewSize().width;
    if (!(extent > 0))
        return 2;
    return static_cast<size_t>(std::min(std::ceil(length / extent), 1e6)) + 2;
}

size_t TableView::positionOf(unsigned idx) const {
    auto it = std::lower_bound(m_cellsUsed.begin(), m_cellsUsed.end(), idx, byIndex<UsedCell>);
    if (it == m_cellsUsed.end() || it->idx != idx)
        return m_cellsUsed.size();
    return static_cast<size_t>(it - m_cellsUsed.begin());
}

TableViewCell* TableView::cellAtIndex(unsigned idx) const {
    size_t position = positionOf(idx);
    return position < m_cellsUsed.size() ? m_cellsUsed[position].cell.get() : nullptr;
}

TableViewCell* TableView::dequeueCell() {
    if (m_cellsFreed.empty())
        return nullptr;
    Ref<TableViewCell> cell = std::move(m_cellsFreed.front());
    m_cellsFreed.erase(m_cellsFreed.begin());
    letCellGo(cell.get());
    return cell.autorelease(); // our reference goes to the pool
}

void TableView::moveCellOutOfSight(size_t position) {
    Ref<TableViewCell> held = std::move(m_cellsUsed[position].cell);
    m_cellsUsed.erase(m_cellsUsed.begin() + static_cast<long>(position));
    TableViewCell* cell = held.get();
    cell->reset();
    if (cell->getParent() == getContainer())
        cell->removeFromParentAndCleanup(true);
    // An exit handler may have handed the cell to another view meanwhile.
    if (keepsCell(cell) && m_cellsFreed.size() < queueCapacity()) {
        m_cellsFreed.push_back(std::move(held));
        return;
    }
    letCellGo(cell);
}

void TableView::forgetCell(TableViewCell* cell) {
    auto used = std::find_if(m_cellsUsed.begin(), m_cellsUsed.end(),
                             [cell](const UsedCell& entry) { return entry.cell == cell; });
    Ref<TableViewCell> held; // goes once the cell is out of the books
    if (used != m_cellsUsed.end()) {
        held = std::move(used->cell);
        m_cellsUsed.erase(used);
    } else {
        auto queued = std::find(m_cellsFreed.begin(), m_cellsFreed.end(), cell);
        if (queued == m_cellsFreed.end())
            return;
        held = std::move(*queued);
        m_cellsFreed.erase(queued);
    }
    letCellGo(cell);
}

void TableView::dropCell(KeptCell* cell) {
    forgetCell(static_cast<TableViewCell*>(cell));
}

void TableView::placeCell(TableViewCell* cell, unsigned idx) {
    Retained keep(cell);
    // A cell the table already holds elsewhere leaves that place; one already at idx goes.
    if (keepsCell(cell))
        forgetCell(cell);
    size_t position = positionOf(idx);
    if (position < m_cellsUsed.size())
        moveCellOutOfSight(position);
    if (!takeIntoContainer(this, cell))
        return;
    cell->setIdx(idx);
    cell->setPosition(toContainer(cornerOf(idx)));
    m_cellsUsed.insert(std::lower_bound(m_cellsUsed.begin(), m_cellsUsed.end(), idx, byIndex<UsedCell>),
                       UsedCell{idx, Ref<TableViewCell>(cell)});
}

void TableView::layoutVisibleCells() {
    Retained keep(this);
    unsigned serial = ++m_layoutSerial;
    unsigned first = 0, end = 0;
    visibleRange(first, end);
    while (!m_cellsUsed.empty() && m_cellsUsed.front().idx < first)
        moveCellOutOfSight(0);
    while (!m_cellsUsed.empty() && m_cellsUsed.back().idx >= end)
        moveCellOutOfSight(m_cellsUsed.size() - 1);
    for (unsigned idx = first; idx < end; ++idx) {
        if (serial != m_layoutSerial)
            return; // a call below laid out or changed the table itself
        if (cellAtIndex(idx) || !m_dataSource)
            continue;
        TableViewCell* cell = m_dataSource->tableCellAtIndex(this, idx);
        if (cell && serial == m_layoutSerial)
            placeCell(cell, idx);
    }
}

void TableView::didScroll() {
    layoutVisibleCells();
    ScrollView::didScroll();
}

// The source may reload the table from inside either call. That raises m_contentSerial again, and
// this call returns without storing its outdated answers. Raising m_layoutSerial ends a layout
// that is under way further up the stack.
void TableView::askCountAndSize() {
    unsigned serial = ++m_contentSerial;
    ++m_layoutSerial;
    unsigned count = m_dataSource ? m_dataSource->numberOfCellsInTableView(this) : 0;
    if (serial != m_contentSerial)
        return;
    Size size = m_dataSource ? m_dataSource->cellSizeForTable(this) : Size();
    if (serial != m_contentSerial)
        return;
    m_count = count;
    m_cellSize = {cappedExtent(size.width), cappedExtent(size.height)};
}

void TableView::applyContent(double distance) {
    // The container's size is the nearest float; the scrolling works from the exact length.
    Vec2d extent = contentExtent();
    getContainer()->setContentSize({static_cast<float>(extent.x), static_cast<float>(extent.y)});
    contentOriginMoved();
    Retained keep(this);
    Vec2d offset = offsetForScrolledDistance(isVertical(), fromBottom(), distance);
    if (offset != contentOffset())
        moveContainerTo(offset); // lays out through didScroll
    else
        layoutVisibleCells();
}

void TableView::reloadData() {
    Retained keep(this);
    double distance = scrolledDistance(isVertical(), fromBottom());
    while (!m_cellsUsed.empty())
        moveCellOutOfSight(m_cellsUsed.size() - 1);
    unsigned serial = m_contentSerial + 1;
    askCountAndSize();
    if (serial == m_contentSerial)
        applyContent(distance);
}

// A cell outside the view needs nothing, as it is requested when it scrolls in. The old cell is
// queued first, so the source may get it back from dequeueCell.
void TableView::updateCellAtIndex(unsigned idx) {
    unsigned first = 0, end = 0;
    visibleRange(first, end);
    if (idx < first || idx >= end || !m_dataSource)
        return;
    Retained keep(this);
    size_t position = positionOf(idx);
    if (position < m_cellsUsed.size())
        moveCellOutOfSight(position);
    unsigned serial = m_contentSerial;
    TableViewCell* cell = m_dataSource->tableCellAtIndex(this, idx);
    if (cell && serial == m_contentSerial && idx < m_count)
        placeCell(cell, idx);
}

void TableView::insertCellAtIndex(unsigned idx) {
    Retained keep(this);
    double distance = scrolledDistance(isVertical(), fromBottom());
    unsigned serial = m_contentSerial + 1;
    askCountAndSize();
    if (serial != m_contentSerial)
        return;
    for (auto it = m_cellsUsed.rbegin(); it != m_cellsUsed.rend() && it->idx >= idx; ++it)
        it->cell->setIdx(++it->idx);
    // A cell pushed past the end was the last one.
    if (!m_cellsUsed.empty() && m_cellsUsed.back().idx == TableViewCell::kInvalidIndex)
        moveCellOutOfSight(m_cellsUsed.size() - 1);
    applyContent(distance);
}

void TableView::removeCellAtIndex(unsigned idx) {
    if (idx >= m_count)
        return;
    Retained keep(this);
    double distance = scrolledDistance(isVertical(), fromBottom());
    size_t position = positionOf(idx);
    if (position < m_cellsUsed.size())
        moveCellOutOfSight(position);
    for (auto it = m_cellsUsed.rbegin(); it != m_cellsUsed.rend() && it->idx > idx; ++it)
        it->cell->setIdx(--it->idx);
    unsigned serial = m_contentSerial + 1;
    askCountAndSize();
    if (serial == m_contentSerial)
        applyContent(distance);
}

void TableView::touchEnded(Touch* touch, Event* event) {
    Retained keep(this);
    if (isShown() && isTracking(touch) && getTouches().size() == 1 && !isTouchMoved() &&
        getViewRect().containsPoint(touch->getLocation())) {
        Vec2d p = fromContainer(getContainer()->convertToNodeSpace(touch->getLocation()));
        double distance = !isVertical() ? p.x : fromBottom() ? p.y : cellExtent() * m_count - p.y;
        unsigned idx = indexAtDistance(distance);
        TableViewCell* cell = idx == TableViewCell::kInvalidIndex ? nullptr : cellAtIndex(idx);
        if (cell && m_tableDelegate) {
            Vec2d corner = cornerOf(idx);
            if (p.x >= corner.x && p.x <= corner.x + m_cellSize.width && p.y >= corner.y &&
                p.y <= corner.y + m_cellSize.height)
                m_tableDelegate->tableCellTouched(this, cell);
        }
    }
    ScrollView::touchEnded(touch, event);
}

} // namespace engine
