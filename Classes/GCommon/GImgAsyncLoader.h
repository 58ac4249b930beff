// Loads images and sprite sheets without blocking the frame loop and calls a script handler with
// the file name once they are in the caches: on the GL thread, at once for what is loaded already,
// never for a load that fails. Images decode on the texture cache's loader thread; the sheets
// waiting for their textures are the nodes of a pool.
#pragma once

#include "engine/base/Object.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Texture2D;
}

namespace VELD {

class GImgAsyncLoader;

// One sprite sheet waiting for its texture. The sheet's whole path is kept, however long.
struct GFrameCacheNode {
    std::string sheet;
    std::string textureFile;
    GImgAsyncLoader* target = nullptr;
    void (GImgAsyncLoader::*callback)(const char* name, int handler) = nullptr;
    int handler = 0;
    bool inUse = false;
};

// The pool of pending sheet loads: a free node is taken before a new one is made, and nodes live
// until the pool is released. GL thread only.
class GFrameCacheNode_Manager {
public:
    static GFrameCacheNode_Manager* sharedInst();
    // Frees every node.
    static void releaseInst();

    GFrameCacheNode* acquire();
    void release(GFrameCacheNode* node);
    size_t getNodeCount() const { return m_nodes.size(); }
    size_t getInUseCount() const;

private:
    std::vector<std::unique_ptr<GFrameCacheNode>> m_nodes;
};

class GImgAsyncLoader : public engine::Object {
public:
    static GImgAsyncLoader* sharedInst();
    // Destroys the loader and frees the pool; loads still on their way then call nothing.
    static void releaseInst();

    // Loads the writable directory's copy of path when there is one, else the packaged file; the
    // handler is called with path, exactly as given, once the texture is in the texture cache.
    void addImageAsync(const char* path, int handler);
    // The sheet's frames are added to the sprite-frame cache once its texture has loaded, and the
    // handler is called with the sheet's name: its full path in the writable directory when a file
    // of that name is there (which is then the one loaded), else the name as given. A texture
    // named ".pvr..." loads on the GL thread, one a frame; any other on the loader thread.
    void addSpriteFramesWithFileAsync(const char* sheet, int handler);
    // Calls the handler with the name (nothing for handler 0 or without a script engine).
    void executeScriptCallback(const char* name, int handler);

    // Sheets whose texture waits for the GL thread's step.
    size_t getQueuedTextureCount() const { return m_glThreadLoads.size(); }

private:
    GImgAsyncLoader() = default;
    ~GImgAsyncLoader() override;
    void loadQueuedTexture(float dt);
    void sheetTextureLoaded(GFrameCacheNode* node, engine::Texture2D* texture);

    std::deque<GFrameCacheNode*> m_glThreadLoads;
};

} // namespace VELD
