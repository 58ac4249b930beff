#include "engine/actions/ActionManager.h"

#include "engine/actions/Action.h"
#include "engine/actions/CompositeActions.h"
#include "engine/base/Log.h"
#include "engine/scene/Node.h"

#include <algorithm>
#include <utility>

namespace engine {

ActionManager::~ActionManager() {
    removeAllActions();
}

// Null is a valid argument and finds nothing, because addAction() refuses null nodes and so null
// never becomes a key.
ActionManager::Element* ActionManager::find(const Node* target) const {
    auto it = m_elementOfTarget.find(target);
    return it == m_elementOfTarget.end() ? nullptr : it->second;
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) {
        log("ActionManager::addAction: refused a null %s", action ? "node" : "action");
        return;
    }
    if (action->isInUse()) {
        log("ActionManager::addAction: refused an action that is already running");
        return;
    }
    if (!action->claimFor(action)) {
        log("ActionManager::addAction: refused an action with a part that is already running");
        return;
    }
    Element* element = find(target);
    if (!element) {
        element = new Element{target, {}, paused};
        m_elements.push_back(element);
        m_elementOfTarget[target] = element;
    }
    element->actions.push_back(Ref<Action>(action));
    action->startWithTarget(target);
}

void ActionManager::stopSlot(Element* element, size_t index) {
    const Ref<Action> action = std::move(element->actions[index]); // the slot is empty at once
    m_purgeNeeded = true;
    action->stop();
    action->releaseFrom(action.get());
}

void ActionManager::removeAction(Action* action) {
    if (!action)
        return;
    // An idle action has a null target and ends here. A part driven by a composite has a target
    // but no slot of its own, so the search below misses it and nothing is stopped.
    Element* element = find(action->getTarget());
    if (!element)
        return;
    ++m_busy;
    auto it = std::find(element->actions.begin(), element->actions.end(), action);
    if (it != element->actions.end())
        stopSlot(element, static_cast<size_t>(it - element->actions.begin()));
    --m_busy;
    purgeWhenIdle();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    if (Action* action = getActionByTag(tag, target))
        removeAction(action);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Element* element = find(target);
    if (!element)
        return;
    // The element leaves the table at once: the node may be dying, and a new action for it gets a new element.
    m_elementOfTarget.erase(target);
    // A null target also ends the stepping of this element in an update() further up the call
    // stack, which tests it before each action.
    element->target = nullptr;
    ++m_busy;
    // Index by index: stopping an action may release things whose destructors come back here.
    for (size_t i = 0; i < element->actions.size(); ++i)
        if (element->actions[i])
            stopSlot(element, i);
    m_purgeNeeded = true;
    --m_busy;
    purgeWhenIdle();
}

void ActionManager::removeAllActions() {
    ++m_busy;
    // The size is read again each round, so elements added while actions are being stopped are
    // emptied too.
    for (size_t i = 0; i < m_elements.size(); ++i)
        if (Node* target = m_elements[i]->target)
            removeAllActionsFromTarget(target);
    --m_busy;
    purgeWhenIdle();
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    Element* element = find(target);
    if (!element || tag == Action::kInvalidTag)
        return nullptr;
    for (const Ref<Action>& action : element->actions)
        if (action && action->getTag() == tag)
            return action.get();
    return nullptr;
}

size_t ActionManager::numberOfRunningActionsInTarget(const Node* target) const {
    Element* element = find(target);
    if (!element)
        return 0;
    return static_cast<size_t>(std::count_if(element->actions.begin(), element->actions.end(),
                                             [](const Ref<Action>& action) { return static_cast<bool>(action); }));
}

// Takes effect even in the middle of an update: the node's remaining actions are skipped. A node
// without actions has no element, so nothing is remembered for it.
void ActionManager::pauseTarget(Node* target) {
    if (Element* element = find(target))
        element->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Element* element = find(target))
        element->paused = false;
}

void ActionManager::update(float dt) {
    ++m_busy;
    // Elements and actions added by callbacks lie past these counts: they start in the next update.
    const size_t elementCount = m_elements.size();
    for (size_t i = 0; i < elementCount; ++i) {
        Element* element = m_elements[i];
        Node* target = element->target;
        if (!target || element->paused)
            continue;
        Retained keepTarget(target); // a callback may remove the node; it must outlive its own step
        const size_t actionCount = element->actions.size();
        for (size_t a = 0; a < actionCount && element->target && !element->paused; ++a) {
            Action* action = element->actions[a].get();
            if (!action)
                continue;
            Retained keepAction(action);
            Repeat::beginStep();
            action->step(dt);
            if (element->actions[a] == action && action->isDone())
                stopSlot(element, a);
        }
    }
    --m_busy;
    purgeWhenIdle();
}

void ActionManager::purgeWhenIdle() {
    if (m_busy > 0 || !m_purgeNeeded)
        return;
    m_purgeNeeded = false;
    // Deletes the elements it reports as emptied, which relies on remove_if calling it exactly
    // once for each element.
    auto emptied = [this](Element* element) {
        auto& actions = element->actions;
        actions.erase(std::remove(actions.begin(), actions.end(), nullptr), actions.end());
        if (element->target && !actions.empty())
            return false;
        // An element with a null target has already left the table, and its node may have a newer
        // element there that must stay.
        if (element->target)
            m_elementOfTarget.erase(element->target);
        delete element;
        return true;
    };
    m_elements.erase(std::remove_if(m_elements.begin(), m_elements.end(), emptied), m_elements.end());
}

} // namespace engine
