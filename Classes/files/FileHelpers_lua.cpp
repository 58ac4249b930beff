// Global script functions of the writable-first paths, packs and whole-file helpers.
#include "buffer/buffer_lua.h"
#include "buffer/xbuf.h"
#include "files/FileHelpers.h"
#include "files/files_lua.h"
#include "luahost/LuaBinding.h"

#include "engine/lua/LuaArgs.h"

namespace VELD {

namespace {

using namespace engine::lua;
using buffer_lua::checkXBuf;
using buffer_lua::pushXBuf;

// The result string, nil when it is empty.
void pushText(lua_State* L, const std::string& text) {
    // The path functions return an empty string for null arguments, so scripts see nil in that
    // case, and also for a path such as "ui/" that has no last part.
    if (text.empty())
        lua_pushnil(L);
    else
        lua_pushlstring(L, text.data(), text.size());
}

int w_getCurrentPath(lua_State* L) {
    // These are global functions, so script arguments start at index 1, not 2 as in a class-level
    // call. Checking for the end at 1 means that no argument is accepted.
    checkEnd(L, 1, "getCurrentPath");
    StackCheck guard(L, 1);
    // Pushed directly rather than through pushText, so the empty path reaches the script as "" and
    // not as nil.
    lua_pushstring(L, getCurrentPath().c_str());
    return 1;
}

int w_getWritePath(lua_State* L) {
    checkEnd(L, 1, "getWritePath");
    StackCheck guard(L, 1);
    lua_pushstring(L, getWritePath().c_str());
    return 1;
}

// The shape of every one-name function with a number result.
int nameToStatus(lua_State* L, const char* op, int (*fn)(const char*)) {
    // Only the check matters here; the value is fetched again below. A null name is passed on, and
    // the wrapped function picks the status: -2 from removeFile, -1 from the other four.
    checkNullableString(L, 1, op);
    checkEnd(L, 2, op);
    pushNumber(L, fn(toString(L, 1)));
    return 1;
}

int w_isFileExist(lua_State* L) {
    return nameToStatus(L, "isFileExist", isFileExist);
}
int w_removeFile(lua_State* L) {
    return nameToStatus(L, "removeFile", removeFile);
}
int w_isPackExist(lua_State* L) {
    return nameToStatus(L, "isPackExist", isPackExist);
}
int w_createPack(lua_State* L) {
    return nameToStatus(L, "createPack", createPack);
}
int w_removePack(lua_State* L) {
    return nameToStatus(L, "removePack", removePack);
}

int w__abfileExist(lua_State* L) {
    constexpr const char* op = "_abfileExist";
    checkNullableString(L, 1, op);
    checkEnd(L, 2, op);
    StackCheck guard(L, 1);
    // Gives a boolean, unlike the status functions above, where 0 means success. Lua treats the
    // number 0 as true, so scripts must compare those results with 0.
    pushBool(L, _abfileExist(toString(L, 1)));
    return 1;
}

int w_save_file(lua_State* L) {
    constexpr const char* op = "save_file";
    const char* name = checkNullableString(L, 1, op);
    xbuf* buffer = checkXBuf(L, 2, op);
    // The default mode is 0, which does not replace an existing file but returns -2. Scripts that
    // want to overwrite must pass 1.
    int mode = optInt(L, 3, 0, op);
    checkEnd(L, 4, op);
    StackCheck guard(L, 1);
    // A null name or buffer is not caught here; save_file answers it with -1.
    pushNumber(L, save_file(name, buffer, mode));
    return 1;
}

int w_save_file_to_pack(lua_State* L) {
    constexpr const char* op = "save_file_to_pack";
    const char* pack = checkNullableString(L, 1, op);
    const char* name = checkNullableString(L, 2, op);
    xbuf* buffer = checkXBuf(L, 3, op);
    optInt(L, 4, 0, op); // accepted; a pack file is always replaced
    checkEnd(L, 5, op);
    StackCheck guard(L, 1);
    // The two strings select the pack overload of save_file, which makes the directory when needed
    // and writes with mode 1.
    pushNumber(L, save_file(pack, name, buffer));
    return 1;
}

int w_read_file(lua_State* L) {
    constexpr const char* op = "read_file";
    checkNullableString(L, 1, op);
    checkEnd(L, 2, op);
    StackCheck guard(L, 2);
    xbuf* buffer = xbuf::create();
    // A buffer that could not be created reports -1, the same status as a null name.
    int status = buffer ? read_file(toString(L, 1), buffer) : -1;
    if (status == 0) {
        pushXBuf(L, buffer);
    } else {
        // The buffer made above never reaches the script on this path, so it is given up here,
        // along with anything read before the failure.
        xbuf::release(buffer);
        lua_pushnil(L);
    }
    // The status is pushed last, so scripts receive the buffer or nil first and the number second.
    pushNumber(L, status);
    return 2;
}

// Shared ending of both digest functions: two results, the digest or nil and then err. The digest
// is plain text without zero bytes, so lua_pushstring copies it whole.
int pushDigest(lua_State* L, const std::string& digest, int err) {
    if (err == 0)
        lua_pushstring(L, digest.c_str());
    else
        lua_pushnil(L);
    pushNumber(L, err);
    return 2;
}

int w_getFileMd5(lua_State* L) {
    constexpr const char* op = "getFileMd5";
    checkNullableString(L, 1, op);
    checkEnd(L, 2, op);
    StackCheck guard(L, 2);
    int err = 0;
    std::string digest = getFileMd5(toString(L, 1), err);
    return pushDigest(L, digest, err);
}

int w_getFileMd5Len(lua_State* L) {
    constexpr const char* op = "getFileMd5Len";
    checkNullableString(L, 1, op);
    // The length is required here, unlike the optional mode of save_file. Values other than 8 and
    // 16 are accepted and give the full digest.
    checkNumber(L, 2, op);
    checkEnd(L, 3, op);
    StackCheck guard(L, 2);
    int err = 0;
    std::string digest = getFileMd5(toString(L, 1), toInt(L, 2), err);
    return pushDigest(L, digest, err);
}

int w__fliterPath(lua_State* L) {
    constexpr const char* op = "_fliterPath";
    checkNullableString(L, 1, op);
    checkNullableString(L, 2, op);
    checkEnd(L, 3, op);
    StackCheck guard(L, 1);
    std::string path = _fliterPath(toString(L, 1), toString(L, 2));
    // Lua makes its own copy of the text, so the local string may go away when the wrapper
    // returns.
    pushText(L, path);
    return 1;
}

int w__suffixPath(lua_State* L) {
    constexpr const char* op = "_suffixPath";
    checkNullableString(L, 1, op);
    checkEnd(L, 2, op);
    StackCheck guard(L, 1);
    std::string name = _suffixPath(toString(L, 1));
    pushText(L, name);
    return 1;
}

} // namespace

void registerFileHelpers(lua_State* L) {
    tolua_usertype(L, buffer_lua::kXBufType);
    function(L, "getCurrentPath", w_getCurrentPath, "() -> string");
    function(L, "getWritePath", w_getWritePath, "() -> string");
    function(L, "isFileExist", w_isFileExist, "(name: string) -> number");
    function(L, "_abfileExist", w__abfileExist, "(path: string) -> boolean");
    function(L, "removeFile", w_removeFile, "(name: string) -> number");
    function(L, "isPackExist", w_isPackExist, "(pack: string) -> number");
    function(L, "createPack", w_createPack, "(pack: string) -> number");
    function(L, "removePack", w_removePack, "(pack: string) -> number");
    function(L, "save_file", w_save_file, "(name: string, buffer: xbuf, mode?: number) -> number");
    function(L, "save_file_to_pack", w_save_file_to_pack,
             "(pack: string, name: string, buffer: xbuf, mode?: number) -> number");
    function(L, "read_file", w_read_file, "(name: string) -> xbuf?, number");
    function(L, "_fliterPath", w__fliterPath, "(path: string, suffix: string) -> string?");
    function(L, "_suffixPath", w__suffixPath, "(path: string) -> string?");
    function(L, "getFileMd5", w_getFileMd5, "(path: string) -> string?, number");
    function(L, "getFileMd5Len", w_getFileMd5Len, "(path: string, length: number) -> string?, number");
}

} // namespace VELD
