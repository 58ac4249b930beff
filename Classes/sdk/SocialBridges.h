// Script bridges to a social network (Facebook) and to advertising and install-tracking services
// (AdMob conversion pings, a cost-per-install connector, a Facebook install publisher, an
// advertising tracker with sessions, Party Track events, TalkingData and Tapjoy). On this
// platform none reaches its service: each operation does nothing or writes a diagnostic line to
// standard output, so that the same scripts run on every build. Handlers are kept, never called.
#pragma once

namespace VELD {

class _facebook {
public:
    static _facebook* sharedInst();
    void login(int) {}
    void logout(int) {}
    void loadUserInfo(int) {}
    void share(int, const char*, const char*, const char*, const char*, const char*) {}
    void invites(int, const char*) {}
    bool isLogin() { return true; }
    void feed(int, const char*, const char*, const char*, const char*, const char*) {}
};

class Admob {
public:
    static Admob* shardinstance();
    void pingWithConversionId(const char* a, const char* b, const char* c, bool flag);
};

class SDKCpi {
public:
    static SDKCpi* sharedInst();
    void cpi_connect(const char*, const char*, bool) {}
};

class SDKFacebook {
public:
    static SDKFacebook* sharedInst();
    void publishinstall(const char* text, bool flag);
};

class SDKImadTracker {
public:
    static SDKImadTracker* shardinstance();
    // The key is a setting of the game and is not written anywhere.
    void initwithkey(const char*) {}
    void startSession();
    void endSession();
};

class SDKPartyTrack {
public:
    static SDKPartyTrack* shardinstance();
    void partytrack_send(int event, const char* name);
};

class SDKTalkingData {
public:
    static SDKTalkingData* sharedInst();
    // Identifiers and keys are settings of the game and are not written anywhere.
    void setTalkingData(const char*, const char*) {}
    void tapjoyConnect(const char*, const char*) {}
    void convertedTalkingDataAppCpa(const char*, const char*) {}
};

} // namespace VELD
