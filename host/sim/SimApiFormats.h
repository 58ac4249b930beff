// The formats --api prints the runtime's names in, all from the one table read from the Lua state
// (SimApi.h): the listing, a luacheck standard and LuaLS definitions.
#pragma once

#include "SimApi.h"

#include <string>

namespace sim {

// One line a name (a function a line for each form): kind, name and its argument list, base,
// type or value, sorted by name.
std::string listingOf(const Api& api);

// A Lua file returning a luacheck standard: every global the runtime registers as a read-only
// global, each class with its operations, fields and constants and those of its bases, each
// module and library with its members. version is veld-sim's, for the header.
std::string luacheckStandardOf(const Api& api, const std::string& version);

// A LuaLS (EmmyLua) definitions file: ---@meta, a ---@class for each class with its base and
// fields, its calls as ---@overload, and each function with its first form as ---@param and
// ---@return and its other forms as ---@overload; handlers as fun(...) types. It is Lua that
// compiles and, run, makes the tables and functions it declares.
std::string luaLSDefinitionsOf(const Api& api, const std::string& version);

} // namespace sim
