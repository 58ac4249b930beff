// Helpers shared by the unit tests: a captured engine log and a temporary directory.
#pragma once

#include "engine/base/Log.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace test {

// Collects engine log lines while alive.
class LogCapture {
public:
    LogCapture() {
        lines().clear();
        engine::setLogSink(&LogCapture::sink);
    }
    ~LogCapture() { engine::setLogSink(nullptr); }

    std::vector<std::string> all() const {
        std::lock_guard<std::mutex> lock(mutex());
        return lines();
    }
    size_t count(const std::string& prefix) const {
        size_t n = 0;
        for (const std::string& line : all())
            if (line.compare(0, prefix.size(), prefix) == 0)
                ++n;
        return n;
    }

private:
    static void sink(std::string_view line) {
        std::lock_guard<std::mutex> lock(mutex());
        lines().emplace_back(line);
    }
    static std::vector<std::string>& lines() {
        static std::vector<std::string> captured;
        return captured;
    }
    static std::mutex& mutex() {
        static std::mutex m; // guards lines()
        return m;
    }
};

class TempDir {
public:
    TempDir() {
        char pattern[] = "/tmp/veld-test-XXXXXX";
        m_path = mkdtemp(pattern);
        m_path += "/";
    }
    ~TempDir() { std::system(("rm -rf '" + m_path + "'").c_str()); }
    const std::string& path() const { return m_path; }
    std::string write(const std::string& name, const std::string& text) const {
        std::string full = m_path + name;
        size_t slash = full.rfind('/');
        std::system(("mkdir -p '" + full.substr(0, slash) + "'").c_str());
        std::ofstream(full, std::ios::binary) << text;
        return full;
    }

private:
    std::string m_path;
};

// Files that are not regular files, made in an existing directory: "fifo", a FIFO without a
// writer or reader (a plain open waits for one for ever), "directory" and "dangling", a link to
// nothing; paths() adds /dev/zero, whose reading never ends. While one lives, a process that
// blocks on them is ended by an alarm after 20 s, so that a regression fails instead of hanging.
class SpecialFiles {
public:
    explicit SpecialFiles(const std::string& directory)
        : fifo(directory + "fifo"), dir(directory + "directory"), dangling(directory + "dangling") {
        mkfifo(fifo.c_str(), 0600);
        mkdir(dir.c_str(), 0700);
        if (symlink((directory + "nowhere").c_str(), dangling.c_str()) != 0)
            dangling.clear();
        alarm(20);
    }
    ~SpecialFiles() { alarm(0); }
    SpecialFiles(const SpecialFiles&) = delete;
    SpecialFiles& operator=(const SpecialFiles&) = delete;
    std::vector<std::string> paths() const { return {"/dev/zero", fifo, dir, dangling}; }

    std::string fifo, dir, dangling;
};

// The whole file, or "" when it cannot be read.
inline std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Whether anything (a dangling symbolic link too) is at path.
inline bool exists(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

// While alive, writes past the limit fail (EFBIG) the way they do on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        m_oldSignal = signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        struct rlimit limit = m_old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_old);
        signal(SIGXFSZ, m_oldSignal);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    struct rlimit m_old;
    void (*m_oldSignal)(int);
};

} // namespace test
