// --api: every name the runtime registers for scripts, read from the Lua state after start-up,
// and printed as the listing, as a luacheck standard or as LuaLS definitions (SimApiFormats.h).
#pragma once

#include "SimOptions.h"
#include "SimSignature.h"

#include <string>
#include <vector>

struct lua_State;

namespace sim {

struct ApiFunction {
    std::string key;         // its name in its table ("addChild")
    std::vector<Form> forms; // the forms of its signature that read and fit; none when none did
};

// A class's field, read (and maybe written) through accessors; a type without alternatives when
// its getter carries none that reads.
struct ApiField {
    std::string key;
    Type type;
};

struct ApiConstant {
    std::string key;
    std::string value; // the number as the listing prints it
};

// Any other value: "variable", "object" (a userdata) or "module" (a table).
struct ApiValue {
    std::string key;
    std::string kind;
};

// A class, a module, the global table or a library's table: what scripts reach through it.
struct ApiTable {
    std::string name;                   // "" for the global table
    std::string base;                   // a class's base class, "" for none
    std::vector<Form> calls;            // a class's Name(...) forms
    std::vector<ApiFunction> functions; // by key; a class's operations (their forms begin with self or class)
    std::vector<ApiField> fields;       // by key
    std::vector<ApiConstant> constants; // by key
    std::vector<ApiValue> values;       // by key
};

struct Api {
    ApiTable globals;
    std::vector<ApiTable> classes; // by name
    std::vector<ApiTable> modules; // by name
    // What the runtime added to Lua's standard libraries ("string"), by library name.
    std::vector<ApiTable> libraryAdditions;
    // Libraries scripts have that are neither Lua's own nor the runtime's (tolua++'s `tolua`): not
    // listed, their functions carry no signatures, but a linter and an editor must know them.
    std::vector<ApiTable> foreignLibraries;
    // What was found wrong: a function without a signature, a signature that does not read, a
    // type that names no class.
    std::vector<std::string> problems;

    // The class of that name, or nullptr.
    const ApiTable* findClass(const std::string& name) const;
};

// Reads the names of a started runtime's Lua state.
Api readApi(lua_State* L);

// Starts the runtime without running a game, prints its names in the format options.api asks
// for and shuts down; the exit status (1 when a problem was found, the output is still whole).
int printApi(const Options& options);

} // namespace sim
