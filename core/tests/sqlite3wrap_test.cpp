/*
 * Checks a C++ wrapper around SQLite whose database object owns the statements and blob handles it
 * gives out and turns SQLite's failures into ESQLite3Error. The tests drive a real database file
 * in a temporary folder through opening, binding, stepping, transactions and closing. Step returns
 * SQLite's own codes, 100 for a row and 101 when the statement is done. StatementCount and
 * BlobCount show whether handles are released when expected, also after errors.
 */
#include "core/sqlite3wrap.h"

#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/tests/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// A fresh folder per test with one database file in it.
class SQLite3WrapTest : public ::testing::Test {
protected:
    // Opens the file with one table t(id INTEGER PRIMARY KEY, name TEXT, data BLOB).
    void OpenWithTable(TSQLite3Database& db)
    {
        db.Open(m_file);
        // IF NOT EXISTS lets a test call this again on the same file, from a second connection or
        // after reopening, without losing rows.
        db.Execute("CREATE TABLE IF NOT EXISTS t(id INTEGER PRIMARY KEY, name TEXT, data BLOB);");
    }

    int RowCount(TSQLite3Database& db)
    {
        TSQLite3Statement* s = db.Prepare("SELECT count(*) FROM t;");
        EXPECT_EQ(s->Step(), 100);
        const int n = s->ColumnInt(0);
        db.Free(s);
        return n;
    }

    TempFolder m_temp{"sqlite"};
    const fs::path m_dir{m_temp.Path()};
    const std::string m_file = m_temp.Path("songs.db");
};

// Turns a raised error into its text so that tests can compare it. The marker text makes a missing
// exception fail with a readable difference; exceptions of other types pass through to the test
// framework.
std::string Message(const std::function<void()>& action)
{
    try {
        action();
    } catch (const ESQLite3Error& e) {
        return e.what();
    }
    return "<no exception>";
}

TEST(SQLite3WrapOpenPlan, ChoosesCallAndFlagsByLibraryVersion)
{
    struct Case { int version; bool v2; int flags; };
    // The number is major * 1000000 + minor * 1000 + patch, so the pairs straddle 3.5.0 and 3.7.7.
    // Flags 6 are read-write (2) plus create (4); from 3.7.7 on, 64 for URI file names is added,
    // which makes 70.
    const Case cases[] = {
        {3004000, false, 0}, {3004999, false, 0}, {3005000, true, 6}, {3006000, true, 6},
        {3007006, true, 6},  {3007007, true, 70}, {3040001, true, 70},
    };
    for (const auto& c : cases) {
        const auto plan = SQLite3Wrap::PlanOpen(c.version);
        EXPECT_EQ(plan.useOpenV2, c.v2) << c.version;
        EXPECT_EQ(plan.flags, c.flags) << c.version;
    }
}

TEST(SQLite3WrapText, UTF8ToStringHonoursLength)
{
    EXPECT_EQ(SQLite3Wrap::UTF8ToString(nullptr, 0), "");
    EXPECT_EQ(SQLite3Wrap::UTF8ToString("abc", 0), "");
    // A length of -1 means up to the terminating zero, whereas 0 is an empty text and a positive
    // length is taken literally, even across a zero byte.
    EXPECT_EQ(SQLite3Wrap::UTF8ToString("abc", -1), "abc");
    EXPECT_EQ(SQLite3Wrap::UTF8ToString("abc", 2), "ab");
    EXPECT_EQ(SQLite3Wrap::UTF8ToString("a\0b", 3), std::string("a\0b", 3));
    EXPECT_STREQ(SQLite3Wrap::StringToUTF8("").c_str(), "");
}

TEST_F(SQLite3WrapTest, BindsByNameAndReadsColumnsBack)
{
    TSQLite3Database db;
    OpenWithTable(db);
    TSQLite3Statement* ins = db.Prepare("INSERT INTO t(name, data) VALUES(:name, :data);");
    const char blob[] = {1, 0, 2};
    ins->BindBlobByName(":data", blob, 3);
    ins->BindTextByName(":name", "O'Brien \"x\"; DROP TABLE t;--");
    EXPECT_EQ(ins->Step(), 101);
    EXPECT_EQ(db.LastInsertRowID(), 1);

    TSQLite3Statement* q = db.Prepare("SELECT id, name, data, 2.5, 5000000000 FROM t;");
    ASSERT_EQ(q->Step(), 100);
    EXPECT_EQ(q->ColumnInt(0), 1);
    EXPECT_EQ(q->ColumnText(1), "O'Brien \"x\"; DROP TABLE t;--");
    EXPECT_EQ(q->ColumnBytes(2), 3);
    EXPECT_DOUBLE_EQ(q->ColumnDouble(3), 2.5);
    EXPECT_EQ(q->ColumnInt64(4), 5000000000LL);
    EXPECT_EQ(q->Step(), 101);
}

