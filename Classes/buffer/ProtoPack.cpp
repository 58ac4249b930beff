#include "buffer/ProtoPack.h"

#include "buffer/SlotPool.h"
#include "buffer/xbuf.h"
#include "clock/Clock.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace VELD {

namespace {

// Where each longer size code starts: a code of k bytes stores v - kCodeBase[k].
constexpr uint32_t kCodeBase[] = {0, 0, 128, 16512, 2113664};
constexpr uint32_t kCodeEnd[] = {0, 128, 16512, 2113664, ProtoPack::kMaxSize + 1};
constexpr uint8_t kCodeMarker[] = {0, 0x00, 0x80, 0xC0, 0xE0};
constexpr uint8_t kCodeMarkerMask[] = {0, 0x80, 0xC0, 0xE0, 0xF0};
constexpr uint32_t kHeadSize = ProtoPack::kHeadSize;
constexpr uint32_t kXBufPiece = 4096;

// UsId goes out low byte first whatever the platform's byte order: 0x01020304 becomes 04 03 02 01.
void encodeHead(const strucProtoHead& head, uint8_t* out) {
    out[0] = head.ApId;
    out[1] = head.FuncId;
    out[2] = head.Fr;
    out[3] = head.Dsize;
    for (int i = 0; i < 4; ++i)
        out[4 + i] = static_cast<uint8_t>(head.UsId >> (8 * i));
}

void decodeHead(const uint8_t* in, strucProtoHead& head) {
    head.ApId = in[0];
    head.FuncId = in[1];
    head.Fr = in[2];
    head.Dsize = in[3];
    head.UsId = 0;
    for (int i = 3; i >= 0; --i)
        head.UsId = (head.UsId << 8) | in[4 + i];
}

// A field's text as a C string: the copied bytes are followed by the zeroed rest of the area.
const char* fieldText(const uint8_t* area) {
    return reinterpret_cast<const char*>(area);
}

// strtoll(text, nullptr, 10) on the field's bytes [first, last) without its locale: leading white
// space, a sign, the digits up to the first other byte, the result saturated at the type's limits.
long long parseInteger(const char* first, const char* last) {
    while (first < last && (*first == ' ' || (*first >= '\t' && *first <= '\r')))
        ++first;
    const bool negative = first < last && *first == '-';
    if (first < last && (*first == '-' || *first == '+'))
        ++first;
    const char* end = first;
    while (end < last && *end >= '0' && *end <= '9')
        ++end;
    if (end == first)
        return 0; // no digits
    unsigned long long magnitude = 0;
    const bool fits = std::from_chars(first, end, magnitude).ec == std::errc();
    constexpr unsigned long long kMax = static_cast<unsigned long long>(LLONG_MAX);
    if (negative)
        return !fits || magnitude > kMax ? LLONG_MIN : -static_cast<long long>(magnitude);
    return !fits || magnitude > kMax ? LLONG_MAX : static_cast<long long>(magnitude);
}

// strtod on the field's bytes [first, last) (at most 31, read as a C string): plain decimal text
// through std::from_chars, anything else (white space, a plus sign, hexadecimal, out-of-range
// exponents) through strtod itself.
double parseDouble(const char* first, const char* last) {
    last = std::find(first, last, '\0');
    const char* digits = first + (first < last && *first == '-');
    if (digits < last && *digits >= '0' && *digits <= '9' &&
        !(digits + 1 < last && (digits[1] == 'x' || digits[1] == 'X'))) {
        double value = 0;
        if (std::from_chars(first, last, value).ec == std::errc())
            return value;
    }
    char text[32] = {};
    memcpy(text, first, std::min<size_t>(static_cast<size_t>(last - first), sizeof text - 1));
    return strtod(text, nullptr);
}

} // namespace

ProtoPack::~ProtoPack() {
    free(m_block);
}

uint32_t ProtoPack::getSizeBits(uint8_t firstByte) {
    if (firstByte < 0x80)
        return 1;
    switch (firstByte >> 4) {
    case 0x8:
    case 0x9:
    case 0xA:
    case 0xB:
        return 2;
    case 0xC:
    case 0xD:
        return 3;
    case 0xE:
        return 4;
    default:
        return 0;
    }
}

// Picks the shortest code whose range holds v, stores the offset into that range high byte first
// and marks the length in the top bits. 200 takes two bytes: 200 - 128 = 72, giving 80 48. A value
// above kMaxSize yields 0 and writes nothing.
uint32_t ProtoPack::sizeToBytes(uint32_t v, uint8_t* out) {
    for (uint32_t length = 1; length <= 4; ++length) {
        if (v >= kCodeEnd[length])
            continue;
        uint32_t stored = v - kCodeBase[length];
        for (uint32_t i = length; i-- > 0; stored >>= 8)
            out[i] = static_cast<uint8_t>(stored);
        out[0] |= kCodeMarker[length];
        return length;
    }
    return 0;
}

