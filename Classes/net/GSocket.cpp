#include "net/GSocket.h"

#include "engine/base/Log.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace VELD {

GSocket::~GSocket() {
    Close();
}

bool GSocket::resolve(const char* host, int port, sockaddr_in* address) {
    if (!host || !address)
        return false;
    memset(address, 0, sizeof *address);
    address->sin_family = AF_INET;
    address->sin_port = htons(static_cast<uint16_t>(port));
    if (inet_pton(AF_INET, host, &address->sin_addr) == 1)
        return true;
    addrinfo hints;
    memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* answer = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &answer) != 0 || !answer)
        return false;
    address->sin_addr = reinterpret_cast<const sockaddr_in*>(answer->ai_addr)->sin_addr;
    freeaddrinfo(answer);
    return true;
}

bool GSocket::needsLookup(const char* host) {
    in_addr address;
    return host && inet_pton(AF_INET, host, &address) != 1;
}

bool GSocket::Initialized() {
    if (m_startups == 0)
        _netStartUp();
    int descriptor = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (descriptor < 0)
        return false;
    ++m_startups;
    m_socket = descriptor;
    int on = 1;
    ioctl(m_socket, FIONBIO, &on);
    setsockopt(m_socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    return true;
}

bool GSocket::Connect(const char* host, int port) {
    sockaddr_in address;
    return resolve(host, port, &address) && Connect(address);
}

bool GSocket::Connect(const sockaddr_in& address) {
    if (connect(m_socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
        return true;
    return errno == EINPROGRESS;
}

bool GSocket::_poll(short events, short wanted) {
    // poll has no descriptor limit, unlike a select set of 1024 entries.
    pollfd entry = {m_socket, events, 0};
    return poll(&entry, 1, 0) > 0 && (entry.revents & wanted) != 0;
}

// The same answers select gives for its read, write and exception sets.
bool GSocket::CanRead() {
    return _poll(POLLIN, POLLIN | POLLHUP | POLLERR);
}

bool GSocket::CanWrite() {
    return _poll(POLLOUT, POLLOUT | POLLERR);
}

bool GSocket::HasExpert() {
    return _poll(POLLPRI, POLLPRI);
}

// The socket never blocks, so send and recv answer "not now" (EAGAIN) themselves: that is the
// 0 a readiness poll would have given, without a poll per call. A send that found the socket not
// writable logs nothing, as before.
int GSocket::SendMsg(char* data, int n) {
    if (!data || n <= 0 || m_socket < 0)
        return 0;
    // MSG_NOSIGNAL: a peer that has gone must give -1 here, not a SIGPIPE that ends the process.
    ssize_t sent = send(m_socket, data, static_cast<size_t>(n), MSG_NOSIGNAL);
    int error = errno;
    if (sent < 0 && (error == EAGAIN || error == EWOULDBLOCK))
        return 0;
    engine::log("socket send: %d  :  %d   | errno: %d", static_cast<int>(sent), error, error);
    return sent < 0 ? -1 : static_cast<int>(sent);
}

int GSocket::RecvMsg(char* buf, int n) {
    if (!buf || n <= 0 || m_socket < 0)
        return 0;
    ssize_t received = recv(m_socket, buf, static_cast<size_t>(n), 0);
    if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        return 0;
    if (received <= 0)
        return -1;
    return static_cast<int>(received);
}

bool GSocket::Close() {
    if (m_socket < 0)
        return false;
    shutdown(m_socket, SHUT_RDWR);
    close(m_socket);
    m_socket = -1;
    if (--m_startups == 0)
        _netCleanUp();
    return true;
}

} // namespace VELD
