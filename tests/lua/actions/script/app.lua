-- The script names of actions, particles and render textures: creation and argument checks,
-- positions at given frames under virtual time, CallFunc (the node, a function that raises,
-- actions started inside coroutines), callbacks that change what runs, and dead actions.
local T = require("check") -- tests/lua/lib, through LUA_PATH (run_suite.sh)

local root = DirectorExt:getMainScene()

local function node()
    local n = Node:create()
    root:addChild(n)
    return n
end

-- Whether the node has died (a script that kept it gets the invalid-self error).
local function gone(n)
    return not pcall(n.getParent, n)
end

-- Types, bases and argument checks.
local made = {
    MoveTo = MoveTo:create(1, Point(1, 2)), MoveBy = MoveBy:create(1, Point(1, 2)),
    ScaleTo = ScaleTo:create(1, 2), RotateTo = RotateTo:create(1, 90), FadeIn = FadeIn:create(1),
    FadeOut = FadeOut:create(1), FadeTo = FadeTo:create(1, 128), DelayTime = DelayTime:create(1),
    CallFunc = CallFunc:create(function() end), RemoveSelf = RemoveSelf:create(),
}
made.Sequence = Sequence:create(made.MoveTo, made.CallFunc)
made.Spawn = Spawn:create(made.MoveBy, made.ScaleTo)
made.Repeat = Repeat:create(made.DelayTime, 3)
made.RepeatForever = RepeatForever:create(made.RotateTo)
for name, action in pairs(made) do
    T.eq(tolua.type(action), name, name .. ":create")
end
T.ok(made.FadeIn.getDuration ~= nil and made.FadeIn.setTag ~= nil, "FadeIn inherits FadeTo, FiniteTimeAction, Action")
T.eq(made.Sequence:getDuration(), 1, "a sequence lasts as long as its parts")
T.eq(made.Spawn:getDuration(), 1, "a spawn as long as its longest part")
T.eq(made.Repeat:getDuration(), 3, "a repeat its part times the count")
T.eq(ScaleTo:create(-2, 1):getDuration(), 0, "a negative duration is 0")
T.eq(MoveBy:create(0 / 0, Point(0, 0)):getDuration(), 0, "a NaN duration is 0")
T.eq(made.RepeatForever.getDuration, nil, "RepeatForever has no duration")
made.MoveTo:setTag(5)
T.eq(made.MoveTo:getTag(), 5, "action tag")
T.eq(made.MoveBy:isRunning(), false, "not running before a node runs it")

T.raises("error in function 'create'.", MoveTo.create, MoveTo, "soon", Point(1, 1))
T.raises("argument #3 is '[no object]'; 'Point' expected", MoveBy.create, MoveBy, 1)
T.raises("argument #4 is 'number'; '[no object]' expected", RotateTo.create, RotateTo, 1, 90, 3)
T.raises("argument #3 is 'nil'; 'FiniteTimeAction' expected", Sequence.create, Sequence, made.MoveTo, nil, made.MoveBy)
T.raises("argument #2 is 'RepeatForever'; 'FiniteTimeAction' expected", Spawn.create, Spawn, made.RepeatForever)
T.raises("argument #2 is 'Node'; 'FiniteTimeAction' expected", Repeat.create, Repeat, Node:create(), 2)
T.raises("'[not function]' expected", CallFunc.create, CallFunc, nil)
T.raises("invalid 'self' in function 'runAction'", Node.runAction, nil, made.MoveTo)
T.raises("argument #2 is 'Node'; 'Action' expected", Node.runAction, Node:create(), Node:create())
T.eq(FadeTo:create(1, 999) ~= nil, true, "opacities saturate")
T.eq(Sequence:create():getDuration(), 0, "an empty sequence")

-- Frame animations (the frames come from the sprite-frame cache; an animation without any has no
-- duration).
local animation = Animation:create(0.1)
T.eq(tolua.type(animation), "Animation", "Animation:create")
T.near(animation:getDelayPerUnit(), 0.1, 1e-6, "delay per frame")
animation:addSpriteFrame(nil) -- refused with a log line
T.eq(animation:getFrameCount(), 0, "no frames")
local animate = Animate:create(animation)
T.eq(tolua.type(animate), "Animate", "Animate:create")
T.eq(animate:getDuration(), 0, "duration of no frames")
T.raises("argument #2 is 'nil'; 'Animation' expected", Animate.create, Animate, nil)
T.raises("argument #2 is 'Node'; 'SpriteFrame' expected", animation.addSpriteFrame, animation, Node:create())
T.eq(Animation:create(-3):getDelayPerUnit(), 0, "a negative delay is 0")

