/*
 * Finds, reads, writes, deletes and digests files, joining relative names to the engine's writable
 * path through writableCopy. Lookups for reading try that copy first and then fall back to the
 * name as given, while saves and pack operations work on the writable path alone. Saves end in
 * writeFileBytes, whose outcome is turned into a status number; the pack form of save_file makes
 * the directory first and then calls the plain form. Pack removal runs through a recursive delete
 * that works from open directories. No state is kept between calls, so they affect each other only
 * through the file system.
 */
#include "files/FileHelpers.h"

#include "buffer/xbuf.h"
#include "crypto/MD5.h"
#include "files/FileWriting.h"

#include "engine/files/FileUtils.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace VELD {

namespace {

// Bytes asked for in one fread by read_file. A file of 1,500,000 bytes arrives as two full chunks
// and a last one of 189,280.
constexpr size_t kReadChunk = 655360;

bool exists(const std::string& path) {
    return access(path.c_str(), F_OK) == 0;
}

// Plain joining with no separator added, so it relies on the writable path ending with "/". name
// must not be null; callers test that first.
std::string writableCopy(const char* name) {
    return getWritePath() + name;
}

// The engine's file utilities can open name as a regular file.
bool assetReadable(const char* name) {
    std::string full = engine::FileUtils::sharedFileUtils()->fullPathForFilename(name);
    FILE* file = fopen(full.c_str(), "rb");
    if (!file)
        return false;
    struct stat info;
    // fopen with "rb" can succeed on a directory, so the type is checked too, on the opened file
    // itself rather than by looking up the path again.
    bool regular = fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode);
    fclose(file);
    return regular;
}

