// veld-sim's command line.
#pragma once

#include <map>
#include <string>

namespace sim {

// What --api prints: the listing, a luacheck standard (--api=luacheck) or LuaLS definitions (--api=luals).
enum class ApiFormat { None, Listing, Luacheck, LuaLS };

struct Options {
    std::string gameDir;
    std::string writableDir;
    long long frames = -1; // -1: no limit
    double seconds = -1;   // -1: no limit
    bool virtualTime = false;
    bool startupPause = true;
    bool headless = false;
    int width = 960;
    int height = 640;
    std::map<unsigned long, std::string> screenshots; // by frame (1 is the first)
    bool strict = false;
    bool watch = false;
    std::string recordFile;
    std::string replayFile;
    std::string traceFile;
    long long traceFrames = -1; // -1: every frame
    std::string logFilter;
    ApiFormat api = ApiFormat::None;
    bool console = false; // Lua lines from standard input run in the game (SimConsole.h)
};

// Parses the command line; a bad one prints one line and exits with status 2. --help and
// --version print and exit 0. Relative file names are made absolute against the current directory.
Options parseOptions(int argc, char** argv);

[[noreturn]] void failUsage(const std::string& message);

} // namespace sim