-- A sprite plays a four-frame strip (40 x 10 pixels, 20 x 5 points at the content scale of 2) and
-- fades out meanwhile.
local strip = TextureCache:sharedTextureCache():addImage("images/strip.png")
local walk = Animation:create(0.125)
for i = 0, 3 do walk:addSpriteFrame(SpriteFrame:create(strip, Rect(i * 5, 0, 5, 5))) end
T.eq(walk:getFrameCount(), 4, "four frames")
T.eq(walk:getDuration(), 0.5, "animation duration")
local walker = Sprite:createWithSpriteFrame(SpriteFrame:create(strip, Rect(15, 0, 5, 5)))
root:addChild(walker)
local walked = false
walker:runAction(Sequence:create(Animate:create(walk), CallFunc:create(function() walked = true end)))
walker:runAction(FadeOut:create(0.5))
local function shownFrame() return walker:getTextureRect().x / 5 end

-- Too deep a nesting is refused with nil, not a stack overflow.
local deep = DelayTime:create(0)
for i = 1, 200 do deep = Sequence:create(deep) end
T.ok(deep ~= nil, "200 levels")
T.eq(Sequence:create(deep), nil, "201 levels are refused")

-- Timings: actions run now make their first step in the next frame; then each frame is 1/24 s.
local mover, by, fader, bad = node(), node(), LayerColor:create(Color4B(0, 0, 0, 255), 10, 10), node()
root:addChild(fader)
by:setPosition(100, 100)
T.ok(mover:runAction(MoveTo:create(1, Point(240, -48))) ~= nil, "runAction gives the action")
by:runAction(MoveBy:create(0.5, Point(-60, 30)))
fader:runAction(FadeTo:create(1, 55))
bad:runAction(Sequence:create(MoveTo:create(-1, Point(7, 7)), RotateTo:create(0 / 0, 30)))
local shared = DelayTime:create(10)
mover:runAction(shared)
T.eq(by:runAction(shared), nil, "an action already running is refused")
T.eq(mover:numberOfRunningActions(), 2, "numberOfRunningActions")

-- An action runs in one place at a time: a composite holding one that runs is refused as well.
local busy, elsewhere = node(), node()
local busyPart = MoveBy:create(1, Point(1, 0))
busy:runAction(busyPart)
local holder = Sequence:create(DelayTime:create(1), busyPart)
T.ok(holder ~= nil, "a composite may be made of a running action")
for _, composite in ipairs{holder, Spawn:create(busyPart), Repeat:create(busyPart, 2), RepeatForever:create(busyPart)} do
    T.eq(elsewhere:runAction(composite), nil, tolua.type(composite) .. " of an action running elsewhere is refused")
end
busy:stopAllActions()
T.ok(elsewhere:runAction(holder) ~= nil, "and runs once its part has stopped")
T.eq(busy:runAction(busyPart), nil, "then the part is the composite's")

-- Repetitions of no length spread over frames, at most 10,000 a frame.
local spinner = node()
local endless = spinner:runAction(Repeat:create(DelayTime:create(0), 2 ^ 31))
local counted = 0
local counter = node()
counter:runAction(Repeat:create(CallFunc:create(function() counted = counted + 1 end), 25000))

-- CallFunc: the function gets the node; one that raises is logged and the sequence goes on.
local called, after = nil, 0
local caller = node()
caller:runAction(Sequence:create(CallFunc:create(function(n) called = n end),
    CallFunc:create(function() error("raised on purpose") end),
    CallFunc:create(function(n) after = after + 1 end)))

-- Actions started inside coroutines run their functions later, on the main stack.
local fromCoroutine = 0
local function startInCoroutine()
    local n = node()
    n:runAction(Sequence:create(DelayTime:create(0.1), CallFunc:create(function(m)
        fromCoroutine = fromCoroutine + ((m == n) and 1 or 100)
    end)))
    coroutine.yield()
