// The functions of the script module `xml`. Each one checks its arguments first; the work that
// keeps C++ objects alive happens in helpers that leave their result or an error message on the
// stack, so that no such object is alive when a Lua error is raised.
#include "platform/xml/Xml_lua.h"

#include "platform/xml/Xml.h"

#include "engine/files/FileUtils.h"
#include "engine/lua/LuaSignature.h"
#include "engine/lua/LuaStack.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace VELD {

namespace {

using engine::lua::StackCheck;

constexpr const char* kElementMeta = "veld.xml.element";
constexpr const char* kIndent = "  ";
constexpr int kMaxDepth = 200; // deeper tables (or cycles) are refused, not recursed into
constexpr const char* kTooDeep = "nesting deeper than 200 levels";

// The module's codes; null while the module is closed. Used on the GL thread only.
XmlCodes* g_codes = nullptr;

XmlCodes& openCodes(lua_State* L) {
    if (!g_codes) {
        lua_pushliteral(L, "xml: the module is closed");
        lua_error(L);
    }
    return *g_codes;
}

void setElementMeta(lua_State* L, int index) {
    luaL_getmetatable(L, kElementMeta);
    lua_setmetatable(L, index < 0 ? index - 1 : index);
}

// A new element with its metatable on top of the stack; tag may be null.
void pushElement(lua_State* L, const char* tag) {
    lua_newtable(L);
    setElementMeta(L, -1);
    if (tag) {
        lua_pushstring(L, tag);
        lua_rawseti(L, -2, 0);
    }
}

// Appends the value on top of the stack to the table at index (absolute) and pops it.
void appendChild(lua_State* L, int table) {
    lua_rawseti(L, table, static_cast<int>(lua_objlen(L, table)) + 1);
}

// Builds the element tables while the reader goes through the document. The open elements are
// kept in a Lua table (path[depth]), not on the Lua stack, so nesting depth has no stack limit.
class TableBuilder : public XmlReader::Handler {
public:
    explicit TableBuilder(lua_State* L) : m_L(L) {
        lua_newtable(L);
        m_path = lua_gettop(L);
    }
    int pathIndex() const { return m_path; }

