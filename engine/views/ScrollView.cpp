/*
 * Scrolls a container node inside a fixed view by changing the container's position, which doubles
 * as the content offset. A first touch stops running motion, a drag past the threshold moves the
 * container, and the release hands the last drag step to a scheduled deceleration, which ends at
 * rest or in an animated return inside the borders. Offset changes go through moveContainerTo, so
 * didScroll hears of them. As that may call a delegate, the step methods recheck the motion flags
 * afterwards.
 */
#include "engine/views/ScrollView.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

float finiteExtent(float value) {
    return std::isfinite(value) && value > 0 ? value : 0;
}

bool isFinite(const Point& p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

float clampTo(float value, float low, float high) {
    return std::max(low, std::min(high, value));
}

} // namespace

bool isSelfOrAncestor(const Node* candidate, const Node* node) {
    for (const Node* n = node; n; n = n->getParent())
        if (n == candidate)
            return true;
    return false;
}

ScrollView* ScrollView::create(const Size& viewSize, Node* container) {
    ScrollView* view = new ScrollView;
    if (!view->initWithViewSize(viewSize, container)) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

ScrollView::~ScrollView() {
    for (Touch* touch : m_touches)
        touch->release();
    if (m_container)
        m_container->release();
}

bool ScrollView::initWithViewSize(const Size& viewSize, Node* container) {
    if (!Layer::init())
        return false;
    if (!setContainer(container ? container : Node::create()))
        return false;
    setViewSize(viewSize);
    setTouchEnabled(true);
    return true;
}

void ScrollView::setViewSize(const Size& size) {
    m_viewSize = {finiteExtent(size.width), finiteExtent(size.height)};
    // Qualified, because setContentSize of this class resizes the container, while this call must
    // size the view's own node.
    Node::setContentSize(m_viewSize);
}

bool ScrollView::setContainer(Node* container) {
    if (!container)
        return false;
    // Tested before the parent check, since the current container already has this view as its
    // parent and would be refused there.
    if (container == m_container)
        return true;
    if (isSelfOrAncestor(container, this) || container->getParent()) {
        log("ScrollView::setContainer: refused %s",
            container->getParent() ? "a node that has a parent" : "the view or one of its ancestors");
        return false;
    }
    container->retain();
    removeAllChildrenWithCleanup(true);
    if (m_container)
        m_container->release();
    m_container = container;
    // With the anchor at the corner, the container's position is the bottom-left corner of the
    // content at whatever scale, which the offset arithmetic relies on.
    container->ignoreAnchorPointForPosition(false);
    container->setAnchorPoint({0, 0});
    addChild(container);
    return true;
}

void ScrollView::setContentSize(const Size& size) {
    if (m_container)
        m_container->setContentSize({finiteExtent(size.width), finiteExtent(size.height)});
}

const Size& ScrollView::getContentSize() const {
    static const Size none;
    return m_container ? m_container->getContentSize() : none;
}

Point ScrollView::getContentOffset() const {
    return m_container ? m_container->getPosition() : Point();
}

// y grows upwards. A 100 x 200 view over 300 x 500 content at scale 1 gives (-200, -300). Content
// only 50 high gives y = 150, equal to the maximum, so it is pinned to the top.
Point ScrollView::minContainerOffset() const {
    float scale = getZoomScale();
    const Size& content = getContentSize();
    return {std::min(0.0f, m_viewSize.width - content.width * scale), m_viewSize.height - content.height * scale};
}

Point ScrollView::maxContainerOffset() const {
    float scale = getZoomScale();
    return {0, std::max(0.0f, m_viewSize.height - getContentSize().height * scale)};
}

// The insets widen the range by a fifth of the view on each side: with a width of 100, x may run
// 20 points past either border.
Point ScrollView::clampOffset(const Point& offset, bool toInsets) const {
    Point low = minContainerOffset(), high = maxContainerOffset();
    if (toInsets) {
        Point inset(m_viewSize.width * kBounceInsetRatio, m_viewSize.height * kBounceInsetRatio);
        low = low - inset;
        high = high + inset;
    }
    return {clampTo(offset.x, low.x, high.x), clampTo(offset.y, low.y, high.y)};
}

Point ScrollView::maskDirection(const Point& delta) const {
    switch (m_direction) {
    case ScrollDirection::Horizontal:
        return {delta.x, 0};
    case ScrollDirection::Vertical:
        return {0, delta.y};
    case ScrollDirection::Both:
        return delta;
    case ScrollDirection::None:
        break;
    }
    return {};
}

void ScrollView::setContentOffset(const Point& offset, bool animated) {
    if (!isFinite(offset) || !m_container)
        return;
    // Only a view without bounce has its target clamped. Running motion is then stopped, because
    // its next step would move the container away from the new offset.
    Point target = m_bounceable ? offset : clampOffset(offset, false);
    stopDeceleration();
    stopAnimation();
    if (!animated) {
        moveContainerTo(target);
        return;
    }
    m_animating = true;
    m_animationFrom = getContentOffset();
    m_animationTo = target;
    m_animationElapsed = 0;
    schedule(schedule_selector(&ScrollView::animationStep));
}

void ScrollView::moveContainerTo(const Point& offset) {
    if (!m_container || offset == m_container->getPosition())
        return;
    m_container->setPosition(offset);
    didScroll();
}

void ScrollView::didScroll() {
    if (m_delegate)
        m_delegate->scrollViewDidScroll(this);
}

// The offset is that of the bottom edge, so the distance from the top needs both heights. With
// content 500 high in a view 200 high, offset -300 gives 0 (the top) and offset 0 gives 300 (the
// bottom).
float ScrollView::scrolledDistance(bool vertical, bool fromBottom) const {
    Point offset = getContentOffset();
    if (!vertical)
        return -offset.x;
    if (fromBottom)
        return -offset.y;
    return getContentSize().height * getZoomScale() + offset.y - m_viewSize.height;
}

// Inverse of scrolledDistance within the content: for heights 500 and 200, a distance of 30 from
// the top gives 30 - 500 + 200 = -270. Non-finite distances count as 0, and the other axis keeps
// its current offset.
Point ScrollView::offsetForScrolledDistance(bool vertical, bool fromBottom, float distance) const {
    float scale = getZoomScale();
    const Size& content = getContentSize();
    float length = vertical ? content.height * scale : content.width * scale;
    float room = std::max(0.0f, length - (vertical ? m_viewSize.height : m_viewSize.width));
    distance = std::isfinite(distance) ? clampTo(distance, 0, room) : 0;
    Point offset = getContentOffset();
    if (!vertical)
        offset.x = -distance;
    else if (fromBottom)
        offset.y = -distance;
    else
        offset.y = distance - length + m_viewSize.height;
    return offset;
}

void ScrollView::setZoomScale(float scale) {
    if (!m_container || !std::isfinite(scale) || scale <= 0 || scale == getZoomScale())
        return;
    Retained keep(this);
    // The content point under the view's centre stays there.
    Point centre(m_viewSize.width / 2, m_viewSize.height / 2);
    Point offset = getContentOffset();
    float old = getZoomScale();
    // Content coordinates of the centre, taken while the old scale still applies. In a view 100
    // wide with offset -50 and scale 1 this is x = 100; at scale 2 the new offset is 50 - 200 =
    // -150.
    Point underCentre((centre.x - offset.x) / old, (centre.y - offset.y) / old);
    m_container->setScale(scale);
    if (m_delegate)
        m_delegate->scrollViewDidZoom(this);
    moveContainerTo(centre - underCentre * scale);
}

float ScrollView::getZoomScale() const {
    return m_container ? m_container->getScale() : 1;
}

bool ScrollView::isTracking(const Touch* touch) const {
    return std::find(m_touches.begin(), m_touches.end(), touch) != m_touches.end();
}

bool ScrollView::isShown() const {
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible())
            return false;
    return true;
}

