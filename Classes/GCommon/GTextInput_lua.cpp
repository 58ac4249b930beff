// Script class GTextInput (< TextField): the text field's own methods (setString, getString,
// setPlaceHolder, setColor, attachWithIME, ...) reach the field too.
#include "GCommon/GTextInput.h"
#include "GCommon/widget_lua.h"

namespace VELD {

namespace {

using namespace engine::lua;
constexpr const char* kClass = "GTextInput";

// GTextInput:create(placeholder, Size, alignment, fontName, fontSize)
int w_GTextInput_create(lua_State* L) {
    // Called with a colon, so argument 1 is the class itself and the real arguments start at 2;
    // checkEnd at 7 refuses extra ones.
    constexpr const char* op = "create";
    checkClass(L, kClass, op);
    const char* placeholder = checkString(L, 2, op);
    const engine::Size& dimensions = checkValue<engine::Size>(L, 3, op);
    int alignment = checkInt(L, 4, op);
    const char* fontName = checkString(L, 5, op);
    float fontSize = checkFloat(L, 6, op);
    checkEnd(L, 7, op);
    // The guard's number is the count of values pushed and has to agree with the return value.
    StackCheck guard(L, 1);
    pushObject(L, GTextInput::create(placeholder, dimensions, alignment, fontName, fontSize));
    return 1;
}

// Sets the mode only. The label changes the next time text is shown, so a script should call this
// before it gives the field any text.
int w_GTextInput_setPwd(lua_State* L) {
    return bindSetter<&GTextInput::setPwd>(L, kClass, "setPwd");
}
int w_GTextInput_getPwd(lua_State* L) {
    return bindGetter<&GTextInput::getPwd>(L, kClass, "getPwd");
}
// Switching off stops later taps from starting an edit; it does not end one that is under way.
int w_GTextInput_setActive(lua_State* L) {
    return bindSetter<&GTextInput::setActive>(L, kClass, "setActive");
}
// The limit is applied to input-method insertions. Text a script gives through setString is not
// measured against it.
int w_GTextInput_setLimit(lua_State* L) {
    return bindSetter<&GTextInput::setLimit>(L, kClass, "setLimit");
}
// While this is off, a lone line feed ends the editing instead of being inserted.
int w_GTextInput_setMultiLine(lua_State* L) {
    return bindSetter<&GTextInput::setMultiLine>(L, kClass, "setMultiLine");
}
// Filters what is typed from now on; text already stored is left alone.
int w_GTextInput_setIsLimitNumber(lua_State* L) {
    return bindSetter<&GTextInput::setIsLimitNumber>(L, kClass, "setIsLimitNumber");
}
// Changes the keyboard state alone: the cursor mark, the active flag and the handlers are not
// involved.
int w_GTextInput_ccIsShowKeyBoard(lua_State* L) {
    return bindSetter<&GTextInput::ccIsShowKeyBoard>(L, kClass, "ccIsShowKeyBoard");
}

// field:addBkImg(file[, fit = true])
int w_GTextInput_addBkImg(lua_State* L) {
    constexpr const char* op = "addBkImg";
    checkObject(L, 1, kClass, op);
    const char* file = checkString(L, 2, op);
    // Left out, fit is true, so addBkImg(file) also resizes the field to the image.
    bool fit = optBool(L, 3, true, op);
    checkEnd(L, 4, op);
    GTextInput* self = checkSelf<GTextInput>(L, op);
    StackCheck guard(L, 0);
    self->addBkImg(file, fit);
    return 0;
}

int w_GTextInput_setBkColor(lua_State* L) {
    return widget_binding::bindValueSetter<&GTextInput::setBkColor>(L, kClass, "setBkColor");
}
// The handler runs after a tap has put the cursor mark in the text but before the input method is
// attached, so it can still call the editing off with setActive(false).
int w_GTextInput_regActive(lua_State* L) {
    return widget_binding::setHandler<GTextInput, &GTextInput::regActive>(L, kClass, "regActive");
}
// Called for a touch anywhere outside the field, so a script must expect it without an active call
// before it.
int w_GTextInput_regUnActive(lua_State* L) {
    return widget_binding::setHandler<GTextInput, &GTextInput::regUnActive>(L, kClass, "regUnActive");
}

// field:getInputContext([clear = true]) -> the stored text, cursor mark included
int w_GTextInput_getInputContext(lua_State* L) {
    constexpr const char* op = "getInputContext";
    checkObject(L, 1, kClass, op);
    // Reading without an argument empties the stored text; a script that only wants to look has to
    // pass false.
    bool clear = optBool(L, 2, true, op);
    checkEnd(L, 3, op);
    GTextInput* self = checkSelf<GTextInput>(L, op);
    StackCheck guard(L, 1);
    pushString(L, self->getInputContext(clear));
    return 1;
}

} // namespace

void registerGTextInput(lua_State* L) {
    addObjectType<GTextInput>(kClass);
    beginClass(L, kClass, "TextField");
    function(L, "create", w_GTextInput_create,
             "(class, placeholder: string, dimensions: Size, alignment: number, fontName: string, fontSize: number) "
             "-> GTextInput");
    function(L, "setPwd", w_GTextInput_setPwd, "(self, password: boolean)");
    function(L, "getPwd", w_GTextInput_getPwd, "(self) -> boolean");
    function(L, "setActive", w_GTextInput_setActive, "(self, active: boolean)");
    function(L, "addBkImg", w_GTextInput_addBkImg, "(self, file: string, fit?: boolean)");
    function(L, "setBkColor", w_GTextInput_setBkColor, "(self, color: Color4B)");
    function(L, "setLimit", w_GTextInput_setLimit, "(self, limit: number)");
    function(L, "setMultiLine", w_GTextInput_setMultiLine, "(self, multiLine: boolean)");
    function(L, "regActive", w_GTextInput_regActive, "(self, handler: fun(code: number))");
    function(L, "regUnActive", w_GTextInput_regUnActive, "(self, handler: fun(code: number))");
    function(L, "setIsLimitNumber", w_GTextInput_setIsLimitNumber, "(self, numberOnly: boolean)");
    function(L, "getInputContext", w_GTextInput_getInputContext, "(self, clear?: boolean) -> string");
    function(L, "ccIsShowKeyBoard", w_GTextInput_ccIsShowKeyBoard, "(self, show: boolean)");
    endClass(L);
}

} // namespace VELD
