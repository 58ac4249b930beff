// Script classes of the director and its services: Director, Scheduler, Touch, Event, FileUtils.
#include "engine/base/Director.h"
#include "engine/files/FileUtils.h"
#include "engine/input/Touch.h"
#include "engine/lua/LuaArgs.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace lua {

namespace {

constexpr const char* kObject = "Object";
constexpr const char* kDirector = "Director";
constexpr const char* kScheduler = "Scheduler";
constexpr const char* kTouch = "Touch";
constexpr const char* kEvent = "Event";
constexpr const char* kFileUtils = "FileUtils";

// ---- Director

int w_Director_sharedDirector(lua_State* L) {
    constexpr const char* op = "sharedDirector";
    checkClass(L, kDirector, op);
    checkEnd(L, 2, op);
    StackCheck guard(L, 1);
    pushObject(L, Director::sharedDirector());
    return 1;
}

int w_Director_getRunningScene(lua_State* L) {
    Director* self = checkOnlySelf<Director>(L, kDirector, "getRunningScene");
    StackCheck guard(L, 1);
    pushObject(L, self->getRunningScene());
    return 1;
}

int w_Director_replaceScene(lua_State* L) {
    constexpr const char* op = "replaceScene";
    checkObject(L, 1, kDirector, op);
    checkObject(L, 2, "Scene", op); // nil is ignored by the director
    checkEnd(L, 3, op);
    Director* self = checkSelf<Director>(L, op);
    StackCheck guard(L, 0);
    self->replaceScene(toObject<Scene>(L, 2));
    return 0;
}

int w_Director_getScheduler(lua_State* L) {
    Director* self = checkOnlySelf<Director>(L, kDirector, "getScheduler");
    StackCheck guard(L, 1);
    pushObject(L, self->getScheduler());
    return 1;
}

template <Size (Director::*Get)() const> int getSize(lua_State* L, const char* op) {
    Director* self = checkOnlySelf<Director>(L, kDirector, op);
    StackCheck guard(L, 1);
    pushValue(L, (self->*Get)());
    return 1;
}

int w_Director_getWinSize(lua_State* L) {
    return getSize<&Director::getWinSize>(L, "getWinSize");
}
int w_Director_getWinSizeInPixels(lua_State* L) {
    return getSize<&Director::getWinSizeInPixels>(L, "getWinSizeInPixels");
}

template <Point (Director::*Convert)(const Point&) const> int convertPoint(lua_State* L, const char* op) {
    checkObject(L, 1, kDirector, op);
    checkValue<Point>(L, 2, op);
    checkEnd(L, 3, op);
    Director* self = checkSelf<Director>(L, op);
    StackCheck guard(L, 1);
    pushValue(L, (self->*Convert)(toValue<Point>(L, 2)));
    return 1;
}

int w_Director_convertToGL(lua_State* L) {
    return convertPoint<&Director::convertToGL>(L, "convertToGL");
}
int w_Director_convertToUI(lua_State* L) {
    return convertPoint<&Director::convertToUI>(L, "convertToUI");
}

int w_Director_getContentScaleFactor(lua_State* L) {
    return bindGetter<&Director::getContentScaleFactor>(L, kDirector, "getContentScaleFactor");
}
int w_Director_getAnimationInterval(lua_State* L) {
    return bindGetter<&Director::getAnimationInterval>(L, kDirector, "getAnimationInterval");
}
int w_Director_isAnimating(lua_State* L) {
    return bindGetter<&Director::isAnimating>(L, kDirector, "isAnimating");
}
int w_Director_getTotalFrames(lua_State* L) {
    return bindGetter<&Director::getTotalFrames>(L, kDirector, "getTotalFrames");
}

// ---- Scheduler

// scheduler:scheduleScriptFunc(fn, interval[, paused]) -> id > 0; interval in seconds, 0 every frame.
int w_Scheduler_scheduleScriptFunc(lua_State* L) {
    constexpr const char* op = "scheduleScriptFunc";
    checkObject(L, 1, kScheduler, op);
    checkFunction(L, 2, op);
    float interval = checkFloat(L, 3, op);
    bool paused = optBool(L, 4, false, op);
    checkEnd(L, 5, op);
    Scheduler* self = checkSelf<Scheduler>(L, op);
    StackCheck guard(L, 1);
    pushNumber(L, self->scheduleScriptFunc(toHandler(L, 2), interval, paused));
    return 1;
}

int w_Scheduler_unscheduleScriptEntry(lua_State* L) {
    return bindSetter<&Scheduler::unscheduleScriptEntry>(L, kScheduler, "unscheduleScriptEntry");
}

// ---- Touch

template <Point (Touch::*Get)() const> int touchLocation(lua_State* L, const char* op) {
    Touch* self = checkOnlySelf<Touch>(L, kTouch, op);
    StackCheck guard(L, 1);
    pushValue(L, (self->*Get)());
    return 1;
}

int w_Touch_getLocation(lua_State* L) {
    return touchLocation<&Touch::getLocation>(L, "getLocation");
}
int w_Touch_getPreviousLocation(lua_State* L) {
    return touchLocation<&Touch::getPreviousLocation>(L, "getPreviousLocation");
}
int w_Touch_getStartLocation(lua_State* L) {
    return touchLocation<&Touch::getStartLocation>(L, "getStartLocation");
}
int w_Touch_getId(lua_State* L) {
    return bindGetter<&Touch::getId>(L, kTouch, "getId");
}

// ---- FileUtils (a service, not an engine Object)

int w_FileUtils_sharedFileUtils(lua_State* L) {
    constexpr const char* op = "sharedFileUtils";
    checkClass(L, kFileUtils, op);
    checkEnd(L, 2, op);
    StackCheck guard(L, 1);
    pushObject(L, FileUtils::sharedFileUtils(), kFileUtils);
    return 1;
}

int w_FileUtils_fullPathForFilename(lua_State* L) {
    constexpr const char* op = "fullPathForFilename";
    checkObject(L, 1, kFileUtils, op);
    checkString(L, 2, op);
    checkEnd(L, 3, op);
    FileUtils* self = checkSelf<FileUtils>(L, op);
    StackCheck guard(L, 1);
    pushString(L, self->fullPathForFilename(toString(L, 2)));
    return 1;
}

int w_FileUtils_isFileExist(lua_State* L) {
    constexpr const char* op = "isFileExist";
    checkObject(L, 1, kFileUtils, op);
    checkString(L, 2, op);
    checkEnd(L, 3, op);
    FileUtils* self = checkSelf<FileUtils>(L, op);
    StackCheck guard(L, 1);
    pushBool(L, self->isFileExist(toString(L, 2)));
    return 1;
}

int w_FileUtils_getWritablePath(lua_State* L) {
    FileUtils* self = checkOnlySelf<FileUtils>(L, kFileUtils, "getWritablePath");
    StackCheck guard(L, 1);
    pushString(L, self->getWritablePath());
    return 1;
}

} // namespace

