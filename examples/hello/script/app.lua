-- The smallest Veld game: a coloured layer, a tick handler that logs once a second, and touches.
local scene = DirectorExt:getMainScene()
local width, height = DirectorExt:getWinSize()

local layer = LayerColor:create(Color4B(40, 90, 160, 255), width, height)
scene:addChild(layer)

local seconds = 0
DirectorExt:registerTickHandle(function()
    seconds = seconds + 1
    print(string.format("hello: %d s of game time", seconds))
end, 1000)

layer:setTouchEnabled(true)
layer:registerScriptTouchHandler(function(phase, x, y)
    print(string.format("hello: touch %s at %.0f, %.0f", phase, x, y))
    return phase == "began"
end)

print(string.format("hello: started on a %d x %d window", width, height))
