// Gives scripts the engine's recycling table view: a layer that owns one table view, acts as its
// data source and delegate, and forwards both to four script handlers. For long, regular lists.
#pragma once

#include "GCommon/OwnedView.h"

#include "engine/views/TableView.h"

namespace VELD {

class GTableViewDelegate : public engine::Layer, public engine::TableViewDataSource, public engine::TableViewDelegate {
public:
    // A larger count is cut (and logged) whenever the table asks for it.
    static constexpr unsigned kMaxCells = 100000;
    // A positive cell width or height below this is raised to it (and logged), so that a view has
    // no more cells in sight than it has points along its length (plus one).
    static constexpr float kMinCellExtent = 1;

    // direction: none -1, horizontal 0, vertical 1, both 2 (another value keeps vertical).
    // nullptr when it cannot be made.
    static GTableViewDelegate* create(int direction, const engine::Size& viewSize, engine::Node* container);

    void scrollViewDidScroll(engine::ScrollView*) override {}
    void scrollViewDidZoom(engine::ScrollView*) override {}
    void tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) override;
    engine::Size cellSizeForTable(engine::TableView* table) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, unsigned idx) override;
    unsigned numberOfCellsInTableView(engine::TableView* table) override;

    // Position and anchor of the table view, not of this layer.
    virtual void setPosition(float x, float y);
    void setAnchorPoint(const engine::Point& point);

    void reloadData();
    void updateCellAtIndex(unsigned int idx);
    void insertCellAtIndex(unsigned int idx);
    void removeCellAtIndex(unsigned int idx);
    engine::TableViewCell* cellAtIndex(unsigned int idx) const;
    engine::TableView* getTableView() const { return m_view.get(); }

    void scriptFuncTableCellTouched(int handler) { m_touchedHandler = handler; }
    void scriptFuncCellSizeForTable(int handler) { m_cellSizeHandler = handler; }
    void scriptFuncTableCellAtIndex(int handler) { m_cellAtIndexHandler = handler; }
    void scriptFuncNumberOfCells(int handler) { m_numberOfCellsHandler = handler; }

private:
    GTableViewDelegate() = default;
    template <class T, class... Params, class... Args>
    friend T* engine::createInitialized(bool (T::*)(Params...), Args&&...);
    bool initWithDirection(int direction, const engine::Size& viewSize, engine::Node* container);

    int m_touchedHandler = 0;
    int m_cellSizeHandler = 0;
    int m_cellAtIndexHandler = 0;
    int m_numberOfCellsHandler = 0;
    OwnedView<engine::TableView> m_view; // our child
};

} // namespace VELD
