// Feeds arbitrary bytes to the image decoders (PNG, JPEG and .pvr.ccz, chosen by the first bytes
// as for files) and checks that a decoded image is consistent: within the limits and holding
// exactly its pixels. Failures must only be log lines.
#include "engine/base/Log.h"
#include "engine/images/Image.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void quiet(const std::string&) {}

void check(bool condition, const char* what) {
    if (!condition) {
        fprintf(stderr, "fuzz_image: %s\n", what);
        abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool once = (engine::setLogSink(quiet), true);
    (void)once;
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
