-- Prints the frame number on every tick pass, and what input-method calls with no text field attached say.
DirectorExt:registerTickHandle(function()
    print("frame " .. sim.frame())
    if sim.frame() == 30 then sim.quit(3) end
end)
local ok, err = pcall(sim.insertText, "x")
print("insertText: " .. tostring(ok) .. " " .. tostring(err))
ok, err = pcall(sim.insertText)
print("insertText without text: " .. tostring(ok) .. " " .. tostring(err))
