-- A touch-driven game: a layer counts claimed touches and sums where they ended. The driver below
-- touches at random places (seeded from the clock), so two live runs differ; a replay must give
-- the recorded run's end state whatever the driver does.
local layer = Layer:create()
DirectorExt:getMainScene():addChild(layer)
local touches, sum, backgrounds, messages = 0, 0, 0, ""
layer:setTouchEnabled(true)
layer:registerScriptTouchHandler(function(phase, x, y)
    if phase == "ended" then
        touches = touches + 1
        sum = sum + math.floor(x) * 1000 + math.floor(y)
    end
    return true
end)
DirectorExt:registerUnActive(function() backgrounds = backgrounds + 1 end)

math.randomseed(os.time() + math.floor(os.clock() * 1000000))
DirectorExt:registerTickHandle(function()
    local frame = sim.frame()
    if frame % 5 == 0 and frame < 50 then
        local x, y = math.random(1, 479), math.random(1, 319)
        sim.touch("began", 1, x, y)
        sim.touch("ended", 1, x, y)
    end
    if frame == 20 then
        sim.background()
        sim.foreground()
        -- A number given as a string and an argument the call does not take: the record holds
        -- what the call took.
        sim.javaText("1", "hello " .. math.random(1, 1000), "not taken")
    end
    if frame == 60 then
        print(string.format("end state: touches %d sum %d backgrounds %d", touches, sum, backgrounds))
        sim.quit(0)
    end
end)
