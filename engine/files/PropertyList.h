// XML property lists (the format of sprite sheets) read into engine objects: <dict> becomes a
// Dictionary, <array> an Array, and every other value a String holding its text (<true/> and
// <false/> give "true" and "false"). The reader is bounded: files above kMaxPropertyListBytes,
// nesting deeper than kMaxPropertyListDepth, more than kMaxPropertyListValues values and any
// entity declaration are refused, and nothing outside the text is ever loaded.
#pragma once

#include "engine/base/Collections.h"

#include <string>

namespace engine {

constexpr size_t kMaxPropertyListBytes = 16 << 20;
constexpr int kMaxPropertyListDepth = 64;
constexpr size_t kMaxPropertyListValues = 1 << 20;

// The root value, held by the caller alone (the reader makes no autoreleased objects, so any
// thread may call it); null with `why` set when the text is not a property list.
Ref<Object> readPropertyList(const char* data, size_t size, std::string& why);

// A property-list file whose root is a dictionary, by name (resolved by the file utilities);
// autoreleased. nullptr (logged) when the file cannot be read or holds no dictionary. GL thread.
Dictionary* dictionaryWithContentsOfFile(const std::string& name);

} // namespace engine
