#include "platform/xml/Xml.h"

#include <expat.h>

#include <cstdio>
#include <cstring>

namespace VELD {

namespace {

// Character references to the characters up to the space (controls, tab, line ends, space) stand
// for these code points (private use, plane 16) while expat reads the document, and become the
// characters again in what is reported: XML 1.0 allows no reference to a control character, and
// white space given as a reference is content, which trimming must not take.
constexpr unsigned kMarker = 0x10FF00;
constexpr unsigned kMarked = 0x21; // characters 0 to 0x20 have markers

bool isXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isNameStart(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':';
}

bool isNameChar(unsigned char c) {
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// A control character that XML 1.0 holds neither as it is nor as a reference.
bool isForbiddenControl(unsigned c) {
    return c < 0x20 && c != '\t' && c != '\n' && c != '\r';
}

// The code point of the UTF-8 sequence at p (its byte count in *length), or -1 when the bytes
// there are not well-formed UTF-8.
long decodeUtf8(const unsigned char* p, const unsigned char* end, int* length) {
    unsigned c = *p;
    int more = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    if (more < 0 || end - p <= more)
        return -1;
    unsigned code = more == 0 ? c : c & (0x3F >> more);
    for (int i = 1; i <= more; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return -1;
        code = (code << 6) | (p[i] & 0x3F);
    }
    static const unsigned kSmallest[] = {0, 0x80, 0x800, 0x10000};
    if (code < kSmallest[more] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return -1;
    *length = more + 1;
    return static_cast<long>(code);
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

// Characters that XML allows (no control characters but tab, LF and CR); in bytes mode any byte
// above 0x7F counts as one character, else the text must be well-formed UTF-8.
bool isXmlText(const std::string& text, bool bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* end = p + text.size();
    while (p < end) {
        int length = 1;
        long code = bytes || *p < 0x80 ? *p : decodeUtf8(p, end, &length);
        if (code < 0 || isForbiddenControl(static_cast<unsigned>(code)) || code == 0xFFFE || code == 0xFFFF)
            return false;
        p += length;
    }
    return true;
}

// An entity literal for text: markup characters are written as "&#38;#N;", which the literal
// turns into the character reference "&#N;", so that the replacement text reads as plain text. In
// bytes mode every byte above 0x7F is a character reference of its own, which reading in that
// mode gives back as the byte.
std::string entityLiteral(const std::string& text, bool bytes) {
    std::string literal;
    for (char c : text) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (c == '&' || c == '<' || c == '>' || c == '"' || c == '\'' || c == '%')
            literal += "&#38;#" + std::to_string(static_cast<int>(c)) + ";";
        else if (bytes && byte >= 0x80)
            literal += "&#" + std::to_string(byte) + ";";
        else
            literal += c;
    }
    return literal;
}

// The encoding named by the document's XML declaration, or empty when there is none.
std::string declaredEncoding(const char* data, size_t size) {
    std::string head(data, size < 512 ? size : 512);
    if (head.compare(0, 3, "\xEF\xBB\xBF") == 0)
        head.erase(0, 3);
    if (head.compare(0, 5, "<?xml") != 0 || head.size() < 6 || !isXmlSpace(head[5]))
        return "";
    const size_t close = head.find("?>");
    const size_t at = head.find("encoding", 5);
    if (close == std::string::npos || at == std::string::npos || at > close)
        return "";
    size_t i = at + 8;
    while (i < close && isXmlSpace(head[i]))
        ++i;
    if (i >= close || head[i] != '=')
        return "";
    ++i;
    while (i < close && isXmlSpace(head[i]))
        ++i;
    if (i >= close || (head[i] != '"' && head[i] != '\''))
        return "";
    const size_t end = head.find(head[i], i + 1);
    return end < close ? head.substr(i + 1, end - i - 1) : "";
}

bool startsWithUtf16Mark(const char* data, size_t size) {
    return size >= 2 && ((data[0] == '\xFE' && data[1] == '\xFF') || (data[0] == '\xFF' && data[1] == '\xFE'));
}

// Copies the document into out with every character reference to a character below 0x21 replaced
// by one to its marker; comments, CDATA sections and processing instructions are copied as they
// are. False (out untouched) when there is no such reference.
bool markLowReferences(const char* data, size_t size, std::string& out) {
    const char* end = data + size;
    const char* copied = data; // everything before it is in out already
    bool marked = false;
    auto skipTo = [end](const char* from, const char* terminator) {
        const size_t length = strlen(terminator);
        for (const char* p = from; p + length <= end; ++p)
            if (memcmp(p, terminator, length) == 0)
                return p + length;
        return end;
    };
    auto startsWith = [end](const char* p, const char* text) {
        const size_t length = strlen(text);
        return static_cast<size_t>(end - p) >= length && memcmp(p, text, length) == 0;
    };
    for (const char* p = data; p < end;) {
        if (*p == '<') {
            if (startsWith(p, "<!--"))
                p = skipTo(p + 4, "-->");
            else if (startsWith(p, "<![CDATA["))
                p = skipTo(p + 9, "]]>");
            else if (startsWith(p, "<?"))
                p = skipTo(p + 2, "?>");
            else
                ++p;
            continue;
        }
        if (*p != '&' || !startsWith(p, "&#")) {
            ++p;
            continue;
        }
        const char* q = p + 2;
        const bool hex = q < end && *q == 'x';
        if (hex)
            ++q;
        unsigned long value = 0;
        const char* digits = q;
        while (
            q < end && q - digits < 8 &&
            (hex ? (*q >= '0' && *q <= '9') || ((*q | 0x20) >= 'a' && (*q | 0x20) <= 'f') : *q >= '0' && *q <= '9')) {
            const unsigned digit =
                *q <= '9' ? static_cast<unsigned>(*q - '0') : static_cast<unsigned>((*q | 0x20) - 'a' + 10);
            value = value * (hex ? 16 : 10) + digit;
            ++q;
        }
        if (q == digits || q >= end || *q != ';' || value >= kMarked) {
            p = q;
            continue;
        }
        if (!marked)
            out.reserve(size + 64);
        out.append(copied, p);
        char reference[16];
        snprintf(reference, sizeof reference, "&#x%X;", kMarker + static_cast<unsigned>(value));
        out += reference;
        copied = p = q + 1;
        marked = true;
    }
    if (marked)
        out.append(copied, end);
    return marked;
}

// The state of one parse, reached from expat's callbacks.
struct ParseContext {
    XML_Parser parser = nullptr;
    XmlReader::Handler* handler = nullptr;
    const XmlCodes* codes = nullptr;
    bool bytes = false;     // the document's bytes pass through (an encoding expat does not know)
    bool markers = false;   // characters given by reference stand as markers
    std::string pending;    // character data since the last tag
    std::string cdata;      // the CDATA run being read
    bool inCdata = false;   // inside a CDATA section
    bool cdataOpen = false; // a CDATA run not yet reported (more sections may follow at once)
    std::string error;      // set by a callback that stops the parse
    unsigned long errorLine = 0;

    // What expat reports, as the document's own characters: markers become their characters again,
    // and in bytes mode each character below 0x100 becomes its byte.
    std::string restore(const char* s, size_t n) const {
        if (!bytes && !markers)
            return std::string(s, n);
        std::string out;
        out.reserve(n);
        const auto* p = reinterpret_cast<const unsigned char*>(s);
        const unsigned char* end = p + n;
        while (p < end) {
            int length = 1;
            long code = *p < 0x80 ? *p : decodeUtf8(p, end, &length);
            if (markers && code >= static_cast<long>(kMarker) && code < static_cast<long>(kMarker + kMarked))
                out += static_cast<char>(code - kMarker);
            else if (bytes && code >= 0x80 && code < 0x100)
                out += static_cast<char>(code);
            else
                out.append(reinterpret_cast<const char*>(p), static_cast<size_t>(length));
            p += length;
        }
        return out;
    }
    void flushText() {
        size_t first = 0, last = pending.size();
        while (first < last && isXmlSpace(pending[first]))
            ++first;
        while (last > first && isXmlSpace(pending[last - 1]))
            --last;
        if (first < last)
            handler->text(restore(pending.data() + first, last - first));
        pending.clear();
    }
    void flushCdata() {
        if (cdataOpen && !cdata.empty())
            handler->text(restore(cdata.data(), cdata.size()));
        cdata.clear();
        cdataOpen = false;
    }
};

void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto* context = static_cast<ParseContext*>(data);
    context->flushCdata();
    context->flushText();
    std::vector<XmlReader::Attribute> restored;
    for (const XML_Char** a = attributes; a[0] && a[1]; a += 2)
        restored.push_back({context->restore(a[0], strlen(a[0])), context->restore(a[1], strlen(a[1]))});
    context->handler->startElement(context->restore(name, strlen(name)), restored);
}

void XMLCALL onEnd(void* data, const XML_Char*) {
    auto* context = static_cast<ParseContext*>(data);
    context->flushCdata();
    context->flushText();
    context->handler->endElement();
}

void XMLCALL onText(void* data, const XML_Char* text, int length) {
    auto* context = static_cast<ParseContext*>(data);
    if (context->inCdata) {
        context->cdata.append(text, static_cast<size_t>(length));
        return;
    }
    context->flushCdata();
    context->pending.append(text, static_cast<size_t>(length));
}

// Sections that follow each other directly make one run, so that a writer can split a text at
// "]]>" over two sections.
void XMLCALL onCdataStart(void* data) {
    auto* context = static_cast<ParseContext*>(data);
    context->flushText();
    context->inCdata = true;
    context->cdataOpen = true;
}

void XMLCALL onCdataEnd(void* data) {
    static_cast<ParseContext*>(data)->inCdata = false;
}

// Encodings expat does not know are read byte by byte: each byte is the character of that number,
// and restore() turns it back into the byte.
int XMLCALL onUnknownEncoding(void* data, const XML_Char*, XML_Encoding* info) {
    for (int i = 0; i < 256; ++i)
        info->map[i] = i;
    info->data = nullptr;
    info->convert = nullptr;
    info->release = nullptr;
    static_cast<ParseContext*>(data)->bytes = true;
    return XML_STATUS_OK;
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
    // The subset that declares the registered entities, in the form the document is read in.
    auto* parse = static_cast<ParseContext*>(XML_GetUserData(parser));
    XML_Parser subset = XML_ExternalEntityParserCreate(parser, nullptr, nullptr);
    if (!subset)
        return XML_STATUS_ERROR;
    const std::string text = parse->codes->declarations(parse->bytes);
    XML_Status status = XML_Parse(subset, text.data(), static_cast<int>(text.size()), XML_TRUE);
    XML_ParserFree(subset);
    return status;
}

} // namespace

bool isUtf8(const std::string& text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* end = p + text.size();
    while (p < end) {
        int length = 1;
        if (*p >= 0x80 && decodeUtf8(p, end, &length) < 0)
            return false;
        p += length;
    }
    return true;
}

XmlCodes::XmlCodes() : m_codes{{"&", "&amp;"}, {"<", "&lt;"}, {">", "&gt;"}, {"\"", "&quot;"}, {"'", "&apos;"}} {}

bool XmlCodes::add(const std::string& decoded, const std::string& encoded) {
    if (decoded.empty() || encoded.empty())
        return false;
    for (const auto& code : m_codes)
        if (code.first == decoded || code.second == encoded || code.first == encoded || code.second == decoded)
            return false;
    m_codes.emplace_back(decoded, encoded);
    return true;
}

std::string XmlCodes::encode(const std::string& text, bool attribute) const {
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
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(text[i++]);
        if (isForbiddenControl(c) || c == '\r' || (attribute && (c == '\t' || c == '\n')))
            out += "&#" + std::to_string(c) + ";";
        else
            out += static_cast<char>(c);
    }
    return out;
}

bool XmlCodes::hasNamedEntities() const {
    for (const auto& code : m_codes) {
        std::string name = entityName(code.second);
        if (!name.empty() && !isPredefined(name))
            return true;
    }
    return false;
}

std::string XmlCodes::declarations(bool bytes) const {
    std::string subset;
    for (const auto& code : m_codes) {
        std::string name = entityName(code.second);
        if (name.empty() || isPredefined(name) || !isXmlText(code.first, bytes))
            continue;
        subset += "<!ENTITY " + name + " \"" + entityLiteral(code.first, bytes) + "\">\n";
    }
    return subset;
}

bool XmlReader::parse(const char* data, size_t size, const XmlCodes& codes, Handler& handler) {
    m_error.clear();
    m_errorLine = 0;
    ParseContext context;
    std::string marked;
    if (markLowReferences(data, size, marked)) {
        data = marked.data();
        size = marked.size();
        context.markers = true;
    }
    // A document in no declared encoding that is not UTF-8 is read byte by byte as well: the name
    // given here is one expat does not know, so the unknown-encoding handler takes it.
    const bool undeclaredBytes =
        declaredEncoding(data, size).empty() && !startsWithUtf16Mark(data, size) && !isUtf8(std::string(data, size));
    XML_Parser parser = XML_ParserCreate(undeclaredBytes ? "x-veld-bytes" : nullptr);
    if (!parser) {
        m_error = XML_ErrorString(XML_ERROR_NO_MEMORY);
        return false;
    }
    context.parser = parser;
    context.handler = &handler;
    context.codes = &codes;
    XML_SetUserData(parser, &context);
    XML_SetBillionLaughsAttackProtectionMaximumAmplification(parser, kMaxAmplification);
    XML_SetBillionLaughsAttackProtectionActivationThreshold(parser, kAmplificationThreshold);
    XML_SetUnknownEncodingHandler(parser, onUnknownEncoding, &context);
    XML_SetElementHandler(parser, onStart, onEnd);
    XML_SetCharacterDataHandler(parser, onText);
    XML_SetCdataSectionHandler(parser, onCdataStart, onCdataEnd);
    XML_SetSkippedEntityHandler(parser, onSkippedEntity);
    XML_SetExternalEntityRefHandler(parser, onExternalEntity);
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_UNLESS_STANDALONE);
    if (codes.hasNamedEntities())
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
