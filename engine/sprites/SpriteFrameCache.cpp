#include "engine/sprites/SpriteFrameCache.h"

#include "engine/base/Log.h"
#include "engine/files/FileUtils.h"
#include "engine/files/PropertyList.h"
#include "engine/images/TextureCache.h"

#include <cstdlib>
#include <utility>

namespace engine {

namespace {

// Holds the reference that came with new; null before the first use and again after a purge.
SpriteFrameCache* g_spriteFrameCache = nullptr;

// A failed dynamic_cast gives null, so a value of another type reads like a missing one. The
// result points into the String and must not outlive it.
const std::string* stringFor(Dictionary* dictionary, const char* key) {
    auto* value = dynamic_cast<String*>(dictionary->objectForKey(key));
    return value ? &value->getString() : nullptr;
}

// A number value; `ok` turns false when it is missing or not a number.
float numberFor(Dictionary* dictionary, const char* key, bool& ok) {
    const std::string* text = stringFor(dictionary, key);
    if (!text) {
        ok = false;
        return 0;
    }
    char* end = nullptr;
    float value = strtof(text->c_str(), &end);
    // strtof leaves end at the start when it finds no number. Trailing text is accepted: "12px"
    // reads as 12.
    if (end == text->c_str())
        ok = false;
    return value;
}

// A missing flag counts as false, so sheets need not write it for unrotated frames.
bool flagFor(Dictionary* dictionary, const char* key) {
    const std::string* text = stringFor(dictionary, key);
    return text && (*text == "true" || *text == "1");
}

// Reads the numbers of "{a,b}" or "{{a,b},{c,d}}"; false unless exactly `count` are there.
bool parseNumbers(const std::string* text, float* numbers, int count) {
    if (!text)
        return false;
    const char* p = text->c_str();
    int found = 0;
    while (*p) {
        // Braces and commas are mere separators and their nesting is not checked:
        // "{{2,3},{40,50}}" gives 2, 3, 40, 50.
        if (*p == '{' || *p == '}' || *p == ',' || *p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') {
            ++p;
            continue;
        }
        char* end = nullptr;
        float value = strtof(p, &end);
        // Stops at text that is no number, and at one number too many before it could be written
        // past the end of the caller's array.
        if (end == p || found == count)
            return false;
        numbers[found++] = value;
        p = end;
    }
    return found == count;
}

struct FrameGeometry {
    Rect rect;
    bool rotated = false;
    Point offset;
    Size originalSize;
};

// One entry of "frames" in pixels, as the sheet's format writes it.
bool readFrame(Dictionary* frame, int format, FrameGeometry& out) {
    // Shared by the number reads of format 0, so a single missing field rejects the entry.
    bool ok = true;
    float n[4];
    switch (format) {
    case 0:
        out.rect = Rect(numberFor(frame, "x", ok), numberFor(frame, "y", ok), numberFor(frame, "width", ok),
                        numberFor(frame, "height", ok));
        out.offset = Point(numberFor(frame, "offsetX", ok), numberFor(frame, "offsetY", ok));
        // The original size may be written with a negative sign; -64 is taken as 64.
        out.originalSize =
            Size(std::abs(numberFor(frame, "originalWidth", ok)), std::abs(numberFor(frame, "originalHeight", ok)));
        return ok;
    case 1:
    case 2:
        // The buffer n is reused for the three fields, so its values are copied to out before the
        // next parse overwrites them.
        if (!parseNumbers(stringFor(frame, "frame"), n, 4))
            return false;
        out.rect = Rect(n[0], n[1], n[2], n[3]);
        if (!parseNumbers(stringFor(frame, "offset"), n, 2))
            return false;
        out.offset = Point(n[0], n[1]);
        if (!parseNumbers(stringFor(frame, "sourceSize"), n, 2))
            return false;
        out.originalSize = Size(n[0], n[1]);
        // Format 1 has no rotation, so a "rotated" key in such a sheet is ignored.
        out.rotated = format == 2 && flagFor(frame, "rotated");
        return true;
    case 3:
        if (!parseNumbers(stringFor(frame, "textureRect"), n, 4))
            return false;
        out.rect = Rect(n[0], n[1], n[2], n[3]);
        if (!parseNumbers(stringFor(frame, "spriteOffset"), n, 2))
            return false;
        out.offset = Point(n[0], n[1]);
        if (!parseNumbers(stringFor(frame, "spriteSourceSize"), n, 2))
            return false;
        out.originalSize = Size(n[0], n[1]);
        out.rotated = flagFor(frame, "textureRotated");
        return true;
    default:
        return false;
    }
}

// Keeps the trailing slash so that a file name can be appended directly: "ui/menu.plist" gives
// "ui/", and a path without a slash gives an empty string.
std::string directoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The sheet's "frames" dictionary and its format (metadata "format", 0 when absent); false (logged)
// when it has no frames or a format this reader does not know.
bool describesFrames(const std::string& sheetFullPath, Dictionary* sheet, Dictionary*& frames, int& format) {
    frames = dynamic_cast<Dictionary*>(sheet->objectForKey("frames"));
    if (!frames) {
        log("sprite sheet %s: no \"frames\" dictionary", sheetFullPath.c_str());
        return false;
    }
    format = 0;
    if (auto* metadata = dynamic_cast<Dictionary*>(sheet->objectForKey("metadata"))) {
        bool ok = true;
        // A format that is missing or not a number leaves ok false and is read as 0. One such as
        // 1e12 becomes -1 and is refused below.
        float value = numberFor(metadata, "format", ok);
        // A number beyond int (or NaN) from the file is an unknown format too, without the cast.
        format = !ok ? 0 : value >= -1e9f && value <= 1e9f ? static_cast<int>(value) : -1;
    }
    if (format < 0 || format > 3) {
        log("sprite sheet %s: unknown format %d", sheetFullPath.c_str(), format);
        return false;
    }
    return true;
}

} // namespace

SpriteFrameCache* SpriteFrameCache::sharedSpriteFrameCache() {
    if (!g_spriteFrameCache)
        g_spriteFrameCache = new SpriteFrameCache;
    return g_spriteFrameCache;
}

void SpriteFrameCache::purgeSharedSpriteFrameCache() {
    SpriteFrameCache* cache = g_spriteFrameCache;
    // Cleared before the release, so that code running during the destruction cannot be handed the
    // dying cache.
    g_spriteFrameCache = nullptr;
    if (cache)
        cache->release();
}

SpriteFrameCache::~SpriteFrameCache() {
    removeSpriteFrames();
}

// A texture name starting with a slash is used as it stands; another is taken relative to the
// sheet's directory. Without a name the texture is looked for beside the sheet, so
// "/ui/menu.plist" leads to "/ui/menu.png".
std::string SpriteFrameCache::textureFileForSheet(const std::string& sheetFullPath, Dictionary* sheet) {
    if (auto* metadata = dynamic_cast<Dictionary*>(sheet->objectForKey("metadata")))
        if (const std::string* name = stringFor(metadata, "textureFileName"); name && !name->empty())
            return (*name)[0] == '/' ? *name : directoryOf(sheetFullPath) + *name;
    size_t dot = sheetFullPath.rfind('.');
    size_t slash = sheetFullPath.rfind('/');
    // A dot before the last slash belongs to a directory, not to an extension: "/v1.2/hero" stays
    // whole and becomes "/v1.2/hero.png".
    std::string stem = dot == std::string::npos || (slash != std::string::npos && dot < slash)
                           ? sheetFullPath
                           : sheetFullPath.substr(0, dot);
    return stem + ".png";
}

// Sheets are recorded by full path, so the name must be resolved in the same way as when loading.
bool SpriteFrameCache::isSheetLoaded(const std::string& sheet) const {
    return !sheet.empty() && m_sheets.count(FileUtils::sharedFileUtils()->fullPathForFilename(sheet)) != 0;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& sheet) {
    if (sheet.empty()) {
        log("SpriteFrameCache: no sprite sheet named");
        return false;
    }
    std::string fullPath = FileUtils::sharedFileUtils()->fullPathForFilename(sheet);
    if (m_sheets.count(fullPath))
        return true;
    Dictionary* dictionary = dictionaryWithContentsOfFile(fullPath);
    Dictionary* frames = nullptr;
    int format = 0;
    // Checked before the texture is requested, so that an unusable sheet does not cause an image
    // to be loaded. The frames and format found here are not passed on; addFramesFromDictionary
    // looks them up again.
    if (!dictionary || !describesFrames(fullPath, dictionary, frames, format))
        return false;
    std::string textureFile = textureFileForSheet(fullPath, dictionary);
    Texture2D* texture = TextureCache::sharedTextureCache()->addImage(textureFile);
    if (!texture) {
        log("sprite sheet %s: its texture %s cannot be loaded", sheet.c_str(), textureFile.c_str());
        return false;
    }
    return addFramesFromDictionary(fullPath, dictionary, texture);
}

// The sheet's own texture name is not consulted here. For a sheet already loaded the given texture
// is ignored and its frames keep the one they have.
bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& sheet, Texture2D* texture) {
    if (sheet.empty() || !texture) {
        log("SpriteFrameCache: %s", sheet.empty() ? "no sprite sheet named" : "no texture given");
        return false;
    }
    std::string fullPath = FileUtils::sharedFileUtils()->fullPathForFilename(sheet);
    if (m_sheets.count(fullPath))
        return true;
    Dictionary* dictionary = dictionaryWithContentsOfFile(fullPath);
    return dictionary && addFramesFromDictionary(fullPath, dictionary, texture);
}

