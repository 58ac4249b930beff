// Background music and sound effects. Headless, it keeps the state a device would have and logs
// every call, so that games and tests can see what would be heard.
#pragma once

#include <map>
#include <string>

namespace engine {

class SoundEngine {
public:
    enum class State { Stopped, Playing, Paused };

    static SoundEngine* sharedEngine();
    // Stops everything; the engine stays usable and starts afresh on the next call.
    static void end();

    void playBackgroundMusic(const char* path, bool loop);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    bool isBackgroundMusicPlaying() const { return m_musicState == State::Playing; }
    State getBackgroundMusicState() const { return m_musicState; }
    const std::string& getBackgroundMusicPath() const { return m_musicPath; }
    bool isBackgroundMusicLooping() const { return m_musicLoop; }

    // Returns the new effect's id (> 0).
    unsigned playEffect(const char* path, bool loop);
    void pauseEffect(unsigned id);
    void resumeEffect(unsigned id);
    void stopEffect(unsigned id);
    void pauseAllEffects();
    void resumeAllEffects();
    void stopAllEffects();
    void preloadEffect(const char* path);
    void unloadEffect(const char* path);
    // Stopped for an id that never played or has stopped.
    State getEffectState(unsigned id) const;

    // Volumes are clamped to 0..1.
    void setBackgroundMusicVolume(float volume);
    float getBackgroundMusicVolume() const { return m_musicVolume; }
    void setEffectsVolume(float volume);
    float getEffectsVolume() const { return m_effectsVolume; }

private:
    SoundEngine() = default;
    struct Effect {
        std::string path;
        bool loop;
        State state;
    };
    State m_musicState = State::Stopped;
    std::string m_musicPath;
    bool m_musicLoop = false;
    std::map<unsigned, Effect> m_effects;
    unsigned m_nextEffectId = 1;
    float m_musicVolume = 1;
    float m_effectsVolume = 1;
};

} // namespace engine
