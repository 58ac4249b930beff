// veld-proto: prints the packets of a game-server byte stream, one line each.
//   veld-proto [FILE]     reads FILE, or standard input when FILE is absent or "-"
// Exit status 0 when every byte was framed, 1 (naming the offset) when some byte could not be,
// 2 for a usage or read error.
#include "ProtoDump.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

namespace {

bool readAll(std::istream& in, std::string& bytes) {
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 2 || (argc == 2 && (!strcmp(argv[1], "-h") || !strcmp(argv[1], "--help")))) {
        fprintf(stderr, "usage: veld-proto [FILE]   (standard input when FILE is absent or \"-\")\n");
        return 2;
    }
    std::string bytes;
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
    if (!result.framed) {
        fprintf(stderr, "veld-proto: cannot frame the byte at offset %zu\n", result.firstUnframed);
        return 1;
    }
    return 0;
}
