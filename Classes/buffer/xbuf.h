// The runtime's container for binary data: a growable heap byte array used first-in first-out.
// Writes append at the end; reads take bytes off the front and remove them. Multi-byte values are
// little-endian; strings are raw bytes whose length the caller gives.
#pragma once

#include <cstdint>
#include <vector>

namespace VELD {

// A growable FIFO byte buffer. Scripts get pooled ones with create() and give them back with
// release(); sessions embed their caches directly. No lock: its owner serialises access.
//
// Consumed bytes are dropped by advancing a front offset, not by moving the rest of the data, so
// cutting K pieces off N held bytes costs O(N) in all. The held bytes are moved back to the start
// of the block only when a write finds no room behind them, or when getData() hands them out as
// one block. Length, capacity and the growth rule are exactly those of a buffer that moved its
// data on every read.
class xbuf {
public:
    xbuf() = default;
    ~xbuf();

    // Told of every buffer's destruction, so that the script binding can forget its handle on it
    // (a session's caches die with the session while a script may still hold them).
    using DestructionObserver = void (*)(xbuf*);
    static void setDestructionObserver(DestructionObserver observer) { s_destructionObserver = observer; }
    xbuf(const xbuf&) = delete;
    xbuf& operator=(const xbuf&) = delete;

    // Appends n bytes; nothing for a null src, n = 0, or when the growth fails.
    void writeData(const uint8_t* src, uint32_t n);
    // Copies the first n bytes to dst and removes them; nothing unless n bytes are held.
    void readData(uint8_t* dst, uint32_t n);
    // Copies the first n bytes to dst without removing them; same guard as readData.
    void copyData(uint8_t* dst, uint32_t n) const;
    // Removes the first n bytes; nothing unless n bytes are held.
    void destoryData(uint32_t n);

    // Each reads a zeroed value: 0, and nothing consumed, when fewer bytes are held.
    uint8_t readInt8();
    uint16_t readInt16();
    uint32_t readInt32();
    uint64_t readInt64();
    double readDouble();
    void writeInt8(uint8_t v);
    void writeInt16(uint16_t v);
    void writeInt32(uint32_t v);
    void writeInt64(uint64_t v);
    void writeDouble(double v);

    // Zero-fills n bytes of dst (n is taken into 0..4096), then reads n bytes into it.
    void readString(uint8_t* dst, int n);
    // Appends n bytes of src; nothing for n <= 0.
    void writeString(const uint8_t* src, int n);

    uint32_t getLen() const { return m_length; }
    uint32_t getSize() const { return m_capacity; }
    // The held bytes, moved to the start of the block first; null while there is no block.
    uint8_t* getData();

    // The growth step in KiB; 0 counts as 1.
    void setUnit(uint32_t kib) { m_unit = kib; }
    // Empties the buffer and zero-fills the whole block; capacity and unit stay. Only bytes written
    // since the last zero-fill are touched: the rest is zero already.
    void resetBuf();

    // Capacity a buffer keeps when it goes back to the pool; a larger block is cut to this size.
    static constexpr uint32_t kPoolKeep = 1u << 20;
    // What the pool does with a buffer that comes back: gives back capacity above kPoolKeep, then
    // empties it as resetBuf does.
    void recycle();

    // A pooled buffer, emptied; null only when no slot can be allocated.
    static xbuf* create();
    // Gives a pooled buffer back (it keeps at most kPoolKeep bytes of capacity); buffers not from
    // the pool are left alone.
    static void release(xbuf* b);

private:
    // Makes room for n more bytes behind the held ones; false when that cannot be done.
    bool _reserve(uint32_t n);
    // Grows the block for n more bytes than the capacity (the rounding rule of writeData).
    bool _allocMem(uint32_t n);
    void _compact();
    // Reads or appends a little-endian value of 1 to 8 bytes.
    uint64_t _readLittleEndian(int width);
    void _writeLittleEndian(int width, uint64_t v);
    const uint8_t* front() const { return m_block + m_front; }

    uint32_t m_capacity = 0;
    uint32_t m_length = 0;
    uint8_t* m_block = nullptr;
    uint32_t m_unit = 1;
    uint32_t m_front = 0; // offset of the first held byte in the block
    uint32_t m_dirty = 0; // bytes from the block's start that may be non-zero; the rest are zero
    static DestructionObserver s_destructionObserver;
};

// One slot of the buffer pool: a buffer and whether it is handed out.
struct strucXBuf {
    xbuf buf;
    bool used = false;
};

// The process-wide buffer pool. GL thread only, like everything that hands buffers to scripts.
// Slots are reused first-free-first in creation order and freed only by CleanUp at shutdown.
class XBufManager {
public:
    static strucXBuf* create();
    // Marks the slot of b free and empties it; a buffer not in the pool is ignored.
    static void release(xbuf* b);
    // Told of every buffer that comes back to the pool (after it was emptied).
    static void setReturnObserver(void (*observer)(xbuf*));
    // Frees every slot. Buffers handed out earlier must not be used afterwards.
    static void CleanUp();
};

} // namespace VELD
