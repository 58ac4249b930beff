#include "script/GameLoader.h"

#include "crypto/RC4Crypt.h"
#include "files/FileHelpers.h"
#include "luahost/GLuaExt.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/files/FileUtils.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <semaphore.h>
#include <system_error>
#include <thread>

namespace VELD {

struct GameLoader::LoaderChannel {
    sem_t requestSemaphore; // counts queued requests; destroyed once the thread has ended
    std::mutex requestLock; // guards requests
    std::deque<asyncFileData*> requests;
    std::mutex resultLock; // guards results
    std::deque<asyncFileInfo*> results;
    std::atomic<bool> exitFlag{false};
    std::thread thread; // GL thread only
};

namespace {

GameLoaderEvents g_events = {}; // GL thread only

std::string readRequest(const asyncFileData& request) {
    // Encoded scripts are read from the file system directly, so they live in the writable directory.
    if (request.isCrypt)
        return RC4Crypt::RC4DeFile(request.fullPath.c_str(), RC4Crypt::rcKey.c_str());
    std::string data;
    engine::FileUtils::sharedFileUtils()->getFileData(request.fullPath, data);
    return data;
}

void loaderThread(GameLoader::LoaderChannel* channel) {
    printf("async load data excute file is running ...\n");
    fflush(stdout);
    for (;;) {
        if (sem_wait(&channel->requestSemaphore) != 0) {
            if (errno == EINTR)
                continue;
            printf("GLoadGame async thread semaphore error: %s\n", strerror(errno));
            break;
        }
        asyncFileData* request = nullptr;
        {
            std::lock_guard<std::mutex> lock(channel->requestLock);
            if (!channel->requests.empty()) {
                request = channel->requests.front();
                channel->requests.pop_front();
            }
        }
        if (!request) {
            if (channel->exitFlag.load())
                break;
            continue;
        }
        asyncFileInfo* result = new asyncFileInfo{request, readRequest(*request)};
        engine::log("async read file: %s => suc", request->fullPath.c_str());
        std::lock_guard<std::mutex> lock(channel->resultLock);
        channel->results.push_back(result);
    }

    {
        std::lock_guard<std::mutex> lock(channel->resultLock);
        for (asyncFileInfo* result : channel->results) {
            delete result->request;
            delete result;
        }
        channel->results.clear();
    }
    {
        std::lock_guard<std::mutex> lock(channel->requestLock);
        for (asyncFileData* request : channel->requests)
            delete request;
        channel->requests.clear();
    }
    printf("dealloc async read file<=\n");
    fflush(stdout);
}

} // namespace

GameLoader* GameLoader::sharedGameLoader() {
    // Released at process exit; the destructor stops a loader thread that shutdown left running.
    static const engine::Ref<GameLoader> loader = engine::Ref<GameLoader>::adopt(new GameLoader);
    return loader.get();
}

void GameLoader::setEvents(const GameLoaderEvents& events) {
    g_events = events;
}

GameLoader::~GameLoader() {
    // No frame runs any more at process exit, so the delivery step is left as it is.
    _endThread();
}

void GameLoader::stopLoaderThread() {
    if (!m_channel)
        return;
    _endThread();
    if (m_pendingCount > 0)
        engine::Director::sharedDirector()->getScheduler()->unscheduleSelector(
            engine::schedule_selector(&GameLoader::executeFile_Async_callback), this);
    m_pendingCount = 0;
}

void GameLoader::_endThread() {
    if (!m_channel)
        return;
    // What is still queued is dropped, so the thread ends after the file it may be reading now;
    // joined, so that nothing it uses (the pass phrase, the file utilities, the log) is torn
    // down under it at exit.
    {
        std::lock_guard<std::mutex> lock(m_channel->requestLock);
        for (asyncFileData* request : m_channel->requests)
            delete request;
        m_channel->requests.clear();
    }
    m_channel->exitFlag.store(true);
    sem_post(&m_channel->requestSemaphore);
    m_channel->thread.join();
    sem_destroy(&m_channel->requestSemaphore);
    m_channel.reset();
}

int GameLoader::executeFile(const char* path, bool) {
    if (!path)
        return 1;
    engine::log("GameLoader::executeFile. 1%s", path);
    // The writable directory's copy of a relative name wins: scripts ship updates there.
    std::string full = getWritePath() + path;
    engine::log("GameLoader::executeFile. 2%s", full.c_str());
    std::string read = _abfileExist(full.c_str()) ? full : std::string(path);
    std::string text;
    engine::FileUtils::sharedFileUtils()->getFileData(read, text);
    GLuaExt::executeLuaString(text.c_str(), read.c_str());
    return 1;
}

bool GameLoader::executeString(const char* code, int len, bool isCrypt) {
    if (!code)
        return false;
    std::string text = isCrypt ? RC4Crypt::RC4Buffer(code, len, RC4Crypt::rcKey.c_str())
                               : std::string(code, len > 0 ? static_cast<size_t>(len) : 0);
    GLuaExt::executeLuaString(text.c_str());
    return true;
}

bool GameLoader::startLoaderThread() {
    auto channel = std::make_unique<LoaderChannel>();
    if (sem_init(&channel->requestSemaphore, 0, 0) != 0) {
        engine::log("GameLoader async thread semaphore init error: %s\n", strerror(errno));
        return false;
    }
    try {
        channel->thread = std::thread(loaderThread, channel.get());
    } catch (const std::system_error& error) {
        engine::log("GameLoader async thread could not be started: %s", error.what());
        sem_destroy(&channel->requestSemaphore);
        return false;
    }
    m_channel = std::move(channel);
    return true;
}

bool GameLoader::executeFile_Async(const char* path, int handler, bool isCrypt) {
    if (!path)
        return false;
    std::string full = getWritePath() + path;
    if (!_abfileExist(full.c_str()))
        full = getCurrentPath() + path; // relative names then come from the packaged assets
    if (!m_channel && !startLoaderThread())
        return false;
    // Checked on the scheduler, not by the pending count: a director that was ended and started
    // again (veld-sim's reload) has dropped the step while results were still pending.
    engine::Scheduler* scheduler = engine::Director::sharedDirector()->getScheduler();
    if (!scheduler->isScheduled(engine::schedule_selector(&GameLoader::executeFile_Async_callback), this))
        scheduler->scheduleSelector(engine::schedule_selector(&GameLoader::executeFile_Async_callback), this, 0, false);
    ++m_pendingCount;
    asyncFileData* request = new asyncFileData{full, path, handler, isCrypt};
    {
        std::lock_guard<std::mutex> lock(m_channel->requestLock);
        m_channel->requests.push_back(request);
    }
    sem_post(&m_channel->requestSemaphore);
    return true;
}

void GameLoader::executeFile_Async_callback(float) {
    if (!m_channel)
        return;
    asyncFileInfo* result = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_channel->resultLock);
        if (m_channel->results.empty())
            return;
        result = m_channel->results.front();
        m_channel->results.pop_front();
    }
    GLuaExt::executeLuaString(result->data.c_str(), result->request->fullPath.c_str());
    int handler = result->request->handler;
    if (handler != 0 && g_events.loaded)
        g_events.loaded(handler, result->request->name);
    delete result->request;
    delete result;
    if (--m_pendingCount == 0)
        engine::Director::sharedDirector()->getScheduler()->unscheduleSelector(
            engine::schedule_selector(&GameLoader::executeFile_Async_callback), this);
}

} // namespace VELD
