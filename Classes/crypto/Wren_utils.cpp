/*
 * Passes pool buffers through an installed cipher and computes MD5 digests of files. Both buffer
 * calls go through transform, which needs a delegate set beforehand and puts the output in a new
 * buffer. The digest path uses neither the delegate nor other state of the object.
 */
#include "crypto/Wren_utils.h"

#include "buffer/xbuf.h"
#include "crypto/GCrypt.h"
#include "crypto/MD5.h"

#include "engine/base/Log.h"
#include "engine/files/FileUtils.h"

#include <string>

namespace VELD {

Wren_utils* Wren_utils::sharedInst() {
    static Wren_utils* instance = new Wren_utils; // never destroyed
    return instance;
}

// The pointer is kept, so the cipher must outlive its use here.
void Wren_utils::Wren_utils_set_delegate(GCrypt* c) {
    if (c)
        m_delegate = c;
}

xbuf* Wren_utils::transform(xbuf* b, bool encode) {
    if (!b)
        return nullptr;
    if (!m_delegate) {
        engine::log(encode ? "[simple_encode] has none crypt delegate to encode."
                           : "[simple_decode] has none crypt delegate to encode.");
        return nullptr;
    }
    const unsigned char* data = b->getData();
    unsigned int length = b->getLen();
    if (!data || length == 0)
        return nullptr;
    // The cipher may return an empty string, as GCrypt_rc4 does under an empty key; the caller
    // then still gets a buffer, not null.
    std::string bytes = encode ? m_delegate->GCrypt_encode(data, length) : m_delegate->GCrypt_decode(data, length);
    xbuf* result = xbuf::create();
    if (result)
        result->writeData(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()));
    return result;
}

xbuf* Wren_utils::Wren_utils_simple_encode(xbuf* b) {
    return transform(b, true);
}

xbuf* Wren_utils::Wren_utils_simple_decode(xbuf* b) {
    return transform(b, false);
}

std::string Wren_utils::Wren_utils_get_md5(const char* path, int* err, int length) {
    // Starts at the null-path code and moves to -2, then 0, as each stage is passed.
    int status = -1;
    std::string digest;
    if (path) {
        status = -2;
        // What the file service's whole-file read gives: the engine's file utilities' bytes.
        std::string data;
        if (engine::FileUtils::sharedFileUtils()->getFileData(path, data)) {
            MD5 md5;
            md5.update(data.data(), static_cast<unsigned int>(data.size()));
            digest = md5.toString();
            status = 0;
        }
    }
    if (err)
        *err = status;
    if (status != 0)
        return std::string();
    if (length < 0 || length >= 32)
        return digest;
    // Centres the cut: length 16 starts at 8 and length 7 at 12, the odd character being left off
    // the end.
    return digest.substr(static_cast<size_t>((32 - length) / 2), static_cast<size_t>(length));
}

} // namespace VELD