void SpriteFrameCache::addSpriteFramesWithFileAsync(const std::string& sheet, LoadedCallback callback) {
    auto done = [&callback](bool loaded) {
        if (callback)
            callback(loaded);
    };
    if (sheet.empty()) {
        log("SpriteFrameCache: no sprite sheet named");
        return done(false);
    }
    std::string fullPath = FileUtils::sharedFileUtils()->fullPathForFilename(sheet);
    if (m_sheets.count(fullPath))
        return done(true);
    Dictionary* dictionary = dictionaryWithContentsOfFile(fullPath);
    Dictionary* frames = nullptr;
    int format = 0;
    if (!dictionary || !describesFrames(fullPath, dictionary, frames, format))
        return done(false);
    std::string textureFile = textureFileForSheet(fullPath, dictionary);
    const Ref<Dictionary> held(dictionary); // the sheet, while its texture loads
    TextureCache::sharedTextureCache()->addImageAsync(
        textureFile, [fullPath, textureFile, held, callback = std::move(callback)](Texture2D* texture) {
            // The cache may have been purged while the texture loaded.
            SpriteFrameCache* cache = sharedSpriteFrameCache();
            bool loaded = false;
            if (!texture)
                log("sprite sheet %s: its texture %s cannot be loaded", fullPath.c_str(), textureFile.c_str());
            else
                loaded =
                    cache->m_sheets.count(fullPath) || cache->addFramesFromDictionary(fullPath, held.get(), texture);
            if (callback)
                callback(loaded);
        });
}

