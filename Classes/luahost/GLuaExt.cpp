#include "luahost/GLuaExt.h"

#include "engine/base/Log.h"
#include "engine/files/FileUtils.h"
#include "engine/lua/LuaEngine.h"

#include <string>

namespace VELD {

void GLuaExt::initLuaEngine() {
    engine::ScriptEngineManager::sharedManager()->setScriptEngine(new engine::LuaEngine);
}

void GLuaExt::releaseLuaEngine() {
    engine::ScriptEngineManager::sharedManager()->removeScriptEngine();
    engine::ScriptEngineManager::purgeSharedManager();
}

engine::LuaEngine* GLuaExt::getLuaEngine() {
    return engine::LuaEngine::installed();
}

lua_State* GLuaExt::getLuaState() {
    engine::LuaEngine* luaEngine = getLuaEngine();
    return luaEngine ? luaEngine->callState() : nullptr;
}

int GLuaExt::executeLuaString(const char* code, const char* fileName) {
    if (!code)
        return 0;
    if (engine::LuaEngine* luaEngine = getLuaEngine())
        luaEngine->executeString(code, fileName);
    return 1;
}

int GLuaExt::executeLuaFile(const char* path) {
    std::string text;
    if (path && engine::FileUtils::sharedFileUtils()->getFileData(path, text))
        executeLuaString(text.c_str(), path);
    return 1;
}

bool GLuaExt::executeLoggedString(const char* code, const char* fileName) {
    engine::LuaEngine* luaEngine = getLuaEngine();
    if (!luaEngine || !code)
        return false;
    std::string error;
    if (luaEngine->runString(code, &error, fileName) == 0)
        return true;
    engine::log("[LUA ERROR] %s", error.c_str());
    return false;
}

bool GLuaExt::getLuaFuncRef(unsigned handler) {
    engine::LuaEngine* luaEngine = getLuaEngine();
    return luaEngine && luaEngine->pushFunctionByHandler(static_cast<int>(handler));
}

int GLuaExt::callHandler(int handler, int argumentCount) {
    engine::LuaEngine* luaEngine = getLuaEngine();
    if (!luaEngine)
        return 0;
    return luaEngine->executeFunctionByHandler(handler, argumentCount);
}

} // namespace VELD
