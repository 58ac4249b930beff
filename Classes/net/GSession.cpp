#include "net/GSession.h"

#include "buffer/ProtoPack.h"
#include "clock/Clock.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <new>
#include <sys/socket.h>

namespace VELD {

namespace {

// Never destroyed: a host that does not stop the network thread leaves it running at exit, and
// every pass takes this lock.
struct ManagerState {
    SessionLock lock;                // guards every field below and every listed session
    std::vector<GSession*> sessions; // creation order
    std::vector<GSession*> releasedDuringDispatch;
    int dispatchDepth = 0;
    // What each dispatch level goes through: a copy of the list as it began, since handlers may
    // create and release sessions. Kept from frame to frame, so that a dispatch allocates nothing;
    // a deque, so that a deeper level added during a dispatch moves no level's list.
    std::deque<std::vector<GSession*>> dispatchLists;
};

ManagerState& manager() {
    static ManagerState* state = new ManagerState;
    return *state;
}

GSessionEvents g_events = {}; // GL thread only

} // namespace

// --- SessionLock ---

void SessionLock::lock() {
    if (try_lock())
        return;
    // Counted only while it really waits, so that a thread taking a free lock again and again
    // does not hold the network thread back.
    if (m_waiting.fetch_add(1) == 0)
        m_waitingSince.store(std::chrono::steady_clock::now().time_since_epoch().count());
    m_mutex.lock();
    m_waiting.fetch_sub(1);
    m_owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
    m_depth = 1;
}

void SessionLock::lockForPass() {
    m_mutex.lock();
    m_owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
    m_depth = 1;
}

bool SessionLock::try_lock() {
    if (heldByThisThread()) {
        ++m_depth;
        return true;
    }
    if (!m_mutex.try_lock())
        return false;
    m_owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
    m_depth = 1;
    return true;
}

void SessionLock::unlock() {
    if (--m_depth > 0)
        return;
    m_owner.store(std::thread::id(), std::memory_order_relaxed);
    m_mutex.unlock();
}

void SessionLock::letWaitersIn(std::chrono::steady_clock::duration lastPass) const {
    if (m_waiting.load() == 0)
        return;
    // Handing over costs the waiter's wake-up: little after a long pass, but after every short one
    // it would cut the network thread's throughput to the waiter's pace; a waiter behind short
    // passes goes first once it has waited kPatience.
    const auto waited = std::chrono::steady_clock::now().time_since_epoch() -
                        std::chrono::steady_clock::duration(m_waitingSince.load());
    if (lastPass < kPatience && waited < kPatience)
        return;
    while (m_waiting.load() > 0)
        std::this_thread::yield();
}

int SessionLock::releaseAll() {
    const int levels = m_depth;
    m_depth = 1;
    unlock();
    return levels;
}

void SessionLock::relock(int levels) {
    lock();
    m_depth = levels;
}

// --- GSession ---

void GSession::setEvents(const GSessionEvents& events) {
    g_events = events;
}

GSession* GSession::create(int recvUnit, int sendUnit) {
    GSession* session = GSessionManager::create();
    if (session) {
        // A negative unit from a script would be a unit of 4 TiB: no growth would ever succeed.
        session->setUnit(static_cast<uint32_t>(std::max(recvUnit, 0)), 0);
        session->setUnit(static_cast<uint32_t>(std::max(sendUnit, 0)), 1);
    }
    return session;
}

void GSession::release(GSession* session) {
    GSessionManager::release(session);
}

int GSession::Connect(const char* host, int port) {
    sockaddr_in address;
    bool resolved;
    SessionLock& manager = GSessionManager::mutex();
    if (GSocket::needsLookup(host) && manager.heldByThisThread()) {
        // A lookup may take seconds: the network thread must not wait for it. The caller finds the
        // sessions as the network thread left them when the lock comes back.
        const int levels = manager.releaseAll();
        resolved = GSocket::resolve(host, port, &address);
        manager.relock(levels);
    } else {
        resolved = GSocket::resolve(host, port, &address);
    }
    std::lock_guard<SessionLock> lock(manager);
    // A socket left open by an earlier Connect would otherwise be lost with its descriptor.
    m_socket.Close();
    m_status = STATUS_CLOSED;
    if (!m_socket.Initialized()) {
        m_elseCode = ELSE_NO_SOCKET;
        m_flags[EVENT_ELSE] = true;
        return -1;
    }
    if (!resolved || !m_socket.Connect(address)) {
        m_flags[EVENT_SHUT] = true;
        return -2;
    }
    m_connectStart = getSysTick();
    m_status = STATUS_CONNECTING;
    GSessionManager::wake();
    return 0;
}

int GSession::Close() {
    std::lock_guard<SessionLock> lock(GSessionManager::mutex());
    m_status = STATUS_CLOSED;
    m_socket.Close();
    resetCache();
    return 0;
}

int GSession::SendMsg(xbuf* b, int n) {
    std::lock_guard<SessionLock> lock(GSessionManager::mutex());
    if (m_status != STATUS_OPEN)
        return -1;
    if (!b || n == 0 || n < -1)
        return -2;
    uint32_t count = n == -1 ? b->getLen() : std::min(static_cast<uint32_t>(n), b->getLen());
    if (count > 0)
        m_sendCache.writeData(b->getData(), count);
    GSessionManager::wake();
    return 0;
}

void GSession::SendOver() {
    std::lock_guard<SessionLock> lock(GSessionManager::mutex());
    m_sendCache.writeInt8(0);
    GSessionManager::wake();
}

int GSession::getStatus() const {
    std::lock_guard<SessionLock> lock(GSessionManager::mutex());
    return m_status;
}

void GSession::setUnit(uint32_t kib, uint8_t which) {
    std::lock_guard<SessionLock> lock(GSessionManager::mutex());
    (which == 0 ? m_recvCache : m_sendCache).setUnit(kib);
}

void GSession::setPacketLimit(uint32_t bytes) {
    std::lock_guard<SessionLock> lock(GSessionManager::mutex());
    m_packetLimit = bytes;
}

uint32_t GSession::getPacketLimit() const {
    std::lock_guard<SessionLock> lock(GSessionManager::mutex());
    return m_packetLimit;
}

void GSession::setUnReg(int index) {
    if (index == -1)
        std::fill(m_handlers, m_handlers + EVENT_COUNT, 0);
    else if (index >= 0 && index < EVENT_COUNT)
        m_handlers[index] = 0;
}

void GSession::resetCache() {
    std::lock_guard<SessionLock> lock(GSessionManager::mutex());
    m_recvCache.resetBuf();
    m_sendCache.resetBuf();
}

void GSession::_closeWith(Event event) {
    Close();
    m_flags[event] = true;
}

int GSession::Tick() {
    switch (m_status) {
    case STATUS_OPEN: {
        int received = _recvData();
        // Every pass, not only on receipt: the packet at the front changes as the script cuts.
        if (received >= 0 && _overPacketLimit())
            return -1;
        _sendData();
        return received;
    }
    case STATUS_CONNECTING: {
        // Ticks are compared by wrapping 32-bit subtraction, so that a connect begun just before
        // the tick's sign changes does not look billions of milliseconds old.
        uint32_t elapsed = static_cast<uint32_t>(getSysTick()) - static_cast<uint32_t>(m_connectStart);
        if (m_socket.HasExpert() || elapsed > kConnectTimeoutMs) {
            Close();
            m_elseCode = ELSE_CONNECT_FAILED;
            m_flags[EVENT_ELSE] = true;
            return -1;
        }
        if (!m_socket.CanWrite())
            return 0;
        int error = 0;
        socklen_t size = sizeof error;
        if (getsockopt(m_socket.getSocket(), SOL_SOCKET, SO_ERROR, &error, &size) != 0)
            return -1; // tried again on the next pass
        if (error != 0) {
            _closeWith(EVENT_SHUT);
            return -1;
        }
        m_status = STATUS_OPEN;
        m_flags[EVENT_CONN] = true;
        return 0;
    }
    default:
        return 0;
    }
}

int GSession::_recvData() {
    int received = m_socket.RecvMsg(m_scratch, kPassBytes);
    if (received == 0)
        return 0;
    if (received < 0) {
        _closeWith(EVENT_SHUT);
        return -1;
    }
    m_recvCache.writeData(reinterpret_cast<const uint8_t*>(m_scratch), static_cast<uint32_t>(received));
    m_bytesRecv = static_cast<int>(static_cast<uint32_t>(m_bytesRecv) + static_cast<uint32_t>(received));
    m_flags[EVENT_RECV] = true;
    return received;
}

bool GSession::_overPacketLimit() {
    if (m_packetLimit == 0 || m_recvCache.getLen() == 0)
        return false;
    const uint32_t announced = _frontPacketSize();
    if (announced <= m_packetLimit)
        return false;
    engine::log("GSession: a packet of %u bytes is above the packet limit of %u bytes; the session is closed",
                announced, m_packetLimit);
    _closeWith(EVENT_SHUT);
    return true;
}

uint32_t GSession::_frontPacketSize() {
    // Enough for the separators and stray bytes that usually come before a packet; past them the
    // next receipt looks again, once the script has cut what came first.
    uint8_t front[64];
    const uint32_t held = std::min<uint32_t>(sizeof front, m_recvCache.getLen());
    m_recvCache.copyData(front, held);
    for (uint32_t at = 0; at < held; ++at) {
        uint32_t codeLength;
        const uint32_t size = ProtoPack::bytesToSize(front + at, held - at, codeLength);
        if (at + codeLength > held)
            return 0; // the code is not all there yet
        if (size >= ProtoPack::kHeadSize)
            return size + codeLength;
    }
    return 0;
}

void GSession::_sendData() {
    uint32_t pending = m_sendCache.getLen();
    if (pending == 0)
        return;
    uint32_t count = std::min(pending, static_cast<uint32_t>(kPassBytes));
    m_sendCache.copyData(reinterpret_cast<uint8_t*>(m_scratch), count);
    int sent = m_socket.SendMsg(m_scratch, static_cast<int>(count));
    if (sent == 0)
        return;
    if (sent < 0) {
        _closeWith(EVENT_SHUT);
        return;
    }
    m_sendCache.destoryData(static_cast<uint32_t>(sent));
    m_bytesSent = static_cast<int>(static_cast<uint32_t>(m_bytesSent) + static_cast<uint32_t>(sent));
    m_flags[EVENT_SEND] = true;
}

void GSession::run() {
    for (int i = 0; i < EVENT_COUNT; ++i) {
        if (!m_flags[i])
            continue;
        m_flags[i] = false;
        if (m_handlers[i])
            _callHandler(static_cast<Event>(i));
        if (m_released)
            return; // released by its own handler: no further events
    }
}

void GSession::_callHandler(Event event) {
    const int handler = m_handlers[event];
    switch (event) {
    case EVENT_CONN:
        if (g_events.connected)
            g_events.connected(handler, this);
        break;
    case EVENT_SHUT:
        if (g_events.shutDown)
            g_events.shutDown(handler, this);
        break;
    case EVENT_SEND:
        if (g_events.sent)
            g_events.sent(handler, this, m_bytesSent);
        break;
    case EVENT_RECV:
        if (g_events.received)
            g_events.received(handler, this, &m_recvCache);
        break;
    default:
        if (g_events.failed)
            g_events.failed(handler, this, m_elseCode);
        break;
    }
}

// --- GSessionManager ---

SessionLock& GSessionManager::mutex() {
    return manager().lock;
}

const std::vector<GSession*>& GSessionManager::_sessions() {
    return manager().sessions;
}

GSession* GSessionManager::create() {
    ManagerState& state = manager();
    std::lock_guard<SessionLock> lock(state.lock);
    GSession* session = new (std::nothrow) GSession;
    if (!session)
        return nullptr;
    state.sessions.push_back(session);
    return session;
}

void GSessionManager::_destroy(GSession* session) {
    ManagerState& state = manager();
    if (g_events.released)
        g_events.released(session); // scripts are refused from now on, even during a dispatch
    if (state.dispatchDepth > 0) {
        session->Close();
        session->m_released = true;
        state.releasedDuringDispatch.push_back(session);
        return;
    }
    if (session->m_status == GSession::STATUS_OPEN)
        session->Close();
    delete session;
}

void GSessionManager::release(GSession* session) {
    ManagerState& state = manager();
    std::lock_guard<SessionLock> lock(state.lock);
    auto found = std::find(state.sessions.begin(), state.sessions.end(), session);
    if (found == state.sessions.end())
        return;
    state.sessions.erase(found);
    _destroy(session);
}

void GSessionManager::Run() {
    ManagerState& state = manager();
    std::lock_guard<SessionLock> lock(state.lock);
    ++state.dispatchDepth;
    if (state.dispatchLists.size() < static_cast<size_t>(state.dispatchDepth))
        state.dispatchLists.emplace_back();
    // The sessions released by handlers stay allocated until the outermost dispatch ends.
    std::vector<GSession*>& dispatching = state.dispatchLists[state.dispatchDepth - 1];
    dispatching.assign(state.sessions.begin(), state.sessions.end());
    for (GSession* session : dispatching)
        if (!session->m_released)
            session->run();
    if (--state.dispatchDepth == 0) {
        for (GSession* session : state.releasedDuringDispatch)
            delete session;
        state.releasedDuringDispatch.clear();
    }
}

void GSessionManager::CleanUp() {
    ManagerState& state = manager();
    std::lock_guard<SessionLock> lock(state.lock);
    std::vector<GSession*> sessions;
    sessions.swap(state.sessions);
    for (GSession* session : sessions)
        _destroy(session);
}

size_t GSessionManager::sessionCount() {
    ManagerState& state = manager();
    std::lock_guard<SessionLock> lock(state.lock);
    return state.sessions.size();
}

} // namespace VELD
