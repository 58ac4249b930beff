// The message bridge's log: the Android log at debug priority under the bridge's tag.
#pragma once

namespace VELD {

void bridgeLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace VELD
