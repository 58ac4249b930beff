// The xml script module: documents to tables (attributes, nesting, text, CDATA, entities,
// encodings), tables to text and back, the element helpers, registered codes, files, malformed
// XML, the parser's limits and closing the module.
#include "LuaTestSupport.h"
#include "TestSupport.h"
#include "platform/xml/Xml.h"
#include "platform/xml/Xml_lua.h"

#include "engine/files/FileUtils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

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
    std::string eval(const std::string& code) { return test::runChunk(L, code); }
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
        {"#shop", "7"},
        {"shop[1][0] .. ' ' .. shop[1].id .. ' ' .. shop[1].price", "item 1 2.5"},
        {"shop[1][1]", "Apple <red>"},
        {"#shop[1]", "1"},
        {"shop[2][1][0] .. '=' .. shop[2][1][1]", "name=Pear"},
        {"shop[2][2][1]", "caf\xC3\xA9 \xE2\x98\xBA \"ok\""},
        {"shop[3][0] .. #shop[3]", "empty0"},
        {"shop[4]", "before"},
        {"shop[5][0] .. ':' .. shop[5][1]", "b:bold"},
        {"shop[6]", "after"},
        {"shop[7]", "<raw> & more"},       // a CDATA section is a text of its own, kept as it is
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
    // Values that are not tables, and tables without a tag, are named as LuaXML names them.
    EXPECT_EQ(eval("return xml.str(5)"), "<number>5</number>\n");
    EXPECT_EQ(eval("return xml.str('a&b')"), "<string>a&amp;b</string>\n");
    EXPECT_EQ(eval("return xml.str(true, 1, 'n')"), "  <n>true</n>\n");
    EXPECT_EQ(eval("return xml.str({ 1, { 'x' } })"), "<table>\n  1\n  <table>x</table>\n</table>\n");
    EXPECT_EQ(eval("return type(xml.str(nil))"), "nil");
    // The indent is capped at the writer's depth limit, 200 levels of two spaces; it counts toward
    // that limit for the levels below it. Lengths: 400 spaces and "<string>x</string>\n".
    const char* const indents[][2] = {
        {"#xml.str('x', 1e8)", "419"},
        {"#xml.str('x', 2 ^ 31 - 1)", "419"},
        {"#xml.str('x', 1e300)", "419"},
        {"#xml.str('x', 1 / 0)", "419"},
        {"#xml.str('x', 200)", "419"},
        {"#xml.str('x', 199)", "417"},
        {"#xml.str({ [0] = 'e' }, 1e8)", "406"},
        {"xml.str({ [0] = 'e', { [0] = 'c' } }, 1e8)", "error: xml.str: nesting deeper than 200 levels"},
        {"xml.str('x', 1.9)", "  <string>x</string>\n"},
        {"xml.str('x', -1e300)", "<string>x</string>\n"},
        {"xml.str('x', 0 / 0)", "<string>x</string>\n"},
    };
    for (const auto& c : indents)
        EXPECT_EQ(eval(std::string("return ") + c[0]), c[1]) << c[0];
    EXPECT_EQ(eval("return xml.str(print)"), "error: xml.str: cannot write a function");
    // What the reader would refuse is not written: names must be XML names.
    EXPECT_EQ(eval("return xml.str({ [0] = 'a b' })"), "error: xml.str: 'a b' is not an XML name");
    EXPECT_EQ(eval("return xml.str({ [0] = 'a', ['1x'] = 1 })"), "error: xml.str: '1x' is not an XML name");
    EXPECT_EQ(eval("return xml.str({ [0] = 'a', ['<b>'] = {} })"), "error: xml.str: '<b>' is not an XML name");
    EXPECT_EQ(eval("return xml.str('x', 0, '')"), "error: xml.str: '' is not an XML name");
    EXPECT_EQ(eval("return xml.str({ [0] = 'a', ['\xE5\x90\x8D'] = 'v', ['_x.y-z:1'] = 2 })"),
              "<a _x.y-z:1=\"2\" \xE5\x90\x8D=\"v\" />\n");
    // Escapes: markup characters, control characters, and line ends and tabs in attribute values;
    // white space at a text's ends is written as references.
    EXPECT_EQ(eval(R"(return xml.str({ [0] = 'a', v = '<"&\'>\n\t\r\1', 'x\r\2y' }))"),
              "<a v=\"&lt;&quot;&amp;&apos;&gt;&#10;&#9;&#13;&#1;\">x&#13;&#2;y</a>\n");
    EXPECT_EQ(eval("return xml.str({ [0] = 'a', ' p ]]> q\\n' })"), "<a>&#32;p ]]&gt; q&#10;</a>\n");

    // What was written reads back as the same tables.
    set("doc", kShop);
    EXPECT_EQ(eval("local once = xml.str(xml.eval(doc)) return tostring(xml.str(xml.eval(once)) == once)"), "true");
}

