// The textures of the game by full path. Images load synchronously on the GL thread or
// asynchronously: a loader thread decodes, and a step scheduled on the director's scheduler
// creates the texture and calls back on the GL thread. Everything but the loader thread's own
// work runs on the GL thread.
#pragma once

#include "engine/images/Texture2D.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {

class TextureCache : public Object {
public:
    // Called with the texture, or with nullptr when the image cannot be loaded (logged).
    using LoadedCallback = std::function<void(Texture2D* texture)>;

    static TextureCache* sharedTextureCache();
    // Stops the loader thread (pending loads are dropped without callbacks, also those whose
    // callbacks were being called when a callback purged), releases every texture and deletes
    // the cache.
    static void purgeSharedTextureCache();

    // The cached texture of the file, else it is read and decoded now; nullptr when it cannot be
    // loaded. The cache holds one reference.
    Texture2D* addImage(const std::string& path);
    // A cached texture calls back at once; otherwise the file is decoded on the loader thread and
    // the callback runs in a later frame. Requests for a file already on its way share one decode.
    // The texture is held while its callbacks run, so one may remove it from the cache and the
    // callbacks after it are still handed a live texture.
    void addImageAsync(const std::string& path, LoadedCallback callback);

    Texture2D* textureForKey(const std::string& path) const;
    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& path);
    // Releases the textures that nothing but the cache holds.
    void removeUnusedTextures();
    void removeAllTextures();
    size_t getTextureCount() const { return m_textures.size(); }
    // Files requested asynchronously whose callbacks have not run yet.
    size_t getPendingLoadCount() const { return m_waiting.size(); }

    ~TextureCache() override;

private:
    TextureCache() = default;
    struct Decoded {
        std::string fullPath;
        bool ok;
        Image image;
    };
    void startLoader();
    void runLoader();
    // The scheduled step: textures and callbacks for every decode finished since the last frame.
    void completeAsyncLoads(float dt);
    Texture2D* insert(const std::string& fullPath, Image&& image);

    std::map<std::string, Ref<Texture2D>> m_textures;             // by full path; GL thread
    std::map<std::string, std::vector<LoadedCallback>> m_waiting; // by full path; GL thread

    std::mutex m_loaderLock; // guards m_requests, m_decoded and m_stopLoader
    std::condition_variable m_requestAdded;
    std::deque<std::string> m_requests;
    std::deque<Decoded> m_decoded;
    bool m_stopLoader = false;
    std::thread m_loader;
};

} // namespace engine
