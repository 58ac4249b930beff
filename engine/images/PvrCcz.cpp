// The .pvr.ccz decoder: the container, its zlib stream, and the PVR texture inside.
#include "engine/images/PvrCcz.h"

#include "engine/images/ImageDecoders.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace engine {
namespace decoders {

namespace {

// Deflate shrinks at most about 1032:1; a longer claimed length is a lie.
constexpr size_t kDeflateMaxRatio = 1032;
// The largest PVR header and metadata we accept around the pixels.
constexpr size_t kMaxPvrOverhead = 1 << 20;

// Each byte is widened to uint32_t before its shift, because a uint8_t would promote to int and a
// top byte of 0x80 or more would then reach the sign bit. The bytes 00 01 00 00 give 65536. None
// of these readers checks bounds, so the caller must know that the bytes are there.
uint32_t bigEndian32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
uint16_t bigEndian16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}
uint32_t littleEndian32(const uint8_t* p) {
    return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}
// The low word comes first, so the channel letters of a version-3 pixel format land in bits 0 to
// 31 and the bit counts in bits 32 to 63, the same arrangement that pvr::v3Format builds.
uint64_t littleEndian64(const uint8_t* p) {
    return uint64_t(littleEndian32(p + 4)) << 32 | littleEndian32(p);
}

// `out` must already have the expected length: it is the whole output window and does not grow.
// After a failure it may hold part of the data.
bool inflateExactly(const uint8_t* data, size_t size, std::vector<uint8_t>& out, std::string& why) {
    z_stream stream;
    memset(&stream, 0, sizeof stream);
    if (inflateInit(&stream) != Z_OK) {
        why = "cannot start zlib";
        return false;
    }
    // The output is below 4 GiB (checked by the caller); more input than zlib's counter holds is
    // never needed to fill it.
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(std::min<size_t>(size, UINT32_MAX));
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    // Input and output are both complete, so a single call with Z_FINISH does the work, and a
    // status other than Z_STREAM_END is a failure.
    int status = inflate(&stream, Z_FINISH);
    size_t produced = stream.total_out;
    inflateEnd(&stream);
    // With 100 bytes expected, a stream that ends after 80 gives Z_STREAM_END with `produced` at
    // 80. One that holds 120 fills the output and stops with Z_BUF_ERROR and avail_out 0. One cut
    // off after 60 stops with avail_out 40.
    if (status == Z_STREAM_END && produced == out.size())
        return true;
    if (status == Z_STREAM_END)
        why = "the zlib data is shorter than the header says";
    else if (status == Z_BUF_ERROR && stream.avail_out == 0)
        why = "the zlib data is longer than the header says";
    else if (status == Z_BUF_ERROR)
        why = "the zlib data is truncated";
    else
        why = "corrupt zlib data";
    return false;
}

struct PixelLayout {
    PixelFormat format;
    bool swapRedBlue; // BGRA8888 is stored as RGBA8888
};

// kV2RGB555 has no PixelFormat to map to, so it takes the default branch and is reported in
// decimal, 0x14 as 20.
bool v2Layout(uint8_t code, PixelLayout& layout, std::string& why) {
    switch (code) {
    case pvr::kV2RGBA8888:
        layout = {PixelFormat::RGBA8888, false};
        return true;
    case pvr::kV2BGRA8888:
        layout = {PixelFormat::RGBA8888, true};
        return true;
    case pvr::kV2RGBA4444:
        layout = {PixelFormat::RGBA4444, false};
        return true;
    case pvr::kV2RGBA5551:
        layout = {PixelFormat::RGBA5551, false};
        return true;
    case pvr::kV2RGB565:
        layout = {PixelFormat::RGB565, false};
        return true;
    case pvr::kV2RGB888:
        layout = {PixelFormat::RGB888, false};
        return true;
    case pvr::kV2A8:
        layout = {PixelFormat::A8, false};
        return true;
    case pvr::kV2L8:
        layout = {PixelFormat::L8, false};
        return true;
    case pvr::kV2LA88:
        layout = {PixelFormat::LA88, false};
        return true;
    case pvr::kV2PVRTC2:
    case pvr::kV2PVRTC4:
        why = "compressed GPU pixel formats (PVRTC) are not supported";
        return false;
    default:
        why = "unsupported PVR pixel format " + std::to_string(code);
        return false;
    }
}

bool v3Layout(uint64_t code, PixelLayout& layout, std::string& why) {
    struct Known {
        uint64_t code;
        PixelLayout layout;
    };
    // A format matches on all 64 bits, letters and bit counts together. "rgba" with 8, 8, 8, 8 is
    // 0x0808080861626772, the first letter in the lowest byte. Shorter names are padded with \0
    // because v3Format takes exactly four characters and the terminator.
    static const Known kKnown[] = {
        {pvr::v3Format("rgba", 8, 8, 8, 8), {PixelFormat::RGBA8888, false}},
        {pvr::v3Format("bgra", 8, 8, 8, 8), {PixelFormat::RGBA8888, true}},
        {pvr::v3Format("rgba", 4, 4, 4, 4), {PixelFormat::RGBA4444, false}},
        {pvr::v3Format("rgba", 5, 5, 5, 1), {PixelFormat::RGBA5551, false}},
        {pvr::v3Format("rgb\0", 5, 6, 5, 0), {PixelFormat::RGB565, false}},
        {pvr::v3Format("rgb\0", 8, 8, 8, 0), {PixelFormat::RGB888, false}},
        {pvr::v3Format("a\0\0\0", 8, 0, 0, 0), {PixelFormat::A8, false}},
        {pvr::v3Format("l\0\0\0", 8, 0, 0, 0), {PixelFormat::L8, false}},
        {pvr::v3Format("la\0\0", 8, 8, 0, 0), {PixelFormat::LA88, false}},
    };
    // No entry of the table has a zero high word, so this test changes only the reason that is
    // reported.
    if ((code >> 32) == 0) {
        why = "compressed GPU pixel formats (PVRTC, ETC, S3TC) are not supported";
        return false;
    }
    for (const Known& known : kKnown) {
        if (known.code == code) {
            layout = known.layout;
            return true;
        }
    }
    why = "unsupported PVR pixel format";
    return false;
}

// Tells the two header versions apart by their first word: version 3 starts with a magic number,
// version 2 with its own header length. `out` is not written until every check has passed.
bool readPvr(const std::vector<uint8_t>& pvrData, Image& out, std::string& why) {
    const uint8_t* p = pvrData.data();
    const size_t size = pvrData.size();
    PixelLayout layout{};
    unsigned width = 0, height = 0;
    size_t pixelsAt = 0;
    bool premultiplied = false;
    if (size >= pvr::kV3HeaderSize && littleEndian32(p) == pvr::kV3Version) {
        if (!v3Layout(littleEndian64(p + 8), layout, why))
            return false;
        // Only version 3 sets this; a version-2 texture is reported as not premultiplied.
        premultiplied = (littleEndian32(p + 4) & pvr::kV3PremultipliedFlag) != 0;
        height = littleEndian32(p + 24);
        width = littleEndian32(p + 28);
        uint32_t depth = littleEndian32(p + 32);
        uint32_t metadata = littleEndian32(p + 48);
        // A depth of 0 is accepted like 1.
        if (depth > 1) {
            why = "volume PVR textures are not supported";
            return false;
        }
        // The branch condition guarantees at least 52 bytes, so the subtraction cannot wrap. In
        // 1000 bytes of data the metadata may take up to 948. Once this holds, pixelsAt is at most
        // `size`, which the check of the pixel data further down relies on.
        if (metadata > size - pvr::kV3HeaderSize) {
            why = "the PVR metadata runs past the end of the data";
            return false;
        }
        pixelsAt = pvr::kV3HeaderSize + metadata;
    } else if (size >= pvr::kV2HeaderSize && littleEndian32(p) == pvr::kV2HeaderSize &&
               memcmp(p + 44, "PVR!", 4) == 0) {
        uint32_t flags = littleEndian32(p + 16);
        if (!v2Layout(static_cast<uint8_t>(flags & 0xFF), layout, why))
            return false;
        if (flags & pvr::kV2TwiddledFlag) {
            why = "twiddled PVR pixel data is not supported";
            return false;
        }
        height = littleEndian32(p + 4);
        width = littleEndian32(p + 8);
        pixelsAt = pvr::kV2HeaderSize;
    } else {
        why = "the data inside is not a PVR texture (version 2 or 3)";
        return false;
    }
    unsigned bpp = bytesPerPixel(layout.format);
    // This has to come before the byte count is used: it rejects zero sides and keeps each side
    // within 4096, so the product below is at most 64 MiB.
    if (const char* problem = limitsProblem(width, height, bpp)) {
        why = problem;
        return false;
    }
    size_t bytes = size_t(width) * height * bpp;
    // A 64 x 64 RGBA4444 texture needs 8192 bytes from pixelsAt on. Bytes beyond that are allowed,
    // since smaller mipmap levels may follow.
    if (bytes > size - pixelsAt) {
        why = "the PVR pixel data is truncated";
        return false;
    }
    out.pixels.assign(p + pixelsAt, p + pixelsAt + bytes); // mipmap levels after the first are dropped
    // Only 8-bit BGRA layouts set swapRedBlue, so stepping by 4 visits whole pixels: B G R A
    // becomes R G B A.
    if (layout.swapRedBlue)
        for (size_t i = 0; i < bytes; i += 4)
            std::swap(out.pixels[i], out.pixels[i + 2]);
    out.format = layout.format;
    out.width = width;
    out.height = height;
    out.premultipliedAlpha = premultiplied;
    return true;
}

} // namespace

