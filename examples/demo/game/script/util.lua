-- Little things several modules need.
local util = {}

-- The whole text of a pooled buffer (read in the pieces readString allows, which stop at a
-- zero byte); the buffer goes back to its pool.
function util.textOf(buffer)
    local parts = {}
    while buffer:getLen() > 0 do
        parts[#parts + 1] = buffer:readString(math.min(buffer:getLen(), 4096))
    end
    xbuf:release(buffer)
    return table.concat(parts)
end

-- Milliseconds since a getSysTick() value (the tick is a wrapping 32-bit number; under
-- veld-sim --virtual-time it follows game time).
function util.since(tick)
    return (getSysTick() - tick) % 4294967296
end

return util
