// veld-proto's framing: one line per packet, and the offset of the first byte it cannot frame.
#include "ProtoDump.h"
#include "buffer/ProtoPack.h"
#include "buffer/xbuf.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using VELD::proto_tool::dumpStream;

// The length is given because the packet holds zero bytes; built from the literal alone, the
// string would end at the first of them, after three bytes.
const std::string kWorkedExample("\x0D\x0A\x03\x00\x02\x05\x00\x00\x00\x01\x37\x02\x68\x69", 14);

class ProtoTool : public ::testing::Test {
protected:
    void TearDown() override {
        VELD::ProtoManager::CleanUp();
        VELD::XBufManager::CleanUp();
    }
    std::string dump(const std::string& bytes, VELD::proto_tool::DumpResult& result) {
        std::ostringstream out;
        result = dumpStream(bytes, out);
        return out.str();
    }
};

TEST_F(ProtoTool, PrintsEachPacketOnOneLine) {
    // The size 0B = 11 covers the head and three payload bytes. The field 01 00 holds a byte that
    // is not printable and comes out as <00>, while an empty field prints as a pair of quotes.
    const std::string binary("\x0B\x07\x01\x09\x02\x01\x00\x00\x00\x00\x01\x00", 12); // fields 00 and 01 00
    VELD::proto_tool::DumpResult result;
    // The separator puts the first packet at offset 1; its 14 bytes and another separator put the
    // second at 16. Zeros before, between and after packets do not count as unframed.
    const std::string text =
        dump(std::string(1, '\0') + kWorkedExample + std::string(1, '\0') + binary + std::string(2, '\0'), result);
    EXPECT_EQ(text, "@1 ApId 10 FuncId 3 Fr 0 Dsize 2 UsId 5 len 5: \"7\" \"hi\"\n"
                    "@16 ApId 7 FuncId 1 Fr 9 Dsize 2 UsId 1 len 3: \"\" <00>\n");
    EXPECT_TRUE(result.framed);
    EXPECT_EQ(result.packets, 2u);
}

// The size is right in each packet, so framing succeeds and only the line tells of the trouble
// inside. The fields are checked against Dsize and the payload length: 00 and 01 22 make two
// fields where Dsize says 3, hence one missing.
TEST_F(ProtoTool, SaysWhereTheFieldsDoNotHoldTogether) {
    struct Case {
        std::string packet;
        std::string line;
    } cases[] = {
        {std::string("\x0B\x01\x00\x00\x03\x00\x00\x00\x00\x00\x01\x22", 12),
         "@0 ApId 1 FuncId 0 Fr 0 Dsize 3 UsId 0 len 3: \"\" \"\\\"\" (1 fields missing)\n"},
        {std::string("\x0B\x01\x00\x00\x01\x00\x00\x00\x00\x05\x41\x42", 12),
         "@0 ApId 1 FuncId 0 Fr 0 Dsize 1 UsId 0 len 3: \"AB\" (cut: 2 of 5 bytes)\n"},
        {std::string("\x0B\x01\x00\x00\x01\x00\x00\x00\x00\xF5\x41\x42", 12),
         "@0 ApId 1 FuncId 0 Fr 0 Dsize 1 UsId 0 len 3: <no size code: f5>\n"},
        {std::string("\x0B\x01\x00\x00\x01\x00\x00\x00\x00\x00\x41\x42", 12),
         "@0 ApId 1 FuncId 0 Fr 0 Dsize 1 UsId 0 len 3: \"\" (+2 bytes after the last field)\n"},
    };
    for (const Case& c : cases) {
        VELD::proto_tool::DumpResult result;
        EXPECT_EQ(dump(c.packet, result), c.line);
        EXPECT_TRUE(result.framed);
    }
}

// The tool goes on after a bad byte, so the first case still counts 2 packets, but it keeps the
// offset where the trouble began. Separators are passed over first: an incomplete packet after 14
// bytes and one zero is reported at 15, not 14.
TEST_F(ProtoTool, ReportsTheFirstByteItCannotFrame) {
    struct Case {
        const char* what;
        std::string stream;
        size_t packets;
        size_t offset;
    } cases[] = {
        {"a stray byte between packets", kWorkedExample + "\xF3" + kWorkedExample, 2, 14},
        {"a size too small for the head", std::string(2, '\0') + "\x05" + kWorkedExample, 1, 2},
        {"an incomplete packet at the end", kWorkedExample + std::string(1, '\0') + kWorkedExample.substr(0, 10), 1,
         15},
        {"a short tail", kWorkedExample + "\x01\x02", 1, 14},
    };
    for (const Case& c : cases) {
        VELD::proto_tool::DumpResult result;
        dump(c.stream, result);
        EXPECT_FALSE(result.framed) << c.what;
        EXPECT_EQ(result.packets, c.packets) << c.what;
        EXPECT_EQ(result.firstUnframed, c.offset) << c.what;
    }
}

TEST_F(ProtoTool, SaysWhichPacketTheStreamEndsInside) {
    // A 21-byte packet (size code 14: 20 bytes follow) cut after 4 bytes, alone and after a
    // whole packet; the worked example cut inside its head; a two-byte size code cut after one.
    const std::string packet21 = std::string("\x14\x01\x02\x00\x01\x00\x00\x00\x00\x0B", 10) + "0123456789A";
    ASSERT_EQ(packet21.size(), 21u);
    struct Case {
        const char* what;
        std::string stream;
        size_t offset;
        size_t packetBytes; // 0: inside the size code
        size_t held;
    } cases[] = {
        {"a packet cut at 4", packet21.substr(0, 4), 0, 21, 4},
        {"after a whole packet and a separator", kWorkedExample + std::string(1, '\0') + packet21.substr(0, 12), 15, 21,
         12},
        {"inside the head", kWorkedExample.substr(0, 5), 0, 14, 5},
        {"inside a two-byte size code", kWorkedExample + "\x80", 14, 0, 1},
    };
    for (const Case& c : cases) {
        VELD::proto_tool::DumpResult result;
        dump(c.stream, result);
        EXPECT_FALSE(result.framed) << c.what;
        EXPECT_TRUE(result.cutPacket) << c.what;
        EXPECT_EQ(result.firstUnframed, c.offset) << c.what;
        EXPECT_EQ(result.cutPacketBytes, c.packetBytes) << c.what;
        EXPECT_EQ(result.cutPacketHeld, c.held) << c.what;
    }
    // A stray byte and a size too small for the head are no packets at all.
    for (const std::string& stream : {kWorkedExample + "\xF3", kWorkedExample + "\x05\x01"}) {
        VELD::proto_tool::DumpResult result;
        dump(stream, result);
        EXPECT_FALSE(result.framed);
        EXPECT_FALSE(result.cutPacket);
    }
}

} // namespace
