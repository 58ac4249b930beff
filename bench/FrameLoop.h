// The real frame loop at 24 frames per second for the benchmarks that load while it runs: the
// director's step, then a sleep to the next frame's start, with every step's duration recorded.
#pragma once

#include "engine/base/Director.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace bench {

struct FrameTimes {
    double worstMs = 0;
    double totalMs = 0;
    long frames = 0;
    long late = 0; // frames whose step ended after the next frame's start
};

// Steps until done() holds before a frame (at least one frame runs).
template <class Done> void runFramesUntil(engine::Director* director, Done done, FrameTimes& times) {
    using Clock = std::chrono::steady_clock;
    const auto frame = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 24));
    auto next = Clock::now();
    bool first = true;
    while (first || !done()) {
        first = false;
        auto start = Clock::now();
        director->mainLoop();
        double step = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        times.worstMs = std::max(times.worstMs, step);
        times.totalMs += step;
        ++times.frames;
        next += frame;
        if (Clock::now() > next)
            ++times.late;
        std::this_thread::sleep_until(next);
    }
}

} // namespace bench
