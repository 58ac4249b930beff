// The protocol pack: the size code, the field writers and readers, serialising and cutting
// packets off a stream, the pool and the diagnostics.
#include "BufferTestSupport.h"
#include "TestSupport.h"
#include "buffer/ProtoPack.h"
#include "buffer/xbuf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using test::Bytes;
using test::append;
using test::held;
using VELD::ProtoPack;
using VELD::xbuf;

// Copies only the encoded fields. The size code and the 8-byte head are not in getData(); they
// appear only once toXBuf has built the packet.
Bytes payload(const ProtoPack& p) {
    return Bytes(p.getData(), p.getData() + p.getLen());
}


// The length is passed explicitly, so text may hold zero bytes and the field carries no
// terminator: "hi" becomes 02 68 69.
void writeText(ProtoPack& p, const std::string& text) {
    p.writeString(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()));
}

// The area is one byte larger than the limit given to readString and starts zeroed, so the text is
// terminated even when a field fills all 4096 bytes. A zero byte inside a field would end the
// returned string early.
std::string readText(ProtoPack& p) {
    std::vector<uint8_t> area(4097, 0);
    p.readString(area.data(), 4096);
    return reinterpret_cast<const char*>(area.data());
}

class Proto : public ::testing::Test {
protected:
    // Many tests take packs and buffers from create() or the parser and never release them.
    // Cleaning up both managers after each test also keeps the checks on which slot is handed out
    // next independent of the test that ran before.
    void TearDown() override {
        VELD::ProtoManager::CleanUp();
        VELD::XBufManager::CleanUp();
    }
};

// The leading bits of the first byte give the length of the code: 0 for one byte, 10 for two, 110
// for three and 1110 for four. Each longer form starts counting where the shorter one ends, at
// 128, 16512 and 2113664, so a size has just one code. For example 20000 - 16512 = 3488 = 0x0DA0,
// which gives C0 0D A0.
TEST(ProtoSizeCode, BoundariesEncodeAndDecode) {
    struct Case {
        uint32_t size;
        Bytes code;
    } cases[] = {
        {0, {0x00}},
        {127, {0x7F}},
        {128, {0x80, 0x00}},
        {208, {0x80, 0x50}},
        {16511, {0xBF, 0xFF}},
        {16512, {0xC0, 0x00, 0x00}},
        {20000, {0xC0, 0x0D, 0xA0}},
        {2113663, {0xDF, 0xFF, 0xFF}},
        {2113664, {0xE0, 0x00, 0x00, 0x00}},
        {3000000, {0xE0, 0x0D, 0x86, 0x40}},
        {270549119, {0xEF, 0xFF, 0xFF, 0xFF}},
        {270549120, {}},
        {0xFFFFFFFF, {}},
    };
    for (const Case& c : cases) {
        uint8_t out[4] = {};
        const uint32_t length = ProtoPack::sizeToBytes(c.size, out);
        ASSERT_EQ(length, c.code.size()) << c.size;
        EXPECT_EQ(Bytes(out, out + length), c.code) << c.size;
        // Sizes from 270549120 up have no code and yield length 0, so there is nothing to decode.
        if (length == 0)
            continue;
        EXPECT_EQ(ProtoPack::getSizeBits(out[0]), length) << c.size;
        uint32_t decodedLength = 0;
        // All four bytes are offered even when the code is shorter: the decoder must take the
        // length from the first byte and ignore the rest.
        EXPECT_EQ(ProtoPack::bytesToSize(out, 4, decodedLength), c.size);
        EXPECT_EQ(decodedLength, length);
    }
    // First bytes F0 to FF start no code. The length begins at 9 to show that the decoder
    // overwrites it with 0 and does not leave the caller's old value.
    for (int first = 0xF0; first <= 0xFF; ++first) {
        const uint8_t code[4] = {static_cast<uint8_t>(first), 1, 2, 3};
        uint32_t length = 9;
        EXPECT_EQ(ProtoPack::getSizeBits(code[0]), 0u);
        EXPECT_EQ(ProtoPack::bytesToSize(code, 4, length), 0u);
        EXPECT_EQ(length, 0u);
    }
    const uint8_t cut[] = {0xC0, 0x01}; // the third byte is missing: it counts as zero
    uint32_t length = 0;
    // The two bytes present give 0x0100 = 256 above the base of the three-byte form. The reported
    // length is the full 3, not the 2 available, so a caller can tell from it that the code is
    // incomplete.
    EXPECT_EQ(ProtoPack::bytesToSize(cut, 2, length), 16512u + 256u);
    EXPECT_EQ(length, 3u);
}

