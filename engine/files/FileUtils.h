// Where files are: the packaged assets (the resource root) and the writable directory.
// Every member is safe to call from any thread.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>

namespace engine {

// Opens path like fopen with mode ("r", "w" or "a", with "b", "+" or "x" for exclusive creation),
// but only when it is a regular file (links followed) or, for writing, missing: anything else is
// refused without waiting, where a plain open would block for ever on a FIFO without a writer (or
// reader) and a read of a device such as /dev/zero would never end. Null, with errno set (EINVAL
// for a file that is not regular), when the file is refused or cannot be opened.
FILE* openRegularFile(const std::string& path, const char* mode);
// Whether path (links followed) is a regular file; answered from its status, nothing is opened.
bool isRegularFile(const std::string& path);
// Replaces the file at path with one holding exactly the len bytes: they go to a new file in the
// same directory, which is then renamed over path, so that a reader at any moment finds the old
// file whole or the new one whole, never a part. A link at path is followed (the file it names is
// replaced) and the old file's permissions are kept. exclusive: only when nothing is at path yet,
// also at the last moment. False, with the old file as it was and nothing left behind, when path
// names something other than a regular file, when the new file cannot be made or written whole, and
// (errno EEXIST) when exclusive finds something there.
bool replaceFile(const std::string& path, const void* data, size_t len, bool exclusive);

class FileUtils {
public:
    static FileUtils* sharedFileUtils();

    // The packaged assets; relative names are looked up under it.
    void setResourceRoot(const std::string& directory);
    std::string getResourceRoot() const;
    // Absolute names as given; relative ones under the resource root.
    std::string fullPathForFilename(const std::string& name) const;

    // Reads the whole file; false (and data empty) when it cannot be read or is not a regular file.
    bool getFileData(const std::string& name, std::string& data) const;
    // Whether name is a regular file; nothing is opened.
    bool isFileExist(const std::string& name) const;

    // Always ends with "/".
    void setWritablePath(const std::string& directory);
    std::string getWritablePath() const;

private:
    FileUtils();
    mutable std::mutex m_lock; // guards m_resourceRoot and m_writablePath
    std::string m_resourceRoot;
    std::string m_writablePath;
};

} // namespace engine
