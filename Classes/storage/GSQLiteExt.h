// The scripts' one SQLite connection for local storage. Start-up opens "client.db" in the
// writable directory and shutdown closes it; the SQL and the tables are the scripts' own.
// GL thread only.
#pragma once

struct sqlite3;

namespace VELD {

class GSQLiteExt {
public:
    GSQLiteExt() = delete;

    // Opens (or creates) the file as the current connection, closing the one before. On failure
    // (logged) the previous connection stays current.
    static bool initDB(const char* path);
    static void closeDB();
    // Whether a table of that name exists; the name is a bound parameter, never part of the SQL.
    static bool isTableExist(const char* name);
    // Runs sql unless the table already exists (then 0); SQLite's result code.
    static int createTable(const char* sql, const char* name);
    // Runs sql unless the table does not exist (then 0); SQLite's result code.
    static int deleteTable(const char* sql, const char* name);
    // Runs any number of statements; SQLite's result code.
    static int executeSQL(const char* sql);
    static sqlite3* getDP() { return m_pDB; }

    static sqlite3* m_pDB; // the current connection, null when none is open
    static int result;     // SQLite's result code of the last statement run
    static char* errMsg;   // SQLite's text for the last failure; freed before each operation returns

    // SQLite's text for the last failure (also when no connection was open).
    static const char* lastCause();
    // Frees errMsg.
    static void freeMessage();

private:
    // Runs sql on the current connection; result and errMsg get SQLite's answer.
    static int run(const char* sql);
};

} // namespace VELD
