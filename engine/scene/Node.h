// The scene-graph node: a transform (position, anchor, size, scale, rotation), a z-ordered list of
// children, enter/exit with an optional script handler, per-node scheduling and actions.
#pragma once

#include "engine/base/Object.h"
#include "engine/base/Scheduler.h"
#include "engine/base/Types.h"

#include <utility>
#include <vector>

namespace engine {

class Action;

class Node : public Object {
public:
    static constexpr int kInvalidTag = -1;

    static Node* create();
    Node() = default;
    virtual bool init() { return true; }
    ~Node() override;

    // Transform. Points are in the parent's coordinates, GL orientation (origin bottom-left).
    void setPosition(float x, float y) { m_position = {x, y}; }
    void setPosition(const Point& p) { m_position = p; }
    const Point& getPosition() const { return m_position; }
    void setAnchorPoint(const Point& p) { m_anchorPoint = p; }
    const Point& getAnchorPoint() const { return m_anchorPoint; }
    Point getAnchorPointInPoints() const;
    // When set, the position names the node's origin, not its anchor (scenes and layers).
    void ignoreAnchorPointForPosition(bool ignore) { m_ignoreAnchorPointForPosition = ignore; }
    bool isIgnoreAnchorPointForPosition() const { return m_ignoreAnchorPointForPosition; }
    virtual void setContentSize(const Size& size) { m_contentSize = size; }
    const Size& getContentSize() const { return m_contentSize; }
    void setScale(float s) { m_scaleX = m_scaleY = s; }
    void setScaleX(float s) { m_scaleX = s; }
    void setScaleY(float s) { m_scaleY = s; }
    // The uniform scale; with different x and y scales, the x scale.
    float getScale() const { return m_scaleX; }
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }
    // Degrees, clockwise positive, about the anchor point.
    void setRotation(float degrees) { m_rotation = degrees; }
    float getRotation() const { return m_rotation; }
    void setVisible(bool visible) { m_visible = visible; }
    bool isVisible() const { return m_visible; }
    void setTag(int tag) { m_tag = tag; }
    int getTag() const { return m_tag; }
    // Reorders the node among its siblings; it then counts as the latest added at that z-order.
    void setZOrder(int z);
    int getZOrder() const { return m_zOrder; }

    // Tree.
    // Whether node is below this one in the tree.
    bool isAncestorOf(const Node* node) const;
    void addChild(Node* child) { addChild(child, child ? child->m_zOrder : 0, child ? child->m_tag : kInvalidTag); }
    void addChild(Node* child, int z) { addChild(child, z, child ? child->m_tag : kInvalidTag); }
    // Refused (logged) for null, for a child that already has a parent and for the node itself.
    virtual void addChild(Node* child, int z, int tag);
    virtual void removeChild(Node* child, bool cleanup);
    void removeChildByTag(int tag, bool cleanup);
    void removeAllChildrenWithCleanup(bool cleanup);
    void removeFromParentAndCleanup(bool cleanup);
    Node* getParent() const { return m_parent; }
    Node* getChildByTag(int tag) const;
    size_t getChildrenCount() const { return m_children.size(); }
    // In drawing order: z-order, then order of addition.
    const std::vector<Ref<Node>>& getChildren() const { return m_children; }
    void reorderChild(Node* child, int z);

    // Life on stage.
    bool isRunning() const { return m_running; }
    virtual void onEnter();
    virtual void onExit();
    // Stops the node's actions and scheduled callbacks, then its children's.
    virtual void cleanup();
    // Called with "enter" and "exit"; 0 removes it.
    void registerScriptHandler(int handler) { m_scriptHandler = handler; }
    void unregisterScriptHandler() { m_scriptHandler = 0; }
    int getScriptHandler() const { return m_scriptHandler; }

    // Scheduling on the director's scheduler with this node as target; paused while off stage.
    void schedule(SEL_SCHEDULE selector, float interval = 0);
    void unschedule(SEL_SCHEDULE selector);
    void unscheduleAllSelectors();

    // Actions, run by the director's action manager; paused while off stage. runAction returns
    // the action, or nullptr when it was refused (a null action, one already running elsewhere).
    Action* runAction(Action* action);
    void stopAllActions();
    // Stops the action when it runs on this node.
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t numberOfRunningActions() const;

    // Draws the node and its children now with the director's renderer, into the current target
    // (a render texture between its begin and end); nothing without a renderer.
    void visit();

    // Geometry.
    AffineTransform nodeToParentTransform() const;
    AffineTransform parentToNodeTransform() const { return nodeToParentTransform().inverted(); }
    AffineTransform nodeToWorldTransform() const;
    AffineTransform worldToNodeTransform() const { return nodeToWorldTransform().inverted(); }
    // The content rectangle in the parent's coordinates.
    Rect boundingBox() const;
    Point convertToNodeSpace(const Point& world) const { return worldToNodeTransform().apply(world); }
    Point convertToWorldSpace(const Point& local) const { return nodeToWorldTransform().apply(local); }

protected:
    Point m_position;
    Point m_anchorPoint;
    Size m_contentSize;
    float m_scaleX = 1;
    float m_scaleY = 1;
    float m_rotation = 0;
    bool m_visible = true;
    bool m_ignoreAnchorPointForPosition = false;
    int m_tag = kInvalidTag;
    int m_zOrder = 0;
    bool m_running = false;
    int m_scriptHandler = 0;

private:
    void insertChild(Ref<Node> child, int z);
    void detachChild(Node* child, size_t index, bool cleanup);

    Node* m_parent = nullptr;
    std::vector<Ref<Node>> m_children;
    unsigned m_orderOfArrival = 0;
};

// Allocates T, runs init() and autoreleases it; nullptr when init fails.
template <class T, class... Args> T* createAutoreleased(Args&&... args) {
    T* object = new T(std::forward<Args>(args)...);
    if (!object->init()) {
        delete object;
        return nullptr;
    }
    object->autorelease();
    return object;
}

// Allocates T, runs its initialiser with args and autoreleases it; nullptr when the initialiser fails.
template <class T, class... Params, class... Args>
T* createInitialized(bool (T::*initialiser)(Params...), Args&&... args) {
    T* object = new T;
    if (!(object->*initialiser)(std::forward<Args>(args)...)) {
        delete object;
        return nullptr;
    }
    object->autorelease();
    return object;
}

} // namespace engine
