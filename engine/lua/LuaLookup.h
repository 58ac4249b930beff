// What the pushes of LuaArgs.cpp need of the method lookup (LuaLookup.cpp): the metatable an
// object's datum must have for the peer it has.
#pragma once

extern "C" {
#include <lua.h>
}

namespace engine {
namespace lua {

// Gives the user datum at index the metatable that its lookup needs with the peer it has now: the
// twin of its class while it has a peer, the class's own metatable while it has none (for a class
// whose lookup is the class table itself; anything else is left as it is).
void settleMetatable(lua_State* L, int index);
// Whether metatable is the twin of the class metatable plain (both as lua_topointer gives them).
bool isTwinOf(const void* metatable, const void* plain);
// False when no object of the class whose metatable is plain can have a peer: its class has the
// table lookup and no twin yet.
bool mayHavePeers(const void* plain);
// Forgets the twins known by address; the state that held them has closed.
void forgetTwins();

} // namespace lua
} // namespace engine
