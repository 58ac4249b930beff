#include "engine/files/PropertyList.h"

#include "engine/base/Log.h"
#include "engine/files/FileUtils.h"

#include <expat.h>

#include <cstring>
#include <utility>
#include <vector>

namespace engine {

namespace {

// What the open element gathers text for: nothing, a dictionary key or a value.
enum class Leaf { None, Key, Text };

// The state of one parse, reached from expat's callbacks. The open containers and the root are
// held until the parse ends.
struct Reader {
    XML_Parser parser = nullptr;
    std::vector<Ref<Object>> containers;
    Ref<Object> root;
    std::string key;
    // True from the end of a key element until place stores its value. A nested dictionary is
    // placed before its contents are read, so one flag serves all levels.
    bool haveKey = false;
    Leaf leaf = Leaf::None;
    std::string text;
    int depth = 0;
    size_t values = 0;
    std::string error;

    void fail(const std::string& why) {
        if (error.empty())
            error = why;
        XML_StopParser(parser, XML_FALSE);
    }

    // Gives the new value to its parent (or makes it the root); a value refused goes with its Ref.
    void place(const Ref<Object>& value) {
        if (++values > kMaxPropertyListValues) {
            fail("more than " + std::to_string(kMaxPropertyListValues) + " values");
            return;
        }
        if (containers.empty()) {
            if (root) {
                fail("more than one root value");
                return;
            }
            root = value;
        } else if (auto* dictionary = dynamic_cast<Dictionary*>(containers.back().get())) {
            if (!haveKey) {
                fail("a dictionary value without a key");
                return;
            }
            dictionary->setObject(value.get(), key);
            haveKey = false;
        } else {
            static_cast<Array*>(containers.back().get())->addObject(value.get());
        }
    }

    void start(const char* name) {
        if (++depth > kMaxPropertyListDepth) {
            fail("nested deeper than " + std::to_string(kMaxPropertyListDepth) + " levels");
            return;
        }
        if (leaf != Leaf::None) {
            fail(std::string("<") + name + "> inside a value");
            return;
        }
        if (strcmp(name, "plist") == 0) {
            if (depth != 1)
                fail("<plist> below the root");
        } else if (strcmp(name, "dict") == 0 || strcmp(name, "array") == 0) {
            Ref<Object> container = Ref<Object>::adopt(strcmp(name, "dict") == 0 ? static_cast<Object*>(new Dictionary)
                                                                                 : static_cast<Object*>(new Array));
            place(container);
            containers.push_back(std::move(container));
        } else if (strcmp(name, "key") == 0) {
            if (containers.empty() || !dynamic_cast<Dictionary*>(containers.back().get()) || haveKey)
                fail("a <key> out of place");
            leaf = Leaf::Key;
            text.clear();
        } else if (strcmp(name, "true") == 0 || strcmp(name, "false") == 0) {
            place(Ref<Object>::adopt(new String(name)));
            leaf = Leaf::Text; // nothing may be inside
            text.clear();
        } else if (strcmp(name, "string") == 0 || strcmp(name, "integer") == 0 || strcmp(name, "real") == 0 ||
                   strcmp(name, "date") == 0 || strcmp(name, "data") == 0) {
            leaf = Leaf::Text;
            text.clear();
        } else {
            fail(std::string("unknown element <") + name + ">");
        }
    }

    void end(const char* name) {
        --depth;
        if (strcmp(name, "dict") == 0 || strcmp(name, "array") == 0) {
            if (auto* dictionary = dynamic_cast<Dictionary*>(containers.back().get()); dictionary && haveKey) {
                fail("a key without a value");
                return;
            }
            containers.pop_back();
        } else if (leaf == Leaf::Key) {
            key = text;
            haveKey = true;
        } else if (leaf == Leaf::Text && strcmp(name, "true") != 0 && strcmp(name, "false") != 0) {
            place(Ref<Object>::adopt(new String(text)));
        }
        leaf = Leaf::None;
    }
};

// expat may still report a few events after a stop; they are ignored.
void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char**) {
    auto* reader = static_cast<Reader*>(data);
    if (reader->error.empty())
        reader->start(name);
}

void XMLCALL onEnd(void* data, const XML_Char* name) {
    auto* reader = static_cast<Reader*>(data);
    if (reader->error.empty())
        reader->end(name);
}

void XMLCALL onText(void* data, const XML_Char* text, int length) {
    auto* reader = static_cast<Reader*>(data);
    // expat may deliver one text in several pieces, hence the append. Whitespace between elements
    // arrives with no leaf open and is dropped.
    if (reader->leaf != Leaf::None)
        reader->text.append(text, static_cast<size_t>(length));
}

// No entity is ever declared in a property list; refusing them rules out entity expansion bombs.
void XMLCALL onEntityDeclaration(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                 const XML_Char*, const XML_Char*, const XML_Char*) {
    static_cast<Reader*>(data)->fail("entity declarations are not allowed");
}

} // namespace

Ref<Object> readPropertyList(const char* data, size_t size, std::string& why) {
    why.clear();
    if (size > kMaxPropertyListBytes) {
        why = "larger than " + std::to_string(kMaxPropertyListBytes) + " bytes";
        return nullptr;
    }
    Reader reader;
    reader.parser = XML_ParserCreate("UTF-8");
    if (!reader.parser) {
        why = "out of memory";
        return nullptr;
    }
    XML_SetUserData(reader.parser, &reader);
    XML_SetElementHandler(reader.parser, onStart, onEnd);
    XML_SetCharacterDataHandler(reader.parser, onText);
    XML_SetEntityDeclHandler(reader.parser, onEntityDeclaration);
    XML_SetParamEntityParsing(reader.parser, XML_PARAM_ENTITY_PARSING_NEVER);
    bool parsed = XML_Parse(reader.parser, data, static_cast<int>(size), XML_TRUE) == XML_STATUS_OK;
    if (!parsed && reader.error.empty())
        reader.error = XML_ErrorString(XML_GetErrorCode(reader.parser));
    unsigned long line = XML_GetCurrentLineNumber(reader.parser);
    XML_ParserFree(reader.parser);
    if (parsed && !reader.root)
        reader.error = "no value";
    if (!reader.error.empty()) {
        why = "line " + std::to_string(line) + ": " + reader.error;
        return nullptr; // what was read goes with the reader
    }
    return std::move(reader.root);
}

Dictionary* dictionaryWithContentsOfFile(const std::string& name) {
    std::string data;
    if (!FileUtils::sharedFileUtils()->getFileData(name, data)) {
        log("property list %s: cannot read the file", name.c_str());
        return nullptr;
    }
    std::string why;
    Ref<Object> root = readPropertyList(data.data(), data.size(), why);
    if (!root) {
        log("property list %s: %s", name.c_str(), why.c_str());
        return nullptr;
    }
    auto* dictionary = dynamic_cast<Dictionary*>(root.get());
    if (!dictionary) {
        log("property list %s: the root is not a dictionary", name.c_str());
        return nullptr;
    }
    root.autorelease();
    return dictionary;
}

} // namespace engine
