// The channel SDK bridge. Scripts reach the market channel the build targets through one
// interface, `SDK`; `SDKFactory` selects the channel by its type number. Most channels answer
// locally at once; SDK_UmberJade forwards its requests to Java through the message bridge, whose
// replies reach the script through the handlers kept here. Singletons, GL thread only, unlocked.
#pragma once

#include <string>

namespace VELD {

enum tSDKtypes : int {
    SDK_TYPE_NONE = 0,
    SDK_TYPE_COBALT = 1,
    SDK_TYPE_AMBRA = 2,
    SDK_TYPE_TEAL = 3,
    SDK_TYPE_UMBER = 4,
    SDK_TYPE_UMBERCOBALT = 5,
    SDK_TYPE_UMBERSABLE = 6,
    SDK_TYPE_UMBEROCHRE = 7,
    SDK_TYPE_UMBERJADE = 8,
};

// How the channels reach script handlers; the script binding installs it at registration. Calls
// are made on the GL thread for a handler that is not 0; a null member drops the call.
struct SDKEvents {
    // Whether scripts can be called now (a Lua engine exists).
    bool (*scriptsReachable)();
    // handler(ok)
    void (*result)(int handler, bool ok);
    // handler(ok, account text A, account text B); a null text arrives as nil
    void (*login)(int handler, bool ok, const std::string* accountA, const std::string* accountB);
};

// The interface of every channel, with the shared handler store. Channels live for the whole
// process and are never deleted through this interface.
class SDK {
public:
    // Replaces the installed events, and connects the channels to the message bridge: Java's
    // answers call curHandler and the current channel's login handler through them.
    static void setEvents(const SDKEvents& events);

    // Handler indexes.
    static constexpr int kInitHandler = 0;
    static constexpr int kLoginHandler = 1;
    static constexpr int kVersionHandler = 4;
    static constexpr int kMsgCountHandler = 5;
    static constexpr int kAsyncMsgCountHandler = 6;

    virtual void initSDK(int handler, const char* arg) = 0;
    virtual void sdkLogin(int handler, const char* arg) = 0;
    virtual bool sdkIsLogin() = 0;
    virtual void sdkLogout(int arg) = 0;
    virtual void sdkSwitchAccount(const char* text) = 0;
    virtual void sdkEnterAccount() = 0;
    virtual void sdkFeedBack() = 0;
    virtual void sdkEnterPlatform() = 0;
    virtual void sdkEnterBBS() = 0;
    virtual void sdkVersionUpdate(int handler) = 0;
    virtual void sdkNewMsgCount(int handler) = 0;
    virtual void sdkAsyncNewMsgCount(int handler) = 0;
    virtual int sdkCustomMsgBox(const char* title, const char* text, int handler) = 0;
    virtual void setLogin(bool login);
    virtual std::string getId();
    virtual void setId(std::string id);

    // The stored handler of an index above; 0 for none or an unknown index.
    int scriptHandler(int index) const;
    // The init handler with (ok), when one is stored.
    void callInitHandler(bool ok);
    // The login handler with (ok, account text A, account text B), when one is stored; null
    // texts are nil.
    void callLoginHandler(bool ok, const std::string* accountA, const std::string* accountB);

protected:
    SDK() = default;
    ~SDK() = default;

    int m_initHandler = 0;
    int m_loginHandler = 0;
    int m_versionHandler = 0;
    int m_msgCountHandler = 0;
    int m_asyncMsgCountHandler = 0;
};

// Selects the current channel by its type number.
class SDKFactory {
public:
    static SDKFactory* sharedInst();
    // The channel of type t, now current; null (and no current channel) for a number outside the table.
    SDK* create(tSDKtypes t);
    SDK* getSDK() const { return m_sdk; }
    int getSDKt() const { return m_type; }

private:
    int m_type = SDK_TYPE_NONE;
    SDK* m_sdk = nullptr;
};

// The log texts of a channel; a null text is not logged.
struct SDKChannelTexts {
    const char* init;
    const char* login;
    const char* version;
    const char* msgCount;
    const char* asyncMsgCount;
};

// The reference channel, for builds without a market SDK: everything succeeds at once.
class SDK_none : public SDK {
public:
    static SDK_none* sharedInst();

