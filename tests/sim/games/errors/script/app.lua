-- Raises where the test asks (the file "mode" in the writable directory): in a tick handler, through
-- a binding's argument check, in a module loaded with require, or through checks in another file.
local mode = io.open(getWritePath() .. "mode") and io.open(getWritePath() .. "mode"):read("*l") or "handler"
local function inner()
    local missing = nil
    return missing.field
end
DirectorExt:registerTickHandle(function()
    print("tick " .. sim.frame())
    if sim.frame() == 3 then
        if mode == "handler" then
            inner()
        elseif mode == "argument" then
            getSysTick(1)
        elseif mode == "module" then
            require("script/broken")
        elseif mode == "value" then
            require("script/values").color()
        elseif mode == "binding" then
            require("script/values").position()
        end
    end
    if sim.frame() == 6 then sim.quit(0) end
end)
