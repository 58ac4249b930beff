#include "NetPeers.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <random>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace netpeer {

namespace {

// Each base is the number of sizes the shorter codes already cover: 128, then 128 + 2^14 = 16512,
// then 16512 + 2^21 = 2113664. The limit is the last base + 2^28 - 1. Subtracting the base leaves
// every size with exactly one code.
constexpr uint32_t kTwoByteBase = 128, kThreeByteBase = 16512, kFourByteBase = 2113664, kLimit = 270549119;

// The size and the code length at the front of bytes; false when the code is not all there yet.
// A first byte F0-FF gives length 0.
bool decodeSize(const std::string& bytes, size_t at, uint32_t* size, size_t* length) {
    if (at >= bytes.size())
        return false;
    uint8_t first = static_cast<uint8_t>(bytes[at]);
    size_t n;
    uint32_t value, base;
    if (first < 0x80) {
        n = 1, value = first, base = 0;
    } else if (first < 0xC0) {
        n = 2, value = first & 0x3F, base = kTwoByteBase;
    } else if (first < 0xE0) {
        n = 3, value = first & 0x1F, base = kThreeByteBase;
    } else if (first < 0xF0) {
        n = 4, value = first & 0x0F, base = kFourByteBase;
    } else {
        *size = 0;
        *length = 0;
        // Length 0 together with true lets callers tell a code that can never become valid from
        // one that needs more bytes.
        return true;
    }
    if (at + n > bytes.size())
        return false;
    // The remaining bytes follow high byte first: 81 2C gives (1 << 8 | 0x2C) + 128 = 428.
    for (size_t i = 1; i < n; ++i)
        value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
    *size = value + base;
    *length = n;
    return true;
}

sockaddr_in loopback(int port) {
    sockaddr_in address;
    memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A socket bound to 127.0.0.1 and an ephemeral port; the port through *port.
int boundSocket(int* port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = loopback(0);
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        throw std::runtime_error(std::string("test peer: cannot bind: ") + strerror(errno));
    // The address still holds port 0 after bind, so the port the kernel picked has to be asked
    // for.
    socklen_t size = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    *port = ntohs(address.sin_port);
    return fd;
}

void closeWithReset(int fd) {
    // Lingering switched on with a time of zero makes close drop unsent data and send a reset
    // instead of an orderly end.
    linger abort = {1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    close(fd);
}

} // namespace

std::string encodeSize(uint32_t size) {
    std::string code;
    // Writes value high byte first and puts the marker into the first byte only. For size 300 the
    // value is 300 - 128 = 172, giving the code 80 AC. A value reduced by its base leaves the
    // marker's bits free.
    auto put = [&code](int bytes, uint32_t marker, uint32_t value) {
        for (int i = bytes - 1; i >= 0; --i) {
            uint8_t byte = static_cast<uint8_t>(value >> (8 * i));
            code.push_back(static_cast<char>(i == bytes - 1 ? (byte | marker) : byte));
        }
    };
    if (size < kTwoByteBase)
        put(1, 0, size);
    else if (size < kThreeByteBase)
        put(2, 0x80, size - kTwoByteBase);
    else if (size < kFourByteBase)
        put(3, 0xC0, size - kThreeByteBase);
    else if (size <= kLimit)
        put(4, 0xE0, size - kFourByteBase);
    // A size above kLimit has no code and gives an empty string.
    return code;
}

std::string buildPacket(uint8_t apId, uint8_t funcId, uint32_t usId, const std::vector<std::string>& fields) {
    std::string payload;
    for (const std::string& field : fields)
        payload += encodeSize(static_cast<uint32_t>(field.size())) + field;
    // The size counts the 8 header bytes and the payload, but not its own code. A single field
    // "hi" takes 3 bytes, so the size is 11 and the whole packet 12 bytes.
    std::string packet = encodeSize(static_cast<uint32_t>(8 + payload.size()));
    packet.push_back(static_cast<char>(apId));
    packet.push_back(static_cast<char>(funcId));
    packet.push_back(0);
    // The field count has one byte, so a packet can describe at most 255 fields.
    packet.push_back(static_cast<char>(fields.size()));
    for (int i = 0; i < 4; ++i)
        packet.push_back(static_cast<char>(usId >> (8 * i)));
    return packet + payload;
}

// Leading zero bytes are removed from the stream whatever the result; a packet's bytes are removed
// once all of them have arrived, even if its fields then prove broken. The packet pointer may be
// null when only the framing matters.
Framing takePacket(std::string& stream, Packet* packet) {
    size_t skipped = 0;
    // Without this, a zero byte between packets would be read as a packet of size 0 and reported
    // as broken.
    while (skipped < stream.size() && stream[skipped] == 0)
        ++skipped;
    stream.erase(0, skipped);
    uint32_t size;
    size_t length;
    if (!decodeSize(stream, 0, &size, &length))
        return Framing::Incomplete;
    // Tested before waiting for the body, so an impossible size is reported at once. Below 8 the
    // header would not fit, and the fixed offsets into body rely on that.
    if (length == 0 || size < 8)
        return Framing::Broken;
    if (stream.size() < length + size)
        return Framing::Incomplete;
    std::string body = stream.substr(length, size);
    stream.erase(0, length + size);
    Packet parsed;
    parsed.apId = static_cast<uint8_t>(body[0]);
    parsed.funcId = static_cast<uint8_t>(body[1]);
    parsed.fr = static_cast<uint8_t>(body[2]);
    parsed.dsize = static_cast<uint8_t>(body[3]);
    for (int i = 0; i < 4; ++i)
        parsed.usId |= static_cast<uint32_t>(static_cast<uint8_t>(body[4 + i])) << (8 * i);
    size_t at = 8;
    for (int i = 0; i < parsed.dsize; ++i) {
        uint32_t fieldSize;
        size_t codeLength;
        // The body is complete here, so a field code or field that runs past its end is broken,
        // not incomplete.
        if (!decodeSize(body, at, &fieldSize, &codeLength) || codeLength == 0 ||
            at + codeLength + fieldSize > body.size())
            return Framing::Broken;
        parsed.fields.push_back(body.substr(at + codeLength, fieldSize));
        at += codeLength + fieldSize;
    }
    // Bytes left after the announced number of fields also make the packet broken.
    if (at != body.size())
        return Framing::Broken;
    // Copied only on success, so the caller's packet keeps its old contents on Incomplete or
    // Broken.
    if (packet)
        *packet = parsed;
    return Framing::Complete;
}

// --- Peer ---

Peer::Peer(Behaviour behaviour, int backlog) : m_behaviour(std::move(behaviour)) {
    m_listener = boundSocket(&m_port);
    // Both pipe ends are non-blocking: the loop can drain the pipe until a read fails, and wake
    // never waits for room.
    if (listen(m_listener, backlog) != 0 || pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error("test peer: cannot listen");
    // The loop accepts until there is nothing left; on a blocking listener the last accept would
    // hang the thread and every connection with it.
    fcntl(m_listener, F_SETFL, O_NONBLOCK);
    // Started last, because the thread uses the listener and the pipe at once.
    m_thread = std::thread(&Peer::loop, this);
}

Peer::~Peer() {
    // The flag is set before the wake-up, since poll has no timeout and a thread woken too early
    // would go back to sleep and never be joined. The descriptors are closed after the join
    // because the thread still polls them until then.
    m_stop = true;
    wake();
    m_thread.join();
    close(m_listener);
    close(m_wake[0]);
    close(m_wake[1]);
}

void Peer::wake() {
    char byte = 1;
    if (write(m_wake[1], &byte, 1) < 0) {
        // The pipe is full: the thread is awake anyway.
    }
}

// The action runs on the peer's thread, once for each connection open when the loop picks it up;
// with none open it is dropped. It is queued before the wake-up, so the woken loop finds it.
void Peer::inject(std::function<void(Connection&)> action) {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_injected.push_back(std::move(action));
    }
    wake();
}

void Peer::record(const std::string& entry) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_records.push_back(entry);
}

// Returns a copy, so the caller can examine it while the peer's thread goes on recording.
std::vector<std::string> Peer::records() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_records;
}

