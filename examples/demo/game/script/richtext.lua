-- Rich text: markup such as "<font color=ffd050>alice<\font> joined" turned into a row of
-- coloured labels by GAnalyse. GAnalyse calls one handler for every run of text with the
-- properties of the element around it; runs outside any element take the default colour.
local ui = require "script/ui"

local richtext = {}

local runs -- the runs of the text being analysed

-- Registered once: every registration would keep another reference for ever.
GAnalyse:registerScriptFunc(function(text, props)
    if text and runs then runs[#runs + 1] = { text = text, colour = props.color } end
end)

-- What a player typed, made safe to put into markup: "<" and ">" would start elements.
function richtext.escape(text)
    return (string.gsub(text, "[<>]", { ["<"] = "‹", [">"] = "›" }))
end

-- A run of text in one colour (hexadecimal RRGGBB), closed so that GAnalyse records it.
function richtext.run(text, colour)
    return "<font color=" .. colour .. ">" .. text .. "<\\font>"
end

local function colourOf(hex, default)
    local value = hex and tonumber(hex, 16)
    return value and makeColor3(value) or default
end

-- A node `width` points wide holding the markup's runs left to right at font `size`; a run that
-- does not fit on the line starts a new one, boxed to the width. Returns the node and its height.
function richtext.node(markup, size, width, defaultColour)
    runs = {}
    GAnalyse:Analyse(markup)
    local found = runs
    runs = nil

    local node = Node:create()
    local x, y, lineHeight = 0, 0, 0
    for _, run in ipairs(found) do
        local label = Label:create(run.text, ui.FONT, size)
        local w = label:getContentSize().width
        if x > 0 and x + w > width then
            x, y, lineHeight = 0, y - lineHeight, 0
        end
        if w > width - x then
            label = Label:create(run.text, ui.FONT, size, Size(width - x, 0), 0)
        end
        label:setAnchorPoint(Point(0, 1))
        label:setPosition(x, y)
        label:setColor(colourOf(run.colour, defaultColour or ui.colour.text))
        node:addChild(label)
        local s = label:getContentSize()
        x = x + s.width
        lineHeight = math.max(lineHeight, s.height)
    end
    local height = lineHeight - y
    -- Children were placed downwards from the top edge; move them up into the node's size.
    for _, child in ipairs(node:getChildren()) do
        local cx, cy = child:getPosition()
        child:setPosition(cx, cy + height)
    end
    node:setContentSize(Size(width, height))
    return node, height
end

return richtext
