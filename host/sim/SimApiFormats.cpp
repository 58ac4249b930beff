#include "SimApiFormats.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

namespace sim {

namespace {

// ---- The listing

struct Entry {
    std::string name;
    std::string kind;
    std::string detail;
    bool operator<(const Entry& other) const { return name < other.name; }
};

std::string formDetail(const Form& form, const std::string& first) {
    const std::string results = resultList(form);
    return "(" + argumentList(form, first) + ")" + (results.empty() ? "" : " -> " + results);
}

// The members of a module, of the global table (prefix "") or of a library ("string.").
void listMembers(std::vector<Entry>& entries, const ApiTable& table, const std::string& prefix) {
    for (const ApiFunction& function : table.functions)
        for (const Form& form : function.forms)
            entries.push_back({prefix + function.key, "function", formDetail(form, "")});
    for (const ApiConstant& constant : table.constants)
        entries.push_back({prefix + constant.key, "constant", constant.value});
    for (const ApiValue& value : table.values)
        entries.push_back({prefix + value.key, value.kind, ""});
}

void listClass(std::vector<Entry>& entries, const ApiTable& theClass) {
    const std::string& name = theClass.name;
    entries.push_back({name, "class", theClass.base.empty() ? "" : "< " + theClass.base});
    for (const Form& form : theClass.calls)
        entries.push_back({name, "call", formDetail(form, "")});
    for (const ApiFunction& function : theClass.functions)
        for (const Form& form : function.forms)
            entries.push_back({name + ":" + function.key, "method",
                               formDetail(form, form.receiver == Form::Receiver::Class ? "class " + name : name)});
    for (const ApiConstant& constant : theClass.constants)
        entries.push_back({name + "." + constant.key, "constant", constant.value});
    for (const ApiField& field : theClass.fields)
        entries.push_back({name + "." + field.key, "field", kindOf(field.type)});
}

// ---- What both Lua files need

// A string literal of Lua's that reads back as text (every byte outside printable ASCII escaped).
std::string luaString(const std::string& text) {
    std::string literal = "\"";
    for (char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            literal += '\\';
            literal += c;
        } else if (byte < 0x20 || byte >= 0x7f) {
            // Three digits always: "\1" before a digit would read as another byte.
            char escape[5];
            snprintf(escape, sizeof escape, "\\%03u", static_cast<unsigned>(byte));
            literal += escape;
        } else {
            literal += c;
        }
    }
    return literal + "\"";
}

// A table key: the name itself where Lua reads it as one, else ["..."].
std::string luaKey(const std::string& key) {
    return isLuaName(key) ? key : "[" + luaString(key) + "]";
}

// A member's place: "table.key", or table[...] where the key is no name.
std::string memberPlace(const std::string& table, const std::string& key) {
    if (table.empty())
        return isLuaName(key) ? key : "_G[" + luaString(key) + "]";
    return table + (isLuaName(key) ? "." + key : "[" + luaString(key) + "]");
}

// The class and its bases, nearest first; a loop in the bases (which tolua++ cannot make) ends
// the chain.
std::vector<const ApiTable*> classChain(const Api& api, const ApiTable& theClass) {
    std::vector<const ApiTable*> chain{&theClass};
    std::set<std::string> seen{theClass.name};
    for (const ApiTable* at = &theClass; !at->base.empty();) {
        const ApiTable* base = api.findClass(at->base);
        if (!base || !seen.insert(base->name).second)
            break;
        chain.push_back(base);
        at = base;
    }
    return chain;
}

// ---- luacheck

// The fields of a global of the standard: functions and constants end there (luacheck warns
// when they are indexed further), other values may hold anything.
void addLuacheckMembers(std::map<std::string, std::string>& fields, const ApiTable& table) {
    for (const ApiFunction& function : table.functions)
        fields.emplace(function.key, "{}");
    for (const ApiConstant& constant : table.constants)
        fields.emplace(constant.key, "{}");
    for (const ApiField& field : table.fields)
        fields.emplace(field.key, "{other_fields = true}");
    for (const ApiValue& value : table.values)
        fields.emplace(value.key, "{other_fields = true}");
}

// A global with members: its table's definition.
std::string luacheckTable(const std::map<std::string, std::string>& fields) {
    std::string text = "{fields = {\n";
    for (const auto& field : fields)
        text += "            " + luaKey(field.first) + " = " + field.second + ",\n";
    return text + "        }}";
}

// ---- LuaLS

std::string lualsType(const Type& type);

std::string lualsParameters(const std::vector<Parameter>& parameters) {
    std::string list;
    for (const Parameter& parameter : parameters) {
        if (!list.empty())
            list += ", ";
        list += parameter.name + (parameter.optional ? "?" : "") + ": " +
                (parameter.type.alternatives.empty() ? "any" : lualsType(parameter.type));
    }
    return list;
}

// A handler's or an overload's results after its ':'; "" for none.
std::string lualsResults(const std::vector<Result>& results) {
    if (results.empty())
        return "";
    if (results.size() == 1 && results[0].name.empty())
        return ": " + lualsType(results[0].type);
    std::string list;
    for (const Result& result : results)
        list += (list.empty() ? "" : ", ") + (result.name.empty() ? "" : result.name + ": ") + lualsType(result.type);
    return ": (" + list + ")";
}

std::string lualsType(const Type& type) {
    if (type.alternatives.empty())
        return "any";
    std::string text;
    for (const Type::Alternative& alternative : type.alternatives) {
        if (!text.empty())
            text += "|";
        if (alternative.name == "fun")
            text += "fun(" + lualsParameters(alternative.parameters) + ")" + lualsResults(alternative.results);
        else
            text += alternative.name;
    }
    if (!type.mayBeNil)
        return text;
    // "T?" only where it cannot be read as applying to the last of several.
    return type.alternatives.size() == 1 && type.alternatives[0].name != "fun" ? text + "?" : text + "|nil";
}

// fun(...) of a form; self (of selfType) first for an operation.
std::string lualsOverload(const Form& form, const std::string& selfType) {
    std::string parameters = lualsParameters(form.parameters);
    if (form.receiver != Form::Receiver::None)
        parameters = "self: " + selfType + (parameters.empty() ? "" : ", " + parameters);
    return "fun(" + parameters + ")" + lualsResults(form.results);
}

// A function of a class (owner, operations declared with ':'), a module or library (owner and
// '.'), or a global (owner ""): its first form as ---@param and ---@return, the others as
// ---@overload; without forms (no signature) it takes anything.
void writeLualsFunction(std::string& out, const std::string& owner, const ApiFunction& function, bool operation) {
    std::string arguments = "...";
    if (!function.forms.empty()) {
        const Form& first = function.forms[0];
        arguments.clear();
        for (const Parameter& parameter : first.parameters) {
            out += "---@param " + parameter.name + (parameter.optional ? "? " : " ") +
                   (parameter.type.alternatives.empty() ? "any" : lualsType(parameter.type)) + "\n";
            arguments += (arguments.empty() ? "" : ", ") + parameter.name;
        }
        for (const Result& result : first.results)
            out += "---@return " + lualsType(result.type) + (result.name.empty() ? "" : " " + result.name) + "\n";
        for (size_t i = 1; i < function.forms.size(); ++i)
            out += "---@overload " + lualsOverload(function.forms[i], owner) + "\n";
    }
    if (!isLuaName(function.key)) {
        // Not a name a definition can be written with: a field of the table instead.
        out += memberPlace(owner, function.key) + " = function(" +
               (operation ? std::string("self") + (arguments.empty() ? "" : ", ") : "") + arguments + ") end\n\n";
        return;
    }
    out += "function " + (owner.empty() ? "" : owner + (operation ? ":" : ".")) + function.key + "(" + arguments +
           ") end\n\n";
}

void writeLualsMembers(std::string& out, const ApiTable& table, bool operations) {
    for (const ApiConstant& constant : table.constants)
        out += memberPlace(table.name, constant.key) + " = " + constant.value + "\n";
    for (const ApiValue& value : table.values)
        out += "---@type any\n" + memberPlace(table.name, value.key) + " = " + (value.kind == "module" ? "{}" : "nil") +
               "\n";
    if (!table.constants.empty() || !table.values.empty())
        out += "\n";
    for (const ApiFunction& function : table.functions)
        writeLualsFunction(out, table.name, function, operations);
}

} // namespace