    void initSDK(int handler, const char* arg) override;
    void sdkLogin(int handler, const char* arg) override;
    bool sdkIsLogin() override { return true; }
    void sdkLogout(int) override {}
    void sdkSwitchAccount(const char* text) override;
    void sdkEnterAccount() override {}
    void sdkFeedBack() override {}
    void sdkEnterPlatform() override {}
    void sdkEnterBBS() override {}
    void sdkVersionUpdate(int handler) override;
    void sdkNewMsgCount(int handler) override;
    void sdkAsyncNewMsgCount(int handler) override;
    int sdkCustomMsgBox(const char* title, const char* text, int handler) override;

protected:
    explicit SDK_none(const SDKChannelTexts& texts) : m_texts(texts) {}
    const SDKChannelTexts& texts() const { return m_texts; }
    // The login handler with (true, nil, nil): logged in, with no account texts.
    void reportLoggedIn();

private:
    const SDKChannelTexts& m_texts;
};

// A channel class of its own texts and behaviour, derived from Base, with its one instance:
// sharedInst() makes it on first use (the class befriends this template for its private
// constructor).
template <class Channel, class Base = SDK_none> class SharedChannel : public Base {
public:
    static Channel* sharedInst() {
        static Channel channel;
        return &channel;
    }

protected:
    using Base::Base;
};

class SDK_Cobalt : public SharedChannel<SDK_Cobalt> {
public:
    void sdkLogin(int handler, const char* arg) override;
    void sdkSwitchAccount(const char*) override {}
    void sdkVersionUpdate(int handler) override;
    void sdkNewMsgCount(int handler) override;
    void sdkAsyncNewMsgCount(int handler) override;
    int sdkCustomMsgBox(const char*, const char*, int) override { return 1; }

private:
    friend SharedChannel;
    SDK_Cobalt();
};

class SDK_Amber : public SharedChannel<SDK_Amber> {
    friend SharedChannel;
    SDK_Amber();
};

// A channel whose scripts keep the login flag and the account id themselves.
class SDK_withAccount : public SDK_none {
public:
    bool sdkIsLogin() override { return m_login; }
    void sdkLogout(int arg) override;
    void setLogin(bool login) override { m_login = login; }
    std::string getId() override { return m_id; }
    void setId(std::string id) override { m_id = std::move(id); }

protected:
    using SDK_none::SDK_none;

private:
    bool m_login = false;
    std::string m_id;
};

class SDK_teal : public SharedChannel<SDK_teal, SDK_withAccount> {
    friend SharedChannel;
    SDK_teal();
};

class SDK_Umber : public SharedChannel<SDK_Umber, SDK_withAccount> {
public:
    int sdkCustomMsgBox(const char*, const char*, int) override { return 1; }

private:
    friend SharedChannel;
    SDK_Umber();
};

class SDK_UmberCobalt : public SharedChannel<SDK_UmberCobalt> {
    friend SharedChannel;
    SDK_UmberCobalt();
};

class SDK_UmberSable : public SharedChannel<SDK_UmberSable> {
    friend SharedChannel;
    SDK_UmberSable();
};

class SDK_UmberOchre : public SharedChannel<SDK_UmberOchre> {
    friend SharedChannel;
    SDK_UmberOchre();
};

// The channel that talks to Java: login, account switch and the platform pages become outgoing
// messages; the answers come back as incoming messages of the bridge.
class SDK_UmberJade : public SharedChannel<SDK_UmberJade> {
public:
    void sdkLogin(int handler, const char* arg) override;
    bool sdkIsLogin() override { return false; }
    void sdkSwitchAccount(const char* text) override;
    void sdkEnterPlatform() override;
    void sdkEnterBBS() override;

private:
    friend SharedChannel;
    SDK_UmberJade();
};

} // namespace VELD
