/*
 * Resolves a sound path through getRealPath and hands the result to the shared sound engine,
 * returning early when nothing was resolved.
 */
#include "util/GAudio.h"

#include "files/FileHelpers.h"

#include "engine/services/SoundEngine.h"

namespace VELD {

void GAudio::playBackgroundMusic(const char* path, bool loop) {
    std::string real = getRealPath(path);
    if (real.empty())
        return;
    engine::SoundEngine::sharedEngine()->playBackgroundMusic(real.c_str(), loop);
}

int GAudio::playEffect(const char* path, bool loop) {
    std::string real = getRealPath(path);
    if (real.empty())
        return -1;
    engine::SoundEngine* sound = engine::SoundEngine::sharedEngine();
    sound->preloadEffect(real.c_str());
    // The engine's id is cast to int so that it shares a return type with the -1 above.
    return static_cast<int>(sound->playEffect(real.c_str(), loop));
}

} // namespace VELD
