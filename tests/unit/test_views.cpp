// The engine's scrolling views: dragging, deceleration, bounce, animated offsets, containers and
// clipping; table views (layout by index, recycling, insert/remove, taps); list views (rows from
// cell sizes, clicks, slide detection, scrolling to rows). Data sources that re-enter are included.
#include "TestSupport.h"
#include "ViewTestSupport.h"

#include "engine/views/ListView.h"
#include "engine/views/TableView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using engine::ListView;
using engine::ListViewCell;
using engine::ListViewProtocol;
using engine::Point;
using engine::ScrollDirection;
using engine::ScrollView;
using engine::Size;
using engine::TableView;
using engine::TableViewCell;

// Drives the engine's scroll, table and list views through a test stage that feeds them touches
// and advances frames by hand, then checks offsets, rows and callbacks against numbers worked out
// from the geometry. The helpers put a view at (100, 60) in the stage's scene, so a test turns a
// screen point into a row by measuring down from the view's top edge. Recording data sources and
// delegates log what the views ask for and report. Animations and decelerations advance only in
// stage.frames, so the number of frames run before a check is part of the expected value. Offsets
// are negative: with vertical content taller than the view, the minimum (view height minus content
// height) shows the top and 0 shows the bottom.
struct ScrollRecorder : engine::ScrollViewDelegate {
    void scrollViewDidScroll(ScrollView*) override { ++scrolls; }
    void scrollViewDidZoom(ScrollView*) override { ++zooms; }
    int scrolls = 0;
    int zooms = 0;
};

// A 200 x 200 view at (100, 60) showing a 200 x 1000 vertical content.
ScrollView* verticalView(test::Stage& stage) {
    // The view starts at offset 0, the bottom of the content, so tests that need room to drag set
    // an offset first. The legal range is 200 - 1000 = -800 up to 0.
    ScrollView* view = ScrollView::create({200, 200});
    view->setContentSize({200, 1000});
    view->setDirection(ScrollDirection::Vertical);
    view->setPosition(100, 60);
    stage.scene()->addChild(view);
    return view;
}

TEST(ScrollView, DragStartsPastTheThresholdAndFollowsTheFinger) {
    test::Stage stage;
    ScrollView* view = verticalView(stage);
    ScrollRecorder recorder;
    view->setDelegate(&recorder);
    view->setContentOffset({0, -500});
    // Screen (200, 160) is the middle of the view, which spans 100..300 by 60..260.
    stage.began(200, 160);
    EXPECT_TRUE(view->isDragging());
    EXPECT_EQ(view->getTouches().size(), 1u);
    // The finger has travelled sqrt(3*3 + 5*5), about 5.8 points, so the touch still counts as
    // still.
    stage.moved(203, 165); // within 7 points: not moved yet
    EXPECT_FALSE(view->isTouchMoved());
    EXPECT_EQ(view->getContentOffset(), Point(0, -500));
    // The first step is measured from where the touch began, not from the last event: 180 - 160 =
    // 20, giving -500 + 20 = -480. The 5 points swallowed by the threshold are therefore not lost.
    stage.moved(210, 180); // past it: the content catches up with the finger, x is masked
    EXPECT_TRUE(view->isTouchMoved());
    EXPECT_EQ(view->getContentOffset(), Point(0, -480));
    EXPECT_EQ(view->getScrollDistance(), Point(0, 20));
    stage.moved(210, 190);
    EXPECT_EQ(view->getContentOffset(), Point(0, -470));
    EXPECT_EQ(recorder.scrolls, 3); // setContentOffset and two drag steps
    // A cancelled touch ends the drag without a fling, although the last step was 10 points.
    stage.touch(engine::TouchPhase::Cancelled, 210, 190);
    EXPECT_FALSE(view->isDragging());
    EXPECT_TRUE(view->getTouches().empty());
    EXPECT_FALSE(view->isDecelerating());
}

TEST(ScrollView, DraggingStopsAtTheBordersOrAtTheBounceInsets) {
    test::Stage stage;
    ScrollView* view = verticalView(stage);
    // The minimum is the view size less the content size: 200 - 1000 = -800 vertically and 200 -
    // 200 = 0 across.
    EXPECT_EQ(view->minContainerOffset(), Point(0, -800));
    EXPECT_EQ(view->maxContainerOffset(), Point(0, 0));
    view->setBounceable(false);
    view->setContentOffset({0, 50}); // clamped without bounce
    EXPECT_EQ(view->getContentOffset(), Point(0, 0));
    stage.began(200, 100);
    stage.moved(200, 250);
    EXPECT_EQ(view->getContentOffset(), Point(0, 0));
    stage.ended(200, 250);

    view->setBounceable(true);
    stage.began(200, 100);
    // The finger pulls 150 points beyond the border, but the inset is 200 / 5 = 40, so the offset
    // stops there.
    stage.moved(200, 250); // at most a fifth of the view past the border
    EXPECT_EQ(view->getContentOffset(), Point(0, 40));
    stage.ended(200, 250); // the fling stops at the inset at once, then the content moves back inside
    EXPECT_TRUE(view->isDecelerating());
    // One frame is enough for the deceleration to notice that it is at the inset and hand over to
    // the animation back to the border.
    stage.frames(1);
    EXPECT_TRUE(view->isAnimatingOffset());
    stage.frames(3);
    // The way back takes six frames in a straight line, so after three of them half of the 40
    // points is left: 20.
    EXPECT_NEAR(view->getContentOffset().y, 40 - 40 * 3 / 6.0, 1e-3);
    stage.frames(3);
    EXPECT_EQ(view->getContentOffset(), Point(0, 0));
    EXPECT_FALSE(view->isAnimatingOffset());
}