// Undoes sizeToBytes: 80 48 gives 0x48 = 72, plus 128 is 200. Code bytes beyond available count as
// zero, and codeLength may then exceed available. It is 0 when there is no byte or no valid code,
// which tells that case from a real size of 0.
uint32_t ProtoPack::bytesToSize(const uint8_t* p, uint32_t available, uint32_t& codeLength) {
    codeLength = available > 0 ? getSizeBits(p[0]) : 0;
    if (codeLength == 0)
        return 0;
    uint32_t stored = p[0] & static_cast<uint8_t>(~kCodeMarkerMask[codeLength]);
    for (uint32_t i = 1; i < codeLength; ++i)
        stored = (stored << 8) | (i < available ? p[i] : 0);
    return stored + kCodeBase[codeLength];
}

bool ProtoPack::_allcMem(uint32_t n) {
    return growBlock(m_block, m_capacity, m_dirty, n, 1024);
}

void ProtoPack::writeString(const uint8_t* p, uint32_t n) {
    uint8_t code[4];
    const uint32_t codeLength = sizeToBytes(n, code);
    if (codeLength == 0 || (n > 0 && !p))
        return;
    const uint64_t needed = static_cast<uint64_t>(codeLength) + n;
    if (m_capacity - m_length < needed && (needed > UINT32_MAX || !_allcMem(static_cast<uint32_t>(needed))))
        return;
    memcpy(m_block + m_length, code, codeLength);
    m_length += codeLength;
    if (n > 0)
        memcpy(m_block + m_length, p, n);
    m_length += n;
    m_dirty = std::max(m_dirty, m_length);
    ++m_head.Dsize;
}

void ProtoPack::writeInt8(uint8_t v) {
    writeString(&v, 1);
}

void ProtoPack::writeInt32(uint32_t v) {
    char text[kIntTextSize];
    const size_t length = intText(text, static_cast<int32_t>(v)); // "%d"
    writeString(reinterpret_cast<const uint8_t*>(text), static_cast<uint32_t>(length));
}

void ProtoPack::writeDouble(double x) {
    char text[32];
    ftoc(text, sizeof text, x); // keeps the first 31 characters
    writeString(reinterpret_cast<const uint8_t*>(text), static_cast<uint32_t>(strlen(text)));
}

void ProtoPack::writeInt64(uint64_t v) {
    char text[kInt64TextSize];
    const size_t length = int64Text(text, v); // "%lld"
    writeString(reinterpret_cast<const uint8_t*>(text), static_cast<uint32_t>(length));
}

// Takes over b and releases it whatever was written, so the caller must not use it afterwards.
// With n = -1 all that b holds is written, another negative n writes an empty field, and a larger
// n is cut to what is held.
void ProtoPack::writexbuf(xbuf* b, int n) {
    if (!b)
        return;
    const uint32_t held = b->getLen();
    uint32_t count = held;
    if (n != -1)
        count = n < 0 ? 0 : std::min(static_cast<uint32_t>(n), held);
    writeString(b->getData(), count);
    xbuf::release(b);
}

uint32_t ProtoPack::getFieldSize() {
    const uint32_t left = bytesLeft();
    if (left == 0)
        return 0;
    uint32_t codeLength;
    const uint32_t size = bytesToSize(m_block + m_cursor, left, codeLength);
    m_cursor += codeLength;
    return size;
}

const uint8_t* ProtoPack::nextField(uint32_t cap, uint32_t& count) {
    const uint32_t size = getFieldSize();
    count = std::min({size, cap, bytesLeft()});
    const uint8_t* bytes = count > 0 ? m_block + m_cursor : nullptr;
    m_cursor = static_cast<uint32_t>(std::min<uint64_t>(static_cast<uint64_t>(m_cursor) + size, UINT32_MAX));
    return bytes;
}

uint32_t ProtoPack::readNextField(uint8_t* dst, uint32_t cap) {
    uint32_t copied = 0;
    const uint8_t* bytes = nextField(dst ? cap : 0, copied);
    if (copied > 0)
        memcpy(dst, bytes, copied);
    return copied;
}

uint8_t ProtoPack::readInt8() {
    uint8_t v = 0;
    readNextField(&v, 1);
    return v;
}

