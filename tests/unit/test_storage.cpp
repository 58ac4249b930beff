// The local database: table checks and statements, their log lines, and querySQL's format walk
// against databases the sqlite3 command-line tool made and reads back.
#include "TestSupport.h"
#include "luahost/GLuaExt.h"
#include "script/Registration.h"
#include "storage/GSQLiteExt.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace {

using VELD::GSQLiteExt;

// Runs the sqlite3 tool on the database with one SQL text and returns what it printed.
std::string sqlite3Tool(const std::string& db, const std::string& sql) {
    // The shell sees the path in single quotes and the SQL in double quotes, so the SQL passed
    // here may hold single quotes but no double quotes or dollar signs. Error output is merged in,
    // so a failing statement shows up as unexpected text.
    std::string command = "sqlite3 '" + db + "' \"" + sql + "\" 2>&1";
    // pclose runs on leaving the function. If popen fails, the pointer is null, the loop is
    // skipped and the result is empty.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string out;
    std::array<char, 256> chunk;
    // fgets keeps the newline and stops after 255 characters, so long lines arrive in pieces and
    // are joined. This is why expected results end in "\n".
    while (pipe && fgets(chunk.data(), chunk.size(), pipe.get()))
        out += chunk.data();
    return out;
}

// Gives each test a database in its own temporary directory. The connection belongs to
// GSQLiteExt's static state rather than to the fixture, so it has to be closed explicitly.
class StorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        db = dir.path() + "client.db";
        ASSERT_TRUE(GSQLiteExt::initDB(db.c_str()));
    }
    // Runs before the members are destroyed, so the connection is closed while the directory
    // object still exists.
    void TearDown() override { GSQLiteExt::closeDB(); }

    test::TempDir dir;
    // Starts capturing before SetUp runs, so a check for an empty log also covers the opening of
    // the database.
    test::LogCapture log;
    std::string db;
};

// createTable and deleteTable return 0 both when the statement ran and when it was skipped. The
// test therefore passes statements that do something else than the call's name says, and looks for
// their effect.
TEST_F(StorageTest, ExistenceDecidesWhetherTableStatementsRun) {
    EXPECT_FALSE(GSQLiteExt::isTableExist("players"));
    EXPECT_EQ(GSQLiteExt::createTable("CREATE TABLE players(id INTEGER, name TEXT)", "players"), 0);
    EXPECT_TRUE(GSQLiteExt::isTableExist("players"));
    // The table exists, so the statement does not run (it would insert a row).
    EXPECT_EQ(GSQLiteExt::createTable("INSERT INTO players VALUES(99, 'x')", "players"), 0);
    // Counted by a separate process, so the answer comes from the file and not from the connection
    // under test.
    EXPECT_EQ(sqlite3Tool(db, "SELECT COUNT(*) FROM players"), "0\n");
    // No such table, so nothing runs (it would make one).
    EXPECT_EQ(GSQLiteExt::deleteTable("CREATE TABLE marker(x)", "absent"), 0);
    EXPECT_FALSE(GSQLiteExt::isTableExist("marker"));
    EXPECT_EQ(GSQLiteExt::deleteTable("DROP TABLE players", "players"), 0);
    EXPECT_FALSE(GSQLiteExt::isTableExist("players"));
    // A skipped statement is a normal outcome and leaves no log line.
    EXPECT_EQ(log.all().size(), 0u);
}

// A quote inside a name has to be treated as part of the name. Pasted into the query, the second
// name would make its condition true and the third would match table t; bound as values, neither
// matches. A null name counts as not found.
TEST_F(StorageTest, TableNamesAreBoundNotPasted) {
    // One text may hold several statements, and both of them must run.
    ASSERT_EQ(GSQLiteExt::executeSQL("CREATE TABLE \"it's\"(x); CREATE TABLE t(x)"), 0);
    EXPECT_TRUE(GSQLiteExt::isTableExist("it's"));
    EXPECT_FALSE(GSQLiteExt::isTableExist("x' OR '1'='1"));
    EXPECT_FALSE(GSQLiteExt::isTableExist("t' --"));
    EXPECT_FALSE(GSQLiteExt::isTableExist(nullptr));
}

