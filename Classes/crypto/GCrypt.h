// The cipher interface of the script services, and its RC4 implementation.
#pragma once

#include "crypto/RC4Core.h"

#include <string>

namespace VELD {

// A cipher the loaders and the utils module can be given. Both operations return a new byte
// string (it may hold zero bytes) and never change their input. Ciphers are never deleted
// through this interface.
class GCrypt {
public:
    virtual std::string GCrypt_decode(const unsigned char* data, unsigned int len) = 0;
    virtual std::string GCrypt_encode(const unsigned char* data, unsigned int len) = 0;

protected:
    GCrypt() = default;
    ~GCrypt() = default;
};

// RC4 under one key; the one instance is the utils module's cipher. The key is set on the GL
// thread; each transform keeps its own state, so transforms may run on several threads at once.
class GCrypt_rc4 : public GCrypt, public RC4Core {
public:
    // The instance (created on the first call), with its key replaced by key.
    static GCrypt* sharedInst(const std::string& key);
    void setSKey(const std::string& key) { m_key = key; }

    // The same transform as GCrypt_encode.
    std::string GCrypt_decode(const unsigned char* data, unsigned int len) override;
    // RC4 of len bytes under the key; empty for null or 0 bytes (and for an empty key).
    std::string GCrypt_encode(const unsigned char* data, unsigned int len) override;
    virtual ~GCrypt_rc4() = default;

private:
    GCrypt_rc4() = default;
    std::string m_key;
};

} // namespace VELD
