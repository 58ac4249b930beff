// The scrolling panel scripts build free-form lists and grids with. GBorderView keeps horizontal
// scrolling inside the content's left and right borders, can be locked against scrolling, and
// treats small jitters in small panels as taps. GBorderViewDelegate is the script-facing layer
// that owns one border view and forwards its data-source and delegate requests to four handlers.
#pragma once

#include "GCommon/GUnsortTableView.h"
#include "GCommon/OwnedView.h"

namespace VELD {

class GBorderView : public GUnsortTableView {
public:
    // Views at most this wide and tall are small: the tap rule applies to them.
    static constexpr float kSmallWidth = 136;
    static constexpr float kSmallHeight = 160;
    // A move of at most this much on both axes (whole points) is a jitter in a small view.
    static constexpr int kJitter = 4;

    // nullptr when it cannot be made. Its owner makes itself data source and delegate.
    static GBorderView* create(const engine::Size& viewSize, engine::Node* container);
    bool initWithViewSize(const engine::Size& viewSize, engine::Node* container = nullptr) override;
    bool isLarge() const { return m_large; }

    // While on stage, checkBorder runs every frame.
    void onEnter() override;
    void onExit() override;
    bool touchBegan(engine::Touch* touch, engine::Event* event) override;
    void touchMoved(engine::Touch* touch, engine::Event* event) override;
    void touchEnded(engine::Touch* touch, engine::Event* event) override;

    // Shortens the horizontal scroll distance of a deceleration so that it stops at the borders.
    void checkBorder(float dt);

private:
    GBorderView() = default;
    template <class T, class... Params, class... Args>
    friend T* engine::createInitialized(bool (T::*)(Params...), Args&&...);
    bool m_large = false;
    engine::Point m_lastPoint; // screen coordinates
};

class GBorderViewDelegate : public engine::Layer, public GUnsortTableViewDataSource, public GUnsortTableViewDelegate {
public:
    // direction: none -1, horizontal 0, vertical 1, both 2 (another value keeps vertical).
    // nullptr when it cannot be made.
    static GBorderViewDelegate* create(int direction, const engine::Size& viewSize, engine::Node* container);

    void scrollViewDidScroll(engine::ScrollView*) override {}
    void scrollViewDidZoom(engine::ScrollView*) override {}
    void tableCellSelected(engine::Touch* touch, engine::TableViewCell* cell) override;
    void tableCellUnSelected(engine::Touch* touch, engine::TableViewCell* cell) override;
    void tableCellMoved(engine::Touch* touch, engine::TableViewCell* cell) override;
    void tableCellActived(engine::Touch* touch, engine::TableViewCell* cell) override;
    // The border view never asks for a size: zero, without calling the handler.
    virtual engine::Size cellSizeForTable(GUnsortTableView* view);
    engine::TableViewCell* tableCellAtIndex(GUnsortTableView* view, unsigned int index) override;
    unsigned int numberOfCellsInTableView(GUnsortTableView* view) override;

    // Position and anchor of the view, not of this layer.
    virtual void setPosition(float x, float y);
    void setAnchorPoint(const engine::Point& point);
    virtual void setBounceable(bool bounceable);
    // Moves the container, which scrolls the content directly.
    virtual void setContainerPos(float x, float y);

    void reloadData();
    engine::TableViewCell* cellAtIndex(unsigned int index) const;
    // The view's container; a null node, or one the view refuses, is ignored.
    void setContainer(engine::Node* node);
    engine::Node* getContainer() const;
    // The size of the scrolled content (the container's).
    void setContentSize(const engine::Size& size) override;
    void setContentOffset(const engine::Point& offset, bool animated);
    void forbidScroll();
    void allowScroll();
    GBorderView* getView() const { return m_view.get(); }

    void scriptFuncTableCellTouched(int handler) { m_touchedHandler = handler; }
    void scriptFuncCellSizeForTable(int handler) { m_cellSizeHandler = handler; }
    void scriptFuncTableCellAtIndex(int handler) { m_cellAtIndexHandler = handler; }
    void scriptFuncNumberOfCells(int handler) { m_numberOfCellsHandler = handler; }

private:
    GBorderViewDelegate() = default;
    template <class T, class... Params, class... Args>
    friend T* engine::createInitialized(bool (T::*)(Params...), Args&&...);
    bool initWithDirection(int direction, const engine::Size& viewSize, engine::Node* container);
    void notifyTouched(engine::Touch* touch, engine::TableViewCell* cell, eTableCellTouch state);

    int m_touchedHandler = 0;
    int m_cellSizeHandler = 0;
    int m_cellAtIndexHandler = 0;
    int m_numberOfCellsHandler = 0;
    OwnedView<GBorderView> m_view; // our child
};

} // namespace VELD
