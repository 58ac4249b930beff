// A 2048 x 2048 PNG decoded by the engine and by libpng's own decode loop (the same transforms,
// rows read straight into one buffer), and the frame loop's step times while 20 such images load
// on the texture cache's loader thread.
#include "FrameLoop.h"
#include "PngWriter.h"

#include "engine/base/Director.h"
#include "engine/base/GLView.h"
#include "engine/base/Log.h"
#include "engine/files/FileUtils.h"
#include "engine/images/Image.h"
#include "engine/images/TextureCache.h"
#include "engine/scene/Scene.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Pixels per side of the square test image: as RGBA it decodes to 2048 * 2048 * 4 = 16,777,216
// bytes.
constexpr unsigned kSide = 2048;

// A picture that compresses like game art: smooth gradients, some noise, varying alpha.
const std::string& pngFile() {
    // Built on the first call and kept until exit, so every benchmark decodes the same bytes.
    // Callers ask for it before their timed loops, which keeps the slow encoding out of the
    // results.
    static const std::string file = [] {
        std::vector<uint8_t> pixels(size_t(kSide) * kSide * 4);
        uint32_t noise = 12345;
        for (unsigned y = 0; y < kSide; ++y)
            for (unsigned x = 0; x < kSide; ++x) {
                // The fixed seed and the wrapping 32-bit arithmetic give the same noise, and so
                // the same file, on every run.
                noise = noise * 1664525u + 1013904223u;
                uint8_t* p = &pixels[(size_t(y) * kSide + x) * 4];
                // The divisors keep each channel within a byte: 2047 / 8 is 255 here, blue reaches
                // at most 127 + 15 = 142, and alpha ends at 4094 / 16 = 255.
                p[0] = static_cast<uint8_t>(x / 8);
                p[1] = static_cast<uint8_t>(y / 8);
                p[2] = static_cast<uint8_t>(((x ^ y) & 0xFF) / 2 + (noise >> 28));
                p[3] = static_cast<uint8_t>((x + y) / 16);
            }
        return bench::encodePng(pixels, kSide, kSide);
    }();
    return file;
}

// Read position in an encoded file held in memory. It doesn't own the bytes, so the string behind
// it must outlive the decode.
struct Source {
    const uint8_t* data;
    size_t size;
    size_t offset;
};

// libpng calls this each time it wants the next count bytes; the advancing offset is what makes
// successive calls continue through the file.
void readFromSource(png_structp png, png_bytep out, size_t count) {
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    memcpy(out, source->data + source->offset, count);
    source->offset += count;
}

