// The network thread: passes over every session under the manager's lock, which it hands to a
// waiting thread between passes, and between passes without receipt a wait of at most 33 ms that a
// socket or a script's request ends early.
#include "net/GSession.h"

#include "engine/base/Log.h"

#include <atomic>
#include <chrono>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace VELD {

namespace {

constexpr int kIdleWaitMs = 33;

// Start and stop run on the GL thread; the thread reads only the exit flag and the descriptor.
struct ThreadState {
    pthread_t thread;
    bool running = false; // GL thread only
    std::atomic<bool> exitRequested{false};
    const int wakeDescriptor = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC); // never closed
};

ThreadState& threadState() {
    static ThreadState* state = new ThreadState; // never destroyed, like the manager's lock
    return *state;
}

// The eventfd counter only says "something happened"; a full counter or an empty one at a read
// changes nothing, so the results are not needed.
void signalDescriptor(int descriptor) {
    uint64_t one = 1;
    if (write(descriptor, &one, sizeof one) < 0) {
    }
}

void drainDescriptor(int descriptor) {
    uint64_t count;
    if (read(descriptor, &count, sizeof count) < 0) {
    }
}

} // namespace

void GSessionManager::wake() {
    signalDescriptor(threadState().wakeDescriptor);
}

int GSessionManager::initNetThread() {
    engine::log("tcp thread mutex init ...");
    ThreadState& state = threadState();
    if (state.running)
        return 0;
    state.exitRequested.store(false);
    int result = pthread_create(&state.thread, nullptr, &GSessionManager::_threadMain, nullptr);
    state.running = result == 0;
    return result;
}

void GSessionManager::exitNetThread() {
    ThreadState& state = threadState();
    if (!state.running)
        return;
    state.exitRequested.store(true);
    wake();
    // Joined, so that nothing the thread uses (the log among them) is torn down under it at exit.
    pthread_join(state.thread, nullptr);
    state.running = false;
}

void* GSessionManager::_threadMain(void*) {
    ThreadState& state = threadState();
    pthread_setname_np(pthread_self(), "veld-net"); // as debuggers and profilers list it
    engine::log("tcp thread is running ...");
    std::vector<pollfd> interest;
    SessionLock& lock = mutex();
    std::chrono::steady_clock::duration lastPass{};
    do {
        // A thread waiting for the lock (the GL thread with a frame to deliver) goes first.
        lock.letWaitersIn(lastPass);
        bool moved;
        {
            lock.lockForPass();
            std::lock_guard<SessionLock> held(lock, std::adopt_lock);
            const auto start = std::chrono::steady_clock::now();
            moved = _pass(&interest);
            lastPass = std::chrono::steady_clock::now() - start;
        }
        // Bytes moved: the next pass follows at once. Data is arriving, or a send went through and
        // the wait would end at once anyway, on the socket that can take more.
        if (moved)
            continue;
        // Idle: wait up to 33 ms, less when a socket becomes readable, a connect completes, a
        // stuck send can go on, or a script queues bytes or starts a connect.
        interest.push_back({state.wakeDescriptor, POLLIN, 0});
        if (poll(interest.data(), interest.size(), kIdleWaitMs) > 0 && interest.back().revents)
            drainDescriptor(state.wakeDescriptor);
    } while (!state.exitRequested.load());
    engine::log("tcp thread is dealloc ...");
    return nullptr;
}

bool GSessionManager::_pass(std::vector<pollfd>* interest) {
    bool received = false, sent = false;
    for (GSession* session : _sessions()) {
        const int sentBefore = session->m_bytesSent;
        if (session->Tick() > 0)
            received = true;
        if (session->m_bytesSent != sentBefore)
            sent = true;
    }
    if (!interest)
        return received;
    interest->clear();
    if (received || sent)
        return true; // no wait follows
    for (GSession* session : _sessions()) {
        short events = 0;
        if (session->m_status == GSession::STATUS_CONNECTING)
            events = POLLOUT | POLLPRI;
        else if (session->m_status == GSession::STATUS_OPEN)
            events = static_cast<short>(POLLIN | (session->m_sendCache.getLen() > 0 ? POLLOUT : 0));
        if (events)
            interest->push_back({session->m_socket.getSocket(), events, 0});
    }
    return false;
}

bool GSessionManager::Tick() {
    std::lock_guard<SessionLock> lock(mutex());
    return _pass(nullptr);
}

} // namespace VELD
