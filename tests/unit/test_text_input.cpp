// GTextInput: the counting, insertion and deletion rules on their own, then the field driven by
// touches and the input method, with a stand-in for its script handlers.
#include "GCommon/GTextInput.h"
#include "GCommon/WidgetScript.h"
#include "TestSupport.h"
#include "ViewTestSupport.h"
#include "images/Fixtures.h"

#include "engine/files/FileUtils.h"
#include "engine/text/IMEDispatcher.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using VELD::GTextInput;
namespace text_input = VELD::text_input;
using Insertion = text_input::Insertion;

// A character is counted at each byte that is not a UTF-8 continuation byte (10xxxxxx), with no
// check that the sequence is complete or valid: two lone \x80 bytes give 0, while \xFF\xFE gives
// 2. The mark is an ordinary character here, so "a|" counts 2. The row with a zero byte needs its
// explicit length, since building it from the literal alone would stop after the a.
TEST(TextInputRules, CountsCharactersByTheirLeadBytes) {
    const struct {
        std::string text;
        size_t characters;
    } cases[] = {
        {"", 0},
        {"abc", 3},
        {"a|", 2},
        {"\xC3\xA9", 1},
        {"\xE6\x97\xA5\xE6\x9C\xAC", 2},
        {"\x80\x80", 0},
        {"\xC3", 1}, // a lead byte whose continuation is missing
        {"\xFF\xFE", 2},
        {std::string("a\0b", 3), 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text_input::countCharacters(c.text), c.characters) << c.text;
    EXPECT_EQ(text_input::countWithoutMark("ab|"), 2u);
    EXPECT_EQ(text_input::countWithoutMark("ab"), 2u);
}

TEST(TextInputRules, InsertionTable) {
    const struct {
        const char* what;
        std::string stored;
        std::string inserted;
        unsigned limit;
        bool multiLine, numberOnly;
        Insertion result;
        std::string after;
    } cases[] = {
        {"fits the limit", "ab|", "c", 3, false, false, Insertion::Inserted, "abc|"},
        {"one too many", "ab|", "cd", 3, false, false, Insertion::RefusedByLimit, "ab|"},
        {"at the limit", "abc|", "d", 3, false, false, Insertion::RefusedByLimit, "abc|"},
        {"the return key at the limit", "abc|", "\n", 3, false, false, Insertion::RefusedByLimit, "abc|"},
        {"the return key, one line", "ab|", "\n", 3, false, false, Insertion::Return, "ab|"},
        {"the return key, many lines", "ab|", "\n", 3, true, false, Insertion::Inserted, "ab\n|"},
        {"a two-byte character", "|", "\xC3\xA9", 1, false, false, Insertion::Inserted, "\xC3\xA9|"},
        {"a cut character counts once", "|", "\xE6\x97", 1, false, false, Insertion::Inserted, "\xE6\x97|"},
        {"limit 0 refuses while editing", "|", "a", 0, false, false, Insertion::RefusedByLimit, "|"},
        {"text ending with the mark", "a|", "b|", 5, false, false, Insertion::Inserted, "ab|"},
        {"without a mark the mark is added", "ab", "c", 3, false, false, Insertion::Inserted, "abc|"},
        {"without a mark none is counted", "abc", "d", 3, false, false, Insertion::RefusedByLimit, "abc"},
        {"empty, without a mark", "", "abcd", 3, false, false, Insertion::RefusedByLimit, ""},
        {"empty, up to the limit", "", "abc", 3, false, false, Insertion::Inserted, "abc|"},
        {"empty with limit 0", "", "a", 0, false, false, Insertion::RefusedByLimit, ""},
        {"digits: a zero alone", "|", "0", 5, false, true, Insertion::Inserted, "|"},
        {"digits: leading zeros go", "|", "07", 5, false, true, Insertion::Inserted, "7|"},
        {"digits: a mark passes", "1|", "2|", 5, false, true, Insertion::Inserted, "12|"},
        {"digits: a letter is refused", "5|", "5a", 5, false, true, Insertion::RefusedByNumber, "5|"},
        {"empty insertion", "a", "", 5, false, false, Insertion::Inserted, "a|"},
        {"the largest limit, with the mark", "ab|", "c", 4294967295u, false, false, Insertion::Inserted, "abc|"},
        {"the largest limit, without a mark", "ab", "c", 4294967295u, false, false, Insertion::Inserted, "abc|"},
        {"the largest limit, empty", "", "\xC3\xA9", 4294967295u, false, false, Insertion::Inserted, "\xC3\xA9|"},
    };
    for (const auto& c : cases) {
        std::string stored = c.stored;
        text_input::Settings settings{c.limit, c.multiLine, c.numberOnly};
        EXPECT_EQ(text_input::insert(stored, c.inserted.data(), c.inserted.size(), settings), c.result) << c.what;
        EXPECT_EQ(stored, c.after) << c.what;
    }
}

// The character before the mark is removed and the mark put back. In "a\xC3\xA9|" the walk back
// passes the continuation byte \xA9 and stops at the lead byte \xC3, leaving "a|". Text without a
// mark gains one when something was deleted, so "ab" becomes "a|", but a deletion that finds
// nothing returns false and adds no mark.
TEST(TextInputRules, DeletionTable) {
    const struct {
        std::string stored;
        bool deleted;
        std::string after;
    } cases[] = {
        {"", false, ""},      {"|", false, "|"},
        {"ab|", true, "a|"},  {"a\xC3\xA9|", true, "a|"}, // both bytes of the character go
        {"ab", true, "a|"},   {"\x80\x80|", true, "|"},   // continuation bytes alone: the walk stops at the start
        {"a\n|", true, "a|"},
    };
    for (const auto& c : cases) {
        std::string stored = c.stored;
        EXPECT_EQ(text_input::deleteBackward(stored), c.deleted) << c.stored;
        EXPECT_EQ(stored, c.after) << c.stored;
    }
}

// Stands in for the script handlers: records every call's handler number.
struct FakeHandlers {
    FakeHandlers() {
        // Set before the events are installed, because the callback below captures nothing and
        // reaches the recorder through current(). One recorder can be current at a time.
        current() = this;
        VELD::WidgetEvents events{};
        events.textInputNotified = [](int handler) {
            // The number is stored before onCall runs, so a hook that removes the field still
            // leaves the call on record.
            current()->calls.push_back(handler);
            if (current()->onCall)
                current()->onCall(handler);
        };
        VELD::setWidgetEvents(events);
    }
    ~FakeHandlers() { current() = nullptr; }
    static FakeHandlers*& current() {
        static FakeHandlers* handlers = nullptr;
        return handlers;
    }
    std::vector<int> calls;
    std::function<void(int)> onCall;
};

constexpr int kActive = 1;
constexpr int kInactive = 2;

// A 200 x 40 field at (100, 100) on stage, with both handlers.
GTextInput* fieldOnStage(test::Stage& stage) {
    // With its anchor at the lower left corner the box spans x 100 to 300 and y 100 to 140, so the
    // tests tap (150, 120) to hit it and (10, 10) to miss it.
    GTextInput* field = GTextInput::create("type here", {200, 40}, 0, "", 16);
    field->setPosition(100, 100);
    field->regActive(kActive);
    field->regUnActive(kInactive);
    stage.scene()->addChild(field);
    return field;
}

void tap(test::Stage& stage, float x, float y, float dx = 0, float dy = 0) {
    stage.began(x, y);
    stage.ended(x + dx, y + dy);
}

// The third argument, 1, selects centred text, and with the anchor at (0, 0) the position is also
// the origin of rect(). The placeholder lives in the label alone, which is why getString() is
// empty while getShownText() is not.
TEST(GTextInput, MadeAtItsLowerLeftCornerShowingThePlaceholder) {
    GTextInput* field = GTextInput::create("type here", {200, 40}, 1, "", 16);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->getAnchorPoint(), engine::Point(0, 0));
    EXPECT_EQ(field->getContentSize(), engine::Size(200, 40));
    EXPECT_EQ(field->getHorizontalAlignment(), engine::TextAlignment::Center);
    EXPECT_EQ(field->getShownText(), "type here");
    EXPECT_EQ(field->getString(), "");
    EXPECT_EQ(field->getLimit(), 1024u);
    field->setPosition(10, 20);
    EXPECT_EQ(field->rect(), engine::Rect(10, 20, 200, 40));
}

