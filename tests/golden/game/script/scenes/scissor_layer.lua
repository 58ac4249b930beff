-- Scissor layers on frames of other shapes than the design's 3:2: each layer clips a child that
-- reaches far past it, and an unclipped white frame one point outside the layer shows where the
-- layer lies, so the clipped colour fills the frame's inside exactly on 960 x 640, on the
-- letterboxed 1920 x 1080 and 800 x 400, and on any other size. The bars outside the grey design
-- area are the letterbox.
return function(scene)
    scene:addChild(LayerColor:create(Color4B(70, 70, 70, 255), 480, 320))
    local function framed(parent, x, y, width, height, color)
        local border = LayerColor:create(Color4B(255, 255, 255, 255), width + 2, height + 2)
        border:setPosition(x - 1, y - 1)
        parent:addChild(border)
        local hole = LayerColor:create(Color4B(0, 0, 0, 255), width, height)
        hole:setPosition(x, y)
        parent:addChild(hole)
        local layer = GScissorLayer:create(width, height)
        layer:setPosition(x, y)
        local overflow = LayerColor:create(color, width + 400, height + 400)
        overflow:setPosition(-200, -200)
        layer:addChild(overflow)
        parent:addChild(layer)
    end
    framed(scene, 100, 50, 200, 100, Color4B(250, 200, 0, 255))
    framed(scene, 10, 220, 60, 90, Color4B(0, 160, 250, 255)) -- near the design area's left edge
    framed(scene, 380, 180, 90, 130, Color4B(220, 40, 40, 255)) -- near its right and top edges
    -- Inside a parent that moves it: the box follows the layer's world position.
    local parent = Node:create()
    parent:setPosition(330, 20)
    scene:addChild(parent)
    framed(parent, 5, 10, 50, 50, Color4B(60, 220, 90, 255))
end
