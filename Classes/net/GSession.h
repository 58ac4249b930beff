// TCP sessions to game servers and the network thread that polls them.
//
// A GSession is one connection as scripts see it: a socket, a receive and a send cache, five
// script handlers and five pending-event flags. The network thread moves bytes between the
// sockets and the caches and only raises flags; once per frame the GL thread delivers the raised
// events to the handlers (GSessionManager::Run) through the installed GSessionEvents. Scripts cut
// packets off the receive cache. The session state machine is in GSession.cpp, the network
// thread in NetThread.cpp.
#pragma once

#include "buffer/xbuf.h"
#include "net/GSocket.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

struct pollfd;

namespace VELD {

class GSession;

// The session manager's lock: re-entrant, and fair to whoever waits for it. The network thread runs
// whole passes under it back to back while data arrives; with a plain mutex it would take the lock
// again before a waiting GL thread woke up, pass after pass. Threads that wait are counted, and the
// network thread lets them in before its next pass when its last pass took kPatience or more, or
// when they have waited that long behind shorter passes.
class SessionLock {
public:
    static constexpr std::chrono::milliseconds kPatience{1};

    void lock();
    void unlock();
    bool try_lock();
    bool heldByThisThread() const { return m_owner.load(std::memory_order_relaxed) == std::this_thread::get_id(); }

private:
    friend class GSession;
    friend class GSessionManager;
    // The network thread: its pass takes the lock without being counted as a waiter.
    void lockForPass();
    // The network thread, between passes, given how long its last pass took: returns at once, or
    // once no other thread waits for the lock.
    void letWaitersIn(std::chrono::steady_clock::duration lastPass) const;
    // Lets go of every level the calling thread holds (it must hold the lock) and returns the
    // count, which relock takes back, waiting its turn like any thread.
    int releaseAll();
    void relock(int levels);

    std::mutex m_mutex;
    std::atomic<std::thread::id> m_owner{};
    int m_depth = 0; // the owner's levels; touched by the owner only
    std::atomic<int> m_waiting{0};
    std::atomic<std::chrono::steady_clock::rep> m_waitingSince{0}; // when the first of the waiters began
};

// How sessions reach script handlers; the script binding installs it at registration. Each call
// names the handler to call (never 0); a null member drops its event. GL thread only.
struct GSessionEvents {
    // The connect and shutdown events: handler(session, 0).
    void (*connected)(int handler, GSession* session);
    void (*shutDown)(int handler, GSession* session);
    // The send event: handler(session, 0, bytes sent in total).
    void (*sent)(int handler, GSession* session, int bytesSent);
    // The receive event: handler(session, 0, receive cache). The cache is the network thread's
    // again once the call returns, so nothing may keep it.
    void (*received)(int handler, GSession* session, xbuf* receiveCache);
    // The else event: handler(session, else code).
    void (*failed)(int handler, GSession* session, int elseCode);
    // The session has been released: nothing may reach it any more, although a dispatch running
    // now keeps its memory until it ends.
    void (*released)(GSession* session);
};

class GSession {
public:
    enum Status { STATUS_OPEN = 0, STATUS_CLOSED = 1, STATUS_CONNECTING = 2 };
    // Handler and flag indexes, in dispatch order.
    enum Event { EVENT_CONN = 0, EVENT_SHUT = 1, EVENT_SEND = 2, EVENT_RECV = 3, EVENT_ELSE = 4, EVENT_COUNT = 5 };
    // Else codes.
    enum { ELSE_CONNECT_FAILED = 3, ELSE_NO_SOCKET = 4 };
    static constexpr int kPassBytes = 4096;
    static constexpr uint32_t kConnectTimeoutMs = 10000;

    // A closed session whose caches grow in the given KiB units; null when none could be allocated.
    static GSession* create(int recvUnit, int sendUnit);
    static void release(GSession* session);

    // Replaces the installed events (all null until then).
    static void setEvents(const GSessionEvents& events);

    GSession() = default;
    GSession(const GSession&) = delete;
    GSession& operator=(const GSession&) = delete;
    virtual ~GSession() = default;

    // 0 connecting, -1 no socket (else event, code 4), -2 the connect could not start (shutdown
    // event). A host name is looked up without the manager's lock: a caller that holds it (a
    // session handler, inside Run) lets go of it for the lookup, so the network thread goes on.
    int Connect(const char* host, int port);
    // Always 0: closes the socket and empties both caches.
    int Close();
    // Queues the first n bytes of b (n = -1: all of it; more than it holds: all of it).
    // 0 queued, -1 not open, -2 no buffer or n of 0 (or below -1).
    int SendMsg(xbuf* b, int n);
    // Queues the zero byte that separates packets, whatever the status.
    void SendOver();
    int getStatus() const;