// The five units apply to each axis on its own: the accepted tap moves by (5, -5), about 7.07 in a
// straight line, while the rejected one moves 6 along x alone.
TEST(GTextInput, ATapWithinFiveUnitsStartsEditing) {
    test::Stage stage;
    FakeHandlers handlers;
    testing::internal::CaptureStdout();
    GTextInput* field = fieldOnStage(stage);
    tap(stage, 150, 120, 6, 0); // moved 6: a drag
    EXPECT_TRUE(handlers.calls.empty());
    EXPECT_FALSE(field->isAttachedWithIME());
    tap(stage, 150, 120, 5, -5);
    EXPECT_EQ(handlers.calls, std::vector<int>{kActive});
    EXPECT_TRUE(field->isAttachedWithIME());
    EXPECT_EQ(field->getString(), "|");
    EXPECT_EQ(field->getShownText(), "type here"); // normal mode shows the mark with the next edit
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "enter input\nclick in rect\nclick in rect\n");

    field->setActive(false); // an inactive field is not activated by a tap
    // Both leftovers of the earlier tap, the recorded call and the attachment, have to go first,
    // or the checks below would see them.
    handlers.calls.clear();
    field->detachWithIME();
    tap(stage, 150, 120);
    EXPECT_TRUE(handlers.calls.empty());
    EXPECT_FALSE(field->isAttachedWithIME());
}

