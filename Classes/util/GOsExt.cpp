/*
 * Answers the queries from fixed values or from gameData, and keeps one piece of state, the
 * network-listener handler.
 */
#include "util/GOsExt.h"

#include "bridge/GameData.h"

#include <unistd.h>

namespace VELD {

unsigned GOsExt::m_netListener = 0;

std::string GOsExt::getAppName() {
    return "Andriod version";
}

std::string GOsExt::getAppVer() {
    return "1201";
}

std::string GOsExt::getAppBuildVer() {
    return "1201";
}

std::string GOsExt::getToken() {
    return "";
}

std::string GOsExt::getMacAddr(int&, bool) {
    // gameData can be null, so it is tested before each read; the caller gets its own copy of the
    // text.
    return gameData ? gameData->macAddress : std::string();
}

std::string GOsExt::getSysVersion() {
    return gameData ? gameData->sysVersion : std::string();
}

void GOsExt::openURL(const char*) {}

// A stored handler can be replaced through this call but not cleared, since 0 is ignored.
void GOsExt::setCallBack(unsigned handler) {
    if (handler != 0)
        m_netListener = handler;
}

int GOsExt::getNetStatus() {
    return 0;
}

void GOsExt::_Sleep(int seconds) {
    // sleep() takes an unsigned count: a negative one would block for ever.
    if (seconds > 0)
        sleep(static_cast<unsigned>(seconds));
}

} // namespace VELD
