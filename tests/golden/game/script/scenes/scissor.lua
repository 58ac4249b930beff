-- A scrolled panel clipped to its view, with a second clipped view inside it that reaches past
-- the first one's edge: only what lies inside both shows.
return function(scene)
    scene:addChild(LayerColor:create(Color4B(60, 60, 60, 255), 480, 320))
    local view = ScrollView:create(Size(200, 140))
    view:setPosition(40, 90)
    view:setContentSize(Size(400, 400))
    local container = view:getContainer()
    for i = 0, 9 do
        local stripe = LayerColor:create(Color4B(40 + 20 * i, 200 - 15 * i, 120, 255), 400, 20)
        stripe:setPosition(0, 40 * i)
        container:addChild(stripe)
    end
    for i = 0, 4 do
        local sprite = Sprite:create("images/letter.png")
        sprite:setPosition(40 + 70 * i, 150)
        container:addChild(sprite)
    end
    view:setContentOffset(Point(-60, -100))
    scene:addChild(view)

    local inner = ScrollView:create(Size(120, 60))
    inner:setPosition(150, 20) -- reaches 70 points past the outer view's right edge
    inner:setContentSize(Size(120, 60))
    inner:getContainer():addChild(LayerColor:create(Color4B(250, 200, 0, 255), 400, 400))
    view:addChild(inner)

    local unclipped = ScrollView:create(Size(80, 80))
    unclipped:setClippingToBounds(false)
    unclipped:setPosition(340, 40)
    unclipped:getContainer():addChild(LayerColor:create(Color4B(0, 160, 250, 255), 120, 120))
    scene:addChild(unclipped)
end
