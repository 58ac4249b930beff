/*
 * Turns each incoming message into a change of gameData and, for some types, a call to a waiting
 * script handler through the observer. The type number is first mapped to its index, and the index
 * picks the action. Handlers run before the receive function returns, so the record is updated
 * first.
 */
#include "bridge/JavaMessages.h"

#include "bridge/BridgeLog.h"
#include "bridge/GameData.h"

namespace VELD {

namespace {

constexpr const char* kLoginFail = "loginfail";

JavaMessageObserver g_observer = {}; // GL thread only

// Calls the waiting script handler with one boolean. A handler of 0 is never called.
void callCurHandler(bool value) {
    if (gameData->curHandler != 0 && g_observer.result)
        g_observer.result(gameData->curHandler, value);
}

// The channel's stored login handler with (ok, account text A, account text B).
void callChannelLoginHandler(bool ok) {
    if (g_observer.accountTexts)
        g_observer.accountTexts(ok, gameData->accountTextA, gameData->accountTextB);
}

} // namespace

void setJavaMessageObserver(const JavaMessageObserver& observer) {
    g_observer = observer;
}

void receiveJavaText(int type, const std::string& text) {
    bridgeLog("type = %d", type);
    if (!gameData)
        return; // before launch or after shutdown
    // The cases below are indices, not type numbers: with the starting table, type 6 is found at
    // index 5 and sets accountTextA. An unknown type leaves -1.
    int index = -1;
    for (int i = 0; i < GameData::kIncomingTextTypeCount && index < 0; ++i)
        if (gameData->incomingTextTypes[i] == type)
            index = i;
    switch (index) {
    case 0:
        gameData->loginResult = text;
        // Any other text, even an empty one, counts as success.
        gameData->resultFlag = text != kLoginFail;
        callCurHandler(gameData->resultFlag);
        break;
    case 2:
        gameData->friendResult = text;
        gameData->resultFlag = text != "nofriend";
        callCurHandler(gameData->resultFlag);
        break;
    case 3:
        gameData->checkTextA = text;
        break;
    case 4:
        gameData->checkTextB = text;
        break;
    case 5:
        gameData->accountTextA = text;
        break;
    case 6:
        gameData->accountTextB = text;
        // Text B triggers the call with whatever text A holds, so A has to arrive first.
        callChannelLoginHandler(gameData->accountTextA != kLoginFail && gameData->accountTextB != kLoginFail);
        break;
    case 7:
    case 8:
        if (g_observer.scriptsReachable && g_observer.scriptsReachable()) {
            bridgeLog("gameData->curHandler = %d", gameData->curHandler);
            callCurHandler(true);
        }
        break;
    case 9:
        gameData->macAddress = text;
        break;
    case 10:
        gameData->sysVersion = text;
        break;
    default: // index 1 and unknown types
        break;
    }
}

void receiveJavaInt(int type, int value) {
    bridgeLog("type = %d, content = %d", type, value);
    if (!gameData || type != gameData->incomingIntType)
        return;
    gameData->status = value;
    // Both check texts must have changed from their starting "test" and the status must be
    // nonzero: status 1 with only text A reported gives false.
    bool ok = gameData->checkTextA != "test" && gameData->checkTextB != "test" && gameData->status != 0;
    bridgeLog("%s", ok ? "bool bTemp = true" : "bool bTemp = false");
    callCurHandler(ok);
}

} // namespace VELD
