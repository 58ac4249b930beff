#include "engine/particles/ParticleSystemQuad.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr float kRadiansPerDegree = 3.14159265358979323846f / 180.0f;

// The default seeds: one after another, so that runs repeat and two systems differ. GL thread only.
uint32_t g_nextDefaultSeed = 1;

// The limit is checked before any memory is reserved. A negative int passed as the total wraps to
// a huge unsigned value and is refused here too.
bool acceptableTotal(unsigned total, const char* what) {
    if (total > 0 && total <= ParticleSystemQuad::kMaxParticles)
        return true;
    log("%s: refused %u particles (1 to %u)", what, total, ParticleSystemQuad::kMaxParticles);
    return false;
}

float clamp01(float v) {
    return v > 1 ? 1 : (v > 0 ? v : 0); // NaN gives 0
}

} // namespace

ParticleSystemQuad* ParticleSystemQuad::createWithTotalParticles(unsigned total) {
    return createAutoreleased<ParticleSystemQuad>(total);
}

bool ParticleSystemQuad::init() {
    if (!acceptableTotal(m_totalParticles, "ParticleSystemQuad::init"))
        return false;
    m_particles.resize(m_totalParticles);
    setRandomSeed(g_nextDefaultSeed++);
    return true;
}

bool ParticleSystemQuad::setTotalParticles(unsigned total) {
    if (!acceptableTotal(total, "ParticleSystemQuad::setTotalParticles"))
        return false;
    // Emission state is kept: an active system goes on emitting into the emptied array, with its
    // elapsed time unchanged.
    m_totalParticles = total;
    m_particles.assign(total, Particle());
    m_particleCount = 0;
    return true;
}

void ParticleSystemQuad::stopSystem() {
    m_active = false;
    m_elapsed = m_settings.duration;
    m_emitCounter = 0;
}

// Zeroed lifetimes make the next update remove the old particles after its births, so a full
// system has no births in that update. The random state is not rewound, so the new run differs
// from the last.
void ParticleSystemQuad::resetSystem() {
    m_active = true;
    m_elapsed = 0;
    m_emitCounter = 0;
    for (unsigned i = 0; i < m_particleCount; ++i)
        m_particles[i].timeToLive = 0;
}

// Without a texture this equals the initial m_blendFunc, so setTexture treats a new system as
// having ordinary transparency.
BlendFunc ParticleSystemQuad::transparency() const {
    return !m_texture || m_texture->hasPremultipliedAlpha() ? BlendFunc::alphaPremultiplied()
                                                            : BlendFunc::alphaNonPremultiplied();
}

void ParticleSystemQuad::setTexture(Texture2D* texture) {
    if (texture == m_texture)
        return;
    bool ordinary = m_blendFunc == transparency();
    m_texture.reset(texture);
    if (ordinary) // a blend function set on purpose stays
        m_blendFunc = transparency();
}

void ParticleSystemQuad::setBlendAdditive(bool additive) {
    m_blendFunc = additive ? BlendFunc::additive() : transparency();
}

void ParticleSystemQuad::setRandomSeed(uint32_t seed) {
    // Spread the seed's bits (xorshift needs a state that is not zero).
    uint32_t mixed = seed * 0x9E3779B9u;
    mixed ^= mixed >> 16;
    mixed *= 0x85EBCA6Bu;
    mixed ^= mixed >> 13;
    // Each mixing step is reversible, so only seed 0 ends at zero, where xorshift would stay for
    // ever.
    m_randomState = mixed ? mixed : 0x6D2B79F5u;
}

float ParticleSystemQuad::random11() {
    m_randomState ^= m_randomState << 13;
    m_randomState ^= m_randomState >> 17;
    m_randomState ^= m_randomState << 5;
    // The top 24 bits fit a float exactly: 0 gives -1, 8388608 gives 0, and 16777215 gives just
    // under 1.
    return static_cast<float>(m_randomState >> 8) * (2.0f / 16777216.0f) - 1.0f;
}

void ParticleSystemQuad::onEnter() {
    Node::onEnter();
    schedule(schedule_selector(&ParticleSystemQuad::update));
}

void ParticleSystemQuad::onExit() {
    unschedule(schedule_selector(&ParticleSystemQuad::update));
    Node::onExit();
}

