-- Argument errors raised in a file other than the tick handler's: a value type made with too few
-- numbers, and a binding given too few.
local M = {}
function M.color()
    return Color4B(1, 2, 3)
end
function M.position()
    local node = Node:create()
    node:setPosition(1)
end
return M
