// Feeds arbitrary bytes to the image decoders (PNG, JPEG and .pvr.ccz, chosen by the first bytes
// as for files) and checks that a decoded image is consistent: within the limits and holding
// exactly its pixels. Failures must only be log lines. An input starting with "W" is the PVR
// texture itself: the harness wraps the rest in a valid container, so that mutations reach the
// PVR header reader instead of breaking the zlib stream around it.
#include "engine/base/Log.h"
#include "engine/images/Image.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void quiet(std::string_view) {}

void check(bool condition, const char* what) {
    if (!condition) {
        fprintf(stderr, "fuzz_image: %s\n", what);
        abort();
    }
}

// "CCZ!", zlib, version 2, the length, then the compressed texture.
std::vector<uint8_t> wrapInContainer(const uint8_t* pvr, size_t size) {
    uLongf packed = compressBound(static_cast<uLong>(size));
    std::vector<uint8_t> out(16 + packed);
    const uint8_t header[12] = {'C', 'C', 'Z', '!', 0, 0, 0, 2, 0, 0, 0, 0};
    std::copy(header, header + 12, out.begin());
    for (int i = 0; i < 4; ++i)
        out[12 + i] = static_cast<uint8_t>(size >> (24 - 8 * i));
    compress(out.data() + 16, &packed, pvr, static_cast<uLong>(size));
    out.resize(16 + packed);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool once = (engine::setLogSink(quiet), true);
    (void)once;
    std::vector<uint8_t> wrapped;
    if (size > 0 && data[0] == 'W') {
        wrapped = wrapInContainer(data + 1, size - 1);
        data = wrapped.data();
        size = wrapped.size();
    }
    engine::Image image;
    if (engine::decodeImage(data, size, "fuzz", image)) {
        check(image.width > 0 && image.height > 0, "an image without pixels");
        check(image.width <= engine::kMaxImageSide && image.height <= engine::kMaxImageSide, "an image over the limit");
        check(image.pixels.size() == size_t(image.width) * image.height * engine::bytesPerPixel(image.format),
              "pixel data of the wrong size");
    } else {
        check(image.pixels.empty() && image.width == 0, "a failed decode left pixels behind");
    }
    return 0;
}
