#include "SimJson.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace sim {
namespace json {

void appendString(std::string& out, const std::string& s) {
    out.push_back('"');
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(static_cast<char>(c));
        } else if (c < 0x20) {
            // Six characters and the terminator need 7 of the 8 bytes.
            char escaped[8];
            snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    out.push_back('"');
}

void appendNumber(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "null"; // JSON has no infinities nor NaN (the record never asks for one)
        return;
    }
    char text[32];
    snprintf(text, sizeof text, "%.17g", value);
    out += text;
}

const Value* Value::find(const std::string& key) const {
    auto it = object.find(key);
    return type == Type::Object && it != object.end() ? &it->second : nullptr;
}

namespace {

class Parser {
public:
    explicit Parser(const std::string& text) : m_text(text) {}

    bool parseDocument(Value& value) {
        if (!parseValue(value, 0))
            return false;
        skipSpace();
        // Anything but white space after the value fails the whole text, so "1 2" is refused.
        return m_at == m_text.size();
    }

private:
    static constexpr int kMaxDepth = 64;
    // A Value is some hundred bytes: without a bound, a line of "1," repeated would take fifty
    // times its size.
    static constexpr size_t kMaxValues = 1024;

    void skipSpace() {
        while (m_at < m_text.size() &&
               (m_text[m_at] == ' ' || m_text[m_at] == '\t' || m_text[m_at] == '\n' || m_text[m_at] == '\r'))
            ++m_at;
    }
    bool take(char c) {
        skipSpace();
        if (m_at < m_text.size() && m_text[m_at] == c) {
            ++m_at;
            return true;
        }
        return false;
    }
    // Moves on only after a full match, so a failed try leaves the position for the next
    // alternative.
    bool word(const char* w) {
        size_t n = std::char_traits<char>::length(w);
        if (m_text.compare(m_at, n, w) != 0)
            return false;
        m_at += n;
        return true;
    }

    bool parseValue(Value& value, int depth) {
        if (depth > kMaxDepth || ++m_values > kMaxValues)
            return false;
        skipSpace();
        if (m_at >= m_text.size())
            return false;
        char c = m_text[m_at];
        if (c == '{')
            return parseObject(value, depth);
        if (c == '[')
            return parseArray(value, depth);
        if (c == '"') {
            value.type = Value::Type::String;
            return parseString(value.string);
        }
        if (word("true") || word("false")) {
            value.type = Value::Type::Boolean;
            value.boolean = c == 't';
            return true;
        }
        if (word("null")) {
            value.type = Value::Type::Null;
            return true;
        }
        return parseNumber(value);
    }

    // JSON's form only (strtod alone would take "-inf", "nan" and hex too), and only what a double
    // holds: "1e999" is refused rather than read as infinity.
    bool parseNumber(Value& value) {
        size_t end = m_at;
        auto at = [&](char c) { return end < m_text.size() && m_text[end] == c; };
        auto digits = [&] {
            size_t first = end;
            while (end < m_text.size() && m_text[end] >= '0' && m_text[end] <= '9')
                ++end;
            return end > first;
        };
        if (at('-'))
            ++end;
        if (!digits())
            return false;
        if (at('.')) {
            ++end;
            if (!digits())
                return false;
        }
        if (at('e') || at('E')) {
            ++end;
            if (at('+') || at('-'))
                ++end;
            if (!digits())
                return false;
        }
        value.number = strtod(m_text.substr(m_at, end - m_at).c_str(), nullptr);
        if (!std::isfinite(value.number))
            return false;
        value.type = Value::Type::Number;
        m_at = end;
        return true;
    }

    bool parseString(std::string& out) {
        ++m_at; // the opening quote
        while (m_at < m_text.size()) {
            char c = m_text[m_at++];
            if (c == '"')
                return true;
            // Control bytes must come escaped, as appendString writes them.
            if (static_cast<unsigned char>(c) < 0x20)
                return false;
            if (c != '\\') {
                out.push_back(c);
                continue;
            }
            if (m_at >= m_text.size())
                return false;
            char e = m_text[m_at++];
            switch (e) {
            case '"':
            case '\\':
            case '/':
                out.push_back(e);
                break;
            case 'b':
                out.push_back('\b');
                break;
            case 'f':
                out.push_back('\f');
                break;
            case 'n':
                out.push_back('\n');
                break;
            case 'r':
                out.push_back('\r');
                break;
            case 't':
                out.push_back('\t');
                break;
            case 'u': {
                if (m_at + 4 > m_text.size())
                    return false;
                unsigned code = 0;
                for (int i = 0; i < 4; ++i) {
                    char h = m_text[m_at++];
                    code <<= 4;
                    if (h >= '0' && h <= '9')
                        code |= static_cast<unsigned>(h - '0');
                    else if (h >= 'a' && h <= 'f')
                        code |= static_cast<unsigned>(h - 'a' + 10);
                    else if (h >= 'A' && h <= 'F')
                        code |= static_cast<unsigned>(h - 'A' + 10);
                    else
                        return false;
                }
                appendUtf8(out, code);
                break;
            }
            default:
                return false;
            }
        }
        return false;
    }

    // Surrogate pairs are not joined: veld-sim writes \u escapes only for control bytes.
    static void appendUtf8(std::string& out, unsigned code) {
        // The code has four hex digits, at most 0xFFFF, so three bytes are enough. For example,
        // 00e9 takes the middle branch and gives C3 A9, and 20ac takes the last one and gives E2
        // 82 AC.
        if (code < 0x80) {
            out.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (code >> 6)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xE0 | (code >> 12)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }

    bool parseArray(Value& value, int depth) {
        ++m_at;
        value.type = Value::Type::Array;
        if (take(']'))
            return true;
        do {
            value.array.emplace_back();
            // After a comma a value must follow, so "[1,]" fails here: ']' starts no value.
            if (!parseValue(value.array.back(), depth + 1))
                return false;
        } while (take(','));
        return take(']');
    }

    bool parseObject(Value& value, int depth) {
        ++m_at;
        value.type = Value::Type::Object;
        if (take('}'))
            return true;
        do {
            skipSpace();
            std::string key;
            if (m_at >= m_text.size() || m_text[m_at] != '"' || !parseString(key) || !take(':'))
                return false;
            if (!parseValue(value.object[key], depth + 1))
                return false;
        } while (take(','));
        return take('}');
    }

    const std::string& m_text;
    size_t m_at = 0;
    size_t m_values = 0;
};

} // namespace

bool parse(const std::string& text, Value& value) {
    // Clears what an earlier parse left, because strings and arrays are appended to. After a
    // failure, value may hold the part read so far.
    value = Value();
    return Parser(text).parseDocument(value);
}

} // namespace json
} // namespace sim
