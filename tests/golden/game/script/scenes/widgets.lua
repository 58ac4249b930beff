-- The widgets as the renderer draws them: a translucent stencil cover with two holes (the second
-- cut in a piece of the first) over stripes; a scissor layer whose child reaches past it, with a
-- second scissor layer inside that reaches past the first (its own box replaces the outer one) and
-- a child the outer layer adds after it (no longer clipped: the test is off after the inner one);
-- a password field on a background colour; a particle preset at a fixed seed.
return function(scene)
    scene:addChild(LayerColor:create(Color4B(30, 30, 30, 255), 480, 320))
    for i = 0, 9 do
        local stripe = LayerColor:create(Color4B(200, 60 + 18 * i, 40, 255), 20, 200)
        stripe:setPosition(20 + 20 * i, 100)
        scene:addChild(stripe)
    end
    local cover = GStencilLayer:create(Color4B(0, 0, 0, 200), 200, 200)
    cover:addStencilRegion(Rect(30, 30, 50, 40))
    cover:setStencilColor(Color4B(0, 0, 120, 200))
    cover:addStencilRegion(Rect(120, 120, 40, 40)) -- inside the right piece of the first hole
    cover:fresh()
    cover:setPosition(20, 100)
    scene:addChild(cover)

    local outer = GScissorLayer:create(150, 100)
    outer:setPosition(260, 180)
    outer:addChild(LayerColor:create(Color4B(250, 200, 0, 255), 300, 300)) -- clipped to the 150 x 100
    local inner = GScissorLayer:create(60, 60)
    inner:setPosition(120, 60) -- reaches 30 points past the outer layer's right and top edges
    inner:addChild(LayerColor:create(Color4B(0, 160, 250, 255), 300, 300))
    outer:addChild(inner)
    local after = LayerColor:create(Color4B(220, 40, 40, 255), 40, 140)
    after:setPosition(-20, -30) -- drawn after the inner layer: not clipped at all
    outer:addChild(after)
    scene:addChild(outer)

    local field = GTextInput:create("", Size(160, 30), 1, "", 18)
    field:setBkColor(Color4B(240, 240, 240, 255))
    field:setColor(Color3B(20, 20, 20))
    field:setPwd(true)
    field:setString("secret")
    field:setPosition(280, 40)
    scene:addChild(field)

    local sparks = GParticle:create(2, 60, -1, 1.5, 0, 0, "images/dot.png")
    sparks:setRandomSeed(5)
    sparks:setPosition(120, 50)
    scene:addChild(sparks)
end
