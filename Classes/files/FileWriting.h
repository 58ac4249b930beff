// Writing a whole block of bytes to a file so that a failed write never passes for a good one,
// and never onto anything but a regular file (a FIFO or a device is refused, never waited on).
#pragma once

#include <cstddef>

namespace VELD {

enum class WriteOutcome { Written, OpenFailed, WriteFailed };

// Opens path with the fopen mode, writes len bytes (none when data is null) and closes it. When a
// write or the final flush fails (a full disk), the file is put back: one opened for appending is
// cut back to its old length, any other is removed.
WriteOutcome writeFileBytes(const char* path, const char* mode, const void* data, size_t len);

} // namespace VELD
