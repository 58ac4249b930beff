// The MD5 message digest (RFC 1321): feed bytes, then take the digest, usually as 32 lower-case
// hexadecimal characters.
#pragma once

#include <cstdint>
#include <string>

namespace VELD {

class MD5 {
public:
    MD5();

    void update(const void* data, unsigned int len);
    // The digest of everything fed so far; more bytes may be fed afterwards.
    void digest(unsigned char out[16]) const;
    // The digest as 32 characters of "0123456789abcdef", high half of each byte first.
    std::string toString() const;

private:
    void transformBlock(const unsigned char block[64]);

    uint32_t m_state[4];
    uint64_t m_byteCount = 0;
    unsigned char m_pending[64]; // the bytes of an incomplete block
};

} // namespace VELD
