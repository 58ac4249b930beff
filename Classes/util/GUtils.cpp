#include "util/GUtils.h"

#include "bridge/Charset.h"
#include "clock/Clock.h"
#include "crypto/MD5.h"
#include "files/FileHelpers.h"

#include "engine/base/Collections.h"
#include "engine/scene/Menu.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace VELD {

namespace {

// Continuation bytes have the top bits 10: 0xA9 & 0xC0 is 0x80 and matches, while the lead byte
// 0xC3 gives 0xC0 and does not.
bool isContinuationByte(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

} // namespace

int strHexToDec(const char* s) {
    if (!s)
        return 0;
    long value = strtol(s, nullptr, 16);
    // Where long has 64 bits, the value can exceed int without strtol saturating: "FFFFFFFF"
    // parses as 4294967295 and is returned as INT_MAX, not -1.
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

// For example, 0xFF8000 gives r 255, g 128, b 0; bits above 23 are masked away.
engine::Color3B makeColor3(int rgb) {
    return engine::Color3B(static_cast<uint8_t>((rgb >> 16) & 0xFF), static_cast<uint8_t>((rgb >> 8) & 0xFF),
                           static_cast<uint8_t>(rgb & 0xFF));
}

engine::MenuItem* getMenuItem(engine::Menu* m, int tag) {
    if (!m)
        return nullptr;
    // The cast gives null both for a missing child and for a child of another type.
    return dynamic_cast<engine::MenuItem*>(m->getChildByTag(tag));
}

int getRand(int n) {
    // n <= 0 has no range to draw from (and n = 0 would divide by zero).
    if (n <= 0)
        return 0;
    // The seed is state of the whole process, so this also restarts the sequence for other users
    // of lrand48.
    srand48(getSysTick());
    return static_cast<int>(lrand48() % n);
}

void sortDictionary(engine::Dictionary* d, engine::Array* a) {
    if (!d || !a)
        return;
    for (const engine::Dictionary::Entry& entry : d->entries()) {
        size_t index = 0;
        while (index < a->count() &&
               strcmp(entry.first.c_str(), static_cast<engine::String*>(a->objectAtIndex(index))->getString().c_str()) >
                   0)
            ++index;
        // Not autoreleased: the array holds the only reference, and a sheet may have thousands.
        a->insertObject(engine::Ref<engine::String>::adopt(new engine::String(entry.first)).get(), index);
    }
}

int caltUtf8Len(const char* s) {
    int count = 0;
    for (const char* p = s; p && *p; ++p)
        if (!isContinuationByte(static_cast<unsigned char>(*p)))
            ++count;
    return count;
}

std::vector<std::string> splitUtf8Chars(const char* s) {
    std::vector<std::string> pieces;
    const char* start = s;
    bool seenLead = false;
    for (const char* p = s; p && *p; ++p) {
        if (isContinuationByte(static_cast<unsigned char>(*p)))
            continue;
        // A piece is cut only when a later lead byte shows that the previous character has ended.
        // For the bytes 61 C3 A9, the cut at C3 emits "a" and moves start there.
        if (seenLead) {
            pieces.emplace_back(start, p);
            start = p;
        }
        seenLead = true;
    }
    // The last character has no lead byte after it, so it is added here; this also yields the
    // single empty piece for null or empty text.
    pieces.emplace_back(s ? std::string(start) : std::string());
    return pieces;
}

std::string int64Add(long long a, long long b, int op) {
    // Unsigned arithmetic wraps as two's complement does, without undefined behaviour.
    unsigned long long ua = static_cast<unsigned long long>(a), ub = static_cast<unsigned long long>(b);
    long long result = 0;
    if (op == 0)
        result = static_cast<long long>(ua + ub);
    else if (op == 1)
        result = static_cast<long long>(ua - ub);
    // The longest result, "-9223372036854775808", needs 20 characters and a terminator, so 32
    // bytes are enough.
    char text[32];
    snprintf(text, sizeof text, "%lld", result);
    return text;
}

long long parseInt64(const char* text) {
    if (!text)
        return 0;
    // strtoll sets errno to ERANGE when it saturates; restoring the old value hides that from
    // callers.
    int savedErrno = errno;
    long long value = strtoll(text, nullptr, 10); // saturates where atoll would be undefined
    errno = savedErrno;
    return value;
}

std::string getMd5(const char* text, int) {
    MD5 md5;
    if (text)
        md5.update(text, static_cast<unsigned>(strlen(text)));
    return md5.toString();
}

void abLog(const char* text) {
    std::string path = getWritePath() + "abLog.txt";
    // Opened in append mode and closed again on each call, so earlier lines are kept and no handle
    // stays open between calls.
    FILE* file = fopen(path.c_str(), "a");
    if (!file) {
        printf("open file: '%s' failed\n", path.c_str());
        fflush(stdout);
        return;
    }
    struct tm now = getTimer(getGMTime());
    fprintf(file, "[%d-%d-%d %d:%d:%d] %s\n", now.tm_year + 1900, now.tm_mon + 1, now.tm_mday, now.tm_hour, now.tm_min,
            now.tm_sec, text ? text : "");
    fflush(file);
    fclose(file);
}

int code_convert(const char* from, const char* to, const char* in, unsigned inLen, char* out, unsigned outSize) {
    // The input is text: a length past its end is cut to it.
    size_t length = in ? strnlen(in, inLen) : 0;
    return convertCharset(from, to, in, length, out, outSize);
}

int u2g(const char* in, unsigned inLen, char* out, unsigned outSize) {
    return code_convert("utf-8", "gb2312", in, inLen, out, outSize);
}

int g2u(const char* in, unsigned inLen, char* out, unsigned outSize) {
    return code_convert("gb2312", "utf-8", in, inLen, out, outSize);
}

void getTextSize(const char*, int, engine::Size&) {}

void openHttpUrl(const char*) {}

void setAutoLockScreen(bool) {}

const char* getFr() {
    return VELD_MARKET_CHANNEL;
}

} // namespace VELD
