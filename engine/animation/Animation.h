// Frame animations: an Animation is a list of sprite frames shown one after another, each for
// the same delay; an Animate action shows them on a sprite over the animation's duration.
#pragma once

#include "engine/actions/Action.h"
#include "engine/sprites/SpriteFrame.h"

#include <vector>

namespace engine {

class Sprite;

class Animation : public Object {
public:
    // Seconds a frame; negative and NaN count as 0.
    static Animation* create(float delayPerUnit);

    // Appends the frame (retained); null is refused with a log line.
    void addSpriteFrame(SpriteFrame* frame);
    const std::vector<Ref<SpriteFrame>>& getFrames() const { return m_frames; }
    float getDelayPerUnit() const { return m_delayPerUnit; }
    // The frames times the delay.
    float getDuration() const { return m_delayPerUnit * static_cast<float>(m_frames.size()); }

private:
    template <class T, class... Args> friend T* newAutoreleased(Args&&... args);
    explicit Animation(float delayPerUnit) : m_delayPerUnit(delayPerUnit > 0 ? delayPerUnit : 0) {}

    float m_delayPerUnit;
    std::vector<Ref<SpriteFrame>> m_frames;
};

// Shows the animation's frames on its sprite, frame k from progress k/n on; the last frame stays
// when it ends. It covers the frames the animation had when the action was made. On a node that
// is not a sprite it only takes its time.
class Animate : public FiniteTimeAction {
public:
    // nullptr (logged) for a null animation.
    static Animate* create(Animation* animation);

    Animation* getAnimation() const { return m_animation.get(); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    template <class T, class... Args> friend T* newAutoreleased(Args&&... args);
    explicit Animate(Animation* animation);

    const Ref<Animation> m_animation;
    size_t m_frameCount;
    Sprite* m_sprite = nullptr;
    size_t m_shownFrame = 0;
    bool m_frameShown = false;
};

} // namespace engine
