// The rich-text analyser: the tree it builds, the handler calls of its walk, the node pool, and
// malformed markup, through the script class as the game uses it.
#include "ScriptTestSupport.h"
#include "TestSupport.h"
#include "luahost/GLuaExt.h"
#include "richtext/GAnalyse.h"

#include <gtest/gtest.h>

#include <optional>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace {

using VELD::GAnalyse;
using VELD::SItem;
using VELD::SItemManager;

// Each handler call is recorded as text{key=value,...} with the keys sorted, or nil{...} for an
// empty element; the calls of one analysis are joined with spaces.
constexpr const char* kRecorder = R"(
calls = {}
function record(text, props)
    local keys = {}
    for k in pairs(props) do keys[#keys + 1] = k end
    table.sort(keys)
    local fields = {}
    for _, k in ipairs(keys) do fields[#fields + 1] = k .. "=" .. props[k] end
    calls[#calls + 1] = tostring(text) .. "{" .. table.concat(fields, ",") .. "}"
end
GAnalyse:registerScriptFunc(record)
)";

class AnalyseTest : public ::testing::Test {
protected:
    void SetUp() override {
        lua.emplace();
        L = lua->L;
        run(kRecorder);
    }
    void TearDown() override {
        GAnalyse::registerScriptFunc(0);
        GAnalyse::clear();
        SItemManager::releaseRes();
        lua.reset();
    }
    void run(const std::string& code) { ASSERT_EQ(lua->run(code).rfind("error: ", 0), std::string::npos) << code; }
    std::string global(const char* name) {
        lua_getglobal(L, name);
        std::string value = lua_isstring(L, -1) ? lua_tostring(L, -1) : "(not a string)";
        lua_pop(L, 1);
        return value;
    }
    // Analyses text from Lua; returns the result and the calls.
    std::string analyse(const std::string& text, bool* result = nullptr) {
        lua_pushlstring(L, text.data(), text.size());
        lua_setglobal(L, "input");
        run("calls = {} result = tostring(GAnalyse:Analyse(input)) joined = table.concat(calls, ' ')");
        if (result)
            *result = global("result") == "true";
        return global("joined");
    }

    std::optional<test::ScriptHost> lua;
    lua_State* L = nullptr;
};

TEST_F(AnalyseTest, WorkedExample) {
    bool result = false;
    EXPECT_EQ(analyse("<p align=center><font color=ff0000>Red<\\font>plain<br><\\br><\\p>", &result),
              "Red{color=ff0000,name=font} plain{align=center,name=p} nil{name=br}");
    EXPECT_TRUE(result);

    const SItem* root = GAnalyse::getRoot();
    ASSERT_EQ(root->children.size(), 1u);
    const SItem* p = root->children[0];
    EXPECT_EQ(p->type, SItem::Element);
    EXPECT_EQ(p->parent, root);
    EXPECT_EQ(p->props.at("align"), "center");
    ASSERT_EQ(p->children.size(), 3u);
    EXPECT_EQ(p->children[0]->name, "font");
    EXPECT_EQ(p->children[0]->children.at(0)->type, SItem::Text);
    EXPECT_EQ(p->children[1]->name, "plain");
    EXPECT_EQ(p->children[2]->name, "br");
    EXPECT_TRUE(p->children[2]->props.empty());
}

TEST_F(AnalyseTest, MarkupCases) {
    struct Case {
        const char* input;
        const char* calls;
    } cases[] = {
        {"<b>bold", "nil{name=b}"}, // text after the last tag is dropped
        {"<b>x<\\i>y<\\b>", "x{name=b} y{name=b}"},
        {"<a k=1><b>t<\\b><\\a>", "t{name=b}"}, // outer properties are not passed
        {"<p>\n\t\r  run<\\p>", "  run{name=p}"},
        {"<font color = ff0000 >x<\\font>", "x{color=ff0000,name=font}"},
        {"<a v=\"q\" w='r'>x<\\a>", "x{name=a,v=\"q\",w='r'}"},
        {"<a k=1 k=2>x<\\a>", "x{k=2,name=a}"},
        {"<a name=z>x<\\a>", "x{name=z}"},
        {"<a a= b=2>x<\\a>", "x{a=b=2,name=a}"}, // an empty value takes the next pair
        {"<a x k=1 y>t<\\a>", "t{k=1,name=a}"},  // words without "=" are skipped
        {"<a lone>t<\\a>", "t{name=a}"},
        {"<a =5>t<\\a>", "t{=5,name=a}"},
        {"< a >x<  >y<\\ a>", "x{name=a} y{name=a}"},
        {"<a><b>x<\\a>y", "x{name=b}"}, // closing a closes b inside it; y is after the last tag
        {"<a><b>x<\\a>y<c>", "x{name=b} y{name=} nil{name=c}"},
        // Runs directly under the root get a table whose name is empty.
        {"head<b>x<\\b>tail<i>", "head{name=} x{name=b} tail{name=} nil{name=i}"},
        // Malformed: parsing stops, what was built is still walked.
        {"<a>x<", "x{name=a}"},
        {"<a>x<b", "x{name=a}"},
        {"<a>x>y<b>z<\\b>", "x>y{name=a}"},
        {"<a>t<>u<b>", "t{name=a}"},
        {"<a><\\>x<\\a>", "x{name=a}"},
        {"<", ""},
        {">", ""},
        {"plain text only", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        bool result = false;
        EXPECT_EQ(analyse(c.input, &result), c.calls) << "input: " << c.input;
        EXPECT_TRUE(result) << "input: " << c.input;
    }
}

TEST_F(AnalyseTest, NilTextFailsAndCallsNothing) {
    analyse("<a>x<\\a>");
    run("calls = {} result = tostring(GAnalyse:Analyse(nil)) joined = table.concat(calls, ' ')");
    EXPECT_EQ(global("result"), "false");
    EXPECT_EQ(global("joined"), "");
    EXPECT_EQ(GAnalyse::Analyse(nullptr), 0);
}

TEST_F(AnalyseTest, PoolReusesNodesAcrossAnalyses) {
    analyse("<a>1<\\a><b>2<\\b><c>3<\\c>");
    size_t slots = SItemManager::slotCount();
    EXPECT_EQ(slots, 6u);
    EXPECT_EQ(analyse("<x>only<\\x>"), "only{name=x}");
    EXPECT_EQ(SItemManager::slotCount(), slots);
    EXPECT_EQ(SItemManager::usedCount(), 2u);
    analyse("<a>1<\\a><b>2<\\b><c>3<\\c><d>4<\\d>");
    EXPECT_EQ(SItemManager::slotCount(), 8u);
    GAnalyse::clear();
    EXPECT_EQ(SItemManager::usedCount(), 0u);

    SItem stranger;
    SItemManager::release(&stranger); // not from the pool: ignored
    EXPECT_EQ(SItemManager::slotCount(), 8u);

    // After the pool is freed the analyser starts from nothing again.
    analyse("<a>1<\\a>");
    SItemManager::releaseRes();
    EXPECT_TRUE(GAnalyse::getRoot()->children.empty());
    EXPECT_EQ(analyse("<q>again<\\q>"), "again{name=q}");
}

TEST_F(AnalyseTest, DeepNestingAndLongInputs) {
    std::string deep;
    for (int i = 0; i < 50000; ++i)
        deep += "<a>";
    deep += "t<z>";
    EXPECT_EQ(analyse(deep), "t{name=a} nil{name=z}");

    std::string wide;
    for (int i = 0; i < 20000; ++i)
        wide += "<e>";
    run("count = 0 GAnalyse:registerScriptFunc(function() count = count + 1 end)");
    analyse(deep + wide);
    EXPECT_EQ(global("count"), "2");
}

TEST_F(AnalyseTest, HandlerFailuresAndReentry) {
    test::LogCapture log;
    run("GAnalyse:registerScriptFunc(function(text) error('bad ' .. tostring(text)) end)");
    bool result = false;
    analyse("<a>x<\\a><b>", &result);
    EXPECT_TRUE(result);
    EXPECT_EQ(log.count("[LUA ERROR]"), 2u);

    // A handler that analyses again is refused, and the walk in progress carries on.
    run(R"(inner = {}
        GAnalyse:registerScriptFunc(function(text, props)
            inner[#inner + 1] = tostring(GAnalyse:Analyse("<c>y<\\c>")) .. ":" .. props.name
        end))");
    analyse("<a>x<\\a><b>", &result);
    EXPECT_TRUE(result);
    run("joined = table.concat(inner, ' ')");
    EXPECT_EQ(global("joined"), "false:a false:b");

    // Without a handler the walk calls nothing.
    GAnalyse::registerScriptFunc(0);
    EXPECT_EQ(GAnalyse::Analyse("<a>x<\\a>"), 1);
    GAnalyse::visit(GAnalyse::getRoot());
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(AnalyseTest, ArgumentErrors) {
    struct Case {
        const char* call;
        const char* needle;
    } cases[] = {
        {"GAnalyse:Analyse({})", "error in function 'Analyse'."},
        {"GAnalyse:Analyse('x', 'extra')", "error in function 'Analyse'."},
        {"GAnalyse.Analyse({}, 'x')", "error in function 'Analyse'."},
        {"GAnalyse:registerScriptFunc(nil)", "'[not function]' expected"},
        {"GAnalyse:registerScriptFunc(print, 1)", "error in function 'registerScriptFunc'."},
    };
    for (const Case& c : cases) {
        run(std::string("ok, message = pcall(function() ") + c.call + " end) message = tostring(message)");
        EXPECT_NE(global("message").find(c.needle), std::string::npos) << c.call << ": " << global("message");
    }
}

} // namespace
