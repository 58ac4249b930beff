local version = 1
print("version " .. version)
DirectorExt:registerTickHandle(function()
    if sim.frame() % 12 == 0 then print("running version " .. version) end
end)