    void startElement(const std::string& name, const std::vector<XmlReader::Attribute>& attributes) override {
        pushElement(m_L, nullptr);
        lua_pushlstring(m_L, name.data(), name.size());
        lua_rawseti(m_L, -2, 0);
        for (const XmlReader::Attribute& a : attributes) {
            lua_pushlstring(m_L, a.name.data(), a.name.size());
            lua_pushlstring(m_L, a.value.data(), a.value.size());
            lua_rawset(m_L, -3);
        }
        if (m_depth == 0) {
            lua_pushvalue(m_L, -1);
            lua_rawseti(m_L, m_path, 0); // the root
        } else {
            lua_rawgeti(m_L, m_path, m_depth);
            lua_pushvalue(m_L, -2);
            appendChild(m_L, lua_gettop(m_L) - 1);
            lua_pop(m_L, 1);
        }
        lua_rawseti(m_L, m_path, ++m_depth);
    }
    void endElement() override {
        lua_pushnil(m_L);
        lua_rawseti(m_L, m_path, m_depth--);
    }
    void text(const std::string& run) override {
        if (m_depth == 0)
            return;
        lua_rawgeti(m_L, m_path, m_depth);
        lua_pushlstring(m_L, run.data(), run.size());
        appendChild(m_L, lua_gettop(m_L) - 1);
        lua_pop(m_L, 1);
    }

private:
    lua_State* m_L;
    int m_path = 0;
    int m_depth = 0;
};

// Pushes the root element of the document, or an error message ("<op>: <message> at line <n>",
// followed by the file name when there is one) and returns false.
bool pushDocument(lua_State* L, const char* data, size_t size, const char* op, const char* file) {
    TableBuilder builder(L);
    XmlReader reader;
    if (!reader.parse(data, size, *g_codes, builder)) {
        lua_settop(L, builder.pathIndex() - 1);
        lua_pushfstring(L, "%s: %s at line %d", op, reader.error().c_str(), static_cast<int>(reader.errorLine()));
        if (file) {
            lua_pushfstring(L, " of '%s'", file);
            lua_concat(L, 2);
        }
        return false;
    }
    lua_rawgeti(L, builder.pathIndex(), 0);
    lua_remove(L, builder.pathIndex());
    return true;
}

bool isRelative(const std::string& name) {
    return name.empty() || name[0] != '/';
}

// Relative names: the copy in the writable directory when there is one, else the packaged one.
bool pushFileDocument(lua_State* L, const char* name) {
    engine::FileUtils* files = engine::FileUtils::sharedFileUtils();
    std::string path = name;
    if (isRelative(path) && files->isFileExist(files->getWritablePath() + path))
        path = files->getWritablePath() + path;
    std::string data;
    if (!files->getFileData(path, data)) {
        lua_pushfstring(L, "xml.load: cannot read '%s'", name);
        return false;
    }
    return pushDocument(L, data.data(), data.size(), "xml.load", name);
}

// The text of a string, number or boolean; false for any other value.
bool scalarText(lua_State* L, int index, std::string& text) {
    switch (lua_type(L, index)) {
    case LUA_TSTRING:
    case LUA_TNUMBER: {
        lua_pushvalue(L, index); // converting a copy leaves a number key untouched
        size_t size = 0;
        const char* s = lua_tolstring(L, -1, &size);
        text.assign(s, size);
        lua_pop(L, 1);
        return true;
    }
    case LUA_TBOOLEAN:
        text = lua_toboolean(L, index) ? "true" : "false";
        return true;
    default:
        return false;
    }
}

bool isWriterSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// An XML name: a letter, "_" or ":", then letters, digits, "_", ":", "-" and "."; bytes above
// 0x7F are taken as letters (UTF-8 names, or the bytes of another encoding).
bool isXmlName(const std::string& name) {
    auto start = [](unsigned char c) {
        return (c | 0x20) >= 'a' && (c | 0x20) <= 'z' ? true : c == '_' || c == ':' || c >= 0x80;
    };
    if (name.empty() || !start(static_cast<unsigned char>(name[0])))
        return false;
    for (char c : name) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (!start(byte) && !(byte >= '0' && byte <= '9') && byte != '-' && byte != '.')
            return false;
    }
    return true;
}

// Writes tables as XML text: attributes sorted by name, two spaces of indentation per level,
// one element per line; an element holding one text child stays on one line. What it writes reads
// back as the same tables: names must be XML names, texts and attribute values are escaped
// (control characters as references, line ends in attribute values too), and white space at the
// ends of a text, which reading trims, is written as references. Texts that follow each other
// directly read back as one, joined by the line break and indentation between them.
class XmlWriter {
public:
    XmlWriter(lua_State* L, const XmlCodes& codes) : m_L(L), m_codes(codes) {}

    std::string out;
    std::string error;

