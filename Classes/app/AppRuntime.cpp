#include "app/AppRuntime.h"

#include "GCommon/GImgAsyncLoader.h"
#include "app/AppDelegate.h"
#include "buffer/ProtoPack.h"
#include "buffer/xbuf.h"
#include "crypto/GCrypt.h"
#include "crypto/RC4Crypt.h"
#include "crypto/Wren_utils.h"
#include "files/FileHelpers.h"
#include "files/Wren_file_utils.h"
#include "luahost/GLuaExt.h"
#include "net/GSession.h"
#include "platform/xml/Xml_lua.h"
#include "richtext/GAnalyse.h"
#include "script/DirectorExt.h"
#include "script/GameLoader.h"
#include "script/Registration.h"
#include "storage/GSQLiteExt.h"

#include "engine/base/Director.h"
#include "engine/services/HttpClient.h"
#include "engine/services/NotificationCenter.h"
#include "engine/services/SoundEngine.h"

namespace VELD {

namespace {
constexpr float kDesignWidth = 480;
constexpr float kDesignHeight = 320;

double g_startupPauseSeconds = 3;
ScriptHostExtension g_scriptHostExtension = nullptr;
AppDelegate* g_application = nullptr;
} // namespace

void appInit() {
    GSessionManager::initNetThread();
    GLuaExt::initLuaEngine();
    GSQLiteExt::initDB((getWritePath() + "client.db").c_str());
    registerScriptModules(GLuaExt::getLuaState());
    Wren_utils::sharedInst()->Wren_utils_set_delegate(GCrypt_rc4::sharedInst(RC4Crypt::rcKey));
    if (g_scriptHostExtension)
        g_scriptHostExtension(GLuaExt::getLuaState());
}

void appRelease() {
    GSessionManager::CleanUp();
    ProtoManager::CleanUp();
    XBufManager::CleanUp();
    GSQLiteExt::closeDB();
    DirectorExt::releaseRes();
    GImgAsyncLoader::releaseInst();
    SItemManager::releaseRes();
    engine::SoundEngine::end();
    GSessionManager::exitNetThread();
    // The other worker threads end too, before the process tears down what they read.
    GameLoader::sharedGameLoader()->stopLoaderThread();
    Wren_file_utils::sharedInst()->stopIOThreads();
    engine::HttpClient::getInstance()->stopWorker();
    closeXmlModule(GLuaExt::getLuaState());
    // Last: every native object that may hold script handlers is gone by now.
    GLuaExt::releaseLuaEngine();
}

void onSurfaceCreated(int width, int height) {
    engine::Director* director = engine::Director::sharedDirector();
    if (!director->getOpenGLView()) {
        engine::GLView* view = engine::GLView::sharedOpenGLView();
        view->setFrameSize(static_cast<float>(width), static_cast<float>(height));
        view->setDesignResolutionSize(kDesignWidth, kDesignHeight);
        g_application = new AppDelegate;
        g_application->run();
        return;
    }
    // A recreated GL context: the runtime keeps running. The renderer makes its primitives, state
    // cache and shaders again; it restores the textures itself before it next draws.
    if (engine::Renderer* renderer = director->getRenderer()) {
        renderer->reinitPrimitives();
        renderer->invalidateStateCache();
        renderer->reloadDefaultShaders();
    }
    engine::NotificationCenter::sharedNotificationCenter()->postNotification("event_come_to_foreground", nullptr);
    director->setGLDefaults();
}

void onFrame() {
    engine::Director::sharedDirector()->mainLoop();
}

void onEnterBackground() {
    if (g_application)
        g_application->applicationDidEnterBackground();
}

void onEnterForeground() {
    if (g_application)
        g_application->applicationWillEnterForeground();
}

void destroyApplication() {
    // The scene leaves the stage first, while scripts can still hear their exit events.
    engine::Director::sharedDirector()->purgeDirector();
    delete g_application;
    g_application = nullptr;
}

void restartApplication(int width, int height) {
    destroyApplication();
    engine::Director::sharedDirector()->restart();
    onSurfaceCreated(width, height);
}

void setStartupPauseSeconds(double seconds) {
    g_startupPauseSeconds = seconds;
}

double getStartupPauseSeconds() {
    return g_startupPauseSeconds;
}

void setScriptHostExtension(ScriptHostExtension extension) {
    g_scriptHostExtension = extension;
}

} // namespace VELD
