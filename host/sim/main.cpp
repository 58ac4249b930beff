// veld-sim: runs a Veld game on the desktop, headless, the way the phone runs it.
#include "SimHost.h"
#include "app/AppRuntime.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/files/FileUtils.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr const char* kUsage =
    "usage: veld-sim [--writable DIR] [--frames N] [--seconds S] [--virtual-time] [--size WxH]\n"
    "                [--no-startup-pause] [--headless] [--screenshot N:FILE] GAME_DIR\n";

struct Options {
    std::string gameDir;
    std::string writableDir;
    long long frames = -1; // -1: no limit
    double seconds = -1;
    bool virtualTime = false;
    bool startupPause = true;
    int width = 960;
    int height = 640;
    std::map<unsigned long, std::string> screenshots;
};

[[noreturn]] void fail(const std::string& message) {
    fprintf(stderr, "veld-sim: %s\n", message.c_str());
    exit(2);
}

long long parseCount(const char* text, const char* option) {
    char* end = nullptr;
    errno = 0;
    long long value = strtoll(text, &end, 10);
    if (errno || end == text || *end || value < 0)
        fail(std::string("bad value for ") + option + ": " + text);
    return value;
}

Options parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&]() -> const char* {
            if (i + 1 >= argc)
                fail("missing value for " + arg);
            return argv[++i];
        };
        if (arg == "--writable") {
            options.writableDir = value();
        } else if (arg == "--frames") {
            options.frames = parseCount(value(), "--frames");
        } else if (arg == "--seconds") {
            const char* text = value();
            char* end = nullptr;
            options.seconds = strtod(text, &end);
            if (end == text || *end || !(options.seconds >= 0) || std::isinf(options.seconds))
                fail(std::string("bad value for --seconds: ") + text);
        } else if (arg == "--virtual-time") {
            options.virtualTime = true;
        } else if (arg == "--size") {
            const char* text = value();
            int w = 0, h = 0;
            char tail = 0;
            if (sscanf(text, "%dx%d%c", &w, &h, &tail) != 2 || w <= 0 || h <= 0 || w > 16384 || h > 16384)
                fail(std::string("bad value for --size (want WxH): ") + text);
            options.width = w;
            options.height = h;
        } else if (arg == "--no-startup-pause") {
            options.startupPause = false;
        } else if (arg == "--headless") {
            // There is no window in this build: every run is headless.
        } else if (arg == "--screenshot") {
            std::string text = value();
            size_t colon = text.find(':');
            if (colon == std::string::npos || colon == 0 || colon + 1 == text.size())
                fail("bad value for --screenshot (want N:FILE): " + text);
            long long frame = parseCount(text.substr(0, colon).c_str(), "--screenshot");
            options.screenshots[static_cast<unsigned long>(frame)] = text.substr(colon + 1);
        } else if (arg == "--help" || arg == "-h") {
            fputs(kUsage, stdout);
            exit(0);
        } else if (arg.size() > 1 && arg[0] == '-') {
            fail("unknown option " + arg + " (see --help)");
        } else if (options.gameDir.empty()) {
            options.gameDir = arg;
        } else {
            fail("more than one GAME_DIR: " + arg);
        }
    }
    if (options.gameDir.empty())
        fail("no GAME_DIR given (see --help)");
    return options;
}

bool makeDirectories(const std::string& path) {
    std::string partial;
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            if (!partial.empty() && mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST)
                return false;
        }
        if (i < path.size())
            partial.push_back(path[i]);
    }
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string defaultWritableDir(const std::string& gameDir) {
    std::string game = gameDir;
    while (game.size() > 1 && game.back() == '/')
        game.pop_back();
    game = game.substr(game.find_last_of('/') + 1);
    const char* dataHome = getenv("XDG_DATA_HOME");
    if (dataHome && *dataHome)
        return std::string(dataHome) + "/veld/" + game + "/";
    const char* home = getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/veld/" + game + "/";
}

} // namespace

int main(int argc, char** argv) {
    Options options = parseOptions(argc, argv);

    char resolved[PATH_MAX];
    struct stat info;
    if (!realpath(options.gameDir.c_str(), resolved) || stat(resolved, &info) != 0 || !S_ISDIR(info.st_mode))
        fail("no game folder at " + options.gameDir);
    std::string gameDir = resolved;
    std::string writableDir = options.writableDir.empty() ? defaultWritableDir(gameDir) : options.writableDir;
    if (!makeDirectories(writableDir))
        fail("cannot create the writable directory " + writableDir);

    engine::FileUtils::sharedFileUtils()->setResourceRoot(gameDir);
    engine::FileUtils::sharedFileUtils()->setWritablePath(writableDir);
    if (options.virtualTime)
        engine::Time::enableVirtual();
    VELD::setStartupPauseSeconds(options.startupPause && !options.virtualTime ? 3 : 0);
    VELD::setScriptHostExtension(sim::registerSimModule);

    VELD::onSurfaceCreated(options.width, options.height);

    engine::Director* director = engine::Director::sharedDirector();
    const double interval = director->getAnimationInterval();
    long long frameLimit = options.frames;
    if (options.seconds >= 0) {
        // Game time is frames times the frame interval; the small slack absorbs rounding of S * 24.
        long long byTime = static_cast<long long>(std::ceil(options.seconds / interval - 1e-6));
        frameLimit = frameLimit < 0 ? byTime : std::min(frameLimit, byTime);
    }

    using Clock = std::chrono::steady_clock;
    auto nextFrame = Clock::now();
    const auto frameDuration = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(interval));
    sim::HostState& state = sim::host();
    while (frameLimit < 0 || state.frame < static_cast<unsigned long long>(frameLimit)) {
        ++state.frame;
        sim::deliverPendingInput();
        engine::Time::advance(interval);
        VELD::onFrame();
        auto shot = options.screenshots.find(state.frame);
        if (shot != options.screenshots.end())
            engine::log("veld-sim: frame %u not saved to %s: this build has no renderer", state.frame,
                        shot->second.c_str());
        if (state.quitRequested)
            break;
        if (!options.virtualTime) {
            nextFrame += frameDuration;
            std::this_thread::sleep_until(nextFrame);
        }
    }

    VELD::destroyApplication();
    fflush(stdout);
    return state.quitStatus;
}
