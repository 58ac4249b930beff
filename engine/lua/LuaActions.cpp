// Script classes of the actions: Action, FiniteTimeAction and the actions a node runs, and the
// frame animations (Animation, Animate). Durations come first, in seconds; composites take actions
// of a duration (not RepeatForever), nil refused.
#include "engine/actions/CompositeActions.h"
#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/animation/Animation.h"
#include "engine/lua/LuaArgs.h"

#include <vector>

namespace engine {
namespace lua {

namespace {

constexpr const char* kAction = "Action";
constexpr const char* kFiniteTimeAction = "FiniteTimeAction";
constexpr const char* kMoveTo = "MoveTo";
constexpr const char* kMoveBy = "MoveBy";
constexpr const char* kScaleTo = "ScaleTo";
constexpr const char* kRotateTo = "RotateTo";
constexpr const char* kFadeTo = "FadeTo";
constexpr const char* kFadeIn = "FadeIn";
constexpr const char* kFadeOut = "FadeOut";
constexpr const char* kDelayTime = "DelayTime";
constexpr const char* kSequence = "Sequence";
constexpr const char* kSpawn = "Spawn";
constexpr const char* kRepeat = "Repeat";
constexpr const char* kRepeatForever = "RepeatForever";
constexpr const char* kCallFunc = "CallFunc";
constexpr const char* kRemoveSelf = "RemoveSelf";
constexpr const char* kAnimation = "Animation";
constexpr const char* kAnimate = "Animate";

// ---- Action and FiniteTimeAction

int w_Action_setTag(lua_State* L) {
    return bindSetter<&Action::setTag>(L, kAction, "setTag");
}
int w_Action_getTag(lua_State* L) {
    return bindGetter<&Action::getTag>(L, kAction, "getTag");
}
int w_Action_isDone(lua_State* L) {
    return bindGetter<&Action::isDone>(L, kAction, "isDone");
}
int w_Action_isRunning(lua_State* L) {
    return bindGetter<&Action::isRunning>(L, kAction, "isRunning");
}
int w_FiniteTimeAction_getDuration(lua_State* L) {
    return bindGetter<&FiniteTimeAction::getDuration>(L, kFiniteTimeAction, "getDuration");
}

// ---- Creation

// X:create(duration, Point).
template <class T> int createWithPoint(lua_State* L, const char* type) {
    constexpr const char* op = "create";
    checkClass(L, type, op);
    float duration = checkFloat(L, 2, op);
    const Point& point = checkValue<Point>(L, 3, op);
    checkEnd(L, 4, op);
    StackCheck guard(L, 1);
    pushObject(L, T::create(duration, point));
    return 1;
}

int w_MoveTo_create(lua_State* L) {
    return createWithPoint<MoveTo>(L, kMoveTo);
}
int w_MoveBy_create(lua_State* L) {
    return createWithPoint<MoveBy>(L, kMoveBy);
}

// ScaleTo:create(duration, scale[, scaleY]).
int w_ScaleTo_create(lua_State* L) {
    constexpr const char* op = "create";
    checkClass(L, kScaleTo, op);
    float duration = checkFloat(L, 2, op);
    float scaleX = checkFloat(L, 3, op);
    float scaleY = optFloat(L, 4, scaleX, op);
    checkEnd(L, 5, op);
    StackCheck guard(L, 1);
    pushObject(L, ScaleTo::create(duration, scaleX, scaleY));
    return 1;
}

int w_RotateTo_create(lua_State* L) {
    constexpr const char* op = "create";
    checkClass(L, kRotateTo, op);
    float duration = checkFloat(L, 2, op);
    float degrees = checkFloat(L, 3, op);
    checkEnd(L, 4, op);
    StackCheck guard(L, 1);
    pushObject(L, RotateTo::create(duration, degrees));
    return 1;
}

// FadeTo:create(duration, opacity): the opacity saturates to 0..255.
int w_FadeTo_create(lua_State* L) {
    constexpr const char* op = "create";
    checkClass(L, kFadeTo, op);
    float duration = checkFloat(L, 2, op);
    uint8_t opacity = checkUnsigned<uint8_t>(L, 3, op);
    checkEnd(L, 4, op);
    StackCheck guard(L, 1);
    pushObject(L, FadeTo::create(duration, opacity));
    return 1;
}

// X:create(seconds).
template <class T> int createWithDuration(lua_State* L, const char* type) {
    constexpr const char* op = "create";
    checkClass(L, type, op);
    float duration = checkFloat(L, 2, op);
    checkEnd(L, 3, op);
    StackCheck guard(L, 1);
    pushObject(L, T::create(duration));
    return 1;
}

int w_FadeIn_create(lua_State* L) {
    return createWithDuration<FadeIn>(L, kFadeIn);
}
int w_FadeOut_create(lua_State* L) {
    return createWithDuration<FadeOut>(L, kFadeOut);
}
int w_DelayTime_create(lua_State* L) {
    return createWithDuration<DelayTime>(L, kDelayTime);
}

// X:create(a, b, ...): every argument an action with a duration.
template <class T> int createWithParts(lua_State* L, const char* type) {
    constexpr const char* op = "create";
    checkClass(L, type, op);
    const int top = lua_gettop(L);
    for (int i = 2; i <= top; ++i)
        checkValue(L, i, kFiniteTimeAction, op); // as for a value, nil is refused
    StackCheck guard(L, 1);
    std::vector<FiniteTimeAction*> parts;
    for (int i = 2; i <= top; ++i)
        parts.push_back(toObject<FiniteTimeAction>(L, i));
    pushObject(L, T::create(parts)); // nil when nested too deeply
    return 1;
}

int w_Sequence_create(lua_State* L) {
    return createWithParts<Sequence>(L, kSequence);
}
int w_Spawn_create(lua_State* L) {
    return createWithParts<Spawn>(L, kSpawn);
}

// Repeat:create(action, times): times saturates to 0..2^32-1.
int w_Repeat_create(lua_State* L) {
    constexpr const char* op = "create";
    checkClass(L, kRepeat, op);
    checkValue(L, 2, kFiniteTimeAction, op);
    unsigned times = checkUnsigned(L, 3, op);
    checkEnd(L, 4, op);
    StackCheck guard(L, 1);
    pushObject(L, Repeat::create(toObject<FiniteTimeAction>(L, 2), times));
    return 1;
}

// X:create(part): one object of the part's type, nil refused.
template <class T, class Part> int createFromPart(lua_State* L, const char* type, const char* partType) {
    constexpr const char* op = "create";
    checkClass(L, type, op);
    checkValue(L, 2, partType, op);
    checkEnd(L, 3, op);
    StackCheck guard(L, 1);
    pushObject(L, T::create(toObject<Part>(L, 2)));
    return 1;
}

int w_RepeatForever_create(lua_State* L) {
    return createFromPart<RepeatForever, FiniteTimeAction>(L, kRepeatForever, kFiniteTimeAction);
}

// CallFunc:create(fn): fn is called with the node that runs the action.
int w_CallFunc_create(lua_State* L) {
    constexpr const char* op = "create";
    checkClass(L, kCallFunc, op);
    checkFunction(L, 2, op);
    checkEnd(L, 3, op);
    StackCheck guard(L, 1);
    pushObject(L, CallFunc::createWithScriptHandler(toHandler(L, 2)));
    return 1;
}

// RemoveSelf:create([cleanup]): with cleanup unless false is given.
int w_RemoveSelf_create(lua_State* L) {
    constexpr const char* op = "create";
    checkClass(L, kRemoveSelf, op);
    bool cleanup = optBool(L, 2, true, op);
    checkEnd(L, 3, op);
    StackCheck guard(L, 1);
    pushObject(L, RemoveSelf::create(cleanup));
    return 1;
}

// ---- Frame animations

// Animation:create(delay): seconds a frame.
int w_Animation_create(lua_State* L) {
    return createWithDuration<Animation>(L, kAnimation);
}

int w_Animation_addSpriteFrame(lua_State* L) {
    constexpr const char* op = "addSpriteFrame";
    checkObject(L, 1, kAnimation, op);
    checkObject(L, 2, "SpriteFrame", op); // nil is refused (and logged) by the animation
    checkEnd(L, 3, op);
    auto* self = checkSelf<Animation>(L, op);
    StackCheck guard(L, 0);
    self->addSpriteFrame(toObject<SpriteFrame>(L, 2));
    return 0;
}

int w_Animation_getDelayPerUnit(lua_State* L) {
    return bindGetter<&Animation::getDelayPerUnit>(L, kAnimation, "getDelayPerUnit");
}
int w_Animation_getDuration(lua_State* L) {
    return bindGetter<&Animation::getDuration>(L, kAnimation, "getDuration");
}

int w_Animation_getFrameCount(lua_State* L) {
    auto* self = checkOnlySelf<Animation>(L, kAnimation, "getFrameCount");
    StackCheck guard(L, 1);
    pushNumber(L, static_cast<lua_Number>(self->getFrames().size()));
    return 1;
}

int w_Animate_create(lua_State* L) {
    return createFromPart<Animate, Animation>(L, kAnimate, kAnimation);
}

} // namespace

void registerActionClasses(lua_State* L) {
    addObjectType<Action>(kAction);
    addObjectType<FiniteTimeAction>(kFiniteTimeAction);
    addObjectType<MoveTo>(kMoveTo);
    addObjectType<MoveBy>(kMoveBy);
    addObjectType<ScaleTo>(kScaleTo);
    addObjectType<RotateTo>(kRotateTo);
    addObjectType<FadeTo>(kFadeTo);
    addObjectType<FadeIn>(kFadeIn);
    addObjectType<FadeOut>(kFadeOut);
    addObjectType<DelayTime>(kDelayTime);
    addObjectType<Sequence>(kSequence);
    addObjectType<Spawn>(kSpawn);
    addObjectType<Repeat>(kRepeat);
    addObjectType<RepeatForever>(kRepeatForever);
    addObjectType<CallFunc>(kCallFunc);
    addObjectType<RemoveSelf>(kRemoveSelf);
    addObjectType<Animation>(kAnimation);
    addObjectType<Animate>(kAnimate);

    beginClass(L, kAction, "Object");
    function(L, "setTag", w_Action_setTag, "(self, tag: number)");
    function(L, "getTag", w_Action_getTag, "(self) -> number");
    function(L, "isDone", w_Action_isDone, "(self) -> boolean");
    function(L, "isRunning", w_Action_isRunning, "(self) -> boolean");
    endClass(L);

    beginClass(L, kFiniteTimeAction, kAction);
    function(L, "getDuration", w_FiniteTimeAction_getDuration, "(self) -> number");
    endClass(L);

    const struct {
        const char* type;
        const char* base;
        lua_CFunction create;
        const char* signature;
    } classes[] = {
        {kMoveTo, kFiniteTimeAction, w_MoveTo_create, "(class, duration: number, position: Point) -> MoveTo"},
        {kMoveBy, kFiniteTimeAction, w_MoveBy_create, "(class, duration: number, delta: Point) -> MoveBy"},
        {kScaleTo, kFiniteTimeAction, w_ScaleTo_create,
         "(class, duration: number, scale: number, scaleY?: number) -> ScaleTo"},
        {kRotateTo, kFiniteTimeAction, w_RotateTo_create, "(class, duration: number, degrees: number) -> RotateTo"},
        {kFadeTo, kFiniteTimeAction, w_FadeTo_create, "(class, duration: number, opacity: number) -> FadeTo"},
        {kFadeIn, kFadeTo, w_FadeIn_create, "(class, duration: number) -> FadeIn"},
        {kFadeOut, kFadeTo, w_FadeOut_create, "(class, duration: number) -> FadeOut"},
        {kDelayTime, kFiniteTimeAction, w_DelayTime_create, "(class, duration: number) -> DelayTime"},
        {kSequence, kFiniteTimeAction, w_Sequence_create, "(class, ...: FiniteTimeAction) -> Sequence?"},
        {kSpawn, kFiniteTimeAction, w_Spawn_create, "(class, ...: FiniteTimeAction) -> Spawn?"},
        {kRepeat, kFiniteTimeAction, w_Repeat_create, "(class, action: FiniteTimeAction, times: number) -> Repeat?"},
        {kRepeatForever, kAction, w_RepeatForever_create, "(class, action: FiniteTimeAction) -> RepeatForever?"},
        {kCallFunc, kFiniteTimeAction, w_CallFunc_create, "(class, handler: fun(node: Node)) -> CallFunc"},
        {kRemoveSelf, kFiniteTimeAction, w_RemoveSelf_create, "(class, cleanup?: boolean) -> RemoveSelf"},
        {kAnimate, kFiniteTimeAction, w_Animate_create, "(class, animation: Animation) -> Animate"},
    };
    for (const auto& c : classes) {
        beginClass(L, c.type, c.base);
        function(L, "create", c.create, c.signature);
        endClass(L);
    }

    beginClass(L, kAnimation, "Object");
    function(L, "create", w_Animation_create, "(class, delay: number) -> Animation");
    function(L, "addSpriteFrame", w_Animation_addSpriteFrame, "(self, frame: SpriteFrame)");
    function(L, "getDelayPerUnit", w_Animation_getDelayPerUnit, "(self) -> number");
    function(L, "getDuration", w_Animation_getDuration, "(self) -> number");
    function(L, "getFrameCount", w_Animation_getFrameCount, "(self) -> number");
    endClass(L);
}

} // namespace lua
} // namespace engine
