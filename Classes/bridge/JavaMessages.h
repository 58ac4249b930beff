// The dispatch of the messages the Java side sends in, on the incoming type numbers of `gameData`:
// texts and results are stored in the record and the waiting script handlers are called at once.
// The JNI entries feed it after converting the Java string; veld-sim feeds it with texts as they
// are. GL thread only. Messages of unknown types, or outside the launch-shutdown window, are ignored.
#pragma once

#include <string>

namespace VELD {

void receiveJavaText(int type, const std::string& text);
void receiveJavaInt(int type, int value);

} // namespace VELD
