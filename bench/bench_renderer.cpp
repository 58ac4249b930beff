// The GLES2 renderer on llvmpipe, headless, at 960 x 640 (the design resolution at content scale
// 2): 2,000 sprites of one sheet moving every frame (update, draw and the wait for the GL), a
// frame where nothing changes, and a screenshot of a frame.
#include "GLStage.h"

#include "engine/images/Texture2D.h"
#include "engine/sprites/Sprite.h"
#include "engine/text/Label.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace {

using namespace engine;

// A 256 x 256 sheet of 64 frames of 32 x 32 pixels (16 x 16 points), each a different colour.
Texture2D* makeSheet() {
    Image image;
    image.width = image.height = 256;
    image.pixels.resize(256 * 256 * 4);
    for (unsigned y = 0; y < 256; ++y)
        for (unsigned x = 0; x < 256; ++x) {
            uint8_t* p = &image.pixels[(y * 256 + x) * 4];
            // x % 32 and y % 32 are zero on the first column and first row of each 32-pixel frame,
            // so the border lies on two sides only: column 32 is edge, column 31 is not.
            bool edge = x % 32 == 0 || y % 32 == 0;
            // Red and green come from the pixel's place in the whole sheet, which is what makes
            // the frames differ; an inner pixel at (40, 70) gets red 40 and green 70. Edge pixels
            // are half transparent.
            p[0] = uint8_t(edge ? 20 : x), p[1] = uint8_t(edge ? 20 : y), p[2] = 160, p[3] = uint8_t(edge ? 128 : 255);
        }
    return Texture2D::createWithImage(std::move(image));
}

using Stage = bench::GLStage;

void BM_TwoThousandMovingSprites(benchmark::State& state) {
    Stage stage("bench_renderer");
    Texture2D* sheet = makeSheet();
    std::vector<Sprite*> sprites;
    for (int i = 0; i < 2000; ++i) {
        Sprite* sprite = Sprite::createWithTexture(sheet, Rect(float(i % 8) * 16, float(i / 8 % 8) * 16, 16, 16));
        stage.scene->addChild(sprite);
        sprites.push_back(sprite);
    }
    float t = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        t += 1.0f / 24;
        for (size_t i = 0; i < sprites.size(); ++i) {
            float phase = float(i) * 0.37f + t;
            sprites[i]->setPosition(240 + 220 * std::sin(phase * 0.7f), 160 + 150 * std::cos(phase * 1.3f));
            sprites[i]->setRotation(phase * 40);
        }
        stage.milliseconds +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        stage.frame();
    }
    stage.report(state);
}
BENCHMARK(BM_TwoThousandMovingSprites)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

// A screen of a game at rest: a background, a panel, 100 sprites and a few labels.
void buildStillScene(Stage& stage) {
    Texture2D* sheet = makeSheet();
    stage.scene->addChild(LayerColor::create(Color4B(200, 200, 200, 200), 300, 200));
    for (int i = 0; i < 100; ++i) {
        Sprite* sprite = Sprite::createWithTexture(sheet, Rect(float(i % 8) * 16, 0, 16, 16));
        // Five rows of 20: i = 45 is column 5, row 2, at (130, 120).
        sprite->setPosition(float(20 + (i % 20) * 22), float(40 + (i / 20) * 40));
        stage.scene->addChild(sprite);
    }
    for (int i = 0; i < 4; ++i) {
        Label* label = Label::create("Score 12345", "", 18);
        label->setPosition(100 + 90 * float(i), 290);
        stage.scene->addChild(label);
    }
}

void BM_StillFrame(benchmark::State& state) {
    Stage stage("bench_renderer");
    buildStillScene(stage);
    stage.frame(); // the textures' first upload is not a still frame
    stage.milliseconds = 0;
    for (auto _ : state)
        stage.frame();
    stage.report(state);
}
BENCHMARK(BM_StillFrame)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

void BM_Screenshot960x640(benchmark::State& state) {
    Stage stage("bench_renderer");
    buildStillScene(stage);
    stage.frame();
    char path[] = "/tmp/veld-bench-shot-XXXXXX";
    int fd = mkstemp(path);
    close(fd);
    for (auto _ : state)
        if (!stage.renderer->saveFrame(path))
            state.SkipWithError("screenshot not written");
    unlink(path);
}
BENCHMARK(BM_Screenshot960x640)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

} // namespace
