/*
 * Builds a menu item from up to three sprites that lie on top of each other as children, with one
 * made visible at a time. Each state change runs the MenuItem version first and then showImages(),
 * which reads the new state back to pick the sprite.
 */
#include "engine/sprites/MenuItemImage.h"

namespace engine {

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                     const std::string& disabledImage) {
    Sprite* normal = Sprite::create(normalImage);
    if (!normal)
        return nullptr;
    MenuItemImage* item = createAutoreleased<MenuItemImage>();
    item->m_normal = normal;
    item->addImage(normal);
    item->setContentSize(normal->getContentSize());
    // A failed load leaves the pointer null, which showImages() treats like an image that was not
    // asked for.
    if (!selectedImage.empty() && (item->m_selected = Sprite::create(selectedImage)))
        item->addImage(item->m_selected);
    if (!disabledImage.empty() && (item->m_disabled = Sprite::create(disabledImage)))
        item->addImage(item->m_disabled);
    item->showImages();
    return item;
}

void MenuItemImage::addImage(Sprite* image) {
    // Lines up the lower left corners, so an image of another size is not centred on the normal
    // one.
    image->setAnchorPoint({0, 0});
    image->setPosition(0, 0);
    addChild(image);
}

// Disabled shows the disabled image, selected the selected one, each falling back to the normal.
void MenuItemImage::showImages() {
    Sprite* shown = m_normal;
    // A disabled item without a disabled image shows the normal one, even while it is selected.
    if (!isEnabled() && m_disabled)
        shown = m_disabled;
    else if (isEnabled() && isSelected() && m_selected)
        shown = m_selected;
    for (Sprite* image : {m_normal, m_selected, m_disabled})
        if (image)
            image->setVisible(image == shown);
}

void MenuItemImage::selected() {
    MenuItem::selected();
    showImages();
}

void MenuItemImage::unselected() {
    MenuItem::unselected();
    showImages();
}

void MenuItemImage::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    showImages();
}

} // namespace engine
