-- HTTP GETs through the runtime's one sender, each with its own callback and a deadline of the
-- game's: a player should not wait a minute (the client's read time-out) for the news, so an
-- answer that has not come after `seconds` counts as failed, and if it comes later it is dropped.
local util = require "script/util"

local http = {
    TIMED_OUT = -28, -- the code a time-out gets, as the client's own time-outs do
}

local sender = GHttpSender:sharedInst()
local pending = {} -- request number -> { done = fn(code, body, problem), started = tick, limit = ms }
local lastNumber = 0

-- One handler serves every request; the number given to httpGet comes back with the answer.
sender:registerScriptOnResponse(function(_, _, code, body, problem, _, number)
    local text = util.textOf(body)
    local request = pending[number]
    if not request then return end -- given up on already
    pending[number] = nil
    if code ~= 200 then
        problem = (problem ~= "" and problem) or ("HTTP status " .. code)
    end
    request.done(code, text, problem)
end)

-- Requests base .. "/" .. path; done(code, body, problem) is called once: with status 200 and the
-- body, or with another code and a text saying what went wrong.
function http.get(base, path, seconds, done)
    lastNumber = lastNumber + 1
    pending[lastNumber] = { done = done, started = getSysTick(), limit = seconds * 1000 }
    sender:httpGet(base, path, lastNumber)
    return lastNumber
end

-- Whether any request is still waiting for its answer.
function http.busy()
    return next(pending) ~= nil
end

DirectorExt:registerTickHandle(function()
    local expired = {}
    for number, request in pairs(pending) do
        if util.since(request.started) > request.limit then expired[#expired + 1] = number end
    end
    -- Called after the walk: a callback may start another request.
    for _, number in ipairs(expired) do
        local request = pending[number]
        pending[number] = nil
        request.done(http.TIMED_OUT, "", string.format("no answer within %d s", request.limit / 1000))
    end
end, 250)

return http
