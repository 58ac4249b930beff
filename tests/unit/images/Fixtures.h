// The fixture files of the image and sprite tests, written once per test program into a temporary
// directory by make_fixtures.py (Python's standard library).
#pragma once

#include "../TestSupport.h"

#include <cstdlib>
#include <string>

namespace test {

inline const std::string& fixtureDir() {
    static TempDir* dir = [] {
        auto* made = new TempDir;
        std::string command = std::string("python3 '") + VELD_IMAGE_FIXTURES_SCRIPT + "' '" + made->path() + "'";
        if (std::system(command.c_str()) != 0)
            abort();
        return made;
    }();
    return dir->path();
}

inline std::string fixture(const std::string& name) {
    return fixtureDir() + name;
}

} // namespace test
