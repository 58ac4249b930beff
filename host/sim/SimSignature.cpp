#include "SimSignature.h"

#include <cctype>

namespace sim {

namespace {

bool isKeyword(const std::string& word) {
    static const char* const keywords[] = {"and", "break",    "do",     "else", "elseif", "end",   "false",
                                           "for", "function", "if",     "in",   "local",  "nil",   "not",
                                           "or",  "repeat",   "return", "then", "true",   "until", "while"};
    for (const char* keyword : keywords)
        if (word == keyword)
            return true;
    return false;
}

bool isNameCharacter(char c) {
    return isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// A reader of one signature text; spaces between the pieces are skipped.
class Reader {
public:
    explicit Reader(const std::string& text) : m_text(text) {}

    bool signature(std::vector<Form>& forms) {
        do {
            forms.emplace_back();
            if (!form(forms.back()))
                return false;
        } while (take(';'));
        return atEnd() || fault("';' or the end");
    }

    bool fieldType(Type& type) { return this->type(type) && (atEnd() || fault("the end")); }

    const std::string& error() const { return m_error; }

private:
    bool form(Form& form) {
        if (!expect('('))
            return false;
        if (!take(')')) {
            if (takeWord("self"))
                form.receiver = Form::Receiver::Object;
            else if (takeWord("class"))
                form.receiver = Form::Receiver::Class;
            bool more = true;
            if (form.receiver != Form::Receiver::None)
                more = take(',');
            if (more && !parameters(form.parameters))
                return false;
            if (!expect(')'))
                return false;
        }
        if (take('-')) {
            if (!expect('>'))
                return false;
            do {
                form.results.emplace_back();
                if (!result(form.results.back()))
                    return false;
            } while (take(','));
        }
        return true;
    }

    // name: type, name?: type, ...: type or ... alone; the optional ones trail, "..." is last.
    bool parameters(std::vector<Parameter>& parameters) {
        do {
            if (!parameters.empty() && parameters.back().name == "...")
                return fault("nothing after '...'");
            parameters.emplace_back();
            Parameter& parameter = parameters.back();
            if (take('.')) {
                if (!expect('.') || !expect('.'))
                    return false;
                parameter.name = "...";
                if (take(':') && !type(parameter.type))
                    return false;
                continue;
            }
            if (!word(parameter.name) || isKeyword(parameter.name))
                return fault("a parameter name (a Lua name, not a keyword)");
            if (parameter.name == "self" || parameter.name == "class")
                return fault("'self' or 'class' only first");
            parameter.optional = take('?');
            if (!parameter.optional && parameters.size() > 1 && parameters[parameters.size() - 2].optional)
                return fault("an optional parameter (only trailing ones are optional)");
            if (!expect(':') || !type(parameter.type))
                return false;
        } while (take(','));
        return true;
    }

    // [name: ]type
    bool result(Result& result) {
        size_t start = m_at;
        std::string name;
        if (word(name) && take(':') && name != "fun")
            result.name = name;
        else
            m_at = start;
        return type(result.type);
    }

    bool type(Type& type) {
        do {
            type.alternatives.emplace_back();
            Type::Alternative& alternative = type.alternatives.back();
            if (!word(alternative.name))
                return fault("a type");
            if (alternative.name == "fun" && !handler(alternative))
                return false;
        } while (take('|'));
        type.mayBeNil = take('?');
        return true;
    }

    // fun(parameters)[: type] or fun(parameters): (result, ...)
    bool handler(Type::Alternative& handler) {
        if (!expect('('))
            return false;
        if (!take(')') && (!parameters(handler.parameters) || !expect(')')))
            return false;
        if (!take(':'))
            return true;
        if (!take('(')) {
            handler.results.emplace_back();
            return type(handler.results.back().type);
        }
        do {
            handler.results.emplace_back();
            if (!result(handler.results.back()))
                return false;
        } while (take(','));
        return expect(')');
    }

    void skipSpaces() {
        while (m_at < m_text.size() && m_text[m_at] == ' ')
            ++m_at;
    }
    bool atEnd() {
        skipSpaces();
        return m_at == m_text.size();
    }
    bool take(char c) {
        skipSpaces();
        if (m_at < m_text.size() && m_text[m_at] == c) {
            ++m_at;
            return true;
        }
        return false;
    }
    bool expect(char c) { return take(c) || fault(std::string("'") + c + "'"); }
    bool word(std::string& out) {
        skipSpaces();
        size_t end = m_at;
        while (end < m_text.size() && isNameCharacter(m_text[end]))
            ++end;
        if (end == m_at || isdigit(static_cast<unsigned char>(m_text[m_at])))
            return false;
        out = m_text.substr(m_at, end - m_at);
        m_at = end;
        return true;
    }
    bool takeWord(const char* expected) {
        size_t start = m_at;
        std::string found;
        if (word(found) && found == expected)
            return true;
        m_at = start;
        return false;
    }
    bool fault(const std::string& expected) {
        skipSpaces();
        m_error = "expected " + expected + " at column " + std::to_string(m_at + 1);
        return false;
    }

    const std::string& m_text;
    size_t m_at = 0;
    std::string m_error;
};

} // namespace

bool isLuaName(const std::string& word) {
    if (word.empty() || isdigit(static_cast<unsigned char>(word[0])) || isKeyword(word))
        return false;
    for (char c : word)
        if (!isNameCharacter(c))
            return false;
    return true;
}

bool parseSignature(const std::string& text, std::vector<Form>& forms, std::string& error) {
    Reader reader(text);
    forms.clear();
    if (reader.signature(forms))
        return true;
    error = reader.error();
    return false;
}

bool parseType(const std::string& text, Type& type, std::string& error) {
    Reader reader(text);
    type = Type();
    if (reader.fieldType(type))
        return true;
    error = reader.error();
    return false;
}

void typeNames(const Type& type, std::vector<std::string>& names) {
    for (const Type::Alternative& alternative : type.alternatives) {
        names.push_back(alternative.name);
        for (const Parameter& parameter : alternative.parameters)
            typeNames(parameter.type, names);
        for (const Result& result : alternative.results)
            typeNames(result.type, names);
    }
}

std::string kindOf(const Type& type) {
    std::string kind;
    for (const Type::Alternative& alternative : type.alternatives)
        kind += (kind.empty() ? "" : "|") + (alternative.name == "fun" ? std::string("function") : alternative.name);
    return type.mayBeNil ? kind + "?" : kind;
}

std::string argumentList(const Form& form, const std::string& receiver) {
    std::string list = receiver;
    size_t open = 0;
    for (const Parameter& parameter : form.parameters) {
        if (parameter.optional) {
            list += list.empty() ? "[" : " [, ";
            ++open;
        } else if (!list.empty()) {
            list += ", ";
        }
        if (parameter.name != "...")
            list += kindOf(parameter.type);
        else
            list += parameter.type.alternatives.empty() ? "..." : kindOf(parameter.type) + "...";
    }
    return list + std::string(open, ']');
}

std::string resultList(const Form& form) {
    std::string list;
    for (const Result& result : form.results)
        list += (list.empty() ? "" : ", ") + kindOf(result.type);
    return list;
}

} // namespace sim
