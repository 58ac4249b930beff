// Helpers for the network tests: bounded waits for other threads and a Lua state with the
// runtime's modules, for tests that call sessions and the HTTP sender the way scripts do.
#pragma once

#include "../unit/ScriptTestSupport.h"

#include <chrono>
#include <string>
#include <thread>

namespace nettest {

// Calls step until cond holds, for at most ten seconds; the final answer of cond.
template <class Step, class Cond> bool stepUntil(Step step, Cond cond) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        step();
        if (cond())
            return true;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return cond();
}

template <class Cond> bool eventually(Cond cond) {
    return stepUntil([] {}, cond);
}

// The runtime's Lua host with every script module, and a few ways in.
// The runtime with every script module registered, driven from the tests (run, eval, number,
// object; see tests/unit/ScriptTestSupport.h).
using LuaHost = test::ScriptHost;

} // namespace nettest
