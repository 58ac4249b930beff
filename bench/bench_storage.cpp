// querySQL over 10,000 rows: the SQLite table read and the Lua result table built from it.
#include "luahost/GLuaExt.h"
#include "script/Registration.h"
#include "storage/GSQLiteExt.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

extern "C" {
#include <lua.h>
}

namespace {

void QuerySQL_10000Rows(benchmark::State& state) {
    // mkdtemp writes the final name into this array, so it cannot be a pointer to a literal.
    char directory[] = "/tmp/veld-bench-XXXXXX";
    if (!mkdtemp(directory))
        abort();
    const std::string db = std::string(directory) + "/bench.db";
    VELD::GSQLiteExt::initDB(db.c_str());
    VELD::GSQLiteExt::executeSQL("CREATE TABLE players(id INTEGER, name TEXT, score INTEGER)");
    // The recursion starts at 0 and stops adding once i reaches 9999, which makes exactly 10,000
    // rows; the check in the loop relies on that number.
    VELD::GSQLiteExt::executeSQL("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 9999) "
                                 "INSERT INTO players SELECT i, 'player ' || i, i * 7 FROM n");
    VELD::GLuaExt::initLuaEngine();
    lua_State* L = VELD::GLuaExt::getLuaState();
    VELD::registerScriptModules(L);

    for (auto _ : state) {
        lua_getglobal(L, "GSQLiteExt");
        lua_getfield(L, -1, "querySQL");
        // Passes the module table as the first argument, as the Lua call GSQLiteExt:querySQL(...)
        // would; hence three arguments below.
        lua_pushvalue(L, -2);
        lua_pushstring(L, "SELECT id, name, score FROM players");
        lua_pushstring(L, "%d%s%d");
        if (lua_pcall(L, 3, 1, 0) != 0)
            abort();
        lua_getfield(L, -1, "n");
        if (lua_tonumber(L, -1) != 10000)
            abort();
        // Drops the module table, the result and n, so the stack does not grow with each
        // iteration.
        lua_settop(L, 0);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 10000);

    VELD::GLuaExt::releaseLuaEngine();
    VELD::GSQLiteExt::closeDB();
    unlink(db.c_str());
    // rmdir removes only an empty directory, so the database file has to go first.
    rmdir(directory);
}

} // namespace

BENCHMARK(QuerySQL_10000Rows)->Unit(benchmark::kMillisecond);
