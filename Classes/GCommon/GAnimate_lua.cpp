// Script classes GParticle (< ParticleSystemQuad) and GAnimateSprite (< Sprite).
#include "GCommon/GAnimate.h"
#include "GCommon/widget_lua.h"

namespace VELD {

namespace {

using namespace engine::lua;
// Serves both for registering the type and for checking calls, so the two can't drift apart.
constexpr const char* kParticle = "GParticle";
constexpr const char* kSprite = "GAnimateSprite";

// GParticle:create(type, total, duration, life, x, y, texture) -> the emitter, or nil
int w_GParticle_create(lua_State* L) {
    constexpr const char* op = "create";
    // Scripts call this with a colon, so index 1 holds the class and the arguments start at 2.
    checkClass(L, kParticle, op);
    unsigned type = checkUnsigned(L, 2, op);
    unsigned total = checkUnsigned(L, 3, op);
    float duration = checkFloat(L, 4, op);
    float life = checkFloat(L, 5, op);
    float x = checkFloat(L, 6, op);
    float y = checkFloat(L, 7, op);
    const char* texture = checkString(L, 8, op);
    // 9 is the index after the last argument. The arguments are all read before the emitter is
    // made.
    checkEnd(L, 9, op);
    StackCheck guard(L, 1);
    pushObject(L, GParticle::create(type, total, duration, life, x, y, texture));
    return 1;
}

// GAnimateSprite:create(sheet, delay[, releaseFrames = true]) -> the sprite, or nil (also for a
// sheet of nil, which is no sheet as the empty name is)
int w_GAnimateSprite_create(lua_State* L) {
    constexpr const char* op = "create";
    checkClass(L, kSprite, op);
    const char* sheet = checkNullableString(L, 2, op);
    float delay = checkFloat(L, 3, op);
    bool releaseFrames = optBool(L, 4, true, op);
    checkEnd(L, 5, op);
    StackCheck guard(L, 1);
    pushObject(L, GAnimateSprite::create(sheet, delay, releaseFrames));
    return 1;
}

int w_GAnimateSprite_playOnce(lua_State* L) {
    return widget_binding::setHandler<GAnimateSprite, &GAnimateSprite::playOnce>(L, kSprite, "playOnce");
}

// sprite:play(n, handler): handler is a handler number a script was given (0 for none).
int w_GAnimateSprite_play(lua_State* L) {
    // A script has to pass n although play() ignores it, because the handler is the second value.
    return bindSetter2<&GAnimateSprite::play>(L, kSprite, "play");
}

int w_GAnimateSprite_playForever(lua_State* L) {
    return bindAction<&GAnimateSprite::playForever>(L, kSprite, "playForever");
}

} // namespace

void registerGParticle(lua_State* L) {
    addObjectType<GParticle>(kParticle);
    beginClass(L, kParticle, "ParticleSystemQuad");
    function(L, "create", w_GParticle_create,
             "(class, type: number, total: number, duration: number, life: number, x: number, y: number, "
             "texture: string) -> GParticle?");
    endClass(L);
}

void registerGAnimateSprite(lua_State* L) {
    addObjectType<GAnimateSprite>(kSprite);
    beginClass(L, kSprite, "Sprite");
    function(L, "create", w_GAnimateSprite_create,
             "(class, sheet: string, delay: number, releaseFrames?: boolean) -> GAnimateSprite?");
    function(L, "playOnce", w_GAnimateSprite_playOnce, "(self, handler: fun(sprite: GAnimateSprite))");
    function(L, "play", w_GAnimateSprite_play, "(self, times: number, handler: number)");
    function(L, "playForever", w_GAnimateSprite_playForever, "(self)");
    endClass(L);
}

} // namespace VELD
