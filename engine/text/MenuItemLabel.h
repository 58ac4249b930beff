// A menu item shown by a label: the label is its child at its lower-left corner, and its content
// size follows the label's. A disabled item shows the label grey.
#pragma once

#include "engine/scene/Menu.h"
#include "engine/text/Label.h"

namespace engine {

class MenuItemLabel : public MenuItem {
public:
    static constexpr uint8_t kDisabledGrey = 126;

    // nullptr for no label.
    static MenuItemLabel* create(Label* label);

    Label* getLabel() const { return m_label; }
    // Sets the label's text and takes its new size.
    void setString(const std::string& text);
    void setEnabled(bool enabled) override;

private:
    Label* m_label = nullptr;
    Color3B m_enabledColor;
};

} // namespace engine
