// The sprite frames of the game by name, loaded from sprite sheets: XML property lists whose
// "frames" dictionary describes each frame (the formats 0 to 3 that sheet packers write) and
// whose "metadata" may name the texture. GL thread only.
#pragma once

#include "engine/base/Collections.h"
#include "engine/sprites/SpriteFrame.h"

#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class SpriteFrameCache : public Object {
public:
    // Called with true once the sheet's frames are in the cache, false when it cannot be loaded.
    using LoadedCallback = std::function<void(bool loaded)>;

    static SpriteFrameCache* sharedSpriteFrameCache();
    // Releases every frame and deletes the cache.
    static void purgeSharedSpriteFrameCache();

    // Reads the sheet and its texture and adds its frames; a sheet already loaded is not read
    // again. False (logged) when the sheet or its texture cannot be loaded. Frames that lie
    // outside the texture are skipped (logged).
    bool addSpriteFramesWithFile(const std::string& sheet);
    // The same with a texture the caller has already loaded.
    bool addSpriteFramesWithFile(const std::string& sheet, Texture2D* texture);
    // Reads the sheet now and loads its texture on the texture cache's loader thread; the
    // callback runs when the frames are in (at once for a sheet already loaded).
    void addSpriteFramesWithFileAsync(const std::string& sheet, LoadedCallback callback);
    bool isSheetLoaded(const std::string& sheet) const;
    // The texture file of a sheet: its "metadata"/"textureFileName" beside the sheet, else the
    // sheet's full path with its last extension replaced by ".png".
    static std::string textureFileForSheet(const std::string& sheetFullPath, Dictionary* sheet);

    // Adds or replaces a frame under a name.
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    // nullptr when there is no frame of that name.
    SpriteFrame* spriteFrameByName(const std::string& name) const;
    void removeSpriteFrameByName(const std::string& name);
    // Removes the frames a sheet added (those still in the cache under the sheet's names).
    void removeSpriteFramesFromFile(const std::string& sheet);
    // Releases the frames that nothing but the cache holds.
    void removeUnusedSpriteFrames();
    void removeSpriteFrames();
    size_t getSpriteFrameCount() const { return m_frames.size(); }

    ~SpriteFrameCache() override;

private:
    SpriteFrameCache() = default;
    bool addFramesFromDictionary(const std::string& sheetFullPath, Dictionary* sheet, Texture2D* texture);

    std::unordered_map<std::string, Ref<SpriteFrame>> m_frames;
    std::map<std::string, std::vector<std::string>> m_sheets; // full path to the names of its frames
};

} // namespace engine
