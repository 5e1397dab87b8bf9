/*
 * Puts a read-only check in front of a SQLite connection and keeps a lock file beside the
 * database. Prepare, OpenBlob and Commit test the mode first, so a refused write raises before the
 * connection sees it. The mode starts as read-only and is fixed while connected, so a writer calls
 * SetReadOnly(false) before Open. The lock is separate from the connection and lives as long as
 * its descriptor stays open.
 */
#include "courses/songguard.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/files.h"

namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    // The sizes are compared first because std::equal reads as many characters from b as a has.
    return a.size() == b.size()
           && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                  // toupper is undefined for negative values, which a plain char above 127 can be.
                  return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
              });
}

}  // namespace

// Any result but a row or the end (a damaged page above all) is reported,
// never taken for the end: a file that does not read whole must not pass for
// a smaller one, nor take writes afterwards.
bool SongGuard::NextRow(TSQLite3Statement& statement)
{
    const int rc = statement.Step();
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throw ESongDatabaseError(std::string(kErrDamaged) + " (" + sqlite3_errstr(rc) + ")");
}

bool SongGuard::IsWritingStatement(std::string_view sql)
{
    static constexpr std::array<std::string_view, 9> kWritingVerbs = {
        "ALTER", "COMMIT", "CREATE", "DELETE", "DROP", "INSERT", "REINDEX", "REPLACE", "UPDATE"};
    const std::size_t blank = sql.find(' ');
    const std::string_view first = blank == std::string_view::npos ? std::string_view{} : sql.substr(0, blank);
    for (std::string_view verb : kWritingVerbs)
        if (EqualsIgnoringCase(first, verb))
            return true;
    return first == "PRAGMA" && sql.find('=') != std::string_view::npos;
}

TSQLite3Statement* TSQLite3DatabaseRestrictedWrapper::Prepare(std::string_view sql)
{
    if (m_readOnly && SongGuard::IsWritingStatement(sql))
        throw ESongDatabaseIOError(SongGuard::kErrReadOnly);
    return m_connection.Prepare(sql);
}

TSQLite3BlobHandler* TSQLite3DatabaseRestrictedWrapper::OpenBlob(std::string_view table, std::string_view column,
                                                                 std::int64_t row, bool writable)
{
    // Blobs opened for reading still pass in read-only mode.
    if (m_readOnly && writable)
        throw ESongDatabaseIOError(SongGuard::kErrReadOnly);
    return m_connection.OpenBlob(table, column, row, writable);
}

void TSQLite3DatabaseRestrictedWrapper::Commit()
{
    if (m_readOnly)
        throw ESongDatabaseIOError(SongGuard::kErrReadOnly);
    m_connection.Commit();
}

void TSQLite3DatabaseRestrictedWrapper::SetReadOnly(bool value)
{
    if (value == m_readOnly)
        return;
    if (m_connection.Connected())
        throw ESongDatabaseError(
            "TSQLite3DatabaseReadOnlyDecorator.SetReadOnly: attempting to change ReadOnly property of an opened "
            "database!");
    m_readOnly = value;
}

// ---- tSongDatabaseLock ----------------------------------------------------------

bool tSongDatabaseLock::Acquire(const std::string& databasePath, bool readOnly)
{
    // An earlier lock goes first, as this object's own descriptor could deny the new one. A failed
    // Acquire therefore leaves nothing held.
    Release();
    const Files::OpenResult opened =
        readOnly ? Files::Open(LockPath(databasePath), Files::Access::Read, Files::Deny::Write, Files::Create::IfMissing)
                 : Files::Open(LockPath(databasePath), Files::Access::ReadWrite, Files::Deny::All,
                               Files::Create::IfMissing);
    m_fd = opened.fd;
    return m_fd >= 0;
}

void tSongDatabaseLock::Release()
{
    if (m_fd >= 0)
        ::close(m_fd);
    // The reset makes a second Release, such as the destructor's, do nothing.
    m_fd = -1;
}