TEST(ScrollView, DecelerationShrinksTheScrollDistanceEachFrame) {
    test::Stage stage;
    ScrollView* view = verticalView(stage);
    // Starting at the minimum leaves 800 points of travel, so the fling can run out without
    // meeting the other border.
    view->setContentOffset({0, -800});
    stage.began(200, 100);
    stage.moved(200, 110);
    stage.moved(200, 130); // last step: 20
    stage.ended(200, 130);
    ASSERT_TRUE(view->isDecelerating());
    float y = view->getContentOffset().y;
    // The fling starts with the size of the last drag step (130 - 110), not with the whole
    // distance dragged.
    float step = 20;
    for (int frame = 0; frame < 5; ++frame) {
        stage.frames(1);
        // The offset moves by the current step before the step shrinks. From -770 the first frame
        // gives -750 and leaves a step of 19, the second gives -731 and leaves 18.05.
        y += step;
        step *= ScrollView::kDecelerationRate;
        EXPECT_NEAR(view->getContentOffset().y, y, 1e-3) << "frame " << frame;
        EXPECT_NEAR(view->getScrollDistance().y, step, 1e-4);
    }
    stage.frames(100);
    EXPECT_FALSE(view->isDecelerating());
    EXPECT_LT(std::fabs(view->getScrollDistance().y), ScrollView::kStopDistance);
    // 20 / (1 - 0.95) is the most it can travel.
    EXPECT_LT(view->getContentOffset().y - (-770), 400);
    // A touch stops a deceleration at once.
    stage.began(200, 100);
    // A single move of 20 points passes the threshold and is itself the last step, so releasing
    // here is enough to start a new fling.
    stage.moved(200, 120);
    stage.ended(200, 120);
    ASSERT_TRUE(view->isDecelerating());
    stage.began(200, 100);
    EXPECT_FALSE(view->isDecelerating());
    stage.ended(200, 100);
}

TEST(ScrollView, RemovedFromTheSceneDuringADragOrADeceleration) {
    test::Stage stage;
    ScrollView* view = verticalView(stage);
    // The test takes its own reference because the scene would otherwise hold the only lasting
    // one, and the view has to survive two removals.
    view->retain();
    view->setContentOffset({0, -400});
    stage.began(200, 100);
    stage.moved(200, 130);
    view->removeFromParentAndCleanup(false); // mid-drag: the touch is forgotten
    EXPECT_TRUE(view->getTouches().empty());
    EXPECT_FALSE(view->isDragging());
    // These events arrive after the view has left the scene. The offset must stay at -400 + 30 =
    // -370, the value of the last step it received.
    stage.moved(200, 160);
    stage.ended(200, 160);
    EXPECT_EQ(view->getContentOffset(), Point(0, -370));

    stage.scene()->addChild(view);
    stage.began(200, 100);
    stage.moved(200, 130);
    stage.ended(200, 130);
    ASSERT_TRUE(view->isDecelerating());
    // Without cleanup the deceleration is kept but does not run: three frames leave the offset at
    // -370 + 30 = -340.
    view->removeFromParentAndCleanup(false); // paused while off stage
    stage.frames(3);
    EXPECT_EQ(view->getContentOffset(), Point(0, -340));
    stage.scene()->addChild(view);
    // Back on stage, the fling resumes with its full, unshrunk step of 30, which shows that the
    // paused frames did not wear it down.
    stage.frames(1);
    EXPECT_EQ(view->getContentOffset(), Point(0, -310));
    view->removeFromParentAndCleanup(true); // cleanup ends it
    EXPECT_FALSE(view->isDecelerating());
    // Balances the retain above. The frames that follow must run without anything still scheduled
    // for the view.
    view->release();
    stage.frames(2);
}

TEST(ScrollView, AnimatedOffsetsAndZoom) {
    test::Stage stage;
    ScrollView* view = verticalView(stage);
    ScrollRecorder recorder;
    view->setDelegate(&recorder);
    // An animated offset changes nothing until a frame runs, hence the check for (0, 0) directly
    // after it.
    view->setContentOffset({0, -600}, true);
    EXPECT_EQ(view->getContentOffset(), Point(0, 0));
    stage.frames(3);
    EXPECT_NEAR(view->getContentOffset().y, -300, 1e-2);
    stage.frames(3); // 0.25 s
    EXPECT_EQ(view->getContentOffset(), Point(0, -600));
    // The delegate hears of the animation once per frame, six times here, and not additionally for
    // the request itself.
    EXPECT_EQ(recorder.scrolls, 6);
    // An offset with a component that is not finite is refused whole, and the animated form must
    // not start an animation towards it either.
    view->setContentOffset({NAN, 0});
    view->setContentOffset({0, INFINITY}, true);
    EXPECT_EQ(view->getContentOffset(), Point(0, -600));
    EXPECT_FALSE(view->isAnimatingOffset());

    view->setZoomScale(2); // about the view's centre
    EXPECT_EQ(view->getZoomScale(), 2);
    EXPECT_EQ(recorder.zooms, 1);
    // The content point under the view's centre stays put. Vertically that is 100 + 600 = 700,
    // which doubles to 1400, so the offset becomes 100 - 1400 = -1300. Horizontally 100 becomes
    // 200, giving -100.
    EXPECT_EQ(view->getContentOffset(), Point(-100, -1300));
    // The range follows the scaled content of 400 x 2000: 200 - 400 = -200 and 200 - 2000 = -1800.
    EXPECT_EQ(view->minContainerOffset(), Point(-200, -1800));
    // Zero, negative and NaN scales are ignored, and the last good scale stays in force.
    for (float bad : {0.0f, -1.0f, NAN})
        view->setZoomScale(bad);
    EXPECT_EQ(view->getZoomScale(), 2);
}