Rect ScrollView::getViewRect() const {
    return nodeToWorldTransform().applyToRect({0, 0, m_viewSize.width, m_viewSize.height});
}

Rect ScrollView::getClippingRect() const {
    Rect rect = getViewRect();
    const GLView* view = Director::sharedDirector()->getOpenGLView();
    if (!view)
        return rect;
    float scale = view->getScale();
    const Rect& viewport = view->getViewport();
    return {viewport.origin.x + rect.origin.x * scale, viewport.origin.y + rect.origin.y * scale,
            rect.size.width * scale, rect.size.height * scale};
}

bool ScrollView::scissorBox(ScissorBox& box) const {
    if (!m_clippingToBounds)
        return false;
    Rect rect = getClippingRect();
    // Edges, not sizes, are rounded, so that two views side by side share their border pixel.
    float left = std::round(rect.getMinX()), right = std::round(rect.getMaxX());
    float bottom = std::round(rect.getMinY()), top = std::round(rect.getMaxY());
    // The negated comparison also rejects NaN, and a finite difference means that both edges are
    // finite, so the casts below are well defined.
    if (!(left <= right && bottom <= top) || !std::isfinite(right - left) || !std::isfinite(top - bottom))
        return false;
    constexpr float kLimit = 1 << 24; // far beyond any frame; keeps the integers exact
    box.x = static_cast<int>(std::clamp(left, -kLimit, kLimit));
    box.y = static_cast<int>(std::clamp(bottom, -kLimit, kLimit));
    box.width = static_cast<int>(std::clamp(right, -kLimit, kLimit)) - box.x;
    box.height = static_cast<int>(std::clamp(top, -kLimit, kLimit)) - box.y;
    return true;
}

