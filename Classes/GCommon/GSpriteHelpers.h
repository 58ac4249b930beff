// The functions scripts get pictures on screen with: a sprite found by name in the writable
// directory or the package, in the forms the game ships (a frame of a sprite sheet, a compressed
// texture, a PNG or JPEG image); a sprite of a part of an image or of a texture; a node's frame and
// a hit test against it.
#pragma once

#include "engine/images/Texture2D.h"
#include "engine/sprites/Sprite.h"

namespace VELD {

// The error codes of the sprite functions.
constexpr int kSpriteFound = 0;        // no error found (the sprite may still be null)
constexpr int kSpriteNoPath = -1;      // no path, or no texture
constexpr int kSpriteUnknownKind = -2; // none of ".plist", ".pvr.ccz", ".png", ".jpg" applied

// Tries, in order, and returns the first sprite: in the writable directory a sheet (the frame
// named like the part of path after its last "/"), a ".pvr.ccz" texture, a ".png" or ".jpg"
// image (each found there is logged as "_write_path ===> <path>"); then in the package a sheet
// (the path filtered to ".plist") with that frame, a ".pvr.ccz" texture, an image. err as above.
engine::Sprite* createSprite(const char* path, int& err);
// The rectangle (x, y, w, h) of the image (the writable copy first) in points; a width or height
// of -1, or one past the image, is the image's, and an x or y of -1 is 0. nullptr when the image
// cannot be loaded.
engine::Sprite* createSpriteWithClip(const char* path, float x, float y, float w, float h);
// The whole texture; err -1 and nullptr without one.
engine::Sprite* createSpriteFromData(engine::Texture2D* texture, int& err);
// The node's frame in its parent from its position, content size and anchor point (scale and
// rotation are not applied); a zero rectangle for no node.
engine::Rect getRect(const engine::Node* node);
// Whether the world point (x, y), taken into the node's space, lies in 0..width x 0..height of
// getRect (edges included); false for no node.
bool isTouchItem(const engine::Node* node, float x, float y);

} // namespace VELD
