/*
 * Exercises the song database against real files in a temporary folder: creating and repairing its
 * schema, saving, loading, filtering and deleting songs, refusing writes when read-only, and
 * locking between openers. A typical test opens the database, acts through it, then reads the file
 * with RawQuery, which bypasses the object and shows what was really stored. RawExec alters files
 * the same way to set up older, damaged or newer ones. Songs loaded or saved live in SongList, and
 * the tests watch closely which objects survive a close, a reload or a delete.
 */
#include "courses/songdb.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "core/settingsaccess.h"
#include "core/streams.h"
#include "core/tests/fake_dialog_host.h"
#include "courses/tests/song_fixtures.h"
#include "platform/langtexts.h"

namespace {

// Lists the file's own objects as "type:name" in name order. SQLite's internal ones, such as the
// sequence table behind AUTOINCREMENT, are left out. RawQuery returns no rows for a file it cannot
// open, so an empty result alone does not prove an empty schema.
std::vector<std::string> SchemaObjects(const std::string& path)
{
    return RawQuery(path, "SELECT type || ':' || name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY name");
}

}  // namespace

TEST(SongDatabase, NewFileGetsTheSchemaOnce)
{
    SongDbFixture f;
    // Makes the inherited AssureSchema callable from the test. It returns whether it had to change
    // something, so false means that the schema was already complete.
    struct Probe : tCXSongDatabase {
        using tCXSongDatabase::AssureSchema;
    };
    Probe db;
    db.Path = f.folder.Path("new.db");
    ASSERT_TRUE(db.Open(false));
    EXPECT_EQ(SchemaObjects(db.Path),
              (std::vector<std::string>{"view:Categories", "view:Composers", "table:Songs", "index:Songs_BlobHash"}));
    EXPECT_EQ(db.UserVersion(), 0);
    // A usual umask of 022 would cut a new file down to 0644. The exact mode shows that other
    // users can open the lock file for writing too.
    EXPECT_EQ(FileMode(db.Path + ".cx-lock"), 0666);
    // SQLite keeps the text of the CREATE statement, so the table can be compared with the
    // expected definition character for character.
    EXPECT_EQ(RawQuery(db.Path, "SELECT sql FROM sqlite_master WHERE name='Songs'"),
              std::vector<std::string>{SongSchema::kCreateSongs});
    EXPECT_FALSE(db.AssureSchema());
    db.Close(false);
    // The lock file stays behind and holds no data; its presence does not mean that the database
    // is in use.
    EXPECT_EQ(FileSize(db.Path + ".cx-lock"), 0);   // kept after Close

    // A fresh object on the new file: the first open created everything.
    Probe again;
    again.Path = db.Path;
    ASSERT_TRUE(again.Open(false));
    EXPECT_FALSE(again.AssureSchema());
}

TEST(SongDatabase, ViewsAreRepairedReadWriteAndRefusedReadOnly)
{
    SongDbFixture f;
    ASSERT_TRUE(f.db.Open(false));
    (void)StoreSong(f.db, "A", 4);
    f.db.Close(false);

    // The view has the right name but another definition, so a check for its existence would not
    // notice. The open has to compare the text and replace it.
    RawExec(f.db.Path, "DROP VIEW Composers; CREATE VIEW Composers AS SELECT Composer FROM Songs;");
    ASSERT_TRUE(f.db.Open(false));
    EXPECT_EQ(RawQuery(f.db.Path, "SELECT sql FROM sqlite_master WHERE name='Composers'"),
              std::vector<std::string>{SongSchema::kCreateComposers});
    f.db.Close(false);

    RawExec(f.db.Path, "DROP VIEW Categories;");
    tCXSongDatabase reader;
    reader.Path = f.db.Path;
    reader.SetReadOnly(true);
    try {
        (void)reader.Open(false);
        ADD_FAILURE() << "a read-only open must not repair the schema";
    } catch (const ESongDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("Unable to correct schema as the database is ReadOnly"), std::string::npos);
    }
    // Closed explicitly after the exception, so that the reader cannot stand in the way of the
    // writable open further down.
    reader.Close(false);
    // The refused open must leave the file as it was, with the view still missing.
    EXPECT_EQ(RawQuery(f.db.Path, "SELECT count(*) FROM sqlite_master WHERE name='Categories'"),
              std::vector<std::string>{"0"});
    ASSERT_TRUE(f.db.Open(false));
    EXPECT_EQ(RawQuery(f.db.Path, "SELECT count(*) FROM sqlite_master WHERE name='Categories'"),
              std::vector<std::string>{"1"});
}

