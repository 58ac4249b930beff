// The byte buffer and its pool: growth, little-endian values, all-or-nothing reads, and the
// front offset that replaces moving the held bytes on every read.
#include "BufferTestSupport.h"
#include "buffer/xbuf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <random>
#include <vector>

namespace {

using test::Bytes;
using test::append;
using test::held;
using VELD::xbuf;


TEST(XBuf, NewBufferAllocatesOnlyWhenWrittenAndGrowsInUnits) {
    xbuf b;
    EXPECT_EQ(b.getSize(), 0u);
    EXPECT_EQ(b.getLen(), 0u);
    EXPECT_EQ(b.getData(), nullptr);
    uint8_t byte = 7;
    b.writeData(&byte, 0);
    b.writeData(nullptr, 5);
    b.writeString(&byte, -3);
    EXPECT_EQ(b.getSize(), 0u);
    EXPECT_EQ(b.getData(), nullptr);

    b.writeInt8(1);
    EXPECT_EQ(b.getSize(), 1024u);
    xbuf wide;
    wide.setUnit(32);
    wide.writeInt8(1);
    EXPECT_EQ(wide.getSize(), 32768u);
    xbuf zeroUnit;
    zeroUnit.setUnit(0);
    zeroUnit.writeInt8(1);
    EXPECT_EQ(zeroUnit.getSize(), 1024u);
}

TEST(XBuf, GrowthIsMeasuredFromTheCapacity) {
    struct Case {
        uint32_t unit, fill, consume, write, capacity;
    } cases[] = {
        {1, 1000, 0, 100, 2048},   // capacity + n, not length + n, is rounded up
        {1, 1000, 0, 24, 1024},    // fits exactly
        {1, 1000, 500, 100, 1024}, // room once the consumed bytes are dropped: no growth
        {1, 1000, 500, 600, 2048}, // capacity - length < n: grows from the capacity
        {2, 2000, 0, 2049, 6144},
        {3, 1, 0, 3072, 4096}, // a unit that is no power of two: the mask rule still covers capacity + n
    };
    for (const Case& c : cases) {
        xbuf b;
        b.setUnit(c.unit);
        Bytes fill(c.fill);
        for (size_t i = 0; i < fill.size(); ++i)
            fill[i] = static_cast<uint8_t>(i * 7);
        append(b, fill);
        b.destoryData(c.consume);
        append(b, Bytes(c.write, 0xEE));
        EXPECT_EQ(b.getSize(), c.capacity) << "fill " << c.fill << " write " << c.write;
        ASSERT_EQ(b.getLen(), c.fill - c.consume + c.write);
        Bytes expected(fill.begin() + c.consume, fill.end());
        expected.insert(expected.end(), c.write, 0xEE);
        EXPECT_EQ(held(b), expected);
    }
}

TEST(XBuf, GrowthThatCannotFitInThirtyTwoBitsDropsTheWrite) {
    for (uint32_t unit : {0xFFFFFFFFu, 4194304u /* 4 GiB steps */}) {
        xbuf b;
        b.writeInt8(9);
        b.setUnit(unit);
        append(b, Bytes(2000, 1));
        EXPECT_EQ(b.getSize(), 1024u);
        EXPECT_EQ(held(b), Bytes{9});
    }
}

TEST(XBuf, ValuesAreLittleEndian) {
    xbuf b;
    b.writeInt32(0x01020304);
    EXPECT_EQ(held(b), (Bytes{4, 3, 2, 1}));
    b.resetBuf();
    append(b, {0x34, 0x12});
    EXPECT_EQ(b.readInt16(), 0x1234);

    b.writeInt8(0xAB);
    b.writeInt16(0xBEEF);
    b.writeInt64(0x0102030405060708ULL);
    b.writeDouble(-2.5);
    Bytes expected = {0xAB, 0xEF, 0xBE, 8, 7, 6, 5, 4, 3, 2, 1};
    double d = -2.5;
    Bytes doubleBytes(8);
    memcpy(doubleBytes.data(), &d, 8);
    expected.insert(expected.end(), doubleBytes.begin(), doubleBytes.end());
    EXPECT_EQ(held(b), expected);
    EXPECT_EQ(b.readInt8(), 0xAB);
    EXPECT_EQ(b.readInt16(), 0xBEEF);
    EXPECT_EQ(b.readInt64(), 0x0102030405060708ULL);
    EXPECT_EQ(b.readDouble(), -2.5);
    EXPECT_EQ(b.getLen(), 0u);
}

TEST(XBuf, ReadsAreAllOrNothing) {
    xbuf empty;
    EXPECT_EQ(empty.readInt8(), 0);
    EXPECT_EQ(empty.readDouble(), 0);

    xbuf b;
    append(b, {1, 2, 3});
    EXPECT_EQ(b.readInt32(), 0u);
    EXPECT_EQ(b.readInt64(), 0u);
    EXPECT_EQ(held(b), (Bytes{1, 2, 3}));

    uint8_t out[4] = {9, 9, 9, 9};
    b.readData(out, 4);
    b.copyData(out, 4);
    b.readData(nullptr, 2);
    b.destoryData(4);
    EXPECT_EQ(held(b), (Bytes{1, 2, 3}));
    EXPECT_EQ(out[0], 9);

    b.copyData(out, 2);
    EXPECT_EQ(held(b), (Bytes{1, 2, 3}));
    EXPECT_EQ(out[1], 2);
    b.readData(out, 2);
    EXPECT_EQ(held(b), Bytes{3});
}

TEST(XBuf, ReadStringZeroFillsAndCapsAt4096) {
    xbuf b;
    append(b, {'a', 'b', 0, 'c', 'd'});
    uint8_t out[8];
    memset(out, 'x', sizeof out);
    b.readString(out, 5);
    EXPECT_EQ(0, memcmp(out, "ab\0cd", 5));
    EXPECT_EQ(b.getLen(), 0u);

    append(b, {'a', 'b', 'c', 'd'});
    memset(out, 'x', sizeof out);
    b.readString(out, 5); // fewer held: a zero-filled result, nothing consumed
    EXPECT_EQ(0, memcmp(out, "\0\0\0\0\0xxx", 8));
    EXPECT_EQ(b.getLen(), 4u);
    b.readString(out, -1);
    EXPECT_EQ(b.getLen(), 4u);

    b.resetBuf();
    append(b, Bytes(5000, 'z'));
    std::vector<uint8_t> big(5000, 0);
    b.readString(big.data(), 5000);
    EXPECT_EQ(b.getLen(), 5000u - 4096u);
    EXPECT_EQ(big[4095], 'z');
    EXPECT_EQ(big[4096], 0);
}

TEST(XBuf, ResetZeroFillsTheBlockAndKeepsCapacity) {
    xbuf b;
    b.setUnit(2);
    append(b, Bytes(3000, 0x5A));
    b.destoryData(100);
    b.setUnit(0);
    b.resetBuf();
    EXPECT_EQ(b.getLen(), 0u);
    EXPECT_EQ(b.getSize(), 4096u);
    const uint8_t* block = b.getData();
    for (uint32_t i = 0; i < b.getSize(); ++i)
        ASSERT_EQ(block[i], 0) << i;
    b.writeInt8(1);
    EXPECT_EQ(b.getData(), block); // written again from the start of the block
    append(b, Bytes(4096, 1));
    EXPECT_EQ(b.getSize(), 8192u); // the unit 0 became 1
}

// Resets clear only what was written since the last one; whatever came between (growth, reads,
// moves to the front), every byte of the block reads as zero afterwards.
TEST(XBuf, EveryByteIsZeroAfterAResetWhateverCameBefore) {
    std::mt19937 random(777);
    xbuf b;
    for (int step = 0; step < 3000; ++step) {
        const uint32_t n = random() % 3000;
        switch (random() % 5) {
        case 0:
        case 1:
            append(b, Bytes(n, static_cast<uint8_t>(1 + random() % 255)));
            break;
        case 2:
            b.destoryData(std::min(n, b.getLen()));
            break;
        case 3:
            b.getData(); // moves the held bytes to the front
            break;
        default:
            b.resetBuf();
            const uint8_t* block = b.getData();
            for (uint32_t i = 0; i < b.getSize(); ++i)
                ASSERT_EQ(block[i], 0) << "byte " << i << " at step " << step;
        }
    }
}

// The observable rules of a buffer that moves its data on every read: same length after every
// step, same bytes, and getData() hands out the held bytes from the block's start.
TEST(XBuf, FrontOffsetKeepsTheObservableRulesOfMovingReads) {
    std::mt19937 random(12345);
    xbuf b;
    std::deque<uint8_t> model;
    uint8_t next = 0;
    for (int step = 0; step < 20000; ++step) {
        const uint32_t n = random() % 700;
        switch (random() % 4) {
        case 0:
        case 1: {
            Bytes bytes(n);
            for (uint8_t& byte : bytes)
                byte = next++;
            append(b, bytes);
            if (n > 0)
                model.insert(model.end(), bytes.begin(), bytes.end());
            break;
        }
        case 2: {
            Bytes out(2 * n, 0); // reads are larger than writes, so the buffer keeps emptying
            b.readData(out.data(), 2 * n);
            if (model.size() >= 2 * n) {
                ASSERT_TRUE(std::equal(out.begin(), out.end(), model.begin()));
                model.erase(model.begin(), model.begin() + 2 * n);
            }
            break;
        }
        default:
            if (random() % 8 == 0 && b.getLen() > 0) {
                const uint8_t* data = b.getData();
                ASSERT_TRUE(std::equal(model.begin(), model.end(), data));
            }
            b.destoryData(n / 4);
            if (model.size() >= n / 4)
                model.erase(model.begin(), model.begin() + n / 4);
        }
        ASSERT_EQ(b.getLen(), model.size());
    }
    EXPECT_EQ(held(b), Bytes(model.begin(), model.end()));
}

TEST(XBuf, WritingItsOwnBytesAppendsACopy) {
    xbuf b;
    append(b, Bytes(1000, 1));
    b.destoryData(10);
    append(b, {2, 3});
    b.writeData(b.getData() + b.getLen() - 2, 2); // the tail is full: the bytes must survive the move
    Bytes expected(994, 1);
    expected[990] = expected[992] = 2;
    expected[991] = expected[993] = 3;
    EXPECT_EQ(held(b), expected);
}

class XBufPool : public ::testing::Test {
protected:
    void TearDown() override { VELD::XBufManager::CleanUp(); }
};

TEST_F(XBufPool, ReleasedBuffersComeBackEmptiedWithTheirCapacity) {
    xbuf* a = xbuf::create();
    ASSERT_NE(a, nullptr);
    a->setUnit(4);
    append(*a, Bytes(5000, 7));
    xbuf::release(a);
    EXPECT_EQ(a->getLen(), 0u);
    xbuf* again = xbuf::create();
    EXPECT_EQ(again, a);
    EXPECT_EQ(again->getLen(), 0u);
    EXPECT_EQ(again->getSize(), 8192u);
    EXPECT_EQ(again->getData()[0], 0);
}

// A buffer that grew large keeps at most 1 MiB in the pool, so the pool does not hold (and clear)
// a large block for every later user.
TEST_F(XBufPool, CapacityAboveOneMebibyteIsGivenBackOnRelease) {
    xbuf* big = xbuf::create();
    big->setUnit(32);
    append(*big, Bytes(3 << 20, 9));
    xbuf::release(big);
    EXPECT_EQ(big->getSize(), xbuf::kPoolKeep);
    xbuf* again = xbuf::create();
    ASSERT_EQ(again, big);
    EXPECT_EQ(again->getLen(), 0u);
    const uint8_t* block = again->getData();
    for (uint32_t i = 0; i < again->getSize(); ++i)
        ASSERT_EQ(block[i], 0) << i;
    append(*again, Bytes(xbuf::kPoolKeep, 1)); // exactly the bound: kept whole
    xbuf::release(again);
    EXPECT_EQ(again->getSize(), xbuf::kPoolKeep);
}

TEST_F(XBufPool, FirstFreeSlotWinsAndForeignBuffersAreIgnored) {
    xbuf* first = xbuf::create();
    xbuf* second = xbuf::create();
    xbuf* third = xbuf::create();
    EXPECT_NE(first, second);
    xbuf::release(third);
    xbuf::release(first);
    EXPECT_EQ(xbuf::create(), first);
    EXPECT_EQ(xbuf::create(), third);
    EXPECT_NE(xbuf::create(), second); // still handed out

    xbuf cache; // like a session's receive cache
    append(cache, {1, 2, 3});
    xbuf::release(&cache);
    xbuf::release(nullptr);
    EXPECT_EQ(held(cache), (Bytes{1, 2, 3}));

    append(*second, {4});
    xbuf::release(second);
    xbuf::release(second); // twice: emptied again, nothing else
    EXPECT_EQ(second->getLen(), 0u);
    EXPECT_EQ(xbuf::create(), second);
}

TEST_F(XBufPool, CleanUpFreesEverySlotAndThePoolStartsOver) {
    for (int i = 0; i < 5; ++i)
        append(*xbuf::create(), Bytes(100, 1));
    VELD::XBufManager::CleanUp();
    xbuf* fresh = xbuf::create();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->getSize(), 0u);
}

} // namespace
