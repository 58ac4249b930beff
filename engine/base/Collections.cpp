/*
 * Implements containers that hold one reference for each stored object, and factories that hand
 * new objects to the autorelease pool. The dictionary keeps its entries in a vector and a hash map
 * from key to vector position, so a change to one must be matched in the other.
 */
#include "engine/base/Collections.h"

#include <algorithm>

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

Array::~Array() {
    removeAllObjects();
}

void Array::addObject(Object* object) {
    insertObject(object, m_objects.size());
}

void Array::insertObject(Object* object, size_t index) {
    if (!object)
        return;
    object->retain();
    m_objects.insert(m_objects.begin() + static_cast<long>(std::min(index, m_objects.size())), object);
}

void Array::removeAllObjects() {
    // The list is emptied before anything is released, so a destructor that reaches back into this
    // array finds it empty.
    std::vector<Object*> objects;
    objects.swap(m_objects);
    for (Object* object : objects)
        object->release();
}

Dictionary* Dictionary::create() {
    Dictionary* dictionary = new Dictionary;
    dictionary->autorelease();
    return dictionary;
}

Dictionary::~Dictionary() {
    for (Entry& entry : m_entries)
        entry.second->release();
}

void Dictionary::setObject(Object* object, const std::string& key) {
    if (!object)
        return;
    // Retained before the old object is released, so setting the same object again cannot destroy
    // it.
    object->retain();
    auto found = m_index.find(key);
    if (found != m_index.end()) {
        Object* old = m_entries[found->second].second;
        m_entries[found->second].second = object;
        old->release();
        return;
    }
    m_index.emplace(key, m_entries.size());
    m_entries.emplace_back(key, object);
}

Object* Dictionary::objectForKey(const std::string& key) const {
    auto found = m_index.find(key);
    return found == m_index.end() ? nullptr : m_entries[found->second].second;
}

void Dictionary::removeObjectForKey(const std::string& key) {
    auto found = m_index.find(key);
    if (found == m_index.end())
        return;
    size_t position = found->second;
    Object* object = m_entries[position].second;
    m_index.erase(found);
    m_entries.erase(m_entries.begin() + static_cast<long>(position));
    // Entries behind the gap moved down by one: after position 1 of 3 is removed, index 2 becomes
    // 1.
    for (auto& entry : m_index)
        if (entry.second > position)
            --entry.second;
    // Released last, when vector and map agree again, because a destructor may use this
    // dictionary.
    object->release();
}

} // namespace engine