// Claims and swallows every touch, at the priority of the engine's menus.
struct MenuLike : engine::TouchDelegate {
    MenuLike() { engine::Director::sharedDirector()->getTouchDispatcher()->addTargetedDelegate(this, -128, true); }
    ~MenuLike() override { engine::Director::sharedDirector()->getTouchDispatcher()->removeDelegate(this); }
    bool touchBegan(engine::Touch*, engine::Event*) override {
        ++began;
        return true;
    }
    int began = 0;
};

// Each half of the name has its own proof. If the field came after the swallowing menu, calls
// would stay empty; if the field swallowed what it claims, menu.began would be 1 and not 2.
TEST(GTextInput, TouchesReachTheFieldBeforeMenusAndGoOnToThem) {
    test::Stage stage;
    FakeHandlers handlers;
    fieldOnStage(stage);
    MenuLike menu;
    tap(stage, 150, 120); // claimed by the field, not swallowed
    tap(stage, 10, 10);
    EXPECT_EQ(menu.began, 2);
    EXPECT_EQ(handlers.calls, (std::vector<int>{kActive, kInactive}));
}

TEST(GTextInput, ATouchOutsideEndsEditingAndCallsTheInactiveHandlerEvenWhenNeverActive) {
    test::Stage stage;
    FakeHandlers handlers;
    GTextInput* field = fieldOnStage(stage);
    stage.began(10, 10);
    stage.ended(10, 10);
    EXPECT_EQ(handlers.calls, std::vector<int>{kInactive});

    handlers.calls.clear();
    tap(stage, 150, 120);
    // The tap left "|", so this makes "ab|". Ending the edit strips the mark and brings the label
    // up to date at once, with no frame run in between.
    field->insertText("ab", 2);
    tap(stage, 10, 10);
    EXPECT_EQ(handlers.calls, (std::vector<int>{kActive, kInactive}));
    EXPECT_EQ(field->getString(), "ab"); // the mark is gone
    EXPECT_EQ(field->getShownText(), "ab");
    EXPECT_FALSE(field->isAttachedWithIME());
}