int32_t ProtoPack::readInt32() {
    uint32_t count = 0;
    const auto* text = reinterpret_cast<const char*>(nextField(15, count));
    if (count == 0)
        return 0;
    // Like atoi: the low 32 bits of the parsed value.
    return static_cast<int32_t>(static_cast<uint32_t>(parseInteger(text, text + count)));
}

double ProtoPack::readDouble() {
    uint32_t count = 0;
    const auto* text = reinterpret_cast<const char*>(nextField(31, count));
    return count == 0 ? 0 : parseDouble(text, text + count);
}

int64_t ProtoPack::readInt64() {
    uint32_t count = 0;
    const auto* text = reinterpret_cast<const char*>(nextField(31, count));
    return count == 0 ? 0 : parseInteger(text, text + count);
}

void ProtoPack::readString(uint8_t* dst, uint32_t cap) {
    if (!dst) {
        readNextField(nullptr, 0);
        return;
    }
    // The text ends at the byte after the copy; what follows is the caller's.
    const uint32_t copied = readNextField(dst, cap);
    // The zero is written only where there is room: with cap 8, a 5-byte field ends at dst[5],
    // while 8 bytes fill dst without one.
    if (copied < cap)
        dst[copied] = 0;
}

void ProtoPack::readxbuf(xbuf* b) {
    if (!b)
        return;
    uint32_t remaining = getFieldSize();
    while (remaining > 0 && bytesLeft() > 0) {
        const uint32_t piece = std::min({remaining, kXBufPiece, bytesLeft()});
        b->writeData(m_block + m_cursor, piece);
        m_cursor += piece;
        remaining -= piece;
    }
}

int ProtoPack::setRead(uint32_t pos) {
    if (pos > m_length)
        return -1;
    m_cursor = pos;
    return 0;
}

void ProtoPack::resetProto() {
    m_cursor = 0;
    m_length = 0;
    if (m_block)
        memset(m_block, 0, m_dirty);
    m_dirty = 0;
    m_head = strucProtoHead();
}

void ProtoPack::recycle() {
    cutBlock(m_block, m_capacity, m_dirty, kPoolKeep);
    resetProto();
}

void ProtoPack::traceProtoPack() {
    m_cursor = 0;
    const unsigned start = static_cast<unsigned>(getSysTick());
    static uint8_t area[4096]; // GL thread only; the contents are never looked at
    for (unsigned i = 0; i < m_head.Dsize; ++i)
        readNextField(area, sizeof area);
    const long elapsed = static_cast<long>(static_cast<unsigned>(getSysTick()) - start);
    engine::log("[TRACE PACKAGE]: parse package APID: %d | FuncId:%d | time: %ld\n", m_head.ApId, m_head.FuncId,
                elapsed);
    m_cursor = 0;
}

void ProtoPack::debugProtoPack(bool) {
    uint8_t wire[kHeadSize];
    encodeHead(m_head, wire);
    // Reads the UsId bytes high byte first, the reverse of the order encodeHead uses: a UsId of 1
    // is printed as 16777216.
    const uint32_t usIdBigEndian = (static_cast<uint32_t>(wire[4]) << 24) | (static_cast<uint32_t>(wire[5]) << 16) |
                                   (static_cast<uint32_t>(wire[6]) << 8) | wire[7];
    char text[4096] = {};
    snprintf(text, sizeof text, "[ApId: %d  FuncId: %d  Fr: %d  Dsize: %d  UsId: %d]  ", m_head.ApId, m_head.FuncId,
             m_head.Fr, m_head.Dsize, static_cast<int>(usIdBigEndian));
    fputs(text, stdout);
    strncat(text, "{ ", sizeof text - strlen(text) - 1);
    fputs("{ ", stdout);
    m_cursor = 0;
    constexpr uint32_t kFieldCap = 16384;
    static uint8_t area[kFieldCap + 1]; // GL thread only
    uint32_t copied = 0;
    for (unsigned i = 0; i < m_head.Dsize; ++i) {
        memset(area, 0, copied); // the rest is still zero from before
        copied = readNextField(area, kFieldCap);
        if (copied <= 4095)
            printf("%s, ", fieldText(area));
    }
    memset(area, 0, copied);
    fputs(" }\n", stdout);
    strncat(text, " }\n", sizeof text - strlen(text) - 1);
    xkLog(text);
    m_cursor = 0;
}

