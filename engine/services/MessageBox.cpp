/*
 * Hands a message to the installed presenter, or to the log while none is set; null text reaches
 * either of them as an empty string.
 */
#include "engine/services/MessageBox.h"

#include "engine/base/Log.h"

namespace engine {

namespace {
MessageBoxPresenter g_presenter = nullptr;
}

void messageBox(const char* message, const char* title) {
    if (g_presenter) {
        g_presenter(message ? message : "", title ? title : "");
        return;
    }
    log("message box: [%s] %s", title ? title : "", message ? message : "");
}

void setMessageBoxPresenter(MessageBoxPresenter presenter) {
    g_presenter = presenter;
}

} // namespace engine