// The size 0x0D = 13 counts the 8-byte head and the 5 payload bytes but not itself. The head is
// ApId 0A, FuncId 03, Fr 00, Dsize 02 and UsId 05 00 00 00, low byte first; the fields "7" and
// "hi" follow.
const Bytes kWorkedExample = {0x0D, 0x0A, 0x03, 0x00, 0x02, 0x05, 0x00, 0x00, 0x00, 0x01, 0x37, 0x02, 0x68, 0x69};

TEST_F(Proto, WorkedExampleInBothDirections) {
    ProtoPack* p = ProtoPack::create();
    p->setApId(10);
    p->setFuncId(3);
    p->setUsId(5);
    p->writeInt32(7);
    writeText(*p, "hi");
    EXPECT_EQ(payload(*p), (Bytes{0x01, 0x37, 0x02, 0x68, 0x69}));
    // Dsize counts fields, not bytes: two writes, five payload bytes.
    EXPECT_EQ(p->getDsize(), 2);
    xbuf* wire = ProtoPack::toXBuf(p);
    ASSERT_NE(wire, nullptr);
    EXPECT_EQ(held(*wire), kWorkedExample);
    EXPECT_EQ(p->getLen(), 5u); // the pack is left as it was

    append(*wire, {0x00}); // a session's SendOver separator
    ProtoPack* parsed = ProtoPack::toProtoPack(wire);
    ASSERT_NE(parsed, nullptr);
    EXPECT_EQ(parsed->getApId(), 10);
    EXPECT_EQ(parsed->getFuncId(), 3);
    EXPECT_EQ(parsed->getDsize(), 2);
    EXPECT_EQ(parsed->getUsId(), 5u);
    EXPECT_EQ(parsed->getLen(), 5u);
    // Parsing takes exactly one packet off the front and leaves the separator behind it.
    EXPECT_EQ(held(*wire), Bytes{0x00});
    EXPECT_EQ(parsed->readInt32(), 7);
    EXPECT_EQ(readText(*parsed), "hi");
    // The single byte left is below the 9 a packet needs at least, so the call returns null
    // without dropping it, although a zero ahead of a full packet would be skipped.
    EXPECT_EQ(ProtoPack::toProtoPack(wire), nullptr);
    EXPECT_EQ(wire->getLen(), 1u);
}

// One size byte of value 8 plus the head is the smallest packet there is. That is why the parser
// does not start on fewer than 9 held bytes.
TEST_F(Proto, AnEmptyPackIsNineBytes) {
    ProtoPack* p = ProtoPack::create();
    p->setApId(1);
    xbuf* wire = ProtoPack::toXBuf(p);
    EXPECT_EQ(held(*wire), (Bytes{0x08, 1, 0, 0, 0, 0, 0, 0, 0}));
    ProtoPack* parsed = ProtoPack::toProtoPack(wire);
    ASSERT_NE(parsed, nullptr);
    EXPECT_EQ(parsed->getLen(), 0u);
    EXPECT_EQ(parsed->getApId(), 1);
    EXPECT_EQ(wire->getLen(), 0u);
    EXPECT_EQ(ProtoPack::toXBuf(nullptr), nullptr);
    EXPECT_EQ(ProtoPack::toProtoPack(nullptr), nullptr);
}

