// Extension lists as GL, EGL and GLX give them: names separated by spaces.
#pragma once

#include <cstring>

namespace engine {
namespace gl {

// Whether the list (null: none) names `name` as a whole word.
inline bool hasExtension(const char* list, const char* name) {
    if (!list)
        return false;
    size_t length = strlen(name);
    for (const char* p = strstr(list, name); p; p = strstr(p + 1, name))
        if ((p == list || p[-1] == ' ') && (p[length] == ' ' || p[length] == '\0'))
            return true;
    return false;
}

} // namespace gl
} // namespace engine
