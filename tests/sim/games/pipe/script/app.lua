-- Prints a line and makes an input call every frame, for a reader that stops after the first line.
DirectorExt:registerTickHandle(function()
    print("frame " .. sim.frame())
    sim.touch("began", 1, 100, 100)
    sim.touch("ended", 1, 100, 100)
end)
