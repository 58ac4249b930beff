// Runs a sequence of buffer operations decoded from the input against a plain model of the
// buffer's rules (a byte string and the capacity a buffer that moved its data on every read would
// have) and checks after every operation that length, capacity and bytes agree. A few pooled
// buffers are created and released on the way; a released one keeps at most kPoolKeep bytes of
// capacity.
#include "buffer/xbuf.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using VELD::xbuf;

void check(bool condition, const char* what) {
    if (!condition) {
        fprintf(stderr, "fuzz_xbuf: %s\n", what);
        abort();
    }
}

// The rules, written the plain way.
struct Model {
    std::string bytes;
    uint64_t capacity = 0;
    uint32_t unit = 1;

    bool grow(uint64_t n) {
        if (capacity - bytes.size() >= n)
            return true;
        const uint64_t step = uint64_t(unit ? unit : 1) * 1024;
        const uint64_t wanted = (capacity + n + step - 1) & ~(step - 1);
        if (wanted > UINT32_MAX)
            return false;
        capacity = wanted;
        return true;
    }
    void write(const uint8_t* p, uint32_t n) {
        if (p && n > 0 && grow(n))
            bytes.append(reinterpret_cast<const char*>(p), n);
    }
    bool take(uint32_t n, std::string* out) {
        if (capacity == 0 || bytes.size() < n)
            return false;
        if (out)
            *out = bytes.substr(0, n);
        bytes.erase(0, n);
        return true;
    }
};

struct Input {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    bool more() const { return pos < size; }
    uint8_t byte() { return pos < size ? data[pos++] : 0; }
    uint32_t count() { // mostly small, sometimes across a unit
        const uint8_t b = byte();
        return b < 0xF0 ? b : uint32_t(b - 0xF0) * 600;
    }
};

