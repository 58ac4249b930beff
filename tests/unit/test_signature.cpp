// Signatures: kept beside the functions of a Lua state (engine/lua/LuaSignature.h), read into
// forms and printed as the argument lists of --api (host/sim/SimSignature.h), and the faults a
// binding's author is told about.
#include "SimSignature.h"

#include "engine/lua/LuaSignature.h"

#include <gtest/gtest.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}
#include <tolua++.h>

namespace {

int nothing(lua_State*) {
    return 0;
}

TEST(Signature, FormsReadAsTheListingPrintsThem) {
    struct Case {
        const char* text;
        const char* receiver;
        std::vector<std::pair<std::string, std::string>> forms; // argument list, results
    };
    const Case cases[] = {
        {"(self, child: Node, z?: number, tag?: number)", "Node", {{"Node, Node [, number [, number]]", ""}}},
        {"(class, ...: FiniteTimeAction) -> Sequence?",
         "class Sequence",
         {{"class Sequence, FiniteTimeAction...", "Sequence?"}}},
        {"(url: string, ...)", "", {{"string, ...", ""}}},
        {"(status?: number)", "", {{"[number]", ""}}},
        {"(self) -> x: number, y: number", "Node", {{"Node", "number, number"}}},
        {"(self, width: number, height: number); (self, size: Size)",
         "V",
         {{"V, number, number", ""}, {"V, Size", ""}}},
        {"(self, handler: fun(cell: TableViewCell, index: number, isNew: boolean): TableViewCell)",
         "T",
         {{"T, function", ""}}},
        {"(self, handler: fun(): (number, number))", "T", {{"T, function", ""}}},
        {"(element: table, tag?: string|number) -> table?, string?",
         "",
         {{"table [, string|number]", "table?, string?"}}},
    };
    for (const Case& c : cases) {
        std::vector<sim::Form> forms;
        std::string error;
        ASSERT_TRUE(sim::parseSignature(c.text, forms, error)) << c.text << ": " << error;
        ASSERT_EQ(forms.size(), c.forms.size()) << c.text;
        for (size_t i = 0; i < forms.size(); ++i) {
            EXPECT_EQ(sim::argumentList(forms[i], c.receiver), c.forms[i].first) << c.text;
            EXPECT_EQ(sim::resultList(forms[i]), c.forms[i].second) << c.text;
        }
    }
}

TEST(Signature, NamesAndReceiversAreKept) {
    std::vector<sim::Form> forms;
    std::string error;
    ASSERT_TRUE(sim::parseSignature("(class, handler: fun(phase: string, x: number): boolean, paused?: boolean)", forms,
                                    error));
    const sim::Form& form = forms[0];
    EXPECT_EQ(form.receiver, sim::Form::Receiver::Class);
    ASSERT_EQ(form.parameters.size(), 2u);
    EXPECT_EQ(form.parameters[0].name, "handler");
    EXPECT_EQ(form.parameters[1].name, "paused");
    EXPECT_TRUE(form.parameters[1].optional);
    std::vector<std::string> names;
    sim::typeNames(form.parameters[0].type, names);
    EXPECT_EQ(names, (std::vector<std::string>{"fun", "string", "number", "boolean"}));
}

TEST(Signature, FaultsNameWhatWasExpectedAndWhere) {
    const std::pair<const char*, const char*> cases[] = {
        {"(a: number", "expected ')' at column 11"},
        {"(a number)", "expected ':' at column 4"},
        {"(a?: number, b: number)", "only trailing ones are optional"},
        {"(end: number)", "not a keyword"},
        {"(...: number, b: number)", "nothing after '...'"},
        {"(a: number, self)", "'self' or 'class' only first"},
        {"(a: number) number", "expected ';' or the end at column 13"},
        {"(a: 2)", "expected a type at column 5"},
        {"", "expected '(' at column 1"},
    };
    for (const auto& c : cases) {
        std::vector<sim::Form> forms;
        std::string error;
        EXPECT_FALSE(sim::parseSignature(c.first, forms, error)) << c.first;
        EXPECT_NE(error.find(c.second), std::string::npos) << c.first << " gave: " << error;
    }
    sim::Type type;
    std::string error;
    EXPECT_TRUE(sim::parseType("ListViewCell?", type, error));
    EXPECT_EQ(sim::kindOf(type), "ListViewCell?");
    EXPECT_FALSE(sim::parseType("number number", type, error));
}

TEST(Signature, KeptBesideEachFunctionValueOfTheState) {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    tolua_open(L);
    lua_newtable(L);
    engine::lua::function(L, "plain", nothing, "()");
    const engine::lua::FunctionEntry entries[] = {{"a", nothing, "(x: number)"}, {"b", nothing, "(y: string)"}};
    engine::lua::functions(L, entries);
    lua_pushcfunction(L, nothing);
    lua_setfield(L, -2, "unsigned");
    // One C function registered twice is two function values with signatures of their own.
    for (const auto& expected :
         {std::make_pair("plain", "()"), std::make_pair("a", "(x: number)"), std::make_pair("b", "(y: string)")}) {
        lua_getfield(L, -1, expected.first);
        ASSERT_NE(engine::lua::signatureOf(L, -1), nullptr) << expected.first;
        EXPECT_STREQ(engine::lua::signatureOf(L, -1), expected.second);
        lua_pop(L, 1);
    }
    lua_getfield(L, -1, "unsigned");
    EXPECT_EQ(engine::lua::signatureOf(L, -1), nullptr);
    lua_pop(L, 2);
    EXPECT_EQ(lua_gettop(L), 0);
    lua_close(L);
}

} // namespace
