// How the widgets call their script handlers. The widgets know only this interface; the Lua one
// (WidgetScript_lua.cpp) is installed when the script modules are registered. Every call gives
// its neutral result (0, a zero size, no cell, nothing) for handler 0 and without a script engine.
#pragma once

#include "engine/base/Types.h"

namespace engine {
class ListView;
class ListViewProtocol;
class TableViewCell;
} // namespace engine

namespace VELD {

class WidgetScript {
public:
    virtual ~WidgetScript() = default;

    // The installed implementation, or nullptr.
    static WidgetScript* installed();
    // Not owned; nullptr uninstalls.
    static void install(WidgetScript* script);

    // No arguments; the result as an integer (a count).
    virtual int callForInteger(int handler) = 0;
    // No arguments; two numbers, width then height; 0 x 0 when either is not a number.
    virtual engine::Size callForSize(int handler) = 0;
    // (cell, index, isNew); the table-view cell it returns, or nullptr for anything else.
    virtual engine::TableViewCell* callForCell(int handler, engine::TableViewCell* cell, unsigned index,
                                               bool isNew) = 0;
    // (cell, state, point in GL coordinates); the result is ignored.
    virtual void callCellTouched(int handler, engine::TableViewCell* cell, int state,
                                 const engine::Point& location) = 0;
    // (cell); the result is ignored.
    virtual void callCellTapped(int handler, engine::TableViewCell* cell) = 0;
    // (list view, protocol record); the handler answers through the record.
    virtual void callListRequest(int handler, engine::ListView* list, engine::ListViewProtocol* record) = 0;
};

} // namespace VELD
