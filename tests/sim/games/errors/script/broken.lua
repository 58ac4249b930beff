-- A module whose body fails when it runs.
local t = {}
return t.missing.field
