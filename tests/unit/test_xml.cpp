// The xml script module: documents to tables (attributes, nesting, text, entities), tables to
// text, the element helpers, registered codes, files, malformed XML and closing the module.
#include "TestSupport.h"
#include "platform/xml/Xml.h"
#include "platform/xml/XmlModule.h"

#include "engine/files/FileUtils.h"

#include <gtest/gtest.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

namespace {

class XmlModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        L = luaL_newstate();
        luaL_openlibs(L);
        VELD::registerXmlModule(L);
    }
    void TearDown() override {
        VELD::closeXmlModule(L);
        lua_close(L);
    }
    // Runs code and returns what it returns, as text; a raised error is returned as "error: ...".
    std::string eval(const std::string& code) {
        if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0) {
            std::string message = std::string("error: ") + lua_tostring(L, -1);
            lua_settop(L, 0);
            return message;
        }
        std::string result = lua_isstring(L, -1) ? lua_tostring(L, -1) : luaL_typename(L, -1);
        lua_settop(L, 0);
        return result;
    }
    void set(const char* name, const std::string& value) {
        lua_pushlstring(L, value.data(), value.size());
        lua_setglobal(L, name);
    }

    lua_State* L = nullptr;
};

constexpr const char* kShop = R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- the shop -->
<shop name="Tom &amp; Co" open='yes'>
  <item id="1" price="2.5">Apple &lt;red&gt;</item>
  <item id="2"><name>Pear</name><note>caf&#233; &#x263A; &quot;ok&quot;</note></item>
  <empty/>
  before <b>bold</b> after
  <![CDATA[<raw> & more]]>
</shop>
)";

TEST_F(XmlModuleTest, DocumentToTables) {
    set("doc", kShop);
    struct Case {
        const char* expression;
        const char* value;
    } cases[] = {
        {"shop[0]", "shop"},
        {"shop[xml.TAG]", "shop"},
        {"shop.name", "Tom & Co"},
        {"shop.open", "yes"},
        {"#shop", "6"},
        {"shop[1][0] .. ' ' .. shop[1].id .. ' ' .. shop[1].price", "item 1 2.5"},
        {"shop[1][1]", "Apple <red>"},
        {"#shop[1]", "1"},
        {"shop[2][1][0] .. '=' .. shop[2][1][1]", "name=Pear"},
        {"shop[2][2][1]", "caf\xC3\xA9 \xE2\x98\xBA \"ok\""},
        {"shop[3][0] .. #shop[3]", "empty0"},
        {"shop[4]", "before"},
        {"shop[5][0] .. ':' .. shop[5][1]", "b:bold"},
        {"shop[6]", "after\n  <raw> & more"},
        {"type(next(shop[3], 0))", "nil"}, // an empty element has only its tag
    };
    for (const Case& c : cases)
        EXPECT_EQ(eval(std::string("local shop = xml.eval(doc) return ") + c.expression), c.value) << c.expression;

    // Nesting depth is not bounded by the Lua stack.
    std::string deep;
    for (int i = 0; i < 5000; ++i)
        deep += "<d>";
    for (int i = 0; i < 5000; ++i)
        deep += "</d>";
    set("doc", deep);
    EXPECT_EQ(eval("local e, n = xml.eval(doc), 1 while e[1] do e, n = e[1], n + 1 end return tostring(n)"), "5000");
}

TEST_F(XmlModuleTest, TablesToText) {
    eval(R"(
        doc = xml.new("root")
        doc.version = 2
        doc.a = "x < y & \"z\""
        local item = doc:append("item")
        item[1] = "one"
        local list = xml.append(doc, "list")
        list:append("entry").k = "v"
        list[2] = "tail"
        doc[3] = "text"
        doc.extra = { "inside" }
    )");
    // Attributes sorted by name; a table under a string key becomes an element of that name.
    EXPECT_EQ(eval("return xml.str(doc)"), "<root a=\"x &lt; y &amp; &quot;z&quot;\" version=\"2\">\n"
                                           "  <item>one</item>\n"
                                           "  <list>\n"
                                           "    <entry k=\"v\" />\n"
                                           "    tail\n"
                                           "  </list>\n"
                                           "  text\n"
                                           "  <extra>inside</extra>\n"
                                           "</root>\n");
    EXPECT_EQ(eval("return tostring(doc[1])"), "<item>one</item>\n");
    EXPECT_EQ(eval("return xml.str(doc[1], 2)"), "    <item>one</item>\n");
    EXPECT_EQ(eval("return xml.str({ 'x' }, 0, 'given')"), "<given>x</given>\n");
    EXPECT_EQ(eval("return xml.str({ [0] = 'own' }, 0, 'given')"), "<own />\n");
    EXPECT_EQ(eval("return xml.str('a&b')"), "a&amp;b");
    EXPECT_EQ(eval("return xml.str(5, 0, 'n')"), "<n>5</n>\n");
    EXPECT_EQ(eval("return type(xml.str(nil))"), "nil");
    EXPECT_EQ(eval("return xml.str({ 1 })"), "error: xml.str: an element has no tag");
    EXPECT_EQ(eval("return xml.str(print)"), "error: xml.str: cannot write a function");

    // What was written reads back as the same tables.
    set("doc", kShop);
    EXPECT_EQ(eval("local once = xml.str(xml.eval(doc)) return tostring(xml.str(xml.eval(once)) == once)"), "true");
}

