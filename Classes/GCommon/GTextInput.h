// The one-line (or multi-line) text editor scripts place on screen: a text field that keeps its own
// text, shows a cursor mark "|" at its end while it is edited, and can limit the characters, take
// digits only, or show stars for a password. A tap inside an active field starts editing and calls
// the active handler; any touch outside ends it and calls the inactive handler. GTxtInputDelegate
// calls those handlers.
#pragma once

#include "engine/input/TouchDispatcher.h"
#include "engine/text/TextField.h"

#include <cstddef>
#include <string>

namespace VELD {

// Calls a text input's handlers with the number 0 (nothing for handler 0 or without a script engine).
class GTxtInputDelegate {
public:
    static GTxtInputDelegate* sharedInst();
    void executeScript(int handler);
};

// The editing rules on a stored text, without the field around it. A character is a UTF-8 code
// point, counted by the bytes that are not continuation bytes (10xxxxxx).
namespace text_input {

constexpr char kCursorMark = '|';

size_t countCharacters(const char* text, size_t length);
inline size_t countCharacters(const std::string& text) {
    return countCharacters(text.data(), text.size());
}
bool endsWithMark(const std::string& text);
// The characters of the text, its trailing cursor mark not counted.
size_t countWithoutMark(const std::string& text);
// Removes the last character (its lead byte and the continuation bytes after it).
void removeLastCharacter(std::string& text);

struct Settings {
    unsigned limit = 1024;
    bool multiLine = false;
    bool numberOnly = false;
};

enum class Insertion {
    Inserted,
    RefusedByLimit,  // "#TICK: on input word Limit"
    RefusedByNumber, // a byte that is neither a digit nor the mark, in number-only mode
    Return,          // a lone line feed in single-line mode: the field detaches
};
// Inserts as the field does on an input-method insertion: the stored text then ends with the mark.
Insertion insert(std::string& stored, const char* text, size_t length, const Settings& settings);
// Deletes backward as the field does; false when there was nothing to delete (an empty text or the
// mark alone), and the text is unchanged then.
bool deleteBackward(std::string& stored);

} // namespace text_input

class GTextInput : public engine::TextField, public engine::TextFieldDelegate, public engine::TouchDelegate {
public:
    // Touches reach the field before the menus (-128), and go on to them.
    static constexpr int kTouchPriority = -168;
    // A tap may move this much (whole units, each axis) between touch down and touch up.
    static constexpr int kTapTolerance = 5;

    // The field's lower-left corner is its position. nullptr when it cannot be made.
    static GTextInput* create(const char* placeholder, const engine::Size& dimensions, int alignment,
                              const char* fontName, float fontSize);
    GTextInput(const std::string& placeholder, const engine::Size& dimensions, engine::TextAlignment alignment,
               const std::string& fontName, float fontSize);
    bool init() override;

    void setIMEDelegate(GTxtInputDelegate* delegate);
    // A sprite of the image (found as createSprite finds it) below the text; fit makes the field
    // the image's size. Nothing happens when the image cannot be found.
    void addBkImg(const char* file, bool fit);
    // A colour layer of the field's box below the text (and below a background image).
    void setBkColor(const engine::Color4B& color);

    void setLimit(unsigned limit) { m_settings.limit = limit; }
    unsigned getLimit() const { return m_settings.limit; }
    void setMultiLine(bool multiLine) { m_settings.multiLine = multiLine; }
    void setIsLimitNumber(bool numberOnly) { m_settings.numberOnly = numberOnly; }
    void setPwd(bool password) { m_password = password; }
    bool getPwd() const { return m_password; }
    void setActive(bool active) { m_active = active; }
    bool isActive() const { return m_active; }
    void regActive(int handler) { m_activeHandler = handler; }
    void regUnActive(int handler) { m_inactiveHandler = handler; }

    // The stored text (cursor mark included); clear empties it afterwards (the label keeps showing it).
    std::string getInputContext(bool clear);
    // Replaces the stored text (without a mark) and shows it, whatever the field is doing.
    void setString(const std::string& text) override;
    const std::string& getString() const override { return m_stored; }
    // What the label shows (the placeholder while that is empty).
    const std::string& getShownText() const { return engine::Label::getString(); }
    void ccIsShowKeyBoard(bool show);

    // GL coordinates; the edges count.
    bool isContainerTouch(engine::Touch* touch) const;
    engine::Rect rect() const;

    void onEnter() override;
    void onExit() override;
    bool touchBegan(engine::Touch* touch, engine::Event* event) override;
    void touchEnded(engine::Touch* touch, engine::Event* event) override;

    // The field takes over every input-method edit: the text field's own insertion and deletion
    // never run, and the notifications lead here too.
    void insertText(const char* text, size_t length) override;
    void deleteBackward() override;
    bool onTextFieldInsertText(engine::TextField* field, const char* text, size_t length) override;
    bool onTextFieldDeleteBackward(engine::TextField* field, const char* deleted, size_t length) override;

private:
    // The label shows the stored text, or as many stars as it has characters (and the mark while
    // the stored text has one) in password mode.
    void showStored();
    // The same, once in this frame's scheduler pass while on stage (input-method edits may come
    // many to a frame, and laying a long text out costs far more than the edit).
    void showStoredLater();
    void showPending(float dt);
    void show(const std::string& text);
    void notify(int handler);

    GTxtInputDelegate* m_imeDelegate = nullptr;
    text_input::Settings m_settings;
    std::string m_stored;
    engine::Point m_touchDown{-1, -1};
    bool m_password = false;
    bool m_active = true;
    bool m_showPending = false;
    int m_activeHandler = 0;
    int m_inactiveHandler = 0;
};

} // namespace VELD