// Whatever the writer writes, the reader reads back as the same tables (texts trimmed of nothing
// they had, numbers as their text, tables without a tag as "table" elements).
TEST_F(XmlModuleTest, TablesRoundTripThroughTheirText) {
    eval(R"(
        function same(a, b)
            if type(a) ~= "table" or type(b) ~= "table" then return tostring(a) == tostring(b) end
            for k, v in pairs(a) do if not same(v, b[k]) then return false end end
            for k in pairs(b) do if a[k] == nil then return false end end
            return true
        end
        function roundTrip(t, expected)
            local text = xml.str(t)
            local back, message = xml.eval(text)
            if not back then return message .. " in " .. text end
            return same(back, expected or t) and "same" or "differs: " .. text
        end
    )");
    struct Case {
        const char* what;
        const char* table;
        const char* expected; // when it is not the table itself
    } cases[] = {
        {"GB2312 bytes", R"({ [0] = "p", name = "\192\238\203\196", "\213\197\200\253" })", nullptr},
        {"control characters", R"({ [0] = "c", v = "a\1b\31c\0d", "x\2y\0z\127" })", nullptr},
        {"line ends and tabs in attributes", R"({ [0] = "a", v = "one\ntwo\r\nthree\tfour  " })", nullptr},
        {"carriage returns in text", R"({ [0] = "a", "one\r\ntwo\rthree" })", nullptr},
        {"white space at a text's ends", R"({ [0] = "a", "  padded\t", { [0] = "b" }, " ]]> ", { [0] = "b" }, "\n" })",
         nullptr},
        {"CDATA read from a document", R"(xml.eval("<a><![CDATA[ <b>&amp; ]]><i/><![CDATA[x]]><![CDATA[y]]></a>"))",
         R"({ [0] = "a", " <b>&amp; ", { [0] = "i" }, "xy" })"},
        {"markup characters", R"({ [0] = "m", q = "\"'<>&", "<&>'\"" })", nullptr},
        {"tables without a tag", R"({ "x", { "y", { [0] = "z" } } })",
         R"({ [0] = "table", "x", { [0] = "table", "y", { [0] = "z" } } })"},
        {"numbers and booleans", R"({ [0] = "n", count = 3, on = true, 2.5 })",
         R"({ [0] = "n", count = "3", on = "true", "2.5" })"},
        {"GB2312 bytes with control characters and CDATA",
         R"({ [0] = "\214\208", k = "\214\208\1", " \214\208 ", { [0] = "e", "\9\214\208\2" } })", nullptr},
    };
    for (const Case& c : cases) {
        std::string expected = c.expected ? c.expected : "nil";
        EXPECT_EQ(eval(std::string("return roundTrip(") + c.table + ", " + expected + ")"), "same") << c.what;
    }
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
        // As LuaXML has them: "" for any, the tag read with an explicit nil, nil for what is not a
        // table, found tables answering as elements, LuaXML's own name.
        {"shop:find('', 'price')[0]", "item"},
        {"shop:find('item', '', '').id", "1"},
        {"shop:find('item', 'id', '').id", "1"},
        {"shop:find('')[0]", "shop"},
        {"xml.tag(shop, nil)", "shop"},
        {"xml.tag('text')", "nil"},
        {"xml.append('text', 'x')", "nil"},
        {"(function() local t = { [0] = 'r', { [0] = 'c', k = 'v' } } return xml.find(t, 'c'):str() end)()",
         "<c k=\"v\" />\n"},
        {"xml.encode('<a & \\'b\\'>')", "&lt;a &amp; &apos;b&apos;&gt;"},
        {"tostring(require('LuaXML') == xml)", "true"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(eval(std::string("return ") + c.expression), c.value) << c.expression;

    // Tables that contain themselves are refused by the writer; find looks at each table once.
    eval("loop = xml.new('a') loop[1] = loop loop[2] = xml.new('b')");
    EXPECT_EQ(eval("return xml.str(loop)"), "error: xml.str: nesting deeper than 200 levels");
    EXPECT_EQ(eval("return xml.find(loop, 'none')"), "nil");
    EXPECT_EQ(eval("return xml.find(loop, 'b')[0]"), "b");

    // Deeper than the writer goes, in document order.
    std::string deep;
    for (int i = 0; i < 1000; ++i)
        deep += "<d n='" + std::to_string(i) + "'>";
    deep += "<leaf/>";
    for (int i = 0; i < 1000; ++i)
        deep += "</d>";
    set("deep", deep);
    EXPECT_EQ(eval("local d = xml.eval(deep) return xml.find(d, 'leaf')[0] .. ' ' .. d:find('d', 'n', '700').n"),
              "leaf 700");
}