// Every field is a size code followed by its contents. int8 is one raw byte, while the wider
// numbers travel as decimal text. Integers are printed as signed, so all ones becomes "-1", and a
// double gets the six decimals of "%f". An empty string still writes its 00 code and counts as a
// field.
TEST_F(Proto, FieldWritersProduceTheirBytes) {
    struct Case {
        const char* what;
        void (*write)(ProtoPack&);
        Bytes field;
    } cases[] = {
        {"int8", [](ProtoPack& p) { p.writeInt8(0xFE); }, {0x01, 0xFE}},
        {"int32 12345", [](ProtoPack& p) { p.writeInt32(12345); }, {0x05, '1', '2', '3', '4', '5'}},
        {"int32 0", [](ProtoPack& p) { p.writeInt32(0); }, {0x01, '0'}},
        {"int32 all ones", [](ProtoPack& p) { p.writeInt32(0xFFFFFFFF); }, {0x02, '-', '1'}},
        {"double 1.5", [](ProtoPack& p) { p.writeDouble(1.5); }, {0x08, '1', '.', '5', '0', '0', '0', '0', '0'}},
        {"empty string", [](ProtoPack& p) { p.writeString(nullptr, 0); }, {0x00}},
        {"int64 all ones", [](ProtoPack& p) { p.writeInt64(~0ULL); }, {0x02, '-', '1'}},
    };
    for (const Case& c : cases) {
        ProtoPack p;
        c.write(p);
        EXPECT_EQ(payload(p), c.field) << c.what;
        EXPECT_EQ(p.getDsize(), 1) << c.what;
    }

    ProtoPack huge;
    huge.writeDouble(1e300); // "%f" gives 308 characters; the field keeps 31
    // One size byte plus the 31 characters kept.
    ASSERT_EQ(huge.getLen(), 32u);
    EXPECT_EQ(huge.getData()[0], 31);
    char full[400];
    snprintf(full, sizeof full, "%f", 1e300);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(huge.getData() + 1), 31), std::string(full, 31));

    // Dsize is a single byte in the head and wraps: the 256th write brings it back to 0, while the
    // payload grows to 256 * 2 bytes. The count alone therefore cannot say whether a pack is
    // empty.
    ProtoPack many;
    for (int i = 0; i < 256; ++i)
        many.writeInt8(1);
    EXPECT_EQ(many.getDsize(), 0);
    EXPECT_EQ(many.getLen(), 512u);
}

TEST_F(Proto, NumbersReadBackFromTheirText) {
    ProtoPack p;
    // The lowest value is written as a subtraction because 2147483648 does not fit an int, so a
    // minus sign in front of it would not give an int constant.
    const int32_t ints[] = {0, 7, -12, 2147483647, -2147483647 - 1};
    for (int32_t v : ints)
        p.writeInt32(static_cast<uint32_t>(v));
    // 2^53 + 1 has no exact double, so it would come back changed if 64-bit fields were parsed
    // through floating point. 2^63 is written as the most negative signed number and returns to
    // the same bits after the cast.
    const uint64_t longs[] = {0, 1, ~0ULL, 1ULL << 63, (1ULL << 53) + 1, 0x7FFFFFFFFFFFFFFFULL};
    for (uint64_t v : longs)
        p.writeInt64(v);
    const double doubles[] = {1.5, -0.25, 0};
    for (double v : doubles)
        p.writeDouble(v);
    for (int32_t v : ints)
        EXPECT_EQ(p.readInt32(), v);
    for (uint64_t v : longs)
        EXPECT_EQ(static_cast<uint64_t>(p.readInt64()), v); // the same 64 bits come back
    for (double v : doubles)
        EXPECT_EQ(p.readDouble(), v);

    // Parsing stops at the first character that does not fit: "42abc" gives 42, "x" and an empty
    // field give 0. A value too large for 64 bits stops at INT64_MAX, whereas readInt32 keeps the
    // low half of a value that fits in 64 bits.
    ProtoPack text; // fields as a peer may send them
    writeText(text, "-12");
    writeText(text, "");
    writeText(text, "42abc");
    writeText(text, "4294967295");
    writeText(text, "99999999999999999999999");
    writeText(text, "x");
    EXPECT_EQ(text.readInt32(), -12);
    EXPECT_EQ(text.readInt32(), 0);
    EXPECT_EQ(text.readInt32(), 42);
    EXPECT_EQ(text.readInt32(), -1); // the low 32 bits, as atoi gives them
    EXPECT_EQ(text.readInt64(), INT64_MAX);
    EXPECT_EQ(text.readDouble(), 0);
    EXPECT_EQ(text.readInt8(), 0); // past the end
}

