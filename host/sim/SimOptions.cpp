#include "SimOptions.h"

#include "SimRender.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace sim {

namespace {

constexpr const char* kHelp =
    "usage: veld-sim [options] GAME_DIR        GAME_DIR holds script/app.lua and the packaged assets\n"
    "  --writable DIR       the writable directory (default: $XDG_DATA_HOME/veld/<game>/,\n"
    "                       else ~/.local/share/veld/<game>/); created when missing\n"
    "  --frames N           clean shutdown after N frames\n"
    "  --seconds S          clean shutdown after S seconds of game time\n"
    "  --virtual-time       the clock advances exactly 1/24 s per frame; frames run back to back\n"
    "  --size WxH           surface size in pixels (default 960x640)\n"
    "  --no-startup-pause   skip the 3-second launch pause (implied by --virtual-time)\n"
    "  --headless           no window even when a display exists (DISPLAY set): draw off-screen\n"
    "  --screenshot N:FILE  write frame N (the first is 1) as a PNG (FILE ends in .png); repeatable\n"
    "  --strict             the first \"[LUA ERROR]\" ends the run with status 3, a Lua traceback under it;\n"
    "                       with --watch, an error after a reload stops the game until the next save\n"
    "  --watch              restart the game in place when a file under GAME_DIR/script/ changes\n"
    "  --record FILE        write every input delivered to the game, with its frame, as JSON lines\n"
    "  --replay FILE        feed a recorded session back instead of the scripts' input (implies --virtual-time)\n"
    "  --trace FILE         write a Chrome trace-event JSON of the frames (open it in Perfetto)\n"
    "  --trace-frames N     trace only the first N frames\n"
    "  --log FILTER         which groups of log lines to show: \"-net\" hides a group, \"lua,net\" keeps\n"
    "                       only those; groups: lua loader net http files db sound sdk java sim other\n"
    "  --console            run Lua lines typed on standard input in the game, at the start of the next frame;\n"
    "                       =expr and plain expressions print their values\n"
    "  --api                print each registered script name with its kind and signature (GAME_DIR optional)\n"
    "  --api=luacheck       print a luacheck standard of those names (.luacheckrc: stds.veld = dofile(...))\n"
    "  --api=luals          print LuaLS (EmmyLua) definitions of them, for completion in an editor\n"
    "  --help, --version    print this text or the version, and exit\n"
    "The log goes to standard error, what scripts print to standard output. Exit status: 0 after a\n"
    "clean shutdown, n after sim.quit(n), 2 for a bad command line, 3 when --strict met an error,\n"
    "130 or 143 after SIGINT or SIGTERM, 141 when the reader of standard output or error went away.\n";

// The whole text must be one decimal number: "12x" stops at the x and is refused, and an empty
// text is refused because nothing was read. The result is never negative, which leaves -1 in
// Options free to mean that the option was not given.
long long parseCount(const char* text, const char* option) {
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an older error would
    // make a good number look bad.
    errno = 0;
    long long value = strtoll(text, &end, 10);
    if (errno || end == text || *end || value < 0)
        failUsage(std::string("bad value for ") + option + ": " + text);
    return value;
}

// Whether a file can be made or replaced at path: its folder exists and is writable, and the path
// is no folder itself.
bool writableFile(const std::string& path, std::string& why) {
    struct stat info;
    // An existing file is judged by its own write permission alone; its folder matters only when
    // the file has yet to be made.
    if (stat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) {
            why = "it is a folder";
            return false;
        }
        if (access(path.c_str(), W_OK) != 0) {
            why = strerror(errno);
            return false;
        }
        return true;
    }
    // Needs a path with a slash in it, which absolute() provides. "/home/a/shot.png" gives
    // "/home/a", and "/shot.png" gives an empty text that stands for the root folder.
    std::string folder = path.substr(0, path.find_last_of('/'));
    if (folder.empty())
        folder = "/";
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        why = "no folder " + folder;
        return false;
    }
    if (access(folder.c_str(), W_OK) != 0) {
        why = folder + ": " + strerror(errno);
        return false;
    }
    return true;
}

// Joins text only: in /home/me, "../a.png" becomes "/home/me/../a.png". An empty path stays empty,
// because an empty name in Options means that the option was not given.
std::string absolute(const std::string& path) {
    if (path.empty() || path[0] == '/')
        return path;
    char current[PATH_MAX];
    if (!getcwd(current, sizeof current))
        failUsage("cannot read the current directory");
    return std::string(current) + "/" + path;
}

} // namespace

