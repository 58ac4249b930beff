#include "GCommon/GListView.h"

#include "GCommon/WidgetScript.h"

#include "engine/base/Log.h"

namespace VELD {

GListView* GListView::create(float width, float height, int mode) {
    GListView* view = new GListView;
    engine::log("Alloc GList view: %p\n", static_cast<void*>(view));
    if (!view->initWithMode(mode, width, height)) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

bool GListView::initWithMode(int mode, float width, float height) {
    if (!Layer::init())
        return false;
    Layer::setContentSize({width, height});
    engine::ListView* list = engine::ListView::create(mode);
    if (!list)
        return false;
    list->setContentSize({width, height});
    m_listView.own(list, this);
    list->setSeparatorStyle(engine::ListViewSeparatorStyle::None);
    addChild(list);
    return true;
}

GListView::~GListView() {
    engine::log("Free GList view: %p\n", static_cast<void*>(this));
}

// With no handler for the kind, or no script events, the record stays as the list passed it.
void GListView::request(eListViewScriptFunc kind, engine::ListView* list, engine::ListViewProtocol* record) {
    const WidgetEvents* script = widgetEvents();
    if (!m_handlers[kind] || !script)
        return;
    // The handler may drop the last outside reference to this view, so one is held until the call
    // is over.
    engine::Retained keep(this);
    script->listAsked(m_handlers[kind], list, record);
}

// This and the next three differ only in the kind. The record is passed on untouched, so what the
// handler writes goes straight back to the list.
void GListView::numberOfCellsInListView(engine::ListView* list, engine::ListViewProtocol* record) {
    request(FUNC_NUMBEROFCELLS, list, record);
}

void GListView::cellForRowAtIndex(engine::ListView* list, engine::ListViewProtocol* record) {
    request(FUNC_CELLFORROW, list, record);
}

void GListView::didClickCellAtRow(engine::ListView* list, engine::ListViewProtocol* record) {
    request(FUNC_DIDCLICKCELLATROW, list, record);
}

void GListView::didScrollToRow(engine::ListView* list, engine::ListViewProtocol* record) {
    request(FUNC_DIDSCROLLTOROW, list, record);
}

bool GListView::touchBegan(engine::Touch* touch, engine::Event* event) {
    return m_listView && m_listView->touchBegan(touch, event);
}

void GListView::setPosition(float x, float y) {
    if (m_listView)
        m_listView->setPosition(x, y);
}

void GListView::setAnchorPoint(const engine::Point& point) {
    if (m_listView)
        m_listView->setAnchorPoint(point);
}

void GListView::reload() {
    if (m_listView)
        m_listView->reload();
}

void GListView::scrollCellToFront(unsigned int row, bool animated) {
    if (m_listView)
        m_listView->scrollCellToFront(row, animated);
}

void GListView::scrollCellToBack(unsigned int row, bool animated) {
    if (m_listView)
        m_listView->scrollCellToBack(row, animated);
}

void GListView::insertCellsAtRow(unsigned int row, unsigned int count) {
    if (m_listView)
        m_listView->insertCellsAtRow(row, count);
}

void GListView::deleteCellsAtRow(unsigned int row, unsigned int count) {
    if (m_listView)
        m_listView->deleteCellsAtRow(row, count);
}

// The kind is used as an index into four handlers, so -1 or 4 must not get through. Storing 0
// switches a kind off, because request skips it.
void GListView::scriptFuncHandler(int handler, int kind) {
    if (kind >= FUNC_NUMBEROFCELLS && kind <= FUNC_DIDSCROLLTOROW)
        m_handlers[kind] = handler;
}

// Only the detection of slides is switched, not the list's touches as a whole.
void GListView::setScrollEnable(bool enabled) {
    if (m_listView)
        m_listView->setSlideDetection(enabled);
}

} // namespace VELD
