#include "engine/scene/Menu.h"

#include "engine/base/Director.h"
#include "engine/base/ScriptEngine.h"

namespace engine {

MenuItem* MenuItem::create() {
    return createAutoreleased<MenuItem>();
}

bool MenuItem::init() {
    setAnchorPoint({0.5f, 0.5f});
    return true;
}

void MenuItem::activate() {
    if (!m_enabled)
        return;
    Retained keep(this); // the handler may remove the item
    if (m_scriptTapHandler)
        if (ScriptEngine* engine = scriptEngine())
            engine->executeMenuItemTap(this, m_scriptTapHandler);
    if (m_callback)
        m_callback(this);
}

bool MenuItem::containsWorldPoint(const Point& world) const {
    Point local = convertToNodeSpace(world);
    return Rect(0, 0, m_contentSize.width, m_contentSize.height).containsPoint(local);
}

Menu* Menu::create() {
    return createAutoreleased<Menu>();
}

bool Menu::init() {
    Layer::init();
    setTouchEnabled(true);
    return true;
}

void Menu::registerWithTouchDispatcher() {
    Director::sharedDirector()->getTouchDispatcher()->addTargetedDelegate(this, kHandlerPriority, true);
}

MenuItem* Menu::itemForTouch(Touch* touch) const {
    Point location = touch->getLocation();
    const auto& children = getChildren();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        MenuItem* item = dynamic_cast<MenuItem*>(it->get());
        if (item && item->isVisible() && item->isEnabled() && item->containsWorldPoint(location))
            return item;
    }
    return nullptr;
}

bool Menu::touchBegan(Touch* touch, Event*) {
    if (m_tracking || !m_enabled)
        return false;
    // isVisible() tells of a node's own flag, so a hidden ancestor has to be looked for up the
    // tree.
    for (const Node* node = this; node; node = node->getParent())
        if (!node->isVisible())
            return false;
    m_selectedItem = itemForTouch(touch);
    if (!m_selectedItem)
        return false;
    m_selectedItem->selected();
    m_tracking = true;
    return true;
}

void Menu::touchMoved(Touch* touch, Event*) {
    MenuItem* current = itemForTouch(touch);
    if (current == m_selectedItem)
        return;
    if (m_selectedItem)
        m_selectedItem->unselected();
    m_selectedItem = current;
    if (m_selectedItem)
        m_selectedItem->selected();
}

void Menu::touchEnded(Touch* touch, Event* event) {
    touchMoved(touch, event); // the end location decides which item, if any, is tapped
    m_tracking = false;
    MenuItem* item = m_selectedItem;
    // Cleared before activate(), whose handler may remove the item: no pointer to it is left here.
    m_selectedItem = nullptr;
    if (item) {
        item->unselected();
        item->activate();
    }
}

void Menu::touchCancelled(Touch*, Event*) {
    m_tracking = false;
    if (m_selectedItem)
        m_selectedItem->unselected();
    m_selectedItem = nullptr;
}

void Menu::removeChild(Node* child, bool cleanup) {
    if (child == m_selectedItem)
        m_selectedItem = nullptr;
    Layer::removeChild(child, cleanup);
}

} // namespace engine
