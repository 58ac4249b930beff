// Menus: a full-window layer that takes touches first (priority -128, swallowing) and activates
// the enabled, visible item under a touch that begins and ends on it.
#pragma once

#include "engine/scene/Scene.h"

#include <functional>

namespace engine {

class MenuItem : public Node {
public:
    static MenuItem* create();
    bool init() override;

    virtual void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }
    bool isSelected() const { return m_selected; }
    virtual void selected() { m_selected = true; }
    virtual void unselected() { m_selected = false; }
    // Calls the script tap handler with (tag, item), then the native callback.
    virtual void activate();

    void registerScriptTapHandler(int handler) { m_scriptTapHandler = handler; }
    void unregisterScriptTapHandler() { m_scriptTapHandler = 0; }
    int getScriptTapHandler() const { return m_scriptTapHandler; }
    void setCallback(std::function<void(MenuItem*)> callback) { m_callback = std::move(callback); }

    // Whether a GL point (world space) lies on the item.
    bool containsWorldPoint(const Point& world) const;

private:
    bool m_enabled = true;
    bool m_selected = false;
    int m_scriptTapHandler = 0;
    std::function<void(MenuItem*)> m_callback;
};

class Menu : public Layer {
public:
    static constexpr int kHandlerPriority = -128;

    static Menu* create();
    bool init() override;
    void setEnabled(bool enabled) { m_enabled = enabled; }
    bool isEnabled() const { return m_enabled; }

    bool touchBegan(Touch* touch, Event* event) override;
    void touchMoved(Touch* touch, Event* event) override;
    void touchEnded(Touch* touch, Event* event) override;
    void touchCancelled(Touch* touch, Event* event) override;
    void removeChild(Node* child, bool cleanup) override;

protected:
    void registerWithTouchDispatcher() override;

private:
    MenuItem* itemForTouch(Touch* touch) const;
    bool m_enabled = true;
    bool m_tracking = false;
    MenuItem* m_selectedItem = nullptr;
};

} // namespace engine
