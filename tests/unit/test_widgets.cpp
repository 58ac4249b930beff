// The widgets of GCommon driven natively: the unsorted table view (reload, update, remove, hit
// test, cell-touch states), the border view (tap rule, border check, locking), the table-view
// delegate and the list view, with a stand-in for the script calls.
#include "GCommon/GBorderView.h"
#include "GCommon/GListView.h"
#include "GCommon/GTableViewDelegate.h"
#include "GCommon/WidgetScript.h"
#include "TestSupport.h"
#include "ViewTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using engine::Point;
using engine::Size;
using engine::TableViewCell;
using VELD::GBorderViewDelegate;
using VELD::GUnsortTableView;

// Handlers are the numbers 1 (touched), 2 (cell size), 3 (cell at index), 4 (count).
// Stands in for the script handlers; one at a time, reached by the widgets through its events
// (which stay installed, so every test makes its own before it builds a widget).
struct FakeScript {
    FakeScript() {
        current() = this;
        VELD::setWidgetEvents(
            {countAsked, sizeAsked, cellAsked, cellTouched, cellTapped, listAsked, nullptr, nullptr, nullptr});
    }
    ~FakeScript() { current() = nullptr; }
    static FakeScript*& current() {
        static FakeScript* script = nullptr;
        return script;
    }

    static int countAsked(int) {
        ++current()->countCalls;
        return current()->count;
    }
    static Size sizeAsked(int) { return current()->size; }
    static TableViewCell* cellAsked(int, TableViewCell* cell, unsigned index, bool isNew) {
        FakeScript& self = *current();
        self.asked.push_back(index);
        self.news.push_back(isNew);
        return self.onCell ? self.onCell(cell, index) : cell;
    }
    static void cellTouched(int, TableViewCell* cell, int state, const Point&) {
        FakeScript& self = *current();
        self.states += std::to_string(cell->getIdx()) + ":" + std::to_string(state) + " ";
        if (self.onTouched)
            self.onTouched();
    }
    static void cellTapped(int, TableViewCell* cell) { current()->tapped.push_back(cell->getIdx()); }
    static void listAsked(int handler, engine::ListView*, engine::ListViewProtocol* record) {
        if (current()->onList)
            current()->onList(handler, record);
    }

    int count = 0;
    int countCalls = 0;
    Size size;
    std::vector<unsigned> asked, tapped;
    std::vector<bool> news;
    std::string states;
    std::function<TableViewCell*(TableViewCell*, unsigned)> onCell;
    std::function<void()> onTouched;
    std::function<void(int, engine::ListViewProtocol*)> onList;
};

// Cells of 50 x 50 in a row from the container's origin: cell i at (60 i, 0).
TableViewCell* placeInRow(TableViewCell* cell, unsigned index) {
    cell->setContentSize({50, 50});
    cell->setPosition(60.0f * index, 0);
    return cell;
}

// A border view delegate of the given size at (100, 60), filled with `count` cells in a row.
GBorderViewDelegate* borderView(test::Stage& stage, FakeScript& script, Size size, int count, int direction = 2) {
    GBorderViewDelegate* delegate = GBorderViewDelegate::create(direction, size, nullptr);
    delegate->scriptFuncTableCellTouched(1);
    delegate->scriptFuncTableCellAtIndex(3);
    delegate->scriptFuncNumberOfCells(4);
    delegate->setPosition(100, 60);
    delegate->setContentSize({60.0f * count, 50});
    stage.scene()->addChild(delegate);
    script.count = count;
    script.onCell = placeInRow;
    delegate->reloadData();
    return delegate;
}

