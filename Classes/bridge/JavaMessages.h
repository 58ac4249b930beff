// The dispatch of the messages the Java side sends in, on the incoming type numbers of `gameData`:
// texts and results are stored in the record and the waiting script handlers are called at once,
// through the installed observer. The JNI entries feed it after converting the Java string;
// veld-sim feeds it with texts as they are. GL thread only. Messages of unknown types, or outside
// the launch-shutdown window, are ignored.
#pragma once

#include <string>

namespace VELD {

// How the dispatch reaches the handlers that wait for Java's answers. The channel SDK, whose
// handlers they are, installs it. A null member drops its call.
struct JavaMessageObserver {
    // Whether scripts can be called now (a Lua engine exists).
    bool (*scriptsReachable)();
    // curHandler(ok), for a handler that is not 0.
    void (*result)(int handler, bool ok);
    // The second account text has arrived: the channel's login handler gets (ok, A, B).
    void (*accountTexts)(bool ok, const std::string& accountA, const std::string& accountB);
};

// Replaces the installed observer (all null until then).
void setJavaMessageObserver(const JavaMessageObserver& observer);

// Where outgoing messages go when no Java VM loaded the library: a host without the Java part
// (veld-sim) may answer them at once, inside the send, as the Java part may from its sendMessage.
using JavaAnswerer = void (*)(int type, const char* text);
void setJavaAnswerer(JavaAnswerer answerer);

void receiveJavaText(int type, const std::string& text);
void receiveJavaInt(int type, int value);

} // namespace VELD
