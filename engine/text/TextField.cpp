/*
 * Keeps the typed text apart from what the label draws, which is the placeholder while nothing is
 * typed. Keyboard input is offered to the delegate first, and what it leaves is applied through
 * setString, which redraws the label. Attaching raises the platform keyboard and detaching lowers
 * it.
 */
#include "engine/text/TextField.h"

#include "engine/base/GLView.h"

namespace engine {

TextField* TextField::create(const std::string& placeholder, const std::string& fontName, float fontSize) {
    return create(placeholder, Size(), TextAlignment::Left, fontName, fontSize);
}

TextField* TextField::create(const std::string& placeholder, const Size& dimensions, TextAlignment alignment,
                             const std::string& fontName, float fontSize) {
    TextField* field = createAutoreleased<TextField>(placeholder, fontName, fontSize, dimensions, alignment);
    field->setString("");
    return field;
}

TextField::TextField(const std::string& placeholder, const std::string& fontName, float fontSize,
                     const Size& dimensions, TextAlignment alignment)
    : Label(fontName, fontSize, dimensions, alignment), m_placeholder(placeholder) {}

TextField::~TextField() {
    // The check leaves alone a keyboard that is up for another field.
    if (isAttachedWithIME())
        GLView::sharedOpenGLView()->setIMEKeyboardState(false);
}

void TextField::setString(const std::string& text) {
    m_inputText = text;
    Label::setString(m_inputText.empty() ? m_placeholder : m_inputText);
}

void TextField::setPlaceHolder(const std::string& placeholder) {
    m_placeholder = placeholder;
    if (m_inputText.empty())
        Label::setString(m_placeholder);
}

size_t TextField::getCharCount() const {
    size_t count = 0;
    // Bytes of the form 10xxxxxx continue a character and are skipped, so "é" (C3 A9) counts once.
    for (char c : m_inputText)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++count;
    return count;
}

bool TextField::canAttachWithIME() {
    return !m_delegate || !m_delegate->onTextFieldAttachWithIME(this);
}

void TextField::didAttachWithIME() {
    GLView::sharedOpenGLView()->setIMEKeyboardState(true);
}

bool TextField::canDetachWithIME() {
    return !m_delegate || !m_delegate->onTextFieldDetachWithIME(this);
}

void TextField::didDetachWithIME() {
    GLView::sharedOpenGLView()->setIMEKeyboardState(false);
}

void TextField::insertText(const char* text, size_t length) {
    if (m_delegate && m_delegate->onTextFieldInsertText(this, text, length))
        return;
    std::string inserted(text, length);
    size_t lineFeed = inserted.find('\n');
    // "ab\ncd" inserts "ab", drops "cd" and detaches; a leading line feed only detaches. Without a
    // line feed, find gives npos and the minimum keeps the whole text.
    if (lineFeed != 0) {
        inserted.resize(std::min(lineFeed, inserted.size()));
        setString(m_inputText + inserted);
    }
    if (lineFeed != std::string::npos)
        detachWithIME();
}

void TextField::deleteBackward() {
    if (m_inputText.empty())
        return;
    // Steps back over continuation bytes to the character's first byte: in "aé" (61 C3 A9) start
    // goes from 2 to 1, leaving "a".
    size_t start = m_inputText.size() - 1;
    while (start > 0 && (static_cast<unsigned char>(m_inputText[start]) & 0xC0) == 0x80)
        --start;
    if (m_delegate &&
        m_delegate->onTextFieldDeleteBackward(this, m_inputText.data() + start, m_inputText.size() - start))
        return;
    setString(m_inputText.substr(0, start));
}

} // namespace engine