TEST_F(Proto, ReadsNeverLeaveThePayload) {
    ProtoPack p;
    // The read below returns 4096 bytes, yet the cursor must also pass the other 904, or the next
    // read would take a q for a size code.
    writeText(p, std::string(5000, 'q'));
    writeText(p, "after");
    EXPECT_EQ(readText(p), std::string(4096, 'q')); // the rest of the field is skipped
    EXPECT_EQ(readText(p), "after");
    EXPECT_EQ(p.getFieldSize(), 0u);
    EXPECT_EQ(readText(p), "");
    EXPECT_EQ(p.readInt32(), 0);
    EXPECT_EQ(p.readDouble(), 0);
    EXPECT_EQ(p.readInt64(), 0);

    // A size code announcing more than the payload holds yields what remains.
    ProtoPack cut;
    const uint8_t bytes[] = {'a', 'b', 'c'};
    cut.writeString(bytes, 3);
    // The payload is 4 bytes long, so 3 remain after the code. The read is limited by them, not by
    // the announced 127 or the 200 bytes of room in out.
    cut.getData()[0] = 0x7F; // now announces 127 bytes
    uint8_t out[200] = {};
    EXPECT_EQ(cut.readNextField(out, sizeof out), 3u);
    EXPECT_EQ(cut.readNextField(out, sizeof out), 0u);
    cut.getData()[0] = 0xE0; // a 4-byte code that leaves nothing of its field in the payload
    // The cursor stood at the end after the reads above, so it has to be rewound before the
    // altered code can be read.
    ASSERT_EQ(cut.setRead(0), 0);
    xbuf into;
    cut.readxbuf(&into);
    EXPECT_EQ(into.getLen(), 0u);

    // A field starting with F0-FF is empty and holds the cursor: every later read is empty too.
    ProtoPack stuck;
    stuck.writeInt8(1);
    stuck.writeInt8(2);
    // The payload is 01 01 01 02, so index 2 is the size code of the second field. With no length
    // to skip by, the reader cannot find the next field and stays where it is.
    stuck.getData()[2] = 0xF3;
    EXPECT_EQ(stuck.readInt8(), 1);
    EXPECT_EQ(stuck.readInt8(), 0);
    EXPECT_EQ(stuck.getFieldSize(), 0u);
    EXPECT_EQ(stuck.readInt8(), 0);
}

TEST_F(Proto, ReadxbufTakesTheWholeFieldAndSetReadRewinds) {
    ProtoPack p;
    // The contents repeat every 251 bytes, which does not divide the usual block sizes, so a block
    // copied to the wrong place would show. They include zero bytes, hence memcmp and not a text
    // comparison.
    std::string big(10000, 0);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i % 251);
    writeText(p, big);
    p.writeInt8(9);
    xbuf b;
    p.readxbuf(&b);
    ASSERT_EQ(b.getLen(), 10000u);
    EXPECT_EQ(0, memcmp(b.getData(), big.data(), big.size()));
    EXPECT_EQ(p.readInt8(), 9);

    // Positions from 0 up to and including getLen() are accepted. The end itself is valid and
    // simply has nothing left to read; one past it is refused.
    EXPECT_EQ(p.setRead(p.getLen() + 1), -1);
    EXPECT_EQ(p.readInt8(), 0); // the cursor did not move
    EXPECT_EQ(p.setRead(p.getLen()), 0);
    EXPECT_EQ(p.setRead(0), 0);
    EXPECT_EQ(p.getFieldSize(), 10000u);
}