TEST(GUnsortTableView, ReloadUpdateAndRemoveByIndex) {
    test::Stage stage;
    FakeScript script;
    GBorderViewDelegate* delegate = borderView(stage, script, {200, 200}, 3);
    EXPECT_EQ(script.countCalls, 4); // once, then once per update
    EXPECT_EQ(script.asked, (std::vector<unsigned>{0, 1, 2}));
    EXPECT_EQ(script.news, (std::vector<bool>{true, true, true}));
    GUnsortTableView* view = delegate->getView();
    EXPECT_EQ(view->getCellCount(), 3u);
    EXPECT_EQ(delegate->cellAtIndex(1)->getParent(), delegate->getContainer());

    view->removeCellAtIndex(1); // the others keep their indexes
    EXPECT_EQ(delegate->cellAtIndex(1), nullptr);
    EXPECT_EQ(delegate->cellAtIndex(0)->getIdx(), 0u);
    EXPECT_EQ(delegate->cellAtIndex(2)->getIdx(), 2u);
    script.asked.clear();
    for (unsigned bad : {3u, 5u, TableViewCell::kInvalidIndex}) {
        view->updateCellAtIndex(bad);
        view->removeCellAtIndex(bad);
    }
    EXPECT_TRUE(script.asked.empty());
    view->updateCellAtIndex(1); // the old cell of an index is dropped first: always a new one
    EXPECT_EQ(script.news.back(), true);

    script.onCell = [](TableViewCell* cell, unsigned index) { return index == 1 ? nullptr : placeInRow(cell, index); };
    delegate->reloadData(); // a nil cell leaves its index empty
    EXPECT_EQ(view->getCellCount(), 2u);
    EXPECT_EQ(delegate->cellAtIndex(1), nullptr);
    script.count = 0;
    delegate->reloadData();
    EXPECT_EQ(view->getCellCount(), 0u);
    EXPECT_EQ(delegate->getContainer()->getChildrenCount(), 0u);
    delegate->scriptFuncNumberOfCells(0); // no count handler: empty too
    script.count = 3;
    delegate->reloadData();
    EXPECT_EQ(view->getCellCount(), 0u);
}

TEST(GUnsortTableView, HitTestLowestIndexWinsAndTouchStates) {
    test::Stage stage;
    FakeScript script;
    script.onCell = [](TableViewCell* cell, unsigned index) {
        cell->setContentSize({50, 50});
        cell->setPosition(index == 2 ? 20.0f : 10.0f * index, 0); // cells 1 and 2 overlap
        return cell;
    };
    GBorderViewDelegate* delegate = GBorderViewDelegate::create(2, {200, 200}, nullptr);
    delegate->scriptFuncTableCellTouched(1);
    delegate->scriptFuncTableCellAtIndex(3);
    delegate->scriptFuncNumberOfCells(4);
    delegate->setPosition(100, 60);
    delegate->setContentSize({300, 50});
    stage.scene()->addChild(delegate);
    script.count = 3;
    delegate->reloadData();
    stage.began(165, 70); // container (65, 10): only cell 2 (20..70) holds it
    stage.ended(165, 70);
    stage.began(140, 70); // (40, 10): in 0, 1 and 2: the lowest index
    stage.ended(140, 70);
    EXPECT_EQ(script.states, "2:0 2:3 0:0 0:3 ");
    script.states.clear();
    stage.began(250, 200); // on the view, on no cell: accepted, nothing reported
    EXPECT_EQ(delegate->getView()->getTouches().size(), 1u);
    stage.ended(250, 200);
    EXPECT_EQ(script.states, "");
    // With movement past the threshold: selected, one moved per move event, unselected.
    stage.began(140, 70);
    stage.moved(150, 70);
    stage.moved(160, 70);
    stage.ended(160, 70);
    EXPECT_EQ(script.states, "0:0 0:2 0:2 0:1 ");
}

