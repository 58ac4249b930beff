-- Frames of a sheet: one stored as it is, one stored turned; both show the same F, also flipped
-- and turned by the node.
return function(scene)
    SpriteFrameCache:sharedSpriteFrameCache():addSpriteFramesWithFile("images/sheet.plist")
    local background = LayerColor:create(Color4B(90, 90, 90, 255), 480, 320)
    scene:addChild(background)
    local x = 40
    for _, name in ipairs({"plain.png", "turned.png"}) do
        local function frame(y)
            local sprite = Sprite:createWithSpriteFrameName(name)
            sprite:setPosition(x, y)
            background:addChild(sprite)
            return sprite
        end
        frame(260)
        frame(200):setFlipX(true)
        frame(140):setFlipY(true)
        frame(80):setRotation(90)
        x = x + 60
    end
end
