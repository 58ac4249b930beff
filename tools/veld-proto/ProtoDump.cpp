#include "ProtoDump.h"

#include "buffer/ProtoPack.h"
#include "buffer/xbuf.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace VELD {
namespace proto_tool {

namespace {

// One unprintable byte turns the whole field to hex: "a" and a newline give <61 0a>. An empty
// field passes the all_of test and prints as "".
void writeField(std::ostream& out, const uint8_t* bytes, uint32_t count) {
    const bool printable = std::all_of(bytes, bytes + count, [](uint8_t c) { return c >= 0x20 && c <= 0x7E; });
    if (printable) {
        out << '"';
        for (uint32_t i = 0; i < count; ++i) {
            if (bytes[i] == '"' || bytes[i] == '\\')
                out << '\\';
            out << static_cast<char>(bytes[i]);
        }
        out << '"';
        return;
    }
    // Room for a space, two hex digits and the closing zero.
    char hex[4];
    out << '<';
    for (uint32_t i = 0; i < count; ++i) {
        snprintf(hex, sizeof hex, i ? " %02x" : "%02x", bytes[i]);
        out << hex;
    }
    out << '>';
}

// Walks the payload the way the pack's readers do, saying where it does not hold together.
void writeFields(std::ostream& out, const ProtoPack& pack) {
    const uint8_t* data = pack.getData();
    const uint32_t length = pack.getLen();
    uint32_t pos = 0;
    for (unsigned field = 0; field < pack.getDsize(); ++field) {
        if (pos >= length) {
            out << " (" << pack.getDsize() - field << " fields missing)";
            return;
        }
        if (ProtoPack::getSizeBits(data[pos]) == 0) {
            char code[32];
            snprintf(code, sizeof code, " <no size code: %02x>", data[pos]);
            out << code; // every later read of the pack finds the empty field
            return;
        }
        uint32_t codeLength;
        const uint32_t size = ProtoPack::bytesToSize(data + pos, length - pos, codeLength);
        pos += codeLength;
        // The size code may promise more than is left: size 10 with 4 bytes remaining prints 4 and
        // a cut note. pos can already be past the end after the code, and the unsigned subtraction
        // would then wrap.
        const uint32_t present = pos < length ? std::min(size, length - pos) : 0;
        out << ' ';
        writeField(out, data + std::min(pos, length), present);
        if (present < size)
            out << " (cut: " << present << " of " << size << " bytes)";
        // The sum is made in 64 bits because a huge size could wrap 32 bits and move pos
        // backwards. Stopping at length lets the next round report the missing fields.
        pos = static_cast<uint32_t>(std::min<uint64_t>(static_cast<uint64_t>(pos) + size, length));
    }
    if (pos < length)
        out << " (+" << length - pos << " bytes after the last field)";
}

} // namespace

DumpResult dumpStream(const std::string& bytes, std::ostream& out) {
    DumpResult result;
    auto noteUnframed = [&](size_t from, size_t to) {
        for (size_t i = from; i < to && result.framed; ++i) {
            if (bytes[i] != 0) { // zero bytes are separators between packets
                result.framed = false;
                result.firstUnframed = i;
            }
        }
    };
    xbuf cache;
    cache.writeData(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()));
    size_t offset = 0; // stream offset of the cache's first byte
    for (;;) {
        const uint32_t before = cache.getLen();
        ProtoPack* pack = ProtoPack::toProtoPack(&cache);
        const size_t consumed = before - cache.getLen();
        if (!pack)
            break;
        uint8_t code[4];
        const size_t packetBytes = ProtoPack::sizeToBytes(pack->getLen() + 8, code) + 8 + pack->getLen();
        const size_t start = offset + consumed - packetBytes;
        noteUnframed(offset, start);
        out << '@' << start << " ApId " << unsigned(pack->getApId()) << " FuncId " << unsigned(pack->getFuncId())
            << " Fr " << unsigned(pack->getHead()->Fr) << " Dsize " << unsigned(pack->getDsize()) << " UsId "
            << pack->getUsId() << " len " << pack->getLen() << ':';
        writeFields(out, *pack);
        out << '\n';
        ProtoPack::release(pack);
        ++result.packets;
        offset += consumed;
    }
    noteUnframed(offset, bytes.size());
    if (!result.framed) {
        // The parser stops short of the end only where a packet has not all arrived (or where
        // fewer bytes are left than a head takes): a size code there says which.
        const size_t at = result.firstUnframed;
        const auto* data = reinterpret_cast<const uint8_t*>(bytes.data()) + at;
        const uint32_t held = static_cast<uint32_t>(bytes.size() - at);
        uint32_t codeLength;
        const uint32_t size = ProtoPack::bytesToSize(data, held, codeLength);
        if (codeLength > held) {
            result.cutPacket = true; // inside the size code
        } else if (codeLength > 0 && size >= ProtoPack::kHeadSize && size + uint64_t(codeLength) > held) {
            result.cutPacket = true;
            result.cutPacketBytes = size + codeLength;
        }
        result.cutPacketHeld = result.cutPacket ? held : 0;
    }
    return result;
}

} // namespace proto_tool
} // namespace VELD
