// Device and application queries for scripts. The device's MAC address and system version are
// the texts the Android side last reported through the message bridge; the rest are fixed on
// this platform. GL thread only.
#pragma once

#include <string>

namespace VELD {

class GOsExt {
public:
    static std::string getAppName();
    static std::string getAppVer();
    static std::string getAppBuildVer();
    static std::string getToken();
    // The reported MAC address ("" before launch and after shutdown); err is left as it is and
    // the flag has no effect.
    static std::string getMacAddr(int& err, bool flag);
    // The reported system version ("" before launch and after shutdown).
    static std::string getSysVersion();
    static void openURL(const char* url);
    // Keeps handler as the network-listener handler; 0 leaves the stored one.
    static void setCallBack(unsigned handler);
    static unsigned getCallBack() { return m_netListener; }
    static int getNetStatus();
    // Blocks the calling thread (and so the frame loop) for that many seconds; none for 0 or less.
    static void _Sleep(int seconds);

private:
    static unsigned m_netListener; // the network-listener script handler; 0 = none
};

} // namespace VELD
