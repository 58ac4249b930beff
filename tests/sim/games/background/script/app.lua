-- Goes to the background at frame 3 the way the test asks (the file "mode" in the writable
-- directory): "comeback" for five frames, "together" and straight back (a come-back queued too,
-- which the foreground cancels), "away" for good.
local file = io.open(getWritePath() .. "mode")
local mode = file and file:read("*l") or "comeback"
DirectorExt:registerUnActive(function() print("background at frame " .. sim.frame()) end)
DirectorExt:registerOnActive(function()
    print("foreground at frame " .. sim.frame())
    if mode == "comeback" then sim.quit(0) end
end)
DirectorExt:registerTickHandle(function()
    print("tick " .. sim.frame())
    if sim.frame() == 3 then
        if mode == "comeback" then
            sim.background(5)
        elseif mode == "together" then
            sim.background(5)
            sim.foreground()
        else
            sim.background()
        end
    end
    if sim.frame() == 12 then sim.quit(0) end
end)
