#include "engine/animation/Animation.h"

#include "engine/base/Log.h"
#include "engine/sprites/Sprite.h"

#include <algorithm>

namespace engine {

Animation* Animation::create(float delayPerUnit) {
    return newAutoreleased<Animation>(delayPerUnit);
}

void Animation::addSpriteFrame(SpriteFrame* frame) {
    if (!frame) {
        log("Animation::addSpriteFrame: refused a null frame");
        return;
    }
    m_frames.push_back(Ref<SpriteFrame>(frame));
}

Animate* Animate::create(Animation* animation) {
    if (!animation) {
        log("Animate::create: refused a null animation");
        return nullptr;
    }
    return newAutoreleased<Animate>(animation);
}

Animate::Animate(Animation* animation)
    : FiniteTimeAction(animation->getDuration()), m_animation(animation), m_frameCount(animation->getFrames().size()) {}

void Animate::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    m_sprite = dynamic_cast<Sprite*>(target);
    // Makes the first update set a frame even if its index equals the one left from an earlier
    // run.
    m_frameShown = false;
}

void Animate::update(float t) {
    if (!m_target || !m_sprite || m_frameCount == 0)
        return;
    size_t frame =
        t >= 1 ? m_frameCount - 1 : std::min(m_frameCount - 1, static_cast<size_t>(std::max(0.0f, t) * m_frameCount));
    if (m_frameShown && frame == m_shownFrame)
        return;
    m_sprite->setDisplayFrame(m_animation->getFrames()[frame].get());
    m_shownFrame = frame;
    m_frameShown = true;
}

} // namespace engine