// Needs a free slot: the caller checks that the system is not full. The slot may hold a dead
// particle's values, and only the current mode's motion fields are overwritten.
void ParticleSystemQuad::addParticle() {
    const EmitterSettings& s = m_settings;
    Particle& p = m_particles[m_particleCount++];
    p.timeToLive = std::max(0.0f, s.life + s.lifeVar * random11());
    // A zero life has no rate of change; such a particle dies in the update that bore it.
    const float perSecond = p.timeToLive > 0 ? 1 / p.timeToLive : 0; // changes over the life, per second
    p.position = {s.sourcePosition.x + s.posVar.x * random11(), s.sourcePosition.y + s.posVar.y * random11()};

    auto varied = [this](const Color4F& base, const Color4F& variance) {
        // Named locals fix the order of the draws; as function arguments they could be evaluated
        // in any order.
        float r = clamp01(base.r + variance.r * random11());
        float g = clamp01(base.g + variance.g * random11());
        float b = clamp01(base.b + variance.b * random11());
        float a = clamp01(base.a + variance.a * random11());
        return Color4F(r, g, b, a);
    };
    Color4F start = varied(s.startColor, s.startColorVar);
    Color4F end = varied(s.endColor, s.endColorVar);
    p.color = start;
    // With a life of 2 s, red going from 1 to 0.5 changes by -0.25 a second.
    p.deltaColor = {(end.r - start.r) * perSecond, (end.g - start.g) * perSecond, (end.b - start.b) * perSecond,
                    (end.a - start.a) * perSecond};

    p.size = std::max(0.0f, s.startSize + s.startSizeVar * random11());
    // The same-as-start case skips a draw, so choosing it shifts every later random value.
    p.deltaSize = s.endSize == EmitterSettings::kSameAsStart
                      ? 0
                      : (std::max(0.0f, s.endSize + s.endSizeVar * random11()) - p.size) * perSecond;
    p.rotation = s.startSpin + s.startSpinVar * random11();
    p.deltaRotation = (s.endSpin + s.endSpinVar * random11() - p.rotation) * perSecond;

    const float angle = (s.angle + s.angleVar * random11()) * kRadiansPerDegree;
    if (s.mode == EmitterMode::Gravity) {
        const float speed = s.speed + s.speedVar * random11();
        p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
        p.radialAccel = s.radialAccel + s.radialAccelVar * random11();
        p.tangentialAccel = s.tangentialAccel + s.tangentialAccelVar * random11();
    } else {
        p.radius = s.startRadius + s.startRadiusVar * random11();
        p.deltaRadius = s.endRadius == EmitterSettings::kSameAsStart
                            ? 0
                            : (s.endRadius + s.endRadiusVar * random11() - p.radius) * perSecond;
        p.angle = angle;
        p.radiansPerSecond = (s.rotatePerSecond + s.rotatePerSecondVar * random11()) * kRadiansPerDegree;
    }
}

void ParticleSystemQuad::moveParticle(Particle& p, float dt) const {
    if (m_settings.mode == EmitterMode::Gravity) {
        Point radial;
        float length = std::sqrt(p.position.x * p.position.x + p.position.y * p.position.y);
        // At the exact centre there is no direction, so radial stays zero and only gravity acts.
        if (length > 0)
            radial = p.position * (1 / length);
        // The radial direction turned a quarter counter-clockwise: (1, 0) gives (0, 1) times the
        // acceleration.
        Point tangential(-radial.y * p.tangentialAccel, radial.x * p.tangentialAccel);
        Point acceleration = radial * p.radialAccel + tangential + m_settings.gravity;
        p.velocity = p.velocity + acceleration * dt;
        // Uses the velocity just updated, so swapping these two steps would change the paths.
        p.position = p.position + p.velocity * dt;
    } else {
        p.angle += p.radiansPerSecond * dt;
        p.radius += p.deltaRadius * dt;
        // Replaces the birth position. The signs put angle 0 on the left: radius 10 gives (-10,
        // 0).
        p.position = {-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius};
    }
    p.color = {p.color.r + p.deltaColor.r * dt, p.color.g + p.deltaColor.g * dt, p.color.b + p.deltaColor.b * dt,
               p.color.a + p.deltaColor.a * dt};
    p.size = std::max(0.0f, p.size + p.deltaSize * dt);
    p.rotation += p.deltaRotation * dt;
}

void ParticleSystemQuad::update(float dt) {
    const EmitterSettings& s = m_settings;
    if (m_active) {
        if (s.emissionRate > 0) {
            // At 10 particles a second and a dt of 0.25, two are born and 0.05 s carries over to
            // the next frame.
            const double interval = 1.0 / s.emissionRate;
            // A full system does not save up births for when particles die.
            if (m_particleCount < m_totalParticles)
                m_emitCounter += dt;
            while (m_particleCount < m_totalParticles && m_emitCounter >= interval) {
                addParticle();
                m_emitCounter -= interval;
            }
        }
        m_elapsed += dt;
        // Tested after the births, so a duration of 0 still emits for one update.
        if (s.duration >= 0 && m_elapsed >= s.duration)
            stopSystem();
    }
    for (unsigned i = 0; i < m_particleCount;) {
        Particle& p = m_particles[i];
        p.timeToLive -= dt;
        if (p.timeToLive > 0) {
            moveParticle(p, dt);
            ++i;
        } else {
            // i stays put, because the particle moved here has not been aged yet. The array's
            // order therefore changes as particles die.
            p = m_particles[--m_particleCount]; // the last one takes the dead one's place
        }
    }
    // Checked after the loop, so the system leaves in the same update in which its last particle
    // dies.
    if (!m_active && m_particleCount == 0 && m_autoRemoveOnFinish)
        removeFromParentAndCleanup(true);
}

} // namespace engine
