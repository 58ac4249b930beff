// Feeds arbitrary bytes to the xml module's reader, as a document and, escaped by its codes, as the
// text of an element: every document either parses with balanced elements or gives a message and
// a line, and an escaped text reads back as the same bytes.
#include "platform/xml/Xml.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void check(bool condition, const char* what) {
    if (!condition) {
        fprintf(stderr, "fuzz_xml: %s\n", what);
        abort();
    }
}

struct Recorder : VELD::XmlReader::Handler {
    int depth = 0;
    std::vector<std::string> texts;
    void startElement(const std::string& name, const std::vector<VELD::XmlReader::Attribute>&) override {
        check(!name.empty(), "an element without a name");
        ++depth;
    }
    void endElement() override { check(--depth >= 0, "more ends than starts"); }
    void text(const std::string& run) override {
        check(!run.empty(), "an empty text");
        texts.push_back(run);
    }
};

// Texts the writer cannot give back: white space at the ends (the writer turns it into references
// of its own), the private-use code points that stand for references while reading, and U+FFFE and
// U+FFFF, which XML has no way to hold.
bool writable(const std::string& text) {
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    if (text.empty() || space(text.front()) || space(text.back()))
        return false;
    return text.find("\xF4\x8F\xBC") == std::string::npos && text.find("\xEF\xBF\xBE") == std::string::npos &&
           text.find("\xEF\xBF\xBF") == std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static VELD::XmlCodes* codes = [] {
        auto* made = new VELD::XmlCodes;
        made->add("\xC2\xA9", "&copy;"); // a named entity: the reader declares it
        return made;
    }();
    const std::string input(reinterpret_cast<const char*>(data), size);
    {
        Recorder recorder;
        VELD::XmlReader reader;
        if (reader.parse(input.data(), input.size(), *codes, recorder))
            check(recorder.depth == 0, "a document that parsed with elements left open");
        else
            check(!reader.error().empty() && reader.errorLine() > 0, "a failure without a message and a line");
    }
    if (writable(input)) {
        const std::string document = "<a>" + codes->encode(input) + "</a>";
        Recorder recorder;
        VELD::XmlReader reader;
        check(reader.parse(document.data(), document.size(), *codes, recorder), "escaped text that does not parse");
        check(recorder.texts.size() == 1 && recorder.texts[0] == input, "escaped text that reads back otherwise");
    }
    return 0;
}