// libpng's decode loop: read the header, set up the transforms, read every row into the buffer.
void libpngDecode(const std::string& file, std::vector<uint8_t>& pixels) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // With null error handlers, libpng reports a failure by jumping back here with a nonzero
    // value. The jump target must therefore be set before the first read call.
    if (setjmp(png_jmpbuf(png)))
        abort();
    Source source{reinterpret_cast<const uint8_t*>(file.data()), file.size(), 0};
    png_set_read_fn(png, &source, readFromSource);
    png_read_info(png, info);
    // These widen palette, low-depth and grey images to 8-bit colour channels. The benchmark's own
    // file is 8-bit RGBA already, so they leave its pixels as they are.
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_gray_to_rgb(png);
    // Has to follow the transforms and precede the row size query: only after it does
    // png_get_rowbytes describe the transformed rows, here 2048 * 4 = 8192 bytes.
    png_read_update_info(png, info);
    const size_t stride = png_get_rowbytes(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    // Callers pass an empty vector, so allocating and zero-filling the buffer counts towards
    // libpng's time.
    pixels.resize(stride * height);
    for (png_uint_32 y = 0; y < height; ++y)
        png_read_row(png, pixels.data() + stride * y, nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
}

// Aborts on failure, so a decode that stopped early can't pass for a fast one.
void engineDecode(const std::string& file, engine::Image& image) {
    if (!engine::decodeImage(reinterpret_cast<const uint8_t*>(file.data()), file.size(), "bench", image))
        abort();
}

void PngDecode2048_Engine(benchmark::State& state) {
    const std::string& file = pngFile();
    for (auto _ : state) {
        engine::Image image;
        engineDecode(file, image);
        benchmark::DoNotOptimize(image.pixels.data());
    }
    state.counters["file_MB"] = file.size() / 1e6;
}
BENCHMARK(PngDecode2048_Engine)->Unit(benchmark::kMillisecond);

void PngDecode2048_Libpng(benchmark::State& state) {
    const std::string& file = pngFile();
    for (auto _ : state) {
        std::vector<uint8_t> pixels;
        libpngDecode(file, pixels);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(PngDecode2048_Libpng)->Unit(benchmark::kMillisecond);

// Both decodes alternately, so the ratio is measured under the same conditions.
void PngDecode2048_EngineOverLibpng(benchmark::State& state) {
    const std::string& file = pngFile();
    using Clock = std::chrono::steady_clock;
    // The braces matter: a default-initialised duration would start with an indeterminate value.
    Clock::duration engineTime{}, libpngTime{};
    for (auto _ : state) {
        auto start = Clock::now();
        engine::Image image;
        engineDecode(file, image);
        // One reading ends the engine's span and starts libpng's. Both buffers are freed at the
        // end of the iteration, outside either sum.
        auto middle = Clock::now();
        std::vector<uint8_t> pixels;
        libpngDecode(file, pixels);
        libpngTime += Clock::now() - middle;
        engineTime += middle - start;
        benchmark::DoNotOptimize(image.pixels.data());
        benchmark::DoNotOptimize(pixels.data());
    }
    // Total over total, not a mean of per-iteration ratios: 300 ms against 200 ms gives 1.5, and
    // below 1 the engine is faster.
    state.counters["ratio"] =
        std::chrono::duration<double>(engineTime).count() / std::chrono::duration<double>(libpngTime).count();
    state.counters["goal"] = 1.5;
}
BENCHMARK(PngDecode2048_EngineOverLibpng)->Unit(benchmark::kMillisecond)->Iterations(10);

void quiet(std::string_view) {}

// The real frame loop at 24 frames per second: 20 loads are requested in the first frame, and
// every step's duration is recorded until the last callback has run.
void FrameLoopWhile20ImagesLoad(benchmark::State& state) {
    // mkdtemp overwrites the X's in place, so this must be a writable array and not a pointer to a
    // literal.
    char directory[] = "/tmp/veld-bench-XXXXXX";
    if (!mkdtemp(directory))
        abort();
    const std::string root = std::string(directory) + "/";
    for (int i = 0; i < 20; ++i)
        std::ofstream(root + "image" + std::to_string(i) + ".png", std::ios::binary) << pngFile();
    engine::setLogSink(quiet);
    engine::FileUtils::sharedFileUtils()->setResourceRoot(root);
    engine::GLView::sharedOpenGLView()->setFrameSize(960, 640);
    engine::GLView::sharedOpenGLView()->setDesignResolutionSize(480, 320);
    engine::Director* director = engine::Director::sharedDirector();
    director->setOpenGLView(engine::GLView::sharedOpenGLView());
    director->setAnimationInterval(1.0 / 24);
    director->runWithScene(engine::Scene::create());

    using Clock = std::chrono::steady_clock;
    bench::FrameTimes times;
    long loaded = 0;
    for (auto _ : state) {
        engine::TextureCache* cache = engine::TextureCache::sharedTextureCache();
        auto begin = Clock::now();
        // The callbacks hold a reference to loaded, so it's declared outside the loop and the wait
        // below runs until no load is pending. A null texture adds nothing, which lets
        // images_loaded reveal failures.
        for (int i = 0; i < 20; ++i)
            cache->addImageAsync("image" + std::to_string(i) + ".png",
                                 [&loaded](engine::Texture2D* texture) { loaded += texture != nullptr; });
        bench::runFramesUntil(
            director, [cache] { return cache->getPendingLoadCount() == 0; }, times);
        state.counters["all_loaded_s"] = std::chrono::duration<double>(Clock::now() - begin).count();
        // Drops the cached textures so that a further iteration would load from disk again; the
        // cache pointer is fetched anew at the top of the loop for the same reason.
        engine::TextureCache::purgeSharedTextureCache();
    }
    state.counters["frames"] = static_cast<double>(times.frames);
    state.counters["worst_step_ms"] = times.worstMs;
    state.counters["mean_step_ms"] = times.totalMs / double(times.frames);
    // 41.7 ms is one frame's budget at 24 frames per second, 1000 / 24.
    state.counters["frames_over_41.7ms"] = static_cast<double>(times.late);
    state.counters["images_loaded"] = static_cast<double>(loaded);
    engine::setLogSink(nullptr);
    std::system(("rm -rf '" + root + "'").c_str());
}
BENCHMARK(FrameLoopWhile20ImagesLoad)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
