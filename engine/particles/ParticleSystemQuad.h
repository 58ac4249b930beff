// A particle emitter: a node that gives birth to particles at an emission rate, moves them each
// frame (by gravity, speed and accelerations, or round its centre in radius mode), changes their
// size, colour and spin over their life, and may remove itself when it has finished. Each particle
// is drawn as one quad; the simulation needs no GL context. The random numbers come from the
// system's own generator, so a fixed seed gives the same particles on every run.
#pragma once

#include "engine/base/Types.h"
#include "engine/images/Texture2D.h"
#include "engine/render/BlendFunc.h"
#include "engine/scene/Node.h"

#include <cstdint>
#include <vector>

namespace engine {

enum class EmitterMode { Gravity = 0, Radius = 1 };

// The emitter's fields, read at each birth and each update. Every field starts at 0 unless said.
struct EmitterSettings {
    static constexpr float kForever = -1;     // a duration: emit until stopped
    static constexpr float kSameAsStart = -1; // an end size or end radius: no change over the life

    float duration = kForever; // seconds of emission; any negative value is for ever
    float emissionRate = 0;    // particles a second
    float life = 0, lifeVar = 0;
    Point sourcePosition, posVar;  // where particles are born, in the node's coordinates
    float angle = 0, angleVar = 0; // the direction of birth in degrees, counter-clockwise from +x
    float startSize = 0, startSizeVar = 0, endSize = 0, endSizeVar = 0;
    Color4F startColor, startColorVar, endColor, endColorVar;           // channels clamped to 0..1
    float startSpin = 0, startSpinVar = 0, endSpin = 0, endSpinVar = 0; // degrees, clockwise

    EmitterMode mode = EmitterMode::Gravity;
    // Gravity mode: particles leave at `speed` and are pulled by gravity and by accelerations
    // towards (negative radial) or around (tangential) the emitter's centre.
    Point gravity;
    float speed = 0, speedVar = 0;
    float radialAccel = 0, radialAccelVar = 0;
    float tangentialAccel = 0, tangentialAccelVar = 0;
    // Radius mode: particles circle the centre at `rotatePerSecond` degrees a second while their
    // radius goes from the start radius to the end radius.
    float startRadius = 0, startRadiusVar = 0, endRadius = 0, endRadiusVar = 0;
    float rotatePerSecond = 0, rotatePerSecondVar = 0;
};

struct Particle {
    Point position; // from the emitter's centre
    Point velocity; // gravity mode
    Color4F color, deltaColor;
    float size, deltaSize;
    float rotation, deltaRotation;
    float timeToLive;
    float radialAccel, tangentialAccel;                 // gravity mode
    float angle, radiansPerSecond, radius, deltaRadius; // radius mode
};

class ParticleSystemQuad : public Node {
public:
    static constexpr unsigned kMaxParticles = 65536;

    // nullptr (logged) for 0 or more than kMaxParticles.
    static ParticleSystemQuad* createWithTotalParticles(unsigned total);
    explicit ParticleSystemQuad(unsigned total) : m_totalParticles(total) {}
    // Makes room for the particles; false (logged) for 0 or more than kMaxParticles.
    bool init() override;

    EmitterSettings& settings() { return m_settings; }
    const EmitterSettings& settings() const { return m_settings; }

    // At most this many particles live at once; the emitter waits while it is full. Changing it
    // drops the living particles. Refused (logged) for 0 or more than kMaxParticles.
    bool setTotalParticles(unsigned total);
    unsigned getTotalParticles() const { return m_totalParticles; }
    unsigned getParticleCount() const { return m_particleCount; }
    bool isFull() const { return m_particleCount == m_totalParticles; }
    const Particle* getParticles() const { return m_particles.data(); }

    // Emitting; false once the duration has passed or stopSystem was called.
    bool isActive() const { return m_active; }
    // Ends the emission; the living particles live on.
    void stopSystem();
    // Emits again from the start; the living particles die in the next update.
    void resetSystem();
    // When set, the system leaves its parent (with cleanup) once it has stopped and every
    // particle has died.
    void setAutoRemoveOnFinish(bool autoRemove) { m_autoRemoveOnFinish = autoRemove; }
    bool isAutoRemoveOnFinish() const { return m_autoRemoveOnFinish; }

    // The image every particle's quad shows (retained); nullptr draws nothing. Ordinary
    // transparency follows the texture: premultiplied alpha or not.
    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return m_texture.get(); }

    void setBlendFunc(const BlendFunc& blend) { m_blendFunc = blend; }
    const BlendFunc& getBlendFunc() const { return m_blendFunc; }
    // Additive blending, or back to ordinary transparency for the texture.
    void setBlendAdditive(bool additive);
    bool isBlendAdditive() const { return m_blendFunc == BlendFunc::additive(); }

    // Restarts the random sequence; systems made one after another get different default seeds.
    void setRandomSeed(uint32_t seed);

    // Births, moves and deaths of one frame; scheduled while the system is on stage.
    void update(float dt);
    void onEnter() override;
    void onExit() override;

private:
    float random11(); // uniform in [-1, 1)
    BlendFunc transparency() const;
    void addParticle();
    void moveParticle(Particle& p, float dt) const;

    EmitterSettings m_settings;
    unsigned m_totalParticles;
    unsigned m_particleCount = 0;
    std::vector<Particle> m_particles;
    bool m_active = true;
    bool m_autoRemoveOnFinish = false;
    double m_elapsed = 0;
    double m_emitCounter = 0;
    BlendFunc m_blendFunc = BlendFunc::alphaPremultiplied();
    Ref<Texture2D> m_texture;
    uint32_t m_randomState = 1;
};

} // namespace engine
