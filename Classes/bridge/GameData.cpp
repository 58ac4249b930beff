/*
 * Fills the record with the values that hold until Java reports its own; type numbers start as
 * index plus one.
 */
#include "bridge/GameData.h"

namespace VELD {

GameData* gameData = nullptr;

GameData::GameData() {
    initGameData();
}

void GameData::initGameData() {
    loginResult = "";
    friendResult = "";
    resultFlag = false;
    macAddress = "123";
    sysVersion = "android";
    // receiveJavaInt takes "test" to mean not yet reported.
    checkTextA = "test";
    checkTextB = "test";
    status = 0;
    curHandler = 0;
    accountTextA = "";
    accountTextB = "";
    for (int i = 0; i < kOutgoingTypeCount; ++i)
        outgoingTypes[i] = i + 1;
    for (int i = 0; i < kIncomingTextTypeCount; ++i)
        incomingTextTypes[i] = i + 1;
    incomingIntType = 1;
}

} // namespace VELD
