// Output that a pipe can follow: standard output flushed at every line, standard error at once.
// Every command-line program of the project calls this first.
#pragma once

#include <cstdio>

namespace veld_tools {

inline void makeOutputFollowable() {
    setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    setvbuf(stderr, nullptr, _IONBF, 0);
}

} // namespace veld_tools