TEST(GTextInput, InputMethodEditsReachOnlyTheField) {
    test::Stage stage;
    FakeHandlers handlers;
    test::LogCapture log;
    GTextInput* field = fieldOnStage(stage);
    field->setLimit(3);
    tap(stage, 150, 120);
    engine::IMEDispatcher* ime = engine::IMEDispatcher::sharedDispatcher();
    testing::internal::CaptureStdout();
    // The 4 is a length in bytes. All four characters, the line feed included, are weighed against
    // the limit of 3, so the whole insertion is refused and the text stays "|".
    ime->dispatchInsertText("ab\nc", 4); // the text field would have cut at the line feed
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "#TICK: on input word Limit\n");
    EXPECT_EQ(log.count("GTextInput::onTextFieldInsertText ab\nc 4"), 1u);
    ime->dispatchInsertText("ab", 2);
    ime->dispatchDeleteBackward();
    ime->dispatchInsertText("\xC3\xA9", 2);
    EXPECT_EQ(field->getString(), "a\xC3\xA9|");
    // The label follows once in the frame, however many edits came.
    EXPECT_EQ(field->getShownText(), "type here");
    stage.frames(1);
    EXPECT_EQ(field->getShownText(), "a\xC3\xA9|");
    // Two characters under a limit of 3 leave room, so this counts as Return and not as a refusal.
    // Detaching this way keeps the mark in the text, unlike a touch outside.
    ime->dispatchInsertText("\n", 1); // the return key closes the keyboard and inserts nothing
    EXPECT_FALSE(field->isAttachedWithIME());
    EXPECT_EQ(field->getString(), "a\xC3\xA9|");
}

TEST(GTextInput, TheLimitHoldsOnceTheMarkIsGone) {
    test::Stage stage;
    FakeHandlers handlers;
    GTextInput* field = fieldOnStage(stage);
    field->setLimit(3);
    tap(stage, 150, 120);
    EXPECT_EQ(field->getInputContext(true), "|"); // the mark goes with the text
    testing::internal::CaptureStdout();
    field->insertText("abcd", 4);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "#TICK: on input word Limit\n");
    EXPECT_EQ(field->getString(), "");
    field->insertText("abc", 3);
    EXPECT_EQ(field->getString(), "abc|");
    field->setString("ab"); // while editing: no mark
    testing::internal::CaptureStdout();
    field->insertText("cd", 2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "#TICK: on input word Limit\n");
    field->insertText("c", 1);
    EXPECT_EQ(field->getString(), "abc|");
}

TEST(GTextInput, PasswordModeShowsStars) {
    test::Stage stage;
    FakeHandlers handlers;
    test::LogCapture log;
    GTextInput* field = fieldOnStage(stage);
    field->setPwd(true);
    field->setString("hello");
    EXPECT_EQ(log.count("GTextInput::setString *****"), 1u); // a password is logged as its stars
    EXPECT_EQ(field->getShownText(), "*****");
    EXPECT_EQ(field->getString(), "hello");

    field->setString("ab");
    // Password mode refreshes the label as editing starts, so the mark is visible without a frame.
    // The mark itself gets no star.
    tap(stage, 150, 120);
    EXPECT_EQ(field->getShownText(), "**|");
    tap(stage, 150, 120); // tapped again while editing: still one star a character
    EXPECT_EQ(field->getShownText(), "**|");
    // Three bytes but two characters, so the log shows two stars next to the length 3 and the
    // label grows from "**|" to "****|".
    field->insertText("c\xC3\xA9", 3);
    EXPECT_EQ(log.count("GTextInput::onTextFieldInsertText ** 3"), 1u);
    stage.frames(1);
    EXPECT_EQ(field->getShownText(), "****|");
    field->deleteBackward();
    field->deleteBackward();
    stage.frames(1);
    EXPECT_EQ(field->getShownText(), "**|");
    tap(stage, 10, 10);
    EXPECT_EQ(field->getShownText(), "**");
    for (const std::string& line : log.all())
        EXPECT_EQ(line.find("hello"), std::string::npos) << line;
}

