// The service behind the script module utils: buffers enciphered or deciphered through the
// cipher delegate installed at start-up, and file digests.
#pragma once

#include <string>

namespace VELD {

class GCrypt;
class xbuf;

class Wren_utils {
public:
    static Wren_utils* sharedInst();

    // c becomes the cipher delegate (not owned); null keeps the old one.
    void Wren_utils_set_delegate(GCrypt* c);
    // A new pool buffer holding the delegate's transform of b's held bytes (b is only read);
    // null for a null or empty b, with no delegate (logged), or when the pool has no buffer.
    xbuf* Wren_utils_simple_encode(xbuf* b);
    xbuf* Wren_utils_simple_decode(xbuf* b);
    // length characters from the middle of the file's 32-character MD5 (0 gives ""; 32, negative
    // lengths and those above 32 keep all). *err: 0, -1 for a null path, -2 when the file cannot
    // be read through the engine's file utilities.
    std::string Wren_utils_get_md5(const char* path, int* err, int length);

private:
    Wren_utils() = default;
    xbuf* transform(xbuf* b, bool encode);

    GCrypt* m_delegate = nullptr; // GL thread only
};

} // namespace VELD
