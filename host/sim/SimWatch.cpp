#include "SimWatch.h"

#include "SimErrorScreen.h"
#include "SimHost.h"
#include "app/AppRuntime.h"

#include "engine/base/Log.h"
#include "engine/lua/LuaEngine.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sys/stat.h>
#include <utility>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace sim {

namespace {

struct FileState {
    long long size;
    long long modified; // nanoseconds
    bool operator==(const FileState& other) const { return size == other.size && modified == other.modified; }
    bool operator!=(const FileState& other) const { return !(*this == other); }
};
using Snapshot = std::map<std::string, FileState>; // by path relative to the game folder

constexpr auto kPollInterval = std::chrono::milliseconds(100);

// All of it GL thread only.
std::string g_scriptDir;
std::string g_gameDir; // g_scriptDir's parent, with a trailing "/"
Snapshot g_running;    // what the running game started from
Snapshot g_last;       // the last poll
bool g_missing = false;
std::chrono::steady_clock::time_point g_nextPoll;
std::string g_changed;

// One poll's walk of the script folder. Links are followed (a folder of shared scripts may be
// linked in), but each folder is read once, known by its device and inode, so links to a folder
// inside itself make no loop; and the walk reads a bounded number of entries, so a link to "/" does
// not stall every poll.
struct Scan {
    explicit Scan(Snapshot& snapshot) : out(snapshot) {}
    Snapshot& out;
    std::set<std::pair<dev_t, ino_t>> seenFolders;
    size_t entries = 0;
    bool truncated = false;
};
constexpr size_t kMaxScanEntries = 10000;
constexpr int kMaxScanDepth = 32;
bool g_warnedTruncated = false;

// False when the folder cannot be read.
bool scan(Scan& walk, const std::string& dir, const std::string& relative, int depth = 0) {
    DIR* handle = opendir(dir.c_str());
    if (!handle)
        return false;
    struct stat folder;
    if (fstat(dirfd(handle), &folder) != 0 || !walk.seenFolders.insert({folder.st_dev, folder.st_ino}).second) {
        closedir(handle);
        return true;
    }
    std::vector<std::string> names;
    while (struct dirent* entry = readdir(handle)) {
        if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
            continue;
        if (walk.entries == kMaxScanEntries) {
            walk.truncated = true;
            break;
        }
        ++walk.entries;
        names.push_back(entry->d_name);
    }
    closedir(handle);
    // In name order, so that a folder reached by two names is watched under the same one at every
    // poll.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        std::string path = dir + "/" + name;
        struct stat info;
        if (stat(path.c_str(), &info) != 0)
            continue; // gone since readdir, or a dangling link
        if (S_ISDIR(info.st_mode)) {
            if (depth < kMaxScanDepth)
                scan(walk, path, relative + "/" + name, depth + 1);
        } else if (S_ISREG(info.st_mode)) {
            walk.out[relative + "/" + name] = {static_cast<long long>(info.st_size),
                                               static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL +
                                                   info.st_mtim.tv_nsec};
        }
    }
    return true;
}

bool takeSnapshot(Snapshot& out) {
    out.clear();
    Scan walk(out);
    if (!scan(walk, g_scriptDir, "script"))
        return false;
    if (walk.truncated && !g_warnedTruncated) {
        g_warnedTruncated = true;
        engine::log("veld-sim: warning: script/ holds over %zu entries, links followed; only %zu are watched",
                    kMaxScanEntries, kMaxScanEntries);
    }
    return true;
}

