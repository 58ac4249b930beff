/*
 * Passes display queries through to the shared engine director, and keeps the list of script tick
 * handlers that a pass calls once their interval has elapsed. Registering adds or updates a handle
 * and unregistering marks one; tickHandle does the calling and, after its loop, the deleting, so
 * handlers may change the list while it is walked. The two activation handlers sit outside that
 * list. Tick and activation calls both leave through callHandler, which drops them until setEvents
 * has installed a callback.
 */
#include "script/DirectorExt.h"

#include "clock/Clock.h"

#include "engine/base/Director.h"
#include "engine/scene/Scene.h"

namespace VELD {

std::vector<strucHandle*> DirectorExt::m_scriptHandle;
std::vector<strucHandle*> DirectorExt::m_released;
bool DirectorExt::m_inTickPass = false;
bool DirectorExt::m_listReleased = false;
int DirectorExt::_on_active_handler = 0;
int DirectorExt::_un_active_handler = 0;
DirectorExtEvents DirectorExt::m_events = {};

engine::Scene* DirectorExt::getMainScene() {
    return engine::Director::sharedDirector()->getRunningScene();
}

void DirectorExt::getWinSize(engine::Size& out) {
    out = engine::Director::sharedDirector()->getWinSize();
}

void DirectorExt::getScreenSize(engine::Size& out) {
    engine::GLView* view = engine::Director::sharedDirector()->getOpenGLView();
    // Without a GL view the result is a default-constructed Size.
    out = view ? view->getFrameSize() : engine::Size();
}

float DirectorExt::getScaleFactor() {
    return engine::Director::sharedDirector()->getContentScaleFactor();
}

void DirectorExt::setScaleFactor(float factor) {
    engine::Director::sharedDirector()->setContentScaleFactor(factor);
}

engine::Director* DirectorExt::getDirector() {
    return engine::Director::sharedDirector();
}

void DirectorExt::callHandler(int handler) {
    if (handler != 0 && m_events.handlerDue)
        m_events.handlerDue(handler);
}

void DirectorExt::registerTickHandle(int handler, unsigned intervalMs) {
    for (strucHandle* handle : m_scriptHandle) {
        if (handle->handler == handler) {
            // lastTick is kept, so the new interval counts from the last call: last called at
            // 1000, a change from 500 to 200 makes the handle due at 1200.
            handle->interval = intervalMs;
            return;
        }
    }
    strucHandle* handle = new strucHandle;
    handle->interval = intervalMs;
    handle->handler = handler;
    m_scriptHandle.push_back(handle);
}

void DirectorExt::unregisterTickHandle(int handler) {
    for (strucHandle* handle : m_scriptHandle) {
        if (handle->handler == handler) {
            // Erasing here would shift the list under a running pass: if the handler at index 0
            // erased its own handle, the next one would move to 0 and be skipped.
            handle->removed = true;
            return;
        }
    }
}

void DirectorExt::tickHandle() {
    if (m_inTickPass)
        return; // a handler cannot start a pass inside a pass
    m_inTickPass = true;
    const unsigned now = static_cast<unsigned>(getSysTick());
    // By index: handlers may append handles, which this pass then visits too.
    for (size_t i = 0; i < m_scriptHandle.size(); ++i) {
        strucHandle* handle = m_scriptHandle[i];
        // Unsigned subtraction survives a wrap of the tick count: from 0xFFFFFFF0 to 0x10 it gives
        // 0x20, or 32 ms.
        if (now - static_cast<unsigned>(handle->lastTick) >= handle->interval) {
            handle->lastTick = static_cast<int>(now);
            callHandler(handle->handler);
        }
        if (m_listReleased) {
            // releaseRes emptied the list; go on with whatever was registered after it.
            m_listReleased = false;
            // The loop's ++i wraps this to 0, the first handle registered since the release.
            i = static_cast<size_t>(-1);
        }
    }
    m_inTickPass = false;

    for (auto it = m_scriptHandle.begin(); it != m_scriptHandle.end(); ++it) {
        if ((*it)->removed) {
            delete *it;
            m_scriptHandle.erase(it);
            // The erase has invalidated the iterator, so the loop must end here.
            break;
        }
    }
    for (strucHandle* handle : m_released)
        delete handle;
    m_released.clear();
}

void DirectorExt::releaseRes() {
    if (m_inTickPass) {
        m_released.insert(m_released.end(), m_scriptHandle.begin(), m_scriptHandle.end());
        m_scriptHandle.clear();
        m_listReleased = true;
        return;
    }
    for (strucHandle* handle : m_scriptHandle)
        delete handle;
    m_scriptHandle.clear();
}

void DirectorExt::onActive() {
    callHandler(_on_active_handler);
}

void DirectorExt::unActive() {
    callHandler(_un_active_handler);
}

} // namespace VELD