TEST(ScrollView, ContainersAreReplacedOrRefused) {
    test::Stage stage;
    engine::Node* parent = engine::Node::create();
    stage.scene()->addChild(parent);
    ScrollView* view = ScrollView::create({100, 100});
    parent->addChild(view);
    engine::Node* first = view->getContainer();
    engine::Node* extra = engine::Node::create();
    view->addChild(extra);
    // This node already has a parent, the scene, so taking it as container would give it two.
    engine::Node* owned = engine::Node::create();
    stage.scene()->addChild(owned);
    test::LogCapture log;
    EXPECT_FALSE(view->setContainer(nullptr));
    EXPECT_FALSE(view->setContainer(view));
    // The scene and the parent are both ancestors of the view. Accepting either would make the
    // node tree a cycle.
    EXPECT_FALSE(view->setContainer(stage.scene()));
    EXPECT_FALSE(view->setContainer(parent));
    EXPECT_FALSE(view->setContainer(owned));
    // Five calls are refused, but only four of them write this message.
    EXPECT_EQ(log.count("ScrollView::setContainer: refused"), 4u);
    EXPECT_EQ(view->getContainer(), first);
    // The container and the extra node both count as children of the view. The refused calls must
    // not have removed either.
    EXPECT_EQ(view->getChildrenCount(), 2u);
    engine::Node* second = engine::Node::create();
    second->setContentSize({300, 300});
    EXPECT_TRUE(view->setContainer(second));
    EXPECT_EQ(view->getChildrenCount(), 1u); // the old children are gone
    EXPECT_EQ(extra->getParent(), nullptr);
    // The view takes over the size the new container already had, so the range becomes 100 - 300 =
    // -200 on both axes.
    EXPECT_EQ(view->getContentSize(), Size(300, 300));
    EXPECT_EQ(view->minContainerOffset(), Point(-200, -200));
    // The view's own node size is the view size.
    EXPECT_EQ(view->Node::getContentSize(), Size(100, 100));
    // Negative and NaN lengths each become 0 instead of reaching the range calculations.
    view->setViewSize({-5, NAN});
    EXPECT_EQ(view->getViewSize(), Size(0, 0));
}

TEST(ScrollView, TouchesItTakes) {
    test::Stage stage;
    engine::Node* parent = engine::Node::create();
    stage.scene()->addChild(parent);
    ScrollView* view = ScrollView::create({200, 200});
    view->setPosition(100, 60);
    parent->addChild(view);
    stage.began(50, 50); // outside
    EXPECT_TRUE(view->getTouches().empty());
    stage.ended(50, 50);
    // The view's own visible flag stays set, so the check has to walk up the ancestors.
    parent->setVisible(false); // a hidden ancestor hides the view
    stage.began(200, 160);
    EXPECT_TRUE(view->getTouches().empty());
    stage.ended(200, 160);
    parent->setVisible(true);
    stage.began(200, 160, 1);
    stage.began(210, 160, 2);
    stage.began(220, 160, 3); // at most two
    EXPECT_EQ(view->getTouches().size(), 2u);
    EXPECT_FALSE(view->isDragging()); // two fingers do not drag
    // The third finger was never taken, so its end event must also pass without effect.
    for (int id = 1; id <= 3; ++id)
        stage.ended(200, 160, id);
    EXPECT_TRUE(view->getTouches().empty());
    // A second finger during a drag is declined.
    stage.began(200, 160, 1);
    // The 20-point move turns the touch into a real drag. That is the difference from the case
    // above, where the second finger came down before any movement and was accepted.
    stage.moved(200, 180, 1);
    stage.began(210, 160, 2);
    EXPECT_EQ(view->getTouches().size(), 1u);
    stage.ended(200, 180, 1);
    stage.ended(210, 160, 2);
}

TEST(ScrollView, ClippingRectangleInPointsAndPixels) {
    test::Stage stage;
    engine::Node* parent = engine::Node::create();
    parent->setPosition(5, 5);
    stage.scene()->addChild(parent);
    ScrollView* view = ScrollView::create({200, 100});
    view->setPosition(10, 20);
    parent->addChild(view);
    // The rectangle is in world points, so the parent's position is added: 5 + 10 = 15 and 5 + 20
    // = 25.
    EXPECT_EQ(view->getViewRect(), engine::Rect(15, 25, 200, 100));
    engine::GLView::sharedOpenGLView()->setFrameSize(1000, 640); // scale 2, 20 pixels each side
    // Points turn into pixels by the scale plus the margin at the sides: 15 * 2 + 20 = 50 across,
    // 25 * 2 = 50 up, and a size of 400 x 200.
    EXPECT_EQ(view->getClippingRect(), engine::Rect(50, 50, 400, 200));
    EXPECT_TRUE(view->isClippingToBounds());
}

// ---- Table view

struct TableSource : engine::TableViewDataSource, engine::TableViewDelegate {
    Size cellSizeForTable(TableView*) override {
        ++sizeAsks;
        return cellSize;
    }
    // The index is logged and the hook runs before a cell is dequeued, so a hook that reloads the
    // table does so while this call holds no cell. A queued cell is preferred, and reused counts
    // how often one was found.
    TableViewCell* tableCellAtIndex(TableView* table, unsigned idx) override {
        asked.push_back(idx);
        if (onCell)
            onCell(table, idx);
        TableViewCell* cell = table->dequeueCell();
        if (cell)
            ++reused;
        else
            cell = TableViewCell::create();
        return cell;
    }
    unsigned numberOfCellsInTableView(TableView*) override {
        ++countAsks;
        return count;
    }
    // The index is recorded before the hook runs, because the hook may remove the table and its
    // cells.
    void tableCellTouched(TableView* table, TableViewCell* cell) override {
        touched.push_back(cell->getIdx());
        if (onTouched)
            onTouched(table);
    }
    void scrollViewDidScroll(ScrollView*) override {}
    void scrollViewDidZoom(ScrollView*) override {}

    Size cellSize{100, 40};
    unsigned count = 50;
    int sizeAsks = 0, countAsks = 0, reused = 0;
    std::vector<unsigned> asked, touched;
    std::function<void(TableView*, unsigned)> onCell;
    std::function<void(TableView*)> onTouched;
};

