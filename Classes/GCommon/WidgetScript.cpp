#include "GCommon/WidgetScript.h"

namespace VELD {

namespace {
WidgetEvents g_events;    // GL thread only
bool g_installed = false; // whether g_events holds installed functions
} // namespace

void setWidgetEvents(const WidgetEvents& events) {
    g_events = events;
    g_installed = true;
}

const WidgetEvents* widgetEvents() {
    return g_installed ? &g_events : nullptr;
}

} // namespace VELD
