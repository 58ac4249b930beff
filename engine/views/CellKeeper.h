// A cell is in the books of one view at a time. Table views, list views and the runtime's unsorted
// table view keep cells; a view that takes over a cell another one keeps has that one drop it
// first, so a cell handed from view to view is never hit-tested, reset or released by the view it
// left, and its reference is held once.
#pragma once

#include "engine/scene/Node.h"
#include "engine/views/ScrollView.h"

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
    // Puts the cell into our books and the view's container. The container and its ancestors are
    // refused before the view that kept the cell drops it; a cell the container does not take
    // leaves our books again. False when it is not in the container.
    bool takeIntoContainer(ScrollView* view, KeptCell* cell) {
        if (isSelfOrAncestor(cell, view->getContainer()))
            return false;
        takeCell(cell);
        if (!view->addToContainer(cell)) {
            letCellGo(cell);
            return false;
        }
        return true;
    }

private:
    // Another view takes the cell over, and holds it meanwhile: remove it from the books and
    // release the books' reference, leaving its parent, position and index to the new keeper.
    // Calls nothing outside the view.
    virtual void dropCell(KeptCell* cell) = 0;
};

} // namespace engine
