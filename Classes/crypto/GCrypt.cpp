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
    std::string result;
    if (!data || len == 0 || m_key.empty())
        return result;
    RC4State state;
    re_RC4(state, reinterpret_cast<const unsigned char*>(m_key.data()), m_key.size());
    // Straight into the result: there is no scratch area to share between calls.
    result.resize(len);
    transform(state, data, reinterpret_cast<unsigned char*>(&result[0]), len);
    return result;
}

} // namespace VELD
