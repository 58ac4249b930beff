// The plain file service behind the script module sys_file: existence, whole-file reads and
// writes, removal, directories ("packs"), and reads and writes on two IO threads of their own
// whose outcomes reach script handlers on the GL thread, one per frame per side.
//
// Paths go to the operating system as given, except reads, which go through the engine's file
// utilities (a relative path names a packaged asset).
#pragma once

#include "engine/base/Object.h"

#include <cstdint>
#include <memory>
#include <string>

namespace VELD {

// A read the script asked for.
struct IORead {
    std::string path;
    int handler;
};

// A finished read; data is null when the file could not be read.
struct IOReadRet {
    std::string path;
    int handler;
    std::unique_ptr<unsigned char[]> data;
    uint32_t length;
};

// A write the script asked for, with its own copy of the bytes.
struct IOWrite {
    std::string path;
    int handler;
    std::unique_ptr<unsigned char[]> data;
    uint32_t length;
};

// A finished write.
struct IOWriteRet {
    std::string path;
    bool result;
    int handler;
};

// How finished background reads and writes reach their script handlers; the script binding
// installs it at registration. Called on the GL thread for a handler that is not 0; a null member
// drops the result.
struct IOEvents {
    // handler(path, a pooled xbuf holding the bytes, or nil when the file was unreadable or empty)
    void (*readFinished)(const IOReadRet& result);
    // handler(path, written)
    void (*writeFinished)(const IOWriteRet& result);
};

class Wren_file_utils {
public:
    static Wren_file_utils* sharedInst();
    // Replaces the installed events (all null until then).
    static void setEvents(const IOEvents& events);
    // Stops the IO threads (stopIOThreads) if shutdown has not.
    virtual ~Wren_file_utils();

    // The whole file through the engine's file utilities: a new block the caller deletes with
    // delete[], its byte count in *length (0 for an empty file); null when it cannot be read.
    unsigned char* Wren_file_utils_read(const char* path, unsigned int* length);
    // Writes length bytes to path (created or replaced): a new file in the same directory, renamed
    // over the old one, so a reader finds the old bytes or the new ones. False for null arguments,
    // 0 bytes, something other than a regular file at path, or a failed write, which leaves the old
    // file as it was and no new one.
    bool Wren_file_utils_write(const char* path, const unsigned char* data, unsigned int length);
    bool Wren_file_utils_exist(const char* path);
    // A file or an empty directory.
    bool Wren_file_utils_remove(const char* path);
    // True when path already exists (of any kind), else whether mkdir made it; parents are not made.
    bool Wren_file_utils_create_pack(const char* path);
    // False for null or a missing path; otherwise deletes it recursively, never following a
    // symbolic link, and returns true whatever the deletion achieved.
    bool Wren_file_utils_remove_pack(const char* path);

    // The executable's directory + "/../../../Resources/"; empty when the executable is unknown.
    std::string Wren_file_utils_get_app_path();
    // The configuration home + "/" + the executable's name + "/", created when missing (parents
    // are not made). The configuration home is $XDG_CONFIG_HOME, else the home directory
    // ($HOME, else the password database's) + "/.config", else the current directory.
    std::string Wren_file_utils_get_write_path();

    // Queue a background read or write; the handler (script handler) is called on a later frame
    // with (path, buffer or nil) or (path, written). The write copies the bytes at once.
    bool Wren_file_utils_async_read(const char* path, int handler);
    bool Wren_file_utils_async_write(const char* path, const unsigned char* data, unsigned int length, int handler);

    // Requests of the side whose results have not been delivered yet (GL thread).
    int getReadPendingCount() const;
    int getWritePendingCount() const;

    // Ends both IO threads and waits for them (shutdown): queued reads are dropped, queued writes
    // are still written, undelivered results are dropped without calling their handlers. A later
    // request starts its side again.
    void stopIOThreads();

    struct ReadSide;
    struct WriteSide;

private:
    Wren_file_utils();
    void computeDirectories();

    friend class Wren_io_read_event;
    friend class Wren_io_write_event;
    std::unique_ptr<ReadSide> m_read;
    std::unique_ptr<WriteSide> m_write;
};

// The delivery step of one IO side, Step: one instance, made by sharedInst() on first use and
// released at process exit, whose Wren_io_event the scheduler calls every frame while the side has
// results pending (the class befriends this template for its private constructor).
template <class Step> class IODeliveryStep : public engine::Object {
public:
    static Step* sharedInst() {
        static const engine::Ref<Step> step = engine::Ref<Step>::adopt(new Step); // released at process exit
        return step.get();
    }
};

// Hands one finished read per frame to its handler; scheduled while reads are pending.
class Wren_io_read_event : public IODeliveryStep<Wren_io_read_event> {
public:
    void Wren_io_event(float dt);

private:
    friend IODeliveryStep;
    Wren_io_read_event() = default;
};

// Hands one finished write per frame to its handler; scheduled while writes are pending.
class Wren_io_write_event : public IODeliveryStep<Wren_io_write_event> {
public:
    void Wren_io_event(float dt);

private:
    friend IODeliveryStep;
    Wren_io_write_event() = default;
};

} // namespace VELD
