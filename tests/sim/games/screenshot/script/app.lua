-- Takes a screenshot with a relative name, as a test script writing beside itself would.
local scene = DirectorExt:getMainScene()
scene:addChild(LayerColor:create(Color4B(40, 90, 160, 255)))
DirectorExt:registerTickHandle(function()
    if sim.frame() == 3 then
        print("sim.screenshot: " .. tostring(sim.screenshot("shots/from-script.png")))
        sim.quit(0)
    end
end)
