#include "storage/GSQLiteExt.h"

#include "engine/base/Log.h"

#include <sqlite3.h>

namespace VELD {

sqlite3* GSQLiteExt::m_pDB = nullptr;
int GSQLiteExt::result = SQLITE_OK;
char* GSQLiteExt::errMsg = nullptr;

bool GSQLiteExt::initDB(const char* path) {
    if (!path) {
        result = SQLITE_MISUSE;
        engine::log("init db '%s' failed, error: %d\n", "(null)", result);
        return false;
    }
    sqlite3* db = nullptr;
    // What sqlite3_open does, without the connection's mutex: only the GL thread uses it, and
    // every column read of a query would otherwise lock and unlock it.
    result = sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (result != SQLITE_OK) {
        engine::log("init db '%s' failed, error: %d\n", path, result);
        sqlite3_close(db); // a failed open still hands out a handle
        return false;
    }
    closeDB();
    m_pDB = db;
    return true;
}

void GSQLiteExt::closeDB() {
    if (!m_pDB)
        return;
    sqlite3_close(m_pDB);
    m_pDB = nullptr;
}

bool GSQLiteExt::isTableExist(const char* name) {
    if (!m_pDB)
        return false;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(m_pDB, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = ?1", -1,
                           &statement, nullptr) != SQLITE_OK)
        return false;
    bool found = false;
    // A null name is bound as SQL NULL, which equals nothing, so the count is 0 and the answer
    // false.
    if (sqlite3_bind_text(statement, 1, name, -1, SQLITE_TRANSIENT) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        found = sqlite3_column_int(statement, 0) != 0;
    sqlite3_finalize(statement);
    return found;
}

int GSQLiteExt::run(const char* sql) {
    // Must come first: sqlite3_exec overwrites errMsg, and an earlier message would leak.
    freeMessage();
    if (!m_pDB)
        result = SQLITE_MISUSE; // what SQLite answers for a missing connection
    else
        result = sqlite3_exec(m_pDB, sql ? sql : "", nullptr, nullptr, &errMsg);
    return result;
}

const char* GSQLiteExt::lastCause() {
    // Without a connection errMsg is null, so the text comes from the code in result.
    return errMsg ? errMsg : sqlite3_errstr(result);
}

void GSQLiteExt::freeMessage() {
    sqlite3_free(errMsg);
    errMsg = nullptr;
}

int GSQLiteExt::createTable(const char* sql, const char* name) {
    // isTableExist does not touch result, so this is the value returned when the table is already
    // there.
    result = SQLITE_OK;
    if (isTableExist(name))
        return result;
    // Logged before freeMessage, because lastCause may point into errMsg.
    if (run(sql) != SQLITE_OK)
        engine::log("create table '%s' failed, error: %d\n, cause: %s\n", name ? name : "(null)", result, lastCause());
    freeMessage();
    return result;
}

int GSQLiteExt::deleteTable(const char* sql, const char* name) {
    result = SQLITE_OK;
    // Without a connection the table counts as missing, so this returns 0, whereas createTable
    // goes on to run and gets SQLITE_MISUSE.
    if (!isTableExist(name))
        return result;
    if (run(sql) != SQLITE_OK)
        engine::log("delete table '%s' failed, error: %d\n, cause: %s\n", name ? name : "(null)", result, lastCause());
    freeMessage();
    return result;
}

int GSQLiteExt::executeSQL(const char* sql) {
    result = SQLITE_OK;
    // sqlite3_exec stops at the first failing statement; the ones before it have already run. Null
    // sql runs as empty text and succeeds.
    if (run(sql) != SQLITE_OK)
        engine::log("execute sql '%s' failed, error: %d, cause: %s\n", sql ? sql : "(null)", result, lastCause());
    freeMessage();
    return result;
}

} // namespace VELD
