// The RC4 stream cipher in its standard form: key scheduling over the key repeated to 256 bytes,
// no keystream bytes dropped. Enciphering and deciphering are the same transform.
#pragma once

#include <cstddef>
#include <string>

namespace VELD {

// The state of one transform. Every cipher operation keeps its own, so operations on different
// threads never share mutable memory.
struct RC4State {
    unsigned char S[256];
    unsigned char i = 0;
    unsigned char j = 0;
};

// The steps of RC4, shared by the runtime's cipher classes.
class RC4Core {
public:
    // S[n] = n.
    static void re_S(unsigned char S[256]);
    // T[n] = key byte (n mod keyLength); keyLength must be at least 1.
    static void re_T(unsigned char T[256], const unsigned char* key, size_t keyLength);
    // The key-scheduling pass over S.
    static void re_Sbox(unsigned char S[256], const unsigned char T[256]);
    // The three steps above in order, and i = j = 0: the state for the first keystream byte.
    static void re_RC4(RC4State& state, const unsigned char* key, size_t keyLength);

    // XORs n bytes with the keystream, carrying the state on; in and out may be the same memory.
    static void transform(RC4State& state, const unsigned char* in, unsigned char* out, size_t n);
    // The same, into a new string that is written once: no zero-filled buffer comes first.
    static std::string transformed(RC4State& state, const unsigned char* in, size_t n);

protected:
    RC4Core() = default;
};

} // namespace VELD
