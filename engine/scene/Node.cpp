#include "engine/scene/Node.h"

#include "engine/actions/Action.h"
#include "engine/actions/ActionManager.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/ScriptEngine.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
unsigned g_nextOrderOfArrival = 1;
constexpr float kPi = 3.14159265358979323846f;
} // namespace

Node* Node::create() {
    return createAutoreleased<Node>();
}

Node::~Node() {
    Director::sharedDirector()->getActionManager()->removeAllActionsFromTarget(this);
    // In drawing order, each child an orphan before it goes (its destructor may run now).
    for (Ref<Node>& child : m_children) {
        child->m_parent = nullptr;
        child.reset();
    }
    m_children.clear();
}

Point Node::getAnchorPointInPoints() const {
    return {m_anchorPoint.x * m_contentSize.width, m_anchorPoint.y * m_contentSize.height};
}

void Node::setZOrder(int z) {
    // Through the parent, the child list stays sorted. Without one the value is just stored, and
    // addChild(child) uses it later.
    if (m_parent)
        m_parent->reorderChild(this, z);
    else
        m_zOrder = z;
}

void Node::insertChild(Ref<Node> child, int z) {
    child->m_zOrder = z;
    child->m_orderOfArrival = g_nextOrderOfArrival++;
    auto position = std::upper_bound(m_children.begin(), m_children.end(), z,
                                     [](int zOrder, const Ref<Node>& other) { return zOrder < other->m_zOrder; });
    m_children.insert(position, std::move(child));
}

bool Node::isAncestorOf(const Node* node) const {
    for (const Node* p = node->m_parent; p; p = p->m_parent)
        if (p == this)
            return true;
    return false;
}

void Node::addChild(Node* child, int z, int tag) {
    // An ancestor taken as a child would close a loop in the tree, and every walk up or down it
    // would never end.
    const char* refusal = !child                      ? "a null child"
                          : child == this             ? "the node itself as its child"
                          : child->m_parent           ? "a child that already has a parent"
                          : child->isAncestorOf(this) ? "an ancestor of the node as its child"
                                                      : nullptr;
    if (refusal) {
        log("Node::addChild: refused %s", refusal);
        return;
    }
    insertChild(Ref<Node>(child), z);
    child->m_tag = tag;
    child->m_parent = this;
    if (m_running)
        child->onEnter();
}

void Node::detachChild(Node* child, size_t index, bool cleanup) {
    // The child's exit handler may remove the child, this node or both from the tree.
    Retained keepChild(child), keepThis(this);
    if (child->m_running)
        child->onExit();
    if (cleanup)
        child->cleanup();
    // The index may have moved if an exit handler changed the children.
    if (index >= m_children.size() || m_children[index] != child) {
        auto it = std::find(m_children.begin(), m_children.end(), child);
        if (it == m_children.end())
            return;
        index = static_cast<size_t>(it - m_children.begin());
    }
    m_children.erase(m_children.begin() + static_cast<long>(index)); // keepChild holds it on
    child->m_parent = nullptr;
}

void Node::removeChild(Node* child, bool cleanup) {
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it != m_children.end())
        detachChild(child, static_cast<size_t>(it - m_children.begin()), cleanup);
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag))
        removeChild(child, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    while (!m_children.empty())
        detachChild(m_children.back().get(), m_children.size() - 1, cleanup);
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (m_parent) {
        // An exit handler may drop the last other reference to the parent while its removeChild()
        // is still running. This node itself may be gone on return unless someone else retains it.
        Retained keepParent(m_parent);
        m_parent->removeChild(this, cleanup);
    }
}

Node* Node::getChildByTag(int tag) const {
    for (const Ref<Node>& child : m_children)
        if (child->m_tag == tag)
            return child.get();
    return nullptr;
}

void Node::reorderChild(Node* child, int z) {
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end())
        return;
    Ref<Node> moving = std::move(*it);
    m_children.erase(it);
    insertChild(std::move(moving), z);
}

void Node::onEnter() {
    Retained keep(this); // an enter handler may remove this node
    m_running = true;
    Director::sharedDirector()->getScheduler()->resumeTarget(this);
    Director::sharedDirector()->getActionManager()->resumeTarget(this);
    // A snapshot, each child held until its turn is over: enter handlers may add or remove children.
    std::vector<Ref<Node>> children = m_children;
    for (Ref<Node>& child : children) {
        if (child->m_parent == this && !child->m_running)
            child->onEnter();
        child.reset();
    }
    if (m_scriptHandler)
        if (ScriptEngine* engine = scriptEngine())
            engine->executeNodeEvent(this, m_scriptHandler, "enter");
}