TEST_F(XmlModuleTest, ElementHelpers) {
    set("doc", kShop);
    eval("shop = xml.eval(doc)");
    struct Case {
        const char* expression;
        const char* value;
    } cases[] = {
        {"xml.find(shop, 'item', 'id', '2')[1][1]", "Pear"},
        {"shop:find('item', 'id', 2).id", "2"},
        {"shop:find('note')[0]", "note"},
        {"shop:find(nil, 'price')[0]", "item"},
        {"shop:find('item', 'price', '9')", "nil"},
        {"shop:find('missing')", "nil"},
        {"tostring(xml.find(shop) == shop)", "true"},
        {"xml.find('not a table', 'x')", "nil"},
        {"xml.tag(shop)", "shop"},
        {"shop[2]:tag()", "item"},
        {"(function() local e = xml.new() e:tag('late') return e:tag() end)()", "late"},
        {"(function() local t = xml.new({ [0] = 'plain' }) return t:str() end)()", "<plain />\n"},
        {"(function() local e = xml.new('x') local c = e:append('y') return #e .. c[0] end)()", "1y"},
        {"xml.tag({})", "nil"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(eval(std::string("return ") + c.expression), c.value) << c.expression;

    // Tables that contain themselves are refused, not recursed into for ever.
    eval("loop = xml.new('a') loop[1] = loop");
    EXPECT_EQ(eval("return xml.str(loop)"), "error: xml.str: nesting deeper than 200 levels");
    EXPECT_EQ(eval("return xml.find(loop, 'none')"), "error: xml.find: nesting deeper than 200 levels");
}

TEST_F(XmlModuleTest, RegisteredCodes) {
    eval("xml.registerCode('\xC2\xA9', '&copy;') xml.registerCode('<<', '&dlt;') xml.registerCode('~', '[tilde]')");
    EXPECT_EQ(eval("return xml.str({ [0] = 'c', sign = '\xC2\xA9~', '<<\xC2\xA9' })"),
              "<c sign=\"&copy;[tilde]\">&dlt;&copy;</c>\n");
    EXPECT_EQ(eval("local e = xml.eval('<c sign=\"&copy;\">&dlt; &copy; &amp;</c>') return e.sign .. e[1]"),
              "\xC2\xA9<< \xC2\xA9 &");
    // A code whose characters are given again gets the new entity.
    eval("xml.registerCode('\xC2\xA9', '(c)')");
    EXPECT_EQ(eval("return xml.str('\xC2\xA9')"), "(c)");
    EXPECT_NE(eval("return select(2, pcall(xml.registerCode, '', 'x'))").find("bad argument #1"), std::string::npos);
    // Text that only looks like an entity is not decoded twice.
    EXPECT_EQ(eval("return xml.str('&lt;')"), "&amp;lt;");
}

TEST_F(XmlModuleTest, MalformedXmlRaisesWithMessageAndLine) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"<a><b></a>", "error: xml.eval: mismatched tag at line 1"},
        {"<a>\n<b>\n</a>", "error: xml.eval: mismatched tag at line 3"},
        {"", "error: xml.eval: no element found at line 1"},
        {"   \n", "error: xml.eval: no element found at line 2"},
        {"<a>\n&unknown;</a>", "error: xml.eval: undefined entity at line 2"},
        {"<a></a><b/>", "error: xml.eval: junk after document element at line 1"},
        {"<a x='1' x='2'/>", "error: xml.eval: duplicate attribute at line 1"},
        {"<a>\xFF</a>", "error: xml.eval: not well-formed (invalid token) at line 1"},
        {"<a", "error: xml.eval: unclosed token at line 1"},
    };
    for (const Case& c : cases) {
        set("text", c.text);
        EXPECT_EQ(eval("return xml.eval(text)"), c.error) << c.text;
    }
    // With registered named codes an undeclared entity is still an error.
    eval("xml.registerCode('\xC2\xA9', '&copy;')");
    set("text", "<a>\n\n&nope;</a>");
    EXPECT_EQ(eval("return xml.eval(text)"), "error: xml.eval: undefined entity at line 3");
    EXPECT_NE(eval("return xml.eval(nil)").find("bad argument #1 to 'eval'"), std::string::npos);

    // Entities that expand without bound are stopped by the parser.
    std::string laughs = "<!DOCTYPE a [<!ENTITY l0 \"lol\">";
    for (int i = 1; i < 10; ++i) {
        std::string previous = "&l" + std::to_string(i - 1) + ";";
        laughs += "<!ENTITY l" + std::to_string(i) + " \"";
        for (int k = 0; k < 10; ++k)
            laughs += previous;
        laughs += "\">";
    }
    laughs += "]><a>&l9;</a>";
    set("text", laughs);
    EXPECT_EQ(eval("return xml.eval(text)").rfind("error: xml.eval:", 0), 0u);
}

