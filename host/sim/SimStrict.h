// --strict: the first "[LUA ERROR]" ends the run with status 3, and a Lua traceback of the error
// follows the line in the log.
#pragma once

namespace sim {

void enableStrict();
// Whether an error has ended the run.
bool strictStopped();

} // namespace sim
