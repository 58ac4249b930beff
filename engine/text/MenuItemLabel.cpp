/*
 * Makes a label the child of a menu item, copies its size to the item and swaps its colour as the
 * item is disabled or enabled.
 */
#include "engine/text/MenuItemLabel.h"

namespace engine {

MenuItemLabel* MenuItemLabel::create(Label* label) {
    if (!label)
        return nullptr;
    MenuItemLabel* item = createAutoreleased<MenuItemLabel>();
    item->m_label = label;
    label->setAnchorPoint({0, 0});
    label->setPosition(0, 0);
    item->addChild(label);
    item->setContentSize(label->getContentSize());
    return item;
}

void MenuItemLabel::setString(const std::string& text) {
    m_label->setString(text);
    setContentSize(m_label->getContentSize());
}

void MenuItemLabel::setEnabled(bool enabled) {
    // Only a real change saves the colour; disabling twice would otherwise store the grey as the
    // enabled colour.
    if (enabled != isEnabled()) {
        if (!enabled)
            m_enabledColor = m_label->getColor();
        m_label->setColor(enabled ? m_enabledColor : Color3B(kDisabledGrey, kDisabledGrey, kDisabledGrey));
    }
    MenuItem::setEnabled(enabled);
}

} // namespace engine