void Peer::loop() {
    std::vector<std::unique_ptr<Connection>> connections;
    std::vector<pollfd> waiting;
    char chunk[65536];
    // Sends as much as the socket takes. True means the connection is still usable, possibly with
    // bytes left in out for a later POLLOUT; false means it failed.
    auto flush = [](Connection& c) {
        while (!c.out.empty()) {
            // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise SIGPIPE
            // could end the test process.
            ssize_t sent = send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
            if (sent <= 0)
                return sent < 0 && (errno == EAGAIN || errno == EINTR);
            c.out.erase(0, static_cast<size_t>(sent));
        }
        return true;
    };
    while (!m_stop) {
        waiting.clear();
        waiting.push_back({m_wake[0], POLLIN, 0});
        waiting.push_back({m_listener, POLLIN, 0});
        // POLLOUT is requested only with bytes waiting or an onSent callback to refill them. An
        // idle socket is nearly always writable, so asking regardless would make the loop spin.
        for (auto& c : connections)
            waiting.push_back(
                {c->fd,
                 static_cast<short>((c->reading ? POLLIN : 0) | (c->out.empty() && !m_behaviour.onSent ? 0 : POLLOUT)),
                 0});
        if (poll(waiting.data(), waiting.size(), -1) < 0)
            continue;

        std::vector<std::function<void(Connection&)>> injected;
        if (waiting[0].revents) {
            // The pipe is drained before the actions are taken. In the other order, an action
            // queued in between could lose its wake-up byte and wait for some unrelated event.
            while (read(m_wake[0], chunk, sizeof chunk) > 0) {
            }
            std::lock_guard<std::mutex> lock(m_lock);
            injected.swap(m_injected);
        }
        // Entry i + 2 of waiting belongs to connection i, after the pipe and the listener. To keep
        // that true, closed connections are erased and new ones added only after this loop.
        for (size_t i = 0; i < connections.size(); ++i) {
            Connection& c = *connections[i];
            bool alive = true;
            short revents = waiting[i + 2].revents;
            for (auto& action : injected)
                action(c);
            if (c.reading && (revents & (POLLIN | POLLHUP | POLLERR))) {
                size_t before = c.in.size();
                // Reads until the socket is empty, the stream ends or an error comes. After an
                // interruption the rest is reported by the next poll.
                for (;;) {
                    ssize_t got = recv(c.fd, chunk, sizeof chunk, 0);
                    if (got > 0) {
                        c.in.append(chunk, static_cast<size_t>(got));
                        continue;
                    }
                    if (got == 0 || (errno != EAGAIN && errno != EINTR))
                        alive = false;
                    break;
                }
                // Called even when the stream ended in this turn, so the last bytes are still
                // seen.
                if (c.in.size() > before && m_behaviour.onData)
                    m_behaviour.onData(*this, c);
            } else if (!c.reading && (revents & (POLLHUP | POLLERR))) {
                // Poll reports a hang-up or error even when no event was asked for, so a
                // connection that no longer reads must be closed here or each poll would return
                // immediately.
                alive = false;
            }
            if (alive && !c.reset)
                alive = flush(c);
            // The refill happens once per turn, so an endless sender cannot keep the other
            // connections from being served.
            if (alive && !c.reset && c.out.empty() && m_behaviour.onSent) {
                m_behaviour.onSent(*this, c);
                alive = flush(c);
            }
            // A reset comes first and discards whatever is still in out, while closeWhenSent waits
            // until out is empty.
            if (c.reset) {
                closeWithReset(c.fd);
                c.fd = -1;
            } else if (!alive || (c.closeWhenSent && c.out.empty())) {
                close(c.fd);
                c.fd = -1;
            }
        }
        // Runs backwards so that erasing an entry does not shift those still to be looked at.
        for (size_t i = connections.size(); i-- > 0;)
            if (connections[i]->fd < 0)
                connections.erase(connections.begin() + static_cast<long>(i));

        if (waiting[1].revents) {
            for (;;) {
                int fd = accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
                if (fd < 0)
                    break;
                int on = 1;
                // Small replies go out immediately instead of being held back to be merged with
                // later ones.
                setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
                auto c = std::make_unique<Connection>();
                c->fd = fd;
                c->index = m_accepted++;
                // The callback may already queue bytes or ask for a close or reset, so those
                // requests are served here; a connection finished at this point never joins the
                // list.
                if (m_behaviour.onAccept)
                    m_behaviour.onAccept(*this, *c);
                if (c->reset) {
                    closeWithReset(fd);
                    continue;
                }
                flush(*c);
                if (c->out.empty() && m_behaviour.onSent) {
                    m_behaviour.onSent(*this, *c);
                    flush(*c);
                }
                if (c->closeWhenSent && c->out.empty()) {
                    close(fd);
                    continue;
                }
                connections.push_back(std::move(c));
            }
        }
    }
    for (auto& c : connections)
        close(c->fd);
}