// The error of the first changed Lua file that does not compile; empty when all compile.
std::string compileChanged(const Snapshot& now) {
    // A state of its own: the chunks are compiled and never run, so the running game is untouched.
    lua_State* L = luaL_newstate();
    std::string error;
    for (const auto& file : now) {
        auto before = g_running.find(file.first);
        bool isLua = file.first.size() > 4 && file.first.compare(file.first.size() - 4, 4, ".lua") == 0;
        if (!isLua || (before != g_running.end() && before->second == file.second))
            continue;
        std::ifstream in(g_gameDir + file.first, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The @ marks the name as a file name, so a message starts like script/app.lua:12: and not
        // with a quoted piece of source.
        std::string chunkName = "@" + file.first;
        if (luaL_loadbuffer(L, text.data(), text.size(), chunkName.c_str()) != 0) {
            const char* message = lua_tostring(L, -1);
            error = message ? message : file.first;
            break;
        }
        lua_settop(L, 0);
    }
    lua_close(L);
    return error;
}

std::string describeChange(const Snapshot& now) {
    std::string names;
    auto add = [&](const std::string& name) { names += (names.empty() ? "" : ", ") + name; };
    for (const auto& file : now) {
        auto before = g_running.find(file.first);
        if (before == g_running.end() || before->second != file.second)
            add(file.first);
    }
    for (const auto& file : g_running)
        if (!now.count(file.first))
            add(file.first + " (removed)");
    return names;
}

} // namespace

bool startWatching(const std::string& scriptDir) {
    g_scriptDir = scriptDir;
    // For /games/demo/script this keeps /games/demo/.
    g_gameDir = scriptDir.substr(0, scriptDir.find_last_of('/') + 1);
    if (!takeSnapshot(g_running))
        return false;
    g_last = g_running;
    g_nextPoll = std::chrono::steady_clock::now() + kPollInterval;
    return true;
}

bool scriptsChanged() {
    auto now = std::chrono::steady_clock::now();
    if (g_scriptDir.empty() || now < g_nextPoll)
        return false;
    g_nextPoll = now + kPollInterval;
    Snapshot current;
    if (!takeSnapshot(current)) {
        if (!g_missing)
            engine::log("veld-sim: warning: the watched folder %s is gone; the game goes on as it is",
                        g_scriptDir.c_str());
        g_missing = true;
        return false;
    }
    if (g_missing) {
        engine::log("veld-sim: the watched folder %s is back", g_scriptDir.c_str());
        g_missing = false;
    }
    bool settled = current == g_last;
    g_last = current;
    if (!settled || current == g_running)
        return false;
    g_changed = describeChange(current);
    std::string error = compileChanged(current);
    g_running = current; // a refused change is reported once; the next save tries again
    if (!error.empty()) {
        engine::log("veld-sim: %s changed but does not compile; the old game keeps running: %s", g_changed.c_str(),
                    error.c_str());
        // The screen shows what the newest save got wrong: an error already on it is out of date.
        hideErrorScreen();
        showLuaError(host().frame, error, g_changed + " changed but does not compile; the old game keeps running");
        return false;
    }
    return true;
}

std::string changedFiles() {
    return g_changed;
}

namespace {
int g_oldHighestHandler = 0; // GL thread only

// Handlers are integer keys of the registry.
int highestHandler(lua_State* L) {
    int highest = 0;
    lua_pushnil(L);
    while (lua_next(L, LUA_REGISTRYINDEX)) {
        // The upper bound keeps the cast within int.
        if (lua_type(L, -2) == LUA_TNUMBER && lua_tonumber(L, -2) > highest && lua_tonumber(L, -2) < 1e9)
            highest = static_cast<int>(lua_tonumber(L, -2));
        // Drops the value and leaves the key, which lua_next needs to go on.
        lua_pop(L, 1);
    }
    return highest;
}
} // namespace

void restartGame(int width, int height) {
    // Read before the restart, while the old Lua state still exists.
    if (engine::LuaEngine* luaEngine = engine::LuaEngine::installed())
        g_oldHighestHandler = highestHandler(luaEngine->getLuaState());
    dropPendingInput();
    VELD::restartApplication(width, height);
}

void reserveOldHandlers(lua_State* L) {
    int taken = 0;
    while (taken < g_oldHighestHandler) {
        // Must not be nil: luaL_ref gives nil a fixed negative number without taking a slot, and
        // the loop would never end. With 5 as the old highest and 3 as the first free number, it
        // takes 3, 4 and 5.
        lua_pushboolean(L, 0);
        taken = luaL_ref(L, LUA_REGISTRYINDEX);
    }
}

} // namespace sim
