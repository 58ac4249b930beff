// PNG files of 8-bit RGB or RGBA pixels through libpng's simplified interface.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {
namespace gl {

// Writes width × height pixels of `channels` (3 or 4) bytes each. `rows` points at the first row
// in memory; with bottomUp the first row in memory is the image's bottom one, as GL reads pixels.
// Compression is fast rather than small. False with `error` set when the file cannot be written.
bool writePng(const std::string& path, int width, int height, int channels, const uint8_t* rows, bool bottomUp,
              std::string& error);

// Reads any PNG as RGBA, rows from the top.
bool readPngRgba(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba, std::string& error);

} // namespace gl
} // namespace engine
