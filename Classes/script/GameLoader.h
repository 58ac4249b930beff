// Runs script files with the writable directory's copy taking precedence over the packaged one,
// synchronously or through a loader thread that reads (and, for encoded scripts, deciphers)
// files while the GL thread runs the results, one per frame, in request order; and runs script
// text a script holds, plain or encoded.
#pragma once

#include "engine/base/Object.h"

#include <memory>
#include <string>

namespace VELD {

// One asynchronous load as the script asked for it.
struct asyncFileData {
    std::string fullPath; // the resolved path to read
    std::string name;     // the name as the script gave it
    int handler;          // 0 = none
    bool isCrypt;
};

// A load the loader thread has read.
struct asyncFileInfo {
    asyncFileData* request; // owned
    std::string data;
};

// How a finished asynchronous load reaches its script handler; the script binding installs it at
// registration. Called on the GL thread for a handler that is not 0; a null member drops the call.
struct GameLoaderEvents {
    // handler(name), the name as the script gave it
    void (*loaded)(int handler, const std::string& name);
};

class GameLoader : public engine::Object {
public:
    static GameLoader* sharedGameLoader();
    // Replaces the installed events (all null until then).
    static void setEvents(const GameLoaderEvents& events);
    // Stops the loader thread if shutdown has not.
    ~GameLoader() override;

    // Runs the writable copy of path when one exists, else path itself, as plain Lua text
    // (isCrypt does not change what is read). Script errors are not logged. Always 1.
    static int executeFile(const char* path, bool isCrypt);

    // Runs len bytes of script text, deciphered with the script pass phrase first when isCrypt is
    // set. Script errors are not logged. False only for null code.
    static bool executeString(const char* code, int len, bool isCrypt);

    // Queues path for the loader thread; its text runs on a later frame, then the handler (when
    // not 0) is called with the name. With isCrypt the file is deciphered with the script pass
    // phrase, read from the file system directly (an encoded file only among the packaged assets
    // loads as empty). False for a null path or when the thread cannot be started.
    bool executeFile_Async(const char* path, int handler, bool isCrypt);
    // The delivery step, scheduled every frame while loads are pending: runs at most one result.
    void executeFile_Async_callback(float dt);
    int getPendingCount() const { return m_pendingCount; }

    // Ends the loader thread and waits for it (shutdown): the queued loads are dropped, and the
    // results not yet delivered with them, their handlers uncalled. The next load starts a new thread.
    void stopLoaderThread();

    struct LoaderChannel;

private:
    GameLoader() = default;
    bool startLoaderThread();
    // Ends the thread and waits for it; the channel is gone afterwards.
    void _endThread();

    std::unique_ptr<LoaderChannel> m_channel; // while the loader thread runs
    int m_pendingCount = 0;                   // GL thread only
};

} // namespace VELD
