// Loopback peers for the network tests, benchmarks and load test: servers on 127.0.0.1 with
// ephemeral ports, each served by a thread of its own, and the packet framing they check.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace netpeer {

// --- Packet framing, written here independently of the runtime's own code ---

// The 1 to 4 byte size code; empty for a size that cannot be encoded.
std::string encodeSize(uint32_t size);
// A packet: size code of 8 + payload, the 8 head bytes, then fields (each a size code and bytes).
std::string buildPacket(uint8_t apId, uint8_t funcId, uint32_t usId, const std::vector<std::string>& fields);

struct Packet {
    uint8_t apId = 0, funcId = 0, fr = 0, dsize = 0;
    uint32_t usId = 0;
    std::vector<std::string> fields;
};

enum class Framing { Incomplete, Complete, Broken };
// Cuts one packet off the front of stream, skipping zero separator bytes. Broken: a size code
// that is no code, a packet shorter than its head, or fields that do not fill the payload.
Framing takePacket(std::string& stream, Packet* packet);

// --- Servers ---

// One accepted connection, as a behaviour sees it on the server thread.
struct Connection {
    size_t index = 0; // 0 for the first connection accepted, then 1, 2, ...
    std::string in;   // received and not yet consumed by the behaviour
    std::string out;  // queued for sending
    bool reading = true;
    bool closeWhenSent = false; // an orderly close once out is sent
    bool reset = false;         // close at once with a reset
    int fd = -1;
    size_t echoed = 0; // free for the behaviour's own counting
    long client = -1;  // who the client said it is, for behaviours that ask
};

class Peer;

// Called on the server thread.
struct Behaviour {
    std::function<void(Peer&, Connection&)> onAccept;
    std::function<void(Peer&, Connection&)> onData; // after every read that added bytes to in
    // Whenever out has been sent in full; a behaviour with it is asked again as soon as the socket
    // can take more, so it can stream without end.
    std::function<void(Peer&, Connection&)> onSent;
};

// A TCP server on 127.0.0.1 and an ephemeral port, served by one thread until destroyed.
class Peer {
public:
    explicit Peer(Behaviour behaviour, int backlog = 1024);
    ~Peer();
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    int port() const { return m_port; }
    size_t accepted() const { return m_accepted.load(); }
    // Runs action on every open connection, on the server thread, before its next wait.
    void inject(std::function<void(Connection&)> action);

    // What behaviours record, guarded by the peer's lock.
    void record(const std::string& entry);
    std::vector<std::string> records() const;

private:
    void loop();
    void wake();

    Behaviour m_behaviour;
    int m_listener = -1;
    int m_port = 0;
    int m_wake[2] = {-1, -1};
    std::atomic<bool> m_stop{false};
    std::atomic<size_t> m_accepted{0};
    mutable std::mutex m_lock; // guards m_records and m_injected
    std::vector<std::string> m_records;
    std::vector<std::function<void(Connection&)>> m_injected;
    std::thread m_thread;
};

// Echoes every byte back.
Behaviour echoBehaviour();
// Sends zero bytes (packet separators) without end, as fast as the client takes them.
Behaviour floodBehaviour();
// Parses packets, records each as "apId funcId field|field|..." and answers it with the same
// packet; a broken stream is recorded as "broken" and the connection closed.
Behaviour packetBehaviour();
// Sends one complete packet and closes.
Behaviour closingBehaviour(const std::string& packet);
// Sends the first half of the packet on accept and the rest when the client sends any byte.
Behaviour splitBehaviour(const std::string& packet);

// Echo with faults for a tenth of the clients. A client is known by the number in the first
// field of its first packet; for n % 10 == 9, after `after` bytes echoed, it gets a reset
// (n % 30 == 9), a stall (19: nothing more is read or sent) or garbage instead of echoes (29).
Behaviour faultyEchoBehaviour(size_t after);
enum class Fault { None, Reset, Stall, Garbage };
Fault faultFor(long client);

// A small HTTP/1.1 server: GET /missing gives 404 "not found"; GET /stall never answers; any
// other GET gives 200 with the body "GET <target>"; POST gives 200 with the request body. Each
// request is recorded as "<method> <target> <body>".
Behaviour httpBehaviour();

// A listener whose accept queue is full, so that a connect to it gets no answer at all.
class SilentListener {
public:
    SilentListener();
    ~SilentListener();
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;
    int port() const { return m_port; }

private:
    int m_listener = -1;
    int m_filler = -1;
    int m_port = 0;
};

// A port on 127.0.0.1 that refuses connections while this object lives (bound, not listening).
class RefusedPort {
public:
    RefusedPort();
    ~RefusedPort();
    RefusedPort(const RefusedPort&) = delete;
    RefusedPort& operator=(const RefusedPort&) = delete;
    int port() const { return m_port; }

private:
    int m_socket = -1;
    int m_port = 0;
};

} // namespace netpeer
