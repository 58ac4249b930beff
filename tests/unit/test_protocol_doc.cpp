// docs/protocol.md is exact: its worked example is what ProtoPack builds (natively, and from the
// page's own script), and every size code and every field of its tables is what the client writes.
#include "ScriptTestSupport.h"
#include "buffer/ProtoPack.h"
#include "buffer/xbuf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using VELD::ProtoPack;
using VELD::xbuf;

std::vector<std::string> docLines() {
    std::ifstream in(VELD_PROTOCOL_DOC);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// "0D 0A 03" as bytes.
std::string bytesOf(const std::string& hex) {
    std::istringstream in(hex);
    std::string bytes;
    for (unsigned value; in >> std::hex >> value;)
        bytes.push_back(static_cast<char>(value));
    return bytes;
}

std::string held(const uint8_t* data, uint32_t length) {
    return std::string(reinterpret_cast<const char*>(data), length);
}

// The lines of the first fenced block after the line `after` (a heading or a comment); empty when
// there is none.
std::vector<std::string> blockAfter(const std::vector<std::string>& lines, const std::string& after) {
    std::vector<std::string> block;
    size_t i = 0;
    while (i < lines.size() && lines[i].compare(0, after.size(), after) != 0)
        ++i;
    while (i < lines.size() && lines[i].compare(0, 3, "```") != 0)
        ++i;
    for (++i; i < lines.size() && lines[i].compare(0, 3, "```") != 0; ++i)
        block.push_back(lines[i]);
    return block;
}

class ProtocolDoc : public ::testing::Test {
protected:
    void SetUp() override {
        lines = docLines();
        ASSERT_GT(lines.size(), 50u) << "cannot read " << VELD_PROTOCOL_DOC;
    }
    void TearDown() override {
        lua.reset();
        VELD::ProtoManager::CleanUp();
        VELD::XBufManager::CleanUp();
    }
    std::vector<std::string> lines;
    std::optional<test::ScriptHost> lua;
};

TEST_F(ProtocolDoc, WorkedExampleIsWhatProtoPackBuilds) {
    const std::vector<std::string> hex = blockAfter(lines, "<!-- the worked example's bytes");
    ASSERT_EQ(hex.size(), 1u);
    const std::string documented = bytesOf(hex[0]);
    ASSERT_EQ(documented.size(), 14u);

    ProtoPack* pack = ProtoPack::create();
    pack->setApId(10);
    pack->setFuncId(3);
    pack->setUsId(5);
    pack->writeInt32(7);
    pack->writeString(reinterpret_cast<const uint8_t*>("hi"), 2);
    xbuf* wire = ProtoPack::toXBuf(pack);
    ASSERT_TRUE(wire);
    EXPECT_EQ(held(wire->getData(), wire->getLen()), documented);
    ProtoPack::release(pack);

    // Read back as the page says, with the separator after it.
    wire->writeData(reinterpret_cast<const uint8_t*>("\0"), 1);
    ProtoPack* received = ProtoPack::toProtoPack(wire);
    ASSERT_TRUE(received);
    EXPECT_EQ(received->getApId(), 10u);
    EXPECT_EQ(received->getFuncId(), 3u);
    EXPECT_EQ(received->getDsize(), 2u);
    EXPECT_EQ(received->getUsId(), 5u);
    EXPECT_EQ(received->readInt32(), 7);
    uint8_t text[8] = {};
    received->readString(text, sizeof text);
    EXPECT_STREQ(reinterpret_cast<const char*>(text), "hi");
    EXPECT_EQ(wire->getLen(), 1u);
    EXPECT_EQ(ProtoPack::toProtoPack(wire), nullptr);
    ProtoPack::release(received);
    xbuf::release(wire);

    // The page's script builds the same bytes.
    std::string script;
    for (const std::string& line : blockAfter(lines, "## A worked example"))
        script += line + "\n";
    ASSERT_NE(script.find("ProtoPack:toXBuf"), std::string::npos) << script;
    lua.emplace();
    ASSERT_EQ(lua->run(script + "wired = bytes"), "");
    xbuf* scripted = lua->object<xbuf>("wired");
    ASSERT_TRUE(scripted);
    EXPECT_EQ(held(scripted->getData(), scripted->getLen()), documented);
}

TEST_F(ProtocolDoc, SizeCodesAreTheClientsOwn) {
    // | 16,511 | `BF FF` |   or   | 270,549,120 | none |
    const std::regex row(R"(^\| ([0-9,]+) \| (`([0-9A-F ]+)`|none) \|$)");
    size_t rows = 0;
    for (const std::string& line : lines) {
        std::smatch match;
        if (!std::regex_match(line, match, row))
            continue;
        ++rows;
        std::string digits = match[1];
        digits.erase(std::remove(digits.begin(), digits.end(), ','), digits.end());
        const uint32_t size = static_cast<uint32_t>(std::stoul(digits));
        const std::string documented = match[2] == "none" ? std::string() : bytesOf(match[3]);
        uint8_t code[4] = {};
        const uint32_t length = ProtoPack::sizeToBytes(size, code);
        EXPECT_EQ(held(code, length), documented) << line;
        if (length > 0) {
            uint32_t decodedLength = 0;
            EXPECT_EQ(ProtoPack::bytesToSize(code, length, decodedLength), size) << line;
            EXPECT_EQ(decodedLength, length) << line;
            EXPECT_EQ(ProtoPack::getSizeBits(code[0]), length) << line;
        }
    }
    EXPECT_GE(rows, 13u);
}

TEST_F(ProtocolDoc, FieldExamplesAreWhatTheScriptCallsWrite) {
    // | `pack:writeInt32(7)` | `01 37` |
    const std::regex row(R"(^\| `(pack:write[^`]*)` \| `([0-9A-F ]+)` \|$)");
    lua.emplace();
    size_t rows = 0;
    for (const std::string& line : lines) {
        std::smatch match;
        if (!std::regex_match(line, match, row))
            continue;
        ++rows;
        ASSERT_EQ(lua->run("pack = ProtoPack:create(); " + match[1].str()), "") << line;
        ProtoPack* pack = lua->object<ProtoPack>("pack");
        ASSERT_TRUE(pack);
        EXPECT_EQ(held(pack->getData(), pack->getLen()), bytesOf(match[2])) << line;
        EXPECT_EQ(pack->getDsize(), 1u) << line;
        lua->run("ProtoPack:release(pack)");
    }
    EXPECT_GE(rows, 13u);
}

} // namespace
