// How the widgets call their script handlers: functions with typed arguments, as every core of the
// runtime has them. The widgets know only these; the Lua ones (WidgetScript_lua.cpp) are installed
// when the script modules are registered. Every call gives its neutral result (0, a zero size, no
// cell, nothing) for handler 0 and without a script engine.
#pragma once

#include "engine/base/Types.h"

namespace engine {
class ListView;
class Node;
class ListViewProtocol;
class TableViewCell;
} // namespace engine

namespace VELD {

struct WidgetEvents {
    // handler(); the result as an integer (a count).
    int (*countAsked)(int handler);
    // handler(); two numbers, width then height; 0 x 0 when either is not a number.
    engine::Size (*sizeAsked)(int handler);
    // handler(cell, index, isNew); the table-view cell it returns, or nullptr for anything else.
    engine::TableViewCell* (*cellAsked)(int handler, engine::TableViewCell* cell, unsigned index, bool isNew);
    // handler(cell, state, point in GL coordinates); the result is ignored.
    void (*cellTouched)(int handler, engine::TableViewCell* cell, int state, const engine::Point& location);
    // handler(cell); the result is ignored.
    void (*cellTapped)(int handler, engine::TableViewCell* cell);
    // handler(list view, protocol record); the handler answers through the record.
    void (*listAsked)(int handler, engine::ListView* list, engine::ListViewProtocol* record);
    // handler(0), when a text input becomes active or inactive; the result is ignored.
    void (*textInputNotified)(int handler);
    // handler(name), when an image or a sprite sheet has loaded; the result is ignored.
    void (*imageLoaded)(int handler, const char* name);
    // handler(sprite), when an animated sprite has played its animation; the result is ignored.
    void (*animationPlayed)(int handler, engine::Node* sprite);
};

// Installs the events every widget calls through (a copy is kept).
void setWidgetEvents(const WidgetEvents& events);
// The installed events, or nullptr before any were installed.
const WidgetEvents* widgetEvents();

} // namespace VELD