std::string listingOf(const Api& api) {
    std::vector<Entry> entries;
    listMembers(entries, api.globals, "");
    for (const ApiTable& theClass : api.classes)
        listClass(entries, theClass);
    for (const ApiTable& module : api.modules) {
        entries.push_back({module.name, "module", ""});
        listMembers(entries, module, module.name + ".");
    }
    for (const ApiTable& library : api.libraryAdditions)
        listMembers(entries, library, library.name + ".");
    // The forms of one function stay in the order they are written.
    std::stable_sort(entries.begin(), entries.end());
    std::string out;
    for (const Entry& entry : entries) {
        char kind[16];
        snprintf(kind, sizeof kind, "%-9s ", entry.kind.c_str());
        out += kind + entry.name + (entry.detail.empty() ? "" : "  " + entry.detail) + "\n";
    }
    return out;
}

std::string luacheckStandardOf(const Api& api, const std::string& version) {
    std::string out = "-- Veld's script names as a luacheck standard, written by `veld-sim --api=luacheck` (veld-sim " +
                      version +
                      ").\n"
                      "-- In .luacheckrc:\n"
                      "--     stds.veld = dofile(\"veld.luacheck.lua\")\n"
                      "--     std = \"lua51+veld\"\n"
                      "-- Each class has its operations, fields and constants and those of its bases.\n"
                      "return {\n"
                      "    read_globals = {\n";
    std::map<std::string, std::string> globals; // name -> definition, sorted by name
    for (const ApiFunction& function : api.globals.functions)
        globals.emplace(function.key, "{}");
    for (const ApiConstant& constant : api.globals.constants)
        globals.emplace(constant.key, "{}");
    for (const ApiValue& value : api.globals.values)
        globals.emplace(value.key, "{other_fields = true}");
    for (const ApiTable& theClass : api.classes) {
        std::map<std::string, std::string> fields;
        for (const ApiTable* level : classChain(api, theClass))
            addLuacheckMembers(fields, *level);
        globals.emplace(theClass.name, luacheckTable(fields));
    }
    for (const std::vector<ApiTable>* group : {&api.modules, &api.libraryAdditions, &api.foreignLibraries})
        for (const ApiTable& table : *group) {
            std::map<std::string, std::string> fields;
            addLuacheckMembers(fields, table);
            globals.emplace(table.name, luacheckTable(fields));
        }
    for (const auto& global : globals)
        out += "        " + luaKey(global.first) + " = " + global.second + ",\n";
    out += "    },\n}\n";
    return out;
}

