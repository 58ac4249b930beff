/*
 * Makes sprites from a path by the extension found in it, and answers where a node lies and
 * whether a point hits it. createSprite tries the writable directory first and then the path as
 * given, and in each round looks for a sheet before a compressed texture and a plain image.
 * createSpriteWithClip goes through the texture cache instead and cuts a rectangle. The results
 * are null on failure, and only some failures also set an error code.
 */
#include "GCommon/GSpriteHelpers.h"

#include "files/FileHelpers.h"

#include "engine/base/Log.h"
#include "engine/images/TextureCache.h"
#include "engine/sprites/SpriteFrameCache.h"

#include <cmath>
#include <string>

namespace VELD {

namespace {

// Finds the extension anywhere in the text, not just at the end; a path that goes through a sheet
// to a frame needs this.
bool contains(const std::string& text, const char* extension) {
    return text.find(extension) != std::string::npos;
}

// Case counts: "a.png" is an image name, "a.PNG" is not.
bool isImageName(const std::string& text) {
    return contains(text, ".png") || contains(text, ".jpg");
}

// The frame named like the part of path after its last "/", once the sheet's frames are in the cache.
engine::Sprite* sheetFrame(const std::string& sheet, const char* path) {
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::sharedSpriteFrameCache();
    cache->addSpriteFramesWithFile(sheet);
    engine::SpriteFrame* frame = cache->spriteFrameByName(_suffixPath(path));
    return frame ? engine::Sprite::createWithSpriteFrame(frame) : nullptr;
}

// A clip argument: -1 (the default), one past the image or one that is not a number takes `whole`.
float clipExtent(float value, float whole) {
    // For an image 256 wide, -1, 300 and NaN all give 256, while 100 stays 100. NaN needs its own
    // test because it compares false with everything.
    return value == -1 || value > whole || std::isnan(value) ? whole : value;
}

// Infinity falls back to 0 here, as there is no upper limit to catch it as in clipExtent.
float clipOrigin(float value) {
    return value == -1 || !std::isfinite(value) ? 0 : value;
}

} // namespace

engine::Sprite* createSprite(const char* path, int& err) {
    // Tested before the string is built, since a std::string must not be made from a null pointer.
    if (!path) {
        err = kSpriteNoPath;
        return nullptr;
    }
    // Set before anything is tried and changed only at the very end, so a null sprite with
    // kSpriteFound means that the kind was known but the engine made no sprite.
    err = kSpriteFound;
    const std::string name = path;
    const std::string written = getWritePath() + name;
    // The writable directory first: an updated picture replaces the packaged one.
    if (contains(written, ".plist") && _abfileExist(written.c_str())) {
        engine::log("_write_path ===> %s", written.c_str());
        // A null result does not end the search: the later tests, and then the path as given,
        // still get their turn.
        if (engine::Sprite* sprite = sheetFrame(written, path))
            return sprite;
    }
    if (contains(written, ".pvr.ccz") && _abfileExist(written.c_str())) {
        engine::log("_write_path ===> %s", written.c_str());
        if (engine::Sprite* sprite = engine::Sprite::create(written))
            return sprite;
    }
    if (isImageName(written) && _abfileExist(written.c_str())) {
        engine::log("_write_path ===> %s", written.c_str());
        if (engine::Sprite* sprite = engine::Sprite::create(written))
            return sprite;
    }
    // The sheet goes first because such a path may name an image too: if "ui/a.plist/b.png" has no
    // such frame, the search goes on to the image test with the whole path.
    if (contains(name, ".plist"))
        if (engine::Sprite* sprite = sheetFrame(_fliterPath(path, ".plist"), path))
            return sprite;
    if (contains(name, ".pvr.ccz"))
        return engine::Sprite::create(_fliterPath(path, ".pvr.ccz"));
    if (isImageName(name))
        return engine::Sprite::create(name);
    // A sheet path whose frame is missing also ends here when it holds no other known extension,
    // as "ui/a.plist/b" does.
    err = kSpriteUnknownKind;
    return nullptr;
}

engine::Sprite* createSpriteWithClip(const char* path, float x, float y, float w, float h) {
    const std::string real = getRealPath(path);
    if (real.empty())
        return nullptr;
    engine::Texture2D* texture = engine::TextureCache::sharedTextureCache()->addImage(real);
    if (!texture)
        return nullptr;
    const engine::Size& whole = texture->getContentSize();
    return engine::Sprite::createWithTexture(
        texture, engine::Rect(clipOrigin(x), clipOrigin(y), clipExtent(w, whole.width), clipExtent(h, whole.height)));
}

engine::Sprite* createSpriteFromData(engine::Texture2D* texture, int& err) {
    if (!texture) {
        err = kSpriteNoPath;
        return nullptr;
    }
    err = kSpriteFound;
    return engine::Sprite::createWithTexture(texture);
}

// The rectangle is in the parent's space and leaves out scale and rotation. A 40 x 20 node at
// (100, 50) with anchor (0.5, 0.5) gives origin (80, 40).
engine::Rect getRect(const engine::Node* node) {
    if (!node)
        return {};
    const engine::Size& size = node->getContentSize();
    const engine::Point& position = node->getPosition();
    const engine::Point& anchor = node->getAnchorPoint();
    return {position.x - size.width * anchor.x, position.y - size.height * anchor.y, size.width, size.height};
}

bool isTouchItem(const engine::Node* node, float x, float y) {
    if (!node)
        return false;
    // The point is now measured from the node's own lower left corner, so only the size of the
    // rectangle is used. Edges count as hits: for a 40 x 20 node, (40, 20) is inside and (41, 20)
    // is not.
    const engine::Point local = node->convertToNodeSpace({x, y});
    const engine::Rect rect = getRect(node);
    return local.x >= 0 && local.x <= rect.size.width && local.y >= 0 && local.y <= rect.size.height;
}

} // namespace VELD
