// Labels under long texts: a keystroke into a text field that holds 20,000 characters (on one
// line, and wrapped in a box as a form's field is), each followed by the frame's pool drain; a
// label made of four million characters (cut to what a label holds); 100 "W" at 2,048 points; 200
// labels whose text changes every frame, drawn by the GL renderer headless (the label scene the
// side-by-side comparison with LÖVE runs, frame for frame: its ratio is measured there).
#include "GLStage.h"

#include "engine/base/Log.h"
#include "engine/base/Object.h"
#include "engine/text/TextField.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using engine::Label;
using engine::PoolManager;
using engine::TextField;

void quiet(std::string_view) {}

// Each keystroke types one character; every 64 the field is set back to 20,000 (outside the
// timing), so that the text stays that long.
void keystrokes(benchmark::State& state, TextField* field) {
    field->retain();
    const std::string base(20000, 'a');
    field->setString(base);
    int typed = 0;
    for (auto _ : state) {
        field->insertText("b", 1);
        PoolManager::sharedPoolManager()->drainCurrent();
        if (++typed == 64) {
            state.PauseTiming();
            field->setString(base);
            typed = 0;
            state.ResumeTiming();
        }
    }
    state.counters["goal_ms"] = 2;
    state.counters["drawn_glyphs"] = double(field->getDrawnGlyphCount());
    field->release();
    PoolManager::sharedPoolManager()->drainCurrent();
}

void TextFieldKeystrokeInto20000Chars(benchmark::State& state) {
    keystrokes(state, TextField::create("", "", 16));
}
BENCHMARK(TextFieldKeystrokeInto20000Chars)->Unit(benchmark::kMillisecond);

void TextFieldKeystrokeInto20000Chars_WrappedInABox(benchmark::State& state) {
    keystrokes(state, TextField::create("", engine::Size(300, 200), engine::TextAlignment::Left, "", 16));
}
BENCHMARK(TextFieldKeystrokeInto20000Chars_WrappedInABox)->Unit(benchmark::kMillisecond);

void LabelOfFourMillionChars(benchmark::State& state) {
    engine::setLogSink(quiet); // the cut is logged each time
    const std::string text(4000000, 'a');
    for (auto _ : state) {
        benchmark::DoNotOptimize(Label::create(text, "", 20));
        PoolManager::sharedPoolManager()->drainCurrent();
    }
    engine::setLogSink(nullptr);
}
BENCHMARK(LabelOfFourMillionChars)->Unit(benchmark::kMillisecond);

void LabelOf100WAt2048(benchmark::State& state) {
    const std::string text(100, 'W');
    for (auto _ : state) {
        benchmark::DoNotOptimize(Label::create(text, "", 2048));
        PoolManager::sharedPoolManager()->drainCurrent();
    }
}
BENCHMARK(LabelOf100WAt2048)->Unit(benchmark::kMillisecond);

// Ten columns of twenty labels of DejaVu Sans at 10 points (20 pixels) on the cleared frame; every
// frame each label is given a new text, then the frame is drawn. frame_ms is the whole frame, texts
// and drawing.
void TwoHundredLabelsChangingEveryFrame(benchmark::State& state) {
    bench::GLStage stage("bench_text", bench::GLStage::Background::None);
    constexpr int kLabels = 200;
    const std::string font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::vector<Label*> labels;
    char text[32];
    const auto textOf = [&text](int label, long frame) {
        snprintf(text, sizeof text, "%d: %ld", label, (frame * 7919 + label * 104729L) % 1000000);
        return text;
    };
    for (int i = 1; i <= kLabels; ++i) {
        Label* label = Label::create(textOf(i, 0), font, 10);
        label->setAnchorPoint(engine::Point(0, 0));
        label->setPosition(4 + float((i - 1) % 10) * 47.5f, 6 + float((i - 1) / 10) * 15.5f);
        stage.scene->addChild(label);
        labels.push_back(label);
    }
    long frame = 0;
    stage.frame();
    stage.milliseconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        ++frame;
        for (int i = 1; i <= kLabels; ++i)
            labels[size_t(i - 1)]->setString(textOf(i, frame));
        stage.milliseconds +=
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        stage.frame();
    }
    stage.report(state);
}
BENCHMARK(TwoHundredLabelsChangingEveryFrame)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

} // namespace
