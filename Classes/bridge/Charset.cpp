#include "bridge/Charset.h"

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

} // namespace VELD
