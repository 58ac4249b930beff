#include "crypto/MD5.h"

#include <cstring>

namespace VELD {

namespace {

// floor(abs(sin(n + 1)) * 2^32) for n = 0..63.
constexpr uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// Left rotations, four per round.
constexpr int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

inline uint32_t rotateLeft(uint32_t x, int n) {
    return (x << n) | (x >> (32 - n));
}

} // namespace

MD5::MD5() : m_state{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476} {}

void MD5::transformBlock(const unsigned char block[64]) {
    uint32_t M[16];
    for (int n = 0; n < 16; ++n)
        M[n] = uint32_t(block[4 * n]) | uint32_t(block[4 * n + 1]) << 8 | uint32_t(block[4 * n + 2]) << 16 |
               uint32_t(block[4 * n + 3]) << 24;
    uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
    // One step: mix f into a, rotate, and pass the words along.
    auto step = [&](uint32_t f, int n, int word, int shift) {
        uint32_t sum = a + f + kSine[n] + M[word];
        a = d;
        d = c;
        c = b;
        b = b + rotateLeft(sum, shift);
    };
    for (int n = 0; n < 16; ++n)
        step((b & c) | (~b & d), n, n, kShift[0][n % 4]);
    for (int n = 16; n < 32; ++n)
        step((b & d) | (c & ~d), n, (5 * n + 1) % 16, kShift[1][n % 4]);
    for (int n = 32; n < 48; ++n)
        step(b ^ c ^ d, n, (3 * n + 5) % 16, kShift[2][n % 4]);
    for (int n = 48; n < 64; ++n)
        step(c ^ (b | ~d), n, (7 * n) % 16, kShift[3][n % 4]);
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
}

void MD5::update(const void* data, unsigned int len) {
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    if (!bytes || len == 0)
        return;
    size_t pending = static_cast<size_t>(m_byteCount % 64);
    m_byteCount += len;
    if (pending > 0) {
        size_t take = 64 - pending < len ? 64 - pending : len;
        memcpy(m_pending + pending, bytes, take);
        bytes += take;
        len -= static_cast<unsigned int>(take);
        if (pending + take < 64)
            return;
        transformBlock(m_pending);
    }
    for (; len >= 64; bytes += 64, len -= 64)
        transformBlock(bytes);
    memcpy(m_pending, bytes, len);
}

void MD5::digest(unsigned char out[16]) const {
    MD5 last(*this); // padding works on a copy, so feeding may go on
    uint64_t bitCount = m_byteCount * 8;
    unsigned char padding[72] = {0x80};
    size_t pending = static_cast<size_t>(m_byteCount % 64);
    size_t padLength = pending < 56 ? 56 - pending : 120 - pending;
    for (int n = 0; n < 8; ++n)
        padding[padLength + n] = static_cast<unsigned char>(bitCount >> (8 * n));
    last.update(padding, static_cast<unsigned int>(padLength + 8));
    for (int n = 0; n < 16; ++n)
        out[n] = static_cast<unsigned char>(last.m_state[n / 4] >> (8 * (n % 4)));
}

std::string MD5::toString() const {
    static const char kHex[] = "0123456789abcdef";
    unsigned char bytes[16];
    digest(bytes);
    std::string text(32, '0');
    for (int n = 0; n < 16; ++n) {
        text[2 * n] = kHex[bytes[n] >> 4];
        text[2 * n + 1] = kHex[bytes[n] & 15];
    }
    return text;
}

} // namespace VELD
