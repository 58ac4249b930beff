// Feeds arbitrary text to GAnalyse::Analyse and walks the tree it builds. Checks that the tree is
// consistent (parent links, node kinds, text runs without children), that the pool hands out
// exactly the nodes of the tree and reuses them on the next analysis, and that the walk reports
// every text run and every empty element once, each with the element that holds it.
#include "richtext/GAnalyse.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using VELD::GAnalyse;
using VELD::SItem;
using VELD::SItemManager;

void check(bool condition, const char* what) {
    if (!condition) {
        fprintf(stderr, "fuzz_analyse: %s\n", what);
        abort();
    }
}

size_t g_calls = 0;

// Counts the nodes under root and the handler calls a walk must make, checking each node.
size_t checkTree(const SItem* root, size_t& expectedCalls) {
    check(root->type == SItem::Root && root->name.empty() && !root->parent, "root");
    size_t nodes = 0;
    std::vector<const SItem*> pending(root->children.begin(), root->children.end());
    for (const SItem* child : root->children)
        check(child->parent == root, "parent of a top-level node");
    while (!pending.empty()) {
        const SItem* node = pending.back();
        pending.pop_back();
        ++nodes;
        check(node->type == SItem::Element || node->type == SItem::Text, "node kind");
        if (node->type == SItem::Text) {
            check(node->children.empty() && node->props.empty(), "a text run holds nothing");
            check(!node->name.empty(), "text runs are not empty");
            check(node->name.find('<') == std::string::npos, "a text run ends at the next tag");
            ++expectedCalls;
        } else if (node->children.empty()) {
            ++expectedCalls;
        }
        for (const SItem* child : node->children) {
            check(child->parent == node, "parent link");
            pending.push_back(child);
        }
    }
    return nodes;
}

// The analyser's handler call, standing in for the script one: checks what the walk passes.
void countCall(int, const SItem* text, const SItem* element) {
    ++g_calls;
    if (text) {
        check(text->type == SItem::Text, "a run is passed as text");
        // The element is the run's innermost enclosing element, or none directly under the root.
        if (element)
            check(text->parent == element, "the run's own element");
        else
            check(text->parent == GAnalyse::getRoot(), "a run without an element is under the root");
    } else {
        check(element && element->type == SItem::Element && element->children.empty(), "an empty element");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The application frees the pool at shutdown; so does the fuzzer, before the pool's own list goes.
    atexit(SItemManager::releaseRes);
    GAnalyse::setEvents({countCall});
    GAnalyse::registerScriptFunc(1); // any handler but 0 is called
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The analyser reads text up to its first zero byte.
    std::string text(reinterpret_cast<const char*>(data), size);
    check(GAnalyse::Analyse(text.c_str()) == 1, "Analyse of text");
    size_t expectedCalls = 0;
    size_t nodes = checkTree(GAnalyse::getRoot(), expectedCalls);
    check(SItemManager::usedCount() == nodes, "the pool hands out exactly the tree's nodes");

    g_calls = 0;
    GAnalyse::visit(GAnalyse::getRoot());
    check(g_calls == expectedCalls, "one call per run and per empty element");

    // Analysing again reuses the same nodes.
    size_t slots = SItemManager::slotCount();
    check(GAnalyse::Analyse(text.c_str()) == 1, "second Analyse");
    check(SItemManager::slotCount() == slots, "the pool does not grow for the same text");
    GAnalyse::clear();
    check(SItemManager::usedCount() == 0, "clear gives every node back");
    return 0;
}
