#include "files/FileWriting.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace VELD {

WriteOutcome writeFileBytes(const char* path, const char* mode, const void* data, size_t len) {
    FILE* file = fopen(path, mode);
    if (!file)
        return WriteOutcome::OpenFailed;
    const bool appending = strchr(mode, 'a') != nullptr;
    struct stat info;
    // Only a regular file is put back: a device or pipe written through is left alone.
    const bool regular = fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode);
    const off_t oldSize = regular ? info.st_size : 0; // the length to cut an appended file back to
    bool ok = !data || len == 0 || fwrite(data, 1, len, file) == len;
    ok = fflush(file) == 0 && ok; // a full disk often shows only here
    if (!ok && regular && appending) {
        int cut = ftruncate(fileno(file), oldSize); // best effort: the failure is reported either way
        (void)cut;
    }
    ok = fclose(file) == 0 && ok;
    if (ok)
        return WriteOutcome::Written;
    if (regular && !appending)
        remove(path);
    return WriteOutcome::WriteFailed;
}

} // namespace VELD
