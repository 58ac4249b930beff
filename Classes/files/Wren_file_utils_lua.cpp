// Script class sys_file: every operation is class-level; and the handler calls of the background
// reads and writes.
#include "buffer/buffer_lua.h"
#include "buffer/xbuf.h"
#include "files/Wren_file_utils.h"
#include "files/files_lua.h"
#include "luahost/LuaBinding.h"

#include "engine/base/Log.h"
#include "engine/lua/LuaArgs.h"

namespace VELD {

namespace {

// The same name goes to the class check in every function below and to beginClass at registration,
// so the two cannot drift apart.
constexpr const char* kClass = "sys_file";
using namespace engine::lua;
using buffer_lua::checkXBuf;
using buffer_lua::pushXBuf;

Wren_file_utils* files() {
    return Wren_file_utils::sharedInst();
}

// The bytes read go to the handler in a pooled buffer, which the handler gives back.
void callReadFinished(const IOReadRet& result) {
    // The lambda returns how many values it pushed, so that number has to change together with the
    // pushes.
    binding::callHandler(result.handler, [&](lua_State* L) {
        pushString(L, result.path.c_str());
        // The length is tested as well as the pointer because an empty file can arrive with a
        // block of its own; without the test the handler would get an empty buffer instead of nil.
        xbuf* buffer = result.data && result.length > 0 ? xbuf::create() : nullptr;
        if (buffer)
            buffer->writeData(result.data.get(), result.length);
        pushXBuf(L, buffer);
        return 2;
    });
}

void callWriteFinished(const IOWriteRet& result) {
    binding::callHandler(result.handler, [&](lua_State* L) {
        pushString(L, result.path.c_str());
        pushBool(L, result.result);
        return 2;
    });
}

// Filled by position: the read callback comes first, then the write callback. Their parameter
// types differ, so swapping them does not compile.
constexpr IOEvents kScriptEvents = {callReadFinished, callWriteFinished};

// The shape of the one-path operations with a boolean result.
int pathToBool(lua_State* L, const char* op, const char* nilLine, bool (Wren_file_utils::*fn)(const char*)) {
    // Slot 1 holds the class itself, so the path is in slot 2 and slot 3 must be past the end:
    // sys_file:fexist("a") puts "a" in slot 2.
    checkClass(L, kClass, op);
    checkNullableString(L, 2, op);
    checkEnd(L, 3, op);
    const char* path = toString(L, 2);
    if (!path)
        engine::log("%s", nilLine);
    // A nil path is not a script error: it is logged and gives false. The short circuit keeps the
    // null pointer from reaching the member function.
    pushBool(L, path && (files()->*fn)(path));
    return 1;
}

int w_sys_file_fexist(lua_State* L) {
    return pathToBool(L, "fexist", "[fexist] 'file' param is nil.", &Wren_file_utils::Wren_file_utils_exist);
}

int w_sys_file_remove_file(lua_State* L) {
    return pathToBool(L, "remove_file", "[remove_file] 'file' param is nil.", &Wren_file_utils::Wren_file_utils_remove);
}

int w_sys_file_create_pack(lua_State* L) {
    return pathToBool(L, "create_pack", "[create_pack] 'file' param is nil",
                      &Wren_file_utils::Wren_file_utils_create_pack);
}

int w_sys_file_remove_pack(lua_State* L) {
    return pathToBool(L, "remove_pack", "[remove_pack] 'file' param is nil",
                      &Wren_file_utils::Wren_file_utils_remove_pack);
}

int w_sys_file_read_file(lua_State* L) {
    constexpr const char* op = "read_file";
    checkClass(L, kClass, op);
    checkNullableString(L, 2, op);
    checkEnd(L, 3, op);
    // Both exits leave exactly one value, nil or the buffer, which is the count given to the
    // guard.
    StackCheck guard(L, 1);
    const char* path = toString(L, 2);
    if (!path) {
        engine::log("[read_file] 'file' param is nil.");
        lua_pushnil(L);
        return 1;
    }
    unsigned int length = 0;
    unsigned char* data = files()->Wren_file_utils_read(path, &length);
    xbuf* buffer = nullptr;
    // An empty file gives a non-null block with length 0 and takes the same branch as an
    // unreadable one, so the script gets nil and the log line in both cases.
    if (!data || length == 0)
        engine::log("[read_file] 'file' open is failed.");
    else if ((buffer = xbuf::create()))
        buffer->writeData(data, length);
    // The block belongs to this function whichever branch ran. Deleting null is harmless, and the
    // block of an empty file has to be freed too.
    delete[] data;
    pushXBuf(L, buffer);
    return 1;
}

int w_sys_file_write_file(lua_State* L) {
    constexpr const char* op = "write_file";
    checkClass(L, kClass, op);
    checkNullableString(L, 2, op);
    xbuf* buffer = checkXBuf(L, 3, op);
    checkEnd(L, 4, op);
    StackCheck guard(L, 1);
    const char* path = toString(L, 2);
    if (!path || !buffer) {
        engine::log("[write_file] 'file' or 'bufx' param is nil.");
        pushBool(L, false);
        return 1;
    }
    // An empty buffer passes the nil test above but still gives false, because the write refuses 0
    // bytes.
    pushBool(L, files()->Wren_file_utils_write(path, buffer->getData(), buffer->getLen()));
    return 1;
}

int w_sys_file_get_app_path(lua_State* L) {
    constexpr const char* op = "get_app_path";
    checkClass(L, kClass, op);
    checkEnd(L, 2, op);
    StackCheck guard(L, 1);
    std::string path = files()->Wren_file_utils_get_app_path();
    // Lua makes its own copy of the string, so the local may go out of scope. An unknown
    // executable reaches the script as an empty string, not as nil.
    lua_pushstring(L, path.c_str());
    return 1;
}

int w_sys_file_get_write_path(lua_State* L) {
    constexpr const char* op = "get_write_path";
    checkClass(L, kClass, op);
    checkEnd(L, 2, op);
    StackCheck guard(L, 1);
    std::string path = files()->Wren_file_utils_get_write_path();
    lua_pushstring(L, path.c_str());
    return 1;
}

int w_sys_file_read_file_async(lua_State* L) {
    constexpr const char* op = "read_file_async";
    checkClass(L, kClass, op);
    checkNullableString(L, 2, op);
    checkFunction(L, 3, op);
    checkEnd(L, 4, op);
    StackCheck guard(L, 1);
    int handler = toHandler(L, 3); // registered even when the path turns out to be nil
    const char* path = toString(L, 2);
    if (!path) {
        engine::log("[sys_file read_file_async] 'path' is nil");
        pushBool(L, false);
        return 1;
    }
    // This is only the immediate answer to the request; the bytes come on a later frame through
    // callReadFinished.
    pushBool(L, files()->Wren_file_utils_async_read(path, handler));
    return 1;
}

int w_sys_file_write_file_async(lua_State* L) {
    constexpr const char* op = "write_file_async";
    checkClass(L, kClass, op);
    checkNullableString(L, 2, op);
    xbuf* buffer = checkXBuf(L, 3, op);
    checkFunction(L, 4, op);
    checkEnd(L, 5, op);
    StackCheck guard(L, 1);
    int handler = toHandler(L, 4);
    const char* path = toString(L, 2);
    if (!path || !buffer) {
        engine::log("[sys_file write_file_async] 'path' or 'bufx' is nil");
        pushBool(L, false);
        return 1;
    }
    // The bytes are copied during this call, so the script may refill the buffer right away
    // without waiting for the handler.
    pushBool(L, files()->Wren_file_utils_async_write(path, buffer->getData(), buffer->getLen(), handler));
    return 1;
}

} // namespace

void registerSysFile(lua_State* L) {
    Wren_file_utils::setEvents(kScriptEvents);
    binding::beginGroup(L);
    tolua_usertype(L, buffer_lua::kXBufType);
    beginClass(L, kClass, "");
    function(L, "fexist", w_sys_file_fexist, "(class, path: string) -> boolean");
    function(L, "read_file", w_sys_file_read_file, "(class, path: string) -> xbuf?");
    function(L, "write_file", w_sys_file_write_file, "(class, path: string, buffer: xbuf) -> boolean");
    function(L, "remove_file", w_sys_file_remove_file, "(class, path: string) -> boolean");
    function(L, "create_pack", w_sys_file_create_pack, "(class, path: string) -> boolean");
    function(L, "remove_pack", w_sys_file_remove_pack, "(class, path: string) -> boolean");
    function(L, "get_app_path", w_sys_file_get_app_path, "(class) -> string");
    function(L, "get_write_path", w_sys_file_get_write_path, "(class) -> string");
    function(L, "read_file_async", w_sys_file_read_file_async,
             "(class, path: string, handler: fun(path: string, buffer: xbuf?)) -> boolean");
    function(L, "write_file_async", w_sys_file_write_file_async,
             "(class, path: string, buffer: xbuf, handler: fun(path: string, written: boolean)) -> boolean");
    endClass(L);
    binding::endGroup(L);
}

} // namespace VELD