TEST_F(XmlModuleTest, ExternalEntitiesAreNeverRead) {
    test::TempDir dir;
    std::string secret = dir.write("secret.txt", "top secret");
    set("text", "<!DOCTYPE a [<!ENTITY e SYSTEM \"" + secret + "\">]><a>[&e;]</a>");
    EXPECT_EQ(eval("local a = xml.eval(text) return #a .. (a[1] or '')"), "1[]");
    set("text", "<!DOCTYPE a SYSTEM \"" + secret + "\"><a>plain</a>");
    EXPECT_EQ(eval("return xml.eval(text)[1]"), "plain");
}

TEST_F(XmlModuleTest, LoadAndSave) {
    test::TempDir dir;
    engine::FileUtils* files = engine::FileUtils::sharedFileUtils();
    std::string root = files->getResourceRoot(), writable = files->getWritablePath();
    files->setResourceRoot(dir.path() + "assets");
    files->setWritablePath(dir.path() + "writable");
    dir.write("assets/shop.xml", kShop);
    dir.write("assets/bad.xml", "<a>\n</b>");
    dir.write("writable/.keep", "");

    EXPECT_EQ(eval("return xml.load('shop.xml').name"), "Tom & Co");
    EXPECT_EQ(eval("return xml.load('missing.xml')"), "error: xml.load: cannot read 'missing.xml'");
    EXPECT_EQ(eval("return xml.load('bad.xml')"), "error: xml.load: mismatched tag at line 2 of 'bad.xml'");
    // Relative names are saved to the writable directory, and a saved copy is read before the
    // packaged one.
    EXPECT_EQ(eval("local s = xml.load('shop.xml') s.name = 'saved' return tostring(xml.save(s, 'shop.xml'))"), "true");
    std::string saved;
    ASSERT_TRUE(files->getFileData(dir.path() + "writable/shop.xml", saved));
    EXPECT_EQ(saved.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<shop name=\"saved\" open=\"yes\">\n", 0), 0u);
    EXPECT_EQ(eval("return xml.load('shop.xml').name"), "saved");
    set("absolute", dir.path() + "abs.xml");
    EXPECT_EQ(eval("xml.save(xml.new('x'), absolute) return xml.load(absolute)[0]"), "x");
    set("unwritable", dir.path() + "no/such/dir/x.xml");
    EXPECT_EQ(eval("return xml.save(xml.new('x'), unwritable)"),
              "error: xml.save: cannot write '" + dir.path() + "no/such/dir/x.xml'");
    EXPECT_EQ(eval("return xml.save(nil, 'x.xml')"), "error: xml.save: nothing to write");

    files->setResourceRoot(root);
    files->setWritablePath(writable);
}

TEST_F(XmlModuleTest, ClosingRemovesTheModule) {
    EXPECT_EQ(eval("return tostring(require('xml') == xml)"), "true");
    eval("kept = xml.eval");
    VELD::closeXmlModule(L);
    EXPECT_EQ(eval("return type(xml) .. type(package.loaded.xml)"), "nilnil");
    EXPECT_EQ(eval("return kept('<a/>')"), "error: xml: the module is closed");
    VELD::registerXmlModule(L);
    EXPECT_EQ(eval("return xml.eval('<a/>')[0]"), "a");
}

TEST(XmlCodes, EncodesInOnePassAndDeclaresNamedEntities) {
    VELD::XmlCodes codes;
    EXPECT_EQ(codes.encode("<a href='x'>&amp;</a>"), "&lt;a href=&apos;x&apos;&gt;&amp;amp;&lt;/a&gt;");
    EXPECT_EQ(codes.declarations(), "");
    EXPECT_FALSE(codes.add("", "&e;"));
    EXPECT_FALSE(codes.add("e", ""));
    EXPECT_TRUE(codes.add("<&>", "&trio;"));
    EXPECT_TRUE(codes.add("\x01", "&ctl;"));  // a character XML cannot hold: not declared
    EXPECT_TRUE(codes.add("x", "&1bad;"));    // not an entity name: written, never read
    EXPECT_TRUE(codes.add("\xC3", "&half;")); // not UTF-8: not declared
    EXPECT_EQ(codes.declarations(), "<!ENTITY trio \"&#38;#60;&#38;#38;&#38;#62;\">\n");
}

} // namespace
