-- The xml module as a game uses it: registered at start-up, packaged documents, saved copies in
-- the writable directory, element helpers and errors for malformed XML.
local T = require("check") -- tests/lua/lib, through LUA_PATH (run_suite.sh)

T.eq(type(xml), "table", "registered at start-up")
T.ok(require("xml") == xml, "require gives the same module")

local shop = xml.load("data/shop.xml")
T.eq(shop[0], "shop")
T.eq(shop.name, "Tom & Jerry's", "entities in attributes")
T.eq(shop.version, "3")
T.eq(#shop, 5, "two sections, a text run, an element and a text run")
local fruit = shop:find("section", "id", "fruit")
T.eq(#fruit, 2)
T.eq(fruit[1][1], "Apple <red>", "entities in text")
T.eq(fruit[2][1], "Pear \226\152\186", "character references")
T.eq(shop:find("item", "price", "3").id, "pear")
T.eq(shop:find("section", "id", "empty")[1], nil, "an empty element has no children")
T.eq(shop[3], "Open")
T.eq(shop[4][0] .. "=" .. shop[4][1], "b=daily")
T.eq(shop[5], "till late")

T.section("Changed and saved, the writable copy is what loads next")
local item = fruit:append("item")
item.id = "plum"
item[1] = "Plum & co"
T.eq(createPack("data"), 0)
T.eq(xml.save(shop, "data/shop.xml"), true)
local again = xml.load("data/shop.xml")
T.eq(again:find("item", "id", "plum")[1], "Plum & co")
T.eq(tostring(again:find("item", "id", "plum")), '<item id="plum">Plum &amp; co</item>\n')

local ok, message = pcall(xml.eval, "<a>\n<b>\n</a>")
T.eq(ok, false)
T.eq(message, "xml.eval: mismatched tag at line 3")
T.raises("xml.load: cannot read 'data/none.xml'", xml.load, "data/none.xml")

T.done()
