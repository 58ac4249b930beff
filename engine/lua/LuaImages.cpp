// Script classes of images and sprites: Texture2D, TextureCache, SpriteFrame, SpriteFrameCache,
// Sprite, MenuItemImage.
#include "engine/images/TextureCache.h"
#include "engine/lua/LuaArgs.h"
#include "engine/lua/LuaEngine.h"
#include "engine/sprites/MenuItemImage.h"
#include "engine/sprites/Sprite.h"
#include "engine/sprites/SpriteFrameCache.h"

#include <string>
#include <type_traits>

namespace engine {
namespace lua {

namespace {

constexpr const char* kTexture2D = "Texture2D";
constexpr const char* kTextureCache = "TextureCache";
constexpr const char* kSpriteFrame = "SpriteFrame";
constexpr const char* kSpriteFrameCache = "SpriteFrameCache";
constexpr const char* kSprite = "Sprite";
constexpr const char* kMenuItemImage = "MenuItemImage";

// A handler kept by an asynchronous load, called when it completes with the pushed values: on
// the current call's stack, skipped when no Lua engine is installed any more.
template <class PushArguments> void callLater(int handler, PushArguments push) {
    LuaEngine* engine = LuaEngine::installed();
    if (!engine)
        return;
    lua_State* L = engine->callState();
    engine->executeFunctionByHandler(handler, push(L));
}

// The class and the argument of a one-argument member function, whatever it returns.
template <class M> struct MemberOfOperation;
template <class T, class R, class A> struct MemberOfOperation<R (T::*)(A)> {
    using Class = T;
    using Argument = std::remove_pointer_t<std::decay_t<A>>;
};
template <class T, class R, class A> struct MemberOfOperation<R (T::*)(A) const> {
    using Class = T;
    using Argument = std::remove_pointer_t<std::decay_t<A>>;
};

// Pushes an operation's result: a boolean, or an engine object (nil for none).
inline void pushResult(lua_State* L, bool value) {
    pushBool(L, value);
}
inline void pushResult(lua_State* L, Object* value) {
    pushObject(L, value);
}

// Runs self->*Op(argument) once every check has passed and pushes its result, if it has one.
template <auto Op, class Self, class Argument> int runWith(lua_State* L, Self* self, Argument argument) {
    using Result = decltype((self->*Op)(argument));
    if constexpr (std::is_void<Result>::value) {
        StackCheck guard(L, 0);
        (self->*Op)(argument);
        return 0;
    } else {
        StackCheck guard(L, 1);
        pushResult(L, (self->*Op)(argument));
        return 1;
    }
}

// obj:op(text).
template <auto Op> int withText(lua_State* L, const char* type, const char* op) {
    using Self = typename MemberOfOperation<decltype(Op)>::Class;
    checkObject(L, 1, type, op);
    checkString(L, 2, op);
    checkEnd(L, 3, op);
    Self* self = checkSelf<Self>(L, op);
    return runWith<Op>(L, self, std::string(toString(L, 2)));
}

// obj:op(object), the object of `argumentType` or nil.
template <auto Op> int withObject(lua_State* L, const char* type, const char* argumentType, const char* op) {
    using Info = MemberOfOperation<decltype(Op)>;
    checkObject(L, 1, type, op);
    checkObject(L, 2, argumentType, op);
    checkEnd(L, 3, op);
    auto* self = checkSelf<typename Info::Class>(L, op);
    return runWith<Op>(L, self, toObject<typename Info::Argument>(L, 2));
}

// ---- Texture2D

int w_Texture2D_getPixelsWide(lua_State* L) {
    return bindGetter<&Texture2D::getPixelsWide>(L, kTexture2D, "getPixelsWide");
}
int w_Texture2D_getPixelsHigh(lua_State* L) {
    return bindGetter<&Texture2D::getPixelsHigh>(L, kTexture2D, "getPixelsHigh");
}
int w_Texture2D_hasPremultipliedAlpha(lua_State* L) {
    return bindGetter<&Texture2D::hasPremultipliedAlpha>(L, kTexture2D, "hasPremultipliedAlpha");
}
int w_Texture2D_hasAlpha(lua_State* L) {
    return bindGetter<&Texture2D::hasAlpha>(L, kTexture2D, "hasAlpha");
}

int w_Texture2D_getContentSize(lua_State* L) {
    return bindValueGetter<&Texture2D::getContentSize>(L, kTexture2D, "getContentSize");
}

int w_Texture2D_getContentSizeInPixels(lua_State* L) {
    return bindValueGetter<&Texture2D::getContentSizeInPixels>(L, kTexture2D, "getContentSizeInPixels");
}

// The format's name, "RGBA8888", "RGB565", "A8", ...
int w_Texture2D_getPixelFormat(lua_State* L) {
    Texture2D* self = checkOnlySelf<Texture2D>(L, kTexture2D, "getPixelFormat");
    StackCheck guard(L, 1);
    pushString(L, pixelFormatName(self->getPixelFormat()));
    return 1;
}

// ---- TextureCache

int w_TextureCache_sharedTextureCache(lua_State* L) {
    constexpr const char* op = "sharedTextureCache";
    checkClass(L, kTextureCache, op);
    checkEnd(L, 2, op);
    StackCheck guard(L, 1);
    pushObject(L, TextureCache::sharedTextureCache());
    return 1;
}

int w_TextureCache_addImage(lua_State* L) {
    return withText<&TextureCache::addImage>(L, kTextureCache, "addImage");
}

int w_TextureCache_textureForKey(lua_State* L) {
    return withText<&TextureCache::textureForKey>(L, kTextureCache, "textureForKey");
}

// cache:addImageAsync(path, fn): fn(texture or nil, path) once the image is in, at once when it
// is cached already.
int w_TextureCache_addImageAsync(lua_State* L) {
    constexpr const char* op = "addImageAsync";
    checkObject(L, 1, kTextureCache, op);
    checkString(L, 2, op);
    checkFunction(L, 3, op);
    checkEnd(L, 4, op);
    TextureCache* self = checkSelf<TextureCache>(L, op);
    StackCheck guard(L, 0);
    int handler = toHandler(L, 3);
    std::string path = toString(L, 2);
    self->addImageAsync(path, [handler, path](Texture2D* texture) {
        callLater(handler, [&](lua_State* state) {
            pushObject(state, texture);
            pushString(state, path);
            return 2;
        });
    });
    return 0;
}

int w_TextureCache_removeTexture(lua_State* L) {
    return withObject<&TextureCache::removeTexture>(L, kTextureCache, kTexture2D, "removeTexture");
}

int w_TextureCache_removeTextureForKey(lua_State* L) {
    return withText<&TextureCache::removeTextureForKey>(L, kTextureCache, "removeTextureForKey");
}

int w_TextureCache_removeUnusedTextures(lua_State* L) {
    return bindAction<&TextureCache::removeUnusedTextures>(L, kTextureCache, "removeUnusedTextures");
}
int w_TextureCache_removeAllTextures(lua_State* L) {
    return bindAction<&TextureCache::removeAllTextures>(L, kTextureCache, "removeAllTextures");
}
int w_TextureCache_getTextureCount(lua_State* L) {
    return bindGetter<&TextureCache::getTextureCount>(L, kTextureCache, "getTextureCount");
}

// ---- SpriteFrame

// SpriteFrame:create(texture, Rect): the whole rectangle, not rotated; nil without a texture.
int w_SpriteFrame_create(lua_State* L) {
    constexpr const char* op = "create";
    checkClass(L, kSpriteFrame, op);
    checkObject(L, 2, kTexture2D, op);
    const Rect& rect = checkValue<Rect>(L, 3, op);
    checkEnd(L, 4, op);
    StackCheck guard(L, 1);
    pushObject(L, SpriteFrame::createWithTexture(toObject<Texture2D>(L, 2), rect));
    return 1;
}

int w_SpriteFrame_getTexture(lua_State* L) {
    return bindObjectGetter<&SpriteFrame::getTexture>(L, kSpriteFrame, "getTexture");
}

int w_SpriteFrame_getRect(lua_State* L) {
    return bindValueGetter<&SpriteFrame::getRect>(L, kSpriteFrame, "getRect");
}

int w_SpriteFrame_isRotated(lua_State* L) {
    return bindGetter<&SpriteFrame::isRotated>(L, kSpriteFrame, "isRotated");
}

int w_SpriteFrame_getOffset(lua_State* L) {
    return bindValueGetter<&SpriteFrame::getOffset>(L, kSpriteFrame, "getOffset");
}

int w_SpriteFrame_getOriginalSize(lua_State* L) {
    return bindValueGetter<&SpriteFrame::getOriginalSize>(L, kSpriteFrame, "getOriginalSize");
}

// ---- SpriteFrameCache

int w_SpriteFrameCache_sharedSpriteFrameCache(lua_State* L) {
    constexpr const char* op = "sharedSpriteFrameCache";
    checkClass(L, kSpriteFrameCache, op);
    checkEnd(L, 2, op);
    StackCheck guard(L, 1);
    pushObject(L, SpriteFrameCache::sharedSpriteFrameCache());
    return 1;
}

int w_SpriteFrameCache_addSpriteFramesWithFile(lua_State* L) {
    return withText<static_cast<bool (SpriteFrameCache::*)(const std::string&)>(
        &SpriteFrameCache::addSpriteFramesWithFile)>(L, kSpriteFrameCache, "addSpriteFramesWithFile");
}

// cache:addSpriteFramesWithFileAsync(sheet, fn): fn(loaded, sheet) once the frames are in (or
// the sheet failed); at once for a sheet already loaded or one that cannot be read.
int w_SpriteFrameCache_addSpriteFramesWithFileAsync(lua_State* L) {
    constexpr const char* op = "addSpriteFramesWithFileAsync";
    checkObject(L, 1, kSpriteFrameCache, op);
    checkString(L, 2, op);
    checkFunction(L, 3, op);
    checkEnd(L, 4, op);
    SpriteFrameCache* self = checkSelf<SpriteFrameCache>(L, op);
    StackCheck guard(L, 0);
    int handler = toHandler(L, 3);
    std::string sheet = toString(L, 2);
    self->addSpriteFramesWithFileAsync(sheet, [handler, sheet](bool loaded) {
        callLater(handler, [&](lua_State* state) {
            pushBool(state, loaded);
            pushString(state, sheet);
            return 2;
        });
    });
    return 0;
}

int w_SpriteFrameCache_isSheetLoaded(lua_State* L) {
    return withText<&SpriteFrameCache::isSheetLoaded>(L, kSpriteFrameCache, "isSheetLoaded");
}

int w_SpriteFrameCache_spriteFrameByName(lua_State* L) {
    return withText<&SpriteFrameCache::spriteFrameByName>(L, kSpriteFrameCache, "spriteFrameByName");
}

int w_SpriteFrameCache_addSpriteFrame(lua_State* L) {
    constexpr const char* op = "addSpriteFrame";
    checkObject(L, 1, kSpriteFrameCache, op);
    checkObject(L, 2, kSpriteFrame, op);
    checkString(L, 3, op);
    checkEnd(L, 4, op);
    SpriteFrameCache* self = checkSelf<SpriteFrameCache>(L, op);
    StackCheck guard(L, 0);
    self->addSpriteFrame(toObject<SpriteFrame>(L, 2), toString(L, 3));
    return 0;
}

int w_SpriteFrameCache_removeSpriteFrameByName(lua_State* L) {
    return withText<&SpriteFrameCache::removeSpriteFrameByName>(L, kSpriteFrameCache, "removeSpriteFrameByName");
}
int w_SpriteFrameCache_removeSpriteFramesFromFile(lua_State* L) {
    return withText<&SpriteFrameCache::removeSpriteFramesFromFile>(L, kSpriteFrameCache, "removeSpriteFramesFromFile");
}
int w_SpriteFrameCache_removeUnusedSpriteFrames(lua_State* L) {
    return bindAction<&SpriteFrameCache::removeUnusedSpriteFrames>(L, kSpriteFrameCache, "removeUnusedSpriteFrames");
}
int w_SpriteFrameCache_removeSpriteFrames(lua_State* L) {
    return bindAction<&SpriteFrameCache::removeSpriteFrames>(L, kSpriteFrameCache, "removeSpriteFrames");
}

// ---- Sprite

// Sprite:create() (no texture yet), Sprite:create(file) or Sprite:create(file, Rect); nil when the
// image cannot be loaded.
int w_Sprite_create(lua_State* L) {
    constexpr const char* op = "create";
    checkClass(L, kSprite, op);
    bool hasFile = !lua_isnone(L, 2), hasRect = !lua_isnone(L, 3);
    if (hasFile)
        checkString(L, 2, op);
    if (hasRect)
        checkValue<Rect>(L, 3, op);
    checkEnd(L, 4, op);
    StackCheck guard(L, 1);
    if (!hasFile)
        pushObject(L, Sprite::create());
    else if (!hasRect)
        pushObject(L, Sprite::create(toString(L, 2)));
    else
        pushObject(L, Sprite::create(toString(L, 2), toValue<Rect>(L, 3)));
    return 1;
}

// Sprite:createWithTexture(texture[, Rect]); nil without a texture.
int w_Sprite_createWithTexture(lua_State* L) {
    constexpr const char* op = "createWithTexture";
    checkClass(L, kSprite, op);
    checkObject(L, 2, kTexture2D, op);
    bool hasRect = !lua_isnone(L, 3);
    if (hasRect)
        checkValue<Rect>(L, 3, op);
    checkEnd(L, 4, op);
    StackCheck guard(L, 1);
    Texture2D* texture = toObject<Texture2D>(L, 2);
    pushObject(L,
               hasRect ? Sprite::createWithTexture(texture, toValue<Rect>(L, 3)) : Sprite::createWithTexture(texture));
    return 1;
}

int w_Sprite_createWithSpriteFrame(lua_State* L) {
    constexpr const char* op = "createWithSpriteFrame";
    checkClass(L, kSprite, op);
    checkObject(L, 2, kSpriteFrame, op);
    checkEnd(L, 3, op);
    StackCheck guard(L, 1);
    pushObject(L, Sprite::createWithSpriteFrame(toObject<SpriteFrame>(L, 2)));
    return 1;
}

int w_Sprite_createWithSpriteFrameName(lua_State* L) {
    constexpr const char* op = "createWithSpriteFrameName";
    checkClass(L, kSprite, op);
    checkString(L, 2, op);
    checkEnd(L, 3, op);
    StackCheck guard(L, 1);
    pushObject(L, Sprite::createWithSpriteFrameName(toString(L, 2)));
    return 1;
}

int w_Sprite_setOpacity(lua_State* L) {
    return bindSetter<&Sprite::setOpacity>(L, kSprite, "setOpacity");
}
int w_Sprite_getOpacity(lua_State* L) {
    return bindGetter<&Sprite::getOpacity>(L, kSprite, "getOpacity");
}
int w_Sprite_setFlipX(lua_State* L) {
    return bindSetter<&Sprite::setFlipX>(L, kSprite, "setFlipX");
}
int w_Sprite_isFlipX(lua_State* L) {
    return bindGetter<&Sprite::isFlipX>(L, kSprite, "isFlipX");
}
int w_Sprite_setFlipY(lua_State* L) {
    return bindSetter<&Sprite::setFlipY>(L, kSprite, "setFlipY");
}
int w_Sprite_isFlipY(lua_State* L) {
    return bindGetter<&Sprite::isFlipY>(L, kSprite, "isFlipY");
}
int w_Sprite_isTextureRectRotated(lua_State* L) {
    return bindGetter<&Sprite::isTextureRectRotated>(L, kSprite, "isTextureRectRotated");
}

int w_Sprite_setColor(lua_State* L) {
    constexpr const char* op = "setColor";
    checkObject(L, 1, kSprite, op);
    const Color3B& color = checkValue<Color3B>(L, 2, op);
    checkEnd(L, 3, op);
    Sprite* self = checkSelf<Sprite>(L, op);
    StackCheck guard(L, 0);
    self->setColor(color);
    return 0;
}

int w_Sprite_getColor(lua_State* L) {
    return bindValueGetter<&Sprite::getColor>(L, kSprite, "getColor");
}

int w_Sprite_setTexture(lua_State* L) {
    return withObject<&Sprite::setTexture>(L, kSprite, kTexture2D, "setTexture");
}

int w_Sprite_getTexture(lua_State* L) {
    return bindObjectGetter<&Sprite::getTexture>(L, kSprite, "getTexture");
}

int w_Sprite_setTextureRect(lua_State* L) {
    constexpr const char* op = "setTextureRect";
    checkObject(L, 1, kSprite, op);
    const Rect& rect = checkValue<Rect>(L, 2, op);
    checkEnd(L, 3, op);
    Sprite* self = checkSelf<Sprite>(L, op);
    StackCheck guard(L, 0);
    self->setTextureRect(rect);
    return 0;
}

int w_Sprite_getTextureRect(lua_State* L) {
    return bindValueGetter<&Sprite::getTextureRect>(L, kSprite, "getTextureRect");
}

int w_Sprite_setDisplayFrame(lua_State* L) {
    return withObject<&Sprite::setDisplayFrame>(L, kSprite, kSpriteFrame, "setDisplayFrame");
}

int w_Sprite_isFrameDisplayed(lua_State* L) {
    return withObject<&Sprite::isFrameDisplayed>(L, kSprite, kSpriteFrame, "isFrameDisplayed");
}

int w_Sprite_displayFrame(lua_State* L) {
    return bindObjectGetter<&Sprite::displayFrame>(L, kSprite, "displayFrame");
}

// ---- MenuItemImage

// MenuItemImage:create(normal, selected[, disabled]); nil when the normal image cannot be loaded.
int w_MenuItemImage_create(lua_State* L) {
    constexpr const char* op = "create";
    checkClass(L, kMenuItemImage, op);
    checkString(L, 2, op);
    checkString(L, 3, op);
    const char* disabled = optString(L, 4, "", op);
    checkEnd(L, 5, op);
    StackCheck guard(L, 1);
    pushObject(L, MenuItemImage::create(toString(L, 2), toString(L, 3), disabled));
    return 1;
}

int w_MenuItemImage_getNormalImage(lua_State* L) {
    return bindObjectGetter<&MenuItemImage::getNormalImage>(L, kMenuItemImage, "getNormalImage");
}
int w_MenuItemImage_getSelectedImage(lua_State* L) {
    return bindObjectGetter<&MenuItemImage::getSelectedImage>(L, kMenuItemImage, "getSelectedImage");
}
int w_MenuItemImage_getDisabledImage(lua_State* L) {
    return bindObjectGetter<&MenuItemImage::getDisabledImage>(L, kMenuItemImage, "getDisabledImage");
}

} // namespace

void registerImageClasses(lua_State* L) {
    addObjectType<Texture2D>(kTexture2D);
    addObjectType<TextureCache>(kTextureCache, ScriptOwnership::Singleton);
    addObjectType<SpriteFrame>(kSpriteFrame);
    addObjectType<SpriteFrameCache>(kSpriteFrameCache, ScriptOwnership::Singleton);
    addObjectType<Sprite>(kSprite);
    addObjectType<MenuItemImage>(kMenuItemImage);

    beginClass(L, kTexture2D, "Object");
    function(L, "getPixelsWide", w_Texture2D_getPixelsWide, "(self) -> number");
    function(L, "getPixelsHigh", w_Texture2D_getPixelsHigh, "(self) -> number");
    function(L, "getContentSize", w_Texture2D_getContentSize, "(self) -> Size");
    function(L, "getContentSizeInPixels", w_Texture2D_getContentSizeInPixels, "(self) -> Size");
    function(L, "getPixelFormat", w_Texture2D_getPixelFormat, "(self) -> string");
    function(L, "hasPremultipliedAlpha", w_Texture2D_hasPremultipliedAlpha, "(self) -> boolean");
    function(L, "hasAlpha", w_Texture2D_hasAlpha, "(self) -> boolean");
    endClass(L);

    beginClass(L, kTextureCache, "Object");
    function(L, "sharedTextureCache", w_TextureCache_sharedTextureCache, "(class) -> TextureCache");
    function(L, "addImage", w_TextureCache_addImage, "(self, path: string) -> Texture2D?");
    function(L, "addImageAsync", w_TextureCache_addImageAsync,
             "(self, path: string, handler: fun(texture: Texture2D?, path: string))");
    function(L, "textureForKey", w_TextureCache_textureForKey, "(self, path: string) -> Texture2D?");
    function(L, "removeTexture", w_TextureCache_removeTexture, "(self, texture: Texture2D)");
    function(L, "removeTextureForKey", w_TextureCache_removeTextureForKey, "(self, path: string)");
    function(L, "removeUnusedTextures", w_TextureCache_removeUnusedTextures, "(self)");
    function(L, "removeAllTextures", w_TextureCache_removeAllTextures, "(self)");
    function(L, "getTextureCount", w_TextureCache_getTextureCount, "(self) -> number");
    endClass(L);

    beginClass(L, kSpriteFrame, "Object");
    function(L, "create", w_SpriteFrame_create, "(class, texture: Texture2D, rect: Rect) -> SpriteFrame?");
    function(L, "getTexture", w_SpriteFrame_getTexture, "(self) -> Texture2D?");
    function(L, "getRect", w_SpriteFrame_getRect, "(self) -> Rect");
    function(L, "isRotated", w_SpriteFrame_isRotated, "(self) -> boolean");
    function(L, "getOffset", w_SpriteFrame_getOffset, "(self) -> Point");
    function(L, "getOriginalSize", w_SpriteFrame_getOriginalSize, "(self) -> Size");
    endClass(L);

    beginClass(L, kSpriteFrameCache, "Object");
    function(L, "sharedSpriteFrameCache", w_SpriteFrameCache_sharedSpriteFrameCache, "(class) -> SpriteFrameCache");
    function(L, "addSpriteFramesWithFile", w_SpriteFrameCache_addSpriteFramesWithFile,
             "(self, sheet: string) -> boolean");
    function(L, "addSpriteFramesWithFileAsync", w_SpriteFrameCache_addSpriteFramesWithFileAsync,
             "(self, sheet: string, handler: fun(loaded: boolean, sheet: string))");
    function(L, "isSheetLoaded", w_SpriteFrameCache_isSheetLoaded, "(self, sheet: string) -> boolean");
    function(L, "spriteFrameByName", w_SpriteFrameCache_spriteFrameByName, "(self, name: string) -> SpriteFrame?");
    function(L, "addSpriteFrame", w_SpriteFrameCache_addSpriteFrame, "(self, frame: SpriteFrame, name: string)");
    function(L, "removeSpriteFrameByName", w_SpriteFrameCache_removeSpriteFrameByName, "(self, name: string)");
    function(L, "removeSpriteFramesFromFile", w_SpriteFrameCache_removeSpriteFramesFromFile, "(self, sheet: string)");
    function(L, "removeUnusedSpriteFrames", w_SpriteFrameCache_removeUnusedSpriteFrames, "(self)");
    function(L, "removeSpriteFrames", w_SpriteFrameCache_removeSpriteFrames, "(self)");
    endClass(L);

    beginClass(L, kSprite, "Node");
    function(L, "create", w_Sprite_create, "(class, file?: string, rect?: Rect) -> Sprite?");
    function(L, "createWithTexture", w_Sprite_createWithTexture, "(class, texture: Texture2D, rect?: Rect) -> Sprite?");
    function(L, "createWithSpriteFrame", w_Sprite_createWithSpriteFrame, "(class, frame: SpriteFrame) -> Sprite?");
    function(L, "createWithSpriteFrameName", w_Sprite_createWithSpriteFrameName, "(class, name: string) -> Sprite?");
    function(L, "setOpacity", w_Sprite_setOpacity, "(self, opacity: number)");
    function(L, "getOpacity", w_Sprite_getOpacity, "(self) -> number");
    function(L, "setColor", w_Sprite_setColor, "(self, color: Color3B)");
    function(L, "getColor", w_Sprite_getColor, "(self) -> Color3B");
    function(L, "setFlipX", w_Sprite_setFlipX, "(self, flipX: boolean)");
    function(L, "isFlipX", w_Sprite_isFlipX, "(self) -> boolean");
    function(L, "setFlipY", w_Sprite_setFlipY, "(self, flipY: boolean)");
    function(L, "isFlipY", w_Sprite_isFlipY, "(self) -> boolean");
    function(L, "setTexture", w_Sprite_setTexture, "(self, texture: Texture2D)");
    function(L, "getTexture", w_Sprite_getTexture, "(self) -> Texture2D?");
    function(L, "setTextureRect", w_Sprite_setTextureRect, "(self, rect: Rect)");
    function(L, "getTextureRect", w_Sprite_getTextureRect, "(self) -> Rect");
    function(L, "isTextureRectRotated", w_Sprite_isTextureRectRotated, "(self) -> boolean");
    function(L, "setDisplayFrame", w_Sprite_setDisplayFrame, "(self, frame: SpriteFrame)");
    function(L, "isFrameDisplayed", w_Sprite_isFrameDisplayed, "(self, frame: SpriteFrame) -> boolean");
    function(L, "displayFrame", w_Sprite_displayFrame, "(self) -> SpriteFrame?");
    endClass(L);

    beginClass(L, kMenuItemImage, "MenuItem");
    function(L, "create", w_MenuItemImage_create,
             "(class, normal: string, selected: string, disabled?: string) -> MenuItemImage?");
    function(L, "getNormalImage", w_MenuItemImage_getNormalImage, "(self) -> Sprite?");
    function(L, "getSelectedImage", w_MenuItemImage_getSelectedImage, "(self) -> Sprite?");
    function(L, "getDisabledImage", w_MenuItemImage_getDisabledImage, "(self) -> Sprite?");
    endClass(L);
}

} // namespace lua
} // namespace engine