TEST(GTextInput, GetInputContextEmptiesTheTextButNotTheLabel) {
    GTextInput* field = GTextInput::create("", {100, 30}, 0, "", 12);
    field->insertText("xy", 2); // off stage the label follows at once
    EXPECT_EQ(field->getShownText(), "xy|");
    EXPECT_EQ(field->getInputContext(false), "xy|");
    EXPECT_EQ(field->getInputContext(true), "xy|");
    EXPECT_EQ(field->getString(), "");
    EXPECT_EQ(field->getShownText(), "xy|");
    field->setString("");
    field->deleteBackward(); // nothing to delete
    EXPECT_EQ(field->getString(), "");
}

TEST(GTextInput, HandlersMayRemoveTheField) {
    test::Stage stage;
    FakeHandlers handlers;
    GTextInput* field = fieldOnStage(stage);
    stage.frames(1); // only the scene holds the field now
    // The pointer dangles once the handler has run and the field has died, so from here the test
    // looks only at the recorded calls and the dispatchers.
    handlers.onCall = [field](int) { field->removeFromParentAndCleanup(true); };
    tap(stage, 150, 120); // the active handler removes it; the field still finishes the tap
    EXPECT_EQ(handlers.calls, std::vector<int>{kActive});
    stage.began(10, 10); // gone from the touch dispatcher
    stage.ended(10, 10);
    EXPECT_EQ(handlers.calls, std::vector<int>{kActive});
    engine::IMEDispatcher::sharedDispatcher()->dispatchInsertText("a", 1); // detached when it died
    EXPECT_EQ(engine::IMEDispatcher::sharedDispatcher()->getAttachedDelegate(), nullptr);

    GTextInput* other = fieldOnStage(stage);
    stage.frames(1);
    // Replaces the hook, which still holds the pointer to the first field. calls is not cleared,
    // so kActive from the first part stays at the front.
    handlers.onCall = [other](int) { other->removeFromParentAndCleanup(true); };
    stage.began(10, 10); // the inactive handler removes it
    stage.ended(10, 10);
    EXPECT_EQ(handlers.calls, (std::vector<int>{kActive, kInactive}));
    EXPECT_EQ(stage.scene()->getChildrenCount(), 0u);
}

TEST(GTextInput, BackgroundsLieBelowTheText) {
    GTextInput* field = GTextInput::create("", {120, 30}, 0, "", 12);
    field->setBkColor({10, 20, 30, 200});
    ASSERT_EQ(field->getChildrenCount(), 1u);
    engine::Node* colour = field->getChildren()[0].get();
    EXPECT_EQ(colour->getZOrder(), -10);
    EXPECT_EQ(colour->getContentSize(), engine::Size(120, 30));
    field->addBkImg("no-such-image.png", true); // nothing happens
    EXPECT_EQ(field->getChildrenCount(), 1u);

    engine::FileUtils::sharedFileUtils()->setResourceRoot(test::fixtureDir());
    field->addBkImg("clip.png", false); // centred on the box
    ASSERT_EQ(field->getChildrenCount(), 2u);
    engine::Node* image = field->getChildren()[1].get();
    EXPECT_EQ(image->getZOrder(), -9);
    EXPECT_EQ(image->getPosition(), engine::Point(60, 15));
    EXPECT_EQ(field->getContentSize(), engine::Size(120, 30));
    field->addBkImg("clip.png", true); // the field takes the image's size
    EXPECT_EQ(field->getChildren()[2]->getPosition(), engine::Point(50, 25));
    EXPECT_EQ(field->getDimensions(), engine::Size(100, 50));
    EXPECT_EQ(field->getContentSize(), engine::Size(100, 50));
}

} // namespace
