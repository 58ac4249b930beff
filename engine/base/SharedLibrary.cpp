/*
 * Wraps the platform's dlopen family around one library handle, which stays null until an open
 * succeeds.
 */
#include "engine/base/SharedLibrary.h"

#include <dlfcn.h>

namespace engine {

bool SharedLibrary::open(const char* fileName, std::string* why) {
    m_fileName = fileName;
    // RTLD_NOW makes unresolved functions fail here, not at a later call.
    m_handle = dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
    if (!m_handle) {
        const char* reason = dlerror();
        *why = reason ? reason : "cannot open " + m_fileName;
    }
    return m_handle != nullptr;
}

void* SharedLibrary::symbol(const char* name) const {
    return m_handle ? dlsym(m_handle, name) : nullptr;
}

// Entry points taken through bind must not be called after this.
void SharedLibrary::close() {
    if (m_handle)
        dlclose(m_handle);
    m_handle = nullptr;
}

} // namespace engine