// Unpacks the container into a temporary buffer, then lets readPvr copy the pixels out of it. The
// "CCZ!" mark is not tested here; decodeImage has matched it before it calls this. The size check
// makes the header reads below, up to byte 15, valid.
bool decodePvrCcz(const uint8_t* data, size_t size, Image& out, std::string& why) {
    if (size < pvr::kCczHeaderSize) {
        why = "the .pvr.ccz header is truncated";
        return false;
    }
    uint16_t compression = bigEndian16(data + 4);
    uint32_t length = bigEndian32(data + 12);
    if (compression != pvr::kCczZlib) {
        why = "unsupported .pvr.ccz compression " + std::to_string(compression);
        return false;
    }
    size_t compressed = size - pvr::kCczHeaderSize;
    // The length comes from the file, so it is bounded before the buffer is allocated. The
    // division rounds down: 100 compressed bytes allow a length of up to 104231, while 104232 /
    // 1032 is 101 and is refused.
    if (length == 0 || length > kMaxImageBytes + kMaxPvrOverhead || length / kDeflateMaxRatio > compressed) {
        why = "the .pvr.ccz header claims " + std::to_string(length) + " bytes, which its data cannot hold";
        return false;
    }
    std::vector<uint8_t> pvrData(length);
    if (!inflateExactly(data + pvr::kCczHeaderSize, compressed, pvrData, why))
        return false;
    return readPvr(pvrData, out, why);
}

} // namespace decoders
} // namespace engine
