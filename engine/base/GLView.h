// The view the director draws into: the frame in pixels and the design resolution in points.
// The design resolution is shown whole and centred (letterboxed when the aspect ratios differ).
#pragma once

#include "engine/base/Types.h"
#include "engine/input/TouchDispatcher.h"

#include <map>

namespace engine {

class GLView {
public:
    static GLView* sharedOpenGLView();

    void setFrameSize(float widthPixels, float heightPixels);
    const Size& getFrameSize() const { return m_frameSize; }
    void setDesignResolutionSize(float width, float height);
    const Size& getDesignResolutionSize() const { return m_designSize; }
    float getScale() const { return m_scale; }
    // The frame area that shows the design resolution, in pixels from the bottom-left.
    const Rect& getViewport() const { return m_viewport; }

    // Frame pixels (origin top-left) to design points (origin top-left), and back.
    Point framePixelsToDesign(const Point& pixels) const;
    Point designToFramePixels(const Point& points) const;

    // Shows or hides the platform's soft keyboard (logged; a phone's host opens the real one).
    void setIMEKeyboardState(bool shown);
    bool isIMEKeyboardShown() const { return m_keyboardShown; }

    // Touches as the platform reports them: ids with frame-pixel locations, origin top-left.
    void handleTouches(TouchPhase phase, int count, const int ids[], const float xs[], const float ys[]);

private:
    GLView() = default;
    void updateScale();

    Size m_frameSize;
    Size m_designSize;
    float m_scale = 1;
    Rect m_viewport;
    std::map<int, Ref<Touch>> m_activeTouches;
    bool m_keyboardShown = false;
};

} // namespace engine
