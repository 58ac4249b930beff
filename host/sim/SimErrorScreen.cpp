#include "SimErrorScreen.h"

#include "SimRender.h"

#include "engine/base/Director.h"
#include "engine/scene/Scene.h"
#include "engine/text/Label.h"

#include <algorithm>
#include <string>

namespace sim {

namespace {

// In design points: the screen is laid out on the 480 x 320 points every game has, so it is the
// same at every frame size; at 480 x 320 pixels a point is a pixel, and the smallest text is 9 px.
constexpr float kMargin = 8;
constexpr float kGap = 6;
constexpr float kTitleSize = 12;
constexpr float kErrorSize = 10;
constexpr float kTracebackSize = 9;
// A monospaced face keeps the traceback's indentation; fonts-dejavu-core ships it (a missing file
// falls back to DejaVu Sans, with a log line).
constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
// A message longer than this (a script may raise anything) is cut before it is laid out.
constexpr size_t kMaxErrorBytes = 2000;
constexpr unsigned kShownFrames = 5 * 24;

const engine::Color4B kBackground(24, 8, 12, 232);
const engine::Color3B kTitleColor(255, 110, 100);
const engine::Color3B kErrorColor(255, 255, 255);
const engine::Color3B kTracebackColor(200, 200, 210);
const engine::Color3B kFooterColor(150, 150, 160);

// All of it GL thread only.
struct ShownError {
    unsigned frame = 0;
    std::string error;
    std::string traceback;
};
bool g_pending = false; // an error since the last update
ShownError g_first;     // the error on the screen (or about to be)
unsigned g_more = 0;    // errors after it while the screen is up
unsigned g_framesLeft = 0;
bool g_halted = false;
engine::Ref<engine::Node> g_screen; // while it is up
engine::Label* g_title = nullptr;
engine::Label* g_footer = nullptr;
unsigned g_titleMore = 0;

engine::Label* addText(engine::Node* screen, const std::string& text, float fontSize, const engine::Color3B& color,
                       float x, float y, float width) {
    engine::Label* label =
        engine::Label::create(text, kFont, fontSize, engine::Size(width, 0), engine::TextAlignment::Left);
    if (!label)
        return nullptr;
    label->setAnchorPoint(engine::Point(0, 1));
    label->setPosition(x, y);
    label->setColor(color);
    screen->addChild(label);
    return label;
}

// Cuts the label's text at its end, a line at a time (a long line in tenths), with "..." after
// it, until the label is at most `height` high.
void fitHeight(engine::Label* label, float height) {
    std::string text = label->getString();
    while (label->getContentSize().height > height && !text.empty()) {
        size_t cut = text.rfind('\n');
        text.resize(cut != std::string::npos ? cut : text.size() - (text.size() + 9) / 10);
        label->setString(text + (cut != std::string::npos ? "\n..." : "..."));
    }
}

size_t characterCount(const std::string& text) {
    return static_cast<size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Breaks each line of text wider than `columns` characters, at its last space where it has one,
// the pieces after the first indented by four spaces more than the line, so that a long traceback
// level stays apart from the next.
std::string hangingWrap(const std::string& text, size_t columns) {
    if (columns <= 16)
        return text;
    std::string out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const std::string indent(std::min(line.find_first_not_of(' '), columns / 2) + 4, ' ');
        std::string piece;
        size_t characters = 0;
        for (char c : line) {
            const bool startsCharacter = (static_cast<unsigned char>(c) & 0xC0) != 0x80;
            if (startsCharacter && characters == columns) {
                const size_t space = piece.rfind(' '), lead = piece.find_first_not_of(' ');
                if (space != std::string::npos && lead != std::string::npos && space > lead) {
                    out += piece.substr(0, space) + "\n";
                    piece = indent + piece.substr(space + 1);
                } else {
                    out += piece + "\n";
                    piece = indent;
                }
                characters = characterCount(piece);
            }
            piece += c;
            characters += startsCharacter ? 1 : 0;
        }
        out += piece;
        if (end == std::string::npos)
            break;
        out += "\n";
        start = end + 1;
    }
    return out;
}

// How many characters of the monospaced face fit in width points at fontSize.
size_t columnsIn(float width, float fontSize) {
    engine::Label* digit = engine::Label::create("0", kFont, fontSize);
    const float advance = digit ? digit->getContentSize().width : 0;
    return advance > 0 ? static_cast<size_t>(width / advance) : 0;
}

std::string titleText() {
    std::string title = g_first.frame ? "Lua error in frame " + std::to_string(g_first.frame) : "Lua error at start-up";
    if (g_more > 0)
        title += " (and " + std::to_string(g_more) + " more)";
    return title;
}

std::string footerText(bool untilReload) {
    if (g_halted)
        return "--strict: the game stands still; save a script to reload it";
    if (untilReload)
        return "the game goes on; save a script to reload it";
    return "the game goes on; this screen goes 5 s after the last error";
}

void build(bool untilReload) {
    const engine::Size size = engine::Director::sharedDirector()->getWinSize();
    const float width = size.width - 2 * kMargin;
    engine::Node* screen = engine::Node::create();
    engine::LayerColor* background = engine::LayerColor::create(kBackground, size.width, size.height);
    if (!screen || !background)
        return;
    screen->addChild(background);

    float top = size.height - kMargin;
    g_title = addText(screen, titleText(), kTitleSize, kTitleColor, kMargin, top, width);
    g_titleMore = g_more;
    if (g_title)
        top -= g_title->getContentSize().height + kGap;
    g_footer = addText(screen, footerText(untilReload), kTracebackSize, kFooterColor, kMargin, kMargin, width);
    float bottom = kMargin + (g_footer ? g_footer->getContentSize().height + kGap : 0);
    if (g_footer)
        g_footer->setAnchorPoint(engine::Point(0, 0));

    std::string error =
        g_first.error.size() > kMaxErrorBytes ? g_first.error.substr(0, kMaxErrorBytes) + "..." : g_first.error;
    if (engine::Label* text = addText(screen, error, kErrorSize, kErrorColor, kMargin, top, width)) {
        fitHeight(text, (top - bottom) * 0.5f); // half the room at most: the traceback tells where
        top -= text->getContentSize().height + kGap;
    }
    if (!g_first.traceback.empty()) {
        const std::string traceback = hangingWrap(g_first.traceback, columnsIn(width, kTracebackSize));
        if (engine::Label* text = addText(screen, traceback, kTracebackSize, kTracebackColor, kMargin, top, width))
            fitHeight(text, top - bottom);
    }

    g_screen.reset(screen);
    setOverlay(screen);
}

} // namespace

void showLuaError(unsigned frame, const std::string& error, const std::string& traceback) {
    if (g_screen || g_pending) {
        ++g_more;
    } else {
        g_first = {frame, error, traceback};
        g_more = 0;
    }
    g_pending = true;
}

void updateErrorScreen(bool untilReload, bool halted) {
    if (g_pending) {
        g_pending = false;
        g_framesLeft = kShownFrames;
        if (!g_screen && drawing()) {
            g_halted = halted;
            build(untilReload);
            return;
        }
    } else if (g_screen && !untilReload && !halted && --g_framesLeft == 0) {
        hideErrorScreen();
        return;
    }
    if (!g_screen)
        return;
    if (g_title && g_titleMore != g_more) {
        g_title->setString(titleText());
        g_titleMore = g_more;
    }
    if (g_footer && halted != g_halted) {
        g_halted = halted;
        g_footer->setString(footerText(untilReload));
    }
}

void hideErrorScreen() {
    g_pending = false;
    g_halted = false;
    if (!g_screen)
        return;
    setOverlay(nullptr);
    g_screen.reset();
    g_title = nullptr;
    g_footer = nullptr;
}

} // namespace sim