Point ScrollView::locationInView(const Touch* touch) const {
    return convertToNodeSpace(touch->getLocation());
}

bool ScrollView::acceptsDrag(const Point&) {
    return true;
}

bool ScrollView::addToContainer(Node* node) {
    if (!m_container || !node)
        return false;
    if (node->getParent() == m_container)
        return true;
    if (isSelfOrAncestor(node, m_container))
        return false;
    // The old parent may hold the last reference, so the node is held across the move. Detaching
    // without cleanup is meant for a node that stays in use.
    Retained keep(node);
    node->removeFromParentAndCleanup(false);
    if (!node->getParent())
        m_container->addChild(node);
    return node->getParent() == m_container;
}

// At most two touches are tracked, and a second is refused once the first has moved, so another
// finger does not break off a drag. m_touchMoved can still be set from an earlier gesture, which
// is why it counts only while the list is not empty.
bool ScrollView::touchBegan(Touch* touch, Event*) {
    if (!isShown() || isTracking(touch) || m_touches.size() >= 2 || (m_touchMoved && !m_touches.empty()))
        return false;
    if (!getViewRect().containsPoint(touch->getLocation()))
        return false;
    touch->retain();
    m_touches.push_back(touch);
    if (m_touches.size() == 1) {
        stopDeceleration();
        stopAnimation();
        m_touchStart = m_touchPoint = locationInView(touch);
        m_dragging = true;
        m_touchMoved = false;
        m_dragScrolls = false;
        m_scrollDistance = {};
    } else {
        m_dragging = false; // two fingers do not drag
    }
    return true;
}

void ScrollView::touchMoved(Touch* touch, Event*) {
    if (!isShown() || !isTracking(touch) || m_touches.size() != 1 || !m_dragging)
        return;
    Point location = locationInView(touch);
    // A move of (4, 5) gives 41, not above 49, and leaves the content still; (5, 5) gives 50 and
    // counts as moved. acceptsDrag is asked at that moment, and its answer holds for the rest of
    // the gesture.
    if (!m_touchMoved) {
        Point displacement = location - m_touchStart;
        if (displacement.x * displacement.x + displacement.y * displacement.y <= kMoveThreshold * kMoveThreshold)
            return;
        m_touchMoved = true;
        m_dragScrolls = m_direction != ScrollDirection::None && acceptsDrag(displacement);
    }
    if (!m_dragScrolls)
        return;
    // On the first step m_touchPoint is still the starting point, so the content catches up with
    // the distance spent below the threshold.
    Point delta = maskDirection(location - m_touchPoint);
    m_touchPoint = location;
    m_scrollDistance = delta;
    // Only the axes that scroll are kept within the borders.
    Point offset = getContentOffset();
    Point moved = clampOffset(offset + delta, m_bounceable);
    // An axis without movement gets its old offset back, so a vertical drag does not pull x inside
    // its borders.
    if (delta.x == 0)
        moved.x = offset.x;
    if (delta.y == 0)
        moved.y = offset.y;
    Retained keep(this);
    moveContainerTo(moved);
}

