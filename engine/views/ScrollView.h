// A layer that shows a rectangle (the view) of a larger content node (the container) and scrolls it
// with touches: dragging past a small threshold, deceleration after a release, bounce back inside
// the content, animated offsets. It computes the rectangle a renderer clips its drawing to.
#pragma once

#include "engine/scene/Scene.h"
#include "engine/scene/ScissorClipping.h"

#include <vector>

namespace engine {

class ScrollView;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    // The content offset changed.
    virtual void scrollViewDidScroll(ScrollView* view) = 0;
    // The zoom scale changed.
    virtual void scrollViewDidZoom(ScrollView* view) = 0;
};

enum class ScrollDirection : int { None = -1, Horizontal = 0, Vertical = 1, Both = 2 };

// A content offset or a point of the content in double precision: long lists reach far past where
// a float still holds every point (2^24).
struct Vec2d {
    double x = 0;
    double y = 0;
    Vec2d() = default;
    Vec2d(double px, double py) : x(px), y(py) {}
    explicit Vec2d(const Point& p) : x(p.x), y(p.y) {}
    Vec2d operator+(const Vec2d& o) const { return {x + o.x, y + o.y}; }
    Vec2d operator-(const Vec2d& o) const { return {x - o.x, y - o.y}; }
    Vec2d operator*(double s) const { return {x * s, y * s}; }
    bool operator==(const Vec2d& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Vec2d& o) const { return !(*this == o); }
    Point toPoint() const { return {static_cast<float>(x), static_cast<float>(y)}; }
};

class ScrollView : public Layer, public ScissorClipping {
public:
    // Points a touch must travel from where it began before it counts as moved.
    static constexpr float kMoveThreshold = 7;
    // How far past its borders the content may be dragged, as a fraction of the view size.
    static constexpr float kBounceInsetRatio = 0.2f;
    // The per-frame scroll distance after a release is multiplied by this each frame.
    static constexpr float kDecelerationRate = 0.95f;
    // Below this (on both axes) the deceleration ends.
    static constexpr float kStopDistance = 1;
    // Duration of animated offsets and of the bounce back.
    static constexpr float kAnimationSeconds = 0.25f;
    // A view that places its content near the view (table and list views) keeps its container
    // within this many points of the view on each axis by moving the container's local origin.
    static constexpr double kContentOriginReach = 1 << 20;

    // With no container the view makes its own; nullptr when the container is refused.
    static ScrollView* create(const Size& viewSize, Node* container = nullptr);
    virtual bool initWithViewSize(const Size& viewSize, Node* container = nullptr);

    // The shown rectangle; negative or non-finite extents count as 0.
    void setViewSize(const Size& size);
    const Size& getViewSize() const { return m_viewSize; }
    // Replaces the container; the view's previous children are removed with cleanup. Refused
    // (false, nothing changes) for null, the view itself or one of its ancestors, and a node that
    // has another parent.
    bool setContainer(Node* container);
    Node* getContainer() const { return m_container.get(); }
    // The content size is the container's (the view's own node size is the view size).
    void setContentSize(const Size& size) override;
    const Size& getContentSize() const;

    // Whether a number names a direction.
    static bool isDirection(int value) { return value >= -1 && value <= 2; }
    void setDirection(ScrollDirection direction) { m_direction = direction; }
    ScrollDirection getDirection() const { return m_direction; }

    // Where the content's origin lies in the view: the container's position, unless the view
    // places its content near the view (see contentOrigin). Without bounce it is kept within the
    // borders; an animated change takes kAnimationSeconds. Non-finite offsets are ignored.
    void setContentOffset(const Point& offset, bool animated = false);
    Point getContentOffset() const { return contentOffset().toPoint(); }
    // The range of offsets that keeps the view inside the content (content smaller than the view
    // sits at the left and top).
    Point minContainerOffset() const { return minOffset().toPoint(); }
    Point maxContainerOffset() const { return maxOffset().toPoint(); }

    // With bounce, dragging may pull the content past its borders by the insets (computed from
    // the current sizes when used), and it moves back inside after the release.
    void setBounceable(bool bounceable) { m_bounceable = bounceable; }
    bool isBounceable() const { return m_bounceable; }

    // Scales the container about the view's centre; non-positive or non-finite scales are ignored.
    void setZoomScale(float scale);
    float getZoomScale() const;

    // Touch state, read (and for the flags, set) by views built on this one.
    bool isDragging() const { return m_dragging; }
    void setDragging(bool dragging) { m_dragging = dragging; }
    bool isTouchMoved() const { return m_touchMoved; }
    void setTouchMoved(bool moved) { m_touchMoved = moved; }
    const std::vector<Ref<Touch>>& getTouches() const { return m_touches; }
    bool isTracking(const Touch* touch) const;
    // The displacement of the last drag step; after a release, of each deceleration frame.
    const Point& getScrollDistance() const { return m_scrollDistance; }
    void setScrollDistance(const Point& distance) { m_scrollDistance = distance; }
    bool isDecelerating() const { return m_decelerating; }
    bool isAnimatingOffset() const { return m_animating; }