bool SpriteFrameCache::addFramesFromDictionary(const std::string& sheetFullPath, Dictionary* sheet,
                                               Texture2D* texture) {
    const char* name = sheetFullPath.c_str();
    Dictionary* frames = nullptr;
    int format = 0;
    if (!describesFrames(sheetFullPath, sheet, frames, format))
        return false;
    // Sheets are written in pixels; frames are kept in the texture's points.
    float toPoints = texture->getContentSize().width / static_cast<float>(texture->getPixelsWide());
    std::vector<std::string>& names = m_sheets[sheetFullPath];
    for (const Dictionary::Entry& entry : frames->entries()) {
        auto* description = dynamic_cast<Dictionary*>(entry.second.get());
        FrameGeometry geometry;
        if (!description || !readFrame(description, format, geometry)) {
            log("sprite sheet %s: frame '%s' is not described in format %d; skipped", name, entry.first.c_str(),
                format);
            continue;
        }
        Rect rect(geometry.rect.origin.x * toPoints, geometry.rect.origin.y * toPoints,
                  geometry.rect.size.width * toPoints, geometry.rect.size.height * toPoints);
        SpriteFrame* frame = SpriteFrame::createWithTexture(
            texture, rect, geometry.rotated, geometry.offset * toPoints,
            Size(geometry.originalSize.width * toPoints, geometry.originalSize.height * toPoints));
        if (!frame->fitsTexture()) {
            log("sprite sheet %s: frame '%s' lies outside its texture; skipped", name, entry.first.c_str());
            continue;
        }
        addSpriteFrame(frame, entry.first);
        names.push_back(entry.first);
        if (format == 3)
            if (auto* aliases = dynamic_cast<Array*>(description->objectForKey("aliases")))
                for (size_t i = 0; i < aliases->count(); ++i)
                    if (auto* alias = dynamic_cast<String*>(aliases->objectAtIndex(i))) {
                        addSpriteFrame(frame, alias->getString());
                        names.push_back(alias->getString());
                    }
    }
    return true;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (frame)
        m_frames[name].reset(frame);
}

SpriteFrame* SpriteFrameCache::spriteFrameByName(const std::string& name) const {
    auto found = m_frames.find(name);
    return found == m_frames.end() ? nullptr : found->second.get();
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    auto found = m_frames.find(name);
    if (found == m_frames.end())
        return;
    const Ref<SpriteFrame> removed = std::move(found->second); // goes once the cache has let it go
    m_frames.erase(found);
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& sheet) {
    if (sheet.empty())
        return;
    auto found = m_sheets.find(FileUtils::sharedFileUtils()->fullPathForFilename(sheet));
    if (found == m_sheets.end())
        return;
    // Moved out because erasing the entry destroys the list. Names that repeat or are already gone
    // do no harm, as removal by name ignores unknown ones.
    std::vector<std::string> names = std::move(found->second);
    m_sheets.erase(found);
    for (const std::string& name : names)
        removeSpriteFrameByName(name);
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    for (auto it = m_frames.begin(); it != m_frames.end();) {
        if (it->second->retainCount() == 1)
            it = m_frames.erase(it);
        else
            ++it;
    }
}

void SpriteFrameCache::removeSpriteFrames() {
    // Emptied before the first frame goes.
    std::unordered_map<std::string, Ref<SpriteFrame>> frames;
    frames.swap(m_frames);
    m_sheets.clear();
}

} // namespace engine
