// Feeds arbitrary text to the property-list reader and walks what it returns, checking the
// nesting limit; everything it builds must be released without leaks.
#include "engine/base/Log.h"
#include "engine/files/PropertyList.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void check(bool condition, const char* what) {
    if (!condition) {
        fprintf(stderr, "fuzz_plist: %s\n", what);
        abort();
    }
}

// The nesting depth of a value (a string is 1).
int depthOf(engine::Object* value) {
    int deepest = 0;
    if (auto* dictionary = dynamic_cast<engine::Dictionary*>(value)) {
        for (const auto& entry : dictionary->entries()) {
            check(dictionary->objectForKey(entry.first) == entry.second, "a key that does not find its value");
            deepest = std::max(deepest, depthOf(entry.second.get()));
        }
    } else if (auto* array = dynamic_cast<engine::Array*>(value)) {
        for (size_t i = 0; i < array->count(); ++i)
            deepest = std::max(deepest, depthOf(array->objectAtIndex(i)));
    } else {
        check(dynamic_cast<engine::String*>(value) != nullptr, "a value of an unknown kind");
    }
    return deepest + 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string why;
    const engine::Ref<engine::Object> root = engine::readPropertyList(reinterpret_cast<const char*>(data), size, why);
    if (root) {
        check(why.empty(), "a reason given for a success");
        check(depthOf(root.get()) <= engine::kMaxPropertyListDepth, "nested deeper than the limit");
    } else {
        check(!why.empty(), "a failure without a reason");
    }
    return 0;
}
