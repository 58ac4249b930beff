/*
 * Sizes scenes and layers to the window and ties a layer's touch registration to its time on
 * stage. The four touch methods pass through callTouchHandler to the script, and its answer to
 * "began" decides whether the layer claims the touch.
 */
#include "engine/scene/Scene.h"

#include "engine/base/Director.h"
#include "engine/base/ScriptEngine.h"

namespace engine {

namespace {
// At position (0, 0) such a node covers the window exactly, while the centre anchor makes scaling
// and rotation work about its middle.
void makeFullWindow(Node* node) {
    node->ignoreAnchorPointForPosition(true);
    node->setAnchorPoint({0.5f, 0.5f});
    node->setContentSize(Director::sharedDirector()->getWinSize());
}
} // namespace

Scene* Scene::create() {
    return createAutoreleased<Scene>();
}

bool Scene::init() {
    makeFullWindow(this);
    return true;
}

Layer* Layer::create() {
    return createAutoreleased<Layer>();
}

bool Layer::init() {
    makeFullWindow(this);
    return true;
}

void Layer::setTouchEnabled(bool enabled) {
    if (m_touchEnabled == enabled)
        return;
    m_touchEnabled = enabled;
    // Off stage the flag is enough, as onEnter() registers by it.
    if (!m_running)
        return;
    if (enabled)
        registerWithTouchDispatcher();
    else
        Director::sharedDirector()->getTouchDispatcher()->removeDelegate(this);
}

void Layer::registerWithTouchDispatcher() {
    Director::sharedDirector()->getTouchDispatcher()->addTargetedDelegate(this, 0, false);
}

void Layer::onEnter() {
    // Done before Node::onEnter() sets m_running. An enter handler that enables touches registers
    // the layer itself, and registering afterwards would do so a second time.
    if (m_touchEnabled)
        registerWithTouchDispatcher();
    Node::onEnter();
}

void Layer::onExit() {
    // Removed before the exit handler runs: if that handler cleared m_touchEnabled, a later check
    // would leave the delegate registered.
    if (m_touchEnabled)
        Director::sharedDirector()->getTouchDispatcher()->removeDelegate(this);
    Node::onExit();
}

int Layer::callTouchHandler(const char* phase, Touch* touch) {
    ScriptEngine* engine = scriptEngine();
    if (!m_scriptTouchHandler || !engine)
        return 0;
    Retained keep(this); // the handler may remove the layer
    Point location = touch->getLocation();
    return engine->executeLayerTouchEvent(this, m_scriptTouchHandler, phase, location.x, location.y);
}

bool Layer::touchBegan(Touch* touch, Event*) {
    return callTouchHandler("began", touch) != 0;
}

void Layer::touchMoved(Touch* touch, Event*) {
    callTouchHandler("moved", touch);
}

void Layer::touchEnded(Touch* touch, Event*) {
    callTouchHandler("ended", touch);
}

void Layer::touchCancelled(Touch* touch, Event*) {
    callTouchHandler("cancelled", touch);
}

LayerColor::LayerColor(const Color4B& color, float width, float height)
    : m_color(color.r, color.g, color.b), m_opacity(color.a), m_initialSize(width, height) {}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    return createAutoreleased<LayerColor>(color, width, height);
}

LayerColor* LayerColor::create(const Color4B& color) {
    Size win = Director::sharedDirector()->getWinSize();
    return create(color, win.width, win.height);
}

bool LayerColor::init() {
    Layer::init();
    // Must follow Layer::init(), which sets the window's size.
    setContentSize(m_initialSize);
    return true;
}

} // namespace engine
