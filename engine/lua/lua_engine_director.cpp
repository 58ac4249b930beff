// Script classes of the director and its services: Director, Scheduler, Touch, Event, FileUtils.
#include "engine/base/Director.h"
#include "engine/input/Touch.h"
#include "engine/lua/LuaArgs.h"
#include "engine/files/FileUtils.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace lua {

namespace {

// Scripts start from two class-level calls, Director:sharedDirector() and
// FileUtils:sharedFileUtils(), and reach the scheduler through the director. The wrappers check
// the arguments, fetch self, call the engine and push the result by its kind: object, value,
// number, string or bool. Getters that return a Size or a Point go through small templates over
// the member pointer, simpler ones through bindGetter. registerDirectorClasses exposes the
// wrappers and records how scripts own the Director and the Scheduler.
constexpr const char* kObject = "Object";
constexpr const char* kDirector = "Director";
constexpr const char* kScheduler = "Scheduler";
constexpr const char* kTouch = "Touch";
constexpr const char* kEvent = "Event";
constexpr const char* kFileUtils = "FileUtils";

// ---- Director

int director_sharedDirector(lua_State* L) {
    checkClass(L, kDirector, "sharedDirector");
    checkEnd(L, 2, "sharedDirector");
    StackCheck guard(L, 1);
    pushObject(L, Director::sharedDirector());
    return 1;
}

int director_getRunningScene(lua_State* L) {
    Director* self = checkNoArguments<Director>(L, kDirector, "getRunningScene");
    StackCheck guard(L, 1);
    pushObject(L, self->getRunningScene());
    return 1;
}

int director_replaceScene(lua_State* L) {
    constexpr const char* op = "replaceScene";
    checkObject(L, 1, kDirector, op);
    checkObject(L, 2, "Scene", op); // nil is ignored by the director
    checkEnd(L, 3, op);
    Director* self = checkSelf<Director>(L, op);
    StackCheck guard(L, 0);
    self->replaceScene(toObject<Scene>(L, 2));
    return 0;
}

int director_getScheduler(lua_State* L) {
    Director* self = checkNoArguments<Director>(L, kDirector, "getScheduler");
    StackCheck guard(L, 1);
    pushObject(L, self->getScheduler());
    return 1;
}

template <Size (Director::*Get)() const> int getSize(lua_State* L, const char* op) {
    Director* self = checkNoArguments<Director>(L, kDirector, op);
    StackCheck guard(L, 1);
    pushValue(L, (self->*Get)());
    return 1;
}

int director_getWinSize(lua_State* L) {
    return getSize<&Director::getWinSize>(L, "getWinSize");
}
int director_getWinSizeInPixels(lua_State* L) {
    return getSize<&Director::getWinSizeInPixels>(L, "getWinSizeInPixels");
}

template <Point (Director::*Convert)(const Point&) const> int convertPoint(lua_State* L, const char* op) {
    checkObject(L, 1, kDirector, op);
    // The result is dropped because this is just the check; the point is read by toValue in the
    // call below, once self is known. As a value, it can't be nil.
    checkValue<Point>(L, 2, op);
    checkEnd(L, 3, op);
    Director* self = checkSelf<Director>(L, op);
    StackCheck guard(L, 1);
    // The parentheses around self->*Convert are needed, since a call binds tighter than ->*.
    pushValue(L, (self->*Convert)(toValue<Point>(L, 2)));
    return 1;
}

int director_convertToGL(lua_State* L) {
    return convertPoint<&Director::convertToGL>(L, "convertToGL");
}
int director_convertToUI(lua_State* L) {
    return convertPoint<&Director::convertToUI>(L, "convertToUI");
}

int director_getContentScaleFactor(lua_State* L) {
    return bindGetter<&Director::getContentScaleFactor>(L, kDirector, "getContentScaleFactor");
}
int director_getAnimationInterval(lua_State* L) {
    return bindGetter<&Director::getAnimationInterval>(L, kDirector, "getAnimationInterval");
}
int director_isAnimating(lua_State* L) {
    return bindGetter<&Director::isAnimating>(L, kDirector, "isAnimating");
}
int director_getTotalFrames(lua_State* L) {
    return bindGetter<&Director::getTotalFrames>(L, kDirector, "getTotalFrames");
}

// ---- Scheduler

// scheduler:scheduleScriptFunc(fn, interval[, paused]) -> id > 0; interval in seconds, 0 every frame.
int scheduler_scheduleScriptFunc(lua_State* L) {
    constexpr const char* op = "scheduleScriptFunc";
    checkObject(L, 1, kScheduler, op);
    checkHandler(L, 2, op);
    checkNumber(L, 3, op);
    checkBoolean(L, 4, op, Optional);
    checkEnd(L, 5, op);
    Scheduler* self = checkSelf<Scheduler>(L, op);
    StackCheck guard(L, 1);
    pushNumber(L, self->scheduleScriptFunc(toHandler(L, 2), toFloat(L, 3), toBool(L, 4)));
    return 1;
}

int scheduler_unscheduleScriptEntry(lua_State* L) {
    return bindSetter<&Scheduler::unscheduleScriptEntry>(L, kScheduler, "unscheduleScriptEntry");
}

// ---- Touch

template <Point (Touch::*Get)() const> int touchLocation(lua_State* L, const char* op) {
    Touch* self = checkNoArguments<Touch>(L, kTouch, op);
    StackCheck guard(L, 1);
    pushValue(L, (self->*Get)());
    return 1;
}

int touch_getLocation(lua_State* L) {
    return touchLocation<&Touch::getLocation>(L, "getLocation");
}
int touch_getPreviousLocation(lua_State* L) {
    return touchLocation<&Touch::getPreviousLocation>(L, "getPreviousLocation");
}
int touch_getStartLocation(lua_State* L) {
    return touchLocation<&Touch::getStartLocation>(L, "getStartLocation");
}
int touch_getId(lua_State* L) {
    return bindGetter<&Touch::getId>(L, kTouch, "getId");
}

// ---- FileUtils (a service, not an engine Object)

int fileUtils_sharedFileUtils(lua_State* L) {
    checkClass(L, kFileUtils, "sharedFileUtils");
    checkEnd(L, 2, "sharedFileUtils");
    StackCheck guard(L, 1);
    pushObject(L, FileUtils::sharedFileUtils(), kFileUtils);
    return 1;
}

int fileUtils_fullPathForFilename(lua_State* L) {
    constexpr const char* op = "fullPathForFilename";
    checkObject(L, 1, kFileUtils, op);
    checkString(L, 2, op);
    checkEnd(L, 3, op);
    FileUtils* self = checkSelf<FileUtils>(L, op);
    StackCheck guard(L, 1);
    pushString(L, self->fullPathForFilename(toString(L, 2)));
    return 1;
}

int fileUtils_isFileExist(lua_State* L) {
    constexpr const char* op = "isFileExist";
    checkObject(L, 1, kFileUtils, op);
    checkString(L, 2, op);
    checkEnd(L, 3, op);
    FileUtils* self = checkSelf<FileUtils>(L, op);
    StackCheck guard(L, 1);
    pushBool(L, self->isFileExist(toString(L, 2)));
    return 1;
}

int fileUtils_getWritablePath(lua_State* L) {
    FileUtils* self = checkNoArguments<FileUtils>(L, kFileUtils, "getWritablePath");
    StackCheck guard(L, 1);
    pushString(L, self->getWritablePath());
    return 1;
}

} // namespace

