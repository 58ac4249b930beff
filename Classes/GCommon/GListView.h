// Gives scripts the engine's list view: a layer that owns one list view, acts as its delegate and
// passes the list's four requests to script handlers chosen by kind. A handler gets the list view
// and its protocol record and answers by writing into the record.
#pragma once

#include "GCommon/OwnedView.h"

#include "engine/views/ListView.h"

namespace VELD {

// The handler kinds (script constants of the same names).
enum eListViewScriptFunc {
    FUNC_NUMBEROFCELLS = 0,
    FUNC_CELLFORROW = 1,
    FUNC_DIDCLICKCELLATROW = 2,
    FUNC_DIDSCROLLTOROW = 3,
};

class GListView : public engine::Layer, public engine::ListViewDelegate {
public:
    // mode: horizontal 0, vertical 1. nullptr when it cannot be made (another mode).
    static GListView* create(float width, float height, int mode);
    ~GListView() override;

    void numberOfCellsInListView(engine::ListView* list, engine::ListViewProtocol* record) override;
    void cellForRowAtIndex(engine::ListView* list, engine::ListViewProtocol* record) override;
    void didClickCellAtRow(engine::ListView* list, engine::ListViewProtocol* record) override;
    void didScrollToRow(engine::ListView* list, engine::ListViewProtocol* record) override;
    // The list view's own answer; declined without a list view.
    bool touchBegan(engine::Touch* touch, engine::Event* event) override;

    // Position and anchor of the list view, not of this layer.
    void setPosition(float x, float y);
    void setAnchorPoint(const engine::Point& point);
    void reload();
    void scrollCellToFront(unsigned int row, bool animated);
    void scrollCellToBack(unsigned int row, bool animated);
    void insertCellsAtRow(unsigned int row, unsigned int count);
    void deleteCellsAtRow(unsigned int row, unsigned int count);
    // Stores the handler of a kind; kinds outside 0..3 are ignored.
    void scriptFuncHandler(int handler, int kind);
    // Off, dragging does not scroll the list; rows can still be clicked.
    void setScrollEnable(bool enabled);
    engine::ListView* getListView() const { return m_listView.get(); }

private:
    GListView() = default;
    bool initWithMode(int mode, float width, float height);
    void request(eListViewScriptFunc kind, engine::ListView* list, engine::ListViewProtocol* record);

    OwnedView<engine::ListView> m_listView; // our child
    int m_handlers[4] = {0, 0, 0, 0};
};

} // namespace VELD