// Frames the pack as size code, 8-byte head, fields. The size counts the head but not the code
// itself: 3 bytes of fields give size 11 and 12 bytes in all. p is only read and stays the
// caller's.
xbuf* ProtoPack::toXBuf(ProtoPack* p) {
    if (!p)
        return nullptr;
    const uint64_t size = static_cast<uint64_t>(p->m_length) + kHeadSize;
    uint8_t code[4];
    const uint32_t codeLength = size <= kMaxSize ? sizeToBytes(static_cast<uint32_t>(size), code) : 0;
    if (codeLength == 0)
        return nullptr; // no size code can frame it
    xbuf* b = xbuf::create();
    if (!b)
        return nullptr;
    uint8_t head[kHeadSize];
    encodeHead(p->m_head, head);
    b->writeData(code, codeLength);
    b->writeData(head, kHeadSize);
    if (p->m_length > 0)
        b->writeData(p->m_block, p->m_length);
    if (b->getLen() != codeLength + size) { // a growth failed: never hand out a cut packet
        xbuf::release(b);
        return nullptr;
    }
    return b;
}

namespace {

// The bytes one toProtoPack call drops from the first size code that announces 1 to 7 bytes (no
// packet is that short) until it stops dropping; zero separators and bytes F0-FF alone are quiet.
class SkippedRun {
public:
    ~SkippedRun() {
        if (m_length > 0)
            engine::log("ProtoPack: skipped %u bytes at offset %u: a size code below the %u-byte head", m_length,
                        m_start, kHeadSize);
    }
    void drop(uint32_t announced) {
        if (m_length == 0 && announced > 0)
            m_start = m_dropped;
        if (m_length > 0 || announced > 0)
            ++m_length;
        ++m_dropped;
    }

private:
    uint32_t m_dropped = 0; // by this call, from the buffer's front
    uint32_t m_start = 0;
    uint32_t m_length = 0;
};

} // namespace

ProtoPack* ProtoPack::toProtoPack(xbuf* b) {
    if (!b)
        return nullptr;
    SkippedRun skipped; // logged when the call returns
    for (;;) {
        const uint32_t held = b->getLen();
        if (held <= kHeadSize)
            return nullptr;
        uint8_t code[4];
        b->copyData(code, sizeof code);
        uint32_t codeLength;
        const uint32_t size = bytesToSize(code, sizeof code, codeLength);
        if (kXkLogWrites) {
            char text[64];
            snprintf(text, sizeof text, "pack size: %d  buf size:%d\n", static_cast<int>(size + codeLength),
                     static_cast<int>(held));
            xkLog(text);
        }
        if (held < static_cast<uint64_t>(size) + codeLength)
            return nullptr;
        if (size < kHeadSize) {
            // A zero separator, a byte F0-FF (no code at all) or a size too small for the head:
            // drop that one byte and look for a packet at the next one.
            skipped.drop(size);
            b->destoryData(1);
            continue;
        }
        ProtoPack* p = create();
        if (!p)
            return nullptr;
        const uint32_t payload = size - kHeadSize;
        if (p->m_capacity < payload && !p->_allcMem(payload - p->m_capacity)) {
            release(p); // nothing consumed: the packet stays for a later try
            return nullptr;
        }
        b->destoryData(codeLength);
        uint8_t head[kHeadSize];
        b->readData(head, kHeadSize);
        decodeHead(head, p->m_head);
        if (payload > 0)
            b->readData(p->m_block, payload);
        p->m_length = payload;
        p->m_dirty = std::max(p->m_dirty, payload);
        p->m_cursor = 0;
        xkLog("Get a full package\n");
        return p;
    }
}

ProtoPack* ProtoPack::create() {
    return ProtoManager::create();
}

void ProtoPack::release(ProtoPack* p) {
    if (p)
        ProtoManager::release(p);
}

ProtoPack* ProtoPack::getstatic() {
    return ProtoManager::getstatic();
}

namespace {
using PackPool = SlotPool<strucProto, ProtoPack, &strucProto::pack, &ProtoPack::resetProto, &ProtoPack::recycle>;
}

ProtoPack* ProtoManager::create() {
    strucProto* slot = PackPool::take();
    return slot ? &slot->pack : nullptr;
}

void ProtoManager::release(ProtoPack* p) {
    PackPool::give(p);
}

void ProtoManager::setReturnObserver(void (*observer)(ProtoPack*)) {
    PackPool::setReturnObserver(observer);
}

// Each call empties the one shared pack, so what an earlier caller put into it is lost.
ProtoPack* ProtoManager::getstatic() {
    static ProtoPack shared; // outside the slot list; GL thread only
    shared.resetProto();
    return &shared;
}

void ProtoManager::CleanUp() {
    PackPool::clear();
}

} // namespace VELD
