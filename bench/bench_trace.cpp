// The frame tracer's cost: a span while nothing records (what every frame pays on a device and
// in veld-sim without --trace), a frame step with and without a recorder, and the empty loop.
#include "engine/base/Trace.h"

#include <benchmark/benchmark.h>

namespace {

class NullRecorder : public engine::trace::Recorder {
public:
    void begin(const char* name) override { benchmark::DoNotOptimize(name); }
    void end() override {}
};

void EmptyLoop(benchmark::State& state) {
    int value = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(++value);
}
BENCHMARK(EmptyLoop);

void SpanWhenOff(benchmark::State& state) {
    engine::trace::setRecorder(nullptr);
    int value = 0;
    for (auto _ : state) {
        engine::trace::Span span(engine::trace::kTickHandlers);
        benchmark::DoNotOptimize(++value);
    }
}
BENCHMARK(SpanWhenOff);

void SpanWhenRecording(benchmark::State& state) {
    NullRecorder recorder;
    engine::trace::setRecorder(&recorder);
    int value = 0;
    for (auto _ : state) {
        engine::trace::Span span(engine::trace::kTickHandlers);
        benchmark::DoNotOptimize(++value);
    }
    engine::trace::setRecorder(nullptr);
}
BENCHMARK(SpanWhenRecording);

} // namespace
