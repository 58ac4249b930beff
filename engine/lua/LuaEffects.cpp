// Script classes of the effect nodes: ParticleSystemQuad and RenderTexture.
#include "engine/base/Log.h"
#include "engine/lua/LuaArgs.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "engine/render/RenderTexture.h"

#include <type_traits>

namespace engine {
namespace lua {

namespace {

constexpr const char* kParticleSystemQuad = "ParticleSystemQuad";
constexpr const char* kRenderTexture = "RenderTexture";

// ---- ParticleSystemQuad: the emitter fields, each with a setter and a getter of the same name

template <class V> struct EmitterField {
    const char* setter;
    const char* getter;
    V EmitterSettings::*member;
};

const EmitterField<float> kFloatFields[] = {
    {"setDuration", "getDuration", &EmitterSettings::duration},
    {"setEmissionRate", "getEmissionRate", &EmitterSettings::emissionRate},
    {"setLife", "getLife", &EmitterSettings::life},
    {"setLifeVar", "getLifeVar", &EmitterSettings::lifeVar},
    {"setAngle", "getAngle", &EmitterSettings::angle},
    {"setAngleVar", "getAngleVar", &EmitterSettings::angleVar},
    {"setStartSize", "getStartSize", &EmitterSettings::startSize},
    {"setStartSizeVar", "getStartSizeVar", &EmitterSettings::startSizeVar},
    {"setEndSize", "getEndSize", &EmitterSettings::endSize},
    {"setEndSizeVar", "getEndSizeVar", &EmitterSettings::endSizeVar},
    {"setStartSpin", "getStartSpin", &EmitterSettings::startSpin},
    {"setStartSpinVar", "getStartSpinVar", &EmitterSettings::startSpinVar},
    {"setEndSpin", "getEndSpin", &EmitterSettings::endSpin},
    {"setEndSpinVar", "getEndSpinVar", &EmitterSettings::endSpinVar},
    {"setSpeed", "getSpeed", &EmitterSettings::speed},
    {"setSpeedVar", "getSpeedVar", &EmitterSettings::speedVar},
    {"setRadialAccel", "getRadialAccel", &EmitterSettings::radialAccel},
    {"setRadialAccelVar", "getRadialAccelVar", &EmitterSettings::radialAccelVar},
    {"setTangentialAccel", "getTangentialAccel", &EmitterSettings::tangentialAccel},
    {"setTangentialAccelVar", "getTangentialAccelVar", &EmitterSettings::tangentialAccelVar},
    {"setStartRadius", "getStartRadius", &EmitterSettings::startRadius},
    {"setStartRadiusVar", "getStartRadiusVar", &EmitterSettings::startRadiusVar},
    {"setEndRadius", "getEndRadius", &EmitterSettings::endRadius},
    {"setEndRadiusVar", "getEndRadiusVar", &EmitterSettings::endRadiusVar},
    {"setRotatePerSecond", "getRotatePerSecond", &EmitterSettings::rotatePerSecond},
    {"setRotatePerSecondVar", "getRotatePerSecondVar", &EmitterSettings::rotatePerSecondVar},
};
const EmitterField<Point> kPointFields[] = {
    {"setSourcePosition", "getSourcePosition", &EmitterSettings::sourcePosition},
    {"setPosVar", "getPosVar", &EmitterSettings::posVar},
    {"setGravity", "getGravity", &EmitterSettings::gravity},
};
const EmitterField<Color4F> kColorFields[] = {
    {"setStartColor", "getStartColor", &EmitterSettings::startColor},
    {"setStartColorVar", "getStartColorVar", &EmitterSettings::startColorVar},
    {"setEndColor", "getEndColor", &EmitterSettings::endColor},
    {"setEndColorVar", "getEndColorVar", &EmitterSettings::endColorVar},
};

// The field a setter or getter closure serves (its upvalue).
template <class V> const EmitterField<V>& fieldOf(lua_State* L) {
    return *static_cast<const EmitterField<V>*>(lua_touserdata(L, lua_upvalueindex(1)));
}

template <class V> V checkFieldValue(lua_State* L, int index, const char* op) {
    if constexpr (std::is_same<V, float>::value)
        return checkFloat(L, index, op);
    else
        return checkValue<V>(L, index, op);
}

template <class V> int w_ParticleSystemQuad_setField(lua_State* L) {
    const EmitterField<V>& field = fieldOf<V>(L);
    const char* op = field.setter;
    checkObject(L, 1, kParticleSystemQuad, op);
    V value = checkFieldValue<V>(L, 2, op);
    checkEnd(L, 3, op);
    auto* self = checkSelf<ParticleSystemQuad>(L, op);
    StackCheck guard(L, 0);
    self->settings().*field.member = value;
    return 0;
}

template <class V> int w_ParticleSystemQuad_getField(lua_State* L) {
    const EmitterField<V>& field = fieldOf<V>(L);
    auto* self = checkOnlySelf<ParticleSystemQuad>(L, kParticleSystemQuad, field.getter);
    StackCheck guard(L, 1);
    if constexpr (std::is_same<V, float>::value)
        pushNumber(L, self->settings().*field.member);
    else
        pushValue(L, self->settings().*field.member);
    return 1;
}

// The signatures of a field's setter and getter, by the field's type.
template <class V> struct FieldSignatures;
template <> struct FieldSignatures<float> {
    static constexpr const char* setter = "(self, value: number)";
    static constexpr const char* getter = "(self) -> number";
};
template <> struct FieldSignatures<Point> {
    static constexpr const char* setter = "(self, value: Point)";
    static constexpr const char* getter = "(self) -> Point";
};
template <> struct FieldSignatures<Color4F> {
    static constexpr const char* setter = "(self, value: Color4F)";
    static constexpr const char* getter = "(self) -> Color4F";
};

// Registers a setter and a getter for each field into the class being registered.
template <class V, size_t N> void registerFields(lua_State* L, const EmitterField<V> (&fields)[N]) {
    for (const EmitterField<V>& field : fields) {
        const struct {
            const char* name;
            lua_CFunction function;
            const char* signature;
        } pair[] = {{field.setter, w_ParticleSystemQuad_setField<V>, FieldSignatures<V>::setter},
                    {field.getter, w_ParticleSystemQuad_getField<V>, FieldSignatures<V>::getter}};
        for (const auto& function : pair) {
            lua_pushstring(L, function.name);
            lua_pushlightuserdata(L, const_cast<EmitterField<V>*>(&field));
            lua_pushcclosure(L, function.function, 1);
            setSignature(L, -1, function.signature);
            lua_rawset(L, -3);
        }
    }
}

// ---- ParticleSystemQuad: the rest

int w_ParticleSystemQuad_createWithTotalParticles(lua_State* L) {
    constexpr const char* op = "createWithTotalParticles";
    checkClass(L, kParticleSystemQuad, op);
    unsigned total = checkUnsigned(L, 2, op);
    checkEnd(L, 3, op);
    StackCheck guard(L, 1);
    pushObject(L, ParticleSystemQuad::createWithTotalParticles(total)); // nil (logged) for a bad count
    return 1;
}

// setEmitterMode(mode): 0 gravity, 1 radius; another number is logged and ignored.
int w_ParticleSystemQuad_setEmitterMode(lua_State* L) {
    constexpr const char* op = "setEmitterMode";
    checkObject(L, 1, kParticleSystemQuad, op);
    int mode = checkInt(L, 2, op);
    checkEnd(L, 3, op);
    auto* self = checkSelf<ParticleSystemQuad>(L, op);
    StackCheck guard(L, 0);
    if (mode == static_cast<int>(EmitterMode::Gravity) || mode == static_cast<int>(EmitterMode::Radius))
        self->settings().mode = static_cast<EmitterMode>(mode);
    else
        log("ParticleSystemQuad:setEmitterMode: %d is not a mode (0 gravity, 1 radius)", mode);
    return 0;
}

int w_ParticleSystemQuad_getEmitterMode(lua_State* L) {
    auto* self = checkOnlySelf<ParticleSystemQuad>(L, kParticleSystemQuad, "getEmitterMode");
    StackCheck guard(L, 1);
    pushNumber(L, static_cast<int>(self->settings().mode));
    return 1;
}

int w_ParticleSystemQuad_setTotalParticles(lua_State* L) {
    constexpr const char* op = "setTotalParticles";
    checkObject(L, 1, kParticleSystemQuad, op);
    unsigned total = checkUnsigned(L, 2, op);
    checkEnd(L, 3, op);
    auto* self = checkSelf<ParticleSystemQuad>(L, op);
    StackCheck guard(L, 1);
    pushBool(L, self->setTotalParticles(total));
    return 1;
}

int w_ParticleSystemQuad_setBlendFunc(lua_State* L) {
    constexpr const char* op = "setBlendFunc";
    checkObject(L, 1, kParticleSystemQuad, op);
    unsigned src = checkUnsigned(L, 2, op);
    unsigned dst = checkUnsigned(L, 3, op);
    checkEnd(L, 4, op);
    auto* self = checkSelf<ParticleSystemQuad>(L, op);
    StackCheck guard(L, 0);
    self->setBlendFunc({src, dst});
    return 0;
}

// getBlendFunc() -> source factor, destination factor.
int w_ParticleSystemQuad_getBlendFunc(lua_State* L) {
    auto* self = checkOnlySelf<ParticleSystemQuad>(L, kParticleSystemQuad, "getBlendFunc");
    StackCheck guard(L, 2);
    pushNumber(L, self->getBlendFunc().src);
    pushNumber(L, self->getBlendFunc().dst);
    return 2;
}

int w_ParticleSystemQuad_setTexture(lua_State* L) {
    constexpr const char* op = "setTexture";
    checkObject(L, 1, kParticleSystemQuad, op);
    checkObject(L, 2, "Texture2D", op); // nil takes the texture away
    checkEnd(L, 3, op);
    auto* self = checkSelf<ParticleSystemQuad>(L, op);
    StackCheck guard(L, 0);
    self->setTexture(toObject<Texture2D>(L, 2));
    return 0;
}

int w_ParticleSystemQuad_getTexture(lua_State* L) {
    return bindObjectGetter<&ParticleSystemQuad::getTexture>(L, kParticleSystemQuad, "getTexture");
}

int w_ParticleSystemQuad_getTotalParticles(lua_State* L) {
    return bindGetter<&ParticleSystemQuad::getTotalParticles>(L, kParticleSystemQuad, "getTotalParticles");
}
int w_ParticleSystemQuad_getParticleCount(lua_State* L) {
    return bindGetter<&ParticleSystemQuad::getParticleCount>(L, kParticleSystemQuad, "getParticleCount");
}
int w_ParticleSystemQuad_isFull(lua_State* L) {
    return bindGetter<&ParticleSystemQuad::isFull>(L, kParticleSystemQuad, "isFull");
}
int w_ParticleSystemQuad_isActive(lua_State* L) {
    return bindGetter<&ParticleSystemQuad::isActive>(L, kParticleSystemQuad, "isActive");
}
int w_ParticleSystemQuad_stopSystem(lua_State* L) {
    return bindAction<&ParticleSystemQuad::stopSystem>(L, kParticleSystemQuad, "stopSystem");
}
int w_ParticleSystemQuad_resetSystem(lua_State* L) {
    return bindAction<&ParticleSystemQuad::resetSystem>(L, kParticleSystemQuad, "resetSystem");
}
int w_ParticleSystemQuad_setAutoRemoveOnFinish(lua_State* L) {
    return bindSetter<&ParticleSystemQuad::setAutoRemoveOnFinish>(L, kParticleSystemQuad, "setAutoRemoveOnFinish");
}
int w_ParticleSystemQuad_isAutoRemoveOnFinish(lua_State* L) {
    return bindGetter<&ParticleSystemQuad::isAutoRemoveOnFinish>(L, kParticleSystemQuad, "isAutoRemoveOnFinish");
}
int w_ParticleSystemQuad_setBlendAdditive(lua_State* L) {
    return bindSetter<&ParticleSystemQuad::setBlendAdditive>(L, kParticleSystemQuad, "setBlendAdditive");
}
int w_ParticleSystemQuad_isBlendAdditive(lua_State* L) {
    return bindGetter<&ParticleSystemQuad::isBlendAdditive>(L, kParticleSystemQuad, "isBlendAdditive");
}
int w_ParticleSystemQuad_setRandomSeed(lua_State* L) {
    return bindSetter<&ParticleSystemQuad::setRandomSeed>(L, kParticleSystemQuad, "setRandomSeed");
}

// ---- RenderTexture

int w_RenderTexture_create(lua_State* L) {
    constexpr const char* op = "create";
    checkClass(L, kRenderTexture, op);
    float width = checkFloat(L, 2, op);
    float height = checkFloat(L, 3, op);
    checkEnd(L, 4, op);
    StackCheck guard(L, 1);
    pushObject(L, RenderTexture::create(width, height)); // nil (logged) for a bad size
    return 1;
}

// obj:op(r, g, b, a) with channels 0..1.
template <void (RenderTexture::*Fill)(const Color4F&)> int fillWithColor(lua_State* L, const char* op) {
    checkObject(L, 1, kRenderTexture, op);
    float r = checkFloat(L, 2, op);
    float g = checkFloat(L, 3, op);
    float b = checkFloat(L, 4, op);
    float a = checkFloat(L, 5, op);
    checkEnd(L, 6, op);
    auto* self = checkSelf<RenderTexture>(L, op);
    StackCheck guard(L, 0);
    (self->*Fill)(Color4F(r, g, b, a));
    return 0;
}

int w_RenderTexture_beginWithClear(lua_State* L) {
    return fillWithColor<&RenderTexture::beginWithClear>(L, "beginWithClear");
}
int w_RenderTexture_clear(lua_State* L) {
    return fillWithColor<&RenderTexture::clear>(L, "clear");
}
int w_RenderTexture_begin(lua_State* L) {
    return bindAction<&RenderTexture::begin>(L, kRenderTexture, "begin");
}
// `end` is a Lua keyword.
int w_RenderTexture_endToLua(lua_State* L) {
    return bindAction<&RenderTexture::end>(L, kRenderTexture, "endToLua");
}
int w_RenderTexture_isDrawing(lua_State* L) {
    return bindGetter<&RenderTexture::isDrawing>(L, kRenderTexture, "isDrawing");
}

// getPixel(x, y) -> Color4B, x from the left and y from the top, in pixels.
int w_RenderTexture_getPixel(lua_State* L) {
    constexpr const char* op = "getPixel";
    checkObject(L, 1, kRenderTexture, op);
    int x = checkInt(L, 2, op);
    int y = checkInt(L, 3, op);
    checkEnd(L, 4, op);
    auto* self = checkSelf<RenderTexture>(L, op);
    StackCheck guard(L, 1);
    pushValue(L, self->getPixel(x, y));
    return 1;
}

} // namespace

void registerEffectClasses(lua_State* L) {
    addObjectType<ParticleSystemQuad>(kParticleSystemQuad);
    addObjectType<RenderTexture>(kRenderTexture);

    beginClass(L, kParticleSystemQuad, "Node");
    constant(L, "GRAVITY", static_cast<int>(EmitterMode::Gravity));
    constant(L, "RADIUS", static_cast<int>(EmitterMode::Radius));
    constant(L, "FOREVER", EmitterSettings::kForever);
    constant(L, "SAME_AS_START", EmitterSettings::kSameAsStart);
    function(L, "createWithTotalParticles", w_ParticleSystemQuad_createWithTotalParticles,
             "(class, total: number) -> ParticleSystemQuad?");
    registerFields(L, kFloatFields);
    registerFields(L, kPointFields);
    registerFields(L, kColorFields);
    function(L, "setEmitterMode", w_ParticleSystemQuad_setEmitterMode, "(self, mode: number)");
    function(L, "getEmitterMode", w_ParticleSystemQuad_getEmitterMode, "(self) -> number");
    function(L, "setTotalParticles", w_ParticleSystemQuad_setTotalParticles, "(self, total: number) -> boolean");
    function(L, "getTotalParticles", w_ParticleSystemQuad_getTotalParticles, "(self) -> number");
    function(L, "getParticleCount", w_ParticleSystemQuad_getParticleCount, "(self) -> number");
    function(L, "isFull", w_ParticleSystemQuad_isFull, "(self) -> boolean");
    function(L, "isActive", w_ParticleSystemQuad_isActive, "(self) -> boolean");
    function(L, "stopSystem", w_ParticleSystemQuad_stopSystem, "(self)");
    function(L, "resetSystem", w_ParticleSystemQuad_resetSystem, "(self)");
    function(L, "setAutoRemoveOnFinish", w_ParticleSystemQuad_setAutoRemoveOnFinish, "(self, autoRemove: boolean)");
    function(L, "isAutoRemoveOnFinish", w_ParticleSystemQuad_isAutoRemoveOnFinish, "(self) -> boolean");
    function(L, "setBlendAdditive", w_ParticleSystemQuad_setBlendAdditive, "(self, additive: boolean)");
    function(L, "isBlendAdditive", w_ParticleSystemQuad_isBlendAdditive, "(self) -> boolean");
    function(L, "setTexture", w_ParticleSystemQuad_setTexture, "(self, texture: Texture2D)");
    function(L, "getTexture", w_ParticleSystemQuad_getTexture, "(self) -> Texture2D?");
    function(L, "setBlendFunc", w_ParticleSystemQuad_setBlendFunc, "(self, source: number, destination: number)");
    function(L, "getBlendFunc", w_ParticleSystemQuad_getBlendFunc, "(self) -> source: number, destination: number");
    function(L, "setRandomSeed", w_ParticleSystemQuad_setRandomSeed, "(self, seed: number)");
    endClass(L);

    beginClass(L, kRenderTexture, "Node");
    function(L, "create", w_RenderTexture_create, "(class, width: number, height: number) -> RenderTexture?");
    function(L, "begin", w_RenderTexture_begin, "(self)");
    function(L, "beginWithClear", w_RenderTexture_beginWithClear, "(self, r: number, g: number, b: number, a: number)");
    function(L, "endToLua", w_RenderTexture_endToLua, "(self)");
    function(L, "clear", w_RenderTexture_clear, "(self, r: number, g: number, b: number, a: number)");
    function(L, "isDrawing", w_RenderTexture_isDrawing, "(self) -> boolean");
    function(L, "getPixel", w_RenderTexture_getPixel, "(self, x: number, y: number) -> Color4B");
    endClass(L);
}

} // namespace lua
} // namespace engine
