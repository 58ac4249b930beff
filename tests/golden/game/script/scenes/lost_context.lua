-- Textures of every kind on screen (images, a sheet, a label's text, render textures), a
-- screenshot, a lost context, and a screenshot of the next frame drawn after it.
return function(scene)
    require("script/scenes/render_texture")(scene)
    SpriteFrameCache:sharedSpriteFrameCache():addSpriteFramesWithFile("images/sheet.plist")
    local framed = Sprite:createWithSpriteFrameName("turned.png")
    framed:setPosition(240, 280)
    scene:addChild(framed)
    local label = Label:create("after a lost context", "", 16)
    label:setPosition(240, 20)
    scene:addChild(label)

    local dir = getWritePath()
    Director:sharedDirector():getScheduler():scheduleScriptFunc(function()
        local frame = sim.frame()
        if frame == 4 then
            assert(sim.screenshot(dir .. "before.png"), "no screenshot before")
            sim.loseContext()
        elseif frame == 6 then
            assert(sim.screenshot(dir .. "after.png"), "no screenshot after")
            print("lost context: screenshots taken")
            sim.quit(0)
        end
    end, 0, false)
end