std::string luaLSDefinitionsOf(const Api& api, const std::string& version) {
    std::string out = "---@meta\n"
                      "-- Veld's script API as LuaLS (EmmyLua) definitions, written by `veld-sim --api=luals` "
                      "(veld-sim " +
                      version +
                      ").\n"
                      "-- Give its folder to the language server as a library (VS Code: \"Lua.workspace.library\").\n"
                      "-- Objects accept nil where an argument's kind is a class; value types (Point, Size, ...) "
                      "do not.\n\n";
    for (const ApiTable& theClass : api.classes) {
        out += "---@class " + theClass.name + (theClass.base.empty() ? "" : " : " + theClass.base) + "\n";
        for (const ApiField& field : theClass.fields)
            if (isLuaName(field.key))
                out += "---@field " + field.key + " " + lualsType(field.type) + "\n";
        for (const Form& call : theClass.calls) {
            Form asWritten = call; // Class(...): the class is not written
            asWritten.receiver = Form::Receiver::None;
            out += "---@overload " + lualsOverload(asWritten, theClass.name) + "\n";
        }
        out += memberPlace("", theClass.name) + " = {}\n\n";
        writeLualsMembers(out, theClass, true);
    }
    for (const ApiTable& module : api.modules) {
        out += memberPlace("", module.name) + " = {}\n\n";
        writeLualsMembers(out, module, false);
    }
    for (const ApiTable& library : api.foreignLibraries) {
        out += memberPlace("", library.name) + " = {}\n\n";
        writeLualsMembers(out, library, false);
    }
    // Standard libraries keep their own table: only the additions are defined.
    for (const ApiTable& library : api.libraryAdditions)
        writeLualsMembers(out, library, false);
    writeLualsMembers(out, api.globals, false);
    while (out.size() > 1 && out[out.size() - 1] == '\n' && out[out.size() - 2] == '\n')
        out.pop_back();
    return out;
}

} // namespace sim
