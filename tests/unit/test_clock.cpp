// The clock, byte-order and number-text helpers.
#include "clock/Clock.h"

#include "engine/base/Time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

TEST(Clock, ByteOrderSwapsAndRoundTrips) {
    EXPECT_EQ(VELD::exgHtoNL(0x01020304u), 0x04030201u);
    EXPECT_EQ(VELD::exgNtoHL(0x04030201u), 0x01020304u);
    for (unsigned v : {0u, 1u, 0xFFu, 0x80000000u, 0xDEADBEEFu, 0xFFFFFFFFu})
        EXPECT_EQ(VELD::exgNtoHL(VELD::exgHtoNL(v)), v);
    EXPECT_TRUE(VELD::isLittleEndian());
    EXPECT_FALSE(VELD::isBigEndian());
}

TEST(Clock, TimerInUtc) {
    setenv("TZ", "UTC", 1);
    tzset();
    struct tm t = VELD::getTimer(0);
    EXPECT_EQ(t.tm_year + 1900, 1970);
    EXPECT_EQ(t.tm_mon + 1, 1);
    EXPECT_EQ(t.tm_mday, 1);
    EXPECT_EQ(t.tm_hour + t.tm_min + t.tm_sec, 0);
}

TEST(Clock, TickIsWallMillisecondsModulo32Bits) {
    long long micros = ((1LL << 32) + 1234) * 1000 + 999; // 2^32 + 1234 ms and 999 us
    engine::Time::setVirtualNow(micros);
    EXPECT_EQ(VELD::getSysTick(), 1234);
    EXPECT_EQ(VELD::getGMTime(), static_cast<int>(micros / 1000000));
}

TEST(Clock, NumberTextFillsAndTerminates) {
    char buf[16];
    memset(buf, 'x', sizeof buf);
    EXPECT_EQ(VELD::itoc(buf, 16, -5), 2);
    EXPECT_STREQ(buf, "-5");
    for (int i = 2; i < 16; ++i)
        EXPECT_EQ(buf[i], 0);

    char small[4];
    EXPECT_EQ(VELD::itoc(small, 4, 123456), 6); // the count formatted, not the count kept
    EXPECT_STREQ(small, "123");
    EXPECT_EQ(VELD::itoc(small, 0, 1), 0);

    EXPECT_EQ(VELD::ftoc(buf, 16, 1.5), 8);
    EXPECT_STREQ(buf, "1.500000");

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
