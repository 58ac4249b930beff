#include "GCommon/GBorderView.h"

#include "GCommon/WidgetScript.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace VELD {

using engine::Point;
using engine::Retained;
using engine::TableViewCell;

namespace {

// The steps of 1 point that bring `distance` toward 0 while `room` (how far the moved content
// would overshoot its border) stays positive: ceil(min(distance, room)) of them.
float shortenedDistance(float distance, float room) {
    float limit = std::min(distance, room);
    // With no room used up the content stays inside its border, so the distance is left whole.
    if (!(limit > 0))
        return distance;
    // Subtracting infinity from infinity would give NaN, so an endless distance becomes no
    // scrolling at all.
    if (!std::isfinite(limit))
        return 0;
    return distance - std::ceil(limit);
}

} // namespace

GBorderView* GBorderView::create(const engine::Size& viewSize, engine::Node* container) {
    return engine::createInitialized(&GBorderView::initWithViewSize, viewSize, container);
}

bool GBorderView::initWithViewSize(const engine::Size& viewSize, engine::Node* container) {
    m_large = viewSize.width > kSmallWidth || viewSize.height > kSmallHeight;
    // The bounce insets follow the sizes by themselves (the scroll view computes them when used).
    return GUnsortTableView::initWithViewSize(viewSize, container);
}

void GBorderView::onEnter() {
    GUnsortTableView::onEnter();
    schedule(engine::schedule_selector(&GBorderView::checkBorder));
}

void GBorderView::onExit() {
    GUnsortTableView::onExit();
    unschedule(engine::schedule_selector(&GBorderView::checkBorder));
}

// Only x is limited, y goes back as it came. To the right, a left edge at -2 and a distance of 10
// leave a room of 8, so the distance becomes 2 and the edge stops at 0. To the left, a view 200
// wide, a right edge at 205 and a distance of -12 give a room of 200 - 193 = 7, so the distance
// becomes -5 and the edge stops at 200.
void GBorderView::checkBorder(float) {
    engine::Rect content = getContainer()->boundingBox();
    float width = getViewSize().width;
    Point distance = getScrollDistance();
    if (distance.x > 0)
        distance.x = shortenedDistance(distance.x, content.origin.x + distance.x);
    else if (distance.x < 0)
        distance.x = -shortenedDistance(-distance.x, width - (content.getMaxX() + distance.x));
    setScrollDistance(distance);
}

bool GBorderView::touchBegan(engine::Touch* touch, engine::Event* event) {
    // The starting point for the jitter test in touchMoved(), which large views skip.
    if (!m_large)
        m_lastPoint = touch->getLocationInView();
    return GUnsortTableView::touchBegan(touch, event);
}

void GBorderView::touchMoved(engine::Touch* touch, engine::Event* event) {
    if (!isVisible() || getDirection() == engine::ScrollDirection::None)
        return;
    // The base class can reach script handlers that drop the view, and the container is still
    // needed after that call.
    Retained keep(this);
    if (!m_large) {
        Point location = touch->getLocationInView();
        // Compared as floats: a distance beyond int (a hostile touch) is still a move.
        const float dx = std::trunc(std::fabs(location.x - m_lastPoint.x));
        const float dy = std::trunc(std::fabs(location.y - m_lastPoint.y));
        // Fractions are cut off first, so 4.9 points is still a jitter and 5 is a move. The
        // negated tests count NaN as a move. m_lastPoint changes only on a move, so slow creeping
        // adds up: two steps of 3 points the same way make 6 and count.
        if (!(dx <= kJitter) || !(dy <= kJitter)) {
            m_lastPoint = location;
        } else {
            // A nearly still finger in a small panel is a tap, at once.
            if (isLocked()) {
                setDragging(false);
                setTouchMoved(false);
            }
            // The base version is called directly because the locked case was dealt with just
            // above. The touch ends here although the finger is still down.
            GUnsortTableView::touchEnded(touch, event);
            return;
        }
    }
    // Read before the base class moves the container, so that the move can be undone below.
    Point kept = getContainer()->getPosition();
    bool reset = false;
    if (isTracking(touch) && getTouches().size() == 1 && isDragging()) {
        engine::Rect view = boundingBox();
        engine::Rect content = getContainer()->boundingBox();
        // Tests where earlier moves have left the content, not where this one will put it: a step
        // past the border is pulled back on the next move.
        if (content.origin.x > 0) {
            kept.x = 0;
            reset = true;
        }
        // A view 200 wide with content 500 wide gives 200 - 500 = -300, which puts the right edges
        // together. For content narrower than the view this test comes last and wins over the left
        // border.
        if (content.getMaxX() < view.size.width) {
            kept.x = view.size.width - content.size.width;
            reset = true;
        }
    }
    GUnsortTableView::touchMoved(touch, event);
    // On a locked view kept is simply the old position, so the content doesn't move. After a
    // border correction the old y is restored as well.
    if (reset || isLocked())
        getContainer()->setPosition(kept);
}

void GBorderView::touchEnded(engine::Touch* touch, engine::Event* event) {
    if (isLocked()) {
        // So that a single touch on a locked view always ends as activated.
        setDragging(false);
        setTouchMoved(false);
    }
    GUnsortTableView::touchEnded(touch, event);
}

