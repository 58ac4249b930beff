/*
 * Computes a 16-byte digest of bytes fed in pieces of any size. update folds each full 64-byte
 * block into the four state words through transformBlock and keeps the remainder in m_pending. The
 * number of bytes waiting there is not stored but derived from m_byteCount, so the two must change
 * together. digest pads a copy of the object and writes out the copy's state, and toString turns
 * those bytes into text. One object must not be fed by two threads at once.
 */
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

// n must be 1 to 31, since 0 would shift right by 32, which is undefined. Rotating 0x80000001 by 4
// gives 0x00000010 | 0x00000008 = 0x00000018.
inline uint32_t rotateLeft(uint32_t x, int n) {
    return (x << n) | (x >> (32 - n));
}

// The four rounds' steps, a = b + ((a + f(b, c, d) + word + sine) <<< shift). Each f is written so
// that what does not need b (the previous step's result) is computed first.
template <int Shift> inline void stepF(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t added) {
    // Each bit of b selects c's bit when 1 and d's when 0: b = 1100, c = 1010, d = 0101 gives
    // 1001.
    a += added + (d ^ (b & (c ^ d)));
    a = b + rotateLeft(a, Shift);
}
// The same kind of choice with d as the selector: b's bit where d is 1, c's where it is 0.
template <int Shift> inline void stepG(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t added) {
    a += added + (c & ~d); // (b & d) | (c & ~d): the two halves never share a bit, so they add
    a += b & d;
    a = b + rotateLeft(a, Shift);
}
// A bit of b ^ c ^ d is 1 when an odd number of the three bits are 1.
template <int Shift> inline void stepH(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t added) {
    a += added + (b ^ c ^ d);
    a = b + rotateLeft(a, Shift);
}
template <int Shift> inline void stepI(uint32_t& a, uint32_t b, uint32_t c, uint32_t d, uint32_t added) {
    a += added + (c ^ (b | ~d));
    a = b + rotateLeft(a, Shift);
}

} // namespace

// Stored low byte first, these words are the bytes 01 23 45 67 89 ab cd ef fe dc ba 98 76 54 32
// 10. m_pending stays uninitialised because only its first m_byteCount % 64 bytes are ever read.
MD5::MD5() : m_state{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476} {}

