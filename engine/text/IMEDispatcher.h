// The input method: at most one delegate (a text field) is attached at a time and receives the
// text the platform's keyboard inserts and its delete-backward key. GL thread only.
#pragma once

#include <cstddef>

namespace engine {

class IMEDelegate {
public:
    virtual ~IMEDelegate();

    // Attaches this delegate (detaching the current one first); false when either refuses.
    bool attachWithIME();
    // False when this delegate is not attached or refuses.
    bool detachWithIME();
    bool isAttachedWithIME() const;

    virtual bool canAttachWithIME() { return false; }
    virtual void didAttachWithIME() {}
    virtual bool canDetachWithIME() { return false; }
    virtual void didDetachWithIME() {}
    virtual void insertText(const char* text, size_t length) = 0;
    virtual void deleteBackward() = 0;
};

class IMEDispatcher {
public:
    static IMEDispatcher* sharedDispatcher();

    // To the attached delegate, if there is one.
    void dispatchInsertText(const char* text, size_t length);
    void dispatchDeleteBackward();
    IMEDelegate* getAttachedDelegate() const { return m_attached; }

private:
    friend class IMEDelegate;
    IMEDispatcher() = default;
    bool attach(IMEDelegate* delegate);
    bool detach(IMEDelegate* delegate);

    IMEDelegate* m_attached = nullptr;
};

} // namespace engine
