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
    object->retain();
    for (Entry& entry : m_entries) {
        if (entry.first == key) {
            entry.second->release();
            entry.second = object;
            return;
        }
    }
    m_entries.emplace_back(key, object);
}

Object* Dictionary::objectForKey(const std::string& key) const {
    for (const Entry& entry : m_entries)
        if (entry.first == key)
            return entry.second;
    return nullptr;
}

void Dictionary::removeObjectForKey(const std::string& key) {
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.first == key; });
    if (it == m_entries.end())
        return;
    Object* object = it->second;
    m_entries.erase(it);
    object->release();
}

} // namespace engine
