#include "buffer/xbuf.h"

#include "buffer/SlotPool.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace VELD {

namespace {

constexpr int kMaxStringRead = 4096;

uint64_t decodeLittleEndian(const uint8_t* bytes, int width) {
    // Starts at the most significant byte: 34 12 gives 0x12, then 0x1234.
    uint64_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | bytes[i];
    return value;
}

void encodeLittleEndian(uint8_t* bytes, int width, uint64_t value) {
    for (int i = 0; i < width; ++i, value >>= 8)
        bytes[i] = static_cast<uint8_t>(value);
}

} // namespace

xbuf::DestructionObserver xbuf::s_destructionObserver = nullptr;

xbuf::~xbuf() {
    if (s_destructionObserver)
        s_destructionObserver(this);
    free(m_block);
}

void xbuf::_compact() {
    if (m_front == 0)
        return;
    memmove(m_block, m_block + m_front, m_length);
    m_front = 0;
}

bool xbuf::_allocMem(uint32_t n) {
    // Rounded from the capacity, not the length, with the unit's mask: at least capacity + n. The
    // held bytes then move to the block's start, so that the room is behind them.
    if (!growBlock(m_block, m_capacity, m_dirty, n, static_cast<uint64_t>(m_unit ? m_unit : 1) * 1024))
        return false;
    _compact();
    return true;
}

bool xbuf::_reserve(uint32_t n) {
    if (m_capacity - m_front - m_length >= n)
        return true;
    // Consumed bytes in front count as room too: with capacity 1024, front 1000 and length 20, a
    // write of 100 finds 4 bytes behind but 1004 in all, so moving is enough.
    if (m_capacity - m_length >= n) {
        _compact();
        return true;
    }
    return _allocMem(n);
}

void xbuf::writeData(const uint8_t* src, uint32_t n) {
    if (!src || n == 0)
        return;
    const uintptr_t from = reinterpret_cast<uintptr_t>(src);
    const uintptr_t block = reinterpret_cast<uintptr_t>(m_block);
    if (m_block && from >= block && from < block + m_capacity) {
        // Making room may move or free the block the bytes come from.
        std::vector<uint8_t> staged(src, src + n);
        // The copy lies outside the block, so this call recurses only once.
        writeData(staged.data(), n);
        return;
    }
    if (!_reserve(n))
        return;
    memcpy(m_block + m_front + m_length, src, n);
    m_length += n;
    m_dirty = std::max(m_dirty, m_front + m_length);
}

void xbuf::copyData(uint8_t* dst, uint32_t n) const {
    if (!m_block || !dst || m_length < n)
        return;
    memcpy(dst, front(), n);
}

void xbuf::readData(uint8_t* dst, uint32_t n) {
    if (!m_block || !dst || m_length < n)
        return;
    memcpy(dst, front(), n);
    destoryData(n);
}

void xbuf::destoryData(uint32_t n) {
    if (!m_block || m_length < n)
        return;
    m_length -= n;
    // An emptied buffer starts again at the block's beginning, which spares a later move.
    m_front = m_length == 0 ? 0 : m_front + n;
}

uint8_t xbuf::readInt8() {
    return static_cast<uint8_t>(_readLittleEndian(1));
}

uint16_t xbuf::readInt16() {
    return static_cast<uint16_t>(_readLittleEndian(2));
}

uint32_t xbuf::readInt32() {
    return static_cast<uint32_t>(_readLittleEndian(4));
}

uint64_t xbuf::readInt64() {
    return _readLittleEndian(8);
}

uint64_t xbuf::_readLittleEndian(int width) {
    uint8_t bytes[8] = {};
    // The caller cannot tell this 0 from a stored one; getLen tells beforehand.
    if (m_length < static_cast<uint32_t>(width))
        return 0;
    readData(bytes, static_cast<uint32_t>(width));
    return decodeLittleEndian(bytes, width);
}

double xbuf::readDouble() {
    uint64_t bits = readInt64();
    double value;
    memcpy(&value, &bits, sizeof value);
    return value;
}

void xbuf::_writeLittleEndian(int width, uint64_t v) {
    uint8_t bytes[8];
    encodeLittleEndian(bytes, width, v);
    writeData(bytes, static_cast<uint32_t>(width));
}

void xbuf::writeInt8(uint8_t v) {
    _writeLittleEndian(1, v);
}

void xbuf::writeInt16(uint16_t v) {
    _writeLittleEndian(2, v);
}

void xbuf::writeInt32(uint32_t v) {
    _writeLittleEndian(4, v);
}

void xbuf::writeInt64(uint64_t v) {
    _writeLittleEndian(8, v);
}

void xbuf::writeDouble(double v) {
    uint64_t bits;
    memcpy(&bits, &v, sizeof bits);
    writeInt64(bits);
}

void xbuf::readString(uint8_t* dst, int n) {
    if (!dst || n <= 0)
        return;
    if (n > kMaxStringRead)
        n = kMaxStringRead;
    // readData copies nothing when too few bytes are held, so asking for 10 with 4 held gives ten
    // zeros and leaves the 4 in place.
    memset(dst, 0, static_cast<size_t>(n));
    readData(dst, static_cast<uint32_t>(n));
}

void xbuf::writeString(const uint8_t* src, int n) {
    // Tested before the cast, which would turn -1 into 4294967295.
    if (n > 0)
        writeData(src, static_cast<uint32_t>(n));
}

uint8_t* xbuf::getData() {
    // Callers index from the block's start, so the front must be 0. The pointer holds only until a
    // later write moves or grows the block.
    _compact();
    return m_block;
}

void xbuf::resetBuf() {
    m_length = 0;
    m_front = 0;
    if (m_unit == 0)
        m_unit = 1;
    if (m_block)
        memset(m_block, 0, m_dirty);
    m_dirty = 0;
}

void xbuf::recycle() {
    // Cut first, so that resetBuf does not clear memory about to be given back: a fully written 3
    // MiB block shrinks to 1 MiB and only that is zeroed.
    cutBlock(m_block, m_capacity, m_dirty, kPoolKeep);
    resetBuf();
}

xbuf* xbuf::create() {
    strucXBuf* slot = XBufManager::create(); // handed out emptied
    return slot ? &slot->buf : nullptr;
}

void xbuf::release(xbuf* b) {
    if (b)
        XBufManager::release(b);
}

namespace {
using BufferPool = SlotPool<strucXBuf, xbuf, &strucXBuf::buf, &xbuf::resetBuf, &xbuf::recycle>;
}

strucXBuf* XBufManager::create() {
    return BufferPool::take();
}

void XBufManager::release(xbuf* b) {
    BufferPool::give(b);
}

void XBufManager::setReturnObserver(void (*observer)(xbuf*)) {
    BufferPool::setReturnObserver(observer);
}

void XBufManager::CleanUp() {
    // Deleting a slot destroys its buffer, so a set observer hears of each one, handed out or not.
    BufferPool::clear();
}

} // namespace VELD
