// Two effect nodes for scripts. GAnimateSprite plays the frames of one sprite sheet, in the byte
// order of their names, once (then calls its handler and leaves its parent) or for ever.
// GParticle is a particle emitter set up from one of four presets, with additive blending, a
// texture and removal once it has finished.
#pragma once

#include "engine/animation/Animation.h"
#include "engine/base/Collections.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "engine/sprites/Sprite.h"

#include <string>

namespace VELD {

class GAnimateSprite : public engine::Sprite {
public:
    // Seconds a frame for a delay of 0 (25 frames a second).
    static constexpr float kDefaultDelay = 0.04f;

    // Nothing shows until it plays. nullptr for an empty sheet name. releaseFrames: the sheet's
    // frames leave the sprite-frame cache when the sprite dies.
    static GAnimateSprite* create(const char* sheet, float delay, bool releaseFrames);
    ~GAnimateSprite() override;

    // Loads the sheet's frames and animates them, sorted by name byte-wise ("run10.png" before
    // "run2.png"); a frame the cache lacks is reported (standard output and a message box) and
    // skipped. nullptr for no sheet name.
    engine::Animate* createAnimate(const char* sheet, float delay);
    // The sheet's "frames" dictionary; nullptr when the file cannot be read or has none.
    static engine::Dictionary* getFrames(const char* sheet);

    // Plays the frames once, then calls the handler with the sprite and leaves the parent (with
    // cleanup). Afterwards the sprite plays no more. A play asked while one runs replaces it.
    void playOnce(int handler);
    // The same; n has no effect.
    void play(unsigned n, int handler);
    void playForever();
    // The end of a play once.
    void playCallback();

    const std::string& getPlistName() const { return m_sheet; }
    engine::Animate* getAnimate() const { return m_animate.get(); }

private:
    GAnimateSprite() = default;
    template <class T, class... Params, class... Args>
    friend T* engine::createInitialized(bool (T::*)(Params...), Args&&...);
    bool initWithSheet(const char* sheet, float delay, bool releaseFrames);
    void run(engine::Action* play);

    int m_playHandler = 0;
    bool m_releaseFrames = false;
    std::string m_sheet;
    engine::Ref<engine::Animate> m_animate;
    engine::Ref<engine::Action> m_play; // the play running or last run
};

// The settings of a preset (1, 2, 3, or any other number for the fallback); x, y is the gravity of
// type 1. The life, duration and emission rate are not part of a preset.
void applyParticlePreset(engine::EmitterSettings& settings, unsigned type, float x, float y);

class GParticle : public engine::ParticleSystemQuad {
public:
    // nullptr when the system cannot hold `total` particles (0, or more than it allows).
    static GParticle* create(unsigned type, unsigned total, float duration, float life, float x, float y,
                             const char* texture);
    explicit GParticle(unsigned total) : engine::ParticleSystemQuad(total) {}

    // Emits total ÷ life particles a second for `duration` seconds (-1: for ever), with the preset,
    // additive blending and the texture (none when it cannot be loaded), and leaves its parent once
    // it has finished.
    virtual bool initWithTotalParticles(unsigned type, unsigned total, float duration, float life, float x, float y,
                                        const char* texture);
    void setParticleByType(unsigned type, float x, float y) { applyParticlePreset(settings(), type, x, y); }
};

} // namespace VELD