// A vertical, top-down table of 100 x 200 at (100, 60).
TableView* makeTable(test::Stage& stage, TableSource& source) {
    // No reload happens here: the table stays empty until the test calls reloadData, so tests can
    // adjust the source first and count the questions from zero.
    TableView* table = TableView::create(&source, {100, 200});
    table->setDelegate(&source);
    table->setVerticalFillOrder(engine::TableViewFillOrder::TopDown);
    table->setPosition(100, 60);
    stage.scene()->addChild(table);
    return table;
}

// Goes through the whole index range and keeps those that have a cell, so the result is ascending
// and shows gaps. The cost grows with the row count, not with the cells in sight, so don't call it
// on a table with a huge count.
std::vector<unsigned> cellIndexes(TableView* table) {
    std::vector<unsigned> indexes;
    for (unsigned i = 0; i < table->getNumberOfCells(); ++i)
        if (table->cellAtIndex(i))
            indexes.push_back(i);
    return indexes;
}

TEST(TableView, LaysOutTheCellsInSightFromTheTop) {
    test::Stage stage;
    TableSource source;
    TableView* table = makeTable(stage, source);
    EXPECT_EQ(table->getCellsInUseCount(), 0u);
    table->reloadData();
    EXPECT_EQ(source.countAsks, 1);
    EXPECT_EQ(source.sizeAsks, 1);
    // Five rows of 40 fill the 200 points exactly. A sixth row that only touches the edge is not
    // laid out.
    EXPECT_EQ(source.asked, (std::vector<unsigned>{0, 1, 2, 3, 4}));
    EXPECT_EQ(table->getContentSize(), Size(100, 2000));
    EXPECT_EQ(table->getContentOffset(), Point(0, -1800)); // index 0 at the top
    // Positions are counted from the bottom of the content, so the first row sits at 2000 - 40 =
    // 1960 and the last, index 49, at 0.
    EXPECT_EQ(table->cellAtIndex(0)->getPosition(), Point(0, 1960));
    EXPECT_EQ(table->offsetFromIndex(49), Point(0, 0));
    EXPECT_EQ(table->cellAtIndex(5), nullptr);

    // Changing the order lays the cells out again without a reloadData from the caller.
    table->setVerticalFillOrder(engine::TableViewFillOrder::BottomUp); // index 0 at the bottom
    EXPECT_EQ(table->offsetFromIndex(0), Point(0, 0));
    EXPECT_EQ(table->getContentOffset(), Point(0, 0));
    EXPECT_EQ(cellIndexes(table), (std::vector<unsigned>{0, 1, 2, 3, 4}));
    EXPECT_EQ(table->cellAtIndex(0)->getPosition(), Point(0, 0));

    table->setDirection(ScrollDirection::Horizontal);
    table->reloadData();
    EXPECT_EQ(table->getContentSize(), Size(5000, 40));
    // Each column is 100 wide, the same as the view, so a single cell fills it.
    EXPECT_EQ(cellIndexes(table), (std::vector<unsigned>{0}));
    EXPECT_EQ(table->offsetFromIndex(3), Point(300, 0));
}

TEST(TableView, ScrollingRecyclesCellsAndKeepsMemoryFlat) {
    test::Stage stage;
    TableSource source;
    TableView* table = makeTable(stage, source);
    table->reloadData();
    std::vector<TableViewCell*> first;
    for (unsigned i = 0; i < 5; ++i)
        first.push_back(table->cellAtIndex(i));
    source.asked.clear();
    // 400 points down is 400 / 40 = 10 rows, so none of the first five cells stays in sight and
    // all of them can be reused.
    table->setContentOffset({0, -1800 + 400}); // rows 10..14
    EXPECT_EQ(cellIndexes(table), (std::vector<unsigned>{10, 11, 12, 13, 14}));
    EXPECT_EQ(source.asked, (std::vector<unsigned>{10, 11, 12, 13, 14}));
    EXPECT_EQ(source.reused, 5); // every one a cell that had left
    // The queue hands out the cell that left first, so the old index 0 comes back as index 10.
    EXPECT_EQ(table->cellAtIndex(10), first[0]);
    EXPECT_EQ(first[0]->getIdx(), 10u);
    table->setContentOffset({0, -1800 + 420}); // half a row: 10..15 reach into the view
    EXPECT_EQ(cellIndexes(table), (std::vector<unsigned>{10, 11, 12, 13, 14, 15}));
    // A fling through the whole list never holds more than the cells in sight plus the queue.
    size_t most = 0;
    // The step of 137 is no multiple of the row height, so the stops fall at different places
    // within a row. A 200-point view then touches at most six rows, and the queue keeps at most
    // seven cells.
    for (float y = -1800; y <= 0; y += 137) {
        table->setContentOffset({0, y});
        most = std::max(most, table->getCellsInUseCount() + table->getQueuedCellCount());
    }
    EXPECT_LE(most, 6u + 7u);
    EXPECT_LE(table->getQueuedCellCount(), 7u);
}

TEST(TableView, InsertRemoveAndUpdateByIndex) {
    test::Stage stage;
    TableSource source;
    source.count = 3;
    TableView* table = makeTable(stage, source);
    table->reloadData();
    TableViewCell* second = table->cellAtIndex(1);
    TableViewCell* third = table->cellAtIndex(2);
    // The source changes before the table is told, so a count asked for during the insertion
    // already includes the new row.
    source.count = 4;
    source.asked.clear();
    table->insertCellAtIndex(1);
    EXPECT_EQ(source.asked, (std::vector<unsigned>{1}));
    // Existing cells are renumbered and moved rather than fetched again, so the same pointers turn
    // up one index higher.
    EXPECT_EQ(table->cellAtIndex(2), second);
    EXPECT_EQ(table->cellAtIndex(3), third);
    EXPECT_EQ(third->getPosition(), table->offsetFromIndex(3));
    source.count = 3;
    table->removeCellAtIndex(0);
    EXPECT_EQ(table->cellAtIndex(1), second);
    EXPECT_EQ(second->getIdx(), 1u);
    EXPECT_EQ(cellIndexes(table), (std::vector<unsigned>{0, 1, 2}));
    source.asked.clear();
    // With three rows, index 3 is one past the end. Neither index may lead to a question to the
    // source.
    for (unsigned bad : {3u, TableViewCell::kInvalidIndex})
        table->updateCellAtIndex(bad);
    table->removeCellAtIndex(TableViewCell::kInvalidIndex);
    EXPECT_TRUE(source.asked.empty());
    table->updateCellAtIndex(2);
    EXPECT_EQ(source.asked, (std::vector<unsigned>{2}));
}

