-- The game of the Java suite. It logs in on the channel that talks to Java and reports every call
-- of its handlers back to the Java side as an account switch (outgoing type 10), so the suite sees
-- exactly what the scripts received: "handler(true, \"a\", \"b\")", "active", "inactive".
local sdk = SDK:create(SDK_TYPE_UMBERJADE)

-- Strings quoted, bytes above 127 as \xHH, so GB2312 texts can be compared as text.
local function show(value)
    if type(value) ~= "string" then return tostring(value) end
    return (string.format("%q", value):gsub("[\128-\255]", function(c) return string.format("\\x%02X", c:byte()) end))
end

local function report(...)
    local shown = {}
    for i = 1, select("#", ...) do shown[i] = show((select(i, ...))) end
    sdk:sdkSwitchAccount("handler(" .. table.concat(shown, ", ") .. ")")
end

-- One handler is both the waiting handler (one boolean) and the login handler (ok and two texts).
sdk:sdkLogin(report, "")
DirectorExt:registerUnActive(function() sdk:sdkSwitchAccount("inactive") end)
DirectorExt:registerOnActive(function() sdk:sdkSwitchAccount("active") end)
