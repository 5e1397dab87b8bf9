#pragma once

// The song database's exceptions, its guarded SQLite connection (which
// refuses writing statements while read-only) and its lock file. Main thread.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/sqlite3wrap.h"

// Wrong use and bad files.
class ESongDatabaseError : public std::runtime_error {
public:
    explicit ESongDatabaseError(const std::string& message) : std::runtime_error(message) {}
};

// A write refused on a read-only database.
class ESongDatabaseIOError : public std::runtime_error {
public:
    explicit ESongDatabaseIOError(const std::string& message) : std::runtime_error(message) {}
};

namespace SongGuard {
inline constexpr const char* kErrReadOnly = "tCXSongDatabase: Attempting to modify database in ReadOnly mode.";
// Whether a read-only guard refuses the statement: its first word (the text
// before the first blank, empty without one) is a writing verb, or it is
// "PRAGMA" and the statement holds "=".
bool IsWritingStatement(std::string_view sql);
inline constexpr const char* kErrDamaged = "xThe song database is damaged";
// The next row of a reading statement (false at its end); any other result
// raises ESongDatabaseError with kErrDamaged and SQLite's reason.
bool NextRow(TSQLite3Statement& statement);
}  // namespace SongGuard

class TSQLite3DatabaseRestrictedWrapper {
public:
    TSQLite3DatabaseRestrictedWrapper() = default;
    TSQLite3DatabaseRestrictedWrapper(const TSQLite3DatabaseRestrictedWrapper&) = delete;
    TSQLite3DatabaseRestrictedWrapper& operator=(const TSQLite3DatabaseRestrictedWrapper&) = delete;

    void Open(const std::string& path) { m_connection.Open(path); }
    void Close() { m_connection.Close(); }
    bool Connected() const { return m_connection.Connected(); }
    std::int64_t LastInsertRowID() { return m_connection.LastInsertRowID(); }
    // Raises ESongDatabaseIOError for a writing statement while read-only.
    TSQLite3Statement* Prepare(std::string_view sql);
    TSQLite3BlobHandler* OpenBlob(std::string_view table, std::string_view column, std::int64_t row,
                                  bool writable);
    void Free(TSQLite3Statement* statement) { m_connection.Free(statement); }
    void Free(TSQLite3BlobHandler* blob) { m_connection.Free(blob); }
    void BeginTransaction() { m_connection.BeginTransaction(); }
    void Commit();
    void Rollback() { m_connection.Rollback(); }
    bool InTransaction() const { return m_connection.InTransaction(); }
    // Raises ESongDatabaseError while connected (unless unchanged).
    void SetReadOnly(bool value);
    bool ReadOnly() const { return m_readOnly; }

    TSQLite3Database& Connection() { return m_connection; }

private:
    TSQLite3Database m_connection;
    bool m_readOnly = true;
};

// A prepared statement of the guard, freed when the scope ends.
class tGuardedStatement {
public:
    tGuardedStatement(TSQLite3DatabaseRestrictedWrapper& guard, std::string_view sql)
        : m_guard(guard), m_statement(guard.Prepare(sql)) {}
    ~tGuardedStatement() { m_guard.Free(m_statement); }
    tGuardedStatement(const tGuardedStatement&) = delete;
    tGuardedStatement& operator=(const tGuardedStatement&) = delete;
    TSQLite3Statement* operator->() const { return m_statement; }
    TSQLite3Statement& operator*() const { return *m_statement; }

private:
    TSQLite3DatabaseRestrictedWrapper& m_guard;
    TSQLite3Statement* m_statement;
};

// The "<database>.cx-lock" file beside a song database (mode 0666, never
// deleted). Readers share it, a writer has it alone; the lock belongs to this
// object's descriptor, so two objects in one process exclude each other as
// two processes do.
class tSongDatabaseLock {
public:
    tSongDatabaseLock() = default;
    ~tSongDatabaseLock() { Release(); }
    tSongDatabaseLock(const tSongDatabaseLock&) = delete;
    tSongDatabaseLock& operator=(const tSongDatabaseLock&) = delete;

    static std::string LockPath(const std::string& databasePath) { return databasePath + ".cx-lock"; }
    // Tried once, without waiting; false when another holder denies it or the
    // lock file cannot be made.
    [[nodiscard]] bool Acquire(const std::string& databasePath, bool readOnly);
    void Release();
    bool Held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};
