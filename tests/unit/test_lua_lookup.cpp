// Method lookup on objects handed to Lua by native code: the peer (the fields a script puts on an
// object) stays visible whatever type the object is pushed with again, lent or cast to, and keys
// that read as numbers never come from the class tables.
#include "ScriptTestSupport.h"
#include "TestSupport.h"

#include "engine/lua/LuaArgs.h"
#include "engine/sprites/Sprite.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

class Lookup : public ::testing::Test {
protected:
    void SetUp() override {
        lua.emplace();
        L = lua->L;
        sprite = engine::Sprite::create();
        sprite->retain();
    }
    void TearDown() override {
        lua.reset();
        sprite->release();
    }
    void push(const char* global, const char* type) {
        engine::lua::pushObject(L, sprite, type);
        lua_setglobal(L, global);
    }

    std::optional<test::ScriptHost> lua;
    lua_State* L = nullptr;
    engine::Sprite* sprite = nullptr;
};

// The object first reaches Lua typed as a base; once it has a peer, pushing it with its own class
// (a getter of the derived type) or casting it down gives the derived class's methods and the peer.
TEST_F(Lookup, APeerSurvivesAPushWithAMoreDerivedType) {
    push("asNode", "Node");
    EXPECT_EQ(lua->eval("tolua.type(asNode), asNode.setFlipX"), "Node,nil");
    lua->run("asNode.hp = 10");
    engine::lua::pushObject(L, static_cast<engine::Object*>(sprite));
    lua_setglobal(L, "asSprite");
    EXPECT_EQ(lua->eval("rawequal(asNode, asSprite), tolua.type(asNode), asNode.hp"), "true,Sprite,10");
    lua->run("asSprite:setFlipX(true)");
    EXPECT_EQ(lua->eval("asSprite:isFlipX(), asSprite:getTag() == Node:create():getTag()"), "true,true");
    push("again", "Node"); // a push typed as a base keeps the class it has
    EXPECT_EQ(lua->eval("tolua.type(again), again.hp, again:isFlipX()"), "Sprite,10,true");
}

TEST_F(Lookup, APeerSurvivesACastDown) {
    push("asNode", "Node");
    lua->run("asNode.hp = 7");
    EXPECT_EQ(lua->eval("tolua.type(tolua.cast(asNode, 'Sprite')), asNode.hp, asNode:isFlipX()"), "Sprite,7,false");
    EXPECT_EQ(lua->eval("tolua.cast(asNode, 'LayerColor') == asNode, tolua.type(asNode)"), "true,Sprite");
}

// A lent object keeps its user datum, and the datum its peer, from one loan to the next; between
// loans it is refused as any forgotten object is.
TEST_F(Lookup, ALentObjectKeepsItsPeerFromLoanToLoan) {
    engine::lua::pushLent(L, sprite, "Sprite");
    lua_setglobal(L, "lent");
    lua->run("lent.seen = 1 kept = lent");
    engine::lua::endLoan(L, sprite, "Sprite");
    EXPECT_EQ(lua->run("local ok, err = pcall(kept.getTag, kept) return err"), "invalid 'self' in function 'getTag'");
    EXPECT_EQ(lua->eval("kept.seen"), "1");
    engine::lua::pushLent(L, sprite, "Sprite");
    lua_setglobal(L, "lent");
    EXPECT_EQ(lua->eval("rawequal(kept, lent), lent.seen, lent:isFlipX()"), "true,1,false");
    engine::lua::endLoan(L, sprite, "Sprite");
}

// tolua++ never reads a key that reads as a number from a class table (only an operator[] there):
// one a script puts on a class still gives nil through the class's objects and those of every class
// below it, which keep finding their methods.
TEST_F(Lookup, KeysThatReadAsNumbersPutOnAClassAreNotFoundThroughObjects) {
    push("plain", "Sprite");
    lua->run("peered = Sprite:create() peered.hp = 1 layer = LayerColor:create(Color4B(1, 2, 3, 4), 5, 5)");
    lua->run("Node[7] = 'seven' Node['8'] = 'eight' Node.inf = 'inf' Object[9] = 'nine'");
    EXPECT_EQ(lua->eval("plain[7], peered[7], layer[7], plain['8'], layer.inf, plain[9], Node[7]"),
              "nil,nil,nil,nil,nil,nil,seven");
    EXPECT_EQ(lua->eval("plain:isFlipX(), peered.hp, layer:getOpacity(), plain.retainCount == Object.retainCount"),
              "false,1,4,true");
    lua->run("Node.added = function() return 'added' end");
    EXPECT_EQ(lua->eval("plain:added(), peered:added(), layer:added()"), "added,added,added");
    lua->run("peered.hp = nil tolua.setpeer(peered, nil)");
    EXPECT_EQ(lua->eval("peered[7], peered:isFlipX()"), "nil,false");
}

// Classes with fields (the value types) keep tolua++'s lookup: a peer beside the fields.
TEST_F(Lookup, AValueTypeTakesAPeerBesideItsFields) {
    lua->run("p = Point(1, 2) p.extra = 5");
    EXPECT_EQ(lua->eval("p.x, p.y, p.extra, tolua.type(p)"), "1,2,5,Point");
    lua->run("tolua.setpeer(p, {x = 'shadow'})");
    EXPECT_EQ(lua->eval("p.x, p.extra"), "shadow,nil");
}

} // namespace
