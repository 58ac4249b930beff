// Script class GSQLiteExt: every operation is class-level.
#include "luahost/LuaBinding.h"
#include "storage/GSQLiteExt.h"
#include "storage/storage_lua.h"

#include "engine/base/Log.h"
#include "engine/lua/LuaArgs.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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

// A column's 'd' value: what atoi makes of its text, which for an integer column is its value
// kept within int.
lua_Number integerColumn(sqlite3_stmt* statement, int column) {
    if (sqlite3_column_type(statement, column) == SQLITE_INTEGER) {
        sqlite3_int64 value = sqlite3_column_int64(statement, column);
        return static_cast<lua_Number>(value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : value);
    }
    return leadingInteger(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)));
}

// The column each letter of the format takes, in order: 'd', 's', or 0 to skip; a leading "%" is
// dropped from each letter.
int formatKinds(const char* format, char* kinds, int columns) {
    int n = 0;
    for (const char* cursor = format; n < columns && *cursor; ++n) {
        if (*cursor == '%')
            ++cursor;
        kinds[n] = *cursor;
        if (*cursor)
            ++cursor;
    }
    return n;
}

// The row keys "0", "1", ... of query results, kept in the registry from one result to the next:
// making a key string (hashing it, interning it, collecting it later) costs as much as a column,
// and every result with rows uses the same first keys. The first kCachedRowKeys are kept, about
// 64 bytes each; keys past them are made for each result.
constexpr int kCachedRowKeys = 16384;
const char kRowKeysTag = 0; // its address keys the table in the registry

// Pushes the table of kept row keys (key of row r at r + 1), made when missing.
void pushRowKeys(lua_State* L) {
    lua_pushlightuserdata(L, const_cast<char*>(&kRowKeysTag));
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1))
        return;
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushlightuserdata(L, const_cast<char*>(&kRowKeysTag));
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

// Pushes the key of row r: its decimal text. Rows are keyed from 0 up, so the kept keys are always
// the first ones.
void pushRowKey(lua_State* L, int keysIndex, int row) {
    lua_rawgeti(L, keysIndex, row + 1);
    if (lua_type(L, -1) == LUA_TSTRING)
        return;
    lua_pop(L, 1);
    char key[16];
    const char* keyEnd = std::to_chars(key, key + sizeof key, row).ptr;
    lua_pushlstring(L, key, static_cast<size_t>(keyEnd - key));
    if (row < kCachedRowKeys) {
        lua_pushvalue(L, -1);
        lua_rawseti(L, keysIndex, row + 1);
    }
}

// Runs every statement of sql and appends its rows, as the format names them, to the array at
// rowsIndex (row r at r + 1). Returns SQLITE_OK or the failing code, with the message in `message`.
int appendRows(lua_State* L, sqlite3* db, const char* sql, const char* format, int rowsIndex, int& rows,
               std::string& message) {
    constexpr int kMaxColumns = 2000; // SQLite's own default limit
    char kinds[kMaxColumns];
    int taken = -1; // columns of the first statement that returned rows
    int namesIndex = 0;
    const char* tail = sql;
    while (tail && *tail) {
        sqlite3_stmt* statement = nullptr;
        int code = sqlite3_prepare_v2(db, tail, -1, &statement, &tail);
        if (code != SQLITE_OK) {
            message = sqlite3_errmsg(db);
            return code;
        }
        if (!statement)
            continue; // white space or a comment
        const int columns = std::min(sqlite3_column_count(statement), kMaxColumns);
        while ((code = sqlite3_step(statement)) == SQLITE_ROW) {
            if (taken < 0) {
                // The column names once, kept on the stack for every row (with room for a row, a
                // key and a value above them).
                taken = formatKinds(format, kinds, columns);
                if (!lua_checkstack(L, taken + 3)) {
                    sqlite3_finalize(statement);
                    message = "too many columns";
                    return SQLITE_NOMEM;
                }
                namesIndex = lua_gettop(L) + 1;
                for (int c = 0; c < taken; ++c) {
                    const char* name = sqlite3_column_name(statement, c);
                    lua_pushstring(L, name ? name : "");
                }
            } else if (columns != sqlite3_column_count(statement) || taken > columns) {
                sqlite3_finalize(statement);
                message = "sqlite3_get_table() called with two or more incompatible queries";
                return SQLITE_ERROR;
            }
            lua_createtable(L, 0, taken);
            for (int c = 0; c < taken; ++c) {
                if (kinds[c] == 'd') {
                    lua_pushvalue(L, namesIndex + c);
                    lua_pushnumber(L, integerColumn(statement, c));
                } else if (kinds[c] == 's' && sqlite3_column_type(statement, c) != SQLITE_NULL) {
                    // The text as a C string: up to its first zero byte.
                    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
                    if (!text)
                        continue;
                    lua_pushvalue(L, namesIndex + c);
                    lua_pushlstring(L, text, strnlen(text, static_cast<size_t>(sqlite3_column_bytes(statement, c))));
                } else {
                    continue;
                }
                lua_rawset(L, -3);
            }
            lua_rawseti(L, rowsIndex, ++rows);
        }
        sqlite3_finalize(statement);
        if (code != SQLITE_DONE) {
            message = sqlite3_errmsg(db);
            return code;
        }
    }
    return SQLITE_OK;
}

