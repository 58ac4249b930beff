#include "GCommon/GAnimate.h"

#include "GCommon/WidgetScript.h"
#include "util/GUtils.h"

#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/files/FileUtils.h"
#include "engine/files/PropertyList.h"
#include "engine/images/TextureCache.h"
#include "engine/services/MessageBox.h"
#include "engine/sprites/SpriteFrameCache.h"

#include <cstdio>

namespace VELD {

using engine::Color4F;

GAnimateSprite* GAnimateSprite::create(const char* sheet, float delay, bool releaseFrames) {
    return engine::createInitialized(&GAnimateSprite::initWithSheet, sheet, delay, releaseFrames);
}

bool GAnimateSprite::initWithSheet(const char* sheet, float delay, bool releaseFrames) {
    if (!engine::Sprite::init())
        return false;
    setAnchorPoint({0.5f, 0.5f}); // centred on its position, as every sprite the engine makes
    m_releaseFrames = releaseFrames;
    m_animate.reset(createAnimate(sheet, delay));
    return static_cast<bool>(m_animate);
}

GAnimateSprite::~GAnimateSprite() {
    stopAllActions();
    if (m_releaseFrames && !m_sheet.empty())
        engine::SpriteFrameCache::sharedSpriteFrameCache()->removeSpriteFramesFromFile(m_sheet);
}

engine::Dictionary* GAnimateSprite::getFrames(const char* sheet) {
    if (!sheet || !*sheet)
        return nullptr;
    engine::Dictionary* dictionary =
        engine::dictionaryWithContentsOfFile(engine::FileUtils::sharedFileUtils()->fullPathForFilename(sheet));
    // The dynamic_cast also turns a "frames" entry of another type, such as an array, into
    // nullptr.
    return dictionary ? dynamic_cast<engine::Dictionary*>(dictionary->objectForKey("frames")) : nullptr;
}

engine::Animate* GAnimateSprite::createAnimate(const char* sheet, float delay) {
    if (!sheet || !*sheet)
        return nullptr;
    m_sheet = sheet;
    if (delay == 0)
        delay = kDefaultDelay;
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::sharedSpriteFrameCache();
    // Has to come before the loop: spriteFrameByName() finds only what is already in the cache.
    cache->addSpriteFramesWithFile(sheet);
    engine::Animation* animation = engine::Animation::create(delay);
    engine::Array* names = engine::Array::create();
    // The property list gives only the names, the frames themselves come from the cache. Name
    // order is playing order, so numbers need leading zeros: "run02.png" comes before "run10.png".
    sortDictionary(getFrames(sheet), names);
    for (size_t i = 0; i < names->count(); ++i) {
        const std::string& name = static_cast<engine::String*>(names->objectAtIndex(i))->getString();
        engine::SpriteFrame* frame = cache->spriteFrameByName(name);
        if (frame) {
            animation->addSpriteFrame(frame);
            continue;
        }
        // A missing frame makes the animation one frame shorter and doesn't fail it. Each one
        // raises a message box of its own.
        std::fputs("[error]========================>------------\n", stdout);
        std::printf("\nplist = %s,key = %s,%p\n", sheet, name.c_str(), static_cast<void*>(frame));
        std::fputs("========================>------------\n", stdout);
        char message[128];
        std::snprintf(message, sizeof message, "%s function:%s line:%d", "jni/../../Classes/GCommon/GAnimate",
                      "createAnimate", 128);
        engine::messageBox(message, "Assert error");
    }
    return engine::Animate::create(animation);
}

void GAnimateSprite::run(engine::Action* play) {
    if (m_play)
        stopAction(m_play.get());
    m_play.reset(play);
    runAction(play);
}

void GAnimateSprite::playOnce(int handler) {
    m_playHandler = handler;
    if (!m_animate)
        return;
    run(engine::Sequence::create({m_animate.get(), engine::CallFunc::create([](engine::Node* node) {
                                      static_cast<GAnimateSprite*>(node)->playCallback();
                                  })}));
}

void GAnimateSprite::play(unsigned, int handler) {
    playOnce(handler);
}

void GAnimateSprite::playForever() {
    if (m_animate)
        run(engine::RepeatForever::create(m_animate.get()));
}

void GAnimateSprite::playCallback() {
    m_animate.reset();
    // The handler may release the sprite or take it off its parent itself.
    engine::Retained keep(this);
    const WidgetEvents* events = widgetEvents();
    if (m_playHandler && events && events->animationPlayed)
        events->animationPlayed(m_playHandler, this);
    removeFromParentAndCleanup(true);
}

// Fields a preset doesn't name keep their former values: types 2 and 3 leave mode, gravity and
// posVar alone, and type 3 also the tangential acceleration.
void applyParticlePreset(engine::EmitterSettings& s, unsigned type, float x, float y) {
    // Every preset sets these the same way.
    s.lifeVar = 1;
    s.endColor = Color4F(0, 0, 0, 1);
    s.endColorVar = Color4F(0, 0, 0, 0);
    switch (type) {
    case 1:
        s.mode = engine::EmitterMode::Gravity;
        s.gravity = {x, y};
        s.speed = 15, s.speedVar = 5;
        s.radialAccel = 0, s.radialAccelVar = 0;
        s.tangentialAccel = 0, s.tangentialAccelVar = 0;
        s.angle = 90, s.angleVar = 360;
        s.posVar = {20, 20};
        s.startSize = 30, s.startSizeVar = 5, s.endSize = 5;
        s.startColor = Color4F(0.2f, 0.4f, 0.7f, 1), s.startColorVar = Color4F(0, 0, 0.2f, 0.1f);
        break;
    case 2:
        s.speed = 60, s.speedVar = 10;
        s.radialAccel = -80, s.radialAccelVar = 0;
        s.tangentialAccel = 80, s.tangentialAccelVar = 0;
        s.angle = 90, s.angleVar = 360;
        // Particles of this type don't shrink: the end size follows the varied start size.
        s.startSize = 37, s.startSizeVar = 10, s.endSize = engine::EmitterSettings::kSameAsStart;
        s.startColor = Color4F(0.12f, 0.25f, 0.26f, 1), s.startColorVar = Color4F(0, 0.2f, 0.2f, 0);
        break;
    case 3:
        s.speed = 25, s.speedVar = 10;
        s.radialAccel = 0, s.radialAccelVar = 0;
        // A narrow stream, 85 to 95 degrees, where the other presets spread over the full circle.
        s.angle = 90, s.angleVar = 5;
        s.startSize = 30, s.startSizeVar = 1, s.endSize = 5;
        s.startColor = Color4F(0.8f, 0.8f, 0.8f, 1), s.startColorVar = Color4F(0.02f, 0.02f, 0.02f, 0);
        break;
    default:
        s.mode = engine::EmitterMode::Gravity;
        s.gravity = {0, 0};
        s.speed = 80, s.speedVar = 10;
        s.radialAccel = -60, s.radialAccelVar = 0;
        s.tangentialAccel = 15, s.tangentialAccelVar = 0;
        s.angle = 90, s.angleVar = 360;
        s.posVar = {0, 0};
        s.startSize = 20, s.startSizeVar = 5, s.endSize = 0;
        s.startColor = Color4F(0.5f, 0.5f, 0.5f, 1), s.startColorVar = Color4F(0.5f, 0.5f, 0.5f, 0.5f);
        break;
    }
}

GParticle* GParticle::create(unsigned type, unsigned total, float duration, float life, float x, float y,
                             const char* texture) {
    GParticle* particle = new GParticle(total);
    if (!particle->initWithTotalParticles(type, total, duration, life, x, y, texture)) {
        delete particle;
        return nullptr;
    }
    particle->autorelease();
    return particle;
}

bool GParticle::initWithTotalParticles(unsigned type, unsigned total, float duration, float life, float x, float y,
                                       const char* texture) {
    // create() has already given total to the constructor, so the capacity is set again only when
    // the two differ. A refused capacity fails the whole set-up.
    if (!engine::ParticleSystemQuad::init() || (total != getTotalParticles() && !setTotalParticles(total)))
        return false;
    settings().duration = duration;
    settings().life = life;
    // One lifetime's worth of emission fills the system: 100 particles living 2 seconds give 50 a
    // second.
    settings().emissionRate = static_cast<float>(total) / life;
    setParticleByType(type, x, y);
    setBlendAdditive(true);
    setTexture(texture ? engine::TextureCache::sharedTextureCache()->addImage(texture) : nullptr);
    setAutoRemoveOnFinish(true);
    return true;
}

} // namespace VELD
