// Helpers shared by the unit tests: a captured engine log and a temporary directory.
#pragma once

#include "engine/base/Log.h"

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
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
    static void sink(const std::string& line) {
        std::lock_guard<std::mutex> lock(mutex());
        lines().push_back(line);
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

} // namespace test
