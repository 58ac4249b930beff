#include "files/FileWriting.h"

#include "engine/files/FileUtils.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace VELD {

WriteOutcome writeFileBytes(const char* path, const char* mode, const void* data, size_t len) {
    FILE* file = engine::openRegularFile(path, mode);
    if (!file)
        return WriteOutcome::OpenFailed;
    const bool appending = strchr(mode, 'a') != nullptr;
    struct stat info;
    const off_t oldSize = fstat(fileno(file), &info) == 0 ? info.st_size : 0; // to cut an append back to
    bool ok = !data || len == 0 || fwrite(data, 1, len, file) == len;
    ok = fflush(file) == 0 && ok; // a full disk often shows only here
    if (!ok && appending) {
        int cut = ftruncate(fileno(file), oldSize); // best effort: the failure is reported either way
        (void)cut;
    }
    ok = fclose(file) == 0 && ok;
    if (ok)
        return WriteOutcome::Written;
    if (!appending)
        remove(path);
    return WriteOutcome::WriteFailed;
}

} // namespace VELD