    // which 0: the receive cache's unit; anything else: the send cache's.
    void setUnit(uint32_t kib, uint8_t which);
    // The largest packet, size code included, the session takes; 0 (the default) takes any that a
    // size code can announce. When the packet at the front of the receive cache announces more,
    // the network thread's next pass closes the session with its shutdown event and a log line,
    // instead of buffering what a corrupt size code announced (up to 270 MB).
    void setPacketLimit(uint32_t bytes);
    uint32_t getPacketLimit() const;
    void setOnConn(int handler) { m_handlers[EVENT_CONN] = handler; }
    void setOnShut(int handler) { m_handlers[EVENT_SHUT] = handler; }
    void setOnSend(int handler) { m_handlers[EVENT_SEND] = handler; }
    void setOnRecv(int handler) { m_handlers[EVENT_RECV] = handler; }
    void setOnElse(int handler) { m_handlers[EVENT_ELSE] = handler; }
    // -1 clears every handler, 0..4 that one; anything else nothing.
    void setUnReg(int index);
    void resetCache();

    // One network-thread step; the bytes received (> 0), 0, or -1 when the connection ended.
    // The caller holds the manager's lock.
    int Tick();
    // Delivers the raised events to their handlers. GL thread, manager's lock held.
    void run();

    // Read access for tests and tools; take the manager's lock around them.
    xbuf* getRecvCache() { return &m_recvCache; }
    xbuf* getSendCache() { return &m_sendCache; }
    int getBytesSent() const { return m_bytesSent; }
    int getBytesRecv() const { return m_bytesRecv; }
    int getElseCode() const { return m_elseCode; }
    bool isRaised(Event event) const { return m_flags[event]; }
    int getHandler(Event event) const { return m_handlers[event]; }
    GSocket& getSocket() { return m_socket; }

private:
    friend class GSessionManager;

    int _recvData();
    // With a packet limit set: closes the session (shutdown event, log line) and returns true when
    // the packet at the front of the receive cache announces more than the limit.
    bool _overPacketLimit();
    // The size, code included, of the first packet in the receive cache as toProtoPack finds it
    // (past the bytes it drops); 0 when the first bytes held do not tell.
    uint32_t _frontPacketSize();
    void _sendData();
    void _closeWith(Event event);
    void _callHandler(Event event);

    // Guarded by the manager's lock: status, socket, connect start, scratch, caches, totals,
    // else code, packet limit, flags and released. Handlers are touched by the GL thread only.
    int m_status = STATUS_CLOSED;
    GSocket m_socket;
    int64_t m_connectStart = 0;
    char m_scratch[kPassBytes];
    xbuf m_recvCache;
    xbuf m_sendCache;
    int m_bytesSent = 0;
    int m_bytesRecv = 0;
    int m_elseCode = 0;
    uint32_t m_packetLimit = 0;
    int m_handlers[EVENT_COUNT] = {};
    bool m_flags[EVENT_COUNT] = {};
    bool m_released = false; // released during a dispatch; destroyed when the dispatch ends
};

// Owns every session and the network thread. All members are static.
class GSessionManager {
public:
    // Logs "tcp thread mutex init ..." and starts the network thread; the thread-creation result.
    static int initNetThread();
    // Stops the network thread and waits for it to end (at most one pass); never from inside a
    // dispatch, whose lock the thread's pass would wait for.
    static void exitNetThread();

    static GSession* create();
    // Closes and destroys a listed session (later, when released during a dispatch); others are ignored.
    static void release(GSession* session);
    // One pass over every session; true when any of them received bytes.
    static bool Tick();
    // Delivers every session's raised events, in list order. GL thread, once per frame.
    static void Run();
    // Closes and destroys every session (shutdown).
    static void CleanUp();

    static size_t sessionCount();
    // The lock around the session list and the sessions; re-entrant, so that handlers called by
    // Run may call back into sessions.
    static SessionLock& mutex();
    // Ends the network thread's wait early (bytes queued, a connect started).
    static void wake();

private:
    // The listed sessions, in creation order; the caller holds the lock.
    static const std::vector<GSession*>& _sessions();
    // Ticks every session. Without interest: true when any of them received bytes. With it (the
    // network thread): true when any received or sent bytes, else false with the descriptors worth
    // waiting on listed. The caller holds the lock.
    static bool _pass(std::vector<pollfd>* interest);
    // Closes a session taken off the list and destroys it, or keeps it until the dispatch ends.
    static void _destroy(GSession* session);
    static void* _threadMain(void*);
};

} // namespace VELD