void ScrollView::touchEnded(Touch* touch, Event*) {
    if (!isTracking(touch))
        return;
    Retained keep(this);
    // Computed before forgetTouch, which shortens the list and drops our reference to the touch.
    bool scrolled = isShown() && m_touches.size() == 1 && m_touchMoved && m_dragScrolls;
    forgetTouch(touch);
    if (m_touches.empty())
        m_dragging = false;
    if (!scrolled)
        return;
    // The last drag step becomes the first deceleration step. If it is zero, either the animated
    // return reports the rest when it finishes, or didStopScrolling is called here.
    Point distance = maskDirection(m_scrollDistance);
    if (distance.x != 0 || distance.y != 0) {
        m_decelerating = true;
        schedule(schedule_selector(&ScrollView::decelerationStep));
    } else if (!relocateContainer()) {
        didStopScrolling();
    }
}

void ScrollView::touchCancelled(Touch* touch, Event*) {
    if (!isTracking(touch))
        return;
    forgetTouch(touch);
    if (m_touches.empty())
        m_dragging = false;
}

// The touch must be in the list, since erasing the end iterator is undefined; callers check
// isTracking or pass an element of the list.
void ScrollView::forgetTouch(Touch* touch) {
    m_touches.erase(std::find(m_touches.begin(), m_touches.end(), touch));
    touch->release();
}

void ScrollView::onExit() {
    Layer::onExit();
    while (!m_touches.empty())
        forgetTouch(m_touches.back());
    m_dragging = false;
}

void ScrollView::cleanup() {
    Layer::cleanup();
    m_decelerating = false;
    m_animating = false;
}

// Moves by a distance per frame, whatever the frame time. A last drag step of 10 points shrinks by
// 5% each frame and falls below 1 after 45 frames, about 180 points further on if no border
// intervenes.
void ScrollView::decelerationStep(float) {
    Retained keep(this);
    Point distance = maskDirection(m_scrollDistance);
    if (!isFinite(distance)) {
        stopDeceleration();
        return;
    }
    Point offset = getContentOffset();
    Point moved = clampOffset(offset + distance, m_bounceable);
    // An axis that reached its limit stops there.
    if (moved.x != offset.x + distance.x)
        m_scrollDistance.x = 0;
    if (moved.y != offset.y + distance.y)
        m_scrollDistance.y = 0;
    moveContainerTo(moved);
    if (!m_decelerating) // the delegate stopped it
        return;
    m_scrollDistance = m_scrollDistance * kDecelerationRate;
    // Masked again, so that distance left on an axis that does not scroll cannot keep the
    // deceleration running.
    Point left = maskDirection(m_scrollDistance);
    if (std::fabs(left.x) < kStopDistance && std::fabs(left.y) < kStopDistance) {
        stopDeceleration();
        if (!relocateContainer())
            didStopScrolling();
    }
}

void ScrollView::animationStep(float dt) {
    Retained keep(this);
    m_animationElapsed += dt;
    // A millisecond of slack: frame times are whole microseconds.
    if (m_animationElapsed >= kAnimationSeconds - 0.001) {
        // Stopped before the last move, so that a motion started by the delegate during that move
        // is not cancelled here. The flags then show whether one began, and only real rest is
        // reported.
        stopAnimation();
        moveContainerTo(m_animationTo);
        if (!m_animating && !m_decelerating)
            didStopScrolling();
        return;
    }
    float t = static_cast<float>(m_animationElapsed / kAnimationSeconds);
    moveContainerTo(m_animationFrom + (m_animationTo - m_animationFrom) * t);
}

void ScrollView::stopDeceleration() {
    if (!m_decelerating)
        return;
    m_decelerating = false;
    unschedule(schedule_selector(&ScrollView::decelerationStep));
}

void ScrollView::stopAnimation() {
    if (!m_animating)
        return;
    m_animating = false;
    unschedule(schedule_selector(&ScrollView::animationStep));
}

// The return goes through setContentOffset, whose animation reports the rest at its end. On false
// that report is left to the caller.
bool ScrollView::relocateContainer() {
    Point offset = getContentOffset();
    Point inside = clampOffset(offset, false);
    if (inside == offset)
        return false;
    setContentOffset(inside, true);
    return true;
}

} // namespace engine