// Also ends the run for record and replay files that cannot be used. Callers put no return after
// it, so it must keep leaving the process.
[[noreturn]] void failUsage(const std::string& message) {
    fprintf(stderr, "veld-sim: %s\n", message.c_str());
    exit(2);
}

Options parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&]() -> const char* {
            if (i + 1 >= argc)
                failUsage("missing value for " + arg);
            return argv[++i];
        };
        if (arg == "--writable") {
            options.writableDir = absolute(value());
        } else if (arg == "--frames") {
            options.frames = parseCount(value(), "--frames");
        } else if (arg == "--seconds") {
            const char* text = value();
            char* end = nullptr;
            options.seconds = strtod(text, &end);
            if (end == text || *end || !(options.seconds >= 0) || std::isinf(options.seconds))
                failUsage(std::string("bad value for --seconds: ") + text);
        } else if (arg == "--virtual-time") {
            options.virtualTime = true;
        } else if (arg == "--size") {
            const char* text = value();
            int w = 0, h = 0;
            char tail = 0;
            if (sscanf(text, "%dx%d%c", &w, &h, &tail) != 2 || w <= 0 || h <= 0 || w > 16384 || h > 16384)
                failUsage(std::string("bad value for --size (want WxH): ") + text);
            options.width = w;
            options.height = h;
        } else if (arg == "--no-startup-pause") {
            options.startupPause = false;
        } else if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--screenshot") {
            std::string text = value();
            size_t colon = text.find(':');
            if (colon == std::string::npos || colon == 0 || colon + 1 == text.size())
                failUsage("bad value for --screenshot (want N:FILE): " + text);
            long long frame = parseCount(text.substr(0, colon).c_str(), "--screenshot");
            if (frame < 1)
                failUsage("bad frame number for --screenshot (the first frame is 1): " + text);
            std::string file = absolute(text.substr(colon + 1));
            if (!isPngName(file))
                failUsage("--screenshot writes PNG images; name the file .png: " + text.substr(colon + 1));
            std::string why;
            if (!writableFile(file, why))
                failUsage("--screenshot cannot write " + file + ": " + why);
            options.screenshots[static_cast<unsigned long>(frame)] = file;
        } else if (arg == "--strict") {
            options.strict = true;
        } else if (arg == "--watch") {
            options.watch = true;
        } else if (arg == "--record") {
            options.recordFile = absolute(value());
        } else if (arg == "--replay") {
            options.replayFile = absolute(value());
        } else if (arg == "--trace") {
            options.traceFile = absolute(value());
        } else if (arg == "--trace-frames") {
            options.traceFrames = parseCount(value(), "--trace-frames");
        } else if (arg == "--log") {
            options.logFilter = value();
        } else if (arg == "--api") {
            options.api = ApiFormat::Listing;
        } else if (arg == "--api=luacheck") {
            options.api = ApiFormat::Luacheck;
        } else if (arg == "--api=luals") {
            options.api = ApiFormat::LuaLS;
        } else if (arg.compare(0, 6, "--api=") == 0) {
            failUsage("unknown format for --api: " + arg.substr(6) + " (luacheck or luals)");
        } else if (arg == "--console") {
            options.console = true;
        } else if (arg == "--help" || arg == "-h") {
            fputs(kHelp, stdout);
            exit(0);
        } else if (arg == "--version") {
            printf("veld-sim %s\n", VELD_VERSION);
            exit(0);
        } else if (arg.size() > 1 && arg[0] == '-') {
            failUsage("unknown option " + arg + " (see --help)");
        } else if (options.gameDir.empty()) {
            options.gameDir = arg;
        } else {
            failUsage("more than one GAME_DIR: " + arg);
        }
    }
    if (options.gameDir.empty() && options.api == ApiFormat::None)
        failUsage("no GAME_DIR given (see --help)");
    if (options.traceFrames >= 0 && options.traceFile.empty())
        failUsage("--trace-frames needs --trace FILE");
    if (!options.recordFile.empty() && options.recordFile == options.replayFile)
        failUsage("--record and --replay name the same file");
    if (!options.replayFile.empty())
        options.virtualTime = true; // a replay repeats frames, so game time must follow frames
    if (!options.screenshots.empty() && options.frames >= 0 &&
        options.screenshots.rbegin()->first > static_cast<unsigned long>(options.frames))
        failUsage("bad frame number for --screenshot: frame " + std::to_string(options.screenshots.rbegin()->first) +
                  " comes after the last frame (" + std::to_string(options.frames) + ")");
    return options;
}

} // namespace sim
