-- A game to poke at from the console: a yellow square, the global `square`, on a black screen.
local scene = DirectorExt:getMainScene()
square = LayerColor:create(Color4B(255, 200, 0, 255), 40, 40)
square:setPosition(20, 30)
scene:addChild(square)
print("console game: started")
