#include "GCommon/GImgAsyncLoader.h"

#include "GCommon/WidgetScript.h"
#include "files/FileHelpers.h"

#include "engine/base/Director.h"
#include "engine/files/FileUtils.h"
#include "engine/files/PropertyList.h"
#include "engine/images/TextureCache.h"
#include "engine/sprites/SpriteFrameCache.h"

#include <algorithm>
#include <cctype>

namespace VELD {

namespace {

GImgAsyncLoader* g_loader = nullptr;       // GL thread only
GFrameCacheNode_Manager* g_pool = nullptr; // GL thread only
// Counts the releases of the loader: a completion of a load asked before a release finds another
// number and touches nothing (its loader and its node are gone).
unsigned g_generation = 0; // GL thread only

// Takes the name by value because it lowers the case in place: "Hero.PVR.CCZ" becomes
// "hero.pvr.ccz" and matches. The match may be anywhere in the path. The unsigned char parameter
// matters, since tolower is undefined for negative values.
bool namesPvrTexture(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name.find(".pvr") != std::string::npos;
}

} // namespace

GFrameCacheNode_Manager* GFrameCacheNode_Manager::sharedInst() {
    if (!g_pool)
        g_pool = new GFrameCacheNode_Manager;
    return g_pool;
}

// Every node pointer dies here, those in the loader's queue included. GImgAsyncLoader::releaseInst
// therefore changes the generation and destroys the loader before it calls this.
void GFrameCacheNode_Manager::releaseInst() {
    delete g_pool;
    g_pool = nullptr;
}

// The vector may move its elements as it grows, but the nodes are allocated one by one, so
// pointers handed out earlier stay valid.
GFrameCacheNode* GFrameCacheNode_Manager::acquire() {
    for (const std::unique_ptr<GFrameCacheNode>& node : m_nodes)
        if (!node->inUse) {
            node->inUse = true;
            return node.get();
        }
    m_nodes.push_back(std::make_unique<GFrameCacheNode>());
    m_nodes.back()->inUse = true;
    return m_nodes.back().get();
}

// Assigning a default node clears inUse along with the strings and the handler, which is what
// makes it free for acquire again.
void GFrameCacheNode_Manager::release(GFrameCacheNode* node) {
    *node = GFrameCacheNode();
}

size_t GFrameCacheNode_Manager::getInUseCount() const {
    return static_cast<size_t>(std::count_if(m_nodes.begin(), m_nodes.end(), [](const auto& n) { return n->inUse; }));
}

// The reference from new stays with g_loader until releaseInst; callers get a plain pointer. A
// call after a release makes a fresh loader.
GImgAsyncLoader* GImgAsyncLoader::sharedInst() {
    if (!g_loader)
        g_loader = new GImgAsyncLoader;
    return g_loader;
}

void GImgAsyncLoader::releaseInst() {
    // Raised even when there is no loader, and before anything is freed, so that no older
    // completion can match.
    ++g_generation;
    if (g_loader) {
        // The scheduler must forget the loader while it still exists, or the queued-texture step
        // would run on a destroyed object.
        engine::Director::sharedDirector()->getScheduler()->unscheduleAllForTarget(g_loader);
        g_loader->release();
        g_loader = nullptr;
    }
    GFrameCacheNode_Manager::releaseInst();
}

GImgAsyncLoader::~GImgAsyncLoader() = default;

void GImgAsyncLoader::executeScriptCallback(const char* name, int handler) {
    const WidgetEvents* events = widgetEvents();
    if (handler && events && events->imageLoaded)
        events->imageLoaded(handler, name);
}

void GImgAsyncLoader::addImageAsync(const char* path, int handler) {
    if (!path)
        return;
    const unsigned generation = g_generation;
    // An updated image in the writable directory before the packaged one, as createSprite shows
    // it, in the order the binding's existence check looked in. The handler still gets the name
    // as given.
    engine::TextureCache::sharedTextureCache()->addImageAsync(
        getRealPath(path), [this, generation, name = std::string(path), handler](engine::Texture2D* texture) {
            if (texture && generation == g_generation)
                executeScriptCallback(name.c_str(), handler);
        });
}

void GImgAsyncLoader::addSpriteFramesWithFileAsync(const char* sheet, int handler) {
    if (!sheet)
        return;
    const std::string name = getRealPath(sheet);
    if (engine::SpriteFrameCache::sharedSpriteFrameCache()->isSheetLoaded(name)) {
        executeScriptCallback(name.c_str(), handler);
        return;
    }
    engine::Dictionary* dictionary = engine::dictionaryWithContentsOfFile(name);
    if (!dictionary)
        return;
    GFrameCacheNode* node = GFrameCacheNode_Manager::sharedInst()->acquire();
    node->sheet = name;
    node->textureFile = engine::SpriteFrameCache::textureFileForSheet(
        engine::FileUtils::sharedFileUtils()->fullPathForFilename(name), dictionary);
    node->target = this;
    node->callback = &GImgAsyncLoader::executeScriptCallback;
    node->handler = handler;
    if (namesPvrTexture(node->textureFile)) {
        if (m_glThreadLoads.empty())
            engine::Director::sharedDirector()->getScheduler()->scheduleSelector(
                engine::schedule_selector(&GImgAsyncLoader::loadQueuedTexture), this, 0, false);
        m_glThreadLoads.push_back(node);
        return;
    }
    const unsigned generation = g_generation;
    engine::TextureCache::sharedTextureCache()->addImageAsync(node->textureFile,
                                                              [this, generation, node](engine::Texture2D* texture) {
                                                                  if (generation == g_generation)
                                                                      sheetTextureLoaded(node, texture);
                                                              });
}

// The queue holds at least one node here, since the step is scheduled only while it does. Queue
// and schedule are settled before the load, because the handler may queue another sheet, which
// then finds the queue empty and schedules the step again. No member is used after the handler,
// which may also release the loader.
void GImgAsyncLoader::loadQueuedTexture(float) {
    GFrameCacheNode* node = m_glThreadLoads.front();
    m_glThreadLoads.pop_front();
    if (m_glThreadLoads.empty())
        engine::Director::sharedDirector()->getScheduler()->unscheduleSelector(
            engine::schedule_selector(&GImgAsyncLoader::loadQueuedTexture), this);
    sheetTextureLoaded(node, engine::TextureCache::sharedTextureCache()->addImage(node->textureFile));
}

void GImgAsyncLoader::sheetTextureLoaded(GFrameCacheNode* node, engine::Texture2D* texture) {
    // The node goes back before the handler runs, so that a load the handler asks for may take it.
    const GFrameCacheNode pending = *node;
    GFrameCacheNode_Manager::sharedInst()->release(node);
    // A missing texture or a sheet that adds no frames ends here without a call, though the node
    // is already back in the pool. Only the copy may be read now, as the node has been reset.
    if (texture && engine::SpriteFrameCache::sharedSpriteFrameCache()->addSpriteFramesWithFile(pending.sheet, texture))
        (pending.target->*pending.callback)(pending.sheet.c_str(), pending.handler);
}

} // namespace VELD
