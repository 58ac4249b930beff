// Runs script files and script text in the Lua state, logging their errors as "[LUA ERROR] %s".
// The shell runs script/app.lua with it.
#pragma once

namespace VELD {

class Wren_luax {
public:
    static Wren_luax* sharedInst();

    // Compiles the len bytes as text (up to the first zero byte) and runs them. True when there was
    // no error; false for no data, no Lua engine, or an error (which is logged).
    bool executeCodes(const unsigned char* data, unsigned len);
    // Reads the whole file (relative names from the packaged assets) and runs it; false when it
    // cannot be read.
    bool Wren_luax_load_file(const char* path);
    // Loading over HTTP is not offered: always false.
    bool Wren_luax_load_http(const char* url, const char* arg);

private:
    Wren_luax() = default;
};

} // namespace VELD
