-- Chinese text, from the fallback behind DejaVu Sans glyph by glyph: a label mixing Chinese with
-- Latin and digits, a boxed label that wraps a line without spaces, a text input holding Chinese
-- text and an empty one showing a Chinese placeholder.
return function(scene)
    scene:addChild(LayerColor:create(Color4B(40, 70, 110, 255), 480, 320))

    local label = Label:create("你好，世界！Veld 中文 123", "", 24)
    label:setColor(Color3B(255, 220, 0))
    label:setPosition(240, 270)
    scene:addChild(label)
    local boxed = Label:create("欢迎来到游戏，请选择服务器并登录账号。", "", 16, Size(200, 0), 1)
    boxed:setPosition(140, 190)
    scene:addChild(boxed)

    local typed = GTextInput:create("", Size(200, 30), 0, "", 18)
    typed:setBkColor(Color4B(240, 240, 240, 255))
    typed:setColor(Color3B(20, 20, 20))
    typed:setString("输入中文 abc")
    typed:setPosition(260, 160)
    scene:addChild(typed)
    local empty = GTextInput:create("请输入用户名", Size(200, 30), 1, "", 18)
    empty:setBkColor(Color4B(200, 200, 200, 255))
    empty:setColor(Color3B(90, 90, 90))
    empty:setPosition(260, 100)
    scene:addChild(empty)
end
