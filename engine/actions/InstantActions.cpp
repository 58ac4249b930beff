/*
 * Both actions do their work in update() whatever the progress, and nothing when no run is active.
 */
#include "engine/actions/InstantActions.h"

#include "engine/base/ScriptEngine.h"
#include "engine/scene/Node.h"

namespace engine {

CallFunc* CallFunc::create(Function function) {
    return newAutoreleased<CallFunc>(std::move(function), 0);
}

CallFunc* CallFunc::createWithScriptHandler(int handler) {
    return newAutoreleased<CallFunc>(Function(), handler);
}

CallFunc::~CallFunc() {
    // Handler 0 stands for no script function, as create() passes it.
    if (m_scriptHandler)
        if (ScriptEngine* engine = scriptEngine())
            engine->releaseScriptHandler(m_scriptHandler);
}

void CallFunc::update(float) {
    if (!m_target)
        return;
    if (m_function)
        m_function(m_target);
    else if (m_scriptHandler)
        if (ScriptEngine* engine = scriptEngine())
            engine->executeCallFunc(m_target, m_scriptHandler);
}

RemoveSelf* RemoveSelf::create(bool cleanup) {
    return newAutoreleased<RemoveSelf>(cleanup);
}

void RemoveSelf::update(float) {
    // With cleanup this can stop the very action that is running, so nothing after the call may
    // rely on m_target.
    if (m_target)
        m_target->removeFromParentAndCleanup(m_cleanup);
}

} // namespace engine