TEST_F(XmlModuleTest, RegisteredCodes) {
    eval("xml.registerCode('\xC2\xA9', '&copy;') xml.registerCode('<<', '&dlt;') xml.registerCode('~', '[tilde]')");
    EXPECT_EQ(eval("return xml.str({ [0] = 'c', sign = '\xC2\xA9~', '<<\xC2\xA9' })"),
              "<c sign=\"&copy;[tilde]\">&dlt;&copy;</c>\n");
    EXPECT_EQ(eval("local e = xml.eval('<c sign=\"&copy;\">&dlt; &copy; &amp;</c>') return e.sign .. e[1]"),
              "\xC2\xA9<< \xC2\xA9 &");
    // A code that is there already, by its characters or by its entity, is refused.
    EXPECT_EQ(eval("return xml.registerCode('\xC2\xA9', '(c)')"),
              "error: xml.registerCode: '\xC2\xA9' or '(c)' is a code already");
    EXPECT_EQ(eval("return xml.registerCode('(c)', '&copy;')"),
              "error: xml.registerCode: '(c)' or '&copy;' is a code already");
    EXPECT_EQ(eval("return xml.registerCode('&', '&and;')"),
              "error: xml.registerCode: '&' or '&and;' is a code already");
    EXPECT_EQ(eval("return xml.encode('\xC2\xA9')"), "&copy;");
    EXPECT_NE(eval("return select(2, pcall(xml.registerCode, '', 'x'))").find("bad argument #1"), std::string::npos);
    // Text that only looks like an entity is not decoded twice.
    EXPECT_EQ(eval("return xml.encode('&lt;')"), "&amp;lt;");
    // In a document whose bytes pass through, a registered code's characters are those bytes.
    EXPECT_EQ(eval("return xml.eval('<?xml version=\"1.0\" encoding=\"GBK\"?><c>&copy;\xB0\xA1</c>')[1]"),
              "\xC2\xA9\xB0\xA1");
}

// Malformed documents give nil and the message, as LuaXML does; a wrong argument still raises.
TEST_F(XmlModuleTest, MalformedXmlGivesNilWithMessageAndLine) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"<a><b></a>", "nil,xml.eval: mismatched tag at line 1"},
        {"<a>\n<b>\n</a>", "nil,xml.eval: mismatched tag at line 3"},
        {"", "nil,xml.eval: no element found at line 1"},
        {"   \n", "nil,xml.eval: no element found at line 2"},
        {"<a>\n&unknown;</a>", "nil,xml.eval: undefined entity at line 2"},
        {"<a></a><b/>", "nil,xml.eval: junk after document element at line 1"},
        {"<a x='1' x='2'/>", "nil,xml.eval: duplicate attribute at line 1"},
        {"<?xml version='1.0' encoding='UTF-8'?><a>\xFF</a>",
         "nil,xml.eval: not well-formed (invalid token) at line 1"},
        {"<a", "nil,xml.eval: unclosed token at line 1"},
        {"<a><![CDATA[&#1;]]>&#xD800;</a>", "nil,xml.eval: reference to invalid character number at line 1"},
    };
    for (const Case& c : cases) {
        set("text", c.text);
        EXPECT_EQ(eval("return xml.eval(text)"), c.error) << c.text;
    }
    // With registered named codes an undeclared entity is still an error.
    eval("xml.registerCode('\xC2\xA9', '&copy;')");
    set("text", "<a>\n\n&nope;</a>");
    EXPECT_EQ(eval("return xml.eval(text)"), "nil,xml.eval: undefined entity at line 3");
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
    EXPECT_EQ(eval("return xml.eval(text)").rfind("nil,xml.eval: limit on input amplification factor", 0), 0u);
    // The limits are the module's own, not the library's defaults: 5 MB out of 5 KB passes expat's
    // own threshold (8 MiB) but not ours (4 MiB).
    std::string wide = "<!DOCTYPE a [<!ENTITY k \"" + std::string(1000, 'k') + "\">]><a>";
    for (int i = 0; i < 5000; ++i)
        wide += "&k;";
    set("text", wide + "</a>");
    EXPECT_EQ(eval("return xml.eval(text)").rfind("nil,xml.eval: limit on input amplification factor", 0), 0u);
    set("text", "<!DOCTYPE a [<!ENTITY k \"kk\">]><a>&k;&k;</a>");
    EXPECT_EQ(eval("return xml.eval(text)[1]"), "kkkk");
}