// --- Behaviours ---

Behaviour echoBehaviour() {
    // Works on raw bytes without any framing, so partial packets are echoed as they come.
    Behaviour b;
    b.onData = [](Peer&, Connection& c) {
        c.out += c.in;
        c.in.clear();
    };
    return b;
}

Behaviour packetBehaviour() {
    Behaviour b;
    b.onData = [](Peer& peer, Connection& c) {
        // One receive may bring several packets or only part of one; the loop answers each
        // complete packet and leaves the rest in c.in for the next call.
        for (;;) {
            Packet packet;
            Framing framing = takePacket(c.in, &packet);
            if (framing == Framing::Incomplete)
                return;
            if (framing == Framing::Broken) {
                peer.record("broken");
                // Reading stops because the stream can't be framed any more, but replies to
                // earlier packets are still sent before the close.
                c.reading = false;
                c.closeWhenSent = true;
                return;
            }
            // A packet with apId 1, funcId 2 and the fields "a" and "b" is recorded as "1 2 a|b".
            std::string entry = std::to_string(packet.apId) + " " + std::to_string(packet.funcId) + " ";
            for (size_t i = 0; i < packet.fields.size(); ++i)
                entry += (i ? "|" : "") + packet.fields[i];
            peer.record(entry);
            c.out += buildPacket(packet.apId, packet.funcId, packet.usId, packet.fields);
        }
    };
    return b;
}