void registerDirectorClasses(lua_State* L) {
    addObjectType<Director>(kDirector);
    addObjectType<Scheduler>(kScheduler);
    addObjectType<Touch>(kTouch);
    addObjectType<Event>(kEvent);

    beginClass(L, kDirector, kObject);
    function(L, "sharedDirector", director_sharedDirector);
    function(L, "getRunningScene", director_getRunningScene);
    function(L, "replaceScene", director_replaceScene);
    function(L, "getScheduler", director_getScheduler);
    function(L, "getWinSize", director_getWinSize);
    function(L, "getWinSizeInPixels", director_getWinSizeInPixels);
    function(L, "convertToGL", director_convertToGL);
    function(L, "convertToUI", director_convertToUI);
    function(L, "getContentScaleFactor", director_getContentScaleFactor);
    function(L, "getAnimationInterval", director_getAnimationInterval);
    function(L, "isAnimating", director_isAnimating);
    function(L, "getTotalFrames", director_getTotalFrames);
    endClass(L);

    beginClass(L, kScheduler, kObject);
    function(L, "scheduleScriptFunc", scheduler_scheduleScriptFunc);
    function(L, "unscheduleScriptEntry", scheduler_unscheduleScriptEntry);
    endClass(L);

    beginClass(L, kTouch, kObject);
    function(L, "getLocation", touch_getLocation);
    function(L, "getPreviousLocation", touch_getPreviousLocation);
    function(L, "getStartLocation", touch_getStartLocation);
    function(L, "getId", touch_getId);
    endClass(L);

    beginClass(L, kEvent, kObject);
    endClass(L);

    beginClass(L, kFileUtils, "");
    function(L, "sharedFileUtils", fileUtils_sharedFileUtils);
    function(L, "fullPathForFilename", fileUtils_fullPathForFilename);
    function(L, "isFileExist", fileUtils_isFileExist);
    function(L, "getWritablePath", fileUtils_getWritablePath);
    endClass(L);
}

} // namespace lua
} // namespace engine
