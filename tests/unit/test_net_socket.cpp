// GSocket against loopback peers: connecting, the zero-time-out readiness tests, the return
// conventions of send and receive, closing, and descriptors beyond the old select limit.
#include "../net/NetPeers.h"
#include "../net/NetTestSupport.h"
#include "TestSupport.h"
#include "net/GSocket.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using nettest::eventually;
using VELD::GSocket;

// Connects to the peer and waits until the connection is established.
void connectTo(GSocket& socket, int port) {
    // A failed ASSERT ends this helper but not the test that called it, which then goes on with an
    // unconnected socket.
    ASSERT_TRUE(socket.Initialized());
    ASSERT_TRUE(socket.Connect("127.0.0.1", port));
    // A connect that does not block is finished when the socket becomes writable.
    ASSERT_TRUE(eventually([&] { return socket.CanWrite(); }));
}

TEST(NetSocket, ConnectsToALoopbackListenerWithoutWaiting) {
    netpeer::Peer peer(netpeer::echoBehaviour());
    GSocket socket;
    EXPECT_EQ(socket.getSocket(), -1);
    ASSERT_TRUE(socket.Initialized());
    EXPECT_GE(socket.getSocket(), 0);
    EXPECT_NE(fcntl(socket.getSocket(), F_GETFL) & O_NONBLOCK, 0);
    // True means that the connect has begun; the handshake may still be under way, hence the wait
    // for CanWrite.
    EXPECT_TRUE(socket.Connect("127.0.0.1", peer.port()));
    EXPECT_TRUE(eventually([&] { return socket.CanWrite(); }));
    EXPECT_FALSE(socket.HasExpert());
    // The echo peer answers what it is sent and has been sent nothing, so there is nothing to
    // read.
    EXPECT_FALSE(socket.CanRead());
}

TEST(NetSocket, ResolvesNamesAndRejectsUnknownOnes) {
    netpeer::Peer peer(netpeer::echoBehaviour());
    GSocket named;
    ASSERT_TRUE(named.Initialized());
    EXPECT_TRUE(named.Connect("localhost", peer.port()));
    EXPECT_TRUE(eventually([&] { return named.CanWrite(); }));

    GSocket unknown;
    ASSERT_TRUE(unknown.Initialized());
    EXPECT_FALSE(unknown.Connect("no-such-host.invalid", peer.port()));
    EXPECT_GE(unknown.getSocket(), 0) << "the socket stays open until Close";
}

TEST(NetSocket, ReceiveReportsNothingPendingThenDataThenTheClose) {
    std::string packet = netpeer::buildPacket(1, 2, 3, {"hello"});
    netpeer::Peer peer(netpeer::closingBehaviour(packet));
    GSocket socket;
    connectTo(socket, peer.port());
    char buffer[4096];
    ASSERT_TRUE(eventually([&] { return socket.CanRead(); }));
    std::string received;
    int result = 0;
    // The packet may come in pieces, with 0 in between for nothing pending, so the loop collects
    // until the result turns negative.
    ASSERT_TRUE(eventually([&] {
        result = socket.RecvMsg(buffer, sizeof buffer);
        if (result > 0)
            received.append(buffer, static_cast<size_t>(result));
        return result < 0;
    }));
    EXPECT_EQ(received, packet);
    EXPECT_EQ(result, -1) << "the peer's close";

    netpeer::Peer quiet(netpeer::echoBehaviour());
    GSocket idle;
    connectTo(idle, quiet.port());
    // Unlike recv(), where 0 stands for the peer's orderly close, 0 here means an open connection
    // without data, and the close is -1.
    EXPECT_EQ(idle.RecvMsg(buffer, sizeof buffer), 0) << "nothing pending";
}

