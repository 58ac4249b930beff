// A cell is in the books of one view at a time. Table views, list views and the runtime's unsorted
// table view keep cells; a view that takes over a cell another one keeps has that one drop it
// first, so a cell handed from view to view is never hit-tested, reset or released by the view it
// left, and its reference is held once.
#pragma once

#include "engine/scene/Node.h"

namespace engine {

class CellKeeper;

// A node that a view keeps as one of its cells.
class KeptCell : public Node {
public:
    // The view whose books hold the cell, or nullptr.
    CellKeeper* getKeeper() const { return m_keeper; }

private:
    friend class CellKeeper;
    CellKeeper* m_keeper = nullptr; // cleared by the keeper whenever the cell leaves its books
};

class CellKeeper {
protected:
    ~CellKeeper() = default;

    // The cell enters our books: the view that kept it drops it first.
    void takeCell(KeptCell* cell) {
        if (cell->m_keeper && cell->m_keeper != this)
            cell->m_keeper->dropCell(cell);
        cell->m_keeper = this;
    }
    // The cell has left our books (or is about to, with nothing of ours called in between).
    void letCellGo(KeptCell* cell) {
        if (cell->m_keeper == this)
            cell->m_keeper = nullptr;
    }
    bool keepsCell(const KeptCell* cell) const { return cell->m_keeper == this; }

private:
    // Another view takes the cell over, and holds it meanwhile: remove it from the books and
    // release the books' reference, leaving its parent, position and index to the new keeper.
    // Calls nothing outside the view.
    virtual void dropCell(KeptCell* cell) = 0;
};

} // namespace engine
