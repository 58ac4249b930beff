// Runs the actions of every node: the director's scheduler ticks update() once a frame, before
// any other scheduled callback. It keeps the actions, not the nodes: a node's actions end with
// the node. Actions of a paused node (one off stage) wait.
//
// Callbacks inside actions may run, stop or remove any action, and remove or clean up any node,
// their own included: an action started during an update makes its first step in the next one,
// and a stopped action is never stepped again.
#pragma once

#include "engine/base/Object.h"

#include <unordered_map>
#include <vector>

namespace engine {

class Action;
class Node;

class ActionManager : public Object {
public:
    ActionManager() = default;
    ~ActionManager() override;

    // Starts the action on the node. Refused (logged) for a null action or node, for an action
    // that is already running (or takes part in a running action) and for one with such a part.
    void addAction(Action* action, Node* target, bool paused);
    // Stops and forgets actions; stopping an action that is not here does nothing.
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsFromTarget(Node* target);
    void removeAllActions();

    // The first running action of the node with the tag, or nullptr.
    Action* getActionByTag(int tag, const Node* target) const;
    size_t numberOfRunningActionsInTarget(const Node* target) const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    void update(float dt);

private:
    struct Element {
        Node* target; // nullptr once all its actions were removed at once
        // A removed action leaves a null slot until the purge, so that indexes stay valid.
        std::vector<Ref<Action>> actions;
        bool paused;
    };

    Element* find(const Node* target) const;
    // Stops the action in the slot and empties the slot.
    void stopSlot(Element* element, size_t index);
    // Drops empty slots and elements without node or actions, unless an update or a removal is
    // still walking them.
    void purgeWhenIdle();

    std::vector<Element*> m_elements; // in the order of each node's first action
    // The element of each node with actions; an element whose node has lost them all leaves it at once.
    std::unordered_map<const Node*, Element*> m_elementOfTarget;
    int m_busy = 0;
    bool m_purgeNeeded = false;
};

} // namespace engine
