// The layout of .pvr.ccz files: a 16-byte container header, then a zlib stream holding a PVR
// texture (version 2 or 3 header). All container fields are big-endian; PVR fields little-endian.
//
//   container:  0 "CCZ!"  4 u16 compression (0 = zlib)  6 u16 version  8 u32 reserved
//              12 u32 length of the uncompressed PVR data
//   PVR v2:     0 u32 header length (52)  4 height  8 width  12 mipmap count  16 flags (the low
//              byte is the pixel format)  20 data length  24 bits per pixel  28..43 channel masks
//              44 "PVR!"  48 surface count; pixels follow at 52
//   PVR v3:     0 u32 0x03525650 ("PVR" 3)  4 flags (0x02: premultiplied alpha)  8 u64 pixel format
//              (high word 0: a compressed format; else four channel letters in the low word and
//              their bit counts in the high word)  16 colour space  20 channel type  24 height
//              28 width  32 depth  36 surfaces  40 faces  44 mipmap count  48 metadata length;
//              pixels follow the metadata
#pragma once

#include <cstdint>

namespace engine {
namespace pvr {

constexpr uint32_t kCczHeaderSize = 16;
constexpr uint16_t kCczZlib = 0;
constexpr uint32_t kV2HeaderSize = 52;
constexpr uint32_t kV3HeaderSize = 52;
constexpr uint32_t kV3Version = 0x03525650;
constexpr uint32_t kV3PremultipliedFlag = 0x02;
constexpr uint32_t kV2TwiddledFlag = 0x200;

// Pixel-format numbers of a version-2 header.
enum V2Format : uint8_t {
    kV2RGBA4444 = 0x10,
    kV2RGBA5551 = 0x11,
    kV2RGBA8888 = 0x12,
    kV2RGB565 = 0x13,
    kV2RGB555 = 0x14,
    kV2RGB888 = 0x15,
    kV2L8 = 0x16,
    kV2LA88 = 0x17,
    kV2PVRTC2 = 0x18,
    kV2PVRTC4 = 0x19,
    kV2BGRA8888 = 0x1A,
    kV2A8 = 0x1B,
};

// A version-3 uncompressed pixel format: channel letters (low word) and bit counts (high word).
constexpr uint64_t v3Format(const char (&letters)[5], uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
    return uint64_t(uint8_t(letters[0])) | uint64_t(uint8_t(letters[1])) << 8 | uint64_t(uint8_t(letters[2])) << 16 |
           uint64_t(uint8_t(letters[3])) << 24 | uint64_t(b0) << 32 | uint64_t(b1) << 40 | uint64_t(b2) << 48 |
           uint64_t(b3) << 56;
}

} // namespace pvr
} // namespace engine
