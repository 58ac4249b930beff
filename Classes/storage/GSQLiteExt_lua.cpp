// Script class GSQLiteExt: every operation is class-level.
#include "script/LuaBinding.h"
#include "script/ScriptModules.h"
#include "storage/GSQLiteExt.h"

#include "engine/base/Log.h"

#include <sqlite3.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

namespace VELD {

namespace {

constexpr const char* kClass = "GSQLiteExt";
using namespace binding;

int initDB(lua_State* L) {
    checkClass(L, 1, kClass, "initDB");
    checkString(L, 2, "initDB");
    checkEnd(L, 3, "initDB");
    pushBool(L, GSQLiteExt::initDB(toString(L, 2)));
    return 1;
}

int closeDB(lua_State* L) {
    checkClass(L, 1, kClass, "closeDB");
    checkEnd(L, 2, "closeDB");
    GSQLiteExt::closeDB();
    return 0;
}

int isTableExist(lua_State* L) {
    checkClass(L, 1, kClass, "isTableExist");
    checkString(L, 2, "isTableExist");
    checkEnd(L, 3, "isTableExist");
    pushBool(L, GSQLiteExt::isTableExist(toString(L, 2)));
    return 1;
}

int createTable(lua_State* L) {
    checkClass(L, 1, kClass, "createTable");
    checkString(L, 2, "createTable");
    checkString(L, 3, "createTable");
    checkEnd(L, 4, "createTable");
    pushNumber(L, GSQLiteExt::createTable(toString(L, 2), toString(L, 3)));
    return 1;
}

int deleteTable(lua_State* L) {
    checkClass(L, 1, kClass, "deleteTable");
    checkString(L, 2, "deleteTable");
    checkString(L, 3, "deleteTable");
    checkEnd(L, 4, "deleteTable");
    pushNumber(L, GSQLiteExt::deleteTable(toString(L, 2), toString(L, 3)));
    return 1;
}

int executeSQL(lua_State* L) {
    checkClass(L, 1, kClass, "executeSQL");
    checkString(L, 2, "executeSQL");
    checkEnd(L, 3, "executeSQL");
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
int querySQL(lua_State* L) {
    checkClass(L, 1, kClass, "querySQL");
    checkString(L, 2, "querySQL");
    checkString(L, 3, "querySQL");
    checkEnd(L, 4, "querySQL");
    StackCheck guard(L, 1);
    const char* sql = toString(L, 2);
    const char* format = toString(L, 3, "");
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
    function(L, "initDB", initDB);
    function(L, "closeDB", closeDB);
    function(L, "isTableExist", isTableExist);
    function(L, "createTable", createTable);
    function(L, "deleteTable", deleteTable);
    function(L, "executeSQL", executeSQL);
    function(L, "querySQL", querySQL);
    endClass(L);
}

} // namespace VELD
