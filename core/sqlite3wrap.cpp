#include "core/sqlite3wrap.h"

#include <algorithm>

#include <sqlite3.h>

#include "platform/format.h"

namespace SQLite3Wrap {

OpenPlan PlanOpen(int libraryVersion)
{
    if (libraryVersion < 3005000)
        return {false, 0};
    if (libraryVersion < 3007007)
        return {true, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE};
    return {true, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI};
}

std::string StringToUTF8(std::string_view text)
{
    return std::string(text);
}

std::string UTF8ToString(const char* p, int length)
{
    if (length == 0 || p == nullptr)
        return {};
    if (length < 0)
        return std::string(p);
    return std::string(p, static_cast<std::size_t>(length));
}

}  // namespace SQLite3Wrap

namespace {

[[noreturn]] void Raise(std::string_view message)
{
    throw ESQLite3Error(std::string(message));
}

std::string ErrorText(sqlite3* handle)
{
    // sqlite3_errmsg copes with a null handle ("out of memory").
    return SafeFormat(SQLite3Wrap::kErrFormat, {SQLite3Wrap::UTF8ToString(sqlite3_errmsg(handle), -1)});
}

template <typename T>
bool EraseOwned(std::vector<std::unique_ptr<T>>& list, const T* item)
{
    const auto it = std::find_if(list.begin(), list.end(), [item](const auto& p) { return p.get() == item; });
    if (it == list.end())
        return false;
    list.erase(it);
    return true;
}

template <typename T>
void FreeLastFirst(std::vector<std::unique_ptr<T>>& list)
{
    while (!list.empty())
        list.pop_back();
}

}  // namespace

// ---- TSQLite3Database -------------------------------------------------------

TSQLite3Database::TSQLite3Database() = default;

TSQLite3Database::~TSQLite3Database()
{
    // A destructor must not throw; SQLite rolls an open transaction back
    // itself when the connection closes.
    ReleaseAll();
}

