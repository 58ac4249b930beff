#include "sdk/SDK.h"

#include "bridge/Charset.h"
#include "bridge/GameData.h"
#include "bridge/JavaBridge.h"
#include "util/GUtils.h"

#include "engine/base/Log.h"
#include "engine/services/MessageBox.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace VELD {

namespace {

// Sizes in bytes of the converted strings' buffers; kMsgBoxTextSize also caps how much of the
// source text is converted.
constexpr size_t kMsgBoxTitleSize = 256;
constexpr size_t kMsgBoxTextSize = 16384;
constexpr const char* kSeparator = "||**********************************************||";

const SDKChannelTexts kNoneTexts = {"none sdk init ...", "none sdk login ...", "sdk none check version ...",
                                    "sdk none new msg count ...", "sdk none new async msg count ..."};
const SDKChannelTexts kCobaltTexts = {"Cobalt sdk init ...", "Cobalt sdk login ...", "sdk Cobalt check version ...",
                                      "sdk Cobalt new msg count ...", "sdk Cobalt new async msg count ..."};
const SDKChannelTexts kAmberTexts = {"amber sdk init ...", "amber sdk login ...", "sdk amber check version ...",
                                     "sdk amber new msg count ...", "sdk amber new async msg count ..."};
const SDKChannelTexts kTealTexts = {"TEAL sdk init ...", "TEAL sdk login ...", "sdk TEAL check version ...",
                                    "sdk TEAL new msg count ...", "sdk TEAL new async msg count ..."};
// The null login text makes logText skip the line, so SDK_Umber's inherited sdkLogin logs nothing
// but still reports success.
const SDKChannelTexts kUmberTexts = {"UmberCobalt sdk init ...", nullptr, "sdk UmberCobalt check version ...",
                                     "sdk UmberCobalt new msg count ...", "sdk UmberCobalt new async msg count ..."};
// Shared by UmberCobalt, UmberSable, UmberOchre and UmberJade.
const SDKChannelTexts kUmberFamilyTexts = {"umber sdk init ...", "UMBER sdk login ...", "sdk Cobalt check version ...",
                                           "sdk UMBER new msg count ...", "sdk umber new async msg count ..."};

// The text is passed as an argument, not as the format, so a percent sign in it is printed as it
// stands.
void logText(const char* text) {
    if (text)
        engine::log("%s", text);
}

// A 0 keeps the handler already stored: after sdkLogin with 7, SDK_none's sdkLogin with 0 answers
// handler 7 again.
void storeHandler(int& slot, int handler) {
    if (handler != 0)
        slot = handler;
}

SDKEvents g_events = {}; // GL thread only

bool scriptsReachable() {
    return g_events.scriptsReachable && g_events.scriptsReachable();
}

// Expects a handler that is not 0; callInitHandler tests that before calling.
void callResult(int handler, bool ok) {
    if (g_events.result)
        g_events.result(handler, ok);
}

// Java's account texts answer the current channel's login.
void loginAnswered(bool ok, const std::string& accountA, const std::string& accountB) {
    // With no current channel the answer is dropped. The texts go on as non-null pointers, so even
    // an empty one arrives as a string, whereas reportLoggedIn passes null to give nil.
    if (SDK* sdk = SDKFactory::sharedInst()->getSDK())
        sdk->callLoginHandler(ok, &accountA, &accountB);
}

constexpr JavaMessageObserver kBridgeObserver = {scriptsReachable, callResult, loginAnswered};

// Sends the outgoing message of the given index of the bridge's type table.
void sendToJava(int outgoingIndex, const char* text) {
    if (!gameData)
        return; // outside the launch-shutdown window there are no type numbers
    // outgoingIndex is a position in the table, not the type number itself, and is not
    // range-checked; the callers here use 5, 7 and 9.
    mySendMessageJNI(gameData->outgoingTypes[outgoingIndex], text);
}

} // namespace

// SDK

