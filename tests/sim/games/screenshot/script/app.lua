-- Takes a screenshot with a relative name, as a test script writing beside itself would, and one
-- with a name that is not a PNG's.
local scene = DirectorExt:getMainScene()
scene:addChild(LayerColor:create(Color4B(40, 90, 160, 255)))
DirectorExt:registerTickHandle(function()
    if sim.frame() == 3 then
        print("sim.screenshot: " .. tostring(sim.screenshot("shots/from-script.png")))
        print("sim.screenshot of a .jpg: " .. tostring(sim.screenshot("shots/from-script.jpg")))
        sim.quit(0)
    end
end)