    // A table without a tag of its own is named by fallbackTag, else "table".
    bool element(int table, int level, const std::string& fallbackTag) {
        if (level > kMaxDepth || !lua_checkstack(m_L, 8)) {
            error = kTooDeep;
            return false;
        }
        std::string tag = fallbackTag.empty() ? "table" : fallbackTag;
        lua_rawgeti(m_L, table, 0);
        scalarText(m_L, -1, tag);
        lua_pop(m_L, 1);
        if (!named(tag))
            return false;
        std::vector<std::string> attributes, fieldElements;
        lua_pushnil(m_L);
        while (lua_next(m_L, table)) {
            if (lua_type(m_L, -2) == LUA_TSTRING) {
                int type = lua_type(m_L, -1);
                if (type == LUA_TTABLE)
                    fieldElements.emplace_back(lua_tostring(m_L, -2));
                else if (type == LUA_TSTRING || type == LUA_TNUMBER || type == LUA_TBOOLEAN)
                    attributes.emplace_back(lua_tostring(m_L, -2));
            }
            lua_pop(m_L, 1);
        }
        std::sort(attributes.begin(), attributes.end());
        std::sort(fieldElements.begin(), fieldElements.end());

        indent(level);
        out += "<" + tag;
        std::string text;
        for (const std::string& key : attributes) {
            if (!named(key))
                return false;
            rawField(table, key);
            scalarText(m_L, -1, text);
            lua_pop(m_L, 1);
            out += " " + key + "=\"" + m_codes.encode(text, true) + "\"";
        }
        int children = 0;
        while (true) {
            lua_rawgeti(m_L, table, children + 1);
            bool present = !lua_isnil(m_L, -1);
            lua_pop(m_L, 1);
            if (!present)
                break;
            ++children;
        }
        if (children == 0 && fieldElements.empty()) {
            out += " />\n";
            return true;
        }
        if (children == 1 && fieldElements.empty()) {
            lua_rawgeti(m_L, table, 1);
            bool single = scalarText(m_L, -1, text);
            lua_pop(m_L, 1);
            if (single) {
                out += ">" + textForm(text) + "</" + tag + ">\n";
                return true;
            }
        }
        out += ">\n";
        for (int i = 1; i <= children; ++i) {
            lua_rawgeti(m_L, table, i);
            bool ok = true;
            if (lua_istable(m_L, -1)) {
                ok = element(lua_gettop(m_L), level + 1, "");
            } else if (scalarText(m_L, -1, text)) {
                indent(level + 1);
                out += textForm(text) + "\n";
            }
            lua_pop(m_L, 1);
            if (!ok)
                return false;
        }
        for (const std::string& key : fieldElements) {
            rawField(table, key);
            bool ok = element(lua_gettop(m_L), level + 1, key);
            lua_pop(m_L, 1);
            if (!ok)
                return false;
        }
        indent(level);
        out += "</" + tag + ">\n";
        return true;
    }

    // A value that is not a table, as an element named by tag, else by its Lua type.
    bool scalar(const std::string& text, int level, const std::string& tag) {
        if (!named(tag))
            return false;
        indent(level);
        out += "<" + tag + ">" + textForm(text) + "</" + tag + ">\n";
        return true;
    }

private:
    bool named(const std::string& name) {
        if (isXmlName(name))
            return true;
        error = "'" + name + "' is not an XML name";
        return false;
    }
    // Escaped text, with the white space at its ends as character references: reading trims the
    // white space written as it is, which is the writer's own indentation.
    std::string textForm(const std::string& text) {
        size_t first = 0, last = text.size();
        while (first < last && isWriterSpace(text[first]))
            ++first;
        while (last > first && isWriterSpace(text[last - 1]))
            --last;
        std::string form;
        for (size_t i = 0; i < first; ++i)
            form += "&#" + std::to_string(static_cast<int>(text[i])) + ";";
        form += m_codes.encode(text.substr(first, last - first));
        for (size_t i = last; i < text.size(); ++i)
            form += "&#" + std::to_string(static_cast<int>(text[i])) + ";";
        return form;
    }
    void indent(int level) {
        for (int i = 0; i < level; ++i)
            out += kIndent;
    }
    void rawField(int table, const std::string& key) {
        lua_pushlstring(m_L, key.data(), key.size());
        lua_rawget(m_L, table);
    }

    lua_State* m_L;
    const XmlCodes& m_codes;
};

// Pushes the XML text of the value at index, or an error message ("<op>: ...") and returns false.
bool pushXmlText(lua_State* L, int index, int indentLevel, const char* tag, const char* op) {
    XmlWriter writer(L, *g_codes);
    std::string text;
    bool ok = true;
    if (lua_istable(L, index)) {
        ok = writer.element(index, indentLevel, tag ? tag : "");
    } else if (scalarText(L, index, text)) {
        ok = writer.scalar(text, indentLevel, tag ? tag : luaL_typename(L, index));
    } else {
        writer.error = std::string("cannot write a ") + luaL_typename(L, index);
        ok = false;
    }
    if (ok)
        lua_pushlstring(L, writer.out.data(), writer.out.size());
    else
        lua_pushfstring(L, "%s: %s", op, writer.error.c_str());
    return ok;
}