// Result: {["0"] = row, ["1"] = row, ..., n = row count}. Each row holds the columns the format
// names, one type letter per column in column order ('d' integer, 's' string, anything else
// skips the column; each letter may have a leading "%"); columns past the format's end are skipped.
// A statement that fails gives an empty result (and a log line), whatever rows came before it.
// The rows are gathered in an array first, so that the result is made once at its final size
// instead of growing (and moving every row) a dozen times on the way to 10,000 rows.
int w_GSQLiteExt_querySQL(lua_State* L) {
    constexpr const char* op = "querySQL";
    checkClass(L, kClass, op);
    const char* sql = checkNullableString(L, 2, op);
    const char* format = checkNullableString(L, 3, op);
    checkEnd(L, 4, op);
    StackCheck guard(L, 1);
    sqlite3* db = GSQLiteExt::getDP();
    lua_newtable(L);
    const int rowsIndex = lua_gettop(L);
    int rows = 0;
    std::string message;
    int code = db ? appendRows(L, db, sql ? sql : "", format ? format : "", rowsIndex, rows, message) : SQLITE_MISUSE;
    lua_settop(L, rowsIndex); // the column names
    if (code != SQLITE_OK) {
        engine::log("execute sql '%s' failed, error: %d, cause: %s\n", sql ? sql : "(null)", code,
                    message.empty() ? sqlite3_errstr(code) : message.c_str());
        rows = 0;
    }
    lua_createtable(L, 0, rows + 1);
    pushRowKeys(L);
    for (int r = 0; r < rows; ++r) {
        pushRowKey(L, rowsIndex + 2, r);
        lua_rawgeti(L, rowsIndex, r + 1);
        lua_rawset(L, rowsIndex + 1);
    }
    lua_pop(L, 1); // the keys
    lua_pushnumber(L, rows);
    lua_setfield(L, -2, "n");
    lua_replace(L, rowsIndex);
    return 1;
}

} // namespace

void registerGSQLiteExt(lua_State* L) {
    beginClass(L, kClass, "");
    function(L, "initDB", w_GSQLiteExt_initDB, "(class, path: string) -> boolean");
    function(L, "closeDB", w_GSQLiteExt_closeDB, "(class)");
    function(L, "isTableExist", w_GSQLiteExt_isTableExist, "(class, name: string) -> boolean");
    function(L, "createTable", w_GSQLiteExt_createTable, "(class, sql: string, name: string) -> number");
    function(L, "deleteTable", w_GSQLiteExt_deleteTable, "(class, sql: string, name: string) -> number");
    function(L, "executeSQL", w_GSQLiteExt_executeSQL, "(class, sql: string) -> number");
    function(L, "querySQL", w_GSQLiteExt_querySQL, "(class, sql: string, format: string) -> table");
    endClass(L);
}

} // namespace VELD
