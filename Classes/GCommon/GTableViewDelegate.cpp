#include "GCommon/GTableViewDelegate.h"

#include "GCommon/WidgetScript.h"

#include "engine/base/Log.h"

#include <algorithm>

namespace VELD {

using engine::Retained;
using engine::TableViewCell;

namespace {

// A positive extent below the least; 0, negative and NaN are not too small: such cells take no room,
// and the table lays none of them out.
bool tooSmall(float extent) {
    return extent > 0 && extent < GTableViewDelegate::kMinCellExtent;
}

} // namespace

GTableViewDelegate* GTableViewDelegate::create(int direction, const engine::Size& viewSize, engine::Node* container) {
    return engine::createInitialized(&GTableViewDelegate::initWithDirection, direction, viewSize, container);
}

bool GTableViewDelegate::initWithDirection(int direction, const engine::Size& viewSize, engine::Node* container) {
    if (!Layer::init())
        return false;
    // Made without a data source: owning the view makes us its data source and delegate.
    if (!m_view.own(engine::TableView::create(nullptr, viewSize, container), this))
        return false;
    if (engine::ScrollView::isDirection(direction))
        m_view->setDirection(static_cast<engine::ScrollDirection>(direction));
    // The view's position is its lower-left corner.
    m_view->setAnchorPoint({0, 0});
    m_view->ignoreAnchorPointForPosition(false);
    m_view->setVerticalFillOrder(engine::TableViewFillOrder::TopDown);
    addChild(m_view.get());
    return true;
}

void GTableViewDelegate::tableCellTouched(engine::TableView*, TableViewCell* cell) {
    const WidgetEvents* script = widgetEvents();
    if (!m_touchedHandler || !script)
        return;
    // The handler may drop the last reference to this layer; the guard keeps it alive until the
    // call returns.
    Retained keep(this);
    script->cellTapped(m_touchedHandler, cell);
}

engine::Size GTableViewDelegate::cellSizeForTable(engine::TableView*) {
    const WidgetEvents* script = widgetEvents();
    if (!m_cellSizeHandler || !script)
        return {};
    Retained keep(this);
    const engine::Size asked = script->sizeAsked(m_cellSizeHandler);
    if (!tooSmall(asked.width) && !tooSmall(asked.height))
        return asked;
    const engine::Size size(tooSmall(asked.width) ? kMinCellExtent : asked.width,
                            tooSmall(asked.height) ? kMinCellExtent : asked.height);
    engine::log("GTableViewDelegate: cells of %g x %g asked for, %g x %g laid out", asked.width, asked.height,
                size.width, size.height);
    return size;
}

// Offers the script a recycled cell if the table has one, otherwise an empty new one, and isNew
// tells it which: a new cell needs its content built, a recycled one still has its old content.
// The table gets the cell the handler returns, which need not be the one offered.
TableViewCell* GTableViewDelegate::tableCellAtIndex(engine::TableView* table, unsigned idx) {
    const WidgetEvents* script = widgetEvents();
    if (!m_cellAtIndexHandler || !script)
        return nullptr;
    Retained keep(this);
    TableViewCell* cell = table->dequeueCell();
    bool isNew = !cell;
    if (isNew)
        cell = TableViewCell::create();
    return script->cellAsked(m_cellAtIndexHandler, cell, idx, isNew);
}

unsigned GTableViewDelegate::numberOfCellsInTableView(engine::TableView*) {
    const WidgetEvents* script = widgetEvents();
    if (!m_numberOfCellsHandler || !script)
        return 0;
    Retained keep(this);
    const unsigned count = static_cast<unsigned>(std::max(0, script->countAsked(m_numberOfCellsHandler)));
    if (count > kMaxCells) {
        engine::log("GTableViewDelegate: %u cells asked for, %u kept", count, kMaxCells);
        return kMaxCells;
    }
    return count;
}

void GTableViewDelegate::setPosition(float x, float y) {
    if (m_view)
        m_view->setPosition(x, y);
}

void GTableViewDelegate::setAnchorPoint(const engine::Point& point) {
    if (m_view)
        m_view->setAnchorPoint(point);
}

void GTableViewDelegate::reloadData() {
    if (m_view)
        m_view->reloadData();
}

void GTableViewDelegate::updateCellAtIndex(unsigned int idx) {
    if (m_view)
        m_view->updateCellAtIndex(idx);
}

void GTableViewDelegate::insertCellAtIndex(unsigned int idx) {
    if (m_view)
        m_view->insertCellAtIndex(idx);
}

void GTableViewDelegate::removeCellAtIndex(unsigned int idx) {
    if (m_view)
        m_view->removeCellAtIndex(idx);
}

TableViewCell* GTableViewDelegate::cellAtIndex(unsigned int idx) const {
    return m_view ? m_view->cellAtIndex(idx) : nullptr;
}

} // namespace VELD