TEST(GUnsortTableView, AHiddenViewReportsNothingButDragsAgainLater) {
    test::Stage stage;
    FakeScript script;
    GBorderViewDelegate* delegate = borderView(stage, script, {200, 200}, 3);
    stage.began(110, 70);
    delegate->getView()->setVisible(false);
    stage.moved(130, 70);
    stage.ended(130, 70);
    EXPECT_EQ(script.states, "0:0 ");
    EXPECT_TRUE(delegate->getView()->getTouches().empty());
    delegate->getView()->setVisible(true);
    script.states.clear();
    stage.began(110, 70);
    EXPECT_TRUE(delegate->getView()->isDragging());
    stage.ended(110, 70);
    EXPECT_EQ(script.states, "0:0 0:3 ");
}

// A cell handler that returns another view's cell takes the node over: the view it came from drops
// it from its books, so it neither hit-tests nor resets nor releases a cell the other view shows.
TEST(GUnsortTableView, ACellTakenOverLeavesTheViewItCameFrom) {
    test::Stage stage;
    FakeScript script;
    GBorderViewDelegate* first = borderView(stage, script, {200, 200}, 2); // (100, 60) to (300, 260)
    TableViewCell* taken = first->cellAtIndex(0);
    taken->retain();
    GBorderViewDelegate* second = GBorderViewDelegate::create(2, {150, 100}, nullptr);
    second->scriptFuncTableCellTouched(1);
    second->scriptFuncTableCellAtIndex(3);
    second->scriptFuncNumberOfCells(4);
    second->setPosition(320, 60);
    stage.scene()->addChild(second);
    script.count = 1;
    script.onCell = [&](TableViewCell*, unsigned index) { return placeInRow(taken, index); };
    second->reloadData();
    EXPECT_EQ(second->cellAtIndex(0), taken);
    EXPECT_EQ(taken->getParent(), second->getContainer());
    EXPECT_EQ(first->cellAtIndex(0), nullptr);
    EXPECT_EQ(first->getView()->getCellCount(), 1u);

    stage.began(120, 80); // where the cell lay in the first view: nothing there now
    stage.ended(120, 80);
    EXPECT_EQ(script.states, "");
    script.count = 2;
    script.onCell = placeInRow;
    first->reloadData(); // leaves the cell it no longer holds alone
    EXPECT_EQ(taken->getIdx(), 0u);
    stage.began(330, 80);
    stage.ended(330, 80);
    EXPECT_EQ(script.states, "0:0 0:3 ");

    // A native update of the new owner drops the cell once, and nothing keeps it.
    script.count = 1;
    second->getView()->updateCellAtIndex(0);
    EXPECT_NE(second->cellAtIndex(0), taken);
    EXPECT_EQ(taken->getParent(), nullptr);
    stage.frames(1); // the pool lets go of what it held
    EXPECT_EQ(taken->retainCount(), 1u);
    EXPECT_EQ(taken->getIdx(), TableViewCell::kInvalidIndex);

    // Between families: a border view takes over a cell of a recycling table view.
    script.size = {100, 40};
    script.count = 3;
    VELD::GTableViewDelegate* table = VELD::GTableViewDelegate::create(1, {100, 200}, nullptr);
    table->scriptFuncCellSizeForTable(2);
    table->scriptFuncTableCellAtIndex(3);
    table->scriptFuncNumberOfCells(4);
    stage.scene()->addChild(table);
    table->reloadData();
    TableViewCell* recycled = table->cellAtIndex(2);
    script.onCell = [&](TableViewCell*, unsigned index) { return placeInRow(recycled, index); };
    script.count = 1;
    second->reloadData();
    EXPECT_EQ(second->cellAtIndex(0), recycled);
    EXPECT_EQ(table->cellAtIndex(2), nullptr);
    EXPECT_EQ(table->getTableView()->getCellsInUseCount(), 2u);
    taken->release();
}

// A cell whose exit handler runs a hook once, as a script's exit handler would.
struct CellWithExitHook : TableViewCell {
    void onExit() override {
        TableViewCell::onExit();
        if (auto hook = std::exchange(onExitHook, nullptr))
            hook();
    }
    std::function<void()> onExitHook;
};

