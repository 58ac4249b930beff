// Script class GSQLiteExt: every operation is class-level.
#include "script/LuaBinding.h"
#include "script/ScriptModules.h"
#include "storage/GSQLiteExt.h"

#include "engine/base/Log.h"
#include "engine/lua/LuaArgs.h"

#include <sqlite3.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

namespace VELD {

namespace {

constexpr const char* kClass = "GSQLiteExt";
using namespace engine::lua;

int w_GSQLiteExt_initDB(lua_State* L) {
    constexpr const char* op = "initDB";
    checkClass(L, kClass, op);
    checkNullableString(L, 2, op);
    checkEnd(L, 3, op);
    StackCheck guard(L, 1);
    pushBool(L, GSQLiteExt::initDB(toString(L, 2)));
    return 1;
}

int w_GSQLiteExt_closeDB(lua_State* L) {
    constexpr const char* op = "closeDB";
    checkClass(L, kClass, op);
    checkEnd(L, 2, op);
    StackCheck guard(L, 0);
    GSQLiteExt::closeDB();
    return 0;
}

int w_GSQLiteExt_isTableExist(lua_State* L) {
    constexpr const char* op = "isTableExist";
    checkClass(L, kClass, op);
    checkNullableString(L, 2, op);
    checkEnd(L, 3, op);
    StackCheck guard(L, 1);
    pushBool(L, GSQLiteExt::isTableExist(toString(L, 2)));
    return 1;
}

int w_GSQLiteExt_createTable(lua_State* L) {
    constexpr const char* op = "createTable";
    checkClass(L, kClass, op);
    checkNullableString(L, 2, op);
    checkNullableString(L, 3, op);
    checkEnd(L, 4, op);
    StackCheck guard(L, 1);
    pushNumber(L, GSQLiteExt::createTable(toString(L, 2), toString(L, 3)));
    return 1;
}

int w_GSQLiteExt_deleteTable(lua_State* L) {
    constexpr const char* op = "deleteTable";
    checkClass(L, kClass, op);
    checkNullableString(L, 2, op);
    checkNullableString(L, 3, op);
    checkEnd(L, 4, op);
    StackCheck guard(L, 1);
    pushNumber(L, GSQLiteExt::deleteTable(toString(L, 2), toString(L, 3)));
    return 1;
}

int w_GSQLiteExt_executeSQL(lua_State* L) {
    constexpr const char* op = "executeSQL";
    checkClass(L, kClass, op);
    checkNullableString(L, 2, op);
    checkEnd(L, 3, op);
    StackCheck guard(L, 1);
    pushNumber(L, GSQLiteExt::executeSQL(toString(L, 2)));
    return 1;
}

// Decimal text read as atoi does (leading digits, 0 without any), kept within int.
lua_Number leadingInteger(const char* text) {
    if (!text)
        return 0; // SQL NULL
    long value = strtol(text, nullptr, 10);
    if (value > INT_MAX)
        value = INT_MAX;
    if (value < INT_MIN)
        value = INT_MIN;
    return static_cast<lua_Number>(value);
}

// Result: {["0"] = row, ["1"] = row, ..., n = row count}. Each row holds the columns the format
// names, one type letter per column in column order ('d' integer, 's' string, anything else
// skips the column; each letter may have a leading "%"); columns past the format's end are skipped.
int w_GSQLiteExt_querySQL(lua_State* L) {
    constexpr const char* op = "querySQL";
    checkClass(L, kClass, op);
    const char* sql = checkNullableString(L, 2, op);
    const char* format = checkNullableString(L, 3, op);
    checkEnd(L, 4, op);
    StackCheck guard(L, 1);
    if (!format)
        format = "";
    sqlite3* db = GSQLiteExt::getDP();
    char** cells = nullptr;
    int rows = 0;
    int columns = 0;
    char* message = nullptr;
    int code = db ? sqlite3_get_table(db, sql ? sql : "", &cells, &rows, &columns, &message) : SQLITE_MISUSE;
    if (code != SQLITE_OK) {
        engine::log("execute sql '%s' failed, error: %d, cause: %s\n", sql ? sql : "(null)", code,
                    message ? message : sqlite3_errstr(code));
        rows = 0;
    }
    sqlite3_free(message);

    lua_newtable(L);
    for (int r = 0; r < rows; ++r) {
        lua_newtable(L);
        const char* cursor = format;
        for (int c = 0; c < columns && *cursor; ++c) {
            if (*cursor == '%')
                ++cursor;
            const char kind = *cursor;
            if (kind)
                ++cursor;
            const char* name = cells[c] ? cells[c] : "";
            const char* value = cells[(r + 1) * columns + c];
            if (kind == 'd') {
                lua_pushnumber(L, leadingInteger(value));
                lua_setfield(L, -2, name);
            } else if (kind == 's' && value) {
                lua_pushstring(L, value);
                lua_setfield(L, -2, name);
            }
        }
        char key[16];
        snprintf(key, sizeof key, "%d", r);
        lua_setfield(L, -2, key);
    }
    lua_pushnumber(L, rows);
    lua_setfield(L, -2, "n");
    sqlite3_free_table(cells);
    return 1;
}

} // namespace

void registerGSQLiteExt(lua_State* L) {
    beginClass(L, kClass, "");
    function(L, "initDB", w_GSQLiteExt_initDB);
    function(L, "closeDB", w_GSQLiteExt_closeDB);
    function(L, "isTableExist", w_GSQLiteExt_isTableExist);
    function(L, "createTable", w_GSQLiteExt_createTable);
    function(L, "deleteTable", w_GSQLiteExt_deleteTable);
    function(L, "executeSQL", w_GSQLiteExt_executeSQL);
    function(L, "querySQL", w_GSQLiteExt_querySQL);
    endClass(L);
}

} // namespace VELD
