-- What the checks modules of the sessions share: the driver calls checks.after(id, game) after
-- each step, which runs the step's checks as a case of its own, and checks.done() at the end.
local T = require("check")

-- after: step id -> function(game) with the checks of that step.
return function(after)
    local checks = {}

    function checks.after(id, game)
        T.section(id)
        local fn = after[id]
        T.ok(fn ~= nil, "checks for the step " .. id)
        if fn then fn(game) end
    end

    function checks.done()
        T.done()
    end

    return checks
end