TEST(TableView, ATapIsAStillTouchOnACell) {
    test::Stage stage;
    TableSource source;
    TableView* table = makeTable(stage, source);
    table->reloadData();
    stage.began(150, 250); // 10 below the top: index 0
    stage.ended(150, 250);
    stage.began(150, 175); // 85 below the top: index 2
    // Only about 2.8 points of movement, below the threshold, so the touch still counts as a tap.
    stage.moved(152, 177);
    stage.ended(152, 177);
    stage.began(150, 150);
    stage.moved(150, 170); // moved
    stage.ended(150, 170);
    // The drag above shifted the content by 20 points. Resetting it makes the rows match the
    // screen positions again.
    table->setContentOffset({0, -1800});
    // The table's top is at 60 + 200 = 260, so 150 lies 110 below it: 110 / 40 gives index 2.
    stage.began(150, 150, 1);
    stage.began(150, 110, 2);
    stage.ended(150, 110, 2); // not the only touch
    EXPECT_EQ(source.touched, (std::vector<unsigned>{0, 2}));
    stage.ended(150, 150, 1); // now the only one, and it never moved
    EXPECT_EQ(source.touched, (std::vector<unsigned>{0, 2, 2}));
}

TEST(TableView, ZeroCellSizeLaysOutNothing) {
    test::Stage stage;
    TableSource source;
    source.cellSize = {0, 0};
    TableView* table = makeTable(stage, source);
    table->reloadData();
    EXPECT_EQ(table->getCellSize(), Size(0, 0));
    EXPECT_TRUE(source.asked.empty());
    // Unusable sizes are turned into 0, which also avoids dividing by NaN or a negative height
    // when indexes are worked out.
    source.cellSize = {NAN, -4};
    table->reloadData();
    EXPECT_EQ(table->getCellSize(), Size(0, 0));
    source.cellSize = {100, 40};
    source.count = std::numeric_limits<unsigned>::max(); // huge counts stay finite (if not exact)
    table->reloadData();
    EXPECT_LE(table->getCellsInUseCount(), 6u);
    EXPECT_TRUE(std::isfinite(table->getContentOffset().y));
}

TEST(TableView, DataSourcesThatReenterOrReleaseTheTable) {
    test::Stage stage;
    TableSource source;
    TableView* table = makeTable(stage, source);
    // The nested reload asks for index 2 again, so without this flag the hook would recurse
    // without end.
    bool once = true;
    source.onCell = [&](TableView* t, unsigned idx) {
        if (idx == 2 && once) {
            once = false;
            t->reloadData(); // a nested reload supersedes the outer one
        }
    };
    table->reloadData();
    // If the outer reload carried on after the nested one, it would add cells for rows that
    // already have one.
    EXPECT_EQ(cellIndexes(table), (std::vector<unsigned>{0, 1, 2, 3, 4}));
    for (unsigned i = 0; i < 5; ++i)
        EXPECT_EQ(table->cellAtIndex(i)->getIdx(), i);
    stage.frames(1); // the scene now holds the only reference

    // A tap handler that removes the table, its only owner, from the scene.
    source.onCell = nullptr;
    // The table is removed from inside its own touch handling, so it has to stay alive until that
    // call has returned.
    source.onTouched = [](TableView* t) { t->removeFromParentAndCleanup(true); };
    stage.began(150, 250);
    stage.ended(150, 250);
    EXPECT_EQ(source.touched.size(), 1u);
    stage.frames(1);
}

TEST(TableView, CellsGivenTwiceOrThatHoldTheTable) {
    test::Stage stage;
    TableSource source;
    source.count = 3;
    TableView* table = TableView::create(&source, {100, 200});
    table->setVerticalFillOrder(engine::TableViewFillOrder::TopDown);
    TableViewCell* shared = TableViewCell::create();
    TableViewCell* outer = TableViewCell::create();
    // The table is hung below a cell on purpose, so that the source can hand the table one of its
    // own ancestors.
    stage.scene()->addChild(outer);
    outer->addChild(table);
    // Inside this struct, shared and outer mean its own members, not the locals above, which is
    // why they are assigned separately below.
    struct Fixed : TableSource {
        TableViewCell* tableCellAtIndex(TableView*, unsigned idx) override { return idx == 2 ? outer : shared; }
        TableViewCell* shared = nullptr;
        TableViewCell* outer = nullptr;
    } fixed;
    fixed.count = 3;
    fixed.shared = shared;
    fixed.outer = outer;
    table->setDataSource(&fixed);
    table->reloadData();
    // A node can stand in only one place, so when the same cell is given for index 1 it takes that
    // index and index 0 is left without a cell.
    EXPECT_EQ(table->cellAtIndex(0), nullptr); // moved on to index 1
    EXPECT_EQ(table->cellAtIndex(1), shared);
    EXPECT_EQ(table->cellAtIndex(2), nullptr); // an ancestor is refused
    EXPECT_EQ(shared->getIdx(), 1u);
    // The refused ancestor must also stay where it was in the tree.
    EXPECT_EQ(outer->getParent(), stage.scene());
}

