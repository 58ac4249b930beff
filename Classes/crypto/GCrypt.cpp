/*
 * Runs RC4 over a buffer under one stored key. sharedInst rekeys the single instance it returns,
 * so pointers obtained earlier use the new key too.
 */
#include "crypto/GCrypt.h"

#include <memory>

namespace VELD {

GCrypt* GCrypt_rc4::sharedInst(const std::string& key) {
    static std::unique_ptr<GCrypt_rc4> instance(new GCrypt_rc4); // destroyed at process exit
    instance->setSKey(key);
    return instance.get();
}

std::string GCrypt_rc4::GCrypt_decode(const unsigned char* data, unsigned int len) {
    return GCrypt_encode(data, len);
}

std::string GCrypt_rc4::GCrypt_encode(const unsigned char* data, unsigned int len) {
    if (!data || len == 0 || m_key.empty())
        return std::string();
    // A fresh state restarts the keystream, so calls do not affect one another.
    RC4State state;
    re_RC4(state, reinterpret_cast<const unsigned char*>(m_key.data()), m_key.size());
    return transformed(state, data, len);
}

} // namespace VELD
