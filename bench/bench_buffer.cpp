// The cost of the packet path: building and serialising a typical 8-field packet, parsing and
// reading it back (natively and through the script API), draining a receive cache that holds
// many packets, which must take time linear in the bytes held, and a frame's packet work right
// after one large packet went through the pools.
#include "buffer/ProtoPack.h"
#include "buffer/xbuf.h"
#include "luahost/GLuaExt.h"
#include "script/Registration.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

extern "C" {
#include <lua.h>
}
#include <tolua++.h>

namespace {

using VELD::ProtoPack;
using VELD::xbuf;

const char kName[] = "player-name-0001";
const char kNote[] = "a note of thirty-two characters.";

void writeTypicalPacket(ProtoPack* p) {
    p->setApId(12);
    p->setFuncId(34);
    p->setUsId(1000001);
    p->writeInt8(1);
    p->writeInt32(123456);
    p->writeInt32(static_cast<uint32_t>(-42));
    p->writeInt64(9007199254740991ULL);
    p->writeDouble(3.25);
    p->writeString(reinterpret_cast<const uint8_t*>(kName), sizeof kName - 1);
    p->writeString(reinterpret_cast<const uint8_t*>(kNote), sizeof kNote - 1);
    p->writeInt8(0);
}

void readTypicalPacket(ProtoPack* p) {
    uint8_t text[64];
    benchmark::DoNotOptimize(p->readInt8());
    benchmark::DoNotOptimize(p->readInt32());
    benchmark::DoNotOptimize(p->readInt32());
    benchmark::DoNotOptimize(p->readInt64());
    benchmark::DoNotOptimize(p->readDouble());
    p->readString(text, sizeof text);
    p->readString(text, sizeof text);
    benchmark::DoNotOptimize(p->readInt8());
    benchmark::ClobberMemory();
}

std::vector<uint8_t> typicalPacketBytes() {
    ProtoPack* p = ProtoPack::create();
    writeTypicalPacket(p);
    xbuf* b = ProtoPack::toXBuf(p);
    std::vector<uint8_t> bytes(b->getData(), b->getData() + b->getLen());
    xbuf::release(b);
    ProtoPack::release(p);
    return bytes;
}

void EncodeSerialise(benchmark::State& state) {
    for (auto _ : state) {
        ProtoPack* p = ProtoPack::create();
        writeTypicalPacket(p);
        xbuf* b = ProtoPack::toXBuf(p);
        benchmark::DoNotOptimize(b->getLen());
        xbuf::release(b);
        ProtoPack::release(p);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(EncodeSerialise);

void ParseRead(benchmark::State& state) {
    const std::vector<uint8_t> bytes = typicalPacketBytes();
    xbuf cache;
    for (auto _ : state) {
        cache.writeData(bytes.data(), static_cast<uint32_t>(bytes.size()));
        ProtoPack* p = ProtoPack::toProtoPack(&cache);
        readTypicalPacket(p);
        ProtoPack::release(p);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["packet_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(ParseRead);

// The same two operations written as a game script writes them.
const char kScript[] = R"lua(
local name, note = "player-name-0001", "a note of thirty-two characters."
function encode()
    local p = ProtoPack:create()
    p:setApId(12) p:setFuncId(34) p:setUsId(1000001)
    p:writeInt8(1) p:writeInt32(123456) p:writeInt32(-42) p:writeInt64(9007199254740991)
    p:writeDouble(3.25) p:writeString(name, #name) p:writeString(note, #note) p:writeInt8(0)
    local b = ProtoPack:toXBuf(p)
    local n = b:getLen()
    xbuf:release(b)
    ProtoPack:release(p)
    return n
end
function parse(cache)
    local p = ProtoPack:toProtoPack(cache)
    local a, b, c, d, e = p:readInt8(), p:readInt32(), p:readInt32(), p:readInt64(), p:readDouble()
    local f, g, h = p:readString(), p:readString(), p:readInt8()
    ProtoPack:release(p)
    return b
end
)lua";

struct LuaHost {
    LuaHost() {
        VELD::GLuaExt::initLuaEngine();
        L = VELD::GLuaExt::getLuaState();
        VELD::registerScriptModules(L);
        VELD::GLuaExt::executeLuaString(kScript);
    }
    ~LuaHost() {
        VELD::GLuaExt::releaseLuaEngine();
        VELD::ProtoManager::CleanUp();
        VELD::XBufManager::CleanUp();
    }
    lua_State* L;
};

void ScriptEncodeSerialise(benchmark::State& state) {
    LuaHost host;
    for (auto _ : state) {
        lua_getglobal(host.L, "encode");
        if (lua_pcall(host.L, 0, 1, 0) != 0) {
            state.SkipWithError(lua_tostring(host.L, -1));
            break;
        }
        lua_pop(host.L, 1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ScriptEncodeSerialise);

void ScriptParseRead(benchmark::State& state) {
    LuaHost host;
    const std::vector<uint8_t> bytes = typicalPacketBytes();
    xbuf cache;
    for (auto _ : state) {
        cache.writeData(bytes.data(), static_cast<uint32_t>(bytes.size()));
        lua_getglobal(host.L, "parse");
        tolua_pushusertype(host.L, &cache, "xbuf");
        if (lua_pcall(host.L, 1, 1, 0) != 0) {
            state.SkipWithError(lua_tostring(host.L, -1));
            break;
        }
        lua_pop(host.L, 1);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ScriptParseRead);

// A receive cache holding `packets` packets, cut off one by one until toProtoPack returns null.
// With `moveEveryRead` the held bytes are moved to the block's start after every packet, which is
// what a buffer without a front offset pays: K packets off N bytes cost K x N.
void drainCache(benchmark::State& state, bool moveEveryRead) {
    const std::vector<uint8_t> one = typicalPacketBytes();
    const int64_t packets = state.range(0);
    std::vector<uint8_t> stream;
    for (int64_t i = 0; i < packets; ++i) {
        stream.insert(stream.end(), one.begin(), one.end());
        if (i % 2 == 0)
            stream.push_back(0); // a SendOver separator now and then
    }
    xbuf cache;
    cache.setUnit(32);
    for (auto _ : state) {
        cache.writeData(stream.data(), static_cast<uint32_t>(stream.size()));
        int64_t cut = 0;
        while (ProtoPack* p = ProtoPack::toProtoPack(&cache)) {
            ProtoPack::release(p);
            ++cut;
            if (moveEveryRead)
                benchmark::DoNotOptimize(cache.getData());
        }
        if (cut != packets) {
            state.SkipWithError("the cache did not drain");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * packets);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(stream.size()));
    state.counters["time_per_packet"] = benchmark::Counter(static_cast<double>(state.iterations() * packets),
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void DrainCache(benchmark::State& state) {
    drainCache(state, false);
}
BENCHMARK(DrainCache)->Arg(10)->Arg(1000)->Arg(100000);

void DrainCacheMovingEveryRead(benchmark::State& state) {
    drainCache(state, true);
}
BENCHMARK(DrainCacheMovingEveryRead)->Arg(10)->Arg(1000)->Arg(10000);

// One frame of a busy game's packet work: 100 packets built and serialised into a receive cache,
// then cut off it and read, each with one field copied into a buffer of its own; everything goes
// back to the pools. With an argument n > 0, one packet of n bytes takes the same path first: the
// frames after it must cost what they cost before it (pools that kept the large blocks and cleared
// them whole on every take and return made each frame pay for it again).
void FrameAfterALargePacket(benchmark::State& state) {
    const uint32_t large = static_cast<uint32_t>(state.range(0));
    if (large > 0) {
        std::vector<uint8_t> bytes(large, 'x');
        ProtoPack* p = ProtoPack::create();
        p->writeString(bytes.data(), large);
        xbuf* wire = ProtoPack::toXBuf(p);
        ProtoPack::release(p);
        ProtoPack* parsed = ProtoPack::toProtoPack(wire);
        xbuf* field = xbuf::create();
        parsed->readxbuf(field);
        xbuf::release(field);
        ProtoPack::release(parsed);
        xbuf::release(wire);
    }
    xbuf cache;
    cache.setUnit(32);
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) {
            ProtoPack* p = ProtoPack::create();
            writeTypicalPacket(p);
            xbuf* b = ProtoPack::toXBuf(p);
            cache.writeData(b->getData(), b->getLen());
            xbuf::release(b);
            ProtoPack::release(p);
        }
        while (ProtoPack* p = ProtoPack::toProtoPack(&cache)) {
            readTypicalPacket(p);
            p->setRead(0);
            xbuf* field = xbuf::create();
            p->readxbuf(field);
            benchmark::DoNotOptimize(field->getLen());
            xbuf::release(field);
            ProtoPack::release(p);
        }
    }
    state.counters["large_packet_bytes"] = large;
    VELD::ProtoManager::CleanUp();
    VELD::XBufManager::CleanUp();
}
BENCHMARK(FrameAfterALargePacket)->Arg(0)->Arg(20 << 20)->Unit(benchmark::kMicrosecond);

} // namespace
