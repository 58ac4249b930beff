// The cost of analysing rich text: a typical label (a few elements and runs), and a long text
// whose tree has thousands of nodes, which must take time linear in its size because the node
// pool finds free slots and the slot of a node without searching its list.
#include "richtext/GAnalyse.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using VELD::GAnalyse;

const char kLabel[] = "<p align=center><font color=ff0000 size=20>Level up!<\\font> You reached <b>level 12<\\b>"
                      " and won <font color=ffd700>300 gold<\\font>.<br><\\br>Tap to continue.<\\p>";

void BM_AnalyseLabel(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(GAnalyse::Analyse(kLabel));
    GAnalyse::clear();
}
BENCHMARK(BM_AnalyseLabel);

void BM_AnalyseLongText(benchmark::State& state) {
    std::string text;
    for (int i = 0; i < state.range(0); ++i)
        text += "<font color=00ff00>word<\\font> and ";
    for (auto _ : state)
        benchmark::DoNotOptimize(GAnalyse::Analyse(text.c_str()));
    GAnalyse::clear();
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_AnalyseLongText)->RangeMultiplier(4)->Range(64, 4096)->Complexity();

} // namespace
