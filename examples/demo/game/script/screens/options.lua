-- Options: each change is saved at once in the local database; a failure says so and the
-- setting still holds for this run.
local settings = require "script/settings"
local ui = require "script/ui"

local options = {}
local COLOURS = { "gold", "cyan", "pink" }
local game, soundLabel, colourLabel, profileLabel

local function refresh()
    soundLabel:setString("Sound: " .. settings.get("sound"))
    colourLabel:setString("Name colour: " .. settings.get("name_colour"))
    local profile = settings.profile()
    profileLabel:setString(string.format("%s: %d wins, best score %d", profile.name, profile.wins, profile.best))
end

function options.create(theGame, parent)
    game = theGame
    options.layer = Layer:create()
    parent:addChild(options.layer)
    ui.panel(options.layer, 8, 44, 464, 232, Color4B(6, 10, 24, 170))
    local menu = ui.menu(options.layer)

    options.soundButton, soundLabel = ui.button(menu, "", 240, 236, function()
        settings.set("sound", settings.get("sound") == "on" and "off" or "on")
        refresh()
    end)
    options.colourButton, colourLabel = ui.button(menu, "", 240, 192, function()
        local next = COLOURS[1]
        for i, colour in ipairs(COLOURS) do
            if colour == settings.get("name_colour") then next = COLOURS[i % #COLOURS + 1] end
        end
        settings.set("name_colour", next)
        refresh()
    end)
    options.tutorialButton = ui.button(menu, "Tutorial again", 240, 148, function()
        settings.set("tutorial", "new")
        ui.toast("The tutorial runs at the next login")
    end)
    options.logoutButton = ui.button(menu, "Log out", 240, 104, function() game.logout() end)
    profileLabel = ui.label(options.layer, "", 12, 240, 62, ui.colour.dim, Point(0.5, 0.5))
end

function options.shown()
    refresh()
end

return options
