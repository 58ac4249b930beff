/*
 * Applies RC4 from file to file, from file to memory and from memory to memory. Each operation
 * checks its arguments, schedules a new RC4State from the key and passes the data through it in
 * order. Keys given as C strings are measured with strlen, while Rc4Buffer uses the whole of
 * rcKey. Failures are reported by a false or empty result, with a printed line for file errors.
 */
#include "crypto/RC4Crypt.h"

#include "VeldPassPhrase.h" // generated from the build's pass phrase setting

#include "engine/files/FileUtils.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <vector>

namespace VELD {

namespace {

// An array built from a byte list gets no terminating zero added, so its size must be passed along
// when rcKey is built.
const char kPassPhrase[] = {VELD_SCRIPT_PASS_PHRASE_BYTES};

// An opened regular file, or null (and nothing open): a FIFO or device is refused unopened.
FILE* openRegularFile(const char* path, const char* mode, struct stat& info) {
    FILE* file = engine::openRegularFile(path, mode);
    // Asking the open handle, not the path, makes info describe the very file that will be read or
    // written.
    if (file && fstat(fileno(file), &info) != 0) {
        fclose(file);
        return nullptr;
    }
    return file;
}

void say(const char* format, const char* path) {
    printf(format, path);
    fflush(stdout);
}

} // namespace

// Built during static initialisation, so static objects in other source files must not use it
// while they are being constructed.
const std::string RC4Crypt::rcKey(kPassPhrase, sizeof kPassPhrase);

bool RC4Crypt::RC4EnFile(const char* srcPath, const char* dstPath, const char* key) {
    if (!srcPath || !dstPath || !key || !*key)
        return false;
    struct stat srcInfo;
    FILE* src = openRegularFile(srcPath, "rb", srcInfo);
    if (!src) {
        say("can't open file: %s\n", srcPath);
        return false;
    }
    // Opening the destination truncates it: it must not be the source.
    struct stat dstInfo;
    // Device and inode together identify a file, so a hard link, a symbolic link or another
    // spelling of the path is caught too. A missing destination simply fails stat and passes.
    if (stat(dstPath, &dstInfo) == 0 && dstInfo.st_dev == srcInfo.st_dev && dstInfo.st_ino == srcInfo.st_ino) {
        say("can't encipher a file into itself: %s\n", srcPath);
        fclose(src);
        return false;
    }
    FILE* dst = openRegularFile(dstPath, "wb", dstInfo);
    if (!dst) {
        say("can't open file: %s\n", srcPath);
        fclose(src);
        return false;
    }

    RC4State state;
    // One state serves all chunks; scheduling the key again for each would restart the keystream
    // every kChunkSize bytes.
    re_RC4(state, reinterpret_cast<const unsigned char*>(key), strlen(key));
    std::vector<unsigned char> chunk(kChunkSize);
    bool ok = true;
    for (;;) {
        size_t got = fread(chunk.data(), 1, chunk.size(), src);
        if (got > 0) {
            transform(state, chunk.data(), chunk.data(), got);
            ok = fwrite(chunk.data(), 1, got, dst) == got;
        }
        // A short read means end of file or an error, told apart by ferror below. A file of
        // exactly 655360 bytes needs a second read, which returns 0.
        if (!ok || got < chunk.size())
            break;
    }
    ok = ok && !ferror(src);
    fclose(src);
    // fclose stands first so that dst is closed even when ok is already false.
    ok = fclose(dst) == 0 && ok; // a full disk often shows only when the last bytes are flushed
    if (!ok) {
        say("can't write file: %s\n", dstPath);
        remove(dstPath);
    }
    return ok;
}

std::string RC4Crypt::RC4DeFile(const char* path, const char* key) {
    std::string data;
    if (!path || !key || !*key)
        return data;
    struct stat info;
    FILE* file = openRegularFile(path, "rb", info);
    if (!file) {
        say("can't open file %s\n", path);
        return data;
    }
    data.resize(static_cast<size_t>(info.st_size));
    size_t got = data.empty() ? 0 : fread(&data[0], 1, data.size(), file);
    bool failed = ferror(file) != 0;
    fclose(file);
    if (failed) {
        say("can't open file %s\n", path);
        return std::string();
    }
    data.resize(got); // the file may have shrunk since it was measured
    RC4State state;
    re_RC4(state, reinterpret_cast<const unsigned char*>(key), strlen(key));
    // For an empty file this points at the string's terminator, which a transform of 0 bytes
    // leaves untouched.
    unsigned char* bytes = reinterpret_cast<unsigned char*>(&data[0]);
    transform(state, bytes, bytes, data.size());
    return data;
}

std::string RC4Crypt::RC4Buffer(const char* data, int len, const char* key) {
    if (!data || !key || !*key || len <= 0)
        return std::string();
    RC4State state;
    re_RC4(state, reinterpret_cast<const unsigned char*>(key), strlen(key));
    return transformed(state, reinterpret_cast<const unsigned char*>(data), static_cast<size_t>(len));
}

std::string Rc4Buffer(const char* data, int len) {
    if (!data || len <= 0)
        return std::string();
    RC4State state;
    RC4Crypt::re_RC4(state, reinterpret_cast<const unsigned char*>(RC4Crypt::rcKey.data()), RC4Crypt::rcKey.size());
    return RC4Crypt::transformed(state, reinterpret_cast<const unsigned char*>(data), static_cast<size_t>(len));
}

} // namespace VELD