// Encodings: UTF-8 as it is; a declared encoding expat does not know (GB2312, GBK) or none at all
// with bytes that are not UTF-8: the bytes pass through; one expat knows (ISO-8859-1): decoded.
TEST_F(XmlModuleTest, EncodingsThatExpatDoesNotKnowPassTheirBytesThrough) {
    const std::string name = "\xC0\xEE\xCB\xC4"; // two characters in GB2312
    struct Case {
        std::string text;
        std::string value;
    } cases[] = {
        {"<?xml version=\"1.0\" encoding=\"GB2312\"?><a n=\"" + name + "\">" + name + "</a>", name + name},
        {"<?xml version='1.0' encoding='gbk'?>\n<a n='" + name + "'>" + name + "&#233;</a>", name + name + "\xE9"},
        {"<a n='" + name + "'>" + name + "</a>", name + name},
        {"<?xml version=\"1.0\"?><a n='" + name + "'>\xE4\xB8\xAD</a>", name + "\xE4\xB8\xAD"},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a n='\xE9'>\xE9</a>", "\xC3\xA9\xC3\xA9"},
        {"<a n='\xE4\xB8\xAD'>&#x4E2D;</a>", "\xE4\xB8\xAD\xE4\xB8\xAD"},
    };
    for (const Case& c : cases) {
        set("text", c.text);
        EXPECT_EQ(eval("local a = xml.eval(text) return a.n .. a[1]"), c.value) << c.text;
    }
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
    EXPECT_EQ(eval("return xml.load('missing.xml')"), "nil,xml.load: cannot read 'missing.xml'");
    EXPECT_EQ(eval("return xml.load('bad.xml')"), "nil,xml.load: mismatched tag at line 2 of 'bad.xml'");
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
    // The declaration names the encoding written: UTF-8, or GB2312 when bytes that are not UTF-8
    // are written as they are; both read back the same.
    EXPECT_EQ(eval("xml.save(xml.new('\xC0\xEE'), 'gb.xml') return xml.load('gb.xml')[0]"), "\xC0\xEE");
    ASSERT_TRUE(files->getFileData(dir.path() + "writable/gb.xml", saved));
    EXPECT_EQ(saved, "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<\xC0\xEE />\n");

    // Special files are refused, never waited on; a save replaces a file whole, so a reader on
    // another thread finds one document or the other.
    test::SpecialFiles specials(dir.path());
    for (const std::string& path : specials.paths()) {
        set("special", path);
        EXPECT_EQ(eval("return xml.load(special)"), "nil,xml.load: cannot read '" + path + "'");
    }
    set("fifo", specials.fifo);
    EXPECT_EQ(eval("return xml.save(xml.new('x'), fifo)"), "error: xml.save: cannot write '" + specials.fifo + "'");
    eval("small, large = xml.new('small'), xml.new('large') for i = 1, 20000 do large[i] = xml.new('i') end");
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        std::string data;
        while (!done)
            if (files->getFileData(dir.path() + "writable/race.xml", data) &&
                data.find("</large>") == std::string::npos && data.find("<small />") == std::string::npos)
                ++torn;
    });
    EXPECT_EQ(eval("for i = 1, 60 do xml.save(i % 2 == 0 and small or large, 'race.xml') end return 'saved'"), "saved");
    done = true;
    reader.join();
    EXPECT_EQ(torn, 0);

    files->setResourceRoot(root);
    files->setWritablePath(writable);
}

TEST_F(XmlModuleTest, ClosingRemovesTheModule) {
    EXPECT_EQ(eval("return tostring(require('xml') == xml)"), "true");
    eval("kept = xml.eval");
    VELD::closeXmlModule(L);
    EXPECT_EQ(eval("return type(xml) .. type(package.loaded.xml) .. type(package.loaded.LuaXML)"), "nilnilnil");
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
    EXPECT_FALSE(codes.add("<&>", "&other;"));  // there already, by its characters
    EXPECT_FALSE(codes.add("three", "&trio;")); // or by its entity
    EXPECT_TRUE(codes.add("\x01", "&ctl;"));    // a character XML cannot hold: not declared
    EXPECT_TRUE(codes.add("x", "&1bad;"));      // not an entity name: written, never read
    EXPECT_TRUE(codes.add("\xC3", "&half;"));   // not UTF-8: declared only for documents read byte by byte
    EXPECT_EQ(codes.declarations(), "<!ENTITY trio \"&#38;#60;&#38;#38;&#38;#62;\">\n");
    EXPECT_EQ(codes.declarations(true), "<!ENTITY trio \"&#38;#60;&#38;#38;&#38;#62;\">\n<!ENTITY half \"&#195;\">\n");
    // Control characters as references; tabs and line ends too in attribute values.
    EXPECT_EQ(codes.encode("a\tb\nc\rd\x1F\x7F"), "a\tb\nc&#13;d&#31;\x7F");
    EXPECT_EQ(codes.encode("a\tb\nc\rd", true), "a&#9;b&#10;c&#13;d");
}

} // namespace