// ---- GBorderViewDelegate

GBorderViewDelegate* GBorderViewDelegate::create(int direction, const engine::Size& viewSize, engine::Node* container) {
    return engine::createInitialized(&GBorderViewDelegate::initWithDirection, direction, viewSize, container);
}

bool GBorderViewDelegate::initWithDirection(int direction, const engine::Size& viewSize, engine::Node* container) {
    if (!Layer::init())
        return false;
    if (!m_view.own(GBorderView::create(viewSize, container), this))
        return false;
    if (engine::ScrollView::isDirection(direction))
        m_view->setDirection(static_cast<engine::ScrollDirection>(direction));
    addChild(m_view.get());
    return true;
}

// The common end of the four touch callbacks, which differ only in the state they pass. The
// handler may release this layer, hence the extra reference during the call.
void GBorderViewDelegate::notifyTouched(engine::Touch* touch, TableViewCell* cell, eTableCellTouch state) {
    const WidgetEvents* script = widgetEvents();
    if (!m_touchedHandler || !script)
        return;
    Retained keep(this);
    script->cellTouched(m_touchedHandler, cell, state, touch->getLocation());
}

void GBorderViewDelegate::tableCellSelected(engine::Touch* touch, TableViewCell* cell) {
    notifyTouched(touch, cell, TABLECELL_SELECTED);
}

void GBorderViewDelegate::tableCellUnSelected(engine::Touch* touch, TableViewCell* cell) {
    notifyTouched(touch, cell, TABLECELL_UNSELECTED);
}

void GBorderViewDelegate::tableCellMoved(engine::Touch* touch, TableViewCell* cell) {
    notifyTouched(touch, cell, TABLECELL_MOVED);
}

void GBorderViewDelegate::tableCellActived(engine::Touch* touch, TableViewCell* cell) {
    notifyTouched(touch, cell, TABLECELL_ACTIVTED);
}

engine::Size GBorderViewDelegate::cellSizeForTable(GUnsortTableView*) {
    return {};
}

// A cell the view already has at this index is offered for refilling, otherwise an empty new one,
// and isNew tells the script which. What the handler returns is what the view gets, not
// necessarily the cell offered.
TableViewCell* GBorderViewDelegate::tableCellAtIndex(GUnsortTableView* view, unsigned int index) {
    const WidgetEvents* script = widgetEvents();
    if (!m_cellAtIndexHandler || !script)
        return nullptr;
    Retained keep(this);
    TableViewCell* cell = view->cellAtIndex(index);
    bool isNew = !cell;
    if (isNew)
        cell = TableViewCell::create();
    return script->cellAsked(m_cellAtIndexHandler, cell, index, isNew);
}

unsigned int GBorderViewDelegate::numberOfCellsInTableView(GUnsortTableView*) {
    const WidgetEvents* script = widgetEvents();
    if (!m_numberOfCellsHandler || !script)
        return 0;
    Retained keep(this);
    // A negative answer counts as no cells. Cast without the limit, -1 would become 4294967295.
    return static_cast<unsigned>(std::max(0, script->countAsked(m_numberOfCellsHandler)));
}

// This setter and those below act on the child view while the layer itself stays put. m_view is
// null until init() has made it, and calls before then have no effect.
void GBorderViewDelegate::setPosition(float x, float y) {
    if (m_view)
        m_view->setPosition(x, y);
}

void GBorderViewDelegate::setAnchorPoint(const Point& point) {
    if (m_view)
        m_view->setAnchorPoint(point);
}

void GBorderViewDelegate::setBounceable(bool bounceable) {
    if (m_view)
        m_view->setBounceable(bounceable);
}

void GBorderViewDelegate::setContainerPos(float x, float y) {
    if (m_view)
        m_view->getContainer()->setPosition(x, y);
}

void GBorderViewDelegate::reloadData() {
    if (m_view)
        m_view->reloadData();
}

TableViewCell* GBorderViewDelegate::cellAtIndex(unsigned int index) const {
    return m_view ? m_view->cellAtIndex(index) : nullptr;
}

void GBorderViewDelegate::setContainer(engine::Node* node) {
    if (m_view && node)
        m_view->setContainer(node);
}

engine::Node* GBorderViewDelegate::getContainer() const {
    return m_view ? m_view->getContainer() : nullptr;
}

// Once the view exists the layer's own size no longer changes here.
void GBorderViewDelegate::setContentSize(const engine::Size& size) {
    // Layer::init sizes this layer to the window before the view exists.
    if (m_view)
        m_view->setContentSize(size);
    else
        Layer::setContentSize(size);
}

void GBorderViewDelegate::setContentOffset(const Point& offset, bool animated) {
    if (m_view)
        m_view->setContentOffset(offset, animated);
}

// While the view is locked, touchMoved() puts the container back after each move and touchEnded()
// clears the drag state first. setContainerPos() still moves the content.
void GBorderViewDelegate::forbidScroll() {
    if (m_view)
        m_view->lockView();
}

void GBorderViewDelegate::allowScroll() {
    if (m_view)
        m_view->unlockView();
}

} // namespace VELD