void TSQLite3Database::Open(const std::string& fileName)
{
    Close();
    const SQLite3Wrap::OpenPlan plan = SQLite3Wrap::PlanOpen(sqlite3_libversion_number());
    const int rc = plan.useOpenV2 ? sqlite3_open_v2(fileName.c_str(), &m_handle, plan.flags, SQLite3Wrap::kVfsName)
                                  : sqlite3_open(fileName.c_str(), &m_handle);
    if (rc == SQLITE_OK) {
        // Song databases arrive in courses, archives and imports: a trigger
        // or a view in such a file must not run code of its author's choice
        // (a loop that never ends, an abort that keeps rows). The program
        // makes no triggers of its own, and its two views call no functions.
        (void)sqlite3_db_config(m_handle, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
        (void)sqlite3_db_config(m_handle, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        return;
    }
    // SQLite hands back a handle even when the open failed; release it now so
    // that the object does not count as connected.
    const std::string message = ErrorText(m_handle);
    sqlite3_close(m_handle);
    m_handle = nullptr;
    Raise(message);
}

void TSQLite3Database::Close()
{
    if (m_handle == nullptr)
        return;
    // The handles go whatever the rollback does, so that a failing rollback
    // never leaves a connection nobody can end; its error is raised after.
    std::string failure;
    if (m_inTransaction) {
        try {
            Rollback();
        } catch (const ESQLite3Error& error) {
            failure = error.what();
        }
        m_inTransaction = false;
    }
    ReleaseAll();
    if (!failure.empty())
        throw ESQLite3Error(failure);
}

void TSQLite3Database::ReleaseAll() noexcept
{
    FreeLastFirst(m_statements);
    FreeLastFirst(m_blobs);
    if (m_handle != nullptr)
        sqlite3_close(m_handle);
    m_handle = nullptr;
    m_inTransaction = false;
}

void TSQLite3Database::Execute(std::string_view sql)
{
    CheckConnected();
    const std::string text = SQLite3Wrap::StringToUTF8(sql);
    Check(sqlite3_exec(m_handle, text.c_str(), nullptr, nullptr, nullptr));
}

TSQLite3Statement* TSQLite3Database::Prepare(std::string_view sql)
{
    // The constructor raises before anything is registered.
    std::unique_ptr<TSQLite3Statement> statement(new TSQLite3Statement(*this, sql));
    m_statements.push_back(std::move(statement));
    return m_statements.back().get();
}

TSQLite3BlobHandler* TSQLite3Database::OpenBlob(std::string_view table, std::string_view column,
                                                std::int64_t rowId, bool readWrite)
{
    std::unique_ptr<TSQLite3BlobHandler> blob(new TSQLite3BlobHandler(*this, table, column, rowId, readWrite));
    m_blobs.push_back(std::move(blob));
    return m_blobs.back().get();
}

void TSQLite3Database::Free(TSQLite3Statement* statement)
{
    (void)EraseOwned(m_statements, statement);   // unknown or already freed: nothing to do
}

void TSQLite3Database::Free(TSQLite3BlobHandler* blob)
{
    (void)EraseOwned(m_blobs, blob);
}

std::int64_t TSQLite3Database::LastInsertRowID()
{
    CheckConnected();
    return sqlite3_last_insert_rowid(m_handle);
}

void TSQLite3Database::BeginTransaction()
{
    if (m_inTransaction)
        Raise(SQLite3Wrap::kErrTransactionOpen);
    Execute("BEGIN TRANSACTION;");
    m_inTransaction = true;
}

void TSQLite3Database::Commit()
{
    if (!m_inTransaction)
        Raise(SQLite3Wrap::kErrNoTransaction);
    // Some errors (a damaged page, a full disk) make SQLite roll the whole
    // transaction back itself: then there is nothing left to commit.
    if (m_handle != nullptr && sqlite3_get_autocommit(m_handle) != 0) {
        m_inTransaction = false;
        Raise("SQLite3 error: the transaction was rolled back after an error");
    }
    Execute("COMMIT;");   // a failed COMMIT raises first: the transaction stays open
    m_inTransaction = false;
}

void TSQLite3Database::Rollback()
{
    if (!m_inTransaction)
        Raise(SQLite3Wrap::kErrNoTransaction);
    // Already rolled back by SQLite after an error: the wish is fulfilled.
    if (m_handle != nullptr && sqlite3_get_autocommit(m_handle) != 0) {
        m_inTransaction = false;
        return;
    }
    Execute("ROLLBACK;");
    m_inTransaction = false;
}

void TSQLite3Database::CheckConnected() const
{
    if (m_handle == nullptr)
        Raise(SQLite3Wrap::kErrNotConnected);
}

void TSQLite3Database::Check(int resultCode) const
{
    if (resultCode != SQLITE_OK)
        Raise(ErrorText(m_handle));
}

// ---- TSQLite3Statement ------------------------------------------------------

TSQLite3Statement::TSQLite3Statement(TSQLite3Database& database, std::string_view sql) : m_database(database)
{
    database.CheckConnected();
    const std::string text = SQLite3Wrap::StringToUTF8(sql);
    const int rc = sqlite3_prepare_v2(database.Handle(), text.c_str(), -1, &m_handle, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(m_handle);
        m_handle = nullptr;
        database.Check(rc);
    }
}

TSQLite3Statement::~TSQLite3Statement()
{
    sqlite3_finalize(m_handle);
}

void TSQLite3Statement::BindBlob(int index, const void* data, int size)
{
    m_database.Check(sqlite3_bind_blob(m_handle, index, data, size, SQLITE_STATIC));
}

void TSQLite3Statement::BindDouble(int index, double value)
{
    m_database.Check(sqlite3_bind_double(m_handle, index, value));
}

void TSQLite3Statement::BindInt(int index, std::int32_t value)
{
    m_database.Check(sqlite3_bind_int(m_handle, index, value));
}

void TSQLite3Statement::BindInt64(int index, std::int64_t value)
{
    m_database.Check(sqlite3_bind_int64(m_handle, index, value));
}

void TSQLite3Statement::BindZeroBlob(int index, int size)
{
    m_database.Check(sqlite3_bind_zeroblob(m_handle, index, size));
}

void TSQLite3Statement::BindText(int index, std::string_view text)
{
    // An empty text binds '' rather than NULL: SQLite reads a null pointer as NULL.
    m_database.Check(sqlite3_bind_text64(m_handle, index, text.empty() ? "" : text.data(), text.size(),
                                         SQLITE_TRANSIENT, SQLITE_UTF8));
}

int TSQLite3Statement::ParamIndex(std::string_view name) const
{
    const std::string text = SQLite3Wrap::StringToUTF8(name);
    return sqlite3_bind_parameter_index(m_handle, text.c_str());
}

void TSQLite3Statement::BindBlobByName(std::string_view name, const void* data, int size)
{
    BindBlob(ParamIndex(name), data, size);
}

void TSQLite3Statement::BindDoubleByName(std::string_view name, double value)
{
    BindDouble(ParamIndex(name), value);
}

void TSQLite3Statement::BindIntByName(std::string_view name, std::int32_t value)
{
    BindInt(ParamIndex(name), value);
}

void TSQLite3Statement::BindInt64ByName(std::string_view name, std::int64_t value)
{
    BindInt64(ParamIndex(name), value);
}

void TSQLite3Statement::BindZeroBlobByName(std::string_view name, int size)
{
    BindZeroBlob(ParamIndex(name), size);
}

void TSQLite3Statement::BindTextByName(std::string_view name, std::string_view text)
{
    BindText(ParamIndex(name), text);
}

void TSQLite3Statement::ClearBindings()
{
    m_database.Check(sqlite3_clear_bindings(m_handle));
}

int TSQLite3Statement::Step()
{
    return sqlite3_step(m_handle);
}

std::int32_t TSQLite3Statement::ColumnInt(int column) const
{
    return sqlite3_column_int(m_handle, column);
}

std::int64_t TSQLite3Statement::ColumnInt64(int column) const
{
    return sqlite3_column_int64(m_handle, column);
}

double TSQLite3Statement::ColumnDouble(int column) const
{
    return sqlite3_column_double(m_handle, column);
}

int TSQLite3Statement::ColumnBytes(int column) const
{
    return sqlite3_column_bytes(m_handle, column);
}

std::string TSQLite3Statement::ColumnText(int column) const
{
    // Text first, then its byte count: the order in which SQLite guarantees
    // that the count belongs to the pointer it returned.
    const unsigned char* text = sqlite3_column_text(m_handle, column);
    const int bytes = sqlite3_column_bytes(m_handle, column);
    return SQLite3Wrap::UTF8ToString(reinterpret_cast<const char*>(text), bytes);
}

// ---- TSQLite3BlobHandler ----------------------------------------------------

TSQLite3BlobHandler::TSQLite3BlobHandler(TSQLite3Database& database, std::string_view table,
                                         std::string_view column, std::int64_t rowId, bool readWrite)
    : m_database(database)
{
    database.CheckConnected();
    const std::string tableText = SQLite3Wrap::StringToUTF8(table);
    const std::string columnText = SQLite3Wrap::StringToUTF8(column);
    const int rc = sqlite3_blob_open(database.Handle(), "main", tableText.c_str(), columnText.c_str(), rowId,
                                     readWrite ? 1 : 0, &m_handle);
    if (rc != SQLITE_OK) {
        sqlite3_blob_close(m_handle);
        m_handle = nullptr;
        database.Check(rc);
    }
}

TSQLite3BlobHandler::~TSQLite3BlobHandler()
{
    sqlite3_blob_close(m_handle);
}

int TSQLite3BlobHandler::Bytes() const
{
    return sqlite3_blob_bytes(m_handle);
}

void TSQLite3BlobHandler::Read(void* buffer, int count, int offset)
{
    m_database.Check(sqlite3_blob_read(m_handle, buffer, count, offset));
}
