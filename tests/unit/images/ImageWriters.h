// Test fixtures the standard library of Python cannot make: .pvr.ccz files (our writer, on zlib)
// and JPEG files (libjpeg's own encoder).
#pragma once

#include "engine/images/PvrCcz.h"

// clang-format off
#include <cstdio> // jpeglib.h uses FILE and size_t without declaring them
#include <jpeglib.h>
// clang-format on
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace test {

inline void putLittle32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>(v >> (8 * i)));
}
inline void putBig32(std::string& out, uint32_t v) {
    for (int i = 3; i >= 0; --i)
        out.push_back(static_cast<char>(v >> (8 * i)));
}

// A PVR texture with a version-2 header; `format` is the header's pixel-format number.
inline std::string pvrV2(uint8_t format, uint32_t width, uint32_t height, uint32_t bitsPerPixel,
                         const std::string& pixels, uint32_t extraFlags = 0) {
    std::string out;
    putLittle32(out, engine::pvr::kV2HeaderSize);
    putLittle32(out, height);
    putLittle32(out, width);
    putLittle32(out, 0); // mipmaps
    putLittle32(out, format | extraFlags);
    putLittle32(out, static_cast<uint32_t>(pixels.size()));
    putLittle32(out, bitsPerPixel);
    for (int i = 0; i < 4; ++i)
        putLittle32(out, 0); // channel masks
    out += "PVR!";
    putLittle32(out, 1);
    return out + pixels;
}

// A PVR texture with a version-3 header; `format` is the 64-bit pixel format.
inline std::string pvrV3(uint64_t format, uint32_t width, uint32_t height, const std::string& pixels,
                         bool premultiplied = false, const std::string& metadata = "") {
    std::string out;
    putLittle32(out, engine::pvr::kV3Version);
    putLittle32(out, premultiplied ? engine::pvr::kV3PremultipliedFlag : 0);
    putLittle32(out, static_cast<uint32_t>(format));
    putLittle32(out, static_cast<uint32_t>(format >> 32));
    putLittle32(out, 0); // colour space
    putLittle32(out, 0); // channel type
    putLittle32(out, height);
    putLittle32(out, width);
    for (uint32_t v : {1u, 1u, 1u, 1u})
        putLittle32(out, v); // depth, surfaces, faces, mipmaps
    putLittle32(out, static_cast<uint32_t>(metadata.size()));
    return out + metadata + pixels;
}

// The container around PVR data; `claimedLength` overrides the length field when not 0.
inline std::string ccz(const std::string& pvr, uint32_t claimedLength = 0, uint16_t compression = 0) {
    uLongf bound = compressBound(static_cast<uLong>(pvr.size()));
    std::string packed(bound, '\0');
    compress(reinterpret_cast<Bytef*>(&packed[0]), &bound, reinterpret_cast<const Bytef*>(pvr.data()),
             static_cast<uLong>(pvr.size()));
    packed.resize(bound);
    std::string out = "CCZ!";
    out.push_back(static_cast<char>(compression >> 8));
    out.push_back(static_cast<char>(compression));
    out.push_back(0);
    out.push_back(2); // version
    putBig32(out, 0);
    putBig32(out, claimedLength ? claimedLength : static_cast<uint32_t>(pvr.size()));
    return out + packed;
}

// A baseline JPEG of RGB pixels, quality 95.
inline std::string jpeg(unsigned width, unsigned height, const std::vector<uint8_t>& rgb, bool progressive = false) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    if (progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < height) {
        JSAMPROW row = const_cast<uint8_t*>(rgb.data()) + size_t(info.next_scanline) * width * 3;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string out(reinterpret_cast<char*>(buffer), size);
    free(buffer);
    return out;
}

} // namespace test
