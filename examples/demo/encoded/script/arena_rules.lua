-- The arena's rules. This file ships encoded (veld-crypt, into the writable directory) and is
-- loaded by GameLoader's asynchronous path: the rules of a game are what a team keeps out of
-- plain sight. Its text runs without results, so it registers itself with package.loaded.
local rules = {
    stars = 3, -- stars to catch in a row
    starSeconds = 2.5, -- how long a star waits for the finger
}

-- Where the stars of a round appear, in the arena's field (464 x 200 points).
local SPOTS = { { 110, 150 }, { 350, 70 }, { 232, 160 }, { 80, 60 }, { 390, 150 }, { 240, 50 } }

function rules.spot(round, star)
    local spot = SPOTS[(round * 2 + star) % #SPOTS + 1]
    return spot[1], spot[2]
end

-- Points for a star caught after `seconds`: quick fingers score more.
function rules.points(seconds)
    return math.max(50, 100 - math.floor(seconds * 20))
end

package.loaded["script/arena_rules"] = rules
