// The rich-text tag analyser: turns a tagged string such as
//   <p align=center><font color=ff0000>Red<\font>plain<br><\br><\p>
// into a tree of elements and text runs, then walks the tree and calls one script handler for
// every text run and every empty element, with the properties of the element that holds it.
// Everything is process-wide and used on the GL thread only.
#pragma once

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace VELD {

// One node of the analysed tree.
struct SItem {
    enum Type { Root = 0, Element = 1, Text = 2 };

    std::string name; // element name, the text of a run, empty for the root
    int type = Root;
    std::vector<SItem*> children;             // document order
    std::map<std::string, std::string> props; // element properties
    SItem* parent = nullptr;

    // Gives the children (and their whole subtrees) back to the pool, empties props and forgets
    // the parent. Name and type are left for whoever takes the node next.
    void clear();
};

// One pool slot.
struct strucItem {
    SItem item;
    bool used = false;
};

// The node pool: slots are reused in creation order and only freed at shutdown.
class SItemManager {
public:
    // The first free slot, cleared; a new slot when every one is in use.
    static SItem* create();
    // Frees the slot holding item (clearing it); pointers that are not in the pool are ignored.
    static void release(SItem* item);
    // Deletes every slot (shutdown); the analyser's tree, made of them, is forgotten too.
    static void releaseRes();

    static size_t slotCount() { return m_sItemList.size(); }
    static size_t usedCount();

private:
    static std::vector<strucItem*> m_sItemList; // creation order
    // Where each handed-out node lives, so that release does not search the list.
    static std::unordered_map<const SItem*, size_t> m_slotOf;
    static size_t m_firstFree; // no free slot below this index
};

// How the walk reaches the script handler; the script binding installs it at registration.
// Called for a registered handler only; a null member drops the call.
struct GAnalyseEvents {
    // handler(text, props): text is a run, or null for an empty element; element is the run's
    // innermost enclosing element (null directly under the root) or the empty element itself.
    void (*item)(int handler, const SItem* text, const SItem* element);
};

// The analyser. One tree, one walk stack and one handler for the whole process.
class GAnalyse {
public:
    // Replaces the installed events (all null until then).
    static void setEvents(const GAnalyseEvents& events) { m_events = events; }
    // Gives the whole tree back to the pool and empties the walk stack.
    static void clear();
    // 0 for null, and while a walk is calling the handler (the tree is in use); otherwise
    // replaces the tree with the analysis of text and returns 1.
    static int Analyse(const char* text);
    static void parseStr(SItem* current, const std::string& s);
    // The node that becomes current after the tag, or null to keep the current one.
    static SItem* parseDoTag(SItem* current, const std::string& tag);
    static void parseProp(SItem* element, const std::string& props);
    // Calls the handler for every text run and empty element under node, in document order.
    static void visit(SItem* node);
    static SItem* getRoot() { return &m_root; }
    static void registerScriptFunc(int handler) { m_scriptHandle = handler; }
    static int getScriptFunc() { return m_scriptHandle; }

private:
    static void callHandler(const SItem* text, const SItem* element);

    static SItem m_root;
    static std::vector<SItem*> m_stack; // elements being walked, innermost last
    static int m_scriptHandle;
    static bool m_walking; // true while visit calls the handler
    static GAnalyseEvents m_events;
};

} // namespace VELD
