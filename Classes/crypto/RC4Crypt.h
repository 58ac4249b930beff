// RC4 over files and memory under a caller's key, and the script pass phrase, which is the key
// of every ciphered thing in the runtime: encoded scripts and resources, the utils module, Rc4.
//
// Encrypted file format: the RC4 transform of the plain file's bytes under the pass phrase and
// nothing else (no header, no length, no padding); the keystream starts fresh at the first byte.
// Every operation keeps its own state: they may run on several threads at once.
#pragma once

#include "crypto/RC4Core.h"

#include <string>

namespace VELD {

class RC4Crypt : public RC4Core {
public:
    RC4Crypt() = delete;

    // The script pass phrase, a build setting; read-only after static initialisation.
    static const std::string rcKey;
    // Files are streamed through memory in chunks of this many bytes.
    static constexpr size_t kChunkSize = 655360;

    // Enciphers srcPath into dstPath (created or truncated). A key is its bytes up to the first
    // zero byte. False when either file cannot be opened or is not a regular file ("can't open
    // file: <src>" on standard output, nothing written; a FIFO or device is never waited on),
    // when both name the same file, or when the write fails (the half-written destination file is
    // removed).
    static bool RC4EnFile(const char* srcPath, const char* dstPath, const char* key);
    // The deciphered bytes of the file, exactly its size; empty when it cannot be opened or read or
    // is not a regular file ("can't open file <path>" on standard output).
    static std::string RC4DeFile(const char* path, const char* key);
    // RC4 of len bytes; empty for null data or key, an empty key, or len <= 0.
    static std::string RC4Buffer(const char* data, int len, const char* key);
};

// RC4 of len bytes under the pass phrase (its whole stored length); empty for len <= 0.
std::string Rc4Buffer(const char* data, int len);

} // namespace VELD