// The numbers are SQLite's result codes: 1 for a general error, 14 for a file that cannot be
// opened and 21 for misuse. The calls return them unchanged.
TEST_F(StorageTest, FailuresGiveSQLiteCodesAndLogLines) {
    EXPECT_EQ(GSQLiteExt::executeSQL("SELEC 1"), 1);
    // The code of the last call stays readable in result, while errMsg is null again by the time
    // the call returns; the cause is found in the log line.
    EXPECT_EQ(GSQLiteExt::result, 1);
    EXPECT_EQ(GSQLiteExt::errMsg, nullptr);
    EXPECT_EQ(log.count("execute sql 'SELEC 1' failed, error: 1, cause: near \"SELEC\": syntax error"), 1u);
    EXPECT_EQ(GSQLiteExt::createTable("CREATE TABLE broken(", "broken"), 1);
    // The table calls put a line break before ", cause", unlike executeSQL above. The text is
    // pinned as it is, so a tidied format would fail here.
    EXPECT_EQ(log.count("create table 'broken' failed, error: 1\n, cause: "), 1u);
    ASSERT_EQ(GSQLiteExt::executeSQL("CREATE TABLE kept(x)"), 0);
    // The check looks at the name "kept", which exists, so the statement runs and fails on a
    // different table. The log names both.
    EXPECT_EQ(GSQLiteExt::deleteTable("DROP TABLE nothing_here", "kept"), 1);
    EXPECT_EQ(log.count("delete table 'kept' failed, error: 1\n, cause: no such table: nothing_here"), 1u);

    // A file that cannot be opened keeps the open connection current.
    std::string unopenable = dir.path() + "no/such/dir.db";
    // The parent directories do not exist, and SQLite creates a database file but no directories.
    EXPECT_FALSE(GSQLiteExt::initDB(unopenable.c_str()));
    EXPECT_EQ(log.count("init db '" + unopenable + "' failed, error: 14"), 1u);
    EXPECT_TRUE(GSQLiteExt::isTableExist("kept"));

    GSQLiteExt::closeDB();
    // After closing, the handle is null and the existence check answers false instead of failing.
    // TearDown closes yet again after this test.
    EXPECT_EQ(GSQLiteExt::getDP(), nullptr);
    EXPECT_FALSE(GSQLiteExt::isTableExist("kept"));
    EXPECT_EQ(GSQLiteExt::executeSQL("SELECT 1"), 21); // SQLite's code for a missing connection
    EXPECT_EQ(log.count("execute sql 'SELECT 1' failed, error: 21, cause: "), 1u);
    GSQLiteExt::closeDB(); // twice is harmless
}

TEST_F(StorageTest, StatementsLandInTheFileTheToolReads) {
    ASSERT_EQ(GSQLiteExt::createTable("CREATE TABLE scores(name TEXT, points INTEGER)", "scores"), 0);
    ASSERT_EQ(GSQLiteExt::executeSQL("INSERT INTO scores VALUES('ann', 3); INSERT INTO scores VALUES('bob', 5)"), 0);
    // The tool reads from its own process while the connection is still open, so the rows appear
    // here because they are already committed to the file.
    EXPECT_EQ(sqlite3Tool(db, "SELECT name, points FROM scores ORDER BY name"), "ann|3\nbob|5\n");
}

