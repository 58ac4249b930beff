#include "engine/images/Image.h"

#include "engine/base/Log.h"
#include "engine/files/FileUtils.h"
#include "engine/images/ImageDecoders.h"

// clang-format off
#include <cstdio> // jpeglib.h uses FILE and size_t without declaring them
#include <jpeglib.h>
// clang-format on
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace engine {

const char* pixelFormatName(PixelFormat format) {
    switch (format) {
    case PixelFormat::RGBA8888:
        return "RGBA8888";
    case PixelFormat::RGB888:
        return "RGB888";
    case PixelFormat::RGB565:
        return "RGB565";
    case PixelFormat::RGBA4444:
        return "RGBA4444";
    case PixelFormat::RGBA5551:
        return "RGBA5551";
    case PixelFormat::A8:
        return "A8";
    case PixelFormat::L8:
        return "L8";
    case PixelFormat::LA88:
        return "LA88";
    }
    return "?";
}

unsigned bytesPerPixel(PixelFormat format) {
    switch (format) {
    case PixelFormat::RGBA8888:
        return 4;
    case PixelFormat::RGB888:
        return 3;
    case PixelFormat::A8:
    case PixelFormat::L8:
        return 1;
    default:
        return 2;
    }
}

ImageFileType detectImageFileType(const uint8_t* data, size_t size) {
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size >= 8 && memcmp(data, kPng, 8) == 0)
        return ImageFileType::Png;
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
        return ImageFileType::Jpeg;
    if (size >= 4 && memcmp(data, "CCZ!", 4) == 0)
        return ImageFileType::PvrCcz;
    return ImageFileType::Unknown;
}

bool decodeImage(const uint8_t* data, size_t size, const std::string& name, Image& out) {
    out = Image();
    std::string why;
    bool ok = false;
    switch (detectImageFileType(data, size)) {
    case ImageFileType::Png:
        ok = decoders::decodePng(data, size, out, why);
        break;
    case ImageFileType::Jpeg:
        ok = decoders::decodeJpeg(data, size, out, why);
        break;
    case ImageFileType::PvrCcz:
        ok = decoders::decodePvrCcz(data, size, out, why);
        break;
    case ImageFileType::Unknown:
        why = size == 0 ? "the file is empty" : "not a PNG, JPEG or .pvr.ccz file";
        break;
    }
    if (!ok) {
        log("image %s: %s", name.c_str(), why.c_str());
        out = Image();
    }
    return ok;
}

bool loadImageFile(const std::string& name, Image& out) {
    std::string data;
    if (!FileUtils::sharedFileUtils()->getFileData(name, data)) {
        out = Image();
        log("image %s: cannot read the file", name.c_str());
        return false;
    }
    return decodeImage(reinterpret_cast<const uint8_t*>(data.data()), data.size(), name, out);
}

namespace decoders {

const char* limitsProblem(unsigned width, unsigned height, unsigned bytesPerPixel) {
    if (width == 0 || height == 0)
        return "the image has no pixels";
    if (width > kMaxImageSide || height > kMaxImageSide)
        return "the image is more than 4096 pixels a side";
    if (size_t(width) * height * bytesPerPixel > kMaxImageBytes)
        return "the image is too large";
    return nullptr;
}

namespace {

// Deflate shrinks at most about 1032:1, and a PNG pixel takes at least one bit of raw data, so a
// file cannot hold more pixels than this many per byte.
constexpr size_t kPngMaxPixelsPerByte = 1032 * 8;
// A JPEG needs at least one bit per 8 x 8 block of its DC scan.
constexpr size_t kJpegMaxPixelsPerByte = 64 * 8;
// Progressive JPEGs with endless scans only burn time.
constexpr int kJpegMaxScans = 256;

// Turns colour channels into colour times alpha, as the blend function of a renderer expects.
void premultiplyRGBA(std::vector<uint8_t>& pixels) {
    uint8_t* p = pixels.data();
    uint8_t* end = p + pixels.size();
    for (; p < end; p += 4) {
        unsigned a = p[3];
        if (a == 255)
            continue;
        p[0] = static_cast<uint8_t>((p[0] * a + 127) / 255);
        p[1] = static_cast<uint8_t>((p[1] * a + 127) / 255);
        p[2] = static_cast<uint8_t>((p[2] * a + 127) / 255);
    }
}

} // namespace

namespace {

// libpng reports errors through its error function, which must not return: it jumps back to the
// decode function. Only plain C state lives across that jump.
struct PngErrors {
    char message[200];
};

struct PngSource {
    const uint8_t* data;
    size_t size;
    size_t offset;
};

void pngFail(png_structp png, png_const_charp message) {
    auto* errors = static_cast<PngErrors*>(png_get_error_ptr(png));
    snprintf(errors->message, sizeof errors->message, "%s", message);
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp) {}

void pngRead(png_structp png, png_bytep out, size_t count) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (count > source->size - source->offset)
        png_error(png, "the data ends early");
    memcpy(out, source->data + source->offset, count);
    source->offset += count;
}

// Returns 0 on success, else the reason in errors.message. `out.pixels` is sized here, outside
// any state the jump could skip.
int runPngDecode(png_structp png, png_infop info, PngErrors* errors, size_t fileSize, Image& out) {
    if (setjmp(png_jmpbuf(png)))
        return 1;
    png_read_info(png, info);
    png_uint_32 width = png_get_image_width(png, info);
    png_uint_32 height = png_get_image_height(png, info);
    const char* problem = limitsProblem(width, height, 4);
    if (!problem && size_t(width) * height > fileSize * kPngMaxPixelsPerByte)
        problem = "the PNG claims more pixels than its data can hold";
    if (problem) {
        snprintf(errors->message, sizeof errors->message, "%s", problem);
        return 1;
    }
    // Everything becomes 8-bit RGB or RGBA: palettes and low bit depths expanded, a tRNS chunk
    // turned into alpha, grey copied into the three channels, 16-bit samples scaled down.
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    unsigned channels = png_get_channels(png, info);
    const size_t stride = png_get_rowbytes(png, info);
    if ((channels != 3 && channels != 4) || stride != size_t(width) * channels) {
        snprintf(errors->message, sizeof errors->message, "unexpected PNG layout");
        return 1;
    }
    out.pixels.resize(stride * height);
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y)
            png_read_row(png, out.pixels.data() + stride * y, nullptr);
    png_read_end(png, nullptr);
    out.width = width;
    out.height = height;
    out.format = channels == 4 ? PixelFormat::RGBA8888 : PixelFormat::RGB888;
    return 0;
}

} // namespace

