#include "GCommon/GTextInput.h"

#include "GCommon/GSpriteHelpers.h"
#include "GCommon/WidgetScript.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/scene/Scene.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace VELD {

using engine::Point;

namespace text_input {

namespace {

// The mask keeps the top two bits: 0xA9 gives 0x80, a continuation byte, while the lead byte 0xC3
// gives 0xC0.
bool isContinuationByte(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

} // namespace

size_t countCharacters(const char* text, size_t length) {
    size_t count = 0;
    for (size_t i = 0; i < length; ++i)
        if (!isContinuationByte(static_cast<unsigned char>(text[i])))
            ++count;
    return count;
}

bool endsWithMark(const std::string& text) {
    return !text.empty() && text.back() == kCursorMark;
}

size_t countWithoutMark(const std::string& text) {
    // Cannot wrap below zero, since a trailing mark has itself been counted as a character.
    return countCharacters(text) - (endsWithMark(text) ? 1 : 0);
}

// Steps back over continuation bytes to the lead byte. For the bytes 61 C3 A9, start goes from 2
// to 1 and the resize leaves 61.
void removeLastCharacter(std::string& text) {
    if (text.empty())
        return;
    size_t start = text.size() - 1;
    while (start > 0 && isContinuationByte(static_cast<unsigned char>(text[start])))
        --start;
    text.resize(start);
}

Insertion insert(std::string& stored, const char* text, size_t length, const Settings& settings) {
    const size_t limit = settings.limit;
    const size_t shown = countWithoutMark(stored);
    const size_t added = countCharacters(text, length);
    // The text after the insertion holds at most `limit` characters besides the mark, and a text
    // that already holds `limit` with the mark shown takes nothing more, not even nothing (after
    // getInputContext or setString while editing there is no mark). Differences, not sums: the
    // largest limit is size_t's largest value on a 32-bit processor.
    const size_t marks = endsWithMark(stored) ? 1 : 0;
    if (added > limit || shown > limit - added || marks > limit - shown)
        return Insertion::RefusedByLimit;
    if (length == 1 && text[0] == '\n' && !settings.multiLine)
        return Insertion::Return;
    if (settings.numberOnly)
        for (size_t i = 0; i < length; ++i)
            if (!((text[i] >= '0' && text[i] <= '9') || text[i] == kCursorMark))
                return Insertion::RefusedByNumber;
    if (endsWithMark(stored))
        stored.pop_back();
    stored.append(text, length);
    if (!(length > 0 && text[length - 1] == kCursorMark))
        stored += kCursorMark;
    if (settings.numberOnly)
        stored.erase(0, std::min(stored.find_first_not_of('0'), stored.size()));
    return Insertion::Inserted;
}

// Works on the character before the mark: "ab|" becomes "a|". The result ends with the mark even
// if the text had none before.
bool deleteBackward(std::string& stored) {
    if (stored.empty() || stored == std::string(1, kCursorMark))
        return false;
    if (endsWithMark(stored))
        stored.pop_back();
    removeLastCharacter(stored);
    stored += kCursorMark;
    return true;
}

} // namespace text_input

// Created on first use and kept until the program ends, so fields can hold a plain pointer to it.
GTxtInputDelegate* GTxtInputDelegate::sharedInst() {
    static GTxtInputDelegate instance;
    return &instance;
}

void GTxtInputDelegate::executeScript(int handler) {
    const WidgetEvents* events = widgetEvents();
    if (handler && events && events->textInputNotified)
        events->textInputNotified(handler);
}

namespace {

engine::TextAlignment alignmentOf(int alignment) {
    if (alignment == 1)
        return engine::TextAlignment::Center;
    if (alignment == 2)
        return engine::TextAlignment::Right;
    return engine::TextAlignment::Left;
}

std::string stars(size_t count) {
    return std::string(count, '*');
}

// A distance in whole units, truncated toward zero; NaN counts as none, and a huge one is kept
// huge without overflowing the integer.
int wholeUnits(float distance) {
    // Infinity and NaN are sorted out first and the rest clamped, because casting a float outside
    // int's range is undefined. Truncation makes both 5.9 and -5.9 count as 5.
    if (!std::isfinite(distance))
        return std::isnan(distance) ? 0 : INT_MAX;
    return std::abs(static_cast<int>(std::clamp(distance, -1e9f, 1e9f)));
}

} // namespace

GTextInput* GTextInput::create(const char* placeholder, const engine::Size& dimensions, int alignment,
                               const char* fontName, float fontSize) {
    GTextInput* field = engine::createAutoreleased<GTextInput>(
        placeholder ? placeholder : "", dimensions, alignmentOf(alignment), fontName ? fontName : "", fontSize);
    if (field) {
        // The base class's version is named on purpose: it empties the label without the
        // override's log line and without touching m_stored.
        field->engine::TextField::setString("");
        // The content size is what getRect measures, so it decides where touches hit.
        field->setContentSize(dimensions);
    }
    return field;
}

GTextInput::GTextInput(const std::string& placeholder, const engine::Size& dimensions, engine::TextAlignment alignment,
                       const std::string& fontName, float fontSize)
    : engine::TextField(placeholder, fontName, fontSize, dimensions, alignment) {}

bool GTextInput::init() {
    if (!engine::TextField::init())
        return false;
    ignoreAnchorPointForPosition(false);
    setAnchorPoint({0, 0});
    m_imeDelegate = GTxtInputDelegate::sharedInst();
    return true;
}

void GTextInput::setIMEDelegate(GTxtInputDelegate* delegate) {
    if (delegate)
        m_imeDelegate = delegate;
}

// Each call adds one more sprite; earlier ones stay.
void GTextInput::addBkImg(const char* file, bool fit) {
    int err = 0;
    engine::Sprite* image = createSprite(file, err);
    if (!image)
        return;
    const engine::Size& dimensions = getDimensions();
    image->setPosition(dimensions.width / 2, dimensions.height / 2);
    // Half the image's own size puts its lower-left corner on the field's: a 200 x 40 image sits
    // at (100, 20).
    if (fit) {
        const engine::Size size = image->getContentSize();
        image->setPosition(size.width / 2, size.height / 2);
        setDimensions(size);
        setContentSize(size);
    }
    addChild(image, -9);
}

// The layer takes the field's size at the time of the call. An image fitted afterwards resizes the
// field but not this layer, so fit the image first.
void GTextInput::setBkColor(const engine::Color4B& color) {
    const engine::Size& dimensions = getDimensions();
    addChild(engine::LayerColor::create(color, dimensions.width, dimensions.height), -10);
}

std::string GTextInput::getInputContext(bool clear) {
    std::string context = m_stored;
    if (clear)
        m_stored.clear();
    return context;
}

void GTextInput::setString(const std::string& text) {
    // A password field's text reaches the log as the stars it shows, never in the clear.
    engine::log("GTextInput::setString %s",
                m_password ? stars(text_input::countCharacters(text)).c_str() : text.c_str());
    m_stored = text;
    show(m_password ? stars(text_input::countCharacters(text)) : text);
}

void GTextInput::ccIsShowKeyBoard(bool show) {
    engine::Director::sharedDirector()->getOpenGLView()->setIMEKeyboardState(show);
}

engine::Rect GTextInput::rect() const {
    return getRect(this);
}

bool GTextInput::isContainerTouch(engine::Touch* touch) const {
    const Point location = touch->getLocation();
    return isTouchItem(this, location.x, location.y);
}

void GTextInput::onEnter() {
    std::fputs("enter input\n", stdout);
    engine::Director::sharedDirector()->getTouchDispatcher()->addTargetedDelegate(this, kTouchPriority, false);
    setDelegate(this);
    engine::TextField::onEnter();
}

void GTextInput::onExit() {
    engine::Director::sharedDirector()->getTouchDispatcher()->removeDelegate(this);
    // Shows the last edits now instead of leaving them to a scheduled pass; show also cancels that
    // pass.
    if (m_showPending)
        showStored();
    engine::TextField::onExit();
}

// Returning true claims the touch, so that touchEnded follows; an inactive field lets it go.
// Outside the field the inactive handler is called whether or not the field was being edited.
bool GTextInput::touchBegan(engine::Touch* touch, engine::Event*) {
    const bool hit = isContainerTouch(touch);
    if (hit) {
        m_touchDown = touch->getLocation();
        std::fputs("click in rect\n", stdout);
        return m_active;
    }
    // Done before the handler runs, so a script reading the text there finds no cursor mark in it.
    if (text_input::endsWithMark(m_stored)) {
        m_stored.pop_back();
        showStored();
    }
    engine::Retained keep(this); // the handler may release the field
    notify(m_inactiveHandler);
    detachWithIME();
    return false;
}

void GTextInput::touchEnded(engine::Touch* touch, engine::Event*) {
    const Point end = touch->getLocation();
    // Truncated distances are compared, so a move of 5.9 units still counts as a tap and one of 6
    // does not.
    if (wholeUnits(end.x - m_touchDown.x) > kTapTolerance || wholeUnits(end.y - m_touchDown.y) > kTapTolerance) {
        m_touchDown = {-1, -1};
        return;
    }
    if (!isContainerTouch(touch)) {
        detachWithIME();
        return;
    }
    if (!text_input::endsWithMark(m_stored))
        m_stored += text_input::kCursorMark;
    // In normal mode the mark shows with the next edit.
    if (m_password)
        showStored();
    engine::Retained keep(this);
    notify(m_activeHandler);
    // Read after the handler on purpose: a handler that calls setActive(false) keeps the keyboard
    // from being attached.
    if (m_active)
        attachWithIME();
}

// True reports the edit as taken, so the text field does not insert the text a second time.
bool GTextInput::onTextFieldInsertText(engine::TextField*, const char* text, size_t length) {
    insertText(text, length);
    return true;
}

bool GTextInput::onTextFieldDeleteBackward(engine::TextField*, const char*, size_t) {
    deleteBackward();
    return true;
}

void GTextInput::insertText(const char* text, size_t length) {
    // The text up to a zero byte, so that the line never reads past what was given; a password
    // field's as stars.
    std::string inserted(text, length);
    if (m_password)
        inserted = stars(text_input::countCharacters(inserted));
    // The length is capped because %d expects an int, which a size_t may exceed.
    engine::log("GTextInput::onTextFieldInsertText %s %d", inserted.c_str(),
                static_cast<int>(std::min<size_t>(length, INT_MAX)));
    switch (text_input::insert(m_stored, text, length, m_settings)) {
    case text_input::Insertion::Inserted:
        showStoredLater();
        break;
    case text_input::Insertion::RefusedByLimit:
        std::fputs("#TICK: on input word Limit\n", stdout);
        break;
    case text_input::Insertion::Return:
        detachWithIME();
        break;
    case text_input::Insertion::RefusedByNumber:
        break;
    }
}

void GTextInput::deleteBackward() {
    if (text_input::deleteBackward(m_stored))
        showStoredLater();
}

// In password mode the mark is left out of the star count and added back as itself: "ab|" shows as
// "**|".
void GTextInput::showStored() {
    if (!m_password) {
        show(m_stored);
        return;
    }
    const bool marked = text_input::endsWithMark(m_stored);
    show(stars(text_input::countWithoutMark(m_stored)) + (marked ? "|" : ""));
}

// The first edit schedules a pass, and later ones before it only change m_stored, so the pass
// shows the newest text once. Off stage no pass would come, hence the direct call.
void GTextInput::showStoredLater() {
    if (!isRunning()) {
        showStored();
        return;
    }
    if (!m_showPending) {
        m_showPending = true;
        schedule(engine::schedule_selector(&GTextInput::showPending));
    }
}

// Runs once per request, since show unschedules it.
void GTextInput::showPending(float) {
    showStored();
}

// Every update of the label after creation passes here, so a waiting pass is dropped as soon as
// something newer is shown. The base class must be named below: the override would call show again
// without end and store the stars as the text.
void GTextInput::show(const std::string& text) {
    if (m_showPending) {
        m_showPending = false;
        unschedule(engine::schedule_selector(&GTextInput::showPending));
    }
    engine::TextField::setString(text);
}

void GTextInput::notify(int handler) {
    if (m_imeDelegate && handler)
        m_imeDelegate->executeScript(handler);
}

} // namespace VELD
