/*
 * Resolves file names against a resource root and reads whole files into strings. Both directories
 * start as the working directory and are stored with a trailing slash, so a path is made by plain
 * concatenation. The lock covers only access to the two strings, never file input.
 */
#include "engine/files/FileUtils.h"

#include <cstdio>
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
} // namespace

FileUtils* FileUtils::sharedFileUtils() {
    // Initialised once even when threads race for it, and never deleted, so it stays usable during
    // static destruction.
    static FileUtils* utils = new FileUtils;
    return utils;
}

// The writable path copies the resource root, so m_resourceRoot must stay declared before
// m_writablePath.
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
    // getResourceRoot takes m_lock itself, and the mutex is not recursive, so callers must not
    // hold it.
    return getResourceRoot() + name;
}

bool FileUtils::getFileData(const std::string& name, std::string& data) const {
    data.clear();
    if (name.empty())
        return false;
    FILE* file = fopen(fullPathForFilename(name).c_str(), "rb");
    if (!file)
        return false;
    struct stat info;
    // Opening a directory for reading can succeed, so the type is checked, on the open file
    // itself.
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
        fclose(file);
        return false;
    }
    // Only a size hint; the loop reads until fread returns nothing.
    data.reserve(static_cast<size_t>(info.st_size));
    char chunk[65536];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, file)) > 0)
        data.append(chunk, got);
    // fread returns 0 both at the end and on an error; only ferror tells them apart.
    bool ok = !ferror(file);
    fclose(file);
    if (!ok)
        data.clear();
    return ok;
}

bool FileUtils::isFileExist(const std::string& name) const {
    struct stat info;
    return !name.empty() && stat(fullPathForFilename(name).c_str(), &info) == 0 && S_ISREG(info.st_mode);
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