// Each stream is cut with toProtoPack until it returns null: the ApIds of the packs found, in
// order, and the bytes left behind.
TEST_F(Proto, StreamsAreCutIntoPackets) {
    // Both sizes count the 8-byte head: 09 is 8 + 1 and 0A is 8 + 2, so the packets take 10 and 11
    // bytes in all.
    const Bytes one = {0x09, 1, 0, 0, 1, 0, 0, 0, 0, 0x00};       // ApId 1, one empty field
    const Bytes two = {0x0A, 2, 0, 0, 1, 0, 0, 0, 0, 0x01, 0x41}; // ApId 2, field "A"
    auto join = [](std::initializer_list<Bytes> parts) {
        Bytes all;
        for (const Bytes& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    // Junk is dropped one byte at a time while at least 9 bytes are held, so a zero followed by 8
    // bytes loses only the zero. A valid code for a size that has not arrived stops the search
    // instead: BF FF announces 16511 bytes, so the complete packet behind it stays unread until
    // more data comes.
    struct Case {
        const char* what;
        Bytes stream;
        Bytes apIds;
        Bytes left;
    } cases[] = {
        {"eight bytes or fewer", {0x09, 1, 0, 0, 1, 0, 0, 0}, {}, {0x09, 1, 0, 0, 1, 0, 0, 0}},
        {"incomplete", Bytes(two.begin(), two.end() - 1), {}, Bytes(two.begin(), two.end() - 1)},
        {"zero-prefixed", join({{0, 0, 0}, one}), {1}, {}},
        {"concatenated with separators", join({one, {0}, two, {0}, one}), {1, 2, 1}, {}},
        {"a separator too few to start again", join({one, {0}}), {1}, {0}},
        {"F0-FF bytes are skipped", join({{0xF0, 0xFF, 0xF7}, two}), {2}, {}},
        {"sizes 1 to 7 are skipped", join({{0x01, 0x07, 0x05}, two}), {2}, {}},
        {"skipping stops where fewer than 9 bytes are left",
         join({{0x00}, Bytes(two.begin(), two.begin() + 8)}),
         {},
         Bytes(two.begin(), two.begin() + 8)},
        {"a corrupt head size is kept while it may still complete",
         join({{0xBF, 0xFF}, two}),
         {},
         join({{0xBF, 0xFF}, two})},
    };
    for (const Case& c : cases) {
        xbuf b;
        append(b, c.stream);
        Bytes apIds;
        // The fields must be read before release, which clears the pack and returns it to the
        // pool.
        while (ProtoPack* p = ProtoPack::toProtoPack(&b)) {
            apIds.push_back(p->getApId());
            if (p->getApId() == 2) {
                EXPECT_EQ(readText(*p), "A") << c.what;
            }
            ProtoPack::release(p);
        }
        EXPECT_EQ(apIds, c.apIds) << c.what;
        EXPECT_EQ(held(b), c.left) << c.what;
    }
}

// Size codes announcing 1 to 7 bytes cannot start a packet: each run of bytes dropped from such a
// code on is logged once, with where it began and how long it was. Separators are not.
TEST_F(Proto, SkippedRunsOfShortSizeCodesAreLoggedOnce) {
    const Bytes packet = {0x0A, 2, 0, 0, 1, 0, 0, 0, 0, 0x01, 0x41};
    struct Case {
        const char* what;
        Bytes before;
        std::vector<std::string> lines;
    } cases[] = {
        {"separators and F0-FF", {0, 0, 0xF3, 0}, {}},
        {"a run from the front",
         {0x05, 0x01, 0, 0xFF},
         {"ProtoPack: skipped 4 bytes at offset 0: a size code below the 8-byte head"}},
        {"after separators",
         {0, 0, 0x07},
         {"ProtoPack: skipped 1 bytes at offset 2: a size code below the 8-byte head"}},
    };
    for (const Case& c : cases) {
        // A fresh capture for each case keeps the lines of one case out of the next.
        test::LogCapture log;
        xbuf b;
        append(b, c.before);
        append(b, packet);
        ProtoPack* p = ProtoPack::toProtoPack(&b);
        ASSERT_NE(p, nullptr) << c.what;
        EXPECT_EQ(p->getApId(), 2) << c.what;
        EXPECT_EQ(log.all(), c.lines) << c.what;
    }
    // A run cut short by the end of what is held is logged when the call gives up.
    test::LogCapture log;
    xbuf b;
    append(b, Bytes(40, 0x03));
    EXPECT_EQ(ProtoPack::toProtoPack(&b), nullptr);
    // Skipping ends when fewer than 9 bytes are left: 40 - 32 = 8.
    EXPECT_EQ(b.getLen(), 8u);
    EXPECT_EQ(log.all(),
              std::vector<std::string>{"ProtoPack: skipped 32 bytes at offset 0: a size code below the 8-byte head"});
}

// A pack that held a large packet keeps at most 1 MiB in the pool, cleared; a pack is cleared by
// a reset however it was filled.
TEST_F(Proto, CapacityAboveOneMebibyteIsGivenBackAndResetsClearEverything) {
    ProtoPack* big = ProtoPack::create();
    writeText(*big, std::string(3 << 20, 'b'));
    xbuf* wire = ProtoPack::toXBuf(big);
    // The buffer holds its own copy of the packet, so the pack can be released before the buffer
    // is parsed. The slot stays allocated in the pool, which lets the checks below look at it
    // through the old pointer.
    ProtoPack::release(big);
    EXPECT_EQ(big->getSize(), ProtoPack::kPoolKeep);
    for (uint32_t i = 0; i < big->getSize(); ++i)
        ASSERT_EQ(big->getData()[i], 0) << i;
    ProtoPack* parsed = ProtoPack::toProtoPack(wire);
    ASSERT_EQ(parsed, big); // the first free slot, grown again for the payload
    // 3 MiB lies above 2113663, so the field's own size code takes 4 bytes.
    EXPECT_EQ(parsed->getLen(), (3u << 20) + 4);
    ProtoPack::release(parsed);
    EXPECT_EQ(parsed->getSize(), ProtoPack::kPoolKeep);
    for (uint32_t i = 0; i < parsed->getSize(); ++i)
        ASSERT_EQ(parsed->getData()[i], 0) << i;
    ProtoPack small;
    // A long fill followed by a short one: the last loop covers the whole capacity, so bytes of
    // the 5000 that outlived the first reset would be found beyond the reach of "t".
    writeText(small, std::string(5000, 's'));
    small.resetProto();
    writeText(small, "t");
    small.resetProto();
    for (uint32_t i = 0; i < small.getSize(); ++i)
        ASSERT_EQ(small.getData()[i], 0) << i;
}

// The payload is a 3-byte code plus 20000 bytes, and with the head the packet announces 20011.
// With its own code it is 20014 bytes long, so four pieces of 4096 are not enough and the fifth,
// of 3630, completes it.
TEST_F(Proto, ALargePacketArrivesInPieces) {
    ProtoPack* p = ProtoPack::create();
    writeText(*p, std::string(20000, 'w'));
    xbuf* wire = ProtoPack::toXBuf(p);
    const Bytes all = held(*wire);
    EXPECT_EQ(all[0], 0xC0); // 20,008 needs a 3-byte code
    xbuf cache;
    ProtoPack* parsed = nullptr;
    for (size_t sent = 0; sent < all.size() && !parsed; sent += 4096) {
        append(cache, Bytes(all.begin() + sent, all.begin() + std::min(all.size(), sent + 4096)));
        parsed = ProtoPack::toProtoPack(&cache);
        if (!parsed) {
            // An incomplete packet leaves the cache whole, so the next piece can simply be
            // appended and the parse tried again from the front.
            EXPECT_EQ(cache.getLen(), std::min(all.size(), sent + 4096)); // nothing consumed
        }
    }
    ASSERT_NE(parsed, nullptr);
    EXPECT_EQ(parsed->getLen(), 20003u);
    EXPECT_EQ(parsed->getFieldSize(), 20000u);
    EXPECT_EQ(cache.getLen(), 0u);
}

// The pack itself accepts the payload; only serialising refuses it. Adding the 8-byte head makes
// kMaxSize + 1, so callers of toXBuf must expect null for a pack that is not null.
TEST_F(Proto, APayloadNoSizeCodeCanFrameIsNotSerialised) {
    ProtoPack* p = ProtoPack::create();
    std::vector<uint8_t> big(ProtoPack::kMaxSize - 8 - 4 + 1); // with its 4-byte code, one byte too many
    p->writeString(big.data(), static_cast<uint32_t>(big.size()));
    ASSERT_EQ(p->getLen(), ProtoPack::kMaxSize - 8 + 1);
    EXPECT_EQ(ProtoPack::toXBuf(p), nullptr);
}

// A released slot is handed out again with its fields and head cleared but its grown capacity
// kept, since 3000 bytes are below the limit for pooled packs. While it is taken, create() gives a
// different pack.
TEST_F(Proto, PoolReusesPacksAndTheStaticPackIsEmptiedOnEveryTake) {
    ProtoPack* a = ProtoPack::create();
    writeText(*a, std::string(3000, 'a'));
    a->setApId(4);
    const uint32_t grown = a->getSize();
    ProtoPack::release(a);
    ProtoPack* again = ProtoPack::create();
    EXPECT_EQ(again, a);
    EXPECT_EQ(again->getLen(), 0u);
    EXPECT_EQ(again->getApId(), 0);
    EXPECT_EQ(again->getSize(), grown);
    EXPECT_EQ(again->getData()[0], 0);
    EXPECT_NE(ProtoPack::create(), a);

    ProtoPack loose;
    loose.writeInt8(1);
    // A pack that did not come from the pool passes through release untouched and keeps its 2
    // bytes; a null pointer is accepted.
    ProtoPack::release(&loose);
    ProtoPack::release(nullptr);
    EXPECT_EQ(loose.getLen(), 2u);

    ProtoPack* shared = ProtoPack::getstatic();
    shared->writeInt8(1);
    shared->setApId(9);
    // The second take returns the same object and empties it, so whatever an earlier caller wrote
    // is lost. The static pack must not be held across another getstatic(), and create() does not
    // hand it out.
    EXPECT_EQ(ProtoPack::getstatic(), shared);
    EXPECT_EQ(shared->getLen(), 0u);
    EXPECT_EQ(shared->getApId(), 0);
    EXPECT_NE(ProtoPack::create(), shared);
}

// The count -1 means the whole buffer, other negative counts write an empty field, and a count
// above the held length is cut to it: 50 gives 3. The buffer is released in every case, even when
// nothing of it was written, so the caller must not use it as its own afterwards.
TEST_F(Proto, WritexbufReleasesTheBuffer) {
    struct Case {
        int n;
        Bytes field;
    } cases[] = {{-1, {3, 'x', 'y', 'z'}}, {2, {2, 'x', 'y'}}, {0, {0}}, {50, {3, 'x', 'y', 'z'}}, {-7, {0}}};
    for (const Case& c : cases) {
        xbuf* b = xbuf::create();
        append(*b, {'x', 'y', 'z'});
        ProtoPack p;
        p.writexbuf(b, c.n);
        EXPECT_EQ(payload(p), c.field) << c.n;
        EXPECT_EQ(b->getLen(), 0u);
        EXPECT_EQ(xbuf::create(), b) << "free again"; // the pool hands it out first
        // The line above took the buffer again, so it is given back to be first in line for the
        // next case.
        xbuf::release(b);
    }
    ProtoPack p;
    // A null buffer writes no field at all, unlike a count of 0, which writes an empty one and
    // raises Dsize.
    p.writexbuf(nullptr, -1);
    EXPECT_EQ(p.getDsize(), 0);
}

TEST_F(Proto, DiagnosticsPrintTheHeadAndLeaveTheCursorAtTheStart) {
    ProtoPack p;
    p.setApId(10);
    p.setFuncId(3);
    p.setUsId(5);
    p.writeInt32(7);
    writeText(p, "hi");
    writeText(p, std::string(5000, 'L')); // too long to print
    // Moves the cursor off the start, so the reads of 7 after each diagnostic prove that it was
    // rewound. A caller halfway through a pack loses its place by printing it.
    EXPECT_EQ(p.readInt32(), 7);
    testing::internal::CaptureStdout();
    p.debugProtoPack(true);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[ApId: 10  FuncId: 3  Fr: 0  Dsize: 3  UsId: 83886080]  { 7, hi,  }\n"); // UsId read big-endian
    EXPECT_EQ(p.readInt32(), 7);

    test::LogCapture log;
    p.traceProtoPack();
    // The text is matched only up to the time, which changes from run to run.
    EXPECT_EQ(log.count("[TRACE PACKAGE]: parse package APID: 10 | FuncId:3 | time: "), 1u);
    EXPECT_EQ(p.readInt32(), 7);
}

} // namespace

// Number fields read exactly as strtoll and strtod read their text, whatever a peer sent.
TEST(ProtoPackNumbers, FieldsParseAsTheCLibraryDoes) {
    const char* texts[] = {"0",
                           "-0",
                           "42",
                           "+42",
                           "  \t7",
                           "-2147483649",
                           "4294967297",
                           "9223372036854775807",
                           "9223372036854775808",
                           "-9223372036854775809",
                           "99999999999999999999999",
                           "12abc",
                           "abc",
                           "-",
                           "+",
                           " ",
                           "1.5",
                           "-1.25e3",
                           "1e308",
                           "1e309",
                           "-1e400",
                           "1e-400",
                           "4.9e-324",
                           "0x1p4",
                           "0X10",
                           "inf",
                           "-inf",
                           "nan",
                           "infinity",
                           ".5",
                           "-.5",
                           "5.",
                           "1e",
                           "1e+",
                           "1.7976931348623157e308",
                           "123456789012345678901234567890",
                           "3.14159265358979323846"};
    // Each text is written three times because every read consumes a field: one copy each for the
    // 32-bit, the 64-bit and the double reader.
    for (const char* text : texts) {
        VELD::ProtoPack p;
        for (int i = 0; i < 3; ++i)
            p.writeString(reinterpret_cast<const uint8_t*>(text), static_cast<uint32_t>(strlen(text)));
        p.setRead(0);
        // Integer fields are read up to 15 bytes, 64-bit and double fields up to 31.
        const std::string upTo15 = std::string(text).substr(0, 15), upTo31 = std::string(text).substr(0, 31);
        // The value is parsed in 64 bits and then cut to its low 32, so 4294967297 gives 1. The
        // 15-byte limit matters for the long row of nines: cut, it is 999999999999999 and gives
        // the low half of that, while uncut it would stop at INT64_MAX and give -1.
        EXPECT_EQ(p.readInt32(), static_cast<int32_t>(static_cast<uint32_t>(strtoll(upTo15.c_str(), nullptr, 10))))
            << text;
        EXPECT_EQ(p.readInt64(), strtoll(upTo31.c_str(), nullptr, 10)) << text;
        double expected = strtod(upTo31.c_str(), nullptr), actual = p.readDouble();
        // NaN is not equal to itself, so it needs a check of its own.
        if (std::isnan(expected))
            EXPECT_TRUE(std::isnan(actual)) << text;
        else
            EXPECT_EQ(actual, expected) << text;
    }
}