TEST_F(SQLite3WrapTest, ColumnTextKeepsEmbeddedZeroAndUTF8)
{
    TSQLite3Database db;
    db.Open(m_file);
    TSQLite3Statement* q = db.Prepare("SELECT 'a' || char(0) || 'b', 'Grüße', NULL;");
    ASSERT_EQ(q->Step(), 100);
    EXPECT_EQ(q->ColumnText(0), std::string("a\0b", 3));
    EXPECT_EQ(q->ColumnText(1), "Grüße");
    EXPECT_EQ(q->ColumnText(2), "");
}

TEST_F(SQLite3WrapTest, UnknownBindNameRaisesRangeError)
{
    TSQLite3Database db;
    db.Open(m_file);
    TSQLite3Statement* q = db.Prepare("SELECT :known;");
    // SQLite numbers parameters from 1, so 0 means not found. Binding must turn that into an
    // error, or a misspelt name would silently leave the parameter NULL.
    EXPECT_EQ(q->ParamIndex(":missing"), 0);
    const std::string msg = Message([&] { q->BindIntByName(":missing", 1); });
    EXPECT_EQ(msg.rfind("SQLite3 error: ", 0), 0u) << msg;
    EXPECT_NE(msg.find("out of range"), std::string::npos) << msg;
    EXPECT_NO_THROW(q->BindIntByName(":known", 1));
}

TEST_F(SQLite3WrapTest, SecondBeginRaisesAndFirstTransactionStillCommits)
{
    TSQLite3Database db;
    OpenWithTable(db);
    db.BeginTransaction();
    db.Execute("INSERT INTO t(name) VALUES('x');");
    // The refused call must leave the first transaction and its inserted row untouched, as the
    // commit and the count below show.
    EXPECT_EQ(Message([&] { db.BeginTransaction(); }), "Transaction is already opened.");
    EXPECT_TRUE(db.InTransaction());
    EXPECT_NO_THROW(db.Commit());
    EXPECT_FALSE(db.InTransaction());
    EXPECT_EQ(RowCount(db), 1);
    EXPECT_EQ(Message([&] { db.Commit(); }), "No transaction is open");
    EXPECT_EQ(Message([&] { db.Rollback(); }), "No transaction is open");
}

TEST_F(SQLite3WrapTest, RollbackAndCloseUndoTheOpenTransaction)
{
    {
        TSQLite3Database db;
        OpenWithTable(db);
        db.BeginTransaction();
        db.Execute("INSERT INTO t(name) VALUES('a');");
        db.Rollback();
        EXPECT_EQ(RowCount(db), 0);
        db.BeginTransaction();
        db.Execute("INSERT INTO t(name) VALUES('b');");
        // Closing with b still uncommitted discards it; a fresh connection then reads the file to
        // confirm that nothing was kept.
        db.Close();
        EXPECT_FALSE(db.InTransaction());
    }
    TSQLite3Database again;
    OpenWithTable(again);
    EXPECT_EQ(RowCount(again), 0);
}

TEST_F(SQLite3WrapTest, FailedCommitLeavesTransactionOpen)
{
    TSQLite3Database db;
    db.Open(m_file);
    db.Execute("PRAGMA foreign_keys = ON;"
               "CREATE TABLE p(id INTEGER PRIMARY KEY);"
               "CREATE TABLE c(pid INTEGER REFERENCES p(id) DEFERRABLE INITIALLY DEFERRED);");
    db.BeginTransaction();
    db.Execute("INSERT INTO c VALUES(42);");   // checked only at COMMIT
    const std::string msg = Message([&] { db.Commit(); });
    EXPECT_NE(msg.find("FOREIGN KEY"), std::string::npos) << msg;
    // SQLite keeps the transaction open after such a failed COMMIT. If the wrapper cleared its
    // state here, the Rollback below would raise instead of undoing the insert.
    EXPECT_TRUE(db.InTransaction());
    EXPECT_NO_THROW(db.Rollback());
}

TEST_F(SQLite3WrapTest, StatementFreedEarlyIsNotFreedAgain)
{
    TSQLite3Database db;
    OpenWithTable(db);
    TSQLite3Statement* first = db.Prepare("SELECT 1;");
    TSQLite3Statement* second = db.Prepare("SELECT 2;");
    db.Free(first);
    EXPECT_EQ(db.StatementCount(), 1u);
    // The pointer is stale by now, so Free may compare the address with those it has registered
    // but not read through it.
    db.Free(first);     // already gone: ignored
    // The cast picks the statement overload; a bare nullptr would fit the blob one as well.
    db.Free(static_cast<TSQLite3Statement*>(nullptr));
    EXPECT_EQ(db.StatementCount(), 1u);
    ASSERT_EQ(second->Step(), 100);
    EXPECT_EQ(second->ColumnInt(0), 2);
    db.Close();          // frees only the second; the sanitizer build catches a double free
    EXPECT_EQ(db.StatementCount(), 0u);
    EXPECT_FALSE(db.Connected());
}

