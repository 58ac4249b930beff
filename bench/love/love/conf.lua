-- LÖVE's side of the side-by-side scenes: a 960 x 640 window without vsync, and only the modules
-- the scenes use (audio would look for a sound device the benchmark machine lacks).
function love.conf(t)
    t.identity = "veld-bench"
    t.window.title = "love-bench"
    t.window.width = 960
    t.window.height = 640
    t.window.vsync = 0
    t.window.highdpi = false
    t.modules.audio = false
    t.modules.sound = false
    t.modules.joystick = false
    t.modules.physics = false
    t.modules.video = false
    t.modules.touch = false
end
