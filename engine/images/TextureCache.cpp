#include "engine/images/TextureCache.h"

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/files/FileUtils.h"

#include <utility>

namespace engine {

namespace {
TextureCache* g_textureCache = nullptr; // GL thread
} // namespace

TextureCache* TextureCache::sharedTextureCache() {
    if (!g_textureCache)
        g_textureCache = new TextureCache;
    return g_textureCache;
}

void TextureCache::purgeSharedTextureCache() {
    if (!g_textureCache)
        return;
    TextureCache* cache = g_textureCache;
    // Cleared before the release, so that a sharedTextureCache call made during the teardown
    // creates a new cache instead of returning the dying one.
    g_textureCache = nullptr;
    Director::sharedDirector()->getScheduler()->unscheduleAllForTarget(cache);
    cache->release();
}

TextureCache::~TextureCache() {
    {
        std::lock_guard<std::mutex> lock(m_loaderLock);
        // Set under the lock, so the loader cannot miss it between testing its condition and going
        // to sleep. Queued requests are dropped, but the join below still waits for a file that is
        // being decoded.
        m_stopLoader = true;
        m_requests.clear();
    }
    m_requestAdded.notify_all();
    if (m_loader.joinable())
        m_loader.join();
    removeAllTextures();
}

Texture2D* TextureCache::insert(const std::string& fullPath, Image&& image) {
    Texture2D* texture = Texture2D::createWithImage(std::move(image));
    if (!texture)
        return nullptr;
    m_textures[fullPath] = Ref<Texture2D>(texture);
    return texture;
}

Texture2D* TextureCache::addImage(const std::string& path) {
    if (path.empty()) {
        log("TextureCache: no file name given");
        return nullptr;
    }
    std::string fullPath = FileUtils::sharedFileUtils()->fullPathForFilename(path);
    auto found = m_textures.find(fullPath);
    if (found != m_textures.end())
        return found->second.get();
    Image image;
    if (!loadImageFile(fullPath, image))
        return nullptr;
    return insert(fullPath, std::move(image));
}

void TextureCache::addImageAsync(const std::string& path, LoadedCallback callback) {
    std::string fullPath = path.empty() ? std::string() : FileUtils::sharedFileUtils()->fullPathForFilename(path);
    if (fullPath.empty()) {
        log("TextureCache: no file name given");
        if (callback)
            callback(nullptr);
        return;
    }
    auto found = m_textures.find(fullPath);
    if (found != m_textures.end()) {
        Texture2D* texture = found->second.get();
        Retained held(texture); // the callback may remove it from the cache and still use it
        if (callback)
            callback(texture);
        return;
    }
    auto waiting = m_waiting.find(fullPath);
    if (waiting != m_waiting.end()) {
        waiting->second.push_back(std::move(callback));
    } else {
        m_waiting[fullPath].push_back(std::move(callback));
        startLoader();
        {
            std::lock_guard<std::mutex> lock(m_loaderLock);
            m_requests.push_back(fullPath);
        }
        m_requestAdded.notify_one();
    }
    // Whenever it is not scheduled, also for a file on its way: a restarted director drops the step.
    Scheduler* scheduler = Director::sharedDirector()->getScheduler();
    SEL_SCHEDULE step = schedule_selector(&TextureCache::completeAsyncLoads);
    if (!scheduler->isScheduled(step, this))
        scheduler->scheduleSelector(step, this, 0, false);
}

void TextureCache::startLoader() {
    if (!m_loader.joinable())
        m_loader = std::thread(&TextureCache::runLoader, this);
}

void TextureCache::runLoader() {
    for (;;) {
        std::string fullPath;
        {
            std::unique_lock<std::mutex> lock(m_loaderLock);
            m_requestAdded.wait(lock, [this] { return m_stopLoader || !m_requests.empty(); });
            if (m_stopLoader)
                return;
            fullPath = std::move(m_requests.front());
            m_requests.pop_front();
        }
        // Reading and decoding run without the lock, so addImageAsync and completeAsyncLoads do
        // not wait for them.
        Decoded decoded{fullPath, false, Image()};
        decoded.ok = loadImageFile(fullPath, decoded.image);
        std::lock_guard<std::mutex> lock(m_loaderLock);
        m_decoded.push_back(std::move(decoded));
    }
}

void TextureCache::completeAsyncLoads(float) {
    std::deque<Decoded> finished;
    {
        std::lock_guard<std::mutex> lock(m_loaderLock);
        finished.swap(m_decoded);
    }
    Retained self(this); // a callback may purge the cache
    // Once a callback has purged the cache, what is still to be delivered is dropped, as a purge
    // drops every pending load.
    auto purged = [this] { return g_textureCache != this; };
    for (Decoded& decoded : finished) {
        if (purged())
            return;
        auto waiting = m_waiting.find(decoded.fullPath);
        if (waiting == m_waiting.end())
            continue;
        std::vector<LoadedCallback> callbacks = std::move(waiting->second);
        m_waiting.erase(waiting);
        Texture2D* texture = textureForKey(decoded.fullPath); // loaded synchronously meanwhile
        if (!texture && decoded.ok)
            texture = insert(decoded.fullPath, std::move(decoded.image));
        // Held for all of its callbacks: one may remove it from the cache, the next is still handed it.
        Retained held(texture);
        for (LoadedCallback& callback : callbacks) {
            if (purged())
                return;
            if (callback)
                callback(texture);
        }
    }
    if (m_waiting.empty())
        Director::sharedDirector()->getScheduler()->unscheduleSelector(
            schedule_selector(&TextureCache::completeAsyncLoads), this);
}

Texture2D* TextureCache::textureForKey(const std::string& path) const {
    if (path.empty())
        return nullptr;
    auto found = m_textures.find(FileUtils::sharedFileUtils()->fullPathForFilename(path));
    return found == m_textures.end() ? nullptr : found->second.get();
}

void TextureCache::removeTexture(Texture2D* texture) {
    for (auto it = m_textures.begin(); it != m_textures.end(); ++it) {
        if (it->second == texture) {
            const Ref<Texture2D> removed = std::move(it->second); // goes once the cache has let it go
            m_textures.erase(it);
            return;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& path) {
    if (Texture2D* texture = textureForKey(path))
        removeTexture(texture);
}

void TextureCache::removeUnusedTextures() {
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        if (it->second->retainCount() == 1)
            it = m_textures.erase(it);
        else
            ++it;
    }
}

void TextureCache::removeAllTextures() {
    // Emptied before the first texture goes.
    std::map<std::string, Ref<Texture2D>> textures;
    textures.swap(m_textures);
}

} // namespace engine