// An exit handler that reloads the view while a reload removes the old cells: the nested reload
// takes back a later old cell, which the outer one then leaves where it is.
TEST(GUnsortTableView, AReloadFromAnExitHandlerKeepsTheCellsItTookBack) {
    test::Stage stage;
    FakeScript script;
    GBorderViewDelegate* delegate = borderView(stage, script, {200, 200}, 2);
    engine::Ref<CellWithExitHook> first = engine::Ref<CellWithExitHook>::adopt(new CellWithExitHook);
    engine::Ref<CellWithExitHook> second = engine::Ref<CellWithExitHook>::adopt(new CellWithExitHook);
    script.onCell = [&](TableViewCell*, unsigned index) {
        return placeInRow(index == 0 ? first.get() : second.get(), index);
    };
    delegate->reloadData();
    ASSERT_EQ(delegate->cellAtIndex(1), second.get());

    script.onCell = [&](TableViewCell* cell, unsigned index) {
        return placeInRow(index == 0 ? cell : second.get(), index);
    };
    first->onExitHook = [&] { delegate->reloadData(); };
    delegate->reloadData();
    EXPECT_EQ(first->getParent(), nullptr);
    EXPECT_EQ(delegate->getView()->getCellCount(), 2u);
    for (unsigned index = 0; index < 2; ++index) {
        TableViewCell* cell = delegate->cellAtIndex(index);
        ASSERT_NE(cell, nullptr) << index;
        EXPECT_EQ(cell->getParent(), delegate->getContainer()) << index;
        EXPECT_EQ(cell->getIdx(), index);
    }
    stage.began(170, 70); // on the second cell (60..110 in the container)
    stage.ended(170, 70);
    EXPECT_EQ(script.states, "1:0 1:3 ");
}

TEST(GBorderView, SmallViewsTreatJittersAsTaps) {
    struct Case {
        Size size;
        bool large;
    };
    for (const Case& c : {Case{{136, 160}, false}, Case{{137, 160}, true}, Case{{136, 161}, true}}) {
        test::Stage stage;
        FakeScript script;
        GBorderViewDelegate* delegate = borderView(stage, script, c.size, 2);
        EXPECT_EQ(delegate->getView()->isLarge(), c.large) << c.size.width << " x " << c.size.height;
        stage.began(110, 70);
        stage.moved(113, 70); // 3 points
        std::string afterMove = script.states;
        stage.ended(113, 70);
        if (c.large) {
            EXPECT_EQ(afterMove, "0:0 0:2 ");
            EXPECT_EQ(script.states, "0:0 0:2 0:3 ");
        } else {
            EXPECT_EQ(afterMove, "0:0 0:3 ");     // activated during the move
            EXPECT_EQ(script.states, "0:0 0:3 "); // and the end reports nothing more
        }
    }
}

TEST(GBorderView, LockedViewsDoNotScrollAndEndActivated) {
    test::Stage stage;
    FakeScript script;
    GBorderViewDelegate* delegate = borderView(stage, script, {200, 200}, 10);
    delegate->forbidScroll();
    Point before = delegate->getContainer()->getPosition();
    stage.began(110, 70);
    stage.moved(130, 70);
    stage.moved(150, 70);
    EXPECT_EQ(delegate->getContainer()->getPosition(), before);
    stage.ended(150, 70);
    EXPECT_EQ(script.states, "0:0 0:2 0:2 0:3 ");
    stage.frames(5);
    EXPECT_EQ(delegate->getContainer()->getPosition(), before);
    delegate->allowScroll();
    stage.began(110, 70);
    stage.moved(90, 70);
    EXPECT_NE(delegate->getContainer()->getPosition(), before);
    stage.ended(90, 70);
}

