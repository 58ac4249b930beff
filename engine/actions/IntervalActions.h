// Actions that change one property of their node over their duration: position, scale,
// rotation and opacity, and the delay that changes nothing.
#pragma once

#include "engine/actions/Action.h"
#include "engine/base/Types.h"

#include <cstdint>

namespace engine {

class HasOpacity;

// Moves the node by delta. Moves made meanwhile by anything else (another action, a script) are
// kept, so several MoveBy actions running together add up.
class MoveBy : public FiniteTimeAction {
public:
    static MoveBy* create(float duration, const Point& delta);
    MoveBy(float duration, const Point& delta) : FiniteTimeAction(duration), m_delta(delta) {}

    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Point m_delta;
    Point m_start;
    Point m_previous;
};

// Moves the node from where it is at the start to exactly the given position.
class MoveTo : public FiniteTimeAction {
public:
    static MoveTo* create(float duration, const Point& position);
    MoveTo(float duration, const Point& position) : FiniteTimeAction(duration), m_end(position) {}

    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Point m_start;
    Point m_end;
};

class ScaleTo : public FiniteTimeAction {
public:
    static ScaleTo* create(float duration, float scale) { return create(duration, scale, scale); }
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    ScaleTo(float duration, float scaleX, float scaleY)
        : FiniteTimeAction(duration), m_endScaleX(scaleX), m_endScaleY(scaleY) {}

    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float m_startScaleX = 1, m_startScaleY = 1;
    float m_endScaleX, m_endScaleY;
};

// Turns the node the short way (at most half a turn) to exactly the given angle in degrees,
// clockwise positive.
class RotateTo : public FiniteTimeAction {
public:
    static RotateTo* create(float duration, float degrees);
    RotateTo(float duration, float degrees) : FiniteTimeAction(duration), m_end(degrees) {}

    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float m_start = 0;
    float m_end;
};

// Changes the opacity of a node that has one (see HasOpacity) from its current value to the
// given one. On any other node the action only takes its time.
class FadeTo : public FiniteTimeAction {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    FadeTo(float duration, uint8_t opacity) : FiniteTimeAction(duration), m_end(opacity) {}

    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    HasOpacity* m_opacityTarget = nullptr;
    float m_start = 0;

private:
    float m_end;
};

// From transparent to opaque, whatever the opacity at the start.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
    explicit FadeIn(float duration) : FadeTo(duration, 255) {}
    void startWithTarget(Node* target) override;
};

// From opaque to transparent, whatever the opacity at the start.
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
    explicit FadeOut(float duration) : FadeTo(duration, 0) {}
    void startWithTarget(Node* target) override;
};

class DelayTime : public FiniteTimeAction {
public:
    static DelayTime* create(float duration);
    explicit DelayTime(float duration) : FiniteTimeAction(duration) {}
    void update(float) override {}
};

} // namespace engine