// The packet is queued on accept, and the connection closes once it has gone out, without waiting
// for the client to send anything.
Behaviour closingBehaviour(const std::string& packet) {
    Behaviour b;
    b.onAccept = [packet](Peer&, Connection& c) {
        c.out = packet;
        c.closeWhenSent = true;
    };
    return b;
}

Behaviour splitBehaviour(const std::string& packet) {
    Behaviour b;
    // An odd size puts the extra byte in the second half: 5 bytes go out as 2 and 3. The second
    // half waits until the client has sent something, so the client meets an incomplete packet
    // first.
    size_t half = packet.size() / 2;
    b.onAccept = [packet, half](Peer&, Connection& c) { c.out = packet.substr(0, half); };
    b.onData = [packet, half](Peer&, Connection& c) {
        c.in.clear();
        if (c.echoed == 0)
            c.out += packet.substr(half);
        // Serves as a flag here, not a byte count: later data is discarded without sending the
        // second half again.
        c.echoed = 1;
    };
    return b;
}

Fault faultFor(long client) {
    if (client < 0)
        return Fault::None;
    // Of every 30 client numbers three get a fault: 9, 39 and 69 are reset, 19 stalls and 29
    // receives garbage. A negative number stands for a client not yet known.
    switch (client % 30) {
    case 9:
        return Fault::Reset;
    case 19:
        return Fault::Stall;
    case 29:
        return Fault::Garbage;
    default:
        return Fault::None;
    }
}

Behaviour faultyEchoBehaviour(size_t after) {
    Behaviour b;
    b.onData = [after](Peer&, Connection& c) {
        if (c.client < 0) {
            // Nothing is echoed before the first packet is complete and tells who the client is.
            std::string stream = c.in;
            // Parsed from a copy, because takePacket removes what it reads and the original bytes
            // still have to be echoed.
            Packet first;
            Framing framing = takePacket(stream, &first);
            if (framing == Framing::Incomplete)
                return;
            // The first field holds the client's number in decimal. A broken packet, or one
            // without fields, counts as client 0, which gets no fault.
            c.client = framing == Framing::Complete && !first.fields.empty()
                           ? strtol(first.fields[0].c_str(), nullptr, 10)
                           : 0;
        }
        Fault fault = faultFor(c.client);
        // The count is tested before the new bytes are added, so a block may carry it past the
        // threshold. With after at 1000 and 900 echoed, a block of 500 is still echoed whole, and
        // the fault comes with the next data.
        if (fault == Fault::None || c.echoed < after) {
            c.echoed += c.in.size();
            c.out += c.in;
            c.in.clear();
            return;
        }
        c.in.clear();
        if (fault == Fault::Reset) {
            c.reset = true;
        } else if (fault == Fault::Stall) {
            // The connection stays open and silent until the client hangs up or the peer stops.
            c.reading = false;
        } else {
            // The fixed seed gives each peer thread the same sequence on every run; the generator
            // is shared by that thread's connections and continues from one to the next.
            static thread_local std::mt19937 random(12345);
            for (int i = 0; i < 64; ++i)
                c.out.push_back(static_cast<char>(random()));
        }
    };
    return b;
}

