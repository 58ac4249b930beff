// Script classes of text: Label, TextField, MenuItemLabel.
#include "engine/lua/LuaArgs.h"
#include "engine/text/MenuItemLabel.h"
#include "engine/text/TextField.h"

namespace engine {
namespace lua {

namespace {

constexpr const char* kLabel = "Label";
constexpr const char* kTextField = "TextField";
constexpr const char* kMenuItemLabel = "MenuItemLabel";

// A checked string argument with every byte, NULs included (a label draws a NUL as nothing).
std::string stringAt(lua_State* L, int index) {
    size_t length = 0;
    const char* text = toString(L, index, &length);
    return std::string(text, length);
}

// Left 0, centre 1, right 2; any other number is left.
TextAlignment toAlignment(int value) {
    return value == 1 ? TextAlignment::Center : value == 2 ? TextAlignment::Right : TextAlignment::Left;
}

// ---- Label

// Label:create(text, fontName, fontSize[, Size, alignment]).
int w_Label_create(lua_State* L) {
    constexpr const char* op = "create";
    checkClass(L, kLabel, op);
    checkString(L, 2, op);
    checkString(L, 3, op);
    float fontSize = checkFloat(L, 4, op);
    bool boxed = !lua_isnone(L, 5);
    if (boxed)
        checkValue<Size>(L, 5, op);
    int alignment = boxed ? optInt(L, 6, 0, op) : 0;
    checkEnd(L, boxed ? 7 : 6, op);
    StackCheck guard(L, 1);
    const std::string text = stringAt(L, 2);
    pushObject(L, boxed ? Label::create(text, toString(L, 3), fontSize, toValue<Size>(L, 5), toAlignment(alignment))
                        : Label::create(text, toString(L, 3), fontSize));
    return 1;
}

// Reaches the overrides of subclasses (a text field's text, not what its label shows).
int w_Label_setString(lua_State* L) {
    constexpr const char* op = "setString";
    checkObject(L, 1, kLabel, op);
    size_t length = 0;
    const char* text = checkString(L, 2, op, &length);
    checkEnd(L, 3, op);
    Label* self = checkSelf<Label>(L, op);
    StackCheck guard(L, 0);
    self->setString(std::string(text, length));
    return 0;
}

int w_Label_getString(lua_State* L) {
    Label* self = checkOnlySelf<Label>(L, kLabel, "getString");
    StackCheck guard(L, 1);
    pushString(L, self->getString());
    return 1;
}

int w_Label_setDimensions(lua_State* L) {
    constexpr const char* op = "setDimensions";
    checkObject(L, 1, kLabel, op);
    const Size& dimensions = checkValue<Size>(L, 2, op);
    checkEnd(L, 3, op);
    Label* self = checkSelf<Label>(L, op);
    StackCheck guard(L, 0);
    self->setDimensions(dimensions);
    return 0;
}

int w_Label_getDimensions(lua_State* L) {
    return bindValueGetter<&Label::getDimensions>(L, kLabel, "getDimensions");
}

int w_Label_setHorizontalAlignment(lua_State* L) {
    constexpr const char* op = "setHorizontalAlignment";
    checkObject(L, 1, kLabel, op);
    int alignment = checkInt(L, 2, op);
    checkEnd(L, 3, op);
    Label* self = checkSelf<Label>(L, op);
    StackCheck guard(L, 0);
    self->setHorizontalAlignment(toAlignment(alignment));
    return 0;
}

int w_Label_getHorizontalAlignment(lua_State* L) {
    Label* self = checkOnlySelf<Label>(L, kLabel, "getHorizontalAlignment");
    StackCheck guard(L, 1);
    pushNumber(L, static_cast<int>(self->getHorizontalAlignment()));
    return 1;
}

int w_Label_getFontName(lua_State* L) {
    Label* self = checkOnlySelf<Label>(L, kLabel, "getFontName");
    StackCheck guard(L, 1);
    pushString(L, self->getFontName());
    return 1;
}

int w_Label_getFontSize(lua_State* L) {
    return bindGetter<&Label::getFontSize>(L, kLabel, "getFontSize");
}

// ---- TextField

// TextField:create(placeholder, fontName, fontSize) or
// TextField:create(placeholder, Size, alignment, fontName, fontSize).
int w_TextField_create(lua_State* L) {
    constexpr const char* op = "create";
    checkClass(L, kTextField, op);
    checkString(L, 2, op);
    bool boxed = !lua_isstring(L, 3);
    int alignment = 0;
    if (boxed) {
        checkValue<Size>(L, 3, op);
        alignment = checkInt(L, 4, op);
    }
    int font = boxed ? 5 : 3;
    checkString(L, font, op);
    float fontSize = checkFloat(L, font + 1, op);
    checkEnd(L, font + 2, op);
    StackCheck guard(L, 1);
    const std::string placeholder = stringAt(L, 2);
    pushObject(L, boxed ? TextField::create(placeholder, toValue<Size>(L, 3), toAlignment(alignment), toString(L, font),
                                            fontSize)
                        : TextField::create(placeholder, toString(L, font), fontSize));
    return 1;
}

int w_TextField_attachWithIME(lua_State* L) {
    TextField* self = checkOnlySelf<TextField>(L, kTextField, "attachWithIME");
    StackCheck guard(L, 1);
    pushBool(L, self->attachWithIME());
    return 1;
}

int w_TextField_detachWithIME(lua_State* L) {
    TextField* self = checkOnlySelf<TextField>(L, kTextField, "detachWithIME");
    StackCheck guard(L, 1);
    pushBool(L, self->detachWithIME());
    return 1;
}

// Written out: the member belongs to the input-method base, which is no engine Object.
int w_TextField_isAttachedWithIME(lua_State* L) {
    TextField* self = checkOnlySelf<TextField>(L, kTextField, "isAttachedWithIME");
    StackCheck guard(L, 1);
    pushBool(L, self->isAttachedWithIME());
    return 1;
}

// Nothing happens for nil.
int w_TextField_setPlaceHolder(lua_State* L) {
    constexpr const char* op = "setPlaceHolder";
    checkObject(L, 1, kTextField, op);
    size_t length = 0;
    const char* placeholder = checkNullableString(L, 2, op, &length);
    checkEnd(L, 3, op);
    TextField* self = checkSelf<TextField>(L, op);
    StackCheck guard(L, 0);
    if (placeholder)
        self->setPlaceHolder(std::string(placeholder, length));
    return 0;
}

int w_TextField_getPlaceHolder(lua_State* L) {
    TextField* self = checkOnlySelf<TextField>(L, kTextField, "getPlaceHolder");
    StackCheck guard(L, 1);
    pushString(L, self->getPlaceHolder());
    return 1;
}

int w_TextField_getCharCount(lua_State* L) {
    return bindGetter<&TextField::getCharCount>(L, kTextField, "getCharCount");
}

// ---- MenuItemLabel

int w_MenuItemLabel_create(lua_State* L) {
    constexpr const char* op = "create";
    checkClass(L, kMenuItemLabel, op);
    checkObject(L, 2, kLabel, op);
    checkEnd(L, 3, op);
    StackCheck guard(L, 1);
    pushObject(L, MenuItemLabel::create(toObject<Label>(L, 2)));
    return 1;
}

int w_MenuItemLabel_getLabel(lua_State* L) {
    return bindObjectGetter<&MenuItemLabel::getLabel>(L, kMenuItemLabel, "getLabel");
}

int w_MenuItemLabel_setString(lua_State* L) {
    constexpr const char* op = "setString";
    checkObject(L, 1, kMenuItemLabel, op);
    size_t length = 0;
    const char* text = checkString(L, 2, op, &length);
    checkEnd(L, 3, op);
    MenuItemLabel* self = checkSelf<MenuItemLabel>(L, op);
    StackCheck guard(L, 0);
    self->setString(std::string(text, length));
    return 0;
}

} // namespace

void registerTextClasses(lua_State* L) {
    addObjectType<Label>(kLabel);
    addObjectType<TextField>(kTextField);
    addObjectType<MenuItemLabel>(kMenuItemLabel);

    beginClass(L, kLabel, "Sprite");
    function(
        L, "create", w_Label_create,
        "(class, text: string, fontName: string, fontSize: number, dimensions?: Size, alignment?: number) -> Label");
    function(L, "setString", w_Label_setString, "(self, text: string)");
    function(L, "getString", w_Label_getString, "(self) -> string");
    function(L, "setDimensions", w_Label_setDimensions, "(self, dimensions: Size)");
    function(L, "getDimensions", w_Label_getDimensions, "(self) -> Size");
    function(L, "setHorizontalAlignment", w_Label_setHorizontalAlignment, "(self, alignment: number)");
    function(L, "getHorizontalAlignment", w_Label_getHorizontalAlignment, "(self) -> number");
    function(L, "getFontName", w_Label_getFontName, "(self) -> string");
    function(L, "getFontSize", w_Label_getFontSize, "(self) -> number");
    endClass(L);

    beginClass(L, kTextField, kLabel);
    function(L, "create", w_TextField_create,
             "(class, placeholder: string, fontName: string, fontSize: number) -> TextField; "
             "(class, placeholder: string, dimensions: Size, alignment: number, fontName: string, fontSize: number) "
             "-> TextField");
    function(L, "attachWithIME", w_TextField_attachWithIME, "(self) -> boolean");
    function(L, "detachWithIME", w_TextField_detachWithIME, "(self) -> boolean");
    function(L, "isAttachedWithIME", w_TextField_isAttachedWithIME, "(self) -> boolean");
    function(L, "setPlaceHolder", w_TextField_setPlaceHolder, "(self, placeholder: string)");
    function(L, "getPlaceHolder", w_TextField_getPlaceHolder, "(self) -> string");
    function(L, "getCharCount", w_TextField_getCharCount, "(self) -> number");
    endClass(L);

    beginClass(L, kMenuItemLabel, "MenuItem");
    function(L, "create", w_MenuItemLabel_create, "(class, label: Label) -> MenuItemLabel?");
    function(L, "getLabel", w_MenuItemLabel_getLabel, "(self) -> Label?");
    function(L, "setString", w_MenuItemLabel_setString, "(self, text: string)");
    endClass(L);
}

} // namespace lua
} // namespace engine