// Mixes one block into m_state and leaves m_byteCount and m_pending alone, so the callers keep
// those right. The block needs no alignment.
void MD5::transformBlock(const unsigned char block[64]) {
    uint32_t M[16];
    if constexpr (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__) {
        memcpy(M, block, sizeof M); // the words are little-endian: as they lie
    } else {
        for (int n = 0; n < 16; ++n)
            M[n] = uint32_t(block[4 * n]) | uint32_t(block[4 * n + 1]) << 8 | uint32_t(block[4 * n + 2]) << 16 |
                   uint32_t(block[4 * n + 3]) << 24;
    }
    uint32_t a = m_state[0], b = m_state[1], c = m_state[2], d = m_state[3];
    // The 64 steps written out: the words each takes and the rotations are constants.
    stepF<7>(a, b, c, d, M[0] + kSine[0]);
    // The arguments turn by one place each step, so a, d, c and b are rewritten in turn and the
    // second argument is always the value just produced. The steps therefore cannot be reordered.
    stepF<12>(d, a, b, c, M[1] + kSine[1]);
    stepF<17>(c, d, a, b, M[2] + kSine[2]);
    stepF<22>(b, c, d, a, M[3] + kSine[3]);
    stepF<7>(a, b, c, d, M[4] + kSine[4]);
    stepF<12>(d, a, b, c, M[5] + kSine[5]);
    stepF<17>(c, d, a, b, M[6] + kSine[6]);
    stepF<22>(b, c, d, a, M[7] + kSine[7]);
    stepF<7>(a, b, c, d, M[8] + kSine[8]);
    stepF<12>(d, a, b, c, M[9] + kSine[9]);
    stepF<17>(c, d, a, b, M[10] + kSine[10]);
    stepF<22>(b, c, d, a, M[11] + kSine[11]);
    stepF<7>(a, b, c, d, M[12] + kSine[12]);
    stepF<12>(d, a, b, c, M[13] + kSine[13]);
    stepF<17>(c, d, a, b, M[14] + kSine[14]);
    stepF<22>(b, c, d, a, M[15] + kSine[15]);
    // In the second round step k (from 0) takes word (5k + 1) mod 16: 1, 6, 11, 0 and so on.
    stepG<5>(a, b, c, d, M[1] + kSine[16]);
    stepG<9>(d, a, b, c, M[6] + kSine[17]);
    stepG<14>(c, d, a, b, M[11] + kSine[18]);
    stepG<20>(b, c, d, a, M[0] + kSine[19]);
    stepG<5>(a, b, c, d, M[5] + kSine[20]);
    stepG<9>(d, a, b, c, M[10] + kSine[21]);
    stepG<14>(c, d, a, b, M[15] + kSine[22]);
    stepG<20>(b, c, d, a, M[4] + kSine[23]);
    stepG<5>(a, b, c, d, M[9] + kSine[24]);
    stepG<9>(d, a, b, c, M[14] + kSine[25]);
    stepG<14>(c, d, a, b, M[3] + kSine[26]);
    stepG<20>(b, c, d, a, M[8] + kSine[27]);
    stepG<5>(a, b, c, d, M[13] + kSine[28]);
    stepG<9>(d, a, b, c, M[2] + kSine[29]);
    stepG<14>(c, d, a, b, M[7] + kSine[30]);
    stepG<20>(b, c, d, a, M[12] + kSine[31]);
    // The third round takes word (3k + 5) mod 16: 5, 8, 11, 14, 1.
    stepH<4>(a, b, c, d, M[5] + kSine[32]);
    stepH<11>(d, a, b, c, M[8] + kSine[33]);
    stepH<16>(c, d, a, b, M[11] + kSine[34]);
    stepH<23>(b, c, d, a, M[14] + kSine[35]);
    stepH<4>(a, b, c, d, M[1] + kSine[36]);
    stepH<11>(d, a, b, c, M[4] + kSine[37]);
    stepH<16>(c, d, a, b, M[7] + kSine[38]);
    stepH<23>(b, c, d, a, M[10] + kSine[39]);
    stepH<4>(a, b, c, d, M[13] + kSine[40]);
    stepH<11>(d, a, b, c, M[0] + kSine[41]);
    stepH<16>(c, d, a, b, M[3] + kSine[42]);
    stepH<23>(b, c, d, a, M[6] + kSine[43]);
    stepH<4>(a, b, c, d, M[9] + kSine[44]);
    stepH<11>(d, a, b, c, M[12] + kSine[45]);
    stepH<16>(c, d, a, b, M[15] + kSine[46]);
    stepH<23>(b, c, d, a, M[2] + kSine[47]);
    // The fourth round takes word 7k mod 16: 0, 7, 14, 5, 12.
    stepI<6>(a, b, c, d, M[0] + kSine[48]);
    stepI<10>(d, a, b, c, M[7] + kSine[49]);
    stepI<15>(c, d, a, b, M[14] + kSine[50]);
    stepI<21>(b, c, d, a, M[5] + kSine[51]);
    stepI<6>(a, b, c, d, M[12] + kSine[52]);
    stepI<10>(d, a, b, c, M[3] + kSine[53]);
    stepI<15>(c, d, a, b, M[10] + kSine[54]);
    stepI<21>(b, c, d, a, M[1] + kSine[55]);
    stepI<6>(a, b, c, d, M[8] + kSine[56]);
    stepI<10>(d, a, b, c, M[15] + kSine[57]);
    stepI<15>(c, d, a, b, M[6] + kSine[58]);
    stepI<21>(b, c, d, a, M[13] + kSine[59]);
    stepI<6>(a, b, c, d, M[4] + kSine[60]);
    stepI<10>(d, a, b, c, M[11] + kSine[61]);
    stepI<15>(c, d, a, b, M[2] + kSine[62]);
    stepI<21>(b, c, d, a, M[9] + kSine[63]);
    // The result is added to the state the block started from, not stored over it; this chains the
    // blocks together.
    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
}

void MD5::update(const void* data, unsigned int len) {
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    if (!bytes || len == 0)
        return;
    // Must be read before the count grows: after 70 bytes, 6 are waiting.
    size_t pending = static_cast<size_t>(m_byteCount % 64);
    m_byteCount += len;
    if (pending > 0) {
        // Takes only what completes the block: with 60 waiting and 10 new bytes, 4 go here and the
        // other 6 are stored at the end.
        size_t take = 64 - pending < len ? 64 - pending : len;
        memcpy(m_pending + pending, bytes, take);
        bytes += take;
        len -= static_cast<unsigned int>(take);
        // Without this return the final memcpy would write at the start of m_pending, over bytes
        // still waiting.
        if (pending + take < 64)
            return;
        transformBlock(m_pending);
    }
    for (; len >= 64; bytes += 64, len -= 64)
        transformBlock(bytes);
    // No bytes are waiting at this point and len is at most 63, so the remainder starts at index
    // 0.
    memcpy(m_pending, bytes, len);
}

void MD5::digest(unsigned char out[16]) const {
    MD5 last(*this); // padding works on a copy, so feeding may go on
    // Taken from the message's own count, because padding fed to the copy must not be included.
    uint64_t bitCount = m_byteCount * 8;
    unsigned char padding[72] = {0x80};
    size_t pending = static_cast<size_t>(m_byteCount % 64);
    // Padding is 1 to 64 bytes and ends 8 short of a block boundary, which leaves room for the
    // length. With 3 waiting it is 53 (3 + 53 + 8 = 64); with 60 it is also 60 (60 + 60 + 8 =
    // 128).
    size_t padLength = pending < 56 ? 56 - pending : 120 - pending;
    // The bit count goes in low byte first, like the message words.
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
        // The byte 0xd4 becomes 'd' and then '4'.
        text[2 * n] = kHex[bytes[n] >> 4];
        text[2 * n + 1] = kHex[bytes[n] & 15];
    }
    return text;
}

} // namespace VELD