// The table keeps its cells by its own indexes: a script that renumbers a cell changes nothing in
// the books, and a cell another table takes over leaves this one's.
TEST(TableView, BooksByItsOwnIndexesAndCellsTakenOver) {
    test::Stage stage;
    TableSource source;
    TableView* first = makeTable(stage, source);
    first->reloadData();
    TableViewCell* renumbered = first->cellAtIndex(1);
    renumbered->setIdx(1000);
    EXPECT_EQ(first->cellAtIndex(1), renumbered);
    EXPECT_EQ(first->cellAtIndex(1000), nullptr);
    first->removeCellAtIndex(1);
    EXPECT_EQ(cellIndexes(first), (std::vector<unsigned>{0, 1, 2, 3, 4}));
    EXPECT_NE(first->cellAtIndex(1), renumbered);

    TableViewCell* taken = first->cellAtIndex(0);
    taken->retain();
    struct Taking : TableSource {
        TableViewCell* tableCellAtIndex(TableView* table, unsigned idx) override {
            return idx == 0 ? from->cellAtIndex(0) : TableSource::tableCellAtIndex(table, idx);
        }
        TableView* from = nullptr;
    } taking;
    taking.from = first;
    TableView* second = TableView::create(&taking, {100, 200});
    second->setVerticalFillOrder(engine::TableViewFillOrder::TopDown);
    second->setPosition(250, 60);
    stage.scene()->addChild(second);
    second->reloadData();
    EXPECT_EQ(second->cellAtIndex(0), taken);
    EXPECT_EQ(taken->getParent(), second->getContainer());
    EXPECT_EQ(first->cellAtIndex(0), nullptr);
    EXPECT_EQ(first->getCellsInUseCount(), 4u);
    first->reloadData();
    EXPECT_EQ(taken->getIdx(), 0u);
    EXPECT_EQ(taken->getParent(), second->getContainer());
    EXPECT_NE(first->cellAtIndex(0), taken);
    second->removeFromParentAndCleanup(true);
    stage.frames(1);
    EXPECT_EQ(taken->retainCount(), 1u);
    taken->release();
}

// Where a node's lower-left corner lands in world points, through the float transforms the
// renderer uses.
float worldY(const engine::Node* node) {
    return node->convertToWorldSpace({0, 0}).y;
}

// Long lists keep every row on its point: cell i of a top-down table of 40-point rows at (100, 60),
// 200 high, lies at 60 + offset + 40 (count - 1 - i), at 10^7 rows, at 10^8 and at 2^31.
TEST(TableView, LongListsKeepEveryRowOnItsPoint) {
    for (unsigned count : {10000000u, 100000000u, 2147483648u}) {
        SCOPED_TRACE(count);
        test::Stage stage;
        TableSource source;
        source.count = count;
        TableView* table = makeTable(stage, source);
        table->reloadData();
        const double length = 40.0 * count;
        // Every cell in sight is where the offset puts it, and they cover the view without gaps.
        auto expectRows = [&](double offset) {
            const double distance = offset + length - 200; // scrolled from the top
            const unsigned first = static_cast<unsigned>(std::floor(distance / 40));
            const unsigned end = static_cast<unsigned>(std::ceil((distance + 200) / 40));
            EXPECT_EQ(table->getCellsInUseCount(), end - first);
            for (unsigned idx = first; idx < end; ++idx) {
                TableViewCell* cell = table->cellAtIndex(idx);
                ASSERT_NE(cell, nullptr) << idx;
                EXPECT_EQ(worldY(cell), 60 + offset + 40 * (static_cast<double>(count) - 1 - idx)) << idx;
            }
        };
        expectRows(200 - length); // the top: rows 0 to 4
        EXPECT_EQ(worldY(table->cellAtIndex(0)), 220);
        const float middle = -2e8f; // a float the offset can be set to exactly
        table->setContentOffset({0, middle});
        expectRows(middle);
        stage.began(150, 250); // a tap 10 below the view's top
        stage.ended(150, 250);
        ASSERT_EQ(source.touched.size(), 1u);
        EXPECT_EQ(source.touched[0], static_cast<unsigned>(std::floor((middle + length - 190) / 40)));
        stage.began(150, 150);
        stage.moved(150, 160); // past the move threshold: the content follows by 10
        stage.moved(150, 183); // and by 23
        expectRows(middle + 33.0);
        stage.ended(150, 183);
        stage.frames(200); // the deceleration, in steps of 23 x 0.95^n: fractions of a point
        EXPECT_FALSE(table->isDecelerating());
        // Wherever it stopped, the rows in sight lie 40 apart and cover the view.
        const double near = table->getContentOffset().y + length - 200;
        std::vector<float> ys;
        for (unsigned idx = static_cast<unsigned>(near / 40) - 3; idx < near / 40 + 9; ++idx)
            if (TableViewCell* cell = table->cellAtIndex(idx))
                ys.push_back(worldY(cell));
        ASSERT_EQ(ys.size(), table->getCellsInUseCount());
        for (size_t i = 1; i < ys.size(); ++i)
            EXPECT_EQ(ys[i - 1] - ys[i], 40) << i;
        EXPECT_LE(ys.back(), 60);
        EXPECT_GT(ys.back(), 20);
        EXPECT_GE(ys.front() + 40, 260);
        EXPECT_LT(ys.front(), 260);
        table->setContentOffset({0, -4000}); // near the end
        expectRows(-4000);
    }
}

// ---- List view

struct ListSource : engine::ListViewDelegate {
    // Answers travel through the record: the source writes the row count here and the cell in the
    // next method. The count comes from heights, so changing that vector changes the list.
    void numberOfCellsInListView(ListView*, ListViewProtocol* record) override {
        ++countAsks;
        record->numberOfRows = static_cast<unsigned>(heights.size());
    }
    void cellForRowAtIndex(ListView*, ListViewProtocol* record) override {
        asked.push_back(record->row);
        // A row beyond the heights leaves the record without a cell instead of reading past the
        // vector.
        if (record->row >= heights.size())
            return;
        ListViewCell* cell = ListViewCell::create();
        cell->setContentSize({150, heights[record->row]});
        record->setCell(cell);
    }
    void didClickCellAtRow(ListView*, ListViewProtocol* record) override {
        clicked.push_back(record->row);
        EXPECT_EQ(record->getCell()->getRow(), record->row);
    }
    void didScrollToRow(ListView*, ListViewProtocol* record) override { scrolledTo.push_back(record->row); }

