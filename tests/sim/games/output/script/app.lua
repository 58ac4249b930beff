-- Prints at once, then runs until a signal; the root scene's exit event shows the normal shutdown.
print("first print")
DirectorExt:getMainScene():registerScriptHandler(function(event)
    if event == "exit" then print("scene " .. event) end
end)
