// One packet of the game-server protocol and its pool. On the wire a packet is a size code of
// S = 8 + payload length, the 8-byte head, then Dsize fields, each a size code n and n bytes.
// Numbers other than single bytes travel as decimal text inside fields.
#pragma once

#include <cstdint>
#include <vector>

namespace VELD {

class xbuf;

// The 8 head bytes, copied to and from the wire as they are (UsId least significant byte first).
struct strucProtoHead {
    uint8_t ApId = 0;   // service id
    uint8_t FuncId = 0; // operation id within the service
    uint8_t Fr = 0;     // carried as is; 0 in packs the runtime builds
    uint8_t Dsize = 0;  // number of fields, modulo 256
    uint32_t UsId = 0;
};
static_assert(sizeof(strucProtoHead) == 8, "the head is 8 bytes on the wire");

// A protocol packet: built field by field and serialised with toXBuf, or cut off a receive cache
// with toProtoPack and read back in field order. Writes append after the payload; reads start at
// a cursor that only setRead, resetProto and the diagnostics move back. Pooled by ProtoManager.
class ProtoPack {
public:
    // Largest size a size code carries.
    static constexpr uint32_t kMaxSize = 270549119;
    // The head's bytes: a size below it starts no packet.
    static constexpr uint32_t kHeadSize = 8;

    ProtoPack() = default;
    virtual ~ProtoPack();
    ProtoPack(const ProtoPack&) = delete;
    ProtoPack& operator=(const ProtoPack&) = delete;

    // Size code: the length of a code from its first byte (1 to 4; 0 for F0-FF, which is no code).
    static uint32_t getSizeBits(uint8_t firstByte);
    // Writes the code of v into out (4 bytes of room) and returns its length; 0 above kMaxSize.
    static uint32_t sizeToBytes(uint32_t v, uint8_t* out);
    // Decodes the code at p, of which `available` bytes exist (missing ones count as zero); stores
    // its length in codeLength and returns the size. F0-FF gives size 0 and length 0.
    static uint32_t bytesToSize(const uint8_t* p, uint32_t available, uint32_t& codeLength);

    // Building: each appends one field and counts it in Dsize; nothing when the block cannot grow.
    void writeString(const uint8_t* p, uint32_t n);
    void writeInt8(uint8_t v);
    void writeInt32(uint32_t v); // "%d" text of v as signed
    void writeDouble(double x);  // "%f" text, at most 31 characters
    void writeInt64(uint64_t v); // signed decimal text of the 64 bits
    // A field of b's first n bytes (-1: all of them); b goes back to the pool in every case.
    void writexbuf(xbuf* b, int n);

    void setApId(uint8_t v) { m_head.ApId = v; }
    void setFuncId(uint32_t v) { m_head.FuncId = static_cast<uint8_t>(v); }
    void setDsize(uint32_t v) { m_head.Dsize = static_cast<uint8_t>(v); }
    void setUsId(uint32_t v) { m_head.UsId = v; }
    uint8_t getApId() const { return m_head.ApId; }
    uint8_t getFuncId() const { return m_head.FuncId; }
    uint8_t getDsize() const { return m_head.Dsize; }
    uint32_t getUsId() const { return m_head.UsId; }
    uint32_t getLen() const { return m_length; }
    uint32_t getSize() const { return m_capacity; }
    uint8_t* getData() const { return m_block; }
    strucProtoHead* getHead() { return &m_head; }

    // Reading, in field order. At or past the payload's end a read finds the empty field.
    // The size at the cursor; the cursor moves past the size code only.
    uint32_t getFieldSize();
    // Copies min(field size, cap, bytes left) bytes and moves the cursor past the whole field.
    uint32_t readNextField(uint8_t* dst, uint32_t cap);
    // The bytes readNextField would copy, where they are in the payload (count gets how many; null
    // when none), the cursor moved the same way. Valid until the pack is written or reset.
    const uint8_t* nextField(uint32_t cap, uint32_t& count);
    uint8_t readInt8();
    int32_t readInt32(); // atoi rules; 0 for an empty field
    double readDouble(); // strtod rules; 0 for an empty field
    int64_t readInt64(); // the signed decimal text; 0 for an empty field
    // Reads the field into dst (at most cap bytes) and ends the text with a zero byte after the
    // copy when there is room; the rest of dst is left as it was.
    void readString(uint8_t* dst, uint32_t cap);
    // Appends the field's bytes (only those inside the payload) to b.
    void readxbuf(xbuf* b);
    // -1 when pos is past the payload; else moves the cursor there and returns 0.
    int setRead(uint32_t pos);

    // Cursor and length 0, block zero-filled (capacity kept), head zeroed. Only bytes written since
    // the last zero-fill are touched: the rest is zero already.
    void resetProto();

    // Capacity a pack keeps when it goes back to the pool; a larger block is cut to this size.
    static constexpr uint32_t kPoolKeep = 1u << 20;
    // What the pool does with a pack that comes back: gives back capacity above kPoolKeep, then
    // empties it as resetProto does.
    void recycle();

    // Reads every field once and logs how long that took; the cursor ends at 0.
    void traceProtoPack();
    // Prints the head and every field to standard output and hands the head line to xkLog; the
    // cursor ends at 0. The flag has no effect.
    void debugProtoPack(bool flag = false);

    // A pooled buffer holding the packet's bytes; null for a null p, or when it cannot be built
    // whole (a payload too long for the size code, a failed growth). The caller releases both.
    static xbuf* toXBuf(ProtoPack* p);
    // Cuts the first complete packet off the front of b into a pooled pack. Zero bytes, bytes
    // F0-FF and sizes too small for the head are dropped one byte at a time on the way; a run of
    // dropped bytes that starts at a size of 1 to 7 is logged once, with its offset and length.
    // Null, with the packet left in b, while fewer than its bytes are held (or 8 or fewer at all).
    static ProtoPack* toProtoPack(xbuf* b);

    static ProtoPack* create();
    static void release(ProtoPack* p);
    // The shared static pack, emptied: whoever takes it next empties it again.
    static ProtoPack* getstatic();

private:
    // Grows the block for n more bytes than the capacity, rounded up to whole KiB.
    bool _allcMem(uint32_t n);
    uint32_t bytesLeft() const { return m_cursor < m_length ? m_length - m_cursor : 0; }

    strucProtoHead m_head;
    uint8_t* m_block = nullptr;
    uint32_t m_cursor = 0;
    uint32_t m_length = 0;
    uint32_t m_capacity = 0;
    uint32_t m_dirty = 0; // bytes from the block's start that may be non-zero; the rest are zero
};

// One slot of the pack pool: a pack and whether it is handed out.
struct strucProto {
    ProtoPack pack;
    bool used = false;
};

// The process-wide pack pool, built like the buffer pool, plus one static pack outside the list.
// GL thread only.
class ProtoManager {
public:
    static ProtoPack* create();
    // Every slot holding p becomes free and is emptied; a pack not from the pool is ignored.
    static void release(ProtoPack* p);
    // Told of every pack that comes back to the pool (after it was emptied).
    static void setReturnObserver(void (*observer)(ProtoPack*));
    static ProtoPack* getstatic();
    // Deletes every slot. Packs handed out earlier must not be used afterwards.
    static void CleanUp();
};

} // namespace VELD
