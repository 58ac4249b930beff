// The Java-bridge record: the type numbers of the messages exchanged with the Java side, the texts
// it reported last, and the script handler that waits for a result. One instance, made by the
// launch callback and reached through `gameData` until shutdown. GL thread only.
#pragma once

#include <string>

namespace VELD {

class GameData {
public:
    static constexpr int kOutgoingTypeCount = 10;
    static constexpr int kIncomingTextTypeCount = 11;

    GameData();
    // Every field back to its value at creation.
    void initGameData();

    std::string loginResult;  // text of the last login-result message
    std::string friendResult; // text of the last friend-result message
    bool resultFlag;          // computed for the last login-result or friend-result message
    std::string macAddress;   // reported by Java
    std::string sysVersion;   // reported by Java
    std::string checkTextA;
    std::string checkTextB;
    int status;     // content of the last integer message
    int curHandler; // the script handler that receives results; set by the channel login
    std::string accountTextA;
    std::string accountTextB;
    int outgoingTypes[kOutgoingTypeCount];         // by index; the Java side uses the same numbers
    int incomingTextTypes[kIncomingTextTypeCount]; // by index
    int incomingIntType;
};

// Set between the launch callback and shutdown; null outside that window.
extern GameData* gameData;

} // namespace VELD