bool saveFile(lua_State* L, const char* name) {
    if (lua_isnoneornil(L, 1)) {
        lua_pushliteral(L, "xml.save: nothing to write");
        return false;
    }
    if (!pushXmlText(L, 1, 0, nullptr, "xml.save"))
        return false;
    std::string path = name;
    if (isRelative(path))
        path = engine::FileUtils::sharedFileUtils()->getWritablePath() + path;
    size_t size = 0;
    const char* text = lua_tolstring(L, -1, &size);
    // Bytes that are not UTF-8 come from the Java side's GB2312 texts; a document declared so is
    // read back with its bytes as they are.
    std::string document(text, size);
    document.insert(0, isUtf8(document) ? "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                        : "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n");
    lua_pop(L, 1);
    // A new file renamed into place: a reader never finds half a document.
    if (!engine::replaceFile(path, document.data(), document.size(), false)) {
        lua_pushfstring(L, "xml.save: cannot write '%s'", path.c_str());
        return false;
    }
    return true;
}

// Both give the root element, or nil and the message for a document that cannot be read, as
// LuaXML does.
int documentOrFailure(lua_State* L, bool read) {
    if (read)
        return 1;
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
}

int w_xml_load(lua_State* L) {
    const char* name = luaL_checkstring(L, 1);
    openCodes(L);
    return documentOrFailure(L, pushFileDocument(L, name));
}

int w_xml_eval(lua_State* L) {
    size_t size = 0;
    const char* text = luaL_checklstring(L, 1, &size);
    openCodes(L);
    return documentOrFailure(L, pushDocument(L, text, size, "xml.eval", nullptr));
}

int w_xml_encode(lua_State* L) {
    size_t size = 0;
    const char* text = luaL_checklstring(L, 1, &size);
    const XmlCodes& codes = openCodes(L);
    StackCheck guard(L, 1);
    std::string encoded = codes.encode(std::string(text, size));
    lua_pushlstring(L, encoded.data(), encoded.size());
    return 1;
}

// The indent in levels, truncated and taken into 0..kMaxDepth (NaN gives 0): an indent costs two
// bytes a level on every line, and the writer's levels end at kMaxDepth anyway.
int indentLevel(lua_State* L, int index) {
    return std::clamp(engine::lua::clampSigned<int>(luaL_optnumber(L, index, 0)), 0, kMaxDepth);
}

int w_xml_str(lua_State* L) {
    const int indent = indentLevel(L, 2);
    const char* tag = luaL_optstring(L, 3, nullptr);
    openCodes(L);
    if (lua_isnoneornil(L, 1)) {
        lua_pushnil(L);
        return 1;
    }
    if (!pushXmlText(L, 1, indent, tag, "xml.str"))
        return lua_error(L);
    return 1;
}

int w_xml_save(lua_State* L) {
    const char* name = luaL_checkstring(L, 2);
    openCodes(L);
    if (!saveFile(L, name))
        return lua_error(L);
    lua_pushboolean(L, 1);
    return 1;
}

// Whether the table at index is an element that matches; tag, key and value may be null.
bool matches(lua_State* L, int table, const char* tag, const char* key, const char* value) {
    if (tag) {
        lua_rawgeti(L, table, 0);
        bool same = lua_type(L, -1) == LUA_TSTRING && strcmp(lua_tostring(L, -1), tag) == 0;
        lua_pop(L, 1);
        if (!same)
            return false;
    }
    if (!key)
        return true;
    lua_pushstring(L, key);
    lua_rawget(L, table);
    bool found = !lua_isnil(L, -1);
    if (found && value) {
        std::string text;
        found = scalarText(L, -1, text) && text == value;
    }
    lua_pop(L, 1);
    return found;
}

// Pushes the first element at or under the table at index (absolute) that matches, depth first
// in document order, or nil. No depth limit: the way down is kept in Lua tables, and a table met
// again (one that holds itself) is not entered again.
void pushFound(lua_State* L, int root, const char* tag, const char* key, const char* value) {
    StackCheck guard(L, 1);
    if (matches(L, root, tag, key, value)) {
        lua_pushvalue(L, root);
        return;
    }
    lua_newtable(L); // the tables seen
    const int seen = lua_gettop(L);
    lua_newtable(L); // path[d]: the table at depth d
    const int path = seen + 1;
    lua_newtable(L); // next[d]: the index of the child of path[d] to look at next
    const int next = seen + 2;
    lua_pushvalue(L, root);
    lua_pushboolean(L, 1);
    lua_rawset(L, seen);
    lua_pushvalue(L, root);
    lua_rawseti(L, path, 1);
    lua_pushinteger(L, 1);
    lua_rawseti(L, next, 1);
    int depth = 1;
    while (depth > 0) {
        lua_rawgeti(L, next, depth);
        const int index = static_cast<int>(lua_tointeger(L, -1));
        lua_pop(L, 1);
        lua_pushinteger(L, index + 1);
        lua_rawseti(L, next, depth);
        lua_rawgeti(L, path, depth);
        lua_rawgeti(L, -1, index);
        lua_remove(L, -2);
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            lua_pushnil(L);
            lua_rawseti(L, path, depth--);
            continue;
        }
        lua_pushvalue(L, -1);
        lua_rawget(L, seen);
        const bool skip = !lua_istable(L, -2) || !lua_isnil(L, -1);
        lua_pop(L, 1);
        if (skip) {
            lua_pop(L, 1);
            continue;
        }
        const int child = lua_gettop(L);
        if (matches(L, child, tag, key, value)) {
            lua_replace(L, seen); // the match takes the place of the bookkeeping
            lua_settop(L, seen);
            return;
        }
        lua_pushvalue(L, child);
        lua_pushboolean(L, 1);
        lua_rawset(L, seen);
        lua_rawseti(L, path, ++depth);
        lua_pushinteger(L, 1);
        lua_rawseti(L, next, depth);
    }
    lua_settop(L, seen);
    lua_pushnil(L);
    lua_replace(L, seen);
}

