#include "engine/views/ScrollView.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

namespace {

float finiteExtent(float value) {
    return std::isfinite(value) && value > 0 ? value : 0;
}

bool isFinite(const Point& p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

bool isFinite(const Vec2d& p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

double clampTo(double value, double low, double high) {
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
    if (container == m_container)
        return true;
    if (isSelfOrAncestor(container, this) || container->getParent()) {
        log("ScrollView::setContainer: refused %s",
            container->getParent() ? "a node that has a parent" : "the view or one of its ancestors");
        return false;
    }
    Ref<Node> next(container); // held while the children's exit handlers run
    removeAllChildrenWithCleanup(true);
    m_container = std::move(next);
    m_contentOrigin = {};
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

Vec2d ScrollView::contentOffset() const {
    if (!m_container)
        return {};
    return Vec2d(m_container->getPosition()) - m_contentOrigin * getZoomScale();
}

Vec2d ScrollView::contentExtent() const {
    const Size& content = getContentSize();
    return {content.width, content.height};
}

Vec2d ScrollView::minOffset() const {
    double scale = getZoomScale();
    Vec2d content = contentExtent();
    return {std::min(0.0, m_viewSize.width - content.x * scale), m_viewSize.height - content.y * scale};
}

Vec2d ScrollView::maxOffset() const {
    double scale = getZoomScale();
    return {0, std::max(0.0, m_viewSize.height - contentExtent().y * scale)};
}

Vec2d ScrollView::clampOffset(const Vec2d& offset, bool toInsets) const {
    Vec2d low = minOffset(), high = maxOffset();
    if (toInsets) {
        Vec2d inset(m_viewSize.width * kBounceInsetRatio, m_viewSize.height * kBounceInsetRatio);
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
    scrollToOffset(Vec2d(offset), animated);
}

void ScrollView::scrollToOffset(const Vec2d& offset, bool animated) {
    if (!isFinite(offset) || !m_container)
        return;
    Vec2d target = m_bounceable ? offset : clampOffset(offset, false);
    stopDeceleration();
    stopAnimation();
    if (!animated) {
        moveContainerTo(target);
        return;
    }
    m_animating = true;
    m_animationFrom = contentOffset();
    m_animationTo = target;
    m_animationElapsed = 0;
    schedule(schedule_selector(&ScrollView::animationStep));
}

void ScrollView::moveContainerTo(const Vec2d& offset) {
    if (m_container && placeContainer(offset))
        didScroll();
}

bool ScrollView::placeContainer(const Vec2d& offset) {
    const double scale = getZoomScale();
    bool moved = false;
    if (placesContentNearView()) {
        // The content point at the view's origin becomes the local origin on an axis whose
        // container would lie too far off: the node positions stay small, and exact.
        Vec2d origin = m_contentOrigin;
        if (std::fabs(offset.x + scale * origin.x) > kContentOriginReach)
            origin.x = std::round(-offset.x / scale);
        if (std::fabs(offset.y + scale * origin.y) > kContentOriginReach)
            origin.y = std::round(-offset.y / scale);
        if (isFinite(origin) && origin != m_contentOrigin) {
            const Vec2d shift = origin - m_contentOrigin;
            m_contentOrigin = origin;
            for (const Ref<Node>& child : m_container->getChildren())
                child->setPosition((Vec2d(child->getPosition()) - shift).toPoint());
            contentOriginMoved();
            moved = true;
        }
    }
    const Point position = (offset + m_contentOrigin * scale).toPoint();
    if (position == m_container->getPosition())
        return moved;
    m_container->setPosition(position);
    return true;
}

void ScrollView::didScroll() {
    if (m_delegate)
        m_delegate->scrollViewDidScroll(this);
}

double ScrollView::scrolledDistance(bool vertical, bool fromBottom) const {
    Vec2d offset = contentOffset();
    if (!vertical)
        return -offset.x;
    if (fromBottom)
        return -offset.y;
    return contentExtent().y * getZoomScale() + offset.y - m_viewSize.height;
}

Vec2d ScrollView::offsetForScrolledDistance(bool vertical, bool fromBottom, double distance) const {
    double scale = getZoomScale();
    Vec2d content = contentExtent();
    double length = vertical ? content.y * scale : content.x * scale;
    double room = std::max(0.0, length - (vertical ? m_viewSize.height : m_viewSize.width));
    distance = std::isfinite(distance) ? clampTo(distance, 0, room) : 0;
    Vec2d offset = contentOffset();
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
    Vec2d centre(m_viewSize.width / 2, m_viewSize.height / 2);
    Vec2d offset = contentOffset();
    double old = getZoomScale();
    Vec2d underCentre = (centre - offset) * (1 / old);
    m_container->setScale(scale);
    placeContainer(offset); // the offset holds while the delegate hears of the zoom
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
    if (isSelfOrAncestor(node, m_container.get()))
        return false;
    Retained keep(node);
    node->removeFromParentAndCleanup(false);
    if (!node->getParent())
        m_container->addChild(node);
    return node->getParent() == m_container;
}

bool ScrollView::touchBegan(Touch* touch, Event*) {
    if (!isShown() || isTracking(touch) || m_touches.size() >= 2 || (m_touchMoved && !m_touches.empty()))
        return false;
    if (!getViewRect().containsPoint(touch->getLocation()))
        return false;
    m_touches.emplace_back(touch);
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
    if (!m_touchMoved) {
        Point displacement = location - m_touchStart;
        if (displacement.x * displacement.x + displacement.y * displacement.y <= kMoveThreshold * kMoveThreshold)
            return;
        m_touchMoved = true;
        m_dragScrolls = m_direction != ScrollDirection::None && acceptsDrag(displacement);
    }
    if (!m_dragScrolls)
        return;
    Point delta = maskDirection(location - m_touchPoint);
    m_touchPoint = location;
    m_scrollDistance = delta;
    // Only the axes that scroll are kept within the borders.
    Vec2d offset = contentOffset();
    Vec2d moved = clampOffset(offset + Vec2d(delta), m_bounceable);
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

void ScrollView::forgetTouch(Touch* touch) {
    m_touches.erase(std::find(m_touches.begin(), m_touches.end(), touch));
}

void ScrollView::onExit() {
    Layer::onExit();
    while (!m_touches.empty())
        forgetTouch(m_touches.back().get());
    m_dragging = false;
}

void ScrollView::cleanup() {
    Layer::cleanup();
    m_decelerating = false;
    m_animating = false;
}

void ScrollView::decelerationStep(float) {
    Retained keep(this);
    Point distance = maskDirection(m_scrollDistance);
    if (!isFinite(distance)) {
        stopDeceleration();
        return;
    }
    Vec2d offset = contentOffset();
    Vec2d moved = clampOffset(offset + Vec2d(distance), m_bounceable);
    // An axis that reached its limit stops there.
    if (moved.x != offset.x + distance.x)
        m_scrollDistance.x = 0;
    if (moved.y != offset.y + distance.y)
        m_scrollDistance.y = 0;
    moveContainerTo(moved);
    if (!m_decelerating) // the delegate stopped it
        return;
    m_scrollDistance = m_scrollDistance * kDecelerationRate;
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
        stopAnimation();
        moveContainerTo(m_animationTo);
        if (!m_animating && !m_decelerating)
            didStopScrolling();
        return;
    }
    double t = m_animationElapsed / kAnimationSeconds;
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

bool ScrollView::relocateContainer() {
    Vec2d offset = contentOffset();
    Vec2d inside = clampOffset(offset, false);
    if (inside == offset)
        return false;
    scrollToOffset(inside, true);
    return true;
}

} // namespace engine
