// A scrolling list of rows, each with its own cell and its own size along the list, fed through a
// delegate that answers by writing into a protocol record. Rows are clicked (and then selected),
// a drag scrolls only when it runs along the list (slide detection, switchable), and the list
// reports the row at its front when a scroll comes to rest.
#pragma once

#include "engine/views/CellKeeper.h"
#include "engine/views/ScrollView.h"

#include <vector>

namespace engine {

class ListView;

enum class ListViewSeparatorStyle : int { None = 0, SingleLine = 1 };

class ListViewCell : public KeptCell {
public:
    static constexpr unsigned kNoRow = 0xFFFFFFFFu;
    static ListViewCell* create();

    void setSelected(bool selected) { m_selected = selected; }
    bool isSelected() const { return m_selected; }
    // The row it shows, kNoRow outside a list.
    unsigned getRow() const { return m_row; }
    // The list's separator style, for the renderer.
    ListViewSeparatorStyle getSeparatorStyle() const { return m_separatorStyle; }

private:
    friend class ListView;
    bool m_selected = false;
    unsigned m_row = kNoRow;
    ListViewSeparatorStyle m_separatorStyle = ListViewSeparatorStyle::None;
};

// The record a list view hands its delegate: the delegate reads and writes it during the request.
class ListViewProtocol : public Object {
public:
    unsigned numberOfRows = 0;
    unsigned row = 0;
    ListViewCell* getCell() const { return m_cell.get(); }
    // Holds a reference on the cell.
    void setCell(ListViewCell* cell);
    void clear(unsigned rowValue);

private:
    Ref<ListViewCell> m_cell;
};

class ListViewDelegate {
public:
    virtual ~ListViewDelegate() = default;
    // Set numberOfRows.
    virtual void numberOfCellsInListView(ListView* list, ListViewProtocol* record) = 0;
    // Put the cell for `row` into the record.
    virtual void cellForRowAtIndex(ListView* list, ListViewProtocol* record) = 0;
    // `row` (with its cell) was clicked.
    virtual void didClickCellAtRow(ListView* list, ListViewProtocol* record) = 0;
    // The list came to rest with `row` at its front.
    virtual void didScrollToRow(ListView* list, ListViewProtocol* record) = 0;
};

enum class ListViewMode : int { Horizontal = 0, Vertical = 1 };

class ListView : public ScrollView, public CellKeeper {
public:
    // Every row's cell exists, so the rows a list keeps are capped.
    static constexpr unsigned kMaxRows = 100000;

    // The view is the window's size until setContentSize; nullptr for a mode that is not one.
    static ListView* create(int mode);
    ~ListView() override;

    ListViewMode getMode() const { return m_mode; }
    // Not owned.
    void setDelegate(ListViewDelegate* delegate) { m_listDelegate = delegate; }
    ListViewDelegate* getDelegate() const { return m_listDelegate; }
    // A list's content size is the size of its view (the rows make what it scrolls).
    void setContentSize(const Size& size) override;
    const Size& getContentSize() const { return getViewSize(); }

    void setSeparatorStyle(ListViewSeparatorStyle style);
    ListViewSeparatorStyle getSeparatorStyle() const { return m_separatorStyle; }
    // Switched off, no drag scrolls the list; rows can still be clicked.
    void setSlideDetection(bool enabled) { m_slideDetection = enabled; }
    bool isSlideDetection() const { return m_slideDetection; }

    // Asks for the number of rows and every row's cell.
    void reload();
    unsigned getNumberOfRows() const { return static_cast<unsigned>(m_rows.size()); }
    ListViewCell* cellAtRow(unsigned row) const { return row < m_rows.size() ? m_rows[row].get() : nullptr; }
    // The row clicked last, ListViewCell::kNoRow for none.
    unsigned getSelectedRow() const { return m_selectedRow; }
    // Scrolls so that the row starts at the list's front edge (top or left), or ends at its back
    // edge, as far as the content allows; rows past the end are ignored.
    void scrollCellToFront(unsigned row, bool animated);
    void scrollCellToBack(unsigned row, bool animated);
    // New rows (asked for their cells) before `row`, which may be the row count; and deletion.
    void insertCellsAtRow(unsigned row, unsigned count);
    void deleteCellsAtRow(unsigned row, unsigned count);

    void touchEnded(Touch* touch, Event* event) override;

protected:
    explicit ListView(ListViewMode mode) : m_mode(mode) {}
    bool acceptsDrag(const Point& displacement) override;
    void didStopScrolling() override;
    Vec2d contentExtent() const override;
    bool placesContentNearView() const override { return true; }
    void contentOriginMoved() override { placeRows(); }

private:
    bool isVertical() const { return m_mode == ListViewMode::Vertical; }
    float rowExtent(unsigned row) const;
    // The row under `distance` from the list's start (container points), or kNoRow.
    unsigned rowAtDistance(double distance) const;
    ListViewCell* requestCell(unsigned row);
    void setRowCell(unsigned row, ListViewCell* cell);
    // Cells that have left the rows: each is reset (unless another view took it meanwhile),
    // removed from the container and released.
    void removeRowCells(std::vector<Ref<ListViewCell>>& cells);
    void dropCell(KeptCell* cell) override;
    void renumberRows();
    // Measures the rows, positions every cell and scrolls to `distance` from the start.
    void layoutRows(double distance);
    // Positions every cell from the rows' starts.
    void placeRows();
    void report(void (ListViewDelegate::*request)(ListView*, ListViewProtocol*), unsigned row);

    ListViewMode m_mode;
    ListViewDelegate* m_listDelegate = nullptr;
    Ref<ListViewProtocol> m_protocol;
    ListViewSeparatorStyle m_separatorStyle = ListViewSeparatorStyle::SingleLine;
    bool m_slideDetection = true;
    std::vector<Ref<ListViewCell>> m_rows; // null for a row given no cell
    std::vector<double> m_rowStarts;       // each row's distance from the list's start
    double m_length = 0;                   // the rows' extents together
    unsigned m_selectedRow = ListViewCell::kNoRow;
    // Bumped by every change of the rows: a request whose answer came after one stops its work.
    unsigned m_serial = 0;
};

} // namespace engine
