// The clock, byte-order and number-text helpers.
#include "clock/Clock.h"

#include "engine/base/Time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// Pins the clock, byte-order and number-text helpers to fixed values, then compares the number
// texts with snprintf over thousands of inputs. The byte-order checks hold only on a little-endian
// machine. The time zone that the timer test sets is process-wide and stays set after it.
TEST(Clock, ByteOrderSwapsAndRoundTrips) {
    EXPECT_EQ(VELD::exgHtoNL(0x01020304u), 0x04030201u);
    EXPECT_EQ(VELD::exgNtoHL(0x04030201u), 0x01020304u);
    for (unsigned v : {0u, 1u, 0xFFu, 0x80000000u, 0xDEADBEEFu, 0xFFFFFFFFu})
        EXPECT_EQ(VELD::exgNtoHL(VELD::exgHtoNL(v)), v);
    EXPECT_TRUE(VELD::isLittleEndian());
    EXPECT_FALSE(VELD::isBigEndian());
}

TEST(Clock, TimerInUtc) {
    // tzset makes the C library take up the new TZ at once; in a zone west of Greenwich, local
    // time 0 would still fall on 31 December 1969.
    setenv("TZ", "UTC", 1);
    tzset();
    struct tm t = VELD::getTimer(0);
    EXPECT_EQ(t.tm_year + 1900, 1970);
    EXPECT_EQ(t.tm_mon + 1, 1);
    EXPECT_EQ(t.tm_mday, 1);
    EXPECT_EQ(t.tm_hour + t.tm_min + t.tm_sec, 0);
}

TEST(Clock, TickIsWallMillisecondsModulo32Bits) {
    // The sum is 4294968530 ms, which leaves 1234 modulo 2^32; the 999 us are cut, not rounded up.
    // The same instant in whole seconds is 4294968, which still fits an int.
    long long micros = ((1LL << 32) + 1234) * 1000 + 999; // 2^32 + 1234 ms and 999 us
    engine::Time::setVirtualNow(micros);
    EXPECT_EQ(VELD::getSysTick(), 1234);
    EXPECT_EQ(VELD::getGMTime(), static_cast<int>(micros / 1000000));
}

TEST(Clock, NumberTextFillsAndTerminates) {
    char buf[16];
    // The 'x' filling shows which bytes were written: after "-5" the bytes from 2 to 15 must all
    // be zero, not just the terminator.
    memset(buf, 'x', sizeof buf);
    EXPECT_EQ(VELD::itoc(buf, 16, -5), 2);
    EXPECT_STREQ(buf, "-5");
    for (int i = 2; i < 16; ++i)
        EXPECT_EQ(buf[i], 0);

    char small[4];
    EXPECT_EQ(VELD::itoc(small, 4, 123456), 6); // the count formatted, not the count kept
    EXPECT_STREQ(small, "123");
    // With no room at all the result is 0, not the 1 that snprintf would count.
    EXPECT_EQ(VELD::itoc(small, 0, 1), 0);

    EXPECT_EQ(VELD::ftoc(buf, 16, 1.5), 8);
    EXPECT_STREQ(buf, "1.500000");

    // The unsigned value is printed as signed, so all bits set reads "-1". The longest text, 20
    // characters and a terminator, fits the 24 bytes.
    struct {
        unsigned long long value;
        const char* text;
    } cases[] = {{0, "0"},
                 {42, "42"},
                 {~0ULL, "-1"},
                 {1ULL << 63, "-9223372036854775808"},
                 {(1ULL << 63) - 1, "9223372036854775807"}};
    char wide[24];
    for (const auto& c : cases) {
        VELD::i64toc(wide, sizeof wide, c.value);
        EXPECT_STREQ(wide, c.text);
        EXPECT_EQ(static_cast<unsigned long long>(strtoll(wide, nullptr, 10)), c.value);
    }
}

} // namespace

// The number texts are byte for byte what "%d", "%f" and "%lld" print, truncation and count
// included, over a spread of values (every power of two, its neighbours, specials, random bits).
TEST(NumberText, SameBytesAsTheFormats) {
    std::mt19937_64 random(7);
    std::vector<double> doubles = {0.0,
                                   -0.0,
                                   0.5,
                                   -1.25,
                                   1e-7,
                                   123456.7890125,
                                   1e300,
                                   -1e308,
                                   1e22,
                                   std::numeric_limits<double>::infinity(),
                                   -std::numeric_limits<double>::infinity(),
                                   std::numeric_limits<double>::quiet_NaN(),
                                   -std::numeric_limits<double>::quiet_NaN(),
                                   std::numeric_limits<double>::denorm_min(),
                                   std::numeric_limits<double>::max()};
    for (int e = -60; e <= 70; ++e)
        for (double d : {-1.0, 1.0})
            doubles.push_back(d * std::ldexp(1.0, e) + d * 0.0625);
    for (int i = 0; i < 2000; ++i) {
        uint64_t bits = random();
        double d;
        memcpy(&d, &bits, sizeof d);
        doubles.push_back(d);
        doubles.push_back(static_cast<double>(static_cast<int64_t>(bits)) / 1000.0);
    }
    // Whole millionths, sixty-fourths and integers on both sides of 2^40 millionths.
    for (int i = 0; i < 3000; ++i) {
        const auto k = static_cast<double>(static_cast<int64_t>(random() >> (20 + i % 40)) * (i % 2 ? 1 : -1));
        doubles.insert(doubles.end(), {k / 1e6, k / 64.0, k, std::nextafter(k / 1e6, 0.0)});
    }
    for (double d : doubles) {
        for (int len : {32, 8, 1}) {
            char ours[32], theirs[32] = {};
            int count = VELD::ftoc(ours, len, d);
            int expected = snprintf(theirs, static_cast<size_t>(len), "%f", d);
            ASSERT_EQ(count, expected) << d;
            ASSERT_EQ(std::string(ours, static_cast<size_t>(len)), std::string(theirs, static_cast<size_t>(len))) << d;
        }
    }
    for (int i = 0; i < 5000; ++i) {
        uint64_t v = i < 64 ? (uint64_t(1) << i) - (i % 3) : random();
        char ours[32], theirs[32] = {};
        VELD::i64toc(ours, sizeof ours, v);
        snprintf(theirs, sizeof theirs, "%lld", static_cast<long long>(v));
        ASSERT_STREQ(ours, theirs);
        int n = static_cast<int>(v);
        char ours32[16], theirs32[16] = {};
        ASSERT_EQ(VELD::itoc(ours32, sizeof ours32, n), snprintf(theirs32, sizeof theirs32, "%d", n));
        ASSERT_STREQ(ours32, theirs32);
    }
}
