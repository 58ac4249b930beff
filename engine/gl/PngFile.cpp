/*
 * Turns packed 8-bit pixel rows into a PNG file and back through libpng's png_image structure. The
 * two functions share nothing: each zeroes its own image, sets the version and lets libpng do the
 * whole conversion. Failure comes back as false plus a message, taken from libpng or, for file
 * errors while writing, from errno.
 */
#include "engine/gl/PngFile.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace engine {
namespace gl {

bool writePng(const std::string& path, int width, int height, int channels, const uint8_t* rows, bool bottomUp,
              std::string& error) {
    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    image.flags = PNG_IMAGE_FLAG_FAST;
    // A negative stride tells libpng that the rows run upwards in memory.
    png_int_32 stride = static_cast<png_int_32>(width * channels);
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) {
        error = strerror(errno);
        return false;
    }
    // Rows carry no padding, so a 100-pixel RGBA row has a stride of 400, or -400 when bottomUp;
    // rows is the lowest address in both cases.
    bool written = png_image_write_to_stdio(&image, file, 0, rows, bottomUp ? -stride : stride, nullptr) != 0;
    if (!written)
        error = image.message;
    // A full disk shows at the flush or the close.
    if (fclose(file) != 0 && written) {
        error = strerror(errno);
        written = false;
    }
    // The file was already created or emptied by "wb", so a failed write must not leave a partial
    // PNG.
    if (!written)
        remove(path.c_str());
    return written;
}

bool readPngRgba(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba, std::string& error) {
    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        error = image.message;
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    // The size depends on image.format, so the format has to be set first: 10 × 5 pixels as RGBA
    // take 200 bytes.
    rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) {
        error = image.message;
        png_image_free(&image);
        return false;
    }
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return true;
}

} // namespace gl
} // namespace engine
