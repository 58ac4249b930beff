// The script module `xml` (also required as "LuaXML"): XML text to Lua tables and back. An
// element is a table whose [0] is its tag name, whose string keys are its attributes and whose
// integer keys 1..n are its children (element tables or text). Elements made by the module answer
// the module's functions as methods (el:find("item"), el:append("child")) and tostring(el) gives
// their XML text.
//
//   xml.load(file)                 the root element of a file (relative names: the writable copy
//                                  when there is one, else the packaged assets)
//   xml.eval(text)                 the root element of an XML text
//   xml.str(var[, indent[, tag]])  XML text of a value: an element (tag names a table that has
//                                  none, else "table"), or another value as an element named by tag
//                                  or by its type ("<number>5</number>"); indent is at most 200
//                                  levels, which the levels written below it count toward
//   xml.save(var, file)            writes the XML text (relative names: the writable directory)
//   xml.find(var, tag[, key[, value]])  the first element at or under var that matches ("" or nil:
//                                  any), or nil
//   xml.new([tag or table]), xml.append(var[, tag]), xml.tag(var[, tag]), xml.encode(text)
//   xml.registerCode(decoded, encoded)  an entity used when writing and reading
// Malformed XML and unreadable files give nil and a message naming the parser's message and the
// line; wrong arguments, names that are not XML names and a code registered twice raise errors.
#pragma once

struct lua_State;

namespace VELD {

// Opens the module in L: the global `xml` and package.loaded.xml.
void registerXmlModule(lua_State* L);
// Closes it (shutdown): frees its native state and removes its names from L, which may be null.
void closeXmlModule(lua_State* L);

} // namespace VELD
