// Decoded pixels and the decoders of the image files the game ships: PNG, JPEG and .pvr.ccz.
// Every decoder checks the sizes a file claims before it allocates, and turns a truncated,
// corrupt or hostile file into a log line and a false result. Callable from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Pixel layouts a texture can hold, each as a GL upload takes it: rows from the top, tightly
// packed, 16-bit formats as native (little-endian) words.
enum class PixelFormat { RGBA8888, RGB888, RGB565, RGBA4444, RGBA5551, A8, L8, LA88 };

const char* pixelFormatName(PixelFormat format);
unsigned bytesPerPixel(PixelFormat format);

struct Image {
    PixelFormat format = PixelFormat::RGBA8888;
    unsigned width = 0;
    unsigned height = 0;
    bool premultipliedAlpha = false;
    std::vector<uint8_t> pixels;
};

// The largest image side and decoded size accepted.
constexpr unsigned kMaxImageSide = 4096;
constexpr size_t kMaxImageBytes = size_t(kMaxImageSide) * kMaxImageSide * 4;

enum class ImageFileType { Unknown, Png, Jpeg, PvrCcz };

// By the first bytes, not the name.
ImageFileType detectImageFileType(const uint8_t* data, size_t size);

// Decodes a whole file held in memory; `name` only names it in log lines. False (logged as
// "image <name>: <reason>") when the data is not an image this engine reads.
bool decodeImage(const uint8_t* data, size_t size, const std::string& name, Image& out);

// Reads and decodes a file by name (resolved by the file utilities).
bool loadImageFile(const std::string& name, Image& out);

} // namespace engine