bool decodePng(const uint8_t* data, size_t size, Image& out, std::string& why) {
    PngErrors errors;
    memset(&errors, 0, sizeof errors);
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &errors, pngFail, pngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        why = "out of memory";
        return false;
    }
    PngSource source{data, size, 0};
    png_set_read_fn(png, &source, pngRead);
    png_set_chunk_malloc_max(png, 8 << 20); // text and colour-profile chunks
    int failed = runPngDecode(png, info, &errors, size, out);
    png_destroy_read_struct(&png, &info, nullptr);
    if (failed) {
        why = std::string("corrupt or truncated PNG: ") + errors.message;
        return false;
    }
    if (out.format == PixelFormat::RGBA8888) {
        premultiplyRGBA(out.pixels);
        out.premultipliedAlpha = true;
    }
    return true;
}

namespace {

// libjpeg reports fatal errors through error_exit, which must not return: it jumps back to the
// decode function. Only plain C state lives across that jump.
struct JpegErrors {
    jpeg_error_mgr manager;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

struct JpegProgress {
    jpeg_progress_mgr manager;
    JpegErrors* errors;
};

[[noreturn]] void jpegFail(j_common_ptr info) {
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    (*info->err->format_message)(info, errors->message);
    longjmp(errors->jump, 1);
}

// Warnings of level -1 mean corrupt data (a truncated file among them): a failure, not a grey image.
void jpegMessage(j_common_ptr info, int level) {
    if (level < 0)
        jpegFail(info);
}

void jpegProgress(j_common_ptr info) {
    auto* progress = reinterpret_cast<JpegProgress*>(info->progress);
    auto* decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->input_scan_number > kJpegMaxScans) {
        snprintf(progress->errors->message, sizeof progress->errors->message, "more than %d scans", kJpegMaxScans);
        longjmp(progress->errors->jump, 1);
    }
}

// Returns 0 on success, else the reason in errors.message; `out.pixels` is sized here, outside
// any state the jump could skip.
int runJpegDecode(jpeg_decompress_struct* info, JpegErrors* errors, JpegProgress* progress, const uint8_t* data,
                  size_t size, Image& out) {
    if (setjmp(errors->jump))
        return 1;
    jpeg_create_decompress(info);
    info->progress = &progress->manager;
    jpeg_mem_src(info, data, static_cast<unsigned long>(size));
    jpeg_read_header(info, TRUE);
    if (info->jpeg_color_space == JCS_CMYK || info->jpeg_color_space == JCS_YCCK) {
        snprintf(errors->message, sizeof errors->message, "CMYK JPEGs are not supported");
        return 1;
    }
    info->out_color_space = JCS_RGB;
    const char* problem = limitsProblem(info->image_width, info->image_height, 3);
    if (!problem && size_t(info->image_width) * info->image_height > size * kJpegMaxPixelsPerByte)
        problem = "the JPEG claims more pixels than its data can hold";
    if (problem) {
        snprintf(errors->message, sizeof errors->message, "%s", problem);
        return 1;
    }
    jpeg_start_decompress(info);
    const size_t stride = size_t(info->output_width) * 3;
    out.pixels.resize(stride * info->output_height);
    while (info->output_scanline < info->output_height) {
        JSAMPROW row = out.pixels.data() + stride * info->output_scanline;
        jpeg_read_scanlines(info, &row, 1);
    }
    jpeg_finish_decompress(info);
    out.width = info->output_width;
    out.height = info->output_height;
    return 0;
}

} // namespace

bool decodeJpeg(const uint8_t* data, size_t size, Image& out, std::string& why) {
    jpeg_decompress_struct info;
    memset(&info, 0, sizeof info);
    JpegErrors errors;
    memset(&errors, 0, sizeof errors);
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jpegFail;
    errors.manager.emit_message = jpegMessage;
    JpegProgress progress;
    memset(&progress, 0, sizeof progress);
    progress.manager.progress_monitor = jpegProgress;
    progress.errors = &errors;
    int failed = runJpegDecode(&info, &errors, &progress, data, size, out);
    jpeg_destroy_decompress(&info);
    if (failed) {
        why = std::string("corrupt JPEG: ") + errors.message;
        return false;
    }
    out.format = PixelFormat::RGB888;
    out.premultipliedAlpha = false;
    return true;
}

} // namespace decoders
} // namespace engine
