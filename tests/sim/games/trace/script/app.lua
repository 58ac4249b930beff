-- A tick handler and a scheduled script function, so that the trace has handler spans.
DirectorExt:registerTickHandle(function() end)
Director:sharedDirector():getScheduler():scheduleScriptFunc(function() end, 0, false)
