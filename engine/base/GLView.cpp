#include "engine/base/GLView.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"

#include <algorithm>
#include <utility>

namespace engine {

GLView* GLView::sharedOpenGLView() {
    static GLView* view = new GLView;
    return view;
}

void GLView::setFrameSize(float widthPixels, float heightPixels) {
    m_frameSize = {widthPixels, heightPixels};
    updateScale();
}

void GLView::setIMEKeyboardState(bool shown) {
    m_keyboardShown = shown;
    log(shown ? "soft keyboard shown" : "soft keyboard hidden");
}

void GLView::setDesignResolutionSize(float width, float height) {
    m_designSize = {width, height};
    updateScale();
}

void GLView::updateScale() {
    // Without a positive design size, points equal pixels; this also avoids a division by zero
    // below.
    if (m_designSize.width <= 0 || m_designSize.height <= 0) {
        m_scale = 1;
        m_viewport = {0, 0, m_frameSize.width, m_frameSize.height};
        return;
    }
    // The smaller ratio makes the whole design fit. A 480 by 320 design in a 1136 by 640 frame
    // gets scale 2 and a 960 by 640 viewport, with a margin of 88 pixels left and right.
    m_scale = std::min(m_frameSize.width / m_designSize.width, m_frameSize.height / m_designSize.height);
    float w = m_designSize.width * m_scale, h = m_designSize.height * m_scale;
    m_viewport = {(m_frameSize.width - w) / 2, (m_frameSize.height - h) / 2, w, h};
}

Point GLView::framePixelsToDesign(const Point& pixels) const {
    // The viewport is centred, so its top margin equals its bottom one.
    return {(pixels.x - m_viewport.origin.x) / m_scale, (pixels.y - m_viewport.origin.y) / m_scale};
}

Point GLView::designToFramePixels(const Point& points) const {
    return {points.x * m_scale + m_viewport.origin.x, points.y * m_scale + m_viewport.origin.y};
}

void GLView::handleTouches(TouchPhase phase, int count, const int ids[], const float xs[], const float ys[]) {
    std::vector<Touch*> touches;
    for (int i = 0; i < count; ++i) {
        Point point = framePixelsToDesign({xs[i], ys[i]});
        auto it = m_activeTouches.find(ids[i]);
        if (phase == TouchPhase::Began) {
            if (it != m_activeTouches.end())
                continue; // a second begin for a finger that is down is ignored
            Ref<Touch> touch = Ref<Touch>::adopt(new Touch(ids[i], point));
            touches.push_back(touch.get());
            m_activeTouches[ids[i]] = std::move(touch);
        } else if (it != m_activeTouches.end()) {
            it->second->moveTo(point);
            touches.push_back(it->second.get());
        }
    }
    if (touches.empty())
        return;
    Event event;
    Director::sharedDirector()->getTouchDispatcher()->touches(phase, touches, &event);
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
        for (Touch* touch : touches)
            m_activeTouches.erase(touch->getId()); // the last use of the touch: it may go with it
    }
}

} // namespace engine
