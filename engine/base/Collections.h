// Property-list values as engine objects: a string, an array and a dictionary with string keys.
// Containers hold a reference to what they hold until it leaves or they die.
#pragma once

#include "engine/base/Object.h"

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

class String : public Object {
public:
    explicit String(std::string value) : m_value(std::move(value)) {}
    static String* create(const std::string& value);
    const std::string& getString() const { return m_value; }

private:
    std::string m_value;
};

class Array : public Object {
public:
    static Array* create();

    size_t count() const { return m_objects.size(); }
    Object* objectAtIndex(size_t index) const { return index < m_objects.size() ? m_objects[index].get() : nullptr; }
    void addObject(Object* object);
    // An index past the end appends.
    void insertObject(Object* object, size_t index);
    void removeAllObjects();

private:
    std::vector<Ref<Object>> m_objects;
};

// Keys are unique; iteration is in order of first insertion.
class Dictionary : public Object {
public:
    using Entry = std::pair<std::string, Ref<Object>>;

    static Dictionary* create();

    size_t count() const { return m_entries.size(); }
    // Replaces the object of an existing key in place.
    void setObject(Object* object, const std::string& key);
    Object* objectForKey(const std::string& key) const;
    void removeObjectForKey(const std::string& key);
    const std::vector<Entry>& entries() const { return m_entries; }

private:
    std::vector<Entry> m_entries;
    std::unordered_map<std::string, size_t> m_index; // key to its place in m_entries
};

} // namespace engine
