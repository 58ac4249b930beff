#include "bridge/Charset.h"

#include <cerrno>
#include <iconv.h>

namespace VELD {

int convertCharset(const char* from, const char* to, const char* in, size_t inLen, char* out, size_t outSize) {
    if (!out || outSize == 0)
        return -1;
    out[0] = '\0';
    if (!from || !to || (!in && inLen > 0))
        return -1;
    iconv_t converter = iconv_open(to, from);
    if (converter == reinterpret_cast<iconv_t>(-1))
        return -1;
    // iconv's input pointer is not const on every platform; it only reads through it.
    char* input = const_cast<char*>(in);
    size_t inputLeft = inLen;
    char* output = out;
    size_t outputLeft = outSize - 1; // room for the terminator
    size_t converted = iconv(converter, &input, &inputLeft, &output, &outputLeft);
    bool complete = converted != static_cast<size_t>(-1);
    // Stateful encodings end with a shift sequence.
    if (complete && iconv(converter, nullptr, nullptr, &output, &outputLeft) == static_cast<size_t>(-1))
        complete = false;
    *output = '\0';
    iconv_close(converter);
    return complete ? 0 : -1;
}

int convertUtf8Substituting(const char* to, const char* in, size_t inLen, char* out, size_t outSize) {
    if (!out || outSize == 0)
        return -1;
    out[0] = '\0';
    if (!to || (!in && inLen > 0))
        return -1;
    iconv_t converter = iconv_open(to, "utf-8");
    if (converter == reinterpret_cast<iconv_t>(-1))
        return -1;
    char* input = const_cast<char*>(in); // iconv only reads through it
    size_t inputLeft = inLen;
    char* output = out;
    size_t outputLeft = outSize - 1; // room for the terminator
    int substituted = 0;
    while (inputLeft > 0) {
        if (iconv(converter, &input, &inputLeft, &output, &outputLeft) != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG || outputLeft == 0)
            break; // full: the whole characters converted so far stay
        // A character `to` lacks (EILSEQ) or one cut off at the end (EINVAL): skip the UTF-8
        // sequence it starts (one byte when it starts none) and put "?" in its place.
        const unsigned char lead = static_cast<unsigned char>(*input);
        size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        size_t skip = 1;
        while (skip < length && skip < inputLeft && (static_cast<unsigned char>(input[skip]) & 0xC0) == 0x80)
            ++skip;
        input += skip;
        inputLeft -= skip;
        *output++ = '?';
        --outputLeft;
        ++substituted;
        iconv(converter, nullptr, nullptr, nullptr, nullptr); // a fresh shift state after the skip
    }
    if (outputLeft > 0)
        iconv(converter, nullptr, nullptr, &output, &outputLeft); // a stateful set's closing shift
    *output = '\0';
    iconv_close(converter);
    return substituted;
}

} // namespace VELD
