// Runs script files and script text in the Lua state, logging their errors as "[LUA ERROR] %s".
// The shell runs script/app.lua with it.
#pragma once

namespace VELD {

class GCrypt;
class xbuf;

class Wren_luax {
public:
    static Wren_luax* sharedInst();

    // c deciphers everything run from now on (not owned); null keeps the delegate as it is. The
    // runtime installs none, so its scripts run as plain text.
    void Wren_luax_set_delegate(GCrypt* c);

    // Deciphers the len bytes through the delegate, when there is one, then compiles them as text
    // (up to the first zero byte) and runs them. True when there was no error; false for no data,
    // no Lua engine, or an error (which is logged).
    // fileName, when the data are a file's, may name the chunk (engine/lua/LuaHooks.h).
    bool executeCodes(const unsigned char* data, unsigned len, const char* fileName = nullptr);
    // Reads the whole file (relative names from the packaged assets) and runs it; false when it
    // cannot be read.
    bool Wren_luax_load_file(const char* path);
    // Runs the bytes held in b; false for a null or empty buffer. b is neither changed nor released.
    bool Wren_luax_load_data(xbuf* b);
    // Loading over HTTP is not offered: always false.
    bool Wren_luax_load_http(const char* url, const char* arg);

private:
    Wren_luax() = default;

    GCrypt* m_delegate = nullptr; // GL thread only
};

} // namespace VELD
