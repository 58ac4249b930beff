#include "GCommon/GUnsortTableView.h"

#include "engine/base/Log.h"

#include <utility>

namespace VELD {

using engine::Retained;
using engine::TableViewCell;

GUnsortTableView* GUnsortTableView::create(GUnsortTableViewDataSource* source, const engine::Size& viewSize,
                                           engine::Node* container) {
    GUnsortTableView* view = new GUnsortTableView;
    view->initWithViewSize(viewSize, container);
    view->autorelease();
    view->setDataSource(source);
    return view;
}

GUnsortTableView::~GUnsortTableView() {
    // In index order, each out of the books before its reference goes.
    for (auto& entry : m_cells) {
        letCellGo(entry.second.get());
        entry.second.reset();
    }
}

bool GUnsortTableView::initWithViewSize(const engine::Size& viewSize, engine::Node* container) {
    if (!ScrollView::initWithViewSize(viewSize, container))
        return false;
    m_delegate = nullptr;
    m_locked = false;
    setDirection(engine::ScrollDirection::Vertical);
    // Qualified because this class's own setDelegate takes a table delegate and hides the scroll
    // view's.
    ScrollView::setDelegate(this);
    return true;
}

TableViewCell* GUnsortTableView::_cellWithIndex(unsigned int index) const {
    auto it = m_cells.find(index);
    return it == m_cells.end() ? nullptr : it->second.get();
}

void GUnsortTableView::reloadData() {
    Retained keep(this);
    unsigned serial = ++m_reloadSerial;
    m_touchedCell = nullptr;
    std::map<unsigned, engine::Ref<TableViewCell>> old;
    old.swap(m_cells);
    m_indexOfCell.clear();
    for (auto& entry : old)
        letCellGo(entry.second.get());
    // Each cell's reference goes before the next cell's exit handlers run.
    for (auto& entry : old) {
        TableViewCell* cell = entry.second.get();
        // An exit handler of an earlier cell may have handed this one to another view, or reloaded
        // this one, which took it back: its keeper has it in the books, in place.
        if (!cell->getKeeper()) {
            cell->reset();
            if (cell->getParent() == getContainer())
                cell->removeFromParentAndCleanup(true);
        }
        entry.second.reset();
    }
    unsigned count = m_dataSource ? m_dataSource->numberOfCellsInTableView(this) : 0;
    if (count > kMaxCells) {
        engine::log("GUnsortTableView: %u cells asked for, %u made", count, kMaxCells);
        count = kMaxCells;
    }
    for (unsigned index = 0; index < count && serial == m_reloadSerial; ++index)
        updateCellAtIndex(index);
}

bool GUnsortTableView::_hasIndex(unsigned int index) {
    if (index == TableViewCell::kInvalidIndex || !m_dataSource)
        return false;
    unsigned count = m_dataSource->numberOfCellsInTableView(this);
    // With a count of 3 the indexes 0 to 2 pass; a count of 0 is refused first, because count - 1
    // would wrap to the largest unsigned value.
    return count != 0 && index <= count - 1;
}

void GUnsortTableView::updateCellAtIndex(unsigned int index) {
    Retained keep(this);
    if (!_hasIndex(index))
        return;
    _moveCellOutOfSight(index);
    TableViewCell* cell = m_dataSource ? m_dataSource->tableCellAtIndex(this, index) : nullptr;
    if (!cell)
        return;
    Retained keepCell(cell);
    // A cell the view holds under another index leaves it; one that came meanwhile for this index goes.
    if (keepsCell(cell))
        _forgetCell(cell);
    _moveCellOutOfSight(index);
    _addCellIfNecessary(index, cell);
}

void GUnsortTableView::removeCellAtIndex(unsigned int index) {
    Retained keep(this);
    if (!_hasIndex(index))
        return;
    _moveCellOutOfSight(index);
}

void GUnsortTableView::_addCellIfNecessary(unsigned int index, TableViewCell* cell) {
    if (!cell || !takeIntoContainer(this, cell))
        return;
    _setIndexForCell(index, cell);
    m_cells[index].reset(cell);
    m_indexOfCell[cell] = index;
}

void GUnsortTableView::_forgetCell(TableViewCell* cell) {
    auto found = m_indexOfCell.find(cell);
    if (found == m_indexOfCell.end())
        return;
    engine::Ref<TableViewCell> held; // goes once the cell is out of the books
    auto entry = m_cells.find(found->second);
    if (entry != m_cells.end()) {
        held = std::move(entry->second);
        m_cells.erase(entry);
    }
    m_indexOfCell.erase(found);
    if (m_touchedCell == cell)
        m_touchedCell = nullptr;
    letCellGo(cell);
}

void GUnsortTableView::dropCell(engine::KeptCell* cell) {
    _forgetCell(static_cast<TableViewCell*>(cell));
}

void GUnsortTableView::_moveCellOutOfSight(unsigned int index) {
    auto it = m_cells.find(index);
    if (it == m_cells.end())
        return;
    const engine::Ref<TableViewCell> cell = std::move(it->second);
    m_cells.erase(it);
    m_indexOfCell.erase(cell.get());
    if (m_touchedCell == cell)
        m_touchedCell = nullptr;
    letCellGo(cell.get());
    cell->reset();
    if (cell->getParent() == getContainer())
        cell->removeFromParentAndCleanup(true);
}

TableViewCell* GUnsortTableView::_cellFromTouch(engine::Touch* touch) const {
    engine::Point location = touch->getLocation();
    engine::Point inParent = getParent() ? getParent()->convertToNodeSpace(location) : location;
    if (!boundingBox().containsPoint(inParent))
        return nullptr;
    engine::Point inContainer = getContainer()->convertToNodeSpace(location);
    for (const auto& entry : m_cells)
        if (entry.second->boundingBox().containsPoint(inContainer))
            return entry.second.get();
    return nullptr;
}

bool GUnsortTableView::touchBegan(engine::Touch* touch, engine::Event* event) {
    m_touchedCell = nullptr;
    if (!ScrollView::touchBegan(touch, event))
        return false;
    Retained keep(this);
    m_touchedCell = _cellFromTouch(touch);
    if (m_touchedCell && m_delegate)
        m_delegate->tableCellSelected(touch, m_touchedCell);
    return true;
}

// Cell notifications go only with a touch the scroll view still tracks: once a touch has ended for
// it (the border view's tap rule ends touches early), that touch reports nothing more.
void GUnsortTableView::touchMoved(engine::Touch* touch, engine::Event* event) {
    if (!isVisible())
        return;
    Retained keep(this);
    ScrollView::touchMoved(touch, event);
    if (m_touchedCell && m_delegate && isTracking(touch))
        m_delegate->tableCellMoved(touch, m_touchedCell);
}

void GUnsortTableView::touchEnded(engine::Touch* touch, engine::Event* event) {
    Retained keep(this);
    // A hidden view reports nothing, but the scroll view still forgets the touch, or it would
    // keep it for ever and refuse to drag again.
    if (isVisible() && m_touchedCell && m_delegate && isTracking(touch)) {
        // A single touch that did not move activates the cell; a drag or a second finger unselects
        // it instead. This precedes the base call, which forgets the touch these tests need.
        if (getTouches().size() == 1 && !isTouchMoved())
            m_delegate->tableCellActived(touch, m_touchedCell);
        else if (isTouchMoved() || getTouches().size() > 1)
            m_delegate->tableCellUnSelected(touch, m_touchedCell);
    }
    ScrollView::touchEnded(touch, event);
}

} // namespace VELD