Behaviour floodBehaviour() {
    Behaviour b;
    // Refills the buffer with zero bytes each time it has been sent, so the stream never ends and,
    // by takePacket's rules, never contains a packet.
    b.onSent = [](Peer&, Connection& c) { c.out.assign(65536, '\0'); };
    return b;
}

Behaviour httpBehaviour() {
    Behaviour b;
    b.onData = [](Peer& peer, Connection& c) {
        size_t end = c.in.find("\r\n\r\n");
        // Waits for the blank line that ends the head. Once a request was answered or stalled,
        // further input is ignored, so each connection serves one request.
        if (end == std::string::npos || c.closeWhenSent || !c.reading)
            return;
        std::string head = c.in.substr(0, end);
        size_t length = 0;
        // Header names may come in any case, so the search runs on a lowered copy. It has the same
        // length, so positions found in it also apply to head, which keeps the target's case.
        std::string lower = head;
        for (char& ch : lower)
            ch = static_cast<char>(tolower(static_cast<unsigned char>(ch)));
        size_t header = lower.find("\r\ncontent-length:");
        // 17 is the length of the searched text, line break included; strtoul skips the space
        // after the colon and stops at the end of the line.
        if (header != std::string::npos)
            length = strtoul(head.c_str() + header + 17, nullptr, 10);
        // The 4 is the blank line's length. Until the whole body is there nothing is consumed, and
        // the next call parses the head again.
        if (c.in.size() < end + 4 + length)
            return;
        std::string body = c.in.substr(end + 4, length);
        size_t space = head.find(' ');
        std::string method = head.substr(0, space);
        // The target lies between the first two spaces: in "GET /a HTTP/1.1" they are at 3 and 6,
        // which leaves 6 - 3 - 1 = 2 characters.
        std::string target = head.substr(space + 1, head.find(' ', space + 1) - space - 1);
        peer.record(method + " " + target + " " + body);
        if (target == "/stall") {
            c.reading = false; // and never answers
            return;
        }
        int status = 200;
        std::string reply;
        // A POST gets its body back whatever the target, except /stall, which was handled above.
        if (method == "POST") {
            reply = body;
        } else if (target == "/missing") {
            status = 404;
            reply = "not found";
        } else {
            reply = "GET " + target;
        }
        c.out = "HTTP/1.1 " + std::to_string(status) + (status == 200 ? " OK" : " Not Found") +
                "\r\nContent-Type: application/octet-stream\r\nContent-Length: " + std::to_string(reply.size()) +
                "\r\nConnection: close\r\n\r\n" + reply;
        c.closeWhenSent = true;
    };
    return b;
}

// --- SilentListener, RefusedPort ---

SilentListener::SilentListener() {
    m_listener = boundSocket(&m_port);
    // A backlog of 0 holds one connection; once it is queued, the kernel drops every later SYN.
    if (listen(m_listener, 0) != 0)
        throw std::runtime_error("silent listener: cannot listen");
    m_filler = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = loopback(m_port);
    if (connect(m_filler, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        throw std::runtime_error("silent listener: the filler connection failed");
    // The filler counts as queued once the kernel has taken its final ACK; for a listener,
    // tcpi_unacked is the accept queue's length. Where TCP_INFO cannot be read (qemu-user does not
    // carry it), the ACK has had a moment on loopback.
    for (int waited = 0;; ++waited) {
        tcp_info info;
        socklen_t size = sizeof info;
        if (getsockopt(m_listener, IPPROTO_TCP, TCP_INFO, &info, &size) != 0 ||
            size < offsetof(tcp_info, tcpi_unacked) + sizeof info.tcpi_unacked) {
            usleep(50000);
            break;
        }
        if (info.tcpi_unacked >= 1)
            break;
        if (waited == 5000)
            throw std::runtime_error("silent listener: the filler connection was never queued");
        usleep(1000);
    }
}

SilentListener::~SilentListener() {
    close(m_filler);
    close(m_listener);
}

RefusedPort::RefusedPort() {
    // The socket is bound but never listens, so connections to the port are refused, and holding
    // it open keeps the port from being given to someone else.
    m_socket = boundSocket(&m_port);
}

RefusedPort::~RefusedPort() {
    close(m_socket);
}

} // namespace netpeer
