// The scrolling widgets' own cost on the GL thread, with native stand-ins for the script handlers:
// a table-view delegate of 100,000 rows (reload, and the frames of flings through the whole list,
// with the cells alive), and the hit test of a border view holding 1,000 free-placed cells.
#include "GCommon/GBorderView.h"
#include "GCommon/GTableViewDelegate.h"
#include "GCommon/WidgetScript.h"

#include "engine/base/Director.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

using engine::Point;
using engine::Size;
using engine::TableViewCell;

// Answers like a small script would: a fixed count and size, and the cell it is given (placed on a
// grid of 50 x 50 cells, 40 a row, for the border view). One at a time, reached through the events.
struct NativeHandlers {
    NativeHandlers() {
        current() = this;
        VELD::WidgetEvents events{};
        events.countAsked = [](int) { return current()->count; };
        events.sizeAsked = [](int) { return Size(100, 40); };
        events.cellAsked = [](int, TableViewCell* cell, unsigned index, bool) {
            if (current()->grid) {
                cell->setContentSize({50, 50});
                cell->setPosition(55.0f * (index % 40), 55.0f * (index / 40));
            }
            return cell;
        };
        VELD::setWidgetEvents(events);
    }
    ~NativeHandlers() { current() = nullptr; }
    static NativeHandlers*& current() {
        static NativeHandlers* handlers = nullptr;
        return handlers;
    }
    int count = 0;
    bool grid = false;
};

struct Stage {
    Stage() {
        engine::GLView* view = engine::GLView::sharedOpenGLView();
        view->setDesignResolutionSize(480, 320);
        view->setFrameSize(480, 320);
        engine::Director::sharedDirector()->setOpenGLView(view);
        scene = engine::Scene::create();
        scene->retain();
        scene->onEnter();
    }
    ~Stage() {
        scene->onExit();
        scene->cleanup();
        scene->release();
        engine::PoolManager::sharedPoolManager()->drainCurrent();
    }
    void frame() {
        engine::Director::sharedDirector()->getScheduler()->update(1.0f / 24);
        engine::PoolManager::sharedPoolManager()->drainCurrent();
    }
    engine::Scene* scene;
};

VELD::GTableViewDelegate* longTable(Stage& stage, NativeHandlers& handlers) {
    handlers.count = 100000;
    VELD::GTableViewDelegate* table = VELD::GTableViewDelegate::create(1, {100, 200}, nullptr);
    table->scriptFuncCellSizeForTable(1);
    table->scriptFuncTableCellAtIndex(2);
    table->scriptFuncNumberOfCells(3);
    stage.scene->addChild(table);
    return table;
}

void TableReload100k(benchmark::State& state) {
    Stage stage;
    NativeHandlers handlers;
    VELD::GTableViewDelegate* table = longTable(stage, handlers);
    for (auto _ : state)
        table->reloadData();
    state.counters["cells_alive"] =
        static_cast<double>(table->getTableView()->getCellsInUseCount() + table->getTableView()->getQueuedCellCount());
}
BENCHMARK(TableReload100k)->Unit(benchmark::kMicrosecond);

// One iteration is one frame of a fling; a fling that comes to rest starts over from the top
// (outside the timing). Released at 200,000 points a frame, it crosses the 4,000,000 points of the
// list (every cell in sight changes each frame at first) in a few hundred frames.
void TableFlingFrame100k(benchmark::State& state) {
    Stage stage;
    NativeHandlers handlers;
    VELD::GTableViewDelegate* table = longTable(stage, handlers);
    table->reloadData();
    engine::TableView* view = table->getTableView();
    size_t mostAlive = 0;
    long flings = 0;
    float deepest = 0; // the furthest the top of the view got from the list's start
    float length = view->getContentSize().height;
    auto startFling = [&] {
        view->setContentOffset(view->minContainerOffset());
        view->setBounceable(false);
        // What a release after a fast upward drag leaves: a large per-frame distance.
        view->setScrollDistance({0, 200000});
        engine::Touch touch(1, {50, 200});
        view->touchBegan(&touch, nullptr);
        touch.moveTo({50, 180});
        view->touchMoved(&touch, nullptr);
        touch.moveTo({50, 100});
        view->touchMoved(&touch, nullptr);
        view->setScrollDistance({0, 200000});
        view->touchEnded(&touch, nullptr);
        ++flings;
    };
    startFling();
    for (auto _ : state) {
        stage.frame();
        mostAlive = std::max(mostAlive, view->getCellsInUseCount() + view->getQueuedCellCount());
        deepest = std::max(deepest, length + view->getContentOffset().y - 200);
        if (!view->isDecelerating()) {
            state.PauseTiming();
            startFling();
            state.ResumeTiming();
        }
    }
    state.counters["most_cells_alive"] = static_cast<double>(mostAlive);
    state.counters["cells_in_sight_max"] = 6;
    state.counters["flings"] = static_cast<double>(flings);
    state.counters["deepest_row"] = deepest / 40;
}
BENCHMARK(TableFlingFrame100k)->Unit(benchmark::kMicrosecond);

// The touch lands on the last cell of the grid, or on no cell: every cell is looked at.
void BorderViewHitTest1000(benchmark::State& state) {
    Stage stage;
    NativeHandlers handlers;
    handlers.count = 1000;
    handlers.grid = true;
    VELD::GBorderViewDelegate* border = VELD::GBorderViewDelegate::create(2, {460, 300}, nullptr);
    border->scriptFuncTableCellAtIndex(2);
    border->scriptFuncNumberOfCells(3);
    border->setContentSize({40 * 55, 25 * 55});
    border->setPosition(10, 10);
    stage.scene->addChild(border);
    border->reloadData();
    // The container shows the top-right corner: the last row of cells.
    border->setContainerPos(460 - 40 * 55, 300 - 25 * 55);
    float x = state.range(0) ? 10 + 460 - 30 : 10 + 460 - 2; // on cell 999, or in the gap after it
    engine::Touch touch(1, engine::Director::sharedDirector()->convertToUI({x, 10 + 300 - 30}));
    TableViewCell* hit = nullptr;
    for (auto _ : state)
        benchmark::DoNotOptimize(hit = border->getView()->_cellFromTouch(&touch));
    state.counters["cells"] = static_cast<double>(border->getView()->getCellCount());
    state.counters["hit_index"] = hit ? static_cast<double>(hit->getIdx()) : -1;
}
BENCHMARK(BorderViewHitTest1000)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

} // namespace
