// A modal message to the player. Without a window it is logged; a windowed host may show it.
#pragma once

namespace engine {

using MessageBoxPresenter = void (*)(const char* message, const char* title);

void messageBox(const char* message, const char* title);
// nullptr returns to logging.
void setMessageBoxPresenter(MessageBoxPresenter presenter);

} // namespace engine