    void setClippingToBounds(bool clipping) { m_clippingToBounds = clipping; }
    bool isClippingToBounds() const { return m_clippingToBounds; }
    // The view's rectangle in world points.
    Rect getViewRect() const;
    // The same in frame pixels from the bottom-left, for the renderer's scissor test.
    Rect getClippingRect() const;
    // While clipping to bounds: the clipping rectangle with its edges rounded to whole pixels,
    // nested in an enclosing clip.
    bool scissorBox(ScissorBox& box) const override;
    Nesting scissorNesting() const override { return Nesting::Nested; }

    // Not owned.
    void setDelegate(ScrollViewDelegate* delegate) { m_delegate = delegate; }
    ScrollViewDelegate* getDelegate() const { return m_delegate; }

    bool touchBegan(Touch* touch, Event* event) override;
    void touchMoved(Touch* touch, Event* event) override;
    void touchEnded(Touch* touch, Event* event) override;
    void touchCancelled(Touch* touch, Event* event) override;
    // Leaving the stage forgets the tracked touches (their end will not come).
    void onExit() override;
    // Also ends a deceleration or an animation (their callbacks are unscheduled).
    void cleanup() override;

    // Whether the view and all its ancestors are visible.
    bool isShown() const;

protected:
    ScrollView() = default;
    // The content offset, its range and the content's size, exactly.
    Vec2d contentOffset() const;
    Vec2d minOffset() const;
    Vec2d maxOffset() const;
    // The size of the content, by default the container's; views that lay out their own content
    // give it exactly.
    virtual Vec2d contentExtent() const;
    // setContentOffset with an exact offset.
    void scrollToOffset(const Vec2d& offset, bool animated);

    // A view that places its content itself may let the container's local origin follow the view,
    // so that the node positions, which are floats, stay small however far the list scrolls: the
    // point of the content at the container's local (0, 0) is contentOrigin(), (0, 0) until the
    // container reaches kContentOriginReach points from the view. Such a view places its nodes
    // with toContainer and reads touches with fromContainer.
    virtual bool placesContentNearView() const { return false; }
    // After the origin moved: every child of the container has been moved by the change already;
    // the view places its own content again from the exact positions.
    virtual void contentOriginMoved() {}
    const Vec2d& contentOrigin() const { return m_contentOrigin; }
    Point toContainer(const Vec2d& contentPoint) const { return (contentPoint - m_contentOrigin).toPoint(); }
    Vec2d fromContainer(const Point& local) const { return Vec2d(local) + m_contentOrigin; }

    // After every change of the content offset; tells the delegate.
    virtual void didScroll();
    // When a movement of the content comes to rest.
    virtual void didStopScrolling() {}
    // Whether a drag that has just passed the move threshold scrolls the content.
    virtual bool acceptsDrag(const Point& displacement);
    // Puts a node into the container, taking it from another parent. Refused (false) for the
    // container itself and its ancestors.
    bool addToContainer(Node* node);
    friend class CellKeeper; // puts a view's cells in through addToContainer
    // A touch's location in the view's own coordinates.
    Point locationInView(const Touch* touch) const;
    // Moves the container without stopping a deceleration or an animation; tells didScroll when
    // the offset changed.
    void moveContainerTo(const Vec2d& offset);
    // How far the view's front edge is from the start of the content along one axis, in view
    // points: from the left, or for the vertical axis from the top (or the bottom when fromBottom).
    double scrolledDistance(bool vertical, bool fromBottom) const;
    // The offset that puts the front edge at `distance` (kept within the content) on that axis.
    Vec2d offsetForScrolledDistance(bool vertical, bool fromBottom, double distance) const;

private:
    Vec2d clampOffset(const Vec2d& offset, bool toInsets) const;
    // Sets the container's position for the offset, moving the content's origin first when the
    // view places its content near the view and the container would lie too far from it; false
    // when nothing moved.
    bool placeContainer(const Vec2d& offset);
    Point maskDirection(const Point& delta) const;
    void decelerationStep(float dt);
    void animationStep(float dt);
    void stopDeceleration();
    void stopAnimation();
    // Moves content left past a border back inside; false when it was inside.
    bool relocateContainer();
    void forgetTouch(Touch* touch);

    Size m_viewSize;
    Ref<Node> m_container; // a reference of our own, besides the child's
    ScrollDirection m_direction = ScrollDirection::Both;
    ScrollViewDelegate* m_delegate = nullptr;
    bool m_bounceable = true;
    bool m_clippingToBounds = true;

    std::vector<Ref<Touch>> m_touches;
    Point m_touchStart;
    Point m_touchPoint;
    bool m_dragging = false;
    bool m_touchMoved = false;
    bool m_dragScrolls = false;
    Point m_scrollDistance;

    bool m_decelerating = false;
    bool m_animating = false;
    Vec2d m_animationFrom;
    Vec2d m_animationTo;
    Vec2d m_contentOrigin; // the content point at the container's local (0, 0)
    double m_animationElapsed = 0;
};

// Whether `candidate` is `node` or one of its ancestors.
bool isSelfOrAncestor(const Node* candidate, const Node* node);

} // namespace engine
