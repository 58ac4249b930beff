// The little JSON veld-sim reads and writes: its record files and its traces.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace sim {
namespace json {

// Appends s as a JSON string (quotes included). Bytes from 0x80 up are copied as they are.
void appendString(std::string& out, const std::string& s);
// Appends a number that reads back as the same double.
void appendNumber(std::string& out, double value);

struct Value {
    enum class Type { Null, Boolean, Number, String, Array, Object } type = Type::Null;
    bool boolean = false;
    double number = 0;
    std::string string;
    std::vector<Value> array;
    std::map<std::string, Value> object;

    // The member of an object, or nullptr.
    const Value* find(const std::string& key) const;
};

// Parses one complete JSON value (surrounding white space allowed) of at most 64 levels and 1024
// values, its numbers finite doubles; false for anything else.
bool parse(const std::string& text, Value& value);

} // namespace json
} // namespace sim