void registerDirectorClasses(lua_State* L) {
    addObjectType<Director>(kDirector, ScriptOwnership::Singleton);
    addObjectType<Scheduler>(kScheduler, ScriptOwnership::Singleton);
    addObjectType<Touch>(kTouch);
    addObjectType<Event>(kEvent);

    beginClass(L, kDirector, kObject);
    function(L, "sharedDirector", w_Director_sharedDirector, "(class) -> Director");
    function(L, "getRunningScene", w_Director_getRunningScene, "(self) -> Scene?");
    function(L, "replaceScene", w_Director_replaceScene, "(self, scene: Scene)");
    function(L, "getScheduler", w_Director_getScheduler, "(self) -> Scheduler");
    function(L, "getWinSize", w_Director_getWinSize, "(self) -> Size");
    function(L, "getWinSizeInPixels", w_Director_getWinSizeInPixels, "(self) -> Size");
    function(L, "convertToGL", w_Director_convertToGL, "(self, point: Point) -> Point");
    function(L, "convertToUI", w_Director_convertToUI, "(self, point: Point) -> Point");
    function(L, "getContentScaleFactor", w_Director_getContentScaleFactor, "(self) -> number");
    function(L, "getAnimationInterval", w_Director_getAnimationInterval, "(self) -> number");
    function(L, "isAnimating", w_Director_isAnimating, "(self) -> boolean");
    function(L, "getTotalFrames", w_Director_getTotalFrames, "(self) -> number");
    endClass(L);

    beginClass(L, kScheduler, kObject);
    function(L, "scheduleScriptFunc", w_Scheduler_scheduleScriptFunc,
             "(self, handler: fun(elapsed: number), interval: number, paused?: boolean) -> number");
    function(L, "unscheduleScriptEntry", w_Scheduler_unscheduleScriptEntry, "(self, id: number)");
    endClass(L);

    beginClass(L, kTouch, kObject);
    function(L, "getLocation", w_Touch_getLocation, "(self) -> Point");
    function(L, "getPreviousLocation", w_Touch_getPreviousLocation, "(self) -> Point");
    function(L, "getStartLocation", w_Touch_getStartLocation, "(self) -> Point");
    function(L, "getId", w_Touch_getId, "(self) -> number");
    endClass(L);

    beginClass(L, kEvent, kObject);
    endClass(L);

    beginClass(L, kFileUtils, "");
    function(L, "sharedFileUtils", w_FileUtils_sharedFileUtils, "(class) -> FileUtils");
    function(L, "fullPathForFilename", w_FileUtils_fullPathForFilename, "(self, name: string) -> string");
    function(L, "isFileExist", w_FileUtils_isFileExist, "(self, path: string) -> boolean");
    function(L, "getWritablePath", w_FileUtils_getWritablePath, "(self) -> string");
    endClass(L);
}

} // namespace lua
} // namespace engine