void agree(xbuf& b, const Model& m) {
    check(b.getLen() == m.bytes.size(), "length");
    check(b.getSize() == m.capacity, "capacity");
    std::string held(b.getLen(), '\0');
    b.copyData(reinterpret_cast<uint8_t*>(&held[0]), b.getLen());
    check(held == m.bytes, "bytes");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in{data, size};
    xbuf* pooled[3] = {xbuf::create(), xbuf::create(), xbuf::create()};
    Model models[3];
    for (xbuf* b : pooled)
        check(b && b->getLen() == 0 && b->getSize() == 0, "a buffer from a fresh pool is empty");
    std::vector<uint8_t> scratch(8192);
    while (in.more()) {
        const uint8_t op = in.byte();
        const int which = op % 3;
        xbuf& b = *pooled[which];
        Model& m = models[which];
        std::string expected;
        switch ((op / 3) % 14) {
        case 0: { // write bytes taken from the input
            const uint32_t n = std::min<uint32_t>(in.count(), uint32_t(size - in.pos));
            b.writeData(data + in.pos, n);
            m.write(data + in.pos, n);
            in.pos += n;
            break;
        }
        case 1: { // write a run of one byte, possibly large
            const uint32_t n = in.count() * 8;
            std::vector<uint8_t> run(n, in.byte());
            b.writeData(run.data(), n);
            m.write(run.data(), n);
            break;
        }
        case 2: {
            const uint32_t n = std::min<uint32_t>(in.count(), uint32_t(scratch.size()));
            memset(scratch.data(), 0xA5, n);
            b.readData(scratch.data(), n);
            if (m.take(n, &expected))
                check(!memcmp(scratch.data(), expected.data(), n), "readData bytes");
            break;
        }
        case 3: {
            const uint32_t n = std::min<uint32_t>(in.count(), uint32_t(scratch.size()));
            b.copyData(scratch.data(), n);
            if (m.capacity > 0 && m.bytes.size() >= n)
                check(!memcmp(scratch.data(), m.bytes.data(), n), "copyData bytes");
            break;
        }
        case 4: {
            const uint32_t n = in.count();
            b.destoryData(n);
            m.take(n, nullptr);
            break;
        }
        case 5: { // typed reads
            const uint8_t widths[] = {1, 2, 4, 8, 8};
            const int kind = in.byte() % 5;
            uint64_t got = 0;
            switch (kind) {
            case 0:
                got = b.readInt8();
                break;
            case 1:
                got = b.readInt16();
                break;
            case 2:
                got = b.readInt32();
                break;
            case 3:
                got = b.readInt64();
                break;
            default: {
                const double d = b.readDouble();
                memcpy(&got, &d, sizeof got);
            }
            }
            uint64_t want = 0;
            if (m.take(widths[kind], &expected))
                memcpy(&want, expected.data(), widths[kind]); // little-endian host
            check(got == want, "typed read");
            break;
        }
        case 6: { // typed writes
            uint8_t value[8];
            for (uint8_t& v : value)
                v = in.byte();
            const uint8_t widths[] = {1, 2, 4, 8, 8};
            const int kind = in.byte() % 5;
            uint64_t bits;
            memcpy(&bits, value, sizeof bits);
            switch (kind) {
            case 0:
                b.writeInt8(uint8_t(bits));
                break;
            case 1:
                b.writeInt16(uint16_t(bits));
                break;
            case 2:
                b.writeInt32(uint32_t(bits));
                break;
            case 3:
                b.writeInt64(bits);
                break;
            default: {
                double d;
                memcpy(&d, &bits, sizeof d);
                b.writeDouble(d);
            }
            }
            m.write(value, widths[kind]);
            break;
        }
        case 7: { // readString with any count, negative and above 4096 included
            const int n = int(int8_t(in.byte())) * 40;
            const int taken = n <= 0 ? 0 : std::min(n, 4096);
            memset(scratch.data(), 0xA5, scratch.size());
            b.readString(scratch.data(), n);
            if (taken > 0) {
                if (m.take(uint32_t(taken), &expected))
                    check(!memcmp(scratch.data(), expected.data(), size_t(taken)), "readString bytes");
                else
                    check(scratch[0] == 0 && scratch[size_t(taken) - 1] == 0, "readString zero-fills");
            }
            check(scratch[size_t(taken)] == 0xA5, "readString stays inside n");
            break;
        }
        case 8: { // writeString with any count
            const int n = int(int8_t(in.byte()));
            const uint32_t available = uint32_t(size - in.pos);
            const int used = std::min(n, int(available));
            b.writeString(data + in.pos, used);
            if (used > 0)
                m.write(data + in.pos, uint32_t(used));
            break;
        }
        case 9: { // hand the block out, then write part of it back into the same buffer
            uint8_t* block = b.getData();
            check(block == nullptr ? m.capacity == 0 : true, "a block exists once written");
            if (block && b.getLen() > 0) {
                check(!memcmp(block, m.bytes.data(), m.bytes.size()), "getData holds the bytes");
                const uint32_t n = std::min<uint32_t>(in.count() + 1, b.getLen());
                const std::string copy = m.bytes.substr(0, n);
                b.writeData(block, n);
                m.write(reinterpret_cast<const uint8_t*>(copy.data()), n);
            }
            break;
        }
        case 10: {
            b.resetBuf();
            m.bytes.clear();
            if (m.unit == 0)
                m.unit = 1;
            if (b.getData()) {
                for (uint32_t i = 0; i < b.getSize(); ++i)
                    check(b.getData()[i] == 0, "resetBuf zero-fills the block");
            }
            break;
        }
        case 11: { // units: small ones, and ones whose steps cannot fit in 32 bits
            const uint8_t u = in.byte();
            const uint32_t unit = u < 0xF0 ? u % 16 : (u & 1 ? 0xFFFFFFFFu : 4194304u);
            b.setUnit(unit);
            m.unit = unit;
            break;
        }
        case 12: { // back to the pool and out again: the first free slot, emptied, its capacity cut
            xbuf::release(&b);
            xbuf* again = xbuf::create();
            check(again == &b, "the released buffer is handed out again");
            m.bytes.clear();
            m.capacity = std::min<uint64_t>(m.capacity, xbuf::kPoolKeep);
            if (m.unit == 0)
                m.unit = 1;
            break;
        }
        default: { // a buffer outside the pool is left alone by release
            xbuf loose;
            loose.writeData(data, uint32_t(std::min<size_t>(size, 16)));
            xbuf::release(&loose);
            check(loose.getLen() == std::min<size_t>(size, 16), "release ignores foreign buffers");
        }
        }
        agree(b, m);
    }
    // Every input starts from an empty pool, so that a run depends on its input alone.
    VELD::XBufManager::CleanUp();
    return 0;
}