// An empty text means "any", as for LuaXML.
const char* anyWhenEmpty(const char* text) {
    return text && *text ? text : nullptr;
}

int w_xml_find(lua_State* L) {
    const char* tag = anyWhenEmpty(luaL_optstring(L, 2, nullptr));
    const char* key = anyWhenEmpty(luaL_optstring(L, 3, nullptr));
    const char* value = anyWhenEmpty(luaL_optstring(L, 4, nullptr));
    if (!lua_istable(L, 1)) {
        lua_pushnil(L);
        return 1;
    }
    pushFound(L, 1, tag, key, value);
    // A found table answers the module's functions as methods, as one made by the module does.
    if (lua_istable(L, -1) && !lua_getmetatable(L, -1))
        setElementMeta(L, -1);
    else if (lua_istable(L, -1))
        lua_pop(L, 1);
    return 1;
}

int w_xml_new(lua_State* L) {
    if (lua_istable(L, 1)) {
        lua_settop(L, 1);
        setElementMeta(L, 1);
        return 1;
    }
    pushElement(L, luaL_optstring(L, 1, nullptr));
    return 1;
}

int w_xml_append(lua_State* L) {
    const char* tag = luaL_optstring(L, 2, nullptr);
    if (!lua_istable(L, 1)) {
        lua_pushnil(L);
        return 1;
    }
    StackCheck guard(L, 1);
    pushElement(L, tag);
    lua_pushvalue(L, -1);
    appendChild(L, 1);
    return 1;
}

// xml.tag(t) and xml.tag(t, nil) give the tag; xml.tag(t, name) sets it. Nil for a non-table.
int w_xml_tag(lua_State* L) {
    const bool setting = !lua_isnoneornil(L, 2);
    if (setting)
        luaL_checkstring(L, 2);
    if (!lua_istable(L, 1)) {
        lua_pushnil(L);
        return 1;
    }
    if (setting) {
        lua_settop(L, 2);
        lua_rawseti(L, 1, 0);
        return 0;
    }
    lua_rawgeti(L, 1, 0);
    return 1;
}

