// One non-blocking IPv4 TCP socket. Every readiness test and transfer returns at once; send and
// receive report in one integer whether to try again later (0), how many bytes moved (> 0) or
// that the connection is gone (-1). Not locked: its owner serialises the calls.
#pragma once

#include <netinet/in.h>

namespace VELD {

class GSocket {
public:
    GSocket() = default;
    GSocket(const GSocket&) = delete;
    GSocket& operator=(const GSocket&) = delete;
    virtual ~GSocket();

    // Fills an IPv4 address for host (dotted quad, or a name looked up synchronously, first
    // answer) and port. Blocks for a name lookup; false when the host cannot be resolved.
    static bool resolve(const char* host, int port, sockaddr_in* address);
    // Whether resolve would look host up (a name, not a dotted quad); false for null.
    static bool needsLookup(const char* host);

    // Creates a stream socket, non-blocking and with SO_REUSEADDR. Does not close one already open.
    bool Initialized();
    // Resolves host and starts connecting; true when connected at once or in progress.
    bool Connect(const char* host, int port);
    // Starts connecting to a resolved address.
    bool Connect(const sockaddr_in& address);

    bool CanRead();
    bool CanWrite();
    bool HasExpert();

    // 0: not writable (the send buffer is full) or no socket; -1: connection gone; else the bytes
    // sent (maybe fewer than n).
    int SendMsg(char* data, int n);
    // 0: nothing pending; -1: the peer closed or an error; else the bytes received.
    int RecvMsg(char* buf, int n);

    // False when no socket is open.
    bool Close();

    int getSocket() const { return m_socket; }

private:
    static bool _netStartUp() { return true; }
    static bool _netCleanUp() { return true; }
    // True when a zero-time-out poll reports any of the events for the socket.
    bool _poll(short events, short wanted);

    int m_socket = -1;
    int m_startups = 0;
};

} // namespace VELD
