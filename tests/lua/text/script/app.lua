-- The script names of text: Label, TextField (with sim.insertText and sim.deleteBackward) and
-- MenuItemLabel.
local T = require("check") -- tests/lua/lib, through LUA_PATH (run_suite.sh)

local root = DirectorExt:getMainScene()

-- Labels: the width of a line is the sum of its glyphs' advances, lines are one height apart.
local label = Label:create("Hello", "Arial", 20)
T.eq(tolua.type(label), "Label", "Label:create")
T.eq(label:getString(), "Hello", "getString")
T.eq(label:getFontName(), "Arial", "getFontName")
T.eq(label:getFontSize(), 20, "getFontSize")
local function width(text) return Label:create(text, "Arial", 20):getContentSize().width end
T.near(width("ab"), width("a") + width("b"), 1e-4, "advances add up")
T.near(width("éé"), 2 * width("é"), 1e-4, "UTF-8 text")
local lineHeight = label:getContentSize().height
T.ok(lineHeight > 20 and lineHeight < 30, "one line's height")
label:setString("one\ntwo")
T.near(label:getContentSize().height, 2 * lineHeight, 1e-4, "two lines")
label:setColor(Color3B(255, 0, 0))
T.eq(label:getColor().r, 255, "a label is a sprite: setColor")
T.eq(tolua.type(label:getTexture()), "Texture2D", "getTexture: the image of its text")
T.near(width("中"), 20, 1e-4, "Chinese from the fallback font: a character an em wide")
label:setString("")
T.eq(label:getContentSize().width, 0, "an empty label has no size")

-- Every byte is kept (a NUL draws as nothing); a text is cut at what a label holds.
local withNul = Label:create("a\0b", "", 20)
T.eq(withNul:getString(), "a\0b", "a NUL and what follows it are kept")
T.near(withNul:getContentSize().width, Label:create("ab", "", 20):getContentSize().width, 1e-4, "a NUL has no width")
withNul:setString("\0\0x\0")
T.eq(withNul:getString(), "\0\0x\0", "setString keeps them too")
local long = Label:create(string.rep("a", 4e6), "", 20)
T.eq(#long:getString(), 262144, "four million bytes are cut to 256 KiB")
T.near(long:getContentSize().width, 262144 * width("a"), 262144 * width("a") * 1e-3, "all of them laid out")

local boxed = Label:create("centred", "", 14, Size(100, 40), 1)
T.eq(boxed:getContentSize().width * 1000 + boxed:getContentSize().height, 100040, "the fixed box")
T.eq(boxed:getHorizontalAlignment(), 1, "centre")
boxed:setHorizontalAlignment(2)
T.eq(boxed:getHorizontalAlignment(), 2, "right")
boxed:setHorizontalAlignment(7)
T.eq(boxed:getHorizontalAlignment(), 0, "other numbers are left")
boxed:setDimensions(Size(50, 0))
T.eq(boxed:getDimensions().width, 50, "getDimensions")
T.eq(boxed:getContentSize().width, 50, "the new box")
T.eq(tolua.type(Label:create("x", "", 10, Size(10, 10))), "Label", "alignment is optional")

T.raises("error in function 'create'.", Label.create, Label, "x")
T.raises("error in function 'create'.", Label.create, Label, "x", "Arial", 12, 40)
T.raises("error in function 'setString'.", label.setString, label, nil)
T.raises("invalid 'self' in function 'getString'", Label.getString, nil)

-- Text fields: the placeholder shows while the text is empty; the keyboard's input arrives in
-- the next frame, in call order with touches.
local field = TextField:create("your name", "", 16)
T.eq(tolua.type(field), "TextField", "TextField:create")
T.eq(field:getString(), "", "no text yet")
T.eq(field:getPlaceHolder(), "your name", "getPlaceHolder")
T.ok(field:getContentSize().width > 0, "the placeholder's size")
field:setPlaceHolder("who\0?")
T.eq(field:getPlaceHolder(), "who\0?", "a placeholder keeps its NUL")
T.eq(TextField:create("p\0q", "", 16):getPlaceHolder(), "p\0q", "at creation too")
field:setPlaceHolder("your name")
field:setPlaceHolder(nil)
T.eq(field:getPlaceHolder(), "your name", "setPlaceHolder(nil) does nothing")
field:retain()
local sized = TextField:create("p", Size(120, 30), 2, "", 14)
T.eq(sized:getContentSize().width * 1000 + sized:getContentSize().height, 120030, "the field's box")
T.raises("error in function 'create'.", TextField.create, TextField, "p", Size(1, 1), "left", "", 14)
T.raises("invalid 'self' in function 'attachWithIME'", TextField.attachWithIME, nil)

-- Label items in a menu.
local menu = Menu:create()
root:addChild(menu)
local itemLabel = Label:create("Play", "", 18)
local item = MenuItemLabel:create(itemLabel)
T.eq(tolua.type(item), "MenuItemLabel", "MenuItemLabel:create")
T.ok(item:getLabel() == itemLabel, "getLabel")
T.eq(item:getContentSize().width, itemLabel:getContentSize().width, "the label's size")
item:setString("Play again")
T.eq(item:getContentSize().width, itemLabel:getContentSize().width, "and after setString")
T.eq(itemLabel:getString(), "Play again", "setString reaches the label")
item:setPosition(240, 160)
menu:addChild(item)
local taps = 0
item:registerScriptTapHandler(function(tag, tapped)
    if tapped == item then taps = taps + 1 end
end)
T.raises("error in function 'create'.", MenuItemLabel.create, MenuItemLabel, Sprite:create())

T.steps({
    function()
        T.eq(field:attachWithIME(), true, "attachWithIME")
        T.eq(field:isAttachedWithIME(), true, "attached")
        sim.insertText("ab")
        sim.insertText("é")
        sim.deleteBackward()
        sim.insertText("c")
        T.eq(field:getString(), "", "nothing before the next frame")
    end,
    function()
        T.eq(field:getString(), "abc", "inserted and deleted in call order")
        T.eq(field:getCharCount(), 3, "getCharCount")
        field:setString("")
        sim.insertText("né")
        sim.insertText("\n")
        sim.insertText("lost")
    end,
    function()
        T.eq(field:getString(), "né", "the return key inserts nothing")
        T.eq(field:isAttachedWithIME(), false, "and closes the keyboard")
        T.eq(field:detachWithIME(), false, "detached already")
        sim.touch("began", 2, 240, 160)
        sim.touch("ended", 2, 240, 160)
    end,
    function()
        T.eq(taps, 1, "the label item was tapped")
        T.eq(field:attachWithIME(), true, "attached again")
        field:setString("")
        sim.insertText(string.rep("z", 3e6))
    end,
    function()
        T.eq(#field:getString(), 262144, "a huge insertion is cut to what the field holds")
        sim.insertText("more")
    end,
    function()
        T.eq(#field:getString(), 262144, "a full field takes no more")
        field:release()
    end,
})
