// A menu item shown by images: a normal one, and optionally one while it is selected (touched)
// and one while it is disabled. Its content size is the normal image's.
#pragma once

#include "engine/scene/Menu.h"
#include "engine/sprites/Sprite.h"

#include <string>

namespace engine {

class MenuItemImage : public MenuItem {
public:
    // nullptr (logged) when the normal image cannot be loaded; a selected or disabled image that
    // is named but cannot be loaded is left out (logged). Empty names mean none.
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                                 const std::string& disabledImage = "");

    Sprite* getNormalImage() const { return m_normal; }
    Sprite* getSelectedImage() const { return m_selected; }
    Sprite* getDisabledImage() const { return m_disabled; }

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

private:
    void addImage(Sprite* image);
    void showImages();

    Sprite* m_normal = nullptr;
    Sprite* m_selected = nullptr;
    Sprite* m_disabled = nullptr;
};

} // namespace engine
