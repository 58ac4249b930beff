/*
 * Routes text input to at most one attached delegate and drops it when there is none. Delegates
 * attach and detach through the shared dispatcher, which asks for their consent first and notifies
 * them after the change.
 */
#include "engine/text/IMEDispatcher.h"

namespace engine {

IMEDispatcher* IMEDispatcher::sharedDispatcher() {
    // Never deleted, so a delegate destroyed late in the process can still reach it.
    static IMEDispatcher* dispatcher = new IMEDispatcher;
    return dispatcher;
}

IMEDelegate::~IMEDelegate() {
    IMEDispatcher* dispatcher = IMEDispatcher::sharedDispatcher();
    if (dispatcher->m_attached == this)
        dispatcher->m_attached = nullptr; // no notification: the object is half destroyed
}

bool IMEDelegate::attachWithIME() {
    return IMEDispatcher::sharedDispatcher()->attach(this);
}

bool IMEDelegate::detachWithIME() {
    return IMEDispatcher::sharedDispatcher()->detach(this);
}

bool IMEDelegate::isAttachedWithIME() const {
    return IMEDispatcher::sharedDispatcher()->getAttachedDelegate() == this;
}

bool IMEDispatcher::attach(IMEDelegate* delegate) {
    if (!delegate)
        return false;
    if (delegate == m_attached)
        return true;
    // Both sides are asked before anything changes, so a refusal leaves the current delegate
    // attached.
    if ((m_attached && !m_attached->canDetachWithIME()) || !delegate->canAttachWithIME())
        return false;
    if (IMEDelegate* previous = m_attached) {
        // Cleared before the notification, so the previous delegate already sees itself as
        // detached inside it.
        m_attached = nullptr;
        previous->didDetachWithIME();
    }
    m_attached = delegate;
    delegate->didAttachWithIME();
    return true;
}

bool IMEDispatcher::detach(IMEDelegate* delegate) {
    if (!delegate || delegate != m_attached || !delegate->canDetachWithIME())
        return false;
    m_attached = nullptr;
    delegate->didDetachWithIME();
    return true;
}

void IMEDispatcher::dispatchInsertText(const char* text, size_t length) {
    if (m_attached && text)
        m_attached->insertText(text, length);
}

void IMEDispatcher::dispatchDeleteBackward() {
    if (m_attached)
        m_attached->deleteBackward();
}

} // namespace engine
