// Where files are: the packaged assets (the resource root) and the writable directory.
// Every member is safe to call from any thread.
#pragma once

#include <mutex>
#include <string>

namespace engine {

class FileUtils {
public:
    static FileUtils* sharedFileUtils();

    // The packaged assets; relative names are looked up under it.
    void setResourceRoot(const std::string& directory);
    std::string getResourceRoot() const;
    // Absolute names as given; relative ones under the resource root.
    std::string fullPathForFilename(const std::string& name) const;

    // Reads the whole file; false (and data empty) when it cannot be read.
    bool getFileData(const std::string& name, std::string& data) const;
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
