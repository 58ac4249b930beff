/*
 * Tracks what music and effects would be doing, as state changes and log lines, without producing
 * sound. Music is a single slot of path, loop flag and state, while effects sit in a map under the
 * id that playEffect() returned. Nothing here ends an effect on its own, so even one that does not
 * loop stays in the map until a stop call or end().
 */
#include "engine/services/SoundEngine.h"

#include "engine/base/Log.h"

#include <algorithm>

namespace engine {

namespace {
SoundEngine* g_soundEngine = nullptr;
const char* text(const char* s) {
    return s ? s : "";
}
} // namespace

SoundEngine* SoundEngine::sharedEngine() {
    if (!g_soundEngine)
        g_soundEngine = new SoundEngine;
    return g_soundEngine;
}

// Pointers taken from sharedEngine() earlier are invalid afterwards. The next instance has default
// volumes and counts effect ids from 1 again, so old ids must be dropped too.
void SoundEngine::end() {
    if (!g_soundEngine)
        return;
    log("sound: end");
    delete g_soundEngine;
    g_soundEngine = nullptr;
}

void SoundEngine::playBackgroundMusic(const char* path, bool loop) {
    m_musicPath = text(path);
    m_musicLoop = loop;
    m_musicState = State::Playing;
    log("sound: play music %s%s", m_musicPath.c_str(), loop ? " (loop)" : "");
}

void SoundEngine::stopBackgroundMusic() {
    // The path and loop flag stay, so the getters still describe the last track.
    m_musicState = State::Stopped;
    log("sound: stop music");
}

void SoundEngine::pauseBackgroundMusic() {
    // Stopped music is not marked as paused, otherwise a later resume would start it.
    if (m_musicState == State::Playing)
        m_musicState = State::Paused;
    log("sound: pause music");
}

void SoundEngine::resumeBackgroundMusic() {
    if (m_musicState == State::Paused)
        m_musicState = State::Playing;
    log("sound: resume music");
}

void SoundEngine::rewindBackgroundMusic() {
    log("sound: rewind music");
}

unsigned SoundEngine::playEffect(const char* path, bool loop) {
    unsigned id = m_nextEffectId++;
    m_effects[id] = {text(path), loop, State::Playing};
    log("sound: play effect %u %s%s", id, text(path), loop ? " (loop)" : "");
    return id;
}

void SoundEngine::pauseEffect(unsigned id) {
    auto it = m_effects.find(id);
    if (it != m_effects.end() && it->second.state == State::Playing)
        it->second.state = State::Paused;
    log("sound: pause effect %u", id);
}

void SoundEngine::resumeEffect(unsigned id) {
    auto it = m_effects.find(id);
    if (it != m_effects.end() && it->second.state == State::Paused)
        it->second.state = State::Playing;
    log("sound: resume effect %u", id);
}

void SoundEngine::stopEffect(unsigned id) {
    // An unknown id is harmless here, and an erased one reads as Stopped in getEffectState().
    m_effects.erase(id);
    log("sound: stop effect %u", id);
}

void SoundEngine::pauseAllEffects() {
    for (auto& entry : m_effects)
        if (entry.second.state == State::Playing)
            entry.second.state = State::Paused;
    log("sound: pause all effects");
}

void SoundEngine::resumeAllEffects() {
    // Effects paused one by one through pauseEffect() resume here as well, since the state does
    // not record which call paused them.
    for (auto& entry : m_effects)
        if (entry.second.state == State::Paused)
            entry.second.state = State::Playing;
    log("sound: resume all effects");
}

void SoundEngine::stopAllEffects() {
    m_effects.clear();
    log("sound: stop all effects");
}

void SoundEngine::preloadEffect(const char* path) {
    log("sound: preload effect %s", text(path));
}

void SoundEngine::unloadEffect(const char* path) {
    log("sound: unload effect %s", text(path));
}

SoundEngine::State SoundEngine::getEffectState(unsigned id) const {
    auto it = m_effects.find(id);
    return it == m_effects.end() ? State::Stopped : it->second.state;
}

void SoundEngine::setBackgroundMusicVolume(float volume) {
    // A volume of 1.5 is stored as 1, and -0.2 as 0.
    m_musicVolume = std::clamp(volume, 0.0f, 1.0f);
}

void SoundEngine::setEffectsVolume(float volume) {
    m_effectsVolume = std::clamp(volume, 0.0f, 1.0f);
}

} // namespace engine
