// veld-imgcompare: compares a PNG with a reference PNG pixel by pixel.
//
//   veld-imgcompare [--tolerance T] [--max-differing N] [--diff FILE] REFERENCE ACTUAL
//
// A pixel differs when one of its channels (RGBA) is more than T apart (default 0). The images
// match when they have the same size and at most N pixels differ (default 0). On a mismatch the
// difference image (when asked for) shows differing pixels in red, brighter the larger the
// difference, over a faded grey copy of the reference. One line of verdict on standard output;
// exit status 0 for a match, 1 for a mismatch, 2 for a bad command line or an unreadable file.
#include "engine/gl/PngFile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

[[noreturn]] void usage(const std::string& why) {
    fprintf(stderr,
            "veld-imgcompare: %s\nusage: veld-imgcompare [--tolerance T] [--max-differing N] [--diff FILE] "
            "REFERENCE ACTUAL\n",
            why.c_str());
    exit(2);
}

long number(const char* text, const char* option) {
    char* end = nullptr;
    long value = strtol(text, &end, 10);
    if (end == text || *end || value < 0)
        usage(std::string("bad value for ") + option + ": " + text);
    return value;
}

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
};

Picture load(const std::string& path) {
    Picture picture;
    std::string error;
    if (!engine::gl::readPngRgba(path, picture.width, picture.height, picture.rgba, error)) {
        fprintf(stderr, "veld-imgcompare: cannot read %s: %s\n", path.c_str(), error.c_str());
        exit(2);
    }
    return picture;
}

} // namespace

int main(int argc, char** argv) {
    long tolerance = 0, maxDiffering = 0;
    std::string diffFile;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&]() -> const char* {
            if (i + 1 >= argc)
                usage("missing value for " + arg);
            return argv[++i];
        };
        if (arg == "--tolerance")
            tolerance = number(value(), "--tolerance");
        else if (arg == "--max-differing")
            maxDiffering = number(value(), "--max-differing");
        else if (arg == "--diff")
            diffFile = value();
        else if (arg.size() > 1 && arg[0] == '-')
            usage("unknown option " + arg);
        else
            files.push_back(arg);
    }
    if (files.size() != 2)
        usage("want a REFERENCE and an ACTUAL file");
    Picture reference = load(files[0]), actual = load(files[1]);
    if (reference.width != actual.width || reference.height != actual.height) {
        printf("MISMATCH: %s is %d x %d, %s is %d x %d\n", files[0].c_str(), reference.width, reference.height,
               files[1].c_str(), actual.width, actual.height);
        return 1;
    }

    long differing = 0;
    int largest = 0, largestX = 0, largestY = 0;
    std::vector<uint8_t> diff(reference.rgba.size());
    for (size_t pixel = 0; pixel < reference.rgba.size() / 4; ++pixel) {
        const uint8_t* r = &reference.rgba[pixel * 4];
        const uint8_t* a = &actual.rgba[pixel * 4];
        int difference = 0;
        for (int c = 0; c < 4; ++c)
            difference = std::max(difference, std::abs(int(r[c]) - int(a[c])));
        uint8_t* out = &diff[pixel * 4];
        if (difference > tolerance) {
            ++differing;
            out[0] = uint8_t(128 + difference / 2), out[1] = 0, out[2] = 0;
        } else {
            uint8_t grey = uint8_t((r[0] + r[1] + r[2]) / 12 + 160);
            out[0] = out[1] = out[2] = grey;
        }
        out[3] = 255;
        if (difference > largest) {
            largest = difference;
            largestX = int(pixel % size_t(reference.width));
            largestY = int(pixel / size_t(reference.width));
        }
    }
    long total = long(reference.width) * reference.height;
    if (differing <= maxDiffering) {
        printf("match: %ld of %ld pixels differ by more than %ld (at most %ld may); largest difference %d\n", differing,
               total, tolerance, maxDiffering, largest);
        return 0;
    }
    printf("MISMATCH: %ld of %ld pixels differ by more than %ld (at most %ld may); largest difference %d at (%d, %d) "
           "from the top-left",
           differing, total, tolerance, maxDiffering, largest, largestX, largestY);
    if (!diffFile.empty()) {
        std::string error;
        if (engine::gl::writePng(diffFile, reference.width, reference.height, 4, diff.data(), false, error))
            printf("; difference image: %s", diffFile.c_str());
        else
            printf("; the difference image was not written (%s)", error.c_str());
    }
    printf("\n");
    return 1;
}