// Replaces the base SetUp without calling it, because the database has to be filled by the tool
// before it is opened, and adds the Lua engine through which the queries run.
class QueryTest : public StorageTest {
protected:
    void SetUp() override {
        // The tool makes the database; the runtime only opens it.
        std::string made = dir.path() + "made.db";
        // The tool prints nothing on success, so an empty result means that each statement worked.
        // The scores are chosen for conversion: digits followed by letters, letters alone, and
        // NULL.
        ASSERT_EQ(sqlite3Tool(made, "CREATE TABLE players(id INTEGER, name TEXT, score TEXT);"
                                    "INSERT INTO players VALUES(1, 'ann', '12abc');"
                                    "INSERT INTO players VALUES(2, NULL, 'abc');"
                                    "INSERT INTO players VALUES(3, 'cy', NULL);"),
                  "");
        // Redirects the base member, so later calls of the tool read the database that is open.
        db = made;
        ASSERT_TRUE(GSQLiteExt::initDB(db.c_str()));
        // The engine has to exist before its state can be fetched, and the modules must be
        // registered before a script can name GSQLiteExt.
        VELD::GLuaExt::initLuaEngine();
        L = VELD::GLuaExt::getLuaState();
        VELD::registerScriptModules(L);
    }
    // Releasing the engine ends the Lua state, so L is no longer usable. The base then closes the
    // database.
    void TearDown() override {
        VELD::GLuaExt::releaseLuaEngine();
        StorageTest::TearDown();
    }
    // Runs the query and describes the result: "n=R; row: field=value ...", fields sorted.
    std::string query(const std::string& sql, const std::string& format) {
        // Rows are looked up under string keys "0", "1" and so on, with the row count in n. Each
        // field prints as name, type initial and value, so id=n1 is a number and id=s1 a string.
        // Keys are sorted because pairs has no fixed order. Long brackets let the SQL hold quotes,
        // but not "]]".
        std::string code =
            "local t = GSQLiteExt:querySQL([[" + sql + "]], [[" + format +
            "]]) "
            "local parts = {'n=' .. tostring(t.n)} "
            "for r = 0, (t.n or 0) - 1 do local row = t[tostring(r)] local keys = {} "
            "  for k, v in pairs(row) do keys[#keys + 1] = k .. '=' .. type(v):sub(1, 1) .. tostring(v) end "
            "  table.sort(keys) parts[#parts + 1] = table.concat(keys, ' ') end "
            "local keys = 0 for k in pairs(t) do keys = keys + 1 end "
            "result = table.concat(parts, '; ') .. ' (' .. keys .. ' keys, t[0]=' .. tostring(t[0]) .. ')'";
        VELD::GLuaExt::executeLuaString(code.c_str());
        lua_getglobal(L, "result");
        // The text is copied before the pop, since Lua's pointer is good just while the value is
        // on the stack. A script that failed has set no result and reads as "(no result)".
        std::string s = lua_isstring(L, -1) ? lua_tostring(L, -1) : "(no result)";
        lua_pop(L, 1);
        // Clears the global, so a later script that fails cannot pass with the answer of the one
        // before.
        lua_pushnil(L);
        lua_setglobal(L, "result");
        return s;
    }

    // Borrowed from the engine; valid between SetUp and releaseLuaEngine in TearDown.
    lua_State* L = nullptr;
};

// Each letter of the format handles one column, and "%" may be left out. As d, "12abc" gives 12,
// while "abc" and NULL give 0; as s, NULL leaves the field out of the row.
TEST_F(QueryTest, FormatWalksTheColumns) {
    const std::string all = "SELECT id, name, score FROM players ORDER BY id";
    struct {
        const char* format;
        const char* expected;
    } cases[] = {
        {"%d%s%d", "n=3; id=n1 name=sann score=n12; id=n2 score=n0; id=n3 name=scy score=n0 (4 keys, t[0]=nil)"},
        {"dsd", "n=3; id=n1 name=sann score=n12; id=n2 score=n0; id=n3 name=scy score=n0 (4 keys, t[0]=nil)"},
        {"%s%s%s", "n=3; id=s1 name=sann score=s12abc; id=s2 score=sabc; id=s3 name=scy (4 keys, t[0]=nil)"},
        {"%d", "n=3; id=n1; id=n2; id=n3 (4 keys, t[0]=nil)"},                          // shorter than the columns
        {"dxs", "n=3; id=n1 score=s12abc; id=n2 score=sabc; id=n3 (4 keys, t[0]=nil)"}, // x skips one
        {"", "n=3; ; ;  (4 keys, t[0]=nil)"},
        {"%d%", "n=3; id=n1; id=n2; id=n3 (4 keys, t[0]=nil)"}, // a lone "%" at the end
    };
    for (const auto& c : cases)
        EXPECT_EQ(query(all, c.format), c.expected) << c.format;
    // No matching rows still gives a table, holding nothing but n = 0.
    EXPECT_EQ(query("SELECT id FROM players WHERE id > 10", "%d"), "n=0 (1 keys, t[0]=nil)");
    EXPECT_EQ(log.all().size(), 0u);
}