TEST(GBorderView, HorizontalBorders) {
    test::Stage stage;
    FakeScript script;
    // Content narrower than the view: every drag event puts it back at a border.
    GBorderViewDelegate* narrow = borderView(stage, script, {400, 200}, 3);
    narrow->setContentSize({180, 50});
    narrow->setContainerPos(0, 0);
    stage.began(150, 70);
    stage.moved(170, 70);
    stage.moved(200, 70);
    float x = narrow->getContainer()->getPosition().x;
    EXPECT_TRUE(x == 0 || x == 400 - 180) << x;
    stage.ended(200, 70);
    narrow->removeFromParentAndCleanup(true);

    // The border check shortens the deceleration's horizontal distance: -30 with the container at
    // -590 of 1000 in 400 becomes -10, so the right edge lands on 400.
    GBorderViewDelegate* wide = borderView(stage, script, {400, 200}, 3);
    wide->setContentSize({1000, 50});
    wide->setContainerPos(-590, 0);
    VELD::GBorderView* view = wide->getView();
    view->setScrollDistance({-30, 5});
    view->checkBorder(0);
    EXPECT_EQ(view->getScrollDistance(), Point(-10, 5));
    view->setScrollDistance({12.5f, 0}); // left edge at -590: room enough
    view->checkBorder(0);
    EXPECT_EQ(view->getScrollDistance().x, 12.5f);
    wide->setContainerPos(-5, 0);
    view->setScrollDistance({12.5f, 0}); // steps of 1 while the left edge would pass 0
    view->checkBorder(0);
    EXPECT_EQ(view->getScrollDistance().x, 12.5f - 8);
    // Through a real fling: the deceleration stops with the right edge at the view's.
    wide->setContainerPos(-560, 0);
    stage.began(300, 100);
    stage.moved(280, 100);
    stage.moved(250, 100);
    stage.ended(250, 100);
    stage.frames(60);
    EXPECT_NEAR(wide->getContainer()->getPosition().x, -600, 1);
}

TEST(GBorderView, ReleasedFromInsideANotification) {
    test::Stage stage;
    FakeScript script;
    GBorderViewDelegate* delegate = borderView(stage, script, {200, 200}, 3);
    stage.frames(1); // the scene holds the only reference now
    script.onTouched = [&] { delegate->removeFromParentAndCleanup(true); };
    stage.began(110, 70);
    stage.moved(130, 70);
    stage.ended(130, 70);
    EXPECT_EQ(script.states, "0:0 ");
    stage.frames(1);
}

TEST(GTableViewDelegate, CellsOfTheHandlersSizeRecycledWhileScrolling) {
    test::Stage stage;
    FakeScript script;
    script.size = {100, 40};
    script.count = 50;
    script.onCell = [](TableViewCell* cell, unsigned) { return cell; };
    VELD::GTableViewDelegate* delegate = VELD::GTableViewDelegate::create(1, {100, 200}, nullptr);
    delegate->scriptFuncTableCellTouched(1);
    delegate->scriptFuncCellSizeForTable(2);
    delegate->scriptFuncTableCellAtIndex(3);
    delegate->scriptFuncNumberOfCells(4);
    delegate->setPosition(100, 60);
    stage.scene()->addChild(delegate);
    delegate->reloadData();
    engine::TableView* table = delegate->getTableView();
    EXPECT_EQ(table->getPosition(), Point(100, 60)); // its lower-left corner
    EXPECT_EQ(table->getCellSize(), Size(100, 40));
    EXPECT_EQ(script.news, std::vector<bool>(5, true));
    EXPECT_EQ(delegate->cellAtIndex(1)->getPosition(), Point(0, 48 * 40));
    EXPECT_EQ(delegate->cellAtIndex(5), nullptr); // out of sight
    script.news.clear();
    stage.began(150, 100);
    stage.moved(150, 120);
    stage.moved(150, 180); // 80 points: two rows
    stage.ended(150, 180);
    stage.frames(60);
    // After the first new row, rows coming into sight reuse the cells that left.
    size_t made = std::count(script.news.begin(), script.news.end(), true);
    EXPECT_LE(made, 1u);
    EXPECT_GT(script.news.size() - made, 5u);
    EXPECT_LE(table->getCellsInUseCount(), 6u);
    delegate->setPosition(0, 0);
    stage.began(50, 190); // 10 below the top of what shows now
    stage.ended(50, 190);
    ASSERT_EQ(script.tapped.size(), 1u);
    EXPECT_EQ(delegate->cellAtIndex(script.tapped[0])->getParent(), table->getContainer());
}

