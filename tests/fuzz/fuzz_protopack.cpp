// Feeds arbitrary bytes to toProtoPack, in pieces as a socket would deliver them, and reads every
// field of each pack with every reader. Checks that every pack is exactly the bytes of the stream
// at its place (no silent desynchronisation), that only skippable bytes are dropped between packs,
// and that a pack serialised again parses back to itself.
#include "buffer/ProtoPack.h"
#include "buffer/xbuf.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using VELD::ProtoPack;
using VELD::xbuf;

void check(bool condition, const char* what) {
    if (!condition) {
        fprintf(stderr, "fuzz_protopack: %s\n", what);
        abort();
    }
}

void ignoreLog(std::string_view) {}

// Every reader over the whole payload, each from the start, then a mix chosen by the payload.
void readEverything(ProtoPack* p) {
    std::vector<uint8_t> area(4097);
    xbuf into;
    const int rounds = p->getDsize() + 2; // past the end as well
    for (int reader = 0; reader < 8; ++reader) {
        check(p->setRead(0) == 0, "setRead(0)");
        for (int i = 0; i < rounds; ++i) {
            switch (reader) {
            case 0:
                p->readInt8();
                break;
            case 1:
                p->readInt32();
                break;
            case 2:
                p->readInt64();
                break;
            case 3:
                p->readDouble();
                break;
            case 4:
                p->readString(area.data(), 4096);
                check(area[4096] == 0, "readString stays inside its cap");
                break;
            case 5:
                into.resetBuf();
                p->readxbuf(&into);
                check(into.getLen() <= p->getLen(), "readxbuf takes only payload bytes");
                break;
            case 6:
                p->getFieldSize();
                break;
            default:
                check(p->readNextField(area.data(), 16) <= 16, "readNextField keeps to its cap");
            }
        }
    }
    p->setRead(0);
    for (uint32_t i = 0; i < p->getLen() && i < 64; ++i) {
        if (p->getData()[i] % 3 == 0)
            p->readInt32();
        else if (p->getData()[i] % 3 == 1)
            p->readxbuf(&into);
        else
            p->setRead(p->getData()[i]);
    }
    p->traceProtoPack();
    p->debugProtoPack(false);
}

void checkRoundTrip(ProtoPack* p) {
    xbuf* wire = ProtoPack::toXBuf(p);
    check(wire != nullptr, "toXBuf of a parsed pack");
    ProtoPack* again = ProtoPack::toProtoPack(wire);
    check(again != nullptr, "a serialised pack parses");
    check(wire->getLen() == 0, "the whole packet is consumed");
    check(again->getLen() == p->getLen() && !memcmp(again->getHead(), p->getHead(), sizeof *p->getHead()),
          "same head and length");
    check(p->getLen() == 0 || !memcmp(again->getData(), p->getData(), p->getLen()), "same payload");
    ProtoPack::release(again);
    xbuf::release(wire);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setLogSink(&ignoreLog);
    if (!freopen("/dev/null", "w", stdout)) // debugProtoPack prints every pack
        abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const size_t piece = 1 + data[0] % 64; // how much each "receipt" delivers
    const uint8_t* stream = data + 1;
    const size_t length = size - 1;
    xbuf cache;
    size_t delivered = 0;
    size_t consumed = 0; // stream offset of the cache's first byte
    while (delivered < length) {
        const size_t n = std::min(piece, length - delivered);
        cache.writeData(stream + delivered, static_cast<uint32_t>(n));
        delivered += n;
        for (;;) {
            const uint32_t before = cache.getLen();
            ProtoPack* p = ProtoPack::toProtoPack(&cache);
            const size_t taken = before - cache.getLen();
            if (!p) {
                // Only skippable single bytes may have gone.
                for (size_t i = consumed; i < consumed + taken; ++i) {
                    uint32_t codeLength;
                    check(ProtoPack::bytesToSize(stream + i, 4 <= length - i ? 4 : uint32_t(length - i), codeLength) <
                              8,
                          "only bytes that cannot start a packet are skipped");
                }
                consumed += taken;
                break;
            }
            uint8_t code[4];
            const size_t packet = ProtoPack::sizeToBytes(p->getLen() + 8, code) + 8 + p->getLen();
            check(taken >= packet, "a pack is made of consumed bytes");
            const size_t start = consumed + taken - packet;
            for (size_t i = consumed; i < start; ++i) {
                uint32_t codeLength;
                check(ProtoPack::bytesToSize(stream + i, 4 <= length - i ? 4 : uint32_t(length - i), codeLength) < 8,
                      "only bytes that cannot start a packet are skipped");
            }
            const size_t codeLength = packet - 8 - p->getLen();
            check(!memcmp(stream + start, code, codeLength), "the size code is the stream's");
            uint8_t head[8];
            memcpy(head, stream + start + codeLength, 8);
            check(p->getApId() == head[0] && p->getFuncId() == head[1] && p->getHead()->Fr == head[2] &&
                      p->getDsize() == head[3] &&
                      p->getUsId() == (head[4] | head[5] << 8 | head[6] << 16 | uint32_t(head[7]) << 24),
                  "the head is the stream's");
            check(p->getLen() == 0 || !memcmp(p->getData(), stream + start + codeLength + 8, p->getLen()),
                  "the payload is the stream's");
            consumed += taken;
            readEverything(p);
            checkRoundTrip(p);
            ProtoPack::release(p);
        }
        check(consumed + cache.getLen() == delivered, "the cache holds exactly the bytes not yet consumed");
        check(cache.getLen() == 0 || !memcmp(cache.getData(), stream + consumed, cache.getLen()),
              "the cache holds the stream's tail");
    }
    // Every input starts from empty pools, so that a run depends on its input alone.
    VELD::ProtoManager::CleanUp();
    VELD::XBufManager::CleanUp();
    return 0;
}