TEST(SongDatabase, DifferingSongsTableKeepsItsRows)
{
    SongDbFixture f;
    // An older layout: no EditVoiceIndex column, other spacing, a stray view.
    RawExec(f.db.Path,
            "CREATE TABLE Songs (Row INTEGER PRIMARY KEY AUTOINCREMENT, ModTime real NOT NULL, Author text NOT NULL, "
            "Composer text, Title text, Category text, Tempo integer, TimeSignature integer, BarCount integer, "
            "VoiceCount integer, Chords integer, PlayInSwing integer, VoiceList blob NOT NULL, BlobHash integer);"
            "INSERT INTO Songs (Row, ModTime, Author, Composer, Title, Category, Tempo, TimeSignature, BarCount, "
            "VoiceCount, Chords, PlayInSwing, VoiceList, BlobHash) VALUES "
            "(7, 45000.5, 'me', 'Bach', 'Old', 'Baroque', 90, 4, 3, 1, 0, 0, x'00', 0),"
            "(9, 45001.5, 'me', 'Bach', 'Older', 'Baroque', 80, 4, 2, 1, 0, 0, x'00', 5);");

    // Read-only: nothing changes, the guard's refusal passes.
    tCXSongDatabase reader;
    // The reader goes first, while the old layout is still there; the writable open afterwards
    // converts the file for good.
    reader.Path = f.db.Path;
    reader.SetReadOnly(true);
    EXPECT_THROW((void)reader.Open(false), ESongDatabaseIOError);
    reader.Close(false);
    EXPECT_EQ(RawQuery(f.db.Path, "SELECT count(*) FROM Songs"), std::vector<std::string>{"2"});

    ASSERT_TRUE(f.db.Open(false));
    // The stored text now equals the current definition exactly, so the table was rebuilt and not
    // just extended by a column.
    EXPECT_EQ(RawQuery(f.db.Path, "SELECT sql FROM sqlite_master WHERE name='Songs'"),
              std::vector<std::string>{SongSchema::kCreateSongs});
    EXPECT_EQ(SchemaObjects(f.db.Path),
              (std::vector<std::string>{"view:Categories", "view:Composers", "table:Songs", "index:Songs_BlobHash"}));
    // Open loads the songs itself. They are looked up by 7 and 9 because the rebuild must carry
    // the row numbers over, not count again from 1.
    ASSERT_EQ(f.db.SongList.Count(), 2);
    const tCXSong* old = f.db.SongList.FindByRow(7);
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->Title, "Old");
    EXPECT_EQ(old->Tempo, 90);
    EXPECT_EQ(f.db.SongList.FindByRow(9)->BlobHash, 5u);
    // New rows still come after the carried ones.
    EXPECT_EQ(StoreSong(f.db, "New", 4)->Row, 10);
}

