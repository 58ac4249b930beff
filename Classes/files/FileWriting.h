// Writing a whole block of bytes to a file so that a failed write never passes for a good one.
#pragma once

#include <cstddef>

namespace VELD {

enum class WriteOutcome { Written, OpenFailed, WriteFailed };

// Opens path with the fopen mode, writes len bytes (none when data is null) and closes it. When a
// write or the final flush fails (a full disk), a regular file is put back: one opened for
// appending is cut back to its old length, any other is removed.
WriteOutcome writeFileBytes(const char* path, const char* mode, const void* data, size_t len);

} // namespace VELD
