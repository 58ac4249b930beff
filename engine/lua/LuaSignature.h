// Every function a script can call carries its signature, written once where it is registered
// (function(L, "create", w_Label_create, "(class, text: string, font: string, size: number) -> Label")).
// The tools read it from the Lua state (veld-sim --api); nothing calls a binding to learn its shape.
//
// A signature is one or more forms, each a call the binding accepts, separated by "; ":
//   form       (parameter, ...) [-> result, ...]
//   parameter  self             the object of an instance call (obj:op(...))
//              class            the class table of a class-level call (Class:op(...))
//              name: type       a required argument
//              name?: type      an optional one (absent gives the default); only trailing ones
//              ...: type        any number more, each of the type ("..." alone: of any type)
//   result     [name: ]type     nothing after the list means the call returns nothing
//   type       number, string, boolean, table, function, any, or a registered class name; a
//              handler as fun(name: type, ...)[: type]; several accepted types as a|b; a
//              trailing ? on a result type means it may be nil
// Objects accept nil as the argument checks do; value types (Point, Size, ...) refuse it.
// A field's getter and setter carry the field's type instead ("number").
//
// Signatures are literals: they are kept by address, never copied.
#pragma once

#include <cstddef>

extern "C" {
#include <lua.h>
}

namespace engine {
namespace lua {

// Gives the function at index its signature.
void setSignature(lua_State* L, int index, const char* signature);
// The signature of the function at index, or nullptr when it has none.
const char* signatureOf(lua_State* L, int index);

// A function of a module registered from a list (the xml and sim modules, the social bridges).
struct FunctionEntry {
    const char* name;
    lua_CFunction function;
    const char* signature;
};

// ---- Registration into the table at the top of the stack (a class between beginClass and
// endClass, the global table in a registration group, or a module's table).
// The function under name, with its signature.
void function(lua_State* L, const char* name, lua_CFunction fn, const char* signature);
void functions(lua_State* L, const FunctionEntry* entries, size_t count);
template <size_t N> void functions(lua_State* L, const FunctionEntry (&entries)[N]) {
    functions(L, entries, N);
}
// A field read and written through getter and setter (setter null: read-only), of the type.
void variable(lua_State* L, const char* name, lua_CFunction getter, lua_CFunction setter, const char* type);

} // namespace lua
} // namespace engine