// The recursive delete, relative to an open directory; never follows a symbolic link, even one
// put in the place of a directory while it runs.
int deleteAt(int parent, const char* name) {
    struct stat info;
    // An entry that is already gone counts as deleted, so the result is 0.
    if (fstatat(parent, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
        return 0;
    if (S_ISREG(info.st_mode))
        return unlinkat(parent, name, 0) == 0 ? 0 : -1;
    if (!S_ISDIR(info.st_mode))
        return 0;
    int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return 0;
    DIR* dir = fdopendir(fd);
    if (!dir) {
        // The descriptor belongs to the stream only once fdopendir succeeds. Until then it must be
        // closed here; afterwards closedir does it.
        close(fd);
        return 0;
    }
    while (struct dirent* entry = readdir(dir)) {
        std::string entryName = entry->d_name;
        // Following "." or ".." would recurse into this directory again or climb out to its
        // parent. Results of the nested calls are dropped, so one entry that can't be deleted does
        // not stop the others.
        if (entryName != "." && entryName != "..")
            deleteAt(dirfd(dir), entryName.c_str());
    }
    closedir(dir);
    unlinkat(parent, name, AT_REMOVEDIR); // fails, and leaves it, when something stayed inside
    return 0;
}

} // namespace

std::string getCurrentPath() {
    return std::string();
}

std::string getWritePath() {
    return engine::FileUtils::sharedFileUtils()->getWritablePath();
}

std::string getRealPath(const char* name) {
    if (!name)
        return std::string();
    std::string full = writableCopy(name);
    return exists(full) ? full : std::string(name);
}

int isFileExist(const char* name) {
    if (!name)
        return -1;
    // The conditional covers the whole "or": either hit gives 0. The engine is asked only when
    // there is no writable copy, and a directory at the writable path counts as a hit.
    return exists(writableCopy(name)) || assetReadable(name) ? 0 : -1;
}

bool _abfileExist(const char* path) {
    return path && access(path, F_OK) == 0;
}

int removeFile(const char* path) {
    if (isFileExist(path) != 0)
        return -2;
    return remove(path) == 0 ? 0 : -1;
}

int createPack(const char* name) {
    if (!name)
        return -1;
    return mkdir(writableCopy(name).c_str(), 0777) == 0 ? 0 : -1;
}

int isPackExist(const char* name) {
    struct stat info;
    // lstat looks at the entry itself, so a symbolic link with a missing target still counts as
    // existing, which it would not with exists().
    return name && lstat(writableCopy(name).c_str(), &info) == 0 ? 0 : -1;
}

int removePack(const char* name) {
    if (isPackExist(name) != 0)
        return -1;
    _andriod_DelPack(writableCopy(name).c_str());
    return 0;
}

int _andriod_DelPack(const char* path) {
    if (!path)
        return 0;
    // AT_FDCWD makes a relative path start at the working directory; an absolute path ignores it.
    return deleteAt(AT_FDCWD, path);
}

int save_file(const char* name, xbuf* buf, int mode) {
    if (!name || !buf)
        return -1;
    std::string full = writableCopy(name);
    const char* fileMode = nullptr;
    switch (mode) {
    case 0:
        if (exists(full))
            return -2;
        fileMode = "wbx"; // exclusive: a file made meanwhile is not replaced
        break;
    case 1:
        fileMode = "wb";
        break;
    case 2:
        fileMode = "ab+";
        break;
    default:
        return -1;
    }
    WriteOutcome outcome = writeFileBytes(full.c_str(), fileMode, buf->getData(), buf->getLen());
    // Catches a file that appeared after the exists() check and gives the same -2. errno has to be
    // read before another call can overwrite it.
    if (outcome == WriteOutcome::OpenFailed && mode == 0 && errno == EEXIST)
        return -2;
    return outcome == WriteOutcome::Written ? 0 : -3;
}

int save_file(const char* dir, const char* name, xbuf* buf) {
    if (!dir || !name || !buf)
        return -1;
    if (isPackExist(dir) != 0) {
        int status = createPack(dir);
        if (status != 0)
            return status;
    }
    // dir "pack" and name "a.txt" give "pack/a.txt", which the three-argument form with a mode
    // then places under the writable path.
    std::string inPack = std::string(dir) + "/" + name;
    return save_file(inPack.c_str(), buf, 1);
}

int read_file(const char* name, xbuf* buf) {
    if (!name || !buf)
        return -1;
    std::string full = writableCopy(name);
    if (!exists(full)) {
        full = name;
        if (!exists(full))
            return -2;
    }
    FILE* file = fopen(full.c_str(), "rb");
    if (!file)
        return -3;
    std::vector<unsigned char> chunk(kReadChunk); // this call's own: ciphers may run meanwhile
    size_t got;
    // Bytes are appended as they arrive, so after a -3 in mid-file buf still holds the part
    // already read.
    while ((got = fread(chunk.data(), 1, chunk.size(), file)) > 0)
        buf->writeString(chunk.data(), static_cast<int>(got));
    // Must be asked before fclose, after which the stream may not be used. fread returns 0 both at
    // the end and on an error, and only this tells them apart.
    bool failed = ferror(file) != 0; // a directory opens, then fails to read
    fclose(file);
    return failed ? -3 : 0;
}

std::string getFileMd5(const char* path, int& err) {
    // Failure is assumed first, so the early returns need not set err; it becomes 0 only once the
    // data has been read.
    err = -1;
    if (!path)
        return std::string();
    std::string full = writableCopy(path);
    std::string data;
    if (!engine::FileUtils::sharedFileUtils()->getFileData(exists(full) ? full : std::string(path), data))
        return std::string();
    MD5 md5;
    md5.update(data.data(), static_cast<unsigned int>(data.size()));
    err = 0;
    return md5.toString();
}

std::string getFileMd5(const char* path, int length, int& err) {
    std::string digest = getFileMd5(path, err);
    // Equal parts are cut from both ends of the 32 characters: length 16 starts at (32 - 16) / 2 =
    // 8, length 8 at 12. Other lengths return the full digest.
    if (err == 0 && (length == 8 || length == 16))
        return digest.substr(static_cast<size_t>((32 - length) / 2), static_cast<size_t>(length));
    return digest;
}

std::string _fliterPath(const char* path, const char* newSuffix) {
    if (!path || !newSuffix)
        return std::string();
    static const char* const kSuffixes[] = {".png", ".jpg", ".pvr.ccz", ".plist", ".lua"};
    std::string result = path;
    size_t slash = result.rfind('/');
    size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    for (const char* suffix : kSuffixes) {
        std::string wanted = suffix;
        size_t at = result.rfind(wanted);
        // Being past nameStart keeps directory names and bare suffixes intact: "ui/a.png" has
        // nameStart 4 and a match at 5, so it changes, while "ui.png/a" and "ui/.png" do not.
        if (at != std::string::npos && at > nameStart) {
            result.replace(at, wanted.size(), newSuffix);
            break;
        }
    }
    return result;
}

std::string _suffixPath(const char* path) {
    if (!path)
        return std::string();
    std::string text = path;
    size_t slash = text.rfind('/');
    // "ui/a.png" gives "a.png"; a path ending in "/" gives an empty string.
    return slash == std::string::npos ? text : text.substr(slash + 1);
}

} // namespace VELD
