#include "GCommon/WidgetScript.h"

namespace VELD {

namespace {
WidgetScript* g_installed = nullptr; // GL thread only
} // namespace

WidgetScript* WidgetScript::installed() {
    return g_installed;
}

void WidgetScript::install(WidgetScript* script) {
    g_installed = script;
}

} // namespace VELD
