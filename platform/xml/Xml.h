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

    // Adds a code, or gives characters already registered a new entity. False (and nothing
    // changes) when either text is empty.
    bool add(const std::string& decoded, const std::string& encoded);
    std::string encode(const std::string& text) const;
    // Entity declarations for the registered codes that read as named entities ("&name;"), as an
    // external DTD subset; codes whose characters cannot be declared are left out.
    std::string declarations() const;

private:
    std::vector<std::pair<std::string, std::string>> m_codes; // (decoded, encoded), in order
};

// Reads one XML document with expat. Text runs are reported without their leading and trailing
// white space, and runs that are only white space are dropped; comments, processing instructions
// and the document type are skipped. Nothing outside the given text is ever read: external
// entities are not loaded.
class XmlReader {
public:
    class Handler {
    public:
        virtual ~Handler() = default;
        // attributes: name, value, name, value, ..., null.
        virtual void startElement(const char* name, const char** attributes) = 0;
        virtual void endElement() = 0;
        virtual void text(const std::string& run) = 0;
    };

    // False when the text is not well-formed; error() and errorLine() then say why and where.
    bool parse(const char* data, size_t size, const XmlCodes& codes, Handler& handler);
    const std::string& error() const { return m_error; }
    unsigned long errorLine() const { return m_errorLine; }

private:
    std::string m_error;
    unsigned long m_errorLine = 0;
};

} // namespace VELD
