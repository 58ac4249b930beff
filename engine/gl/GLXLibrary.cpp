#include "engine/gl/GLXLibrary.h"

#include "engine/base/SharedLibrary.h"

namespace engine {
namespace gl {

namespace {

template <class Function>
void extension(__GLXextFuncPtr (*getProcAddress)(const GLubyte*), const char* name, Function*& into) {
    into = reinterpret_cast<Function*>(getProcAddress(reinterpret_cast<const GLubyte*>(name)));
}

bool load(GLXLibrary* into, std::string* why) {
    SharedLibrary library;
    std::string firstWhy;
    if (!library.open("libGLX.so.0", &firstWhy) && !library.open("libGL.so.1", why)) {
        *why = firstWhy + "; " + *why;
        return false;
    }
    GLXLibrary& glx = *into;
    __GLXextFuncPtr (*getProcAddress)(const GLubyte*) = nullptr;
    bool complete = library.bind("glXQueryExtensionsString", glx.QueryExtensionsString, why) &&
                    library.bind("glXChooseFBConfig", glx.ChooseFBConfig, why) &&
                    library.bind("glXGetFBConfigAttrib", glx.GetFBConfigAttrib, why) &&
                    library.bind("glXGetVisualFromFBConfig", glx.GetVisualFromFBConfig, why) &&
                    library.bind("glXMakeContextCurrent", glx.MakeContextCurrent, why) &&
                    library.bind("glXDestroyContext", glx.DestroyContext, why) &&
                    library.bind("glXSwapBuffers", glx.SwapBuffers, why) &&
                    library.bind("glXGetProcAddressARB", getProcAddress, why);
    if (!complete) {
        library.close();
        return false;
    }
    extension(getProcAddress, "glXCreateContextAttribsARB", glx.CreateContextAttribsARB);
    extension(getProcAddress, "glXSwapIntervalEXT", glx.SwapIntervalEXT);
    extension(getProcAddress, "glXSwapIntervalMESA", glx.SwapIntervalMESA);
    return true;
}

} // namespace

const GLXLibrary* glxLibrary(std::string* why) {
    return loadOnce<GLXLibrary, load>(why);
}

} // namespace gl
} // namespace engine
