// The signatures the bindings are registered with (engine/lua/LuaSignature.h gives their
// grammar), read into forms, parameters and types for the printers of --api.
#pragma once

#include <string>
#include <vector>

namespace sim {

struct Parameter;
struct Result;

// One accepted type, or several (a|b); a handler is fun(parameters)[: results].
struct Type {
    struct Alternative {
        std::string name; // "fun" for a handler
        std::vector<Parameter> parameters;
        std::vector<Result> results;
    };
    std::vector<Alternative> alternatives;
    bool mayBeNil = false; // a trailing "?" (results)
};

struct Parameter {
    std::string name; // "..." for a variable count
    Type type;        // no alternatives for "..." alone: any type
    bool optional = false;
};

struct Result {
    std::string name; // may be empty
    Type type;
};

struct Form {
    enum class Receiver { None, Object, Class };
    Receiver receiver = Receiver::None;
    std::vector<Parameter> parameters; // after the receiver
    std::vector<Result> results;
};

// Whether the word is a Lua name: letters, digits and '_', not a digit first, and no keyword.
bool isLuaName(const std::string& word);

// Reads a function's signature; false with a message naming the fault and its place.
bool parseSignature(const std::string& text, std::vector<Form>& forms, std::string& error);
// Reads a field's type.
bool parseType(const std::string& text, Type& type, std::string& error);

// Every name a type mentions (class names and Lua's type names; "fun" for handlers), nested ones too.
void typeNames(const Type& type, std::vector<std::string>& names);

// The argument list as the listing and docs/api.md show it: kinds in order, a handler as
// "function", optional arguments in brackets ("Node [, number [, number]]"), a variable count as
// "Kind..." (or "..."). receiver is what stands first for an object or class receiver ("" for none).
std::string argumentList(const Form& form, const std::string& receiver);
// The results as the listing shows them ("Node?", "number, number"); "" for none.
std::string resultList(const Form& form);
// A type as a kind: "function" for a handler, alternatives joined by "|", "?" when it may be nil.
std::string kindOf(const Type& type);

} // namespace sim
