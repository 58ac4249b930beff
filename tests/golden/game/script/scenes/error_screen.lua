-- The error screen over a game: a binding's argument error (two lines of text) raised two calls
-- down from a tick handler at frame 2, and the same error again at frame 3, which the screen counts.
return function(scene)
    local background = LayerColor:create(Color4B(40, 70, 110, 255), 480, 320)
    scene:addChild(background)
    local title = Label:create("Under the error screen", "", 24)
    title:setPosition(240, 160)
    background:addChild(title)

    local star = Sprite:create("images/letter.png")
    star:setPosition(240, 100)
    background:addChild(star)
    local function place(node)
        node:setPosition(1) -- the y is missing
    end
    local function move()
        place(star)
    end
    DirectorExt:registerTickHandle(function()
        if sim.frame() == 2 or sim.frame() == 3 then move() end
    end)
end
