#include "engine/files/FileUtils.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace {
std::string withSlash(std::string directory) {
    if (directory.empty() || directory.back() != '/')
        directory.push_back('/');
    return directory;
}

std::string currentDirectory() {
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string(".");
}

std::atomic<unsigned> g_siblingCount{0};

// A new, empty file in the directory of target, made exclusively: ".<name>.new-<pid>-<n>". The
// descriptor (its path in sibling), or -1.
int createSibling(const std::string& target, std::string& sibling) {
    const size_t slash = target.rfind('/');
    const std::string directory = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    // Cut, so that the sibling's name stays within the longest name a directory takes.
    const std::string name = target.substr(slash == std::string::npos ? 0 : slash + 1, 100);
    for (int attempt = 0; attempt < 16; ++attempt) {
        sibling = directory + "." + name + ".new-" + std::to_string(getpid()) + "-" + std::to_string(g_siblingCount++);
        int fd = open(sibling.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

bool writeAll(int fd, const void* data, size_t len) {
    const char* bytes = static_cast<const char*>(data);
    while (bytes && len > 0) {
        ssize_t written = write(fd, bytes, len);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        len -= static_cast<size_t>(written);
    }
    return true;
}

// Puts the finished sibling at target without replacing anything there: a hard link fails when a
// file appeared meanwhile. File systems without hard links get a rename after a last look.
bool linkInPlace(const std::string& sibling, const std::string& target) {
    if (link(sibling.c_str(), target.c_str()) == 0) {
        unlink(sibling.c_str());
        return true;
    }
    struct stat info;
    if (errno == EEXIST || lstat(target.c_str(), &info) == 0) {
        errno = EEXIST;
        return false;
    }
    return rename(sibling.c_str(), target.c_str()) == 0;
}
} // namespace

FILE* openRegularFile(const std::string& path, const char* mode) {
    int flags;
    switch (mode[0]) {
    case 'r':
        flags = 0;
        break;
    case 'w':
        flags = O_CREAT | O_TRUNC;
        break;
    case 'a':
        flags = O_CREAT | O_APPEND;
        break;
    default:
        errno = EINVAL;
        return nullptr;
    }
    const bool update = strchr(mode, '+') != nullptr;
    flags |= update ? O_RDWR : mode[0] == 'r' ? O_RDONLY : O_WRONLY;
    if (strchr(mode, 'x'))
        flags |= O_EXCL;
    // A special file is refused before it is opened: opening some devices already does something.
    struct stat info;
    if (stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        errno = (flags & O_EXCL) ? EEXIST : EINVAL;
        return nullptr;
    }
    // Non-blocking, in case a FIFO takes the name's place meanwhile.
    int fd = open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0)
        return nullptr;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        errno = EINVAL;
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    const char* streamMode = mode[0] == 'r'   ? (update ? "r+" : "r")
                             : mode[0] == 'w' ? (update ? "w+" : "w")
                                              : (update ? "a+" : "a");
    FILE* file = fdopen(fd, streamMode);
    if (!file) {
        int error = errno;
        close(fd);
        errno = error;
    }
    return file;
}

bool isRegularFile(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool replaceFile(const std::string& path, const void* data, size_t len, bool exclusive) {
    std::string target = path;
    struct stat info;
    const bool present = lstat(path.c_str(), &info) == 0;
    if (present && exclusive) {
        errno = EEXIST;
        return false;
    }
    if (present && S_ISLNK(info.st_mode)) {
        char* resolved = realpath(path.c_str(), nullptr); // null for a dangling link
        if (!resolved)
            return false;
        target = resolved;
        free(resolved);
        if (stat(target.c_str(), &info) != 0)
            return false;
    }
    if (present && !S_ISREG(info.st_mode)) {
        errno = EINVAL;
        return false;
    }
    std::string sibling;
    int fd = createSibling(target, sibling);
    if (fd < 0)
        return false;
    if (present)
        fchmod(fd, info.st_mode & 07777);
    bool ok = writeAll(fd, data, len);
    ok = close(fd) == 0 && ok;
    if (ok)
        ok = exclusive ? linkInPlace(sibling, target) : rename(sibling.c_str(), target.c_str()) == 0;
    if (!ok) {
        int error = errno;
        unlink(sibling.c_str()); // nothing when it is already in place
        errno = error;
    }
    return ok;
}

FileUtils* FileUtils::sharedFileUtils() {
    static FileUtils* utils = new FileUtils;
    return utils;
}

FileUtils::FileUtils() : m_resourceRoot(withSlash(currentDirectory())), m_writablePath(m_resourceRoot) {}

void FileUtils::setResourceRoot(const std::string& directory) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_resourceRoot = withSlash(directory);
}

std::string FileUtils::getResourceRoot() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_resourceRoot;
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (!name.empty() && name[0] == '/')
        return name;
    return getResourceRoot() + name;
}

bool FileUtils::getFileData(const std::string& name, std::string& data) const {
    data.clear();
    if (name.empty())
        return false;
    FILE* file = openRegularFile(fullPathForFilename(name), "rb");
    if (!file)
        return false;
    struct stat info;
    if (fstat(fileno(file), &info) == 0)
        data.reserve(static_cast<size_t>(info.st_size));
    char chunk[65536];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, file)) > 0)
        data.append(chunk, got);
    bool ok = !ferror(file);
    fclose(file);
    if (!ok)
        data.clear();
    return ok;
}

bool FileUtils::isFileExist(const std::string& name) const {
    return !name.empty() && isRegularFile(fullPathForFilename(name));
}

void FileUtils::setWritablePath(const std::string& directory) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_writablePath = withSlash(directory);
}

std::string FileUtils::getWritablePath() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_writablePath;
}

} // namespace engine
