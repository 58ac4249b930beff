// Global script functions of the writable-first paths, packs and whole-file helpers.
#include "buffer/xbuf.h"
#include "files/FileHelpers.h"
#include "script/LuaBinding.h"
#include "script/ScriptModules.h"

namespace VELD {

namespace {

using namespace binding;

constexpr const char* kBuffer = "xbuf";

// The result string, nil when it is empty.
void pushText(lua_State* L, const std::string& text) {
    if (text.empty())
        lua_pushnil(L);
    else
        lua_pushlstring(L, text.data(), text.size());
}

int lua_getCurrentPath(lua_State* L) {
    checkEnd(L, 1, "getCurrentPath");
    lua_pushstring(L, getCurrentPath().c_str());
    return 1;
}

int lua_getWritePath(lua_State* L) {
    checkEnd(L, 1, "getWritePath");
    lua_pushstring(L, getWritePath().c_str());
    return 1;
}

// The shape of every one-name function with a number result.
int nameToStatus(lua_State* L, const char* op, int (*fn)(const char*)) {
    checkString(L, 1, op);
    checkEnd(L, 2, op);
    pushNumber(L, fn(toString(L, 1)));
    return 1;
}

int lua_isFileExist(lua_State* L) {
    return nameToStatus(L, "isFileExist", isFileExist);
}
int lua_removeFile(lua_State* L) {
    return nameToStatus(L, "removeFile", removeFile);
}
int lua_isPackExist(lua_State* L) {
    return nameToStatus(L, "isPackExist", isPackExist);
}
int lua_createPack(lua_State* L) {
    return nameToStatus(L, "createPack", createPack);
}
int lua_removePack(lua_State* L) {
    return nameToStatus(L, "removePack", removePack);
}

int lua_abfileExist(lua_State* L) {
    checkString(L, 1, "_abfileExist");
    checkEnd(L, 2, "_abfileExist");
    pushBool(L, _abfileExist(toString(L, 1)));
    return 1;
}

int lua_save_file(lua_State* L) {
    checkString(L, 1, "save_file");
    checkObject(L, 2, kBuffer, "save_file");
    checkNumber(L, 3, "save_file", Optional);
    checkEnd(L, 4, "save_file");
    pushNumber(L, save_file(toString(L, 1), toObject<xbuf>(L, 2), toInt(L, 3, 0)));
    return 1;
}

int lua_save_file_to_pack(lua_State* L) {
    checkString(L, 1, "save_file_to_pack");
    checkString(L, 2, "save_file_to_pack");
    checkObject(L, 3, kBuffer, "save_file_to_pack");
    checkNumber(L, 4, "save_file_to_pack", Optional); // accepted; a pack file is always replaced
    checkEnd(L, 5, "save_file_to_pack");
    pushNumber(L, save_file(toString(L, 1), toString(L, 2), toObject<xbuf>(L, 3)));
    return 1;
}

int lua_read_file(lua_State* L) {
    checkString(L, 1, "read_file");
    checkEnd(L, 2, "read_file");
    StackCheck guard(L, 2);
    xbuf* buffer = xbuf::create();
    int status = buffer ? read_file(toString(L, 1), buffer) : -1;
    if (status == 0) {
        pushObject(L, buffer, kBuffer);
    } else {
        xbuf::release(buffer);
        lua_pushnil(L);
    }
    pushNumber(L, status);
    return 2;
}

int pushDigest(lua_State* L, const std::string& digest, int err) {
    if (err == 0)
        lua_pushstring(L, digest.c_str());
    else
        lua_pushnil(L);
    pushNumber(L, err);
    return 2;
}

int lua_getFileMd5(lua_State* L) {
    checkString(L, 1, "getFileMd5");
    checkEnd(L, 2, "getFileMd5");
    StackCheck guard(L, 2);
    int err = 0;
    std::string digest = getFileMd5(toString(L, 1), err);
    return pushDigest(L, digest, err);
}

int lua_getFileMd5Len(lua_State* L) {
    checkString(L, 1, "getFileMd5Len");
    checkNumber(L, 2, "getFileMd5Len");
    checkEnd(L, 3, "getFileMd5Len");
    StackCheck guard(L, 2);
    int err = 0;
    std::string digest = getFileMd5(toString(L, 1), toInt(L, 2), err);
    return pushDigest(L, digest, err);
}

int lua_fliterPath(lua_State* L) {
    checkString(L, 1, "_fliterPath");
    checkString(L, 2, "_fliterPath");
    checkEnd(L, 3, "_fliterPath");
    StackCheck guard(L, 1);
    std::string path = _fliterPath(toString(L, 1), toString(L, 2));
    pushText(L, path);
    return 1;
}

int lua_suffixPath(lua_State* L) {
    checkString(L, 1, "_suffixPath");
    checkEnd(L, 2, "_suffixPath");
    StackCheck guard(L, 1);
    std::string name = _suffixPath(toString(L, 1));
    pushText(L, name);
    return 1;
}

} // namespace

void registerFileHelpers(lua_State* L) {
    tolua_usertype(L, kBuffer);
    function(L, "getCurrentPath", lua_getCurrentPath);
    function(L, "getWritePath", lua_getWritePath);
    function(L, "isFileExist", lua_isFileExist);
    function(L, "_abfileExist", lua_abfileExist);
    function(L, "removeFile", lua_removeFile);
    function(L, "isPackExist", lua_isPackExist);
    function(L, "createPack", lua_createPack);
    function(L, "removePack", lua_removePack);
    function(L, "save_file", lua_save_file);
    function(L, "save_file_to_pack", lua_save_file_to_pack);
    function(L, "read_file", lua_read_file);
    function(L, "_fliterPath", lua_fliterPath);
    function(L, "_suffixPath", lua_suffixPath);
    function(L, "getFileMd5", lua_getFileMd5);
    function(L, "getFileMd5Len", lua_getFileMd5Len);
}

} // namespace VELD