int SDK::scriptHandler(int index) const {
    // The indexes have a gap: 1 gives the login handler and 4 the version handler, while 2 and 3
    // fall to the default and give 0.
    switch (index) {
    case kInitHandler:
        return m_initHandler;
    case kLoginHandler:
        return m_loginHandler;
    case kVersionHandler:
        return m_versionHandler;
    case kMsgCountHandler:
        return m_msgCountHandler;
    case kAsyncMsgCountHandler:
        return m_asyncMsgCountHandler;
    default:
        return 0;
    }
}

void SDK::setEvents(const SDKEvents& events) {
    // The struct is copied, so the caller's need not outlive the call. It is filled before the
    // observer is connected, so bridge calls find the new functions in place.
    g_events = events;
    setJavaMessageObserver(kBridgeObserver);
}

void SDK::callInitHandler(bool ok) {
    if (m_initHandler != 0)
        callResult(m_initHandler, ok);
}

void SDK::callLoginHandler(bool ok, const std::string* accountA, const std::string* accountB) {
    if (m_loginHandler != 0 && g_events.login)
        g_events.login(m_loginHandler, ok, accountA, accountB);
}

// This and the two id methods are stubs for channels that keep no account: what is set is
// discarded. SDK_withAccount overrides all three.
void SDK::setLogin(bool) {}

std::string SDK::getId() {
    return "";
}

void SDK::setId(std::string) {}

// SDKFactory

SDKFactory* SDKFactory::sharedInst() {
    static SDKFactory factory;
    return &factory;
}

SDK* SDKFactory::create(tSDKtypes t) {
    // Cleared first so that a number outside the table leaves no current channel. Handlers are
    // stored per channel object, so switching from type 0 to type 3 does not carry them over, and
    // switching back finds the old ones still there.
    m_sdk = nullptr;
    switch (t) {
    case SDK_TYPE_NONE:
        m_sdk = SDK_none::sharedInst();
        break;
    case SDK_TYPE_COBALT:
        m_sdk = SDK_Cobalt::sharedInst();
        break;
    case SDK_TYPE_AMBRA:
        m_sdk = SDK_Amber::sharedInst();
        break;
    case SDK_TYPE_TEAL:
        m_sdk = SDK_teal::sharedInst();
        break;
    case SDK_TYPE_UMBER:
        m_sdk = SDK_Umber::sharedInst();
        break;
    case SDK_TYPE_UMBERCOBALT:
        m_sdk = SDK_UmberCobalt::sharedInst();
        break;
    case SDK_TYPE_UMBERSABLE:
        m_sdk = SDK_UmberSable::sharedInst();
        break;
    case SDK_TYPE_UMBEROCHRE:
        m_sdk = SDK_UmberOchre::sharedInst();
        break;
    case SDK_TYPE_UMBERJADE:
        m_sdk = SDK_UmberJade::sharedInst();
        break;
    default:
        return nullptr;
    }
    m_type = t;
    return m_sdk;
}

// SDK_none

SDK_none* SDK_none::sharedInst() {
    // Built on the first call. The channel keeps only a reference to its texts, so the table
    // passed must live as long as the process, as the constants above do.
    static SDK_none channel(kNoneTexts);
    return &channel;
}

void SDK_none::reportLoggedIn() {
    callLoginHandler(true, nullptr, nullptr);
}

// The handler is stored before it is called, so a new one gets this very answer. It runs inside
// this call, before initSDK returns to the script.
void SDK_none::initSDK(int handler, const char*) {
    logText(m_texts.init);
    storeHandler(m_initHandler, handler);
    callInitHandler(true);
}

void SDK_none::sdkLogin(int handler, const char*) {
    logText(m_texts.login);
    storeHandler(m_loginHandler, handler);
    reportLoggedIn();
}

// Takes no handler of its own: the one stored by an earlier sdkLogin is called, or nothing happens
// if there is none.
void SDK_none::sdkSwitchAccount(const char*) {
    reportLoggedIn();
}

// Only stores the handler, without calling it; scriptHandler(kVersionHandler) reads it back. The
// two message count methods work the same way.
void SDK_none::sdkVersionUpdate(int handler) {
    logText(m_texts.version);
    storeHandler(m_versionHandler, handler);
}

