#include "script/Wren_luax.h"

#include "buffer/xbuf.h"
#include "crypto/GCrypt.h"
#include "luahost/GLuaExt.h"

#include "engine/files/FileUtils.h"

#include <string>

namespace VELD {

Wren_luax* Wren_luax::sharedInst() {
    static Wren_luax* instance = new Wren_luax;
    return instance;
}

void Wren_luax::Wren_luax_set_delegate(GCrypt* c) {
    if (c)
        m_delegate = c;
}

bool Wren_luax::executeCodes(const unsigned char* data, unsigned len, const char* fileName) {
    if (!data || len == 0)
        return false;
    // The plain branch copies by explicit length because data need not end in a zero byte; the
    // string then supplies the terminator that c_str() needs.
    std::string text =
        m_delegate ? m_delegate->GCrypt_decode(data, len) : std::string(reinterpret_cast<const char*>(data), len);
    return GLuaExt::executeLoggedString(text.c_str(), fileName);
}

bool Wren_luax::Wren_luax_load_file(const char* path) {
    if (!path)
        return false;
    std::string data;
    // An empty file counts as a failure, like one that cannot be read.
    if (!engine::FileUtils::sharedFileUtils()->getFileData(path, data) || data.empty())
        return false;
    return executeCodes(reinterpret_cast<const unsigned char*>(data.data()), static_cast<unsigned>(data.size()), path);
}

bool Wren_luax::Wren_luax_load_data(xbuf* b) {
    if (!b || b->getLen() == 0)
        return false;
    const unsigned char* data = b->getData();
    return data && executeCodes(data, b->getLen());
}

bool Wren_luax::Wren_luax_load_http(const char*, const char*) {
    return false;
}

} // namespace VELD
