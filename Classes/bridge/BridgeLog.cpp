#include "bridge/BridgeLog.h"

#include "bridge/JavaNames.h"
#include "platform/log/AndroidLog.h"

#include <cstdarg>

namespace VELD {

void bridgeLog(const char* format, ...) {
    va_list args;
    va_start(args, format);
    androidLogV(ANDROID_LOG_DEBUG, java::kBridgeLogTag, format, args);
    va_end(args);
}

} // namespace VELD
