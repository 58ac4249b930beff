// veld-net-peer: the loopback peers for the Lua network suites. Prints one line of ports,
// "echo=P packet=P close=P split=P silent=P http=P refused=P", and serves until whoever reads
// its standard output goes away (a suite starts it with io.popen) or its parent ends.
#include "NetPeers.h"

#include <csignal>
#include <cstdio>
#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>

int main() {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() == 1)
        return 0;
    netpeer::Peer echo(netpeer::echoBehaviour());
    netpeer::Peer packet(netpeer::packetBehaviour());
    netpeer::Peer closing(netpeer::closingBehaviour(netpeer::buildPacket(7, 8, 0, {"bye"})));
    netpeer::Peer split(netpeer::splitBehaviour(netpeer::buildPacket(1, 2, 0, {"5", "split in two"})));
    netpeer::Peer http(netpeer::httpBehaviour());
    netpeer::SilentListener silent;
    netpeer::RefusedPort refused;
    printf("echo=%d packet=%d close=%d split=%d silent=%d http=%d refused=%d\n", echo.port(), packet.port(),
           closing.port(), split.port(), silent.port(), http.port(), refused.port());
    fflush(stdout);
    // A pipe's write end reports POLLERR once its reader has closed it.
    pollfd out = {STDOUT_FILENO, 0, 0};
    while (poll(&out, 1, -1) >= 0 && !(out.revents & (POLLERR | POLLHUP | POLLNVAL))) {
    }
    return 0;
}
