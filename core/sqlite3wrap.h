#pragma once

// The program's only way to SQLite: a connection that owns the statements and
// blob readers opened on it and tracks one transaction. Every SQLite failure
// is thrown as ESQLite3Error; the song database catches it. Texts are UTF-8.
// One connection is used from one thread at a time (the main thread).

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// SQLite's own handle types, kept out of this header.
struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_blob;

class ESQLite3Error : public std::runtime_error {
public:
    explicit ESQLite3Error(const std::string& message) : std::runtime_error(message) {}
};

class TSQLite3Statement;
class TSQLite3BlobHandler;

namespace SQLite3Wrap {

// Message texts of the module (English defaults).
inline constexpr std::string_view kErrFormat = "SQLite3 error: %s";
inline constexpr std::string_view kErrNotConnected = "SQLite3 error: database is not connected.";
inline constexpr std::string_view kErrTransactionOpen = "Transaction is already opened.";
inline constexpr std::string_view kErrNoTransaction = "No transaction is open";

// The name of SQLite's Unix file layer without file locking; the song
// database guards itself with its own lock file.
inline constexpr const char* kVfsName = "unix-none";

// How Open calls SQLite for a given library version number
// (sqlite3_libversion_number): below 3.5.0 the plain open; otherwise
// open_v2 with read-write and create (6), plus URI names (70) from 3.7.7.
struct OpenPlan {
    bool useOpenV2;
    int flags;   // 0 when useOpenV2 is false
};
OpenPlan PlanOpen(int libraryVersion);

// A copy of text that can be handed to SQLite as a C string; an empty text
// stays an empty C string, never a null pointer.
std::string StringToUTF8(std::string_view text);
// length < 0: the zero-terminated text at p; 0: empty (p may be null);
// > 0: exactly length bytes, zero bytes included.
std::string UTF8ToString(const char* p, int length);

}  // namespace SQLite3Wrap

class TSQLite3Database {
public:
    TSQLite3Database();
    // Closes; a failing rollback at this point is dropped, the handles are
    // still released.
    ~TSQLite3Database();
    TSQLite3Database(const TSQLite3Database&) = delete;
    TSQLite3Database& operator=(const TSQLite3Database&) = delete;

    // Closes first, then opens fileName (UTF-8, passed on unchanged).
    void Open(const std::string& fileName);
    // Rolls back an open transaction, frees every statement and blob handler
    // still registered (last first) and closes. Nothing when not connected.
    void Close();
    bool Connected() const { return m_handle != nullptr; }

    void Execute(std::string_view sql);
    // The returned objects belong to this database: free them early with
    // Free, or let Close free them. The pointer is never null.
    TSQLite3Statement* Prepare(std::string_view sql);
    TSQLite3BlobHandler* OpenBlob(std::string_view table, std::string_view column, std::int64_t rowId,
                                  bool readWrite);
    // Finalises and forgets one object of this database; null or an object
    // already freed is ignored.
    void Free(TSQLite3Statement* statement);
    void Free(TSQLite3BlobHandler* blob);

    std::int64_t LastInsertRowID();

    // One level only: a second BeginTransaction raises and leaves the first open.
    void BeginTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const { return m_inTransaction; }

    void CheckConnected() const;
    // Raises "SQLite3 error: <SQLite's message>" for every non-zero code.
    void Check(int resultCode) const;

    std::size_t StatementCount() const { return m_statements.size(); }
    std::size_t BlobCount() const { return m_blobs.size(); }
    sqlite3* Handle() const { return m_handle; }

private:
    void ReleaseAll() noexcept;

    sqlite3* m_handle = nullptr;   // null when not connected
    std::vector<std::unique_ptr<TSQLite3Statement>> m_statements;   // in order of creation
    std::vector<std::unique_ptr<TSQLite3BlobHandler>> m_blobs;
    bool m_inTransaction = false;
};

class TSQLite3Statement {
public:
    ~TSQLite3Statement();
    TSQLite3Statement(const TSQLite3Statement&) = delete;
    TSQLite3Statement& operator=(const TSQLite3Statement&) = delete;

    // Positional binds, 1-based as SQLite counts; each raises on failure.
    // A blob is bound without a copy: keep data alive until the statement
    // has been stepped or rebound.
    void BindBlob(int index, const void* data, int size);
    void BindDouble(int index, double value);
    void BindInt(int index, std::int32_t value);
    void BindInt64(int index, std::int64_t value);
    void BindZeroBlob(int index, int size);
    // Texts are copied; they are values only and never become SQL.
    void BindText(int index, std::string_view text);

    // Binds by name with its prefix (":id"); an unknown name raises.
    void BindBlobByName(std::string_view name, const void* data, int size);
    void BindDoubleByName(std::string_view name, double value);
    void BindIntByName(std::string_view name, std::int32_t value);
    void BindInt64ByName(std::string_view name, std::int64_t value);
    void BindZeroBlobByName(std::string_view name, int size);
    void BindTextByName(std::string_view name, std::string_view text);
    // 0 when the statement has no such parameter.
    int ParamIndex(std::string_view name) const;

    void ClearBindings();
    // SQLite's raw result (100 a row, 101 done, else an error); never raises.
    int Step();

    // 0-based column access of the current row; never raises.
    std::int32_t ColumnInt(int column) const;
    std::int64_t ColumnInt64(int column) const;
    double ColumnDouble(int column) const;
    int ColumnBytes(int column) const;
    // Exactly the column's bytes, embedded zero bytes kept.
    std::string ColumnText(int column) const;

    TSQLite3Database& Database() const { return m_database; }

private:
    friend class TSQLite3Database;
    TSQLite3Statement(TSQLite3Database& database, std::string_view sql);

    TSQLite3Database& m_database;
    sqlite3_stmt* m_handle = nullptr;
};

class TSQLite3BlobHandler {
public:
    ~TSQLite3BlobHandler();
    TSQLite3BlobHandler(const TSQLite3BlobHandler&) = delete;
    TSQLite3BlobHandler& operator=(const TSQLite3BlobHandler&) = delete;

    int Bytes() const;
    // Reads count bytes from offset into buffer; raises on failure (a range
    // past the end included).
    void Read(void* buffer, int count, int offset);

    TSQLite3Database& Database() const { return m_database; }

private:
    friend class TSQLite3Database;
    TSQLite3BlobHandler(TSQLite3Database& database, std::string_view table, std::string_view column,
                        std::int64_t rowId, bool readWrite);

    TSQLite3Database& m_database;
    sqlite3_blob* m_handle = nullptr;
};