TEST(NetSocket, SendLogsEveryAttemptAndGivesZeroWhenTheBufferIsFull) {
    // A peer that never reads: the socket's send buffer fills up.
    netpeer::Behaviour deaf;
    deaf.onAccept = [](netpeer::Peer&, netpeer::Connection& c) { c.reading = false; };
    netpeer::Peer peer(deaf);
    GSocket socket;
    connectTo(socket, peer.port());
    test::LogCapture log;
    std::vector<char> block(65536, 'x');
    int calls = 0, result = 1;
    long total = 0;
    // The bound of 10000 calls ends the loop if the buffer does not fill; with blocks of 65536
    // bytes that is about 655 MB.
    while (result > 0 && calls < 10000) {
        result = socket.SendMsg(block.data(), static_cast<int>(block.size()));
        total += result > 0 ? result : 0;
        ++calls;
    }
    EXPECT_EQ(result, 0) << "a full buffer means: try again later";
    EXPECT_GT(total, 0);
    // One line per send call: every call but possibly the last, which may have found the socket
    // not writable and sent nothing.
    std::vector<std::string> lines = log.all();
    // calls includes the last one, which gave 0: with 5 calls there are 5 lines if the send itself
    // found no room, or 4 if the readiness test stopped it first.
    EXPECT_TRUE(lines.size() == static_cast<size_t>(calls) || lines.size() == static_cast<size_t>(calls - 1));
    ASSERT_FALSE(lines.empty());
    int first = 0, error = 0, again = 0;
    // Three matches show that the line keeps its format; the second and third numbers must carry
    // the same error code.
    ASSERT_EQ(sscanf(lines[0].c_str(), "socket send: %d  :  %d   | errno: %d", &first, &error, &again), 3);
    EXPECT_GT(first, 0) << lines[0];
    EXPECT_EQ(error, again);
}

TEST(NetSocket, SendAfterTheConnectionWasResetIsMinusOne) {
    netpeer::Behaviour resetter;
    resetter.onData = [](netpeer::Peer&, netpeer::Connection& c) { c.reset = true; };
    netpeer::Peer peer(resetter);
    GSocket socket;
    connectTo(socket, peer.port());
    char byte = 'x';
    ASSERT_EQ(socket.SendMsg(&byte, 1), 1);
    // The reset arrives; later sends fail (and raise no SIGPIPE).
    int result = 0;
    // A send may still succeed until the reset is known here, so a single try would not do.
    EXPECT_TRUE(eventually([&] { return (result = socket.SendMsg(&byte, 1)) < 0; }));
    EXPECT_EQ(result, -1);
}

TEST(NetSocket, CloseIsTrueOnceThenFalse) {
    GSocket socket;
    EXPECT_FALSE(socket.Close());
    ASSERT_TRUE(socket.Initialized());
    int descriptor = socket.getSocket();
    EXPECT_TRUE(socket.Close());
    EXPECT_EQ(socket.getSocket(), -1);
    // Checked before anything else is opened, as the number could otherwise belong to a new
    // descriptor.
    EXPECT_EQ(fcntl(descriptor, F_GETFD), -1) << "the descriptor is closed";
    EXPECT_FALSE(socket.Close());
    EXPECT_FALSE(socket.CanRead());
    EXPECT_FALSE(socket.CanWrite());
}

TEST(NetSocket, WorksWithDescriptorsAbove1024) {
    rlimit limit;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    // A process without privileges can raise its soft limit only up to the hard one. 2100 leaves
    // about 100 numbers above the fillers for the peer and the socket.
    if (limit.rlim_max < 2100)
        GTEST_SKIP() << "the descriptor limit is too low";
    rlimit raised = limit;
    raised.rlim_cur = 2100;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &raised), 0);
    // Take every descriptor below 2000, so that the socket gets a high one.
    std::vector<int> fillers;
    // dup returns the lowest free number, so the copies fill the gaps from below until one reaches
    // 2000. The peer and the socket created next get numbers above that.
    for (int fd = dup(0); fd >= 0; fd = dup(0)) {
        fillers.push_back(fd);
        if (fd >= 2000)
            break;
    }
    {
        netpeer::Peer peer(netpeer::echoBehaviour());
        GSocket socket;
        connectTo(socket, peer.port());
        // 1024 is the size of select's descriptor set on Linux, so a socket up here cannot be
        // tested with a plain fd_set.
        EXPECT_GE(socket.getSocket(), 1024);
        char out[] = "ping";
        ASSERT_EQ(socket.SendMsg(out, 4), 4);
        char in[16];
        int received = 0;
        EXPECT_TRUE(eventually([&] { return (received = socket.RecvMsg(in, sizeof in)) > 0; }));
        EXPECT_EQ(std::string(in, static_cast<size_t>(received)), "ping");
    }
    for (int fd : fillers)
        close(fd);
    setrlimit(RLIMIT_NOFILE, &limit);
}

} // namespace