// Cells of almost no extent would all be in sight at once, and a count near 2^31 would be laid out
// whole: a cell takes at least one point along the list, and the count is cut, both logged.
TEST(GTableViewDelegate, TinyCellsAndHugeCountsAreBounded) {
    struct Case {
        int direction;
        int count;
        Size size;
        Size laidOut;
        unsigned kept;
        size_t inSight;
    };
    const Case cases[] = {
        {1, 1000, {100, 1e-6f}, {100, 1}, 1000, 300},
        {1, 100000000, {100, 1e-6f}, {100, 1}, 100000, 300},
        {1, 2147483647, {1e-30f, 1e-30f}, {1, 1}, 100000, 300},
        {0, 2147483647, {1e-30f, 100}, {1, 100}, 100000, 300},
        {1, 100000, {100, 40}, {100, 40}, 100000, 8}, // at the cap: nothing cut, nothing logged
        {1, 1000, {100, 0}, {100, 0}, 1000, 0},       // no room: no cell in sight, as before
        {1, 1000, {-5, 0.5f}, {0, 1}, 1000, 300},     // a negative extent is no room, left to the table
    };
    for (const Case& c : cases) {
        test::Stage stage;
        FakeScript script;
        test::LogCapture log;
        script.size = c.size;
        script.count = c.count;
        VELD::GTableViewDelegate* delegate = VELD::GTableViewDelegate::create(c.direction, {300, 300}, nullptr);
        delegate->scriptFuncCellSizeForTable(2);
        delegate->scriptFuncTableCellAtIndex(3);
        delegate->scriptFuncNumberOfCells(4);
        stage.scene()->addChild(delegate);
        delegate->reloadData();
        engine::TableView* table = delegate->getTableView();
        const std::string what = "case " + std::to_string(&c - cases);
        EXPECT_EQ(table->getNumberOfCells(), c.kept) << what;
        EXPECT_EQ(table->getCellSize(), c.laidOut) << what;
        EXPECT_EQ(script.asked.size(), c.inSight) << what;
        EXPECT_EQ(log.count("GTableViewDelegate: " + std::to_string(c.count) + " cells asked for, 100000 kept"),
                  c.kept < unsigned(c.count) ? 1u : 0u)
            << what;
        EXPECT_EQ(log.count("GTableViewDelegate: cells of "), c.laidOut != c.size ? 1u : 0u) << what;
        // An insertion asks again, and is cut again.
        delegate->insertCellAtIndex(0);
        EXPECT_EQ(table->getNumberOfCells(), c.kept) << what;
    }
    test::Stage stage;
    test::LogCapture log;
    FakeScript script;
    script.size = {100, 1e-6f};
    script.count = 5;
    VELD::GTableViewDelegate* delegate = VELD::GTableViewDelegate::create(1, {300, 300}, nullptr);
    delegate->scriptFuncCellSizeForTable(2);
    delegate->scriptFuncNumberOfCells(4);
    delegate->reloadData();
    EXPECT_EQ(log.all(),
              std::vector<std::string>{"GTableViewDelegate: cells of 100 x 1e-06 asked for, 100 x 1 laid out"});
}

