// Sound shortcuts for scripts: a path resolved writable copy first, then played on the engine's
// sound engine. GL thread only.
#pragma once

namespace VELD {

class GAudio {
public:
    // Starts the music, looping when loop is true; nothing when the path resolves to "".
    static void playBackgroundMusic(const char* path, bool loop);
    // Plays the effect and returns the sound engine's effect id; -1 when the path resolves to "".
    static int playEffect(const char* path, bool loop);
};

} // namespace VELD
