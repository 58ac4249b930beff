// What the buffer and packet tests share: writing bytes into a buffer and reading back what it holds.
#pragma once

#include "buffer/xbuf.h"

#include <cstdint>
#include <vector>

namespace test {

using Bytes = std::vector<uint8_t>;

// The bytes the buffer holds, without consuming them.
inline Bytes held(const VELD::xbuf& b) {
    Bytes out(b.getLen());
    b.copyData(out.data(), b.getLen());
    return out;
}

// Appends the bytes to the buffer.
inline void append(VELD::xbuf& b, const Bytes& bytes) {
    b.writeData(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

} // namespace test
