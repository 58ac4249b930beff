-- The login screen: a name and a password field (the password shown as stars) and a button.
local settings = require "script/settings"
local ui = require "script/ui"

local login = {}
local game, message

-- A field's text without the cursor mark "|" that GTextInput keeps at its end while editing.
local function textOf(field)
    return (string.gsub(field:getString(), "|$", ""))
end

local function field(layer, caption, y, placeholder)
    ui.label(layer, caption, 14, 130, y + 14, ui.colour.dim, Point(1, 0.5))
    local input = GTextInput:create(placeholder, Size(200, 28), 0, ui.FONT, 16)
    input:setPosition(140, y)
    input:setBkColor(Color4B(255, 255, 255, 36))
    input:setColor(ui.colour.text)
    layer:addChild(input)
    return input
end

function login.create(theGame, scene)
    game = theGame
    local layer = Layer:create()
    login.layer = layer
    scene:addChild(layer)

    local logo = Sprite:create("images/logo.png")
    logo:setPosition(240, 262)
    logo:setScale(0.75)
    layer:addChild(logo)
    ui.label(layer, "Veld Demo", 22, 240, 208, ui.colour.accent, Point(0.5, 0.5))

    login.name = field(layer, "Name", 156, "your name")
    login.name:setLimit(16)
    login.password = field(layer, "Password", 116, "your password")
    login.password:setLimit(32)
    login.password:setPwd(true)

    local menu = ui.menu(layer)
    login.button = ui.button(menu, "Log in", 240, 76, function()
        local password = textOf(login.password)
        login.password:setString("") -- the password is not kept, not even in the field
        game.login(textOf(login.name), password)
    end)
    message = ui.label(layer, "", 12, 240, 44, ui.colour.bad, Point(0.5, 0.5))
    ui.label(layer, "Demo accounts: alice / wonderland, bob / builder", 10, 240, 14, ui.colour.dim, Point(0.5, 0.5))
end

function login.shown()
    if textOf(login.name) == "" then login.name:setString(settings.profile().name) end
    login.refresh()
end

function login.refresh()
    message:setString(game.state.loginMessage)
end

return login
