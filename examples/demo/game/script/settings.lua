-- The player's settings and profile, kept on the device:
--   * settings (sound, the colour of your name in the chat, whether the tutorial ran) in the
--     runtime's local database "client.db", table "settings";
--   * the profile card (the last name that logged in, wins, best score) in "profile.txt" in the
--     writable directory, written to "profile.tmp" first and renamed over the old file, so a
--     write that fails (a full disk) never leaves a half-written or empty profile behind.
-- Nothing here holds a password. A failed save keeps the values in memory, says so through the
-- reporter (a toast) and is tried again on the next save.
local util = require "script/util"

local settings = {}

local DEFAULTS = { sound = "on", name_colour = "gold", tutorial = "new" }
local PROFILE, PROFILE_TMP = "profile.txt", "profile.tmp"

local values = {}
local profile = { name = "", wins = 0, best = 0 }
local report = function(text) print("[demo] " .. text) end

-- Values go into SQL as quoted literals: quotes doubled, so no value can change the statement.
local function quote(text)
    return "'" .. string.gsub(tostring(text), "'", "''") .. "'"
end

function settings.setReporter(fn)
    report = fn
end

function settings.open()
    for key, value in pairs(DEFAULTS) do values[key] = value end
    local code = GSQLiteExt:createTable("create table settings (key text primary key, value text)", "settings")
    if code ~= 0 then
        report("Settings cannot be kept on this device (database error " .. code .. ")")
    end
    local rows = GSQLiteExt:querySQL("select key, value from settings", "ss")
    for i = 0, rows.n - 1 do
        local row = rows[tostring(i)]
        if DEFAULTS[row.key] and row.value then values[row.key] = row.value end
    end

    local buffer = read_file(PROFILE)
    if buffer then
        for key, value in string.gmatch(util.textOf(buffer), "(%w+)=([^\n]*)") do
            if key == "name" then
                profile.name = value
            elseif key == "wins" or key == "best" then
                profile[key] = tonumber(value) or 0
            end
        end
    end
end

function settings.get(key)
    return values[key]
end

-- Sets and saves one setting; false (and a report) when the database refused it.
function settings.set(key, value)
    values[key] = value
    local code = GSQLiteExt:executeSQL("insert or replace into settings (key, value) values (" .. quote(key) .. ", "
        .. quote(value) .. ")")
    if code ~= 0 then
        report("Could not save the setting (database error " .. code .. ")")
        return false
    end
    return true
end

function settings.profile()
    return profile
end

-- Writes the profile card; false (and a report) when the file could not be written.
function settings.saveProfile()
    local text = string.format("name=%s\nwins=%d\nbest=%d\n", profile.name, profile.wins, profile.best)
    local buffer = xbuf:create()
    buffer:writeString(text, #text)
    local status = save_file(PROFILE_TMP, buffer, 1) -- mode 1 replaces a leftover temporary file
    xbuf:release(buffer)
    if status ~= 0 then
        report("Could not save your profile (is the disk full?)")
        return false
    end
    local ok, problem = os.rename(getWritePath() .. PROFILE_TMP, getWritePath() .. PROFILE)
    if not ok then
        report("Could not save your profile (" .. tostring(problem) .. ")")
        return false
    end
    return true
end

return settings