// A script may keep a widget's view (from its getter) after the widget has gone: the widget stops
// being the view's delegate and data source as it goes, and the view asks nobody afterwards.
TEST(Widgets, AViewKeptPastItsWidgetAsksNobody) {
    test::Stage stage;
    FakeScript script;
    test::LogCapture log;
    script.count = 3;
    script.size = {100, 40};
    script.onCell = placeInRow;
    engine::Ref<engine::TableView> table;
    engine::Ref<VELD::GBorderView> border;
    engine::Ref<engine::ListView> list;
    {
        VELD::GTableViewDelegate* tableWidget = VELD::GTableViewDelegate::create(1, {100, 200}, nullptr);
        tableWidget->scriptFuncCellSizeForTable(2);
        tableWidget->scriptFuncTableCellAtIndex(3);
        tableWidget->scriptFuncNumberOfCells(4);
        GBorderViewDelegate* borderWidget = GBorderViewDelegate::create(1, {100, 200}, nullptr);
        borderWidget->scriptFuncTableCellAtIndex(3);
        borderWidget->scriptFuncNumberOfCells(4);
        VELD::GListView* listWidget = VELD::GListView::create(100, 200, 1);
        listWidget->scriptFuncHandler(10, VELD::FUNC_NUMBEROFCELLS);
        tableWidget->reloadData();
        borderWidget->reloadData();
        EXPECT_GT(script.countCalls, 0); // asked while the widgets live
        table.reset(tableWidget->getTableView());
        border.reset(borderWidget->getView());
        list.reset(listWidget->getListView());
        EXPECT_EQ(table->getDelegate(), tableWidget);
        EXPECT_EQ(list->getDelegate(), listWidget);
    }
    stage.frames(1); // the widgets go, their views stay
    EXPECT_EQ(log.count("Free GList view: 0x"), 1u);
    EXPECT_EQ(table->getDataSource(), nullptr);
    EXPECT_EQ(table->getDelegate(), nullptr);
    EXPECT_EQ(list->getDelegate(), nullptr);
    script.countCalls = 0;
    table->reloadData();
    border->reloadData();
    list->reload();
    EXPECT_EQ(script.countCalls, 0);
    EXPECT_EQ(table->getNumberOfCells(), 0u);
    EXPECT_EQ(border->getCellCount(), 0u);
    EXPECT_EQ(list->getNumberOfRows(), 0u);
}

TEST(GListView, HandlerKindsLogLinesAndScrollSwitch) {
    test::Stage stage;
    FakeScript script;
    test::LogCapture log;
    VELD::GListView* list = VELD::GListView::create(150, 100, 1);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(log.count("Alloc GList view: 0x"), 1u);
    EXPECT_EQ(VELD::GListView::create(150, 100, 2), nullptr);
    EXPECT_EQ(log.count("Free GList view: 0x"), 1u);
    std::vector<int> calls;
    script.onList = [&](int handler, engine::ListViewProtocol* record) {
        calls.push_back(handler);
        if (handler == 10)
            record->numberOfRows = 3;
        if (handler == 11) {
            engine::ListViewCell* cell = engine::ListViewCell::create();
            cell->setContentSize({150, 40});
            record->setCell(cell);
        }
    };
    list->scriptFuncHandler(10, VELD::FUNC_NUMBEROFCELLS);
    list->scriptFuncHandler(11, VELD::FUNC_CELLFORROW);
    list->scriptFuncHandler(12, VELD::FUNC_DIDCLICKCELLATROW);
    list->scriptFuncHandler(99, 4);
    list->scriptFuncHandler(99, -1);
    list->setPosition(100, 60);
    stage.scene()->addChild(list);
    list->reload();
    EXPECT_EQ(calls, (std::vector<int>{10, 11, 11, 11}));
    EXPECT_EQ(list->getListView()->getSeparatorStyle(), engine::ListViewSeparatorStyle::None);
    list->setScrollEnable(false);
    Point before = list->getListView()->getContentOffset();
    stage.began(150, 150);
    stage.moved(150, 180);
    stage.ended(150, 180);
    EXPECT_EQ(list->getListView()->getContentOffset(), before);
    stage.began(150, 150);
    stage.ended(150, 150); // still clicks row 0
    EXPECT_EQ(calls.back(), 12);
    EXPECT_EQ(list->getListView()->getSelectedRow(), 0u);
}

} // namespace
