#include "platform/xml/Xml.h"

#include <expat.h>

namespace VELD {

namespace {

bool isXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isNameStart(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':';
}

bool isNameChar(unsigned char c) {
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// The name of an entity written "&name;" (ASCII names only), or empty.
std::string entityName(const std::string& encoded) {
    if (encoded.size() < 3 || encoded.front() != '&' || encoded.back() != ';' ||
        !isNameStart(static_cast<unsigned char>(encoded[1])))
        return "";
    for (size_t i = 2; i + 1 < encoded.size(); ++i)
        if (!isNameChar(static_cast<unsigned char>(encoded[i])))
            return "";
    return encoded.substr(1, encoded.size() - 2);
}

bool isPredefined(const std::string& name) {
    return name == "amp" || name == "lt" || name == "gt" || name == "quot" || name == "apos";
}

// Well-formed UTF-8 of characters that XML allows (no control characters but tab, LF and CR).
bool isXmlText(const std::string& text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* end = p + text.size();
    while (p < end) {
        unsigned c = *p;
        int more = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        if (more < 0 || end - p <= more)
            return false;
        unsigned code = more == 0 ? c : c & (0x3F >> more);
        for (int i = 1; i <= more; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (p[i] & 0x3F);
        }
        static const unsigned kSmallest[] = {0, 0x80, 0x800, 0x10000};
        if (code < kSmallest[more] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFE ||
            code == 0xFFFF || (code < 0x20 && code != '\t' && code != '\n' && code != '\r'))
            return false;
        p += more + 1;
    }
    return true;
}

// An entity literal for text: markup characters are written as "&#38;#N;", which the literal
// turns into the character reference "&#N;", so that the replacement text reads as plain text.
std::string entityLiteral(const std::string& text) {
    std::string literal;
    for (char c : text) {
        if (c == '&' || c == '<' || c == '>' || c == '"' || c == '\'' || c == '%')
            literal += "&#38;#" + std::to_string(static_cast<int>(c)) + ";";
        else
            literal += c;
    }
    return literal;
}

// The state of one parse, reached from expat's callbacks.
struct ParseContext {
    XML_Parser parser = nullptr;
    XmlReader::Handler* handler = nullptr;
    const std::string* declarations = nullptr;
    std::string pending; // character data since the last tag
    std::string error;   // set by a callback that stops the parse
    unsigned long errorLine = 0;

    void flushText() {
        size_t first = 0, last = pending.size();
        while (first < last && isXmlSpace(pending[first]))
            ++first;
        while (last > first && isXmlSpace(pending[last - 1]))
            --last;
        if (first < last)
            handler->text(pending.substr(first, last - first));
        pending.clear();
    }
};

void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto* context = static_cast<ParseContext*>(data);
    context->flushText();
    context->handler->startElement(name, attributes);
}

void XMLCALL onEnd(void* data, const XML_Char*) {
    auto* context = static_cast<ParseContext*>(data);
    context->flushText();
    context->handler->endElement();
}

void XMLCALL onText(void* data, const XML_Char* text, int length) {
    static_cast<ParseContext*>(data)->pending.append(text, static_cast<size_t>(length));
}

// With an external subset in play expat skips undeclared entities instead of failing; they are
// errors all the same, since nothing external is ever read.
void XMLCALL onSkippedEntity(void* data, const XML_Char*, int) {
    auto* context = static_cast<ParseContext*>(data);
    if (context->error.empty()) {
        context->error = XML_ErrorString(XML_ERROR_UNDEFINED_ENTITY);
        context->errorLine = XML_GetCurrentLineNumber(context->parser);
    }
    XML_StopParser(context->parser, XML_FALSE);
}

int XMLCALL onExternalEntity(XML_Parser parser, const XML_Char* context, const XML_Char*, const XML_Char* systemId,
                             const XML_Char*) {
    if (context || systemId)
        return XML_STATUS_OK; // the document's own external entities are never loaded
    // The subset that declares the registered entities.
    auto* parse = static_cast<ParseContext*>(XML_GetUserData(parser));
    XML_Parser subset = XML_ExternalEntityParserCreate(parser, nullptr, nullptr);
    if (!subset)
        return XML_STATUS_ERROR;
    const std::string& text = *parse->declarations;
    XML_Status status = XML_Parse(subset, text.data(), static_cast<int>(text.size()), XML_TRUE);
    XML_ParserFree(subset);
    return status;
}

} // namespace

XmlCodes::XmlCodes() : m_codes{{"&", "&amp;"}, {"<", "&lt;"}, {">", "&gt;"}, {"\"", "&quot;"}, {"'", "&apos;"}} {}

bool XmlCodes::add(const std::string& decoded, const std::string& encoded) {
    if (decoded.empty() || encoded.empty())
        return false;
    for (auto& code : m_codes) {
        if (code.first == decoded) {
            code.second = encoded;
            return true;
        }
    }
    m_codes.emplace_back(decoded, encoded);
    return true;
}

std::string XmlCodes::encode(const std::string& text) const {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const std::pair<std::string, std::string>* match = nullptr;
        for (const auto& code : m_codes) // the longest code that fits wins
            if ((!match || code.first.size() > match->first.size()) &&
                text.compare(i, code.first.size(), code.first) == 0)
                match = &code;
        if (match) {
            out += match->second;
            i += match->first.size();
        } else {
            out += text[i++];
        }
    }
    return out;
}

std::string XmlCodes::declarations() const {
    std::string subset;
    for (const auto& code : m_codes) {
        std::string name = entityName(code.second);
        if (name.empty() || isPredefined(name) || !isXmlText(code.first))
            continue;
        subset += "<!ENTITY " + name + " \"" + entityLiteral(code.first) + "\">\n";
    }
    return subset;
}

bool XmlReader::parse(const char* data, size_t size, const XmlCodes& codes, Handler& handler) {
    m_error.clear();
    m_errorLine = 0;
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (!parser) {
        m_error = XML_ErrorString(XML_ERROR_NO_MEMORY);
        return false;
    }
    std::string declarations = codes.declarations();
    ParseContext context;
    context.parser = parser;
    context.handler = &handler;
    context.declarations = &declarations;
    XML_SetUserData(parser, &context);
    XML_SetElementHandler(parser, onStart, onEnd);
    XML_SetCharacterDataHandler(parser, onText);
    XML_SetSkippedEntityHandler(parser, onSkippedEntity);
    XML_SetExternalEntityRefHandler(parser, onExternalEntity);
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_UNLESS_STANDALONE);
    if (!declarations.empty())
        XML_UseForeignDTD(parser, XML_TRUE);

    // expat takes int lengths: feed large texts in pieces.
    constexpr size_t kPiece = 1 << 30;
    bool ok = true;
    size_t offset = 0;
    do {
        size_t piece = size - offset < kPiece ? size - offset : kPiece;
        bool last = offset + piece == size;
        ok = XML_Parse(parser, data + offset, static_cast<int>(piece), last ? XML_TRUE : XML_FALSE) == XML_STATUS_OK;
        offset += piece;
    } while (ok && offset < size);
    if (!ok) {
        if (!context.error.empty()) {
            m_error = context.error;
            m_errorLine = context.errorLine;
        } else {
            m_error = XML_ErrorString(XML_GetErrorCode(parser));
            m_errorLine = XML_GetCurrentLineNumber(parser);
        }
    }
    XML_ParserFree(parser);
    return ok;
}

} // namespace VELD
