// veld-proto: prints the packets of a game-server byte stream, one line each.
//   veld-proto [FILE]     reads FILE, or standard input when FILE is absent or "-"
// Exit status 0 when every byte was framed, 1 (naming the offset, or the packet the stream ends
// inside) when some byte could not be, 2 for a usage or read error.
#include "ConsoleOutput.h"
#include "ProtoDump.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

constexpr const char* kUsage = "usage: veld-proto [FILE]   (standard input when FILE is absent or \"-\")\n";

constexpr const char* kHelp =
    "Prints the packets of a game-server byte stream (a capture of what a session sent or\n"
    "received), one line per packet:\n"
    "  @OFFSET ApId A FuncId F Fr R Dsize D UsId U len N: FIELD FIELD ...\n"
    "OFFSET is where the packet starts in the stream, the next five are its head, N is the length\n"
    "of its payload, and each FIELD is one length-prefixed field:\n"
    "  \"text\"            every byte printable ASCII (\\\" and \\\\ escaped)\n"
    "  <0a ff ...>        anything else, as hex bytes\n"
    "What does not hold together is said where it happens:\n"
    "  (N fields missing)         the head announces more fields than the payload holds\n"
    "  <no size code: XX>         the byte where a field should start is no size code; the\n"
    "                             game's reads of this and later fields give empty fields\n"
    "  (cut: P of S bytes)        the last field is shorter than its size code says\n"
    "  (+N bytes after the last field)  payload bytes that no field of the head covers\n"
    "Zero bytes between packets are separators. Exit status 0 when every byte was framed, 1\n"
    "when some byte could not be (its offset is named, or the packet the stream ends inside),\n"
    "2 for a usage or read error.\n"
    "  --help      this text\n"
    "  --version   the version\n";

// The iterators take raw characters, so spaces and line ends stay in the data, which formatted
// reading with >> would drop. Earlier content of bytes is replaced.
bool readAll(std::istream& in, std::string& bytes) {
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

} // namespace

int main(int argc, char** argv) {
    veld_tools::makeOutputFollowable();
    if (argc == 2 && (!strcmp(argv[1], "-h") || !strcmp(argv[1], "--help"))) {
        printf("%s\n%s", kUsage, kHelp);
        return 0;
    }
    if (argc == 2 && !strcmp(argv[1], "--version")) {
        printf("veld-proto %s\n", VELD_VERSION);
        return 0;
    }
    if (argc > 2 || (argc == 2 && argv[1][0] == '-' && argv[1][1] != 0)) {
        fprintf(stderr, "%s", kUsage);
        return 2;
    }
    std::string bytes;
    if (argc == 1 && isatty(STDIN_FILENO)) {
        // Nothing is piped in: a person typed the bare command.
        fprintf(stderr, "%sTry veld-proto --help for what the lines mean.\n", kUsage);
        return 2;
    }
    if (argc == 1 || !strcmp(argv[1], "-")) {
        if (!readAll(std::cin, bytes)) {
            fprintf(stderr, "veld-proto: cannot read standard input\n");
            return 2;
        }
    } else {
        std::ifstream file(argv[1], std::ios::binary);
        if (!file || !readAll(file, bytes)) {
            fprintf(stderr, "veld-proto: cannot read %s\n", argv[1]);
            return 2;
        }
    }
    if (bytes.size() > UINT32_MAX) {
        fprintf(stderr, "veld-proto: streams above 4 GiB are not supported\n");
        return 2;
    }
    VELD::proto_tool::DumpResult result = VELD::proto_tool::dumpStream(bytes, std::cout);
    std::cout.flush();
    if (result.cutPacket && result.cutPacketBytes == 0) {
        fprintf(stderr, "veld-proto: the stream ends inside the size code of a packet at offset %zu\n",
                result.firstUnframed);
        return 1;
    }
    if (result.cutPacket) {
        fprintf(stderr,
                "veld-proto: the stream ends inside a packet of %zu bytes at offset %zu (%zu of them are there)\n",
                result.cutPacketBytes, result.firstUnframed, result.cutPacketHeld);
        return 1;
    }
    if (!result.framed) {
        fprintf(stderr, "veld-proto: cannot frame the byte at offset %zu\n", result.firstUnframed);
        return 1;
    }
    return 0;
}