// As many columns as SQLite takes by default, and more rows than the result keys kept from
// one query to the next; twice, so the second result is keyed from the kept keys.
TEST_F(QueryTest, WideAndLongResults) {
    std::string columns, format;
    for (int c = 0; c < 2000; ++c) {
        columns += (c ? ", " : "") + std::to_string(c) + " AS c" + std::to_string(c);
        format += "%d";
    }
    std::string code =
        "local wide = GSQLiteExt:querySQL('SELECT " + columns + "', '" + format +
        "') "
        "local fields = 0 for k, v in pairs(wide['0']) do "
        "  if k == 'c' .. v then fields = fields + 1 end end "
        "result = wide.n .. ' ' .. fields "
        "for pass = 1, 2 do "
        "  local t = GSQLiteExt:querySQL('WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 "
        "FROM n WHERE i < 16499) SELECT i FROM n', 'd') "
        "  local keys, right = 0, 0 "
        "  for k, row in pairs(t) do keys = keys + 1 "
        "    if k ~= 'n' and type(k) == 'string' and row.i == tonumber(k) then right = right + 1 end end "
        "  result = result .. ' ' .. t.n .. ' ' .. keys .. ' ' .. right .. ' ' .. tostring(t[16499]) end";
    VELD::GLuaExt::executeLuaString(code.c_str());
    lua_getglobal(L, "result");
    EXPECT_STREQ(lua_tostring(L, -1), "1 2000 16500 16501 16500 nil 16500 16501 16500 nil");
    lua_pop(L, 1);
}

// A failed query looks to the script just like one without rows; the log line is what tells them
// apart. The same holds once the connection is closed, with code 21.
TEST_F(QueryTest, SQLErrorsAreLoggedAndGiveNoRows) {
    EXPECT_EQ(query("SELECT nope FROM players", "%d"), "n=0 (1 keys, t[0]=nil)");
    EXPECT_EQ(log.count("execute sql 'SELECT nope FROM players' failed, error: 1, cause: no such column: nope"), 1u);
    GSQLiteExt::closeDB();
    EXPECT_EQ(query("SELECT 1", "%d"), "n=0 (1 keys, t[0]=nil)");
    EXPECT_EQ(log.count("execute sql 'SELECT 1' failed, error: 21, cause: "), 1u);
}

TEST_F(QueryTest, ScriptOperationsAndArgumentChecks) {
    // The chain stops at the first step that goes wrong, and its order matters: the row must be
    // inserted before it is queried, and the table made before it is dropped. The two pcalls pass
    // one argument too few and one too many.
    std::string code = "ok = GSQLiteExt:executeSQL([[INSERT INTO players VALUES(4, 'dee', '7')]]) == 0 "
                       "  and GSQLiteExt:isTableExist('players') == true "
                       "  and GSQLiteExt:createTable('CREATE TABLE more(x)', 'more') == 0 "
                       "  and GSQLiteExt:deleteTable('DROP TABLE more', 'more') == 0 "
                       "  and GSQLiteExt:querySQL('SELECT name FROM players WHERE id = 4', 's')['0'].name == 'dee' "
                       "bad, err = pcall(GSQLiteExt.querySQL, GSQLiteExt, 'SELECT 1') "
                       "bad2, err2 = pcall(GSQLiteExt.executeSQL, GSQLiteExt, 'SELECT 1', 'extra')";
    VELD::GLuaExt::executeLuaString(code.c_str());
    lua_getglobal(L, "ok");
    EXPECT_TRUE(lua_toboolean(L, -1));
    lua_getglobal(L, "err");
    // luaL_optstring turns nil into "", so an error that was never raised fails the expectation. A
    // checking call would raise a Lua error outside any protected call.
    EXPECT_NE(std::string(luaL_optstring(L, -1, "")).find("error in function 'querySQL'."), std::string::npos);
    lua_getglobal(L, "err2");
    EXPECT_NE(std::string(luaL_optstring(L, -1, "")).find("error in function 'executeSQL'."), std::string::npos);
    // Drops the three globals pushed above, which were left on the stack while their strings were
    // read.
    lua_settop(L, 0);
    EXPECT_EQ(sqlite3Tool(db, "SELECT name FROM players WHERE id = 4"), "dee\n");
}

} // namespace