    // The heights add up to 400, and the rows start 0, 30, 80, 100, 200 and 300 points below the
    // top. The expected offsets below follow from these starts.
    std::vector<float> heights{30, 50, 20, 100, 100, 100};
    int countAsks = 0;
    std::vector<unsigned> asked, clicked, scrolledTo;
};

// A vertical list of 150 x 100 at (100, 60).
ListView* makeList(test::Stage& stage, ListSource& source) {
    // Takes 1 for a vertical list and 0 for a horizontal one; other values give null.
    ListView* list = ListView::create(1);
    list->setContentSize({150, 100});
    list->setDelegate(&source);
    list->setPosition(100, 60);
    stage.scene()->addChild(list);
    list->reload();
    return list;
}

TEST(ListView, RowsFromTheCellsSizesTopDown) {
    test::Stage stage;
    ListSource source;
    ListView* list = makeList(stage, source);
    EXPECT_EQ(source.countAsks, 1);
    // All six rows are fetched although only the first three fit in the 100-point view, because
    // the heights come from the cells themselves.
    EXPECT_EQ(source.asked, (std::vector<unsigned>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(list->getNumberOfRows(), 6u);
    EXPECT_EQ(list->getContentSize(), Size(150, 100)); // a list's content size is its view
    EXPECT_EQ(list->getContainer()->getContentSize(), Size(150, 400));
    // Row 0 sits at 400 - 30 = 370, and row 2 at 400 - (30 + 50 + 20) = 300.
    EXPECT_EQ(list->cellAtRow(0)->getPosition(), Point(0, 370));
    EXPECT_EQ(list->cellAtRow(2)->getPosition(), Point(0, 300));
    EXPECT_EQ(list->getContentOffset(), Point(0, -300));
    EXPECT_EQ(ListView::create(2), nullptr);
    EXPECT_EQ(ListView::create(-1), nullptr);
    ListView* horizontal = ListView::create(0);
    EXPECT_EQ(horizontal->getDirection(), ScrollDirection::Horizontal);
}

TEST(ListView, ClicksSelectRowsAndDragsScrollOnlyAlongTheList) {
    test::Stage stage;
    ListSource source;
    ListView* list = makeList(stage, source);
    // The list's top is at 160. Row 1 covers 30 to 80 points below it, so 40 below hits it.
    stage.began(150, 120); // 40 below the top: row 1
    stage.ended(150, 120);
    EXPECT_EQ(source.clicked, (std::vector<unsigned>{1}));
    EXPECT_EQ(list->getSelectedRow(), 1u);
    EXPECT_TRUE(list->cellAtRow(1)->isSelected());
    stage.began(150, 155); // row 0
    stage.ended(150, 155);
    EXPECT_FALSE(list->cellAtRow(1)->isSelected());
    EXPECT_TRUE(list->cellAtRow(0)->isSelected());

    stage.began(150, 100);
    // The first move past the threshold settles the direction for the whole touch. The next move
    // goes 37 points along the list and still does not scroll it.
    stage.moved(170, 103); // across the list: not a slide
    stage.moved(190, 140);
    stage.ended(190, 140);
    EXPECT_EQ(list->getContentOffset(), Point(0, -300));
    EXPECT_EQ(source.clicked.size(), 2u); // moved: no click
    stage.began(150, 100);
    stage.moved(150, 130); // along it
    EXPECT_EQ(list->getContentOffset(), Point(0, -270));
    // Detection is switched off while the finger is still down. The 60 frames let any movement
    // left over end before the record of reported rows is cleared.
    list->setSlideDetection(false);
    stage.ended(150, 130);
    stage.frames(60);
    source.scrolledTo.clear();
    list->setContentOffset({0, -300});
    stage.began(150, 100);
    stage.moved(150, 140);
    stage.ended(150, 140);
    EXPECT_EQ(list->getContentOffset(), Point(0, -300));
    stage.began(150, 120);
    stage.ended(150, 120); // still clicks
    EXPECT_EQ(source.clicked.back(), 1u);
    EXPECT_TRUE(source.scrolledTo.empty());
}

TEST(ListView, ScrollingToRowsReportsTheFrontRow) {
    test::Stage stage;
    ListSource source;
    ListView* list = makeList(stage, source);
    list->scrollCellToFront(3, false);
    EXPECT_EQ(list->getContentOffset(), Point(0, -200)); // row 3 starts 100 below the top
    EXPECT_EQ(source.scrolledTo, (std::vector<unsigned>{3}));
    // Putting the end of row 1 at the bottom edge would need 80 - 100 = -20 points of scrolling.
    // That is cut to the top, so the row reported is 0 and not the one asked for.
    list->scrollCellToBack(1, true); // row 1 ends 80 below the top: as far up as it goes
    stage.frames(6);
    EXPECT_EQ(list->getContentOffset(), Point(0, -300));
    EXPECT_EQ(source.scrolledTo, (std::vector<unsigned>{3, 0}));
    list->scrollCellToFront(5, false); // the last row just fills the view
    EXPECT_EQ(list->getContentOffset(), Point(0, 0));
    EXPECT_EQ(source.scrolledTo.back(), 5u);
    // The row is reported once the animation has finished. Row 4 starts 200 below the top: -300 +
    // 200 = -100.
    list->scrollCellToFront(4, true);
    stage.frames(6);
    EXPECT_EQ(list->getContentOffset(), Point(0, -100));
    EXPECT_EQ(source.scrolledTo.back(), 4u);
    // Row 6 does not exist, so nothing scrolls and nothing is reported.
    list->scrollCellToFront(6, false);
    EXPECT_EQ(source.scrolledTo.size(), 4u);
    // A drag that ends without a fling comes to rest at once.
    stage.began(150, 100);
    stage.moved(150, 80);
    // Repeating the position makes the last step 0, so the release has no speed to fling with.
    stage.moved(150, 80);
    stage.ended(150, 80);
    stage.frames(10);
    EXPECT_EQ(source.scrolledTo.size(), 5u);
}

TEST(ListView, InsertAndDeleteRows) {
    test::Stage stage;
    ListSource source;
    ListView* list = makeList(stage, source);
    list->scrollCellToFront(1, false);
    // With the offset at -270, the touch is 5 below the view's top and 30 + 5 = 35 below the
    // content's, inside row 1.
    stage.began(150, 155); // row 1 at the front
    stage.ended(150, 155);
    ASSERT_EQ(list->getSelectedRow(), 1u);
    ListViewCell* second = list->cellAtRow(1);
    source.heights.insert(source.heights.begin(), {10, 10});
    source.asked.clear();
    list->insertCellsAtRow(0, 2);
    // Only the new rows are fetched. The selection follows its cell from row 1 to row 3.
    EXPECT_EQ(source.asked, (std::vector<unsigned>{0, 1}));
    EXPECT_EQ(list->cellAtRow(3), second);
    EXPECT_EQ(second->getRow(), 3u);
    EXPECT_EQ(list->getSelectedRow(), 3u);
    // Removes the rows of height 30 and 50, leaving 10, 10, 20, 100, 100 and 100.
    list->deleteCellsAtRow(2, 2); // the selected row goes with it
    EXPECT_EQ(list->getNumberOfRows(), 6u);
    EXPECT_EQ(list->getSelectedRow(), ListViewCell::kNoRow);
    EXPECT_EQ(second->getRow(), ListViewCell::kNoRow);
    // A count reaching past the end is cut to the rows that exist, here just one.
    list->deleteCellsAtRow(5, 1000);
    EXPECT_EQ(list->getNumberOfRows(), 5u);
    list->insertCellsAtRow(9, 1); // past the end
    // With five rows, row 5 is already out of range, so this does nothing.
    list->deleteCellsAtRow(5, 1);
    EXPECT_EQ(list->getNumberOfRows(), 5u);
    EXPECT_EQ(list->getContainer()->getContentSize().height, 10 + 10 + 20 + 100 + 100);
}

TEST(ListView, ACellTakenOverLeavesTheListItCameFrom) {
    test::Stage stage;
    ListSource source;
    ListView* first = makeList(stage, source);
    ListViewCell* taken = first->cellAtRow(0);
    taken->retain();
    struct Taking : ListSource {
        void cellForRowAtIndex(ListView* list, ListViewProtocol* record) override {
            if (record->row == 0)
                record->setCell(from->cellAtRow(0));
            else
                ListSource::cellForRowAtIndex(list, record);
        }
        ListView* from = nullptr;
    } taking;
    taking.from = first;
    ListView* second = ListView::create(1);
    second->setContentSize({150, 100});
    second->setDelegate(&taking);
    second->setPosition(300, 60);
    stage.scene()->addChild(second);
    second->reload();
    EXPECT_EQ(second->cellAtRow(0), taken);
    EXPECT_EQ(taken->getParent(), second->getContainer());
    EXPECT_EQ(first->cellAtRow(0), nullptr);
    first->reload();
    EXPECT_EQ(taken->getRow(), 0u);
    EXPECT_EQ(taken->getParent(), second->getContainer());
    second->reload(); // the new owner lets it go once
    EXPECT_EQ(taken->getRow(), ListViewCell::kNoRow);
    EXPECT_EQ(taken->getParent(), nullptr);
    stage.frames(1); // the pool lets go of what it held
    EXPECT_EQ(taken->retainCount(), 1u);
    taken->release();
}

// At the 100,000 rows a list keeps, rows of 201 points (20,100,000 points of content, where a float
// holds only every second point) each lie on their point.
TEST(ListView, LongListsKeepEveryRowOnItsPoint) {
    test::Stage stage;
    ListSource source;
    source.heights.assign(ListView::kMaxRows, 201);
    ListView* list = ListView::create(1);
    list->setContentSize({150, 500}); // its top at 560
    list->setDelegate(&source);
    list->setPosition(100, 60);
    stage.scene()->addChild(list);
    list->reload();
    EXPECT_EQ(worldY(list->cellAtRow(0)), 560 - 201);
    for (unsigned front : {99991u, 50001u, 99997u}) {
        list->scrollCellToFront(front, false);
        for (unsigned row = front; row < front + 3; ++row)
            EXPECT_EQ(worldY(list->cellAtRow(row)), 560 - 201.0 * (row - front + 1)) << row;
    }
    list->scrollCellToFront(99991, false);
    stage.began(150, 150);
    stage.moved(150, 160);
    stage.moved(150, 183);
    EXPECT_EQ(worldY(list->cellAtRow(99991)), 560 + 33 - 201);
    EXPECT_EQ(worldY(list->cellAtRow(99992)), 560 + 33 - 402);
    stage.ended(150, 183);
}

TEST(ListView, HugeCountsAreCut) {
    test::Stage stage;
    struct Huge : ListSource {
        void numberOfCellsInListView(ListView*, ListViewProtocol* record) override {
            record->numberOfRows = std::numeric_limits<unsigned>::max();
        }
        // Counts the calls without supplying a cell, so the list has to accept rows that have
        // none.
        void cellForRowAtIndex(ListView*, ListViewProtocol*) override { ++cells; }
        unsigned cells = 0;
    } source;
    test::LogCapture log;
    ListView* list = makeList(stage, source);
    EXPECT_EQ(list->getNumberOfRows(), ListView::kMaxRows);
    EXPECT_EQ(source.cells, ListView::kMaxRows);
    EXPECT_EQ(log.count("ListView: 4294967295 rows asked for, 100000 kept"), 1u);
    // A full list does not grow by insertion either, so the limit holds after the reload too.
    list->insertCellsAtRow(0, 5);
    EXPECT_EQ(list->getNumberOfRows(), ListView::kMaxRows);
}

} // namespace
