// A text field: a label that shows a placeholder while its text is empty and edits its text
// through the input method while attached. A delegate may refuse attaching or detaching and may
// take over insertion and deletion.
#pragma once

#include "engine/text/IMEDispatcher.h"
#include "engine/text/Label.h"

namespace engine {

class TextField;

class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    // True refuses: the field stays detached (or attached).
    virtual bool onTextFieldAttachWithIME(TextField*) { return false; }
    virtual bool onTextFieldDetachWithIME(TextField*) { return false; }
    // True means the delegate handled it: the field itself inserts or deletes nothing.
    virtual bool onTextFieldInsertText(TextField*, const char* text, size_t length) {
        (void)text, (void)length;
        return false;
    }
    // `deleted` is the last character (its bytes) that the field would remove.
    virtual bool onTextFieldDeleteBackward(TextField*, const char* deleted, size_t length) {
        (void)deleted, (void)length;
        return false;
    }
};

class TextField : public Label, public IMEDelegate {
public:
    static TextField* create(const std::string& placeholder, const std::string& fontName, float fontSize);
    static TextField* create(const std::string& placeholder, const Size& dimensions, TextAlignment alignment,
                             const std::string& fontName, float fontSize);
    TextField(const std::string& placeholder, const std::string& fontName, float fontSize, const Size& dimensions,
              TextAlignment alignment);
    ~TextField() override;

    // The text (at most kMaxTextBytes, like a label's); the label shows the placeholder while it
    // is empty.
    void setString(const std::string& text) override;
    const std::string& getString() const override { return m_inputText; }
    void setPlaceHolder(const std::string& placeholder);
    const std::string& getPlaceHolder() const { return m_placeholder; }
    // UTF-8 characters of the text.
    size_t getCharCount() const;

    void setDelegate(TextFieldDelegate* delegate) { m_delegate = delegate; }
    TextFieldDelegate* getDelegate() const { return m_delegate; }

    bool canAttachWithIME() override;
    void didAttachWithIME() override;
    bool canDetachWithIME() override;
    void didDetachWithIME() override;
    // Inserts the text up to a line feed (what passes kMaxTextBytes is cut); a line feed (the
    // keyboard's return key) then detaches.
    void insertText(const char* text, size_t length) override;
    // Removes the last UTF-8 character.
    void deleteBackward() override;

private:
    std::string m_inputText;
    std::string m_placeholder;
    TextFieldDelegate* m_delegate = nullptr;
};

} // namespace engine
