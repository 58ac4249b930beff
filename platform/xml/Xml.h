// The core of the script module `xml`: an expat reader that reports elements and text runs, and
// the table of codes between characters and XML entities used when writing and reading.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace VELD {

// Codes between characters and entities: the five standard ones first, then those that scripts
// register. Writing replaces every occurrence of a code's characters by its entity (the longest
// code first where several fit, in one pass, so entities are never encoded twice); reading
// decodes the standard entities, character references and registered named entities.
class XmlCodes {
public:
    XmlCodes();

    // Adds a code. False (and nothing changes) when either text is empty or when either is already
    // one of the codes' characters or entities.
    bool add(const std::string& decoded, const std::string& encoded);
    // The text with every code applied, and with each control character that XML cannot hold as it
    // is written as a character reference (&#N;). An attribute value also gets its tabs and line
    // ends as references, which attribute reading would turn into spaces; text gets its carriage
    // returns so, which reading would turn into line feeds. Other bytes, UTF-8 or not, stay.
    std::string encode(const std::string& text, bool attribute = false) const;
    // Whether a registered code reads as a named entity ("&name;") that needs a declaration.
    bool hasNamedEntities() const;
    // Entity declarations for the registered codes that read as named entities, as an external
    // DTD subset for a document read as UTF-8 or (bytes) byte by byte; codes whose characters
    // cannot be declared are left out.
    std::string declarations(bool bytes = false) const;

private:
    std::vector<std::pair<std::string, std::string>> m_codes; // (decoded, encoded), in order
};

// Whether every byte sequence of text is well-formed UTF-8.
bool isUtf8(const std::string& text);

// Reads one XML document with expat. Text runs are reported without the white space written at
// their ends (white space given as a character reference is kept), and runs that hold nothing else
// are dropped; a CDATA section (with the sections directly after it) is one run of its own,
// reported as it is. Comments, processing instructions
// and the document type are skipped. Nothing outside the given text is ever read: external
// entities are not loaded.
//
// Encodings: UTF-8 and UTF-16 documents, and those in the other encodings expat knows, are read as
// expat decodes them (names and texts in UTF-8). A document that declares an encoding expat does
// not know (GB2312, GBK, Big5, ...), or declares none and is not UTF-8, has its bytes passed
// through as they are: names and texts hold the document's own bytes. Character references to
// control characters (&#1;, which XML 1.0 does not allow) give those characters, so that what the
// writer escapes reads back.
class XmlReader {
public:
    struct Attribute {
        std::string name, value;
    };
    class Handler {
    public:
        virtual ~Handler() = default;
        virtual void startElement(const std::string& name, const std::vector<Attribute>& attributes) = 0;
        virtual void endElement() = 0;
        virtual void text(const std::string& run) = 0;
    };

    // Limits on the expansion of entities declared in the document, set on every parser: the
    // output may grow to this many times the input once it passes the threshold in bytes.
    static constexpr float kMaxAmplification = 100.0f;
    static constexpr unsigned long long kAmplificationThreshold = 4ull << 20;

    // False when the text is not well-formed; error() and errorLine() then say why and where.
    bool parse(const char* data, size_t size, const XmlCodes& codes, Handler& handler);
    const std::string& error() const { return m_error; }
    unsigned long errorLine() const { return m_errorLine; }

private:
    std::string m_error;
    unsigned long m_errorLine = 0;
};

} // namespace VELD
