#include "files/Wren_file_utils.h"

#include "files/FileHelpers.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/files/FileUtils.h"

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace VELD {

namespace {

// What an IO thread logs; the write thread has no line of its own for its clean-up.
struct SideTexts {
    const char* side; // "read" or "write"
    const char* running;
    const char* sleeping;
    const char* freeing; // may be null
    const char* ended;
};

constexpr SideTexts kReadTexts = {"read", "async read thread is running ...", "async read thread is sleep ...",
                                  "async read dealloc and free memory ...", "async read thread is dealloc ..."};
constexpr SideTexts kWriteTexts = {"write", "async write thread is running ...", "async write thread is sleep ...",
                                   nullptr, "async write thread is dealloc ..."};

// One side (read or write): requests go GL thread -> IO thread, results IO thread -> GL thread.
template <class Request, class Result> struct IOSide {
    std::mutex requestLock;                // guards requests and stopping
    std::condition_variable requestQueued; // waited on with requestLock held
    std::deque<std::unique_ptr<Request>> requests;
    bool stopping = false;
    std::mutex resultLock; // guards results
    std::deque<std::unique_ptr<Result>> results;
    std::thread thread; // GL thread only; joinable while the side's thread runs
    int pending = 0;    // GL thread only: requests not yet delivered

    void pushRequest(std::unique_ptr<Request> request) {
        {
            std::lock_guard<std::mutex> lock(requestLock);
            requests.push_back(std::move(request));
        }
        requestQueued.notify_one();
    }

    // The oldest request; null once the side is stopping and has nothing left to do.
    std::unique_ptr<Request> waitForRequest(const SideTexts& texts) {
        std::unique_lock<std::mutex> lock(requestLock);
        while (requests.empty()) {
            if (stopping)
                return nullptr;
            engine::log("%s", texts.sleeping);
            requestQueued.wait(lock); // the queue is checked again after every wake
        }
        std::unique_ptr<Request> request = std::move(requests.front());
        requests.pop_front();
        return request;
    }

    void pushResult(std::unique_ptr<Result> result) {
        std::lock_guard<std::mutex> lock(resultLock);
        results.push_back(std::move(result));
    }

    // The oldest result, or null.
    std::unique_ptr<Result> takeResult() {
        std::lock_guard<std::mutex> lock(resultLock);
        if (results.empty())
            return nullptr;
        std::unique_ptr<Result> result = std::move(results.front());
        results.pop_front();
        return result;
    }

    // Ends the thread once it has served the queued requests (none, when dropQueued is set) and
    // waits for it; the thread drops the undelivered results. The side is then as before its
    // first request. True when deliveries were still pending.
    bool stop(bool dropQueued) {
        if (!thread.joinable())
            return false;
        {
            std::lock_guard<std::mutex> lock(requestLock);
            if (dropQueued)
                requests.clear();
            stopping = true;
        }
        requestQueued.notify_one();
        thread.join();
        {
            std::lock_guard<std::mutex> lock(requestLock);
            stopping = false;
        }
        const bool hadPending = pending > 0;
        pending = 0;
        return hadPending;
    }

    void clearQueues() {
        {
            std::lock_guard<std::mutex> lock(requestLock);
            requests.clear();
        }
        std::lock_guard<std::mutex> lock(resultLock);
        results.clear();
    }
};

// The loop of an IO thread: serve requests in order until stopped with an empty queue.
template <class Side, class Work> void serveSide(Side* side, const SideTexts* texts, Work work) {
    engine::log("%s", texts->running);
    while (auto request = side->waitForRequest(*texts))
        side->pushResult(work(*request));
    if (texts->freeing)
        engine::log("%s", texts->freeing);
    side->clearQueues();
    engine::log("%s", texts->ended);
}

// Starts the side's thread on its first request; a failed start leaves the request queued.
template <class Side, class Work> void startSide(Side* side, const SideTexts& texts, Work work) {
    if (side->thread.joinable())
        return;
    try {
        side->thread = std::thread(serveSide<Side, Work>, side, &texts, work);
    } catch (const std::system_error& error) {
        engine::log("async %s thread could not be started: %s", texts.side, error.what());
    }
}

engine::Scheduler* scheduler() {
    return engine::Director::sharedDirector()->getScheduler();
}

// A side's delivery step runs every frame from a side's first pending request to its last
// delivery. Whether it runs is asked of the scheduler, not the pending count: a restarted
// director has dropped the step (GameLoader's note).
template <class Step> void scheduleDelivery() {
    const engine::SEL_SCHEDULE selector = engine::schedule_selector(&Step::Wren_io_event);
    if (!scheduler()->isScheduled(selector, Step::sharedInst()))
        scheduler()->scheduleSelector(selector, Step::sharedInst(), 0, false);
}

template <class Step> void unscheduleDelivery() {
    scheduler()->unscheduleSelector(engine::schedule_selector(&Step::Wren_io_event), Step::sharedInst());
}

IOEvents g_events = {}; // GL thread only

// The application and write directories, computed once the executable is known.
std::mutex g_directoryLock; // guards g_appPath and g_writePath
std::string g_appPath;
std::string g_writePath;

std::string nonEmptyEnvironment(const char* name) {
    const char* value = getenv(name);
    return value ? value : "";
}

std::string configurationHome() {
    std::string home = nonEmptyEnvironment("XDG_CONFIG_HOME");
    if (!home.empty())
        return home;
    home = nonEmptyEnvironment("HOME");
    if (home.empty()) {
        struct passwd entry;
        struct passwd* found = nullptr;
        char text[4096];
        if (getpwuid_r(getuid(), &entry, text, sizeof text, &found) == 0 && found && found->pw_dir)
            home = found->pw_dir;
    }
    if (!home.empty())
        return home + "/.config";
    char current[4096];
    return getcwd(current, sizeof current) ? current : ".";
}

} // namespace

struct Wren_file_utils::ReadSide : IOSide<IORead, IOReadRet> {};
struct Wren_file_utils::WriteSide : IOSide<IOWrite, IOWriteRet> {};

Wren_file_utils* Wren_file_utils::sharedInst() {
    static std::unique_ptr<Wren_file_utils> instance(new Wren_file_utils); // destroyed at process exit
    return instance.get();
}

Wren_file_utils::Wren_file_utils() : m_read(std::make_unique<ReadSide>()), m_write(std::make_unique<WriteSide>()) {}

Wren_file_utils::~Wren_file_utils() {
    // At process exit, when shutdown did not stop them. No frame runs any more, so the deliveries
    // are left as they are.
    m_read->stop(true);
    m_write->stop(false);
}

void Wren_file_utils::setEvents(const IOEvents& events) {
    g_events = events;
}

void Wren_file_utils::stopIOThreads() {
    // Queued reads would never be delivered; queued writes hold the script's data.
    if (m_read->stop(true))
        unscheduleDelivery<Wren_io_read_event>();
    if (m_write->stop(false))
        unscheduleDelivery<Wren_io_write_event>();
}

namespace {

unsigned char* readWholeFile(const char* path, unsigned int* length) {
    std::string data;
    if (!path || !engine::FileUtils::sharedFileUtils()->getFileData(path, data))
        return nullptr;
    unsigned char* block = new unsigned char[data.empty() ? 1 : data.size()];
    memcpy(block, data.data(), data.size());
    if (length)
        *length = static_cast<unsigned int>(data.size());
    return block;
}

// A new file renamed over the old one, so that a read on the other IO thread finds one whole file.
bool writeWholeFile(const char* path, const unsigned char* data, unsigned int length) {
    if (!path || !data || length == 0)
        return false;
    return engine::replaceFile(path, data, length, false);
}

// One delivery of a side's delivery step. The result counts as delivered, and the step ends with
// the last one, before the handler runs: the handler may stop the IO threads or ask for more.
template <class Step, class Side, class Result> void deliverOne(Side& side, void (*finished)(const Result&)) {
    std::unique_ptr<Result> result = side.takeResult();
    if (!result)
        return;
    if (--side.pending == 0)
        unscheduleDelivery<Step>();
    if (result->handler != 0 && finished)
        finished(*result);
}

} // namespace

unsigned char* Wren_file_utils::Wren_file_utils_read(const char* path, unsigned int* length) {
    return readWholeFile(path, length);
}

bool Wren_file_utils::Wren_file_utils_write(const char* path, const unsigned char* data, unsigned int length) {
    return writeWholeFile(path, data, length);
}

bool Wren_file_utils::Wren_file_utils_exist(const char* path) {
    return path && access(path, F_OK) == 0;
}

bool Wren_file_utils::Wren_file_utils_remove(const char* path) {
    return path && remove(path) == 0;
}

bool Wren_file_utils::Wren_file_utils_create_pack(const char* path) {
    if (!path)
        return false;
    struct stat info;
    return lstat(path, &info) == 0 || mkdir(path, 0777) == 0;
}

bool Wren_file_utils::Wren_file_utils_remove_pack(const char* path) {
    struct stat info;
    if (!path || lstat(path, &info) != 0)
        return false;
    _andriod_DelPack(path);
    return true;
}

void Wren_file_utils::computeDirectories() {
    if (!g_appPath.empty())
        return;
    char exe[256];
    ssize_t got = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (got <= 0)
        return;
    exe[got] = '\0';
    std::string executable(exe);
    size_t slash = executable.rfind('/');
    if (slash == std::string::npos)
        return;
    g_appPath = executable.substr(0, slash) + "/../../../Resources/";
    g_writePath = configurationHome() + executable.substr(slash) + "/";
}

std::string Wren_file_utils::Wren_file_utils_get_app_path() {
    std::lock_guard<std::mutex> lock(g_directoryLock);
    computeDirectories();
    return g_appPath;
}

std::string Wren_file_utils::Wren_file_utils_get_write_path() {
    std::lock_guard<std::mutex> lock(g_directoryLock);
    computeDirectories();
    struct stat info;
    if (!g_writePath.empty() && (stat(g_writePath.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)))
        mkdir(g_writePath.c_str(), 0744);
    return g_writePath;
}

bool Wren_file_utils::Wren_file_utils_async_read(const char* path, int handler) {
    if (!path)
        return false;
    startSide(m_read.get(), kReadTexts, [](const IORead& request) {
        auto result = std::make_unique<IOReadRet>(IOReadRet{request.path, request.handler, nullptr, 0});
        unsigned int length = 0;
        result->data.reset(readWholeFile(request.path.c_str(), &length));
        result->length = result->data ? length : 0;
        return result;
    });
    scheduleDelivery<Wren_io_read_event>();
    ++m_read->pending;
    m_read->pushRequest(std::make_unique<IORead>(IORead{path, handler}));
    return true;
}

bool Wren_file_utils::Wren_file_utils_async_write(const char* path, const unsigned char* data, unsigned int length,
                                                  int handler) {
    if (!path)
        return false;
    startSide(m_write.get(), kWriteTexts, [](const IOWrite& request) {
        bool written = writeWholeFile(request.path.c_str(), request.data.get(), request.length);
        return std::make_unique<IOWriteRet>(IOWriteRet{request.path, written, request.handler});
    });
    scheduleDelivery<Wren_io_write_event>();
    ++m_write->pending;
    // The caller may change or release its buffer as soon as this returns.
    auto request = std::make_unique<IOWrite>(IOWrite{path, handler, nullptr, 0});
    if (data && length > 0) {
        request->data.reset(new unsigned char[length]);
        memcpy(request->data.get(), data, length);
        request->length = length;
    }
    m_write->pushRequest(std::move(request));
    return true;
}

int Wren_file_utils::getReadPendingCount() const {
    return m_read->pending;
}

int Wren_file_utils::getWritePendingCount() const {
    return m_write->pending;
}

void Wren_io_read_event::Wren_io_event(float) {
    deliverOne<Wren_io_read_event>(*Wren_file_utils::sharedInst()->m_read, g_events.readFinished);
}

void Wren_io_write_event::Wren_io_event(float) {
    deliverOne<Wren_io_write_event>(*Wren_file_utils::sharedInst()->m_write, g_events.writeFinished);
}

} // namespace VELD