TEST_F(SQLite3WrapTest, CloseFreesOpenStatementsAndBlobsSoTheFileReopens)
{
    TSQLite3Database db;
    OpenWithTable(db);
    db.Execute("INSERT INTO t(name, data) VALUES('x', x'0102');");
    (void)db.Prepare("SELECT * FROM t;");
    (void)db.OpenBlob("t", "data", 1, false);
    // SQLite's classic close refuses while statements or blobs are open, so the wrapper has to
    // release both first.
    db.Close();
    EXPECT_EQ(db.StatementCount(), 0u);
    EXPECT_EQ(db.BlobCount(), 0u);
    db.Open(m_file);
    EXPECT_EQ(RowCount(db), 1);
}

TEST_F(SQLite3WrapTest, BlobReadsBytesAndRaisesPastTheEnd)
{
    TSQLite3Database db;
    OpenWithTable(db);
    db.Execute("INSERT INTO t(name, data) VALUES('x', x'0A0B0C0D');");
    TSQLite3BlobHandler* blob = db.OpenBlob("t", "data", db.LastInsertRowID(), false);
    EXPECT_EQ(blob->Bytes(), 4);
    unsigned char buf[2] = {};
    blob->Read(buf, 2, 2);
    EXPECT_EQ(buf[0], 0x0C);
    EXPECT_EQ(buf[1], 0x0D);
    // 2 + 3 = 5 runs past the 4 bytes, and the read raises rather than returning a shorter part.
    EXPECT_THROW(blob->Read(buf, 2, 3), ESQLite3Error);
    db.Free(blob);
    EXPECT_EQ(db.BlobCount(), 0u);

    const std::string msg = Message([&] { (void)db.OpenBlob("nosuch", "data", 1, false); });
    EXPECT_EQ(msg.rfind("SQLite3 error: ", 0), 0u) << msg;
    EXPECT_EQ(db.BlobCount(), 0u);
}

TEST_F(SQLite3WrapTest, FailuresRaiseAndRegisterNothing)
{
    TSQLite3Database db;
    db.Close();   // not connected: nothing happens
    const std::string notConnected = "SQLite3 error: database is not connected.";
    EXPECT_EQ(Message([&] { db.Execute("SELECT 1;"); }), notConnected);
    EXPECT_EQ(Message([&] { (void)db.Prepare("SELECT 1;"); }), notConnected);
    EXPECT_EQ(Message([&] { (void)db.OpenBlob("t", "data", 1, false); }), notConnected);
    EXPECT_EQ(Message([&] { (void)db.LastInsertRowID(); }), notConnected);

    db.Open(m_file);
    const std::string syntax = Message([&] { (void)db.Prepare("SELEC 1;"); });
    EXPECT_NE(syntax.find("syntax error"), std::string::npos) << syntax;
    EXPECT_EQ(db.StatementCount(), 0u);
    EXPECT_THROW(db.Execute("INSERT INTO nosuch VALUES(1);"), ESQLite3Error);
}

TEST_F(SQLite3WrapTest, FailedOpenLeavesNoConnection)
{
    TSQLite3Database db;
    // SQLite creates a missing file but not a missing folder. It usually hands out a handle even
    // when opening fails, so the wrapper must not count that as a connection.
    const std::string msg = Message([&] { db.Open((m_dir / "missing" / "x.db").string()); });
    EXPECT_EQ(msg, "SQLite3 error: unable to open database file");
    EXPECT_FALSE(db.Connected());
    EXPECT_EQ(Message([&] { db.Execute("SELECT 1;"); }), "SQLite3 error: database is not connected.");
}

TEST_F(SQLite3WrapTest, OpensWithoutSQLiteFileLocking)
{
    // The song database keeps its own lock file; SQLite's locks would make a
    // second writer fail with "database is locked".
    TSQLite3Database first;
    TSQLite3Database second;
    OpenWithTable(first);
    OpenWithTable(second);
    first.BeginTransaction();
    first.Execute("INSERT INTO t(name) VALUES('a');");
    // BEGIN IMMEDIATE asks for the write lock at once, so with SQLite's locking it would fail
    // while the other connection holds its uncommitted insert.
    EXPECT_NO_THROW(second.Execute("BEGIN IMMEDIATE; ROLLBACK;"));
    first.Rollback();
}

}  // namespace
