-- Sprites and a label drawn into a render texture, which the scene then shows; a second render
-- texture gets the first one's image drawn into it, and is shown turned.
return function(scene)
    scene:addChild(LayerColor:create(Color4B(30, 80, 50, 255), 480, 320))
    local canvas = RenderTexture:create(128, 96)
    canvas:beginWithClear(0.9, 0.9, 1, 0.8)
    for i = 0, 3 do
        local sprite = Sprite:create("images/letter.png")
        sprite:setPosition(20 + 28 * i, 70 - 12 * i)
        sprite:visit()
    end
    local label = Label:create("drawn", "", 18)
    label:setColor(Color3B(200, 0, 0))
    label:setPosition(64, 16)
    label:visit()
    canvas:endToLua()
    canvas:setPosition(40, 160)
    scene:addChild(canvas)

    local copy = RenderTexture:create(160, 160)
    copy:beginWithClear(1, 1, 1, 1)
    canvas:setPosition(16, 32)
    canvas:visit()
    canvas:setPosition(40, 160)
    copy:endToLua()
    copy:setPosition(280, 40)
    copy:setRotation(-30)
    scene:addChild(copy)
end