bool addCode(XmlCodes& codes, const char* decoded, size_t decodedSize, const char* encoded, size_t encodedSize) {
    return codes.add(std::string(decoded, decodedSize), std::string(encoded, encodedSize));
}

int w_xml_registerCode(lua_State* L) {
    size_t decodedSize = 0, encodedSize = 0;
    const char* decoded = luaL_checklstring(L, 1, &decodedSize);
    const char* encoded = luaL_checklstring(L, 2, &encodedSize);
    luaL_argcheck(L, decodedSize > 0, 1, "empty text");
    luaL_argcheck(L, encodedSize > 0, 2, "empty text");
    XmlCodes& codes = openCodes(L);
    bool added;
    {
        StackCheck guard(L, 0);
        added = addCode(codes, decoded, decodedSize, encoded, encodedSize);
    }
    if (!added) {
        lua_pushfstring(L, "xml.registerCode: '%s' or '%s' is a code already", decoded, encoded);
        return lua_error(L);
    }
    return 0;
}

// The module speaks lauxlib's dialect, as LuaXML does: arguments past those read are ignored.
const engine::lua::FunctionEntry kFunctions[] = {
    {"load", w_xml_load, "(name: string) -> table?, string?"},
    {"eval", w_xml_eval, "(text: string) -> table?, string?"},
    {"str", w_xml_str, "(value?: any, indent?: number, tag?: string) -> string?"},
    {"save", w_xml_save, "(value: any, name: string) -> boolean"},
    {"find", w_xml_find, "(element: table, tag?: string, key?: string, value?: string) -> table?"},
    {"new", w_xml_new, "(tag?: string) -> table; (element: table) -> table"},
    {"append", w_xml_append, "(element: table, tag?: string) -> table?"},
    {"tag", w_xml_tag, "(element: table) -> string?; (element: table, tag: string)"},
    {"registerCode", w_xml_registerCode, "(decoded: string, encoded: string)"},
    {"encode", w_xml_encode, "(text: string) -> string"},
};

// The module is LuaXML's: require("LuaXML") gives it too.
constexpr const char* kLuaXmlName = "LuaXML";

} // namespace

void registerXmlModule(lua_State* L) {
    if (!L)
        return;
    delete g_codes;
    g_codes = new XmlCodes;
    luaL_newmetatable(L, kElementMeta);
    static const luaL_Reg kNone[] = {{nullptr, nullptr}};
    luaL_register(L, "xml", kNone); // the table, also the global xml and package.loaded.xml
    engine::lua::functions(L, kFunctions);
    lua_getglobal(L, "package");
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "loaded");
        if (lua_istable(L, -1)) {
            lua_pushvalue(L, -3);
            lua_setfield(L, -2, kLuaXmlName);
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    lua_pushnumber(L, 0);
    lua_setfield(L, -2, "TAG");
    lua_pushvalue(L, -1);
    lua_setfield(L, -3, "__index");
    lua_pushcfunction(L, w_xml_str);
    lua_setfield(L, -3, "__tostring");
    lua_pop(L, 2);
}

void closeXmlModule(lua_State* L) {
    delete g_codes;
    g_codes = nullptr;
    if (!L)
        return;
    lua_pushnil(L);
    lua_setglobal(L, "xml");
    lua_getglobal(L, "package");
    if (lua_istable(L, -1)) {
        lua_getfield(L, -1, "loaded");
        if (lua_istable(L, -1)) {
            lua_pushnil(L);
            lua_setfield(L, -2, "xml");
            lua_pushnil(L);
            lua_setfield(L, -2, kLuaXmlName);
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    lua_pushnil(L);
    lua_setfield(L, LUA_REGISTRYINDEX, kElementMeta);
}

} // namespace VELD
