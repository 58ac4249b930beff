// A scroll view of equally sized cells laid out by index. Only the cells in sight exist; cells that
// leave the view wait in a queue to be handed out again (dequeueCell), so a long list costs what
// its visible part costs.
#pragma once

#include "engine/views/CellKeeper.h"
#include "engine/views/ScrollView.h"

#include <vector>

namespace engine {

class TableView;

// One cell of a table view; it knows its index while it belongs to one (the table keeps its own
// books, so a script that changes the index changes what the cell reports, nothing else).
class TableViewCell : public KeptCell {
public:
    static constexpr unsigned kInvalidIndex = 0xFFFFFFFFu;
    static TableViewCell* create();

    unsigned getIdx() const { return m_idx; }
    void setIdx(unsigned idx) { m_idx = idx; }
    // Forgets the index (the cell left its table).
    void reset() { m_idx = kInvalidIndex; }

private:
    unsigned m_idx = kInvalidIndex;
};

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    // The size of every cell.
    virtual Size cellSizeForTable(TableView* table) = 0;
    // The cell to show for idx (normally one from dequeueCell, refilled), or nullptr for none.
    virtual TableViewCell* tableCellAtIndex(TableView* table, unsigned idx) = 0;
    virtual unsigned numberOfCellsInTableView(TableView* table) = 0;
};

class TableViewDelegate : public ScrollViewDelegate {
public:
    // A tap on a cell.
    virtual void tableCellTouched(TableView* table, TableViewCell* cell) = 0;
};

// Where index 0 sits in a vertical table.
enum class TableViewFillOrder : int { TopDown = 0, BottomUp = 1 };

class TableView : public ScrollView, public CellKeeper {
public:
    // Sizes along the list are capped here, so that huge counts stay finite.
    static constexpr double kMaxLength = 1e15;

    // Vertical, filled bottom-up until told otherwise; empty until reloadData.
    static TableView* create(TableViewDataSource* source, const Size& viewSize, Node* container = nullptr);
    ~TableView() override;
    bool initWithViewSize(const Size& viewSize, Node* container = nullptr) override;

    // Neither is owned.
    void setDataSource(TableViewDataSource* source) { m_dataSource = source; }
    TableViewDataSource* getDataSource() const { return m_dataSource; }
    // Also the scroll view's delegate.
    void setDelegate(TableViewDelegate* delegate);
    TableViewDelegate* getDelegate() const { return m_tableDelegate; }

    void setVerticalFillOrder(TableViewFillOrder order);
    TableViewFillOrder getVerticalFillOrder() const { return m_fillOrder; }

    // Asks the data source for the count and the cell size and lays out the cells in sight again;
    // the distance scrolled from the list's start is kept (within the new content).
    void reloadData();
    // The cell shown for idx, or nullptr (out of sight, or none given).
    TableViewCell* cellAtIndex(unsigned idx) const;
    // Asks the data source again for the cell of idx, when idx is in sight.
    void updateCellAtIndex(unsigned idx);
    // The data source has a new cell at idx (or lost the one at idx): the cells after it move
    // along, and count and cell size are asked again.
    void insertCellAtIndex(unsigned idx);
    void removeCellAtIndex(unsigned idx);
    // A cell that left the view, or nullptr; the caller gets it autoreleased.
    TableViewCell* dequeueCell();

    // As of the last reload, insert or remove.
    unsigned getNumberOfCells() const { return m_count; }
    const Size& getCellSize() const { return m_cellSize; }
    size_t getCellsInUseCount() const { return m_cellsUsed.size(); }
    size_t getQueuedCellCount() const { return m_cellsFreed.size(); }
    // Where the cell of idx sits in the content (its lower-left corner). Near the end of a list
    // longer than a float holds to the point, this is the nearest float; the cell itself is placed
    // exactly (see ScrollView::placesContentNearView).
    Point offsetFromIndex(unsigned idx) const { return cornerOf(idx).toPoint(); }

    void touchEnded(Touch* touch, Event* event) override;

protected:
    TableView() = default;
    void didScroll() override;
    Vec2d contentExtent() const override;
    bool placesContentNearView() const override { return true; }
    void contentOriginMoved() override;

private:
    bool isVertical() const { return getDirection() != ScrollDirection::Horizontal; }
    bool fromBottom() const { return m_fillOrder == TableViewFillOrder::BottomUp; }
    // The cell extent along the list, 0 when cells take no room.
    double cellExtent() const;
    // The content's length along the list.
    double contentLength() const;
    // The lower-left corner of the cell of idx in the content.
    Vec2d cornerOf(unsigned idx) const;
    // The index whose cell covers `distance` from the list's start (container points), or
    // kInvalidIndex outside the list.
    unsigned indexAtDistance(double distance) const;
    // The indexes in sight: [first, end).
    void visibleRange(unsigned& first, unsigned& end) const;
    size_t queueCapacity() const;
    // Where the cell of idx is in the cells in sight, or their count.
    size_t positionOf(unsigned idx) const;
    void layoutVisibleCells();
    void askCountAndSize();
    // Sets the container size from count and cell size and puts every cell in its place, then
    // scrolls to `distance` from the start and lays out the cells in sight.
    void applyContent(double distance);
    void moveCellOutOfSight(size_t position);
    void placeCell(TableViewCell* cell, unsigned idx);
    // Takes a cell of our books (in sight or queued) out of them, with its reference.
    void forgetCell(TableViewCell* cell);
    void dropCell(KeptCell* cell) override;

    TableViewDataSource* m_dataSource = nullptr;
    TableViewDelegate* m_tableDelegate = nullptr;
    TableViewFillOrder m_fillOrder = TableViewFillOrder::BottomUp;
    unsigned m_count = 0;
    Size m_cellSize;
    struct UsedCell {
        unsigned idx; // the table's own, whatever the cell says
        Ref<TableViewCell> cell;
    };
    std::vector<UsedCell> m_cellsUsed;            // ascending index
    std::vector<Ref<TableViewCell>> m_cellsFreed; // first out first
    // Bumped when the content changes (reload, insert, remove), and when a layout starts: work
    // that a data source's call superseded stops.
    unsigned m_contentSerial = 0;
    unsigned m_layoutSerial = 0;
};

} // namespace engine
