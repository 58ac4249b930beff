/*
 * These actions record a starting value in startWithTarget() and compute each new value from it
 * and the progress, so the result does not depend on how many steps a run takes. MoveBy also
 * shifts its recorded start by moves made elsewhere. The factories return autoreleased objects,
 * which a caller must retain to keep.
 */
#include "engine/actions/IntervalActions.h"

#include "engine/scene/HasOpacity.h"
#include "engine/scene/Node.h"

#include <cmath>

namespace engine {

MoveBy* MoveBy::create(float duration, const Point& delta) {
    return newAutoreleased<MoveBy>(duration, delta);
}

void MoveBy::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    m_start = m_previous = target->getPosition();
}

void MoveBy::update(float t) {
    if (!m_target)
        return;
    // Whatever moved the node since the last update shifts the start. With a delta of 100 from 0,
    // t = 0.25 gives 25; if a script then moves the node to 35, the start becomes 10 and t = 0.5
    // gives 60.
    m_start = m_start + (m_target->getPosition() - m_previous);
    Point next(m_start.x + m_delta.x * t, m_start.y + m_delta.y * t);
    m_target->setPosition(next);
    m_previous = next;
}

MoveTo* MoveTo::create(float duration, const Point& position) {
    return newAutoreleased<MoveTo>(duration, position);
}

void MoveTo::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    m_start = target->getPosition();
}

// Sets the position outright, so moves made by others during the run are overwritten.
void MoveTo::update(float t) {
    if (m_target)
        m_target->setPosition(interpolate(m_start.x, m_end.x, t), interpolate(m_start.y, m_end.y, t));
}

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    return newAutoreleased<ScaleTo>(duration, scaleX, scaleY);
}

void ScaleTo::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    m_startScaleX = target->getScaleX();
    m_startScaleY = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (!m_target)
        return;
    m_target->setScaleX(interpolate(m_startScaleX, m_endScaleX, t));
    m_target->setScaleY(interpolate(m_startScaleY, m_endScaleY, t));
}

RotateTo* RotateTo::create(float duration, float degrees) {
    return newAutoreleased<RotateTo>(duration, degrees);
}

// For an end of 350 and a node at 10, the remainder of 340 is -20, so the start is 370, the same
// angle as 10, and the node turns back by 20 degrees.
void RotateTo::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    // Start from the angle equal to the current one that lies within half a turn of the end.
    m_start = m_end - std::remainder(m_end - target->getRotation(), 360.0f);
}

void RotateTo::update(float t) {
    if (m_target)
        m_target->setRotation(interpolate(m_start, m_end, t));
}

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    return newAutoreleased<FadeTo>(duration, opacity);
}

void FadeTo::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    m_opacityTarget = dynamic_cast<HasOpacity*>(target);
    m_start = m_opacityTarget ? m_opacityTarget->getOpacity() : 0;
}

// stop() clears m_target but leaves m_opacityTarget set, so both are tested.
void FadeTo::update(float t) {
    // Rounds instead of truncating: halfway from 255 to 0 is 127.5, which becomes 128.
    if (m_target && m_opacityTarget)
        m_opacityTarget->setOpacity(static_cast<uint8_t>(std::lround(interpolate(m_start, m_end, t))));
}

FadeIn* FadeIn::create(float duration) {
    return newAutoreleased<FadeIn>(duration);
}

// The base call stores the current opacity in m_start, so the fixed start must be set after it.
void FadeIn::startWithTarget(Node* target) {
    FadeTo::startWithTarget(target);
    m_start = 0;
}

FadeOut* FadeOut::create(float duration) {
    return newAutoreleased<FadeOut>(duration);
}

void FadeOut::startWithTarget(Node* target) {
    FadeTo::startWithTarget(target);
    m_start = 255;
}

DelayTime* DelayTime::create(float duration) {
    return newAutoreleased<DelayTime>(duration);
}

} // namespace engine
