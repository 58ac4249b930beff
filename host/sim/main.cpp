// veld-sim: runs a Veld game on the desktop, headless, the way the phone runs it.
#include "ConsoleOutput.h"
#include "SimApi.h"
#include "SimConsole.h"
#include "SimErrorScreen.h"
#include "SimErrors.h"
#include "SimHost.h"
#include "SimLog.h"
#include "SimOptions.h"
#include "SimRecord.h"
#include "SimRender.h"
#include "SimTrace.h"
#include "SimWatch.h"
#include "app/AppRuntime.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/base/Time.h"
#include "engine/base/Trace.h"
#include "engine/files/FileUtils.h"
#include "engine/lua/LuaHooks.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/time.h>
#include <thread>
#include <unistd.h>

namespace {

// The phone's app process runs with "/" as its current directory, where Lua's own searcher finds
// none of the game's files; the simulator runs the game there too.
constexpr const char* kGameCurrentDirectory = "/";

// 0 until a signal arrives. This type can be written from a signal handler; the handler does
// nothing more, and the main loop looks at it once a frame.
volatile sig_atomic_t g_signal = 0;

void onSignal(int signal) {
    g_signal = signal;
}

void onBrokenPipe(int) {}

// A reader that goes away early (`veld-sim GAME | head -1`) must not end the process in the middle
// of a write: SIGPIPE is caught and does nothing, the write fails with EPIPE, and the run ends
// through the normal shutdown (outputClosed), so the trace, the record and the game's own files
// are written whole. Caught, not ignored: an ignored signal stays ignored in the programs a game
// starts (io.popen, os.execute), a caught one is theirs again.
void catchBrokenPipes() {
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = onBrokenPipe;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGPIPE, &action, nullptr);
}

// Whether standard output or standard error has lost its reader: a write failed, and the pipe
// says why (POLLERR on a pipe whose read end is closed). Other write errors (a full disk) leave
// the run going, as they always did.
bool outputClosed() {
    if (sim::logReaderGone())
        return true;
    if (!ferror(stdout))
        return false;
    struct pollfd out = {STDOUT_FILENO, 0, 0};
    return poll(&out, 1, 0) == 1 && (out.revents & (POLLERR | POLLHUP)) != 0;
}

// SIGINT and SIGTERM end the run through the normal shutdown; a second one ends it at once.
void installSignalHandlers() {
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = onSignal;
    // SA_RESETHAND restores the default action on the first delivery, so the same signal sent
    // again kills a run that hangs. SA_RESTART lets interrupted system calls go on where they can.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool isDirectory(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Creates each prefix in turn: /a/b makes /a, then /a/b. An existing entry is accepted on the way,
// even a plain file, so the final check decides whether the path really is a directory.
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
    return isDirectory(path);
}

// Gives demo for /games/demo; the path must not end in a slash, which realpath ensures.
std::string gameName(const std::string& gameDir) {
    return gameDir.substr(gameDir.find_last_of('/') + 1);
}

// With XDG_DATA_HOME set to /data, the game in /games/demo gets /data/veld/demo/. A variable that
// is set but empty counts as unset.
std::string defaultWritableDir(const std::string& gameDir) {
    const char* dataHome = getenv("XDG_DATA_HOME");
    if (dataHome && *dataHome)
        return std::string(dataHome) + "/veld/" + gameName(gameDir) + "/";
    const char* home = getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/veld/" + gameName(gameDir) + "/";
}

long long wallClockMicros() {
    struct timeval now;
    gettimeofday(&now, nullptr);
    return static_cast<long long>(now.tv_sec) * 1000000 + now.tv_usec;
}

