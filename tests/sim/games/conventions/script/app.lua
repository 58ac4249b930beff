-- The argument errors docs/api.md's conventions quote: each call, then the second line of its
-- error (the argument's number and what was found and expected).
local star = Sprite:create()
local pack = ProtoPack:create()
local calls = {
    ["star:setPosition(1)"] = function() star:setPosition(1) end,
    ["Color4B(1, 2, 3)"] = function() return Color4B(1, 2, 3) end,
    ["p:toXBuf()"] = function() return pack:toXBuf() end,
}
for call, fn in pairs(calls) do
    local _, message = pcall(fn)
    print(call .. " => " .. (message:match("\n%s*(argument[^\n]*)") or message))
end
sim.quit(0)