end
coroutine.resume(coroutine.create(startInCoroutine))
coroutine.wrap(startInCoroutine)()
collectgarbage("collect")

-- Callbacks that change what runs: stop their own action and start a new one, remove their
-- node, clean up their parent.
local selfStopper, tailRan = node(), false
local stopped
stopped = selfStopper:runAction(Sequence:create(DelayTime:create(0.25), CallFunc:create(function(n)
    n:stopAction(stopped)
    n:runAction(MoveBy:create(1, Point(24, 0)))
end), CallFunc:create(function() tailRan = true end)))
local remover = node()
remover:runAction(Sequence:create(CallFunc:create(function(n) n:removeFromParentAndCleanup(true) end),
    CallFunc:create(function() tailRan = true end)))
local parent = node()
local child, sibling = Node:create(), Node:create()
parent:addChild(child)
parent:addChild(sibling)
local siblingCalls = 0
child:runAction(CallFunc:create(function(n) n:getParent():removeFromParentAndCleanup(true) end))
sibling:runAction(RepeatForever:create(CallFunc:create(function() siblingCalls = siblingCalls + 1 end)))
local tagged = node()
local tagAction = tagged:runAction(DelayTime:create(5))
tagAction:setTag(42)
local selfRemoving = node()
selfRemoving:runAction(Sequence:create(DelayTime:create(0.2), RemoveSelf:create()))

-- An action nobody runs or keeps dies at the end of its frame.
local forgotten = MoveBy:create(1, Point(1, 1))

-- Particles and render textures.
local fire = ParticleSystemQuad:createWithTotalParticles(100)
T.eq(tolua.type(fire), "ParticleSystemQuad", "ParticleSystemQuad type")
T.eq(ParticleSystemQuad:createWithTotalParticles(0), nil, "no particles: nil")
T.eq(ParticleSystemQuad:createWithTotalParticles(1e9), nil, "too many particles: nil")
T.eq(fire:getDuration(), ParticleSystemQuad.FOREVER, "emits for ever by default")
fire:setLife(2)
fire:setEmissionRate(100 / 2)
fire:setDuration(0.5)
fire:setGravity(Point(0, -100))
fire:setStartColor(Color4F(0.2, 0.4, 0.7, 1))
fire:setEndSize(ParticleSystemQuad.SAME_AS_START)
fire:setBlendAdditive(true)
fire:setAutoRemoveOnFinish(true)
fire:setRandomSeed(7)
fire:setTexture(strip)
T.ok(fire:getTexture() == strip, "particle texture")
T.eq(fire:getEmissionRate(), 50, "emission rate")
T.eq(fire:getGravity().y, -100, "gravity")
T.near(fire:getStartColor().b, 0.7, 1e-6, "start colour")
T.eq(fire:getEndSize(), -1, "end size")
T.eq(fire:isBlendAdditive(), true, "additive")
T.eq(select("#", fire:getBlendFunc()), 2, "blend function: two factors")
T.eq(fire:getEmitterMode(), ParticleSystemQuad.GRAVITY, "gravity mode")
fire:setEmitterMode(ParticleSystemQuad.RADIUS)
T.eq(fire:getEmitterMode(), 1, "radius mode")
fire:setEmitterMode(7)
T.eq(fire:getEmitterMode(), 1, "an unknown mode is ignored")
fire:setEmitterMode(0)
T.raises("error in function 'setLife'.", fire.setLife, fire, "long")
T.raises("argument #2 is 'Size'; 'Point' expected", fire.setPosVar, fire, Size(1, 1))
root:addChild(fire)

local canvas = RenderTexture:create(8, 4)
T.eq(tolua.type(canvas), "RenderTexture", "RenderTexture type")
T.eq(RenderTexture:create(0, 4), nil, "an empty render texture: nil")
canvas:beginWithClear(0, 0.5, 1, 1)
T.eq(canvas:isDrawing(), true, "drawing")
canvas:endToLua()
local pixel = canvas:getPixel(0, 0)
T.eq(pixel.r + pixel.g * 1000 + pixel.b * 1000000, 128000 + 255000000, "cleared colour")
canvas:begin()
canvas:endToLua()
T.eq(canvas:getPixel(3, 2).g, 128, "begin and end leave the image as it is")

