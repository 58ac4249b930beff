#include "crypto/RC4Core.h"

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
    unsigned char* S = state.S;
    unsigned char i = state.i;
    unsigned char j = state.j;
    for (size_t k = 0; k < n; ++k) {
        i = static_cast<unsigned char>(i + 1);
        unsigned char si = S[i];
        j = static_cast<unsigned char>(j + si);
        unsigned char sj = S[j];
        S[i] = sj;
        S[j] = si;
        out[k] = static_cast<unsigned char>(in[k] ^ S[static_cast<unsigned char>(si + sj)]);
    }
    state.i = i;
    state.j = j;
}

} // namespace VELD