// The game folder (absolute) and the writable directory, both existing; exits 2 otherwise.
std::string prepareFolders(sim::Options& options) {
    char resolved[PATH_MAX];
    // Made absolute here because main later changes to another directory, where a relative path
    // would no longer lead to the game.
    if (!realpath(options.gameDir.c_str(), resolved) || !isDirectory(resolved))
        sim::failUsage("no game folder at " + options.gameDir);
    std::string gameDir = resolved;
    std::string writableDir = options.writableDir.empty() ? defaultWritableDir(gameDir) : options.writableDir;
    if (!makeDirectories(writableDir))
        sim::failUsage("cannot create the writable directory " + writableDir);
    options.writableDir = writableDir;
    return gameDir;
}

// The options that shape what the runtime records or shows, set before it starts.
void startTools(const sim::Options& options, const std::string& gameDir) {
    std::string error;
    if (!options.logFilter.empty() && !sim::setLogFilter(options.logFilter, error))
        sim::failUsage(error);
    if (options.watch && (!options.recordFile.empty() || !options.replayFile.empty()))
        sim::failUsage("--watch restarts the game, which a record cannot replay; use one or the other");
    if (options.watch && !isDirectory(gameDir + "/script"))
        sim::failUsage("--watch: no script folder in " + gameDir);
    if (!options.replayFile.empty())
        sim::loadReplay(options.replayFile, gameName(gameDir));
    if (!options.recordFile.empty())
        sim::startRecording(options.recordFile, gameName(gameDir),
                            options.virtualTime ? (sim::replaying() ? sim::replayClockStart() : wallClockMicros())
                                                : wallClockMicros());
    if (!options.traceFile.empty())
        sim::startTrace(options.traceFile);
    if (options.watch)
        sim::startWatching(gameDir + "/script");
    if (options.console)
        sim::startConsole();
    sim::installLogSinks();
    sim::watchLuaErrors(options.strict);
    engine::lua::setFileChunkNames(true);
}

// Under --virtual-time frames run back to back. A game in the background with nothing queued to
// bring it back and no end of the run in sight would spin through empty frames at full speed for
// ever; it waits at the frame rate instead, as the phone's paused GL thread waits (a signal, the
// window, a save under --watch still end the wait).
bool idleInBackground(long long frameLimit) {
    const sim::HostState& state = sim::host();
    return frameLimit < 0 && !engine::Director::sharedDirector()->isAnimating() && state.foregroundFrame == 0 &&
           state.pendingInput.empty() && !(sim::replaying() && sim::replayHasCallsLeft());
}

void runFrame(const sim::Options& options, double interval) {
    sim::HostState& state = sim::host();
    ++state.frame;
    sim::setTraceFrame(state.frame);
    engine::trace::Span frame(engine::trace::kFrame);
    const bool halted = sim::gameHalted();
    {
        engine::trace::Span input(engine::trace::kInput);
        if (sim::replaying())
            sim::feedReplay(state.frame);
        if (halted)
            sim::dropPendingInput(); // a stopped game hears nothing
        else
            sim::deliverPendingInput();
        sim::runConsole();
    }
    engine::Time::advance(interval);
    sim::updateErrorScreen(options.watch, halted);
    if (halted)
        sim::drawStillFrame();
    else
        VELD::onFrame();
    auto shot = options.screenshots.find(state.frame);
    if (shot != options.screenshots.end()) {
        if (!sim::drawing())
            engine::log("veld-sim: frame %u not saved to %s: nothing is drawn (null renderer)", state.frame,
                        shot->second.c_str());
        else if (!engine::Director::sharedDirector()->isAnimating())
            engine::log("veld-sim: frame %u not saved to %s: the game is in the background", state.frame,
                        shot->second.c_str());
        else
            sim::saveScreenshot(shot->second);
    }
    sim::presentFrame();
}

} // namespace