void SDK_none::sdkNewMsgCount(int handler) {
    logText(m_texts.msgCount);
    storeHandler(m_msgCountHandler, handler);
}

void SDK_none::sdkAsyncNewMsgCount(int handler) {
    logText(m_texts.asyncMsgCount);
    storeHandler(m_asyncMsgCountHandler, handler);
}

int SDK_none::sdkCustomMsgBox(const char* title, const char* text, int) {
    // The platform's message box takes GB2312. A character GB2312 lacks shows as "?", so that the
    // rest of the text is still shown (a plain conversion stops at the first such character).
    std::vector<char> convertedTitle(kMsgBoxTitleSize, '\0');
    std::vector<char> convertedText(kMsgBoxTextSize, '\0');
    if (title)
        convertUtf8Substituting("gb2312", title, strlen(title), convertedTitle.data(), kMsgBoxTitleSize);
    if (text)
        convertUtf8Substituting("gb2312", text, std::min(strlen(text), kMsgBoxTextSize), convertedText.data(),
                                kMsgBoxTextSize);
    engine::messageBox(convertedText.data(), convertedTitle.data());
    return 1;
}

// The other channels

SDK_Cobalt::SDK_Cobalt() : SharedChannel(kCobaltTexts) {}

// Logs without storing or answering the handler, so this channel's login slot stays 0 and
// callLoginHandler does nothing on it. The three overrides below drop their handlers likewise.
void SDK_Cobalt::sdkLogin(int, const char*) {
    logText(texts().login);
}
void SDK_Cobalt::sdkVersionUpdate(int) {
    logText(texts().version);
}
void SDK_Cobalt::sdkNewMsgCount(int) {
    logText(texts().msgCount);
}
void SDK_Cobalt::sdkAsyncNewMsgCount(int) {
    logText(texts().asyncMsgCount);
}

SDK_Amber::SDK_Amber() : SharedChannel(kAmberTexts) {}

// Resets what setLogin and setId stored. The inherited sdkLogin reports success without setting
// m_login, so sdkIsLogin stays false until setLogin(true) is called.
void SDK_withAccount::sdkLogout(int) {
    m_login = false;
    m_id.clear();
}

SDK_teal::SDK_teal() : SharedChannel(kTealTexts) {}

SDK_Umber::SDK_Umber() : SharedChannel(kUmberTexts) {}

SDK_UmberCobalt::SDK_UmberCobalt() : SharedChannel(kUmberFamilyTexts) {}

SDK_UmberSable::SDK_UmberSable() : SharedChannel(kUmberFamilyTexts) {}

SDK_UmberOchre::SDK_UmberOchre() : SharedChannel(kUmberFamilyTexts) {}

// SDK_UmberJade

SDK_UmberJade::SDK_UmberJade() : SharedChannel(kUmberFamilyTexts) {}

// Sends the request and returns without an answer; Java's account texts later reach the stored
// handler through loginAnswered. Both handler slots are filled before the message goes out, so a
// prompt reply finds them. They treat 0 differently: after a login with 7, one with 0 leaves
// m_loginHandler at 7 but sets curHandler to 0.
void SDK_UmberJade::sdkLogin(int handler, const char*) {
    logText(texts().login);
    storeHandler(m_loginHandler, handler);
    if (gameData)
        gameData->curHandler = handler;
    sendToJava(5, "umber_jade login");
    for (int i = 0; i < 3; ++i)
        engine::log("%s", kSeparator);
    for (int i = 0; i < 3; ++i)
        engine::log("%s", "");
}

// Forwards text unchanged as the message body and, unlike SDK_none, does not report a login
// itself.
void SDK_UmberJade::sdkSwitchAccount(const char* text) {
    sendToJava(9, text);
    for (int i = 0; i < 3; ++i)
        printf("%s\n", kSeparator);
    printf("\n\n\n");
}

void SDK_UmberJade::sdkEnterPlatform() {
    sendToJava(7, "sdkEnterPlatform");
}

void SDK_UmberJade::sdkEnterBBS() {
    engine::log("sdkEnterBBS ...");
    sendToJava(7, "sdkEnterPlatform");
}

} // namespace VELD