local start = sim.frame()
-- True once `frames` frames have run after the start frame; the first step of the actions run
-- above is in frame 1 after it, so at(1 + k) is k frames (k / 24 s) into them.
local function at(frames)
    return sim.frame() - start >= frames
end

T.steps{
    function()
        -- The first step of each action has run: starts, and the zero and bad durations ended.
        local x, y = mover:getPosition()
        T.eq(x, 0, "MoveTo at its start")
        T.eq(select(1, bad:getPosition()), 7, "negative duration completes at once")
        T.eq(bad:getRotation(), 30, "NaN duration completes at once")
        T.ok(called == caller, "CallFunc gets the node")
        T.eq(after, 1, "the sequence went on after the raising function")
        T.eq(tolua.type(called), "Node", "the node comes typed")
        T.eq(siblingCalls, 0, "the cleaned-up sibling never ran")
        T.ok(gone(parent), "the parent was removed (and died) in its child's callback")
        T.ok(gone(remover), "the node removed itself")
        T.eq(tailRan, false, "cleanup stopped the rest of the sequence")
        T.eq(shownFrame(), 0, "Animate shows its first frame at once")
        T.eq(walker:getOpacity(), 255, "FadeOut starts opaque")
        T.ok(tagged:getActionByTag(42) == tagAction, "getActionByTag")
        T.eq(tagged:getActionByTag(43), nil, "getActionByTag of a missing tag")
        T.eq(counted, 10000, "10,000 repetitions in a frame")
        T.eq(endless:isDone(), false, "2^31 repetitions take their frames")
    end,
    function()
        T.eq(counted, 20000, "10,000 more in the next")
    end,
    function()
        T.eq(counted, 25000, "and the rest")
        T.eq(counter:numberOfRunningActions(), 0, "then the repeat is done")
        T.eq(spinner:numberOfRunningActions(), 1, "the long one goes on")
        spinner:stopAllActions()
    end,
    function()
        if not at(4) then return false end
        T.eq(shownFrame(), 1, "the second frame after 0.125 s")
        T.eq(walker:getOpacity(), 191, "a sprite fades")
    end,
    function()
        if not at(7) then return false end
        T.eq(shownFrame(), 2, "the third frame after 0.25 s")
    end,
    function()
        if not at(13) then return false end
        T.eq(shownFrame(), 3, "the last frame at the end")
        T.eq(walker:getOpacity(), 0, "faded out")
        T.eq(walked, true, "the sequence after Animate went on")
        local x, y = mover:getPosition()
        T.eq(x, 120, "MoveTo halfway, exactly")
        T.eq(y, -24, "MoveTo halfway, y")
        T.eq(select(1, by:getPosition()), 40, "MoveBy done")
        T.eq(fader:getOpacity(), 155, "FadeTo halfway")
        T.eq(fromCoroutine, 2, "actions started in coroutines called back with their nodes")
        T.eq(fire:isActive(), false, "emission ended after its duration")
        T.eq(fire:getParticleCount(), 25, "0.5 s at 50 a second")
        T.ok(gone(selfRemoving), "RemoveSelf")
        T.raises("invalid 'self' in function 'getTag'", forgotten.getTag, forgotten)
        tagged:stopActionByTag(42)
        T.eq(tagged:numberOfRunningActions(), 0, "stopActionByTag")
        -- The manager held the only reference: a stopped action nobody kept is gone.
        T.raises("invalid 'self' in function 'isRunning'", tagAction.isRunning, tagAction)
    end,
    function()
        if not at(25) then return false end
        T.eq(select(1, mover:getPosition()), 240, "MoveTo at its end")
        T.eq(mover:numberOfRunningActions(), 1, "the finished action is gone")
        T.eq(fader:getOpacity(), 55, "FadeTo at its end")
        T.eq(tailRan, false, "the stopped sequence did not go on")
        T.eq(selfStopper:numberOfRunningActions(), 1, "the action its callback started runs")
        mover:stopAllActions()
        T.eq(mover:numberOfRunningActions(), 0, "stopAllActions")
    end,
    T.waitFor(function() return gone(fire) end),
    function()
        T.ok(at(50) and not at(70), "the emitter removed itself when its last particle died")
    end,
}
