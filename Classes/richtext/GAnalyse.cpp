#include "richtext/GAnalyse.h"

namespace VELD {

std::vector<strucItem*> SItemManager::m_sItemList;
std::unordered_map<const SItem*, size_t> SItemManager::m_slotOf;
size_t SItemManager::m_firstFree = 0;

SItem GAnalyse::m_root;
std::vector<SItem*> GAnalyse::m_stack;
int GAnalyse::m_scriptHandle = 0;
bool GAnalyse::m_walking = false;
GAnalyseEvents GAnalyse::m_events = {};

namespace {

constexpr char kClosingMark = '\\';

bool isSpace(char c) {
    return c == ' ';
}

// Characters dropped from the start of a text run; spaces stay.
bool isRunBreak(char c) {
    return c == '\t' || c == '\n' || c == '\r' || c == '\0';
}

SItem* takeNode(SItem* parent, std::string name, int type) {
    SItem* node = SItemManager::create();
    node->name = std::move(name);
    node->type = type;
    node->parent = parent;
    parent->children.push_back(node);
    return node;
}

} // namespace

void SItem::clear() {
    // Iterative, so that deeply nested markup cannot exhaust the native stack.
    std::vector<SItem*> pending;
    pending.swap(children);
    while (!pending.empty()) {
        SItem* item = pending.back();
        pending.pop_back();
        pending.insert(pending.end(), item->children.begin(), item->children.end());
        item->children.clear();
        SItemManager::release(item);
    }
    props.clear();
    parent = nullptr;
}

SItem* SItemManager::create() {
    size_t index = m_firstFree;
    while (index < m_sItemList.size() && m_sItemList[index]->used)
        ++index;
    if (index == m_sItemList.size())
        m_sItemList.push_back(new strucItem);
    m_firstFree = index + 1;
    strucItem* slot = m_sItemList[index];
    slot->used = true;
    slot->item.clear();
    m_slotOf[&slot->item] = index;
    return &slot->item;
}

void SItemManager::release(SItem* item) {
    auto found = m_slotOf.find(item);
    if (found == m_slotOf.end())
        return;
    size_t index = found->second;
    m_slotOf.erase(found);
    strucItem* slot = m_sItemList[index];
    slot->used = false;
    slot->item.clear();
    if (index < m_firstFree)
        m_firstFree = index;
}

void SItemManager::releaseRes() {
    GAnalyse::getRoot()->children.clear();
    for (strucItem* slot : m_sItemList)
        delete slot;
    m_sItemList.clear();
    m_slotOf.clear();
    m_firstFree = 0;
}

size_t SItemManager::usedCount() {
    return m_slotOf.size();
}

void GAnalyse::clear() {
    m_root.clear();
    // Whatever is on the stack belonged to the tree, which has just gone back to the pool.
    m_stack.clear();
}

int GAnalyse::Analyse(const char* text) {
    if (!text || m_walking)
        return 0;
    clear();
    parseStr(&m_root, text);
    return 1;
}

void GAnalyse::parseStr(SItem* current, const std::string& s) {
    // Each tag continues with the rest of the string after it (from `start` on); a loop instead
    // of recursion keeps long strings off the native stack.
    size_t start = 0;
    while (true) {
        size_t lt = s.find('<', start);
        if (lt != std::string::npos && lt > start) {
            size_t i = start;
            while (i < s.size() && isRunBreak(s[i]))
                ++i;
            if (i < lt)
                takeNode(current, s.substr(i, lt - i), SItem::Text);
        }
        if (lt == std::string::npos)
            return; // text after the last tag is not recorded
        size_t gt = s.find('>', start);
        if (gt == std::string::npos || gt <= lt + 1)
            return; // no ">", a ">" before the "<", or an empty "<>"
        size_t j = lt + 1;
        while (j < gt && isSpace(s[j]))
            ++j;
        size_t k = gt - 1;
        while (k > lt && isSpace(s[k]))
            --k;
        SItem* next = nullptr;
        if (j <= k)
            next = parseDoTag(current, s.substr(j, k - j + 1));
        if (next)
            current = next;
        start = gt + 1;
    }
}

SItem* GAnalyse::parseDoTag(SItem* current, const std::string& tag) {
    if (!tag.empty() && tag[0] == kClosingMark) {
        std::string name = tag.substr(1);
        for (SItem* node = current; node; node = node->parent)
            if (node->name == name)
                return node->parent; // closes the matched element and everything inside it
        return nullptr;
    }
    size_t sp = tag.find(' ');
    if (sp == std::string::npos)
        return takeNode(current, tag, SItem::Element);
    SItem* node = takeNode(current, tag.substr(0, sp), SItem::Element);
    size_t i = sp;
    while (i < tag.size() && isSpace(tag[i]))
        ++i;
    if (i + 1 < tag.size())
        parseProp(node, tag.substr(i));
    return node;
}

void GAnalyse::parseProp(SItem* element, const std::string& p) {
    size_t i = 0;
    while (i < p.size()) {
        while (i < p.size() && isSpace(p[i]))
            ++i;
        size_t eq = p.find('=', i);
        if (eq == std::string::npos)
            return; // only words without "=" are left
        size_t keyEnd = eq;
        while (keyEnd > i && isSpace(p[keyEnd - 1]))
            --keyEnd;
        // Words before the key that have no "=" of their own carry no property.
        size_t keyStart = keyEnd;
        while (keyStart > i && !isSpace(p[keyStart - 1]))
            --keyStart;
        size_t j = eq + 1;
        while (j < p.size() && isSpace(p[j]))
            ++j;
        size_t sp = p.find(' ', j);
        if (sp == std::string::npos)
            sp = p.size();
        element->props[p.substr(keyStart, keyEnd - keyStart)] = p.substr(j, sp - j);
        i = sp;
    }
}

void GAnalyse::callHandler(const SItem* text, const SItem* element) {
    if (m_scriptHandle != 0 && m_events.item)
        m_events.item(m_scriptHandle, text, element);
}

void GAnalyse::visit(SItem* node) {
    if (!node || m_walking)
        return;
    m_walking = true;
    // The nodes whose children are being walked, with the index of the next child; kept on the
    // heap so that deep nesting cannot exhaust the native stack.
    std::vector<std::pair<SItem*, size_t>> path;
    auto enter = [&](SItem* item) {
        if (item->type == SItem::Text) {
            callHandler(item, m_stack.empty() ? nullptr : m_stack.back());
            return;
        }
        if (item->type == SItem::Element) {
            if (item->children.empty()) {
                callHandler(nullptr, item);
                return;
            }
            m_stack.push_back(item);
        }
        path.emplace_back(item, 0);
    };
    enter(node);
    while (!path.empty()) {
        SItem* item = path.back().first;
        size_t next = path.back().second;
        if (next < item->children.size()) {
            path.back().second = next + 1;
            enter(item->children[next]);
            continue;
        }
        if (item->type == SItem::Element)
            m_stack.pop_back();
        path.pop_back();
    }
    m_walking = false;
}

} // namespace VELD
