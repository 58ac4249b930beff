// Scenes and layers: full-window nodes. A layer can take touches, through a script handler.
#pragma once

#include "engine/input/TouchDispatcher.h"
#include "engine/scene/HasOpacity.h"
#include "engine/scene/Node.h"

namespace engine {

class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
};

// Touch-enabled layers take touches as targeted delegates at priority 0 without swallowing them,
// while they are on stage. The script touch handler is called with the phase name ("began",
// "moved", "ended", "cancelled") and the GL location; a true result from "began" claims the touch.
class Layer : public Node, public TouchDelegate {
public:
    static Layer* create();
    bool init() override;

    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return m_touchEnabled; }
    void registerScriptTouchHandler(int handler) { m_scriptTouchHandler = handler; }
    void unregisterScriptTouchHandler() { m_scriptTouchHandler = 0; }
    int getScriptTouchHandler() const { return m_scriptTouchHandler; }

    void onEnter() override;
    void onExit() override;

    bool touchBegan(Touch* touch, Event* event) override;
    void touchMoved(Touch* touch, Event* event) override;
    void touchEnded(Touch* touch, Event* event) override;
    void touchCancelled(Touch* touch, Event* event) override;

protected:
    virtual void registerWithTouchDispatcher();
    int callTouchHandler(const char* phase, Touch* touch);

private:
    bool m_touchEnabled = false;
    int m_scriptTouchHandler = 0;
};

class LayerColor : public Layer, public HasOpacity {
public:
    static LayerColor* create(const Color4B& color, float width, float height);
    static LayerColor* create(const Color4B& color);
    LayerColor(const Color4B& color, float width, float height);
    bool init() override;

    void setColor(const Color3B& color) { m_color = color; }
    const Color3B& getColor() const { return m_color; }
    void setOpacity(uint8_t opacity) override { m_opacity = opacity; }
    uint8_t getOpacity() const override { return m_opacity; }

private:
    Color3B m_color;
    uint8_t m_opacity;
    Size m_initialSize;
};

} // namespace engine
