// A scrolling table whose cells are placed freely by its data source: on reload it asks for every
// cell at once, keeps them all as children of the container until the next reload, update or
// removal, maps a touch to the cell under it, and reports four cell-touch states to a delegate.
#pragma once

#include "engine/views/TableView.h"

#include <map>
#include <unordered_map>

namespace VELD {

class GUnsortTableView;

// The touch states scripts receive (script constants of the same names).
enum eTableCellTouch {
    TABLECELL_SELECTED = 0,
    TABLECELL_UNSELECTED = 1,
    TABLECELL_MOVED = 2,
    TABLECELL_ACTIVTED = 3,
};

class GUnsortTableViewDataSource {
public:
    // The cell for index, already filled and positioned in container coordinates; nullptr for none.
    virtual engine::TableViewCell* tableCellAtIndex(GUnsortTableView* view, unsigned int index) = 0;
    virtual unsigned int numberOfCellsInTableView(GUnsortTableView* view) = 0;

protected:
    ~GUnsortTableViewDataSource() = default;
};

class GUnsortTableViewDelegate : public engine::ScrollViewDelegate {
public:
    virtual void tableCellSelected(engine::Touch* touch, engine::TableViewCell* cell) = 0;
    virtual void tableCellUnSelected(engine::Touch* touch, engine::TableViewCell* cell) = 0;
    virtual void tableCellMoved(engine::Touch* touch, engine::TableViewCell* cell) = 0;
    virtual void tableCellActived(engine::Touch* touch, engine::TableViewCell* cell) = 0;
};

class GUnsortTableView : public engine::ScrollView, public engine::ScrollViewDelegate, public engine::CellKeeper {
public:
    // All its cells exist at once; a larger count is cut (and logged) on reload.
    static constexpr unsigned kMaxCells = 100000;

    static GUnsortTableView* create(GUnsortTableViewDataSource* source, const engine::Size& viewSize,
                                    engine::Node* container = nullptr);
    ~GUnsortTableView() override;
    // Vertical, with the view as its own scroll-view delegate.
    bool initWithViewSize(const engine::Size& viewSize, engine::Node* container = nullptr) override;

    // Neither is owned.
    void setDataSource(GUnsortTableViewDataSource* source) { m_dataSource = source; }
    void setDelegate(GUnsortTableViewDelegate* delegate) { m_delegate = delegate; }

    void reloadData();
    engine::TableViewCell* cellAtIndex(unsigned int index) const { return _cellWithIndex(index); }
    // Replaces the cell of index by a new one from the data source; nothing for an index at or
    // past the count or the invalid index.
    void updateCellAtIndex(unsigned int index);
    // Drops the cell of index; the other cells keep their indexes.
    void removeCellAtIndex(unsigned int index);
    size_t getCellCount() const { return m_cells.size(); }

    // Set and read by the border view; the table itself ignores it.
    void lockView() { m_locked = true; }
    void unlockView() { m_locked = false; }
    bool isLocked() const { return m_locked; }

    // As its own scroll-view delegate it does nothing.
    void scrollViewDidScroll(engine::ScrollView*) override {}
    void scrollViewDidZoom(engine::ScrollView*) override {}

    bool touchBegan(engine::Touch* touch, engine::Event* event) override;
    void touchMoved(engine::Touch* touch, engine::Event* event) override;
    void touchEnded(engine::Touch* touch, engine::Event* event) override;

    // The cell under a touch, lowest index first where cells overlap; nullptr off the view.
    engine::TableViewCell* _cellFromTouch(engine::Touch* touch) const;

protected:
    GUnsortTableView() = default;
    engine::TableViewCell* touchedCell() const { return m_touchedCell; }

private:
    // Whether index names a cell by the data source's count (asked here): not the invalid index,
    // not at or past the count.
    bool _hasIndex(unsigned int index);
    // Puts the cell into the container and the books under index; a cell that holds the view is
    // refused and the index stays empty.
    void _addCellIfNecessary(unsigned int index, engine::TableViewCell* cell);
    // Drops the cell the books hold under index, if any.
    void _moveCellOutOfSight(unsigned int index);
    engine::TableViewCell* _cellWithIndex(unsigned int index) const;
    void _setIndexForCell(unsigned int index, engine::TableViewCell* cell) { cell->setIdx(index); }
    // Takes a cell of the books out of them, with its reference, and leaves the rest to the caller.
    void _forgetCell(engine::TableViewCell* cell);
    void dropCell(engine::KeptCell* cell) override;

    // The books: by the view's own index (a script may change what a cell says), and the index of
    // each cell.
    std::map<unsigned, engine::Ref<engine::TableViewCell>> m_cells;
    std::unordered_map<const engine::TableViewCell*, unsigned> m_indexOfCell;
    GUnsortTableViewDataSource* m_dataSource = nullptr;
    GUnsortTableViewDelegate* m_delegate = nullptr;
    engine::TableViewCell* m_touchedCell = nullptr; // one of m_cells, or none
    bool m_locked = false;
    // Bumped by every reload: a reload that a data source's call superseded stops.
    unsigned m_reloadSerial = 0;
};

} // namespace VELD
