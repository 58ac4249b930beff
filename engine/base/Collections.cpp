#include "engine/base/Collections.h"

#include <algorithm>
#include <utility>

namespace engine {

String* String::create(const std::string& value) {
    String* string = new String(value);
    string->autorelease();
    return string;
}

Array* Array::create() {
    Array* array = new Array;
    array->autorelease();
    return array;
}

void Array::addObject(Object* object) {
    insertObject(object, m_objects.size());
}

void Array::insertObject(Object* object, size_t index) {
    if (!object)
        return;
    m_objects.insert(m_objects.begin() + static_cast<long>(std::min(index, m_objects.size())), Ref<Object>(object));
}

void Array::removeAllObjects() {
    // Emptied before the first object goes: its destructor may look at the array.
    std::vector<Ref<Object>> objects;
    objects.swap(m_objects);
}

Dictionary* Dictionary::create() {
    Dictionary* dictionary = new Dictionary;
    dictionary->autorelease();
    return dictionary;
}

void Dictionary::setObject(Object* object, const std::string& key) {
    if (!object)
        return;
    auto found = m_index.find(key);
    if (found != m_index.end()) {
        m_entries[found->second].second.reset(object);
        return;
    }
    m_index.emplace(key, m_entries.size());
    m_entries.emplace_back(key, Ref<Object>(object));
}

Object* Dictionary::objectForKey(const std::string& key) const {
    auto found = m_index.find(key);
    return found == m_index.end() ? nullptr : m_entries[found->second].second.get();
}

void Dictionary::removeObjectForKey(const std::string& key) {
    auto found = m_index.find(key);
    if (found == m_index.end())
        return;
    size_t position = found->second;
    const Ref<Object> removed = std::move(m_entries[position].second); // goes once the books are right
    m_index.erase(found);
    m_entries.erase(m_entries.begin() + static_cast<long>(position));
    for (auto& entry : m_index)
        if (entry.second > position)
            --entry.second;
}

} // namespace engine