void Node::onExit() {
    Retained keep(this); // an exit handler may remove this node
    Director::sharedDirector()->getScheduler()->pauseTarget(this);
    Director::sharedDirector()->getActionManager()->pauseTarget(this);
    m_running = false;
    if (m_scriptHandler)
        if (ScriptEngine* engine = scriptEngine())
            engine->executeNodeEvent(this, m_scriptHandler, "exit");
    std::vector<Ref<Node>> children = m_children;
    for (Ref<Node>& child : children) {
        if (child->m_parent == this && child->m_running)
            child->onExit();
        child.reset();
    }
}

void Node::cleanup() {
    Retained keep(this);
    stopAllActions();
    unscheduleAllSelectors();
    std::vector<Ref<Node>> children = m_children;
    for (Ref<Node>& child : children) {
        child->cleanup();
        child.reset();
    }
}

void Node::schedule(SEL_SCHEDULE selector, float interval) {
    // The last argument starts the selector paused when the node is off stage; resumeTarget() in
    // onEnter() sets it going.
    Director::sharedDirector()->getScheduler()->scheduleSelector(selector, this, interval, !m_running);
}

void Node::unschedule(SEL_SCHEDULE selector) {
    Director::sharedDirector()->getScheduler()->unscheduleSelector(selector, this);
}

void Node::unscheduleAllSelectors() {
    Director::sharedDirector()->getScheduler()->unscheduleAllForTarget(this);
}

void Node::visit() {
    if (Renderer* renderer = Director::sharedDirector()->getRenderer())
        renderer->visitNode(this);
}

Action* Node::runAction(Action* action) {
    Director::sharedDirector()->getActionManager()->addAction(action, this, !m_running);
    // The action's target shows whether it was taken: one still bound to another node gives
    // nullptr.
    return action && action->getTarget() == this ? action : nullptr;
}

void Node::stopAllActions() {
    Director::sharedDirector()->getActionManager()->removeAllActionsFromTarget(this);
}

void Node::stopAction(Action* action) {
    // removeAction() is not told a node, so without this check an action running elsewhere would
    // be stopped too.
    if (action && action->getTarget() == this)
        Director::sharedDirector()->getActionManager()->removeAction(action);
}

void Node::stopActionByTag(int tag) {
    Director::sharedDirector()->getActionManager()->removeActionByTag(tag, this);
}

Action* Node::getActionByTag(int tag) const {
    return Director::sharedDirector()->getActionManager()->getActionByTag(tag, this);
}

size_t Node::numberOfRunningActions() const {
    return Director::sharedDirector()->getActionManager()->numberOfRunningActionsInTarget(this);
}

// The anchor must land on the position, so the translation is the position less the transformed
// anchor. A 100 x 50 node with anchor (0.5, 0.5), scale 2, no rotation and position (200, 100) has
// its anchor at (50, 25), giving tx = 200 - 2 * 50 = 100 and ty = 100 - 2 * 25 = 50.
AffineTransform Node::nodeToParentTransform() const {
    // Scale, then rotate clockwise, both about the anchor point, then move the anchor to the position.
    Point anchor = getAnchorPointInPoints();
    // Negated because a positive angle turns anticlockwise in GL axes, while m_rotation counts
    // clockwise.
    float radians = -m_rotation * kPi / 180.0f;
    float cosR = std::cos(radians), sinR = std::sin(radians);
    AffineTransform t;
    t.a = cosR * m_scaleX;
    t.b = sinR * m_scaleX;
    t.c = -sinR * m_scaleY;
    t.d = cosR * m_scaleY;
    Point origin = m_position;
    if (m_ignoreAnchorPointForPosition)
        origin = origin + anchor;
    t.tx = origin.x - (t.a * anchor.x + t.c * anchor.y);
    t.ty = origin.y - (t.b * anchor.x + t.d * anchor.y);
    return t;
}

AffineTransform Node::nodeToWorldTransform() const {
    AffineTransform t = nodeToParentTransform();
    // The node's own transform applies first, then each ancestor's outwards; another order would
    // give a different result once a scale or rotation is involved.
    for (const Node* p = m_parent; p; p = p->m_parent)
        t = t.concat(p->nodeToParentTransform());
    return t;
}

Rect Node::boundingBox() const {
    return nodeToParentTransform().applyToRect({0, 0, m_contentSize.width, m_contentSize.height});
}

} // namespace engine