// A missing index costs speed but no correctness. A read-only open therefore accepts the file as
// it is, unlike one with a missing view, and leaves the index to the next writable open.
TEST(SongDatabase, FileWithoutTheBlobHashIndexGainsItOnAWritableOpen)
{
    SongDbFixture f;
    ASSERT_TRUE(f.db.Open(false));
    (void)StoreSong(f.db, "A", 4);
    (void)StoreSong(f.db, "B", 2);
    f.db.Close(false);
    // A file of an earlier version: the same tables and views, no index.
    RawExec(f.db.Path, "DROP INDEX Songs_BlobHash;");

    tCXSongDatabase reader;
    reader.Path = f.db.Path;
    reader.SetReadOnly(true);
    ASSERT_TRUE(reader.Open(false));
    EXPECT_EQ(reader.SongList.Count(), 2);
    reader.Close(false);
    EXPECT_EQ(SchemaObjects(f.db.Path), (std::vector<std::string>{"view:Categories", "view:Composers", "table:Songs"}));

    ASSERT_TRUE(f.db.Open(false));
    EXPECT_EQ(f.db.SongList.Count(), 2);
    EXPECT_EQ(SchemaObjects(f.db.Path),
              (std::vector<std::string>{"view:Categories", "view:Composers", "table:Songs", "index:Songs_BlobHash"}));
    // The import's match of a song by its hash is a look-up, not a scan.
    sqlite3* handle = nullptr;
    // A plain SQLite connection does not take part in the song database's own lock file, so it can
    // read while f.db is open.
    ASSERT_EQ(sqlite3_open_v2(f.db.Path.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(handle, "EXPLAIN QUERY PLAN SELECT 1 FROM Songs WHERE BlobHash = 5", -1, &statement,
                                 nullptr),
              SQLITE_OK);
    std::string plan;
    // Column 3 of the plan holds the description of a step. It names the index for a look-up,
    // while a full scan would mention just the table.
    while (sqlite3_step(statement) == SQLITE_ROW)
        if (const unsigned char* detail = sqlite3_column_text(statement, 3))
            plan += reinterpret_cast<const char*>(detail);
    sqlite3_finalize(statement);
    sqlite3_close(handle);
    EXPECT_NE(plan.find("Songs_BlobHash"), std::string::npos) << plan;
}

TEST(SongDatabase, NewerFileIsRefused)
{
    SongDbFixture f;
    // Writing the version also creates the file, with 1 in it where this code's own files carry 0.
    RawExec(f.db.Path, "PRAGMA user_version = 1;");
    std::vector<tDbVersionUpgradeStatus> events;
    f.db.OnDatabaseUpgrade = [&](tCXSongDatabase&, tDbVersionUpgradeStatus s) { events.push_back(s); };
    // A newer file is an ordinary failure: Open returns false after one event and throws nothing.
    // The empty schema below shows that nothing was added before the version was checked.
    EXPECT_FALSE(f.db.Open(false));
    EXPECT_FALSE(f.db.IsOpen());
    EXPECT_EQ(events, std::vector<tDbVersionUpgradeStatus>{dbVersionTooNew});
    EXPECT_EQ(SchemaObjects(f.db.Path), std::vector<std::string>{});
}

TEST(SongDatabase, SaveSongCases)
{
    const DataAxs::ScopedNow now(45000.25);
    SongDbFixture f;
    f.db.AuthorName = "Ann";
    ASSERT_TRUE(f.db.Open(false));

    // Empty composer and category: "-" in the file and the object; the
    // author is the database's.
    std::unique_ptr<tCXSong> song = MakeSong("First", 8);
    song->Author = "ignored";
    // Taken before the save, which moves the song into SongList and leaves song null. The pointer
    // stays good as long as the list keeps the object.
    tCXSong* first = song.get();
    ASSERT_TRUE(f.db.SaveSong(song, false));
    EXPECT_EQ(song, nullptr);
    EXPECT_EQ(first->Composer, "-");
    EXPECT_EQ(first->Category, "-");
    EXPECT_EQ(first->Author, "Ann");
    EXPECT_EQ(RawQuery(f.db.Path, "SELECT Composer || Category || Author FROM Songs"), std::vector<std::string>{"--Ann"});
    EXPECT_EQ(f.db.SongList.Count(), 1);

    // An update without category keeps the stored one.
    RawExec(f.db.Path, "UPDATE Songs SET Category='Jazz'");
    // The file now says Jazz while the object still holds "-". With the field cleared the update
    // must leave the column alone, and the result JazzRenamed shows that the title was written all
    // the same.
    first->Category.clear();
    first->Title = "Renamed";
    ASSERT_TRUE(f.db.SaveSong(*first, false));
    EXPECT_EQ(RawQuery(f.db.Path, "SELECT Category || Title FROM Songs"), std::vector<std::string>{"JazzRenamed"});

    // Touch: new ModTime, new ID; without Touch both stay.
    const std::int64_t id = first->GetID();
    ASSERT_TRUE(f.db.SaveSong(*first, false));
    EXPECT_EQ(first->GetID(), id);
    // Replaces the pinned time until the test ends. A quarter of a day is 216000 tenths of a
    // second, so the time half of the ID must change.
    const DataAxs::ScopedNow later(45000.5);
    ASSERT_TRUE(f.db.SaveSong(*first, true));
    EXPECT_EQ(first->ModTime, 45000.5);
    EXPECT_NE(first->GetID(), id);

    // No voices: one zero byte and hash 0.
    auto bare = std::make_unique<tCXSong>("", "x", "Bare", "y", 120, 4, false, 0, 0);
    tCXSong* bareSong = bare.get();
    ASSERT_TRUE(f.db.SaveSong(bare, false));
    // Voices are never stored as NULL or as an empty blob: hex 00 is the single byte, and the 0
    // after the colon is the hash.
    EXPECT_EQ(RawQuery(f.db.Path, "SELECT hex(VoiceList) || ':' || BlobHash FROM Songs WHERE Title='Bare'"),
              std::vector<std::string>{"00:0"});
    EXPECT_EQ(bareSong->BlobHash, 0u);

    // A hash with the top bit set is stored negative and reads back the same.
    std::uint32_t pitch = 60;
    // The hash cannot be chosen directly, so songs with rising pitch are stored until one has the
    // top bit set. The limit of 90 ends the search if none does, and the assertion then fails.
    tCXSong* high = nullptr;
    while (!high && pitch < 90) {
        tCXSong* s = StoreSong(f.db, "High", 4, static_cast<int>(pitch++));
        if (s->BlobHash & 0x80000000u)
            high = s;
    }
    ASSERT_NE(high, nullptr);
    // Hash and row are copied out because Close(false) drops the loaded songs, after which high
    // must not be used. The row also identifies the song, since several may be titled High.
    const std::uint32_t hash = high->BlobHash;
    const std::int64_t row = high->Row;
    f.db.Close(false);
    ASSERT_TRUE(f.db.Open(false));
    ASSERT_NE(f.db.SongList.FindByRow(row), nullptr);
    EXPECT_EQ(f.db.SongList.FindByRow(row)->BlobHash, hash);
    // SQLite integers are signed: 0x80000001, for instance, is stored as -2147483647 and must come
    // back as the same unsigned value.
    EXPECT_EQ(RawQuery(f.db.Path, "SELECT BlobHash < 0 FROM Songs WHERE rowid=" + std::to_string(row)),
              std::vector<std::string>{"1"});
}

TEST(SongDatabase, FilterCases)
{
    SongDbFixture f;
    ASSERT_TRUE(f.db.Open(false));
    struct Row { const char* title; const char* category; const char* composer; bool chords; int voices; };
    const Row rows[] = {{"It's Here", "Jazz", "Monk", true, 1},
                        {"100% Blue", "Jazz", "Davis", false, 2},
                        {"a_b", "Folk", "Trad", false, 1},
                        {"axb", "Folk", "Trad", true, 1}};
    for (const Row& r : rows) {
        // These songs have no voice bytes. Their voice count, bar count and chords flag come from
        // the constructor, and the filters rely on SaveSong storing them as given.
        auto song = std::make_unique<tCXSong>("", r.composer, r.title, r.category, 120, 4, r.chords, r.voices, 2);
        ASSERT_TRUE(f.db.SaveSong(song, false));
    }
    struct Case { const char* name; tSongFilter filter; int count; };
    // Starts from a default filter and lets each case set just the fields it tests, so the fields
    // it leaves alone must not restrict anything.
    const auto filter = [](auto set) {
        tSongFilter fl;
        set(fl);
        return fl;
    };
    // Titles match in part and without regard to case: "it's" finds "It's Here", and its quote
    // must not end the SQL text. "0%B" finds "100% Blue" because % also covers the blank. "a_b"
    // finds axb as well. Composers must match exactly, so "trad" finds none of the two Trad songs.
    const Case cases[] = {
        {"all categories", filter([&](tSongFilter& x) { x.Category = f.db.CategoryAllString; }), 4},
        {"a quote", filter([](tSongFilter& x) { x.Title = "it's"; }), 1},
        {"percent is a wildcard", filter([](tSongFilter& x) { x.Title = "0%B"; }), 1},
        {"underscore is a wildcard", filter([](tSongFilter& x) { x.Title = "a_b"; }), 2},
        {"chords 1", filter([](tSongFilter& x) { x.Chords = 1; }), 2},
        {"chords 2", filter([](tSongFilter& x) { x.Chords = 2; }), 2},
        {"voice count", filter([](tSongFilter& x) { x.VoiceCount = 2; }), 1},
        {"composer and category", filter([](tSongFilter& x) { x.Composer = "Trad"; x.Category = "Folk"; }), 2},
        {"composer exact", filter([](tSongFilter& x) { x.Composer = "trad"; }), 0},
    };
    for (const Case& c : cases) {
        tCXSongList result;
        EXPECT_EQ(f.db.ApplyFilter(result, &c.filter), c.count) << c.name;
        EXPECT_EQ(result.Count(), c.count) << c.name;
    }
    tCXSongList all;
    EXPECT_EQ(f.db.ApplyFilter(all, nullptr), 4);
    std::vector<std::string> categories;
    // Jazz and Folk each occur twice but count once, as does Trad among the three composers.
    EXPECT_EQ(f.db.ReadCategories(categories), 2);
    EXPECT_EQ(f.db.CategoryCount(), 2);
    EXPECT_EQ(f.db.ComposerCount(), 3);
    EXPECT_EQ(f.db.SongCount(), 4);
}

TEST(SongDatabase, LoadSongsRefreshesLoadedObjects)
{
    SongDbFixture f;
    ASSERT_TRUE(f.db.Open(false));
    tCXSong* a = StoreSong(f.db, "A", 4);
    (void)StoreSong(f.db, "B", 4);
    // Both changes go straight to the file, so the loaded objects know nothing of them until
    // LoadSongs. Row 1 is A, the first song stored in a new file.
    RawExec(f.db.Path, "UPDATE Songs SET Title='A2' WHERE rowid=1;");
    RawExec(f.db.Path,
            "INSERT INTO Songs (ModTime, Author, Title, VoiceList, BlobHash) VALUES (45000, 'x', 'C', x'00', 0);");
    // The result counts songs that were new to the list, here C. A is updated within its existing
    // object, so pointers held elsewhere stay good.
    EXPECT_EQ(f.db.LoadSongs(-1, -1), 1);
    EXPECT_EQ(f.db.SongList.Count(), 3);
    EXPECT_EQ(f.db.SongList.Items(0), a);
    EXPECT_EQ(a->Title, "A2");
    // Close keeping the songs, reopen keeping them: the same objects.
    f.db.Close(true);
    EXPECT_EQ(f.db.SongList.Count(), 3);
    ASSERT_TRUE(f.db.Open(true));
    EXPECT_EQ(f.db.SongList.Items(0), a);
    EXPECT_EQ(f.db.SongList.Count(), 3);
}

TEST(SongDatabase, DeleteSongFiresBeforeFreeing)
{
    SongDbFixture f;
    ASSERT_TRUE(f.db.Open(false));
    tCXSong* song = StoreSong(f.db, "Gone", 4);
    std::string seen;
    // The handler reads the title from the song itself, so it has to run while the object still
    // exists.
    f.db.OnSongDelete = [&](tCXSongDatabase&, tCXSong& s) { seen = s.Title; };
    ASSERT_TRUE(f.db.DeleteSong(song));
    // DeleteSong takes the pointer by reference and clears it, so the caller is not left with a
    // dangling one.
    EXPECT_EQ(song, nullptr);
    EXPECT_EQ(seen, "Gone");
    EXPECT_EQ(f.db.SongList.Count(), 0);
    EXPECT_EQ(f.db.SongCount(), 0);
}

TEST(SongDatabaseGuard, StatementTable)
{
    struct Case { const char* sql; bool refused; };
    const Case cases[] = {{"VACUUM;", false},
                          {"PRAGMA user_version", false},
                          {"PRAGMA user_version = 1", true},
                          {"pragma user_version = 1", false},   // exactly "PRAGMA" only
                          {"insert INTO Songs", true},
                          {"DROP", false},                      // no blank: empty first word
                          {"SELECT * FROM Songs WHERE a=1", false},
                          {"REPLACE INTO x", true},
                          {"ALTER TABLE x", true},
                          {"ATTACH DATABASE @f AS srcdb", false}};
    for (const Case& c : cases)
        EXPECT_EQ(SongGuard::IsWritingStatement(c.sql), c.refused) << c.sql;
}

TEST(SongDatabaseGuard, ReadOnlyDatabaseRefusesWrites)
{
    SongDbFixture f;
    ASSERT_TRUE(f.db.Open(false));
    (void)StoreSong(f.db, "A", 4);
    // The mode is fixed while the file is open, so it must be closed before switching.
    EXPECT_THROW(f.db.SetReadOnly(true), ESongDatabaseError);   // while open
    f.db.Close(false);
    f.db.SetReadOnly(true);
    ASSERT_TRUE(f.db.Open(false));
    EXPECT_EQ(f.db.UserVersion(), 0);
    tCXSong* song = f.db.SongList.Items(0);
    EXPECT_THROW((void)f.db.SaveSong(*song, false), ESongDatabaseIOError);
    EXPECT_THROW((void)f.db.DeleteSong(song), ESongDatabaseIOError);
    // A refused delete leaves the caller's pointer as it was, and the count at the end shows that
    // the row is still there.
    EXPECT_NE(song, nullptr);
    const std::int64_t size = FileSize(f.db.Path);
    f.db.Vacuum();   // nothing while read-only
    EXPECT_EQ(FileSize(f.db.Path), size);
    EXPECT_EQ(f.db.SongCount(), 1);
}

namespace {

// Whether a second opener in this process gets the lock while the first holds it.
bool SecondOpens(const std::string& path, bool firstReadOnly, bool secondReadOnly)
{
    tCXSongDatabase first;
    first.Path = path;
    first.SetReadOnly(firstReadOnly);
    EXPECT_TRUE(first.Open(false));
    tCXSongDatabase second;
    second.Path = path;
    second.SetReadOnly(secondReadOnly);
    const bool opened = second.Open(false);
    // Closed whether or not it got in, so that the last open starts from a closed object.
    second.Close(false);
    first.Close(false);
    // Once the first has closed, the second always gets in.
    EXPECT_TRUE(second.Open(false));
    return opened;
}

// The same with the first opener in a forked child that holds the lock
// until told to go.
bool OpensBesideChild(const std::string& path, bool childReadOnly, bool readOnly)
{
    // One pipe for each direction. The child reports on toParent once it has tried to open, then
    // waits on toChild, so its lock is held for the whole of the parent's attempt.
    int toParent[2];
    int toChild[2];
    EXPECT_EQ(pipe(toParent), 0);
    EXPECT_EQ(pipe(toChild), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        tCXSongDatabase child;
        child.Path = path;
        child.SetReadOnly(childReadOnly);
        const char ok = child.Open(false) ? 'y' : 'n';
        (void)!write(toParent[1], &ok, 1);
        char go = 0;
        (void)!read(toChild[0], &go, 1);
        // Closed by hand because _exit runs no destructors. That is wanted here: the child has a
        // copy of the test's fixture, and a normal exit could clean up or report things that
        // belong to the parent.
        child.Close(false);
        _exit(0);
    }
    char ok = 0;
    // Blocks until the child has reported. Opening earlier would be a race that the parent might
    // win.
    EXPECT_EQ(read(toParent[0], &ok, 1), 1);
    EXPECT_EQ(ok, 'y');
    tCXSongDatabase db;
    db.Path = path;
    db.SetReadOnly(readOnly);
    const bool opened = db.Open(false);
    db.Close(false);
    (void)!write(toChild[1], "g", 1);
    int status = 0;
    // Waits until the child is gone, so its lock cannot reach into the next case.
    waitpid(pid, &status, 0);
    for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]})
        close(fd);
    return opened;
}

}  // namespace

TEST(SongDatabaseLock, OnlyReadersShare)
{
    SongDbFixture f;
    ASSERT_TRUE(f.db.Open(false));   // create the file and its schema
    f.db.Close(false);
    struct Case { bool firstRO; bool secondRO; bool shares; };
    // All four pairs of modes; sharing works when both sides are read-only. Each pair runs within
    // one process and across two, and a failure prints the modes as digits, such as 10 for a
    // reader followed by a writer.
    const Case cases[] = {{true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(SecondOpens(f.db.Path, c.firstRO, c.secondRO), c.shares)
            << "in-process " << c.firstRO << c.secondRO;
        EXPECT_EQ(OpensBesideChild(f.db.Path, c.firstRO, c.secondRO), c.shares)
            << "forked " << c.firstRO << c.secondRO;
    }
}

// SQLite itself would accept an empty name and open a private temporary database, so the refusal
// has to come from Open. It returns false and does not throw.
TEST(SongDatabase, EmptyPathNeverOpens)
{
    tCXSongDatabase db;
    EXPECT_FALSE(db.Open(false));
    EXPECT_FALSE(db.IsOpen());
}
