// The decoders behind decodeImage, one per file type. Each fills `out` and returns true, or
// returns false with `why` saying what is wrong with the data.
#pragma once

#include "engine/images/Image.h"

namespace engine {
namespace decoders {

bool decodePng(const uint8_t* data, size_t size, Image& out, std::string& why);
bool decodeJpeg(const uint8_t* data, size_t size, Image& out, std::string& why);
bool decodePvrCcz(const uint8_t* data, size_t size, Image& out, std::string& why);

// Why width x height pixels of `bytesPerPixel` bytes are beyond the engine's limits, or nullptr.
const char* limitsProblem(unsigned width, unsigned height, unsigned bytesPerPixel);

} // namespace decoders
} // namespace engine
