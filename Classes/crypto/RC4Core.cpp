#include "crypto/RC4Core.h"

#include <cstdint>
#include <cstring>
#include <utility>

namespace VELD {

void RC4Core::re_S(unsigned char S[256]) {
    for (int n = 0; n < 256; ++n)
        S[n] = static_cast<unsigned char>(n);
}

void RC4Core::re_T(unsigned char T[256], const unsigned char* key, size_t keyLength) {
    for (size_t n = 0; n < 256; ++n)
        T[n] = key[n % keyLength];
}

void RC4Core::re_Sbox(unsigned char S[256], const unsigned char T[256]) {
    unsigned char j = 0;
    for (int n = 0; n < 256; ++n) {
        j = static_cast<unsigned char>(j + S[n] + T[n]);
        std::swap(S[n], S[j]);
    }
}

void RC4Core::re_RC4(RC4State& state, const unsigned char* key, size_t keyLength) {
    unsigned char T[256];
    re_S(state.S);
    re_T(T, key, keyLength);
    re_Sbox(state.S, T);
    state.i = 0;
    state.j = 0;
}

void RC4Core::transform(RC4State& state, const unsigned char* in, unsigned char* out, size_t n) {
    // The box as 32-bit words while it works: byte loads and stores into a table that every step
    // reads back would wait on each other. Keystream bytes go out eight at a time, one word XOR.
    uint32_t S[256];
    for (int k = 0; k < 256; ++k)
        S[k] = state.S[k];
    uint32_t i = state.i;
    uint32_t j = state.j;
    auto next = [&]() -> uint64_t {
        i = (i + 1) & 0xFF;
        const uint32_t si = S[i];
        j = (j + si) & 0xFF;
        const uint32_t sj = S[j];
        S[i] = sj;
        S[j] = si;
        return S[(si + sj) & 0xFF];
    };
    size_t k = 0;
    // The first keystream byte goes to the lowest address: the low byte of a little-endian word.
    constexpr bool kLittleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;
    for (; kLittleEndian && k + 8 <= n; k += 8) {
        uint64_t keystream = next();
        keystream |= next() << 8;
        keystream |= next() << 16;
        keystream |= next() << 24;
        keystream |= next() << 32;
        keystream |= next() << 40;
        keystream |= next() << 48;
        keystream |= next() << 56;
        uint64_t word;
        memcpy(&word, in + k, sizeof word);
        word ^= keystream;
        memcpy(out + k, &word, sizeof word);
    }
    for (; k < n; ++k)
        out[k] = static_cast<unsigned char>(in[k] ^ next());
    for (int b = 0; b < 256; ++b)
        state.S[b] = static_cast<unsigned char>(S[b]);
    state.i = static_cast<unsigned char>(i);
    state.j = static_cast<unsigned char>(j);
}

std::string RC4Core::transformed(RC4State& state, const unsigned char* in, size_t n) {
    // Through a block on the stack that stays in the cache: the string's bytes are written once,
    // where sizing it first would zero them all and then write them again.
    std::string out;
    out.reserve(n);
    unsigned char block[16 << 10];
    for (size_t done = 0; done < n;) {
        const size_t step = n - done < sizeof block ? n - done : sizeof block;
        transform(state, in + done, block, step);
        out.append(reinterpret_cast<const char*>(block), step);
        done += step;
    }
    return out;
}

} // namespace VELD