int main(int argc, char** argv) {
    veld_tools::makeOutputFollowable();
    catchBrokenPipes();
    sim::Options options = sim::parseOptions(argc, argv);
    if (options.api != sim::ApiFormat::None)
        return sim::printApi(options);

    std::string gameDir = prepareFolders(options);
    startTools(options, gameDir);
    if (access((gameDir + "/script/app.lua").c_str(), F_OK) != 0)
        engine::log("veld-sim: warning: %s has no script/app.lua; the game runs empty", gameDir.c_str());
    char startDirectory[PATH_MAX];
    if (!getcwd(startDirectory, sizeof startDirectory))
        sim::failUsage("cannot read the current directory");
    sim::host().startDirectory = startDirectory;
    if (chdir(kGameCurrentDirectory) != 0)
        sim::failUsage(std::string("cannot enter ") + kGameCurrentDirectory);
    installSignalHandlers();

    engine::FileUtils::sharedFileUtils()->setResourceRoot(gameDir);
    engine::FileUtils::sharedFileUtils()->setWritablePath(options.writableDir);
    if (options.virtualTime) {
        engine::Time::enableVirtual();
        if (sim::replaying())
            engine::Time::setVirtualNow(sim::replayClockStart());
    }
    VELD::setStartupPauseSeconds(options.startupPause && !options.virtualTime ? 3 : 0);
    VELD::setScriptHostExtension([](lua_State* L) {
        sim::reserveOldHandlers(L);
        sim::registerSimModule(L);
    });

    sim::startRenderer(options, "veld-sim: " + gameName(gameDir));
    VELD::onSurfaceCreated(options.width, options.height);

    const double interval = engine::Director::sharedDirector()->getAnimationInterval();
    long long frameLimit = options.frames;
    if (options.seconds >= 0) {
        // Game time is frames times the frame interval; the small slack absorbs rounding of S * 24.
        long long byTime = static_cast<long long>(std::ceil(options.seconds / interval - 1e-6));
        frameLimit = frameLimit < 0 ? byTime : std::min(frameLimit, byTime);
    }
    if (sim::replaying() && sim::replayLastFrame() > 0 && frameLimit < 0)
        frameLimit = sim::replayLastFrame();

    using Clock = std::chrono::steady_clock;
    auto nextFrame = Clock::now();
    const auto frameDuration = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(interval));
    sim::HostState& state = sim::host();
    bool waiting = false; // paced at the frame rate under virtual time (idleInBackground)
    while (!g_signal && (frameLimit < 0 || state.frame < static_cast<unsigned long long>(frameLimit))) {
        sim::handleWindowEvents();
        if (state.quitRequested)
            break;
        if (options.watch && sim::scriptsChanged()) {
            sim::restartGame(sim::frameWidth(), sim::frameHeight());
            sim::gameReloaded();
            engine::log("veld-sim: %s changed; the game restarted", sim::changedFiles().c_str());
        }
        runFrame(options, interval);
        if (sim::tracing() && options.traceFrames >= 0 && state.frame >= options.traceFrames)
            sim::stopTrace();
        if (state.quitRequested)
            break;
        if (outputClosed()) {
            g_signal = SIGPIPE; // ends as a SIGPIPE would have, but after the normal shutdown
            break;
        }
        if (!options.virtualTime || idleInBackground(frameLimit)) {
            if (options.virtualTime && !waiting)
                nextFrame = Clock::now(); // the frame rate starts from here
            waiting = options.virtualTime;
            nextFrame += frameDuration;
            std::this_thread::sleep_until(nextFrame);
        } else {
            waiting = false;
        }
    }

    sim::hideErrorScreen();
    VELD::destroyApplication();
    sim::stopRenderer();
    for (const auto& shot : options.screenshots)
        if (shot.first > state.frame)
            engine::log("veld-sim: frame %lu not saved to %s: the run ended after frame %u", shot.first,
                        shot.second.c_str(), state.frame);
    sim::finishRecording(state.frame);
    sim::stopTrace();
    fflush(stdout);
    if (g_signal)
        return 128 + g_signal;
    return sim::strictStopped() ? 3 : state.quitStatus;
}
