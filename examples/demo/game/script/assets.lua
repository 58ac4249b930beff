-- Images loaded in the background: the icon sheet comes in through GImgAsyncLoader (its texture
-- is decoded on the loader thread) while the login screen is up.
local assets = { iconsReady = false }

local ICONS = "images/icons.plist"
local waiting = {}

function assets.load()
    local status = GImgAsyncLoader:sharedInst():addSpriteFramesWithFileAsync(ICONS, function()
        assets.iconsReady = true
        print("[demo] the icons are loaded")
        for _, fn in ipairs(waiting) do fn() end
        waiting = {}
    end)
    if status ~= 0 then print("[demo] the icon sheet " .. ICONS .. " is missing") end
end

-- Runs fn once the icons are there (at once when they are).
function assets.whenIcons(fn)
    if assets.iconsReady then fn() else waiting[#waiting + 1] = fn end
end

-- The sprite frame of an icon of the sheet ("coin.png"), or nil before the sheet is loaded.
function assets.icon(name)
    if not assets.iconsReady then return nil end
    return SpriteFrameCache:sharedSpriteFrameCache():spriteFrameByName(name)
end

return assets
