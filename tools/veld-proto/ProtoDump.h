// The heart of veld-proto: cuts a byte stream into packets with the runtime's own parser and
// describes each packet on one line.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>

namespace VELD {
namespace proto_tool {

struct DumpResult {
    size_t packets = 0;
    // False when some byte could be framed neither as a packet nor as a zero separator
    // (a stray byte the parser skipped, or an incomplete packet at the end).
    bool framed = true;
    size_t firstUnframed = 0; // stream offset of the first such byte
    // When that byte starts a packet the stream ends inside: the packet's bytes (size code
    // included; 0 when the stream ends inside the size code itself) and how many of them are there.
    bool cutPacket = false;
    size_t cutPacketBytes = 0;
    size_t cutPacketHeld = 0;
};

// Writes one line per packet to out:
//   @OFFSET ApId A FuncId F Fr R Dsize D UsId U len N: FIELD FIELD ...
// A field is "text" when every byte is printable ASCII (with \" and \\ escaped), <hex bytes> else.
DumpResult dumpStream(const std::string& bytes, std::ostream& out);

} // namespace proto_tool
} // namespace VELD
