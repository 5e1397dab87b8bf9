// Song database files built to hurt: a version below 0, voices that are no
// blob, a damaged page, triggers and views of their own. Each fixture is made
// here from a good file.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "setups/exsetups.h"
#include "core/settingsaccess.h"
#include "core/sqlite3wrap.h"
#include "core/streams.h"
#include "core/tests/fake_dialog_host.h"
#include "courses/tests/course_fixtures.h"
#include "courses/tests/courses_fuzz.h"
#include "courses/tests/song_fixtures.h"
#include "courses/tutorfile.h"
#include "music/tonedata.h"

namespace {

std::vector<std::uint8_t> Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Write(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A closed database file holding count songs of quarters notes each.
void MakeDatabase(const std::string& path, int count, int quarters = 4, int pitch = 40)
{
    tCXSongDatabase db;
    db.Path = path;
    ASSERT_TRUE(db.Open(false));
    for (int i = 0; i < count; ++i)
        (void)StoreSong(db, "S" + std::to_string(i), quarters + i % 3, pitch + i % 20);
}

// A course of one melody lesson that refers to a song of its own database
// (plus one unused song), saved to bytes. The database file may be changed
// by edit before the course is written.
std::vector<std::uint8_t> CourseWithSongs(const std::function<void(const std::string&)>& edit = {})
{
    Course course;
    course.groups.Grouping = 1;
    course.header.Grouping = 1;
    course.songs = std::make_unique<tStreamSongDatabase>(true);
    EXPECT_TRUE(course.songs->Open(false));
    tCXSong* used = StoreSong(*course.songs, "Used", 4, 60);
    (void)StoreSong(*course.songs, "Unused", 4, 70);
    tLessonGroup& group = course.groups.Lists[9].Add(std::make_unique<tLessonGroup>("", 0, 9));
    auto lesson = std::make_unique<tTutorLesson>(9, 0);
    auto* setup = DataAxs::AsDatabaseExSetup(lesson->Setup.get());
    setup->QuestionSource = 0;
    setup->SongRefs.Add({used->GetID(), 1, 0, 0, 1});
    (void)group.AddLesson(std::move(lesson));
    course.songs->Close(true);
    if (edit)
        edit(course.songs->Path);
    const DataAxs::ScopedNow clock(45000.5);
    tToneDataV6 definitions;
    tMemoryStream stream;
    EXPECT_TRUE(TutorFile::SaveToStream(stream, course.Parts(), definitions));
    return stream.Bytes();
}

bool Load(Course& course, const std::vector<std::uint8_t>& bytes)
{
    tMemoryStream stream(bytes);
    return TutorFile::LoadFromStream(stream, course.Parts());
}

}  // namespace

// One course with a song database of a negative version stopped the program
// at every start: the reader now fails like for any damaged course.
TEST(HostileSongDatabase, NegativeVersionInACourseFailsTheRead)
{
    FakeDialogHost host;
    const DialogHelpers::ScopedDialogHost scope(host);
    std::vector<std::uint8_t> bytes = CourseWithSongs();
    const std::size_t body = CoursesFuzz::SongChunkBody(bytes);
    ASSERT_GT(body, 0u);
    Course good;
    ASSERT_TRUE(Load(good, bytes));
    for (int i = 0; i < 4; ++i)
        bytes[body + 60 + static_cast<std::size_t>(i)] = 0xFF;   // user_version -1, big-endian in the header
    Course bad;
    bool loaded = true;
    EXPECT_NO_THROW(loaded = Load(bad, bytes));
    EXPECT_FALSE(loaded);
    // The file stays readable by a fresh object, as nothing was left locked.
    Course again;
    EXPECT_NO_THROW((void)Load(again, bytes));
}

// A VoiceList that is no blob was copied, then failed to load, and the
// user's database never opened again. Now the import adds nothing.
TEST(HostileSongDatabase, ImportOfVoicesThatAreNoBlobAddsNothing)
{
    SongDbFixture f;
    const std::string source = f.folder.Path("hostile.db");
    MakeDatabase(source, 3, 4, 50);
    RawExec(source, "UPDATE Songs SET VoiceList = 'not a blob' WHERE rowid = 2");
    ASSERT_TRUE(f.db.Open(false));
    (void)StoreSong(f.db, "Own", 8, 30);
    int inserted = 0;
    f.db.OnSongInsert = [&](tCXSongDatabase&, tCXSong&) { ++inserted; };
    std::int32_t result = 0;
    EXPECT_NO_THROW(result = f.db.ImportDatabase(source));
    EXPECT_EQ(result, -2);
    EXPECT_EQ(inserted, 0);
    EXPECT_EQ(f.db.SongList.Count(), 1);
    EXPECT_EQ(f.db.SongCount(), 1);
    f.db.Close(false);
    ASSERT_TRUE(f.db.Open(false));   // still opens, with its own song
    EXPECT_EQ(f.db.SongList.Count(), 1);
    // The same file without the bad row imports whole.
    RawExec(source, "DELETE FROM Songs WHERE rowid = 2");
    EXPECT_EQ(f.db.ImportDatabase(source), 2);
    EXPECT_EQ(f.db.SongList.Count(), 3);
}

// A source whose voices run on into a damaged page passes the type check,
// then fails inside the copy; SQLite rolls the transaction back itself. The
// failed rollback that followed escaped, kept the source attached and left
// the connection unclosable: the database never opened again.
TEST(HostileSongDatabase, ImportOfADamagedSourceAddsNothing)
{
    SongDbFixture f;
    const std::string source = f.folder.Path("damaged.db");
    MakeDatabase(source, 2, 1500, 50);
    const std::vector<std::string> overflow =
        RawQuery(source, "SELECT pageno FROM dbstat WHERE pagetype = 'overflow' ORDER BY pageno");
    ASSERT_FALSE(overflow.empty());
    std::vector<std::uint8_t> bytes = Bytes(source);
    const std::size_t pageSize = static_cast<std::size_t>(bytes[16] << 8 | bytes[17]);
    const std::size_t page = (std::stoul(overflow.front()) - 1) * pageSize;
    for (int i = 0; i < 4; ++i)
        bytes[page + static_cast<std::size_t>(i)] = 0x7F;   // the next overflow page lies far beyond the file
    Write(source, bytes);

    ASSERT_TRUE(f.db.Open(false));
    (void)StoreSong(f.db, "Own", 8, 30);
    std::int32_t result = 0;
    EXPECT_NO_THROW(result = f.db.ImportDatabase(source));
    EXPECT_EQ(result, -2);
    EXPECT_EQ(f.db.SongList.Count(), 1);
    std::unique_ptr<tCXSong> song = MakeSong("After", 4, 70);
    EXPECT_TRUE(f.db.SaveSong(song, false));   // no transaction left behind
    f.db.Close(false);
    ASSERT_TRUE(f.db.Open(false));
    EXPECT_EQ(f.db.SongList.Count(), 2);
}

// One bad page: the file opened with part of its songs and took writes.
// Now the damage is reported and the database stays closed.
TEST(HostileSongDatabase, DamagedPageIsReportedAndTakesNoWrites)
{
    TempFolder folder("hostile-songdb");
    const std::string path = folder.Path("damaged.db");
    MakeDatabase(path, 60, 60);
    std::vector<std::uint8_t> bytes = Bytes(path);
    const std::size_t pageSize = static_cast<std::size_t>(bytes[16] << 8 | bytes[17]);
    ASSERT_GE(pageSize, 512u);
    std::vector<std::size_t> leaves;   // table leaves after the schema's page
    for (std::size_t page = pageSize; page + pageSize <= bytes.size(); page += pageSize)
        if (bytes[page] == 0x0D)
            leaves.push_back(page);
    ASSERT_GE(leaves.size(), 3u);
    bytes[leaves[leaves.size() / 2]] = 0x07;   // no page type of SQLite's
    Write(path, bytes);

    tCXSongDatabase db;
    db.Path = path;
    EXPECT_THROW((void)db.Open(false), ESongDatabaseError);
    EXPECT_FALSE(db.IsOpen());
    std::unique_ptr<tCXSong> song = MakeSong("New", 4);
    EXPECT_ANY_THROW((void)db.SaveSong(song, false));
    // Another opener is not kept out by a lock left behind.
    tCXSongDatabase other;
    other.Path = path;
    EXPECT_THROW((void)other.Open(false), ESongDatabaseError);
}

// Triggers and views of a file's own: refused on open and on import, and a
// connection never runs a trigger.
TEST(HostileSongDatabase, TriggersAndForeignViewsAreRefused)
{
    FakeDialogHost host;
    const DialogHelpers::ScopedDialogHost scope(host);
    TempFolder folder("hostile-schema");
    struct Case {
        const char* name;
        const char* sql;
    };
    const Case cases[] = {
        {"abort", "CREATE TRIGGER keep BEFORE DELETE ON Songs BEGIN SELECT RAISE(ABORT, 'kept'); END"},
        {"loop", "CREATE TRIGGER spin AFTER DELETE ON Songs BEGIN SELECT count(*) FROM (WITH RECURSIVE c(x) AS "
                 "(SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT x FROM c); END"},
        {"view", "CREATE VIEW Extra AS SELECT Title FROM Songs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.Path(std::string(c.name) + ".db");
        MakeDatabase(path, 2);
        RawExec(path, c.sql);
        tCXSongDatabase db;
        db.Path = path;
        EXPECT_FALSE(db.Open(false));
        EXPECT_FALSE(db.IsOpen());

        tCXSongDatabase target;
        target.Path = folder.Path(std::string(c.name) + "-target.db");
        ASSERT_TRUE(target.Open(false));
        EXPECT_EQ(target.ImportDatabase(path), -1);
        EXPECT_EQ(target.SongCount(), 0);

        // In a course: the save that prunes it does not hang, and the read fails.
        const std::vector<std::uint8_t> bytes = CourseWithSongs([&](const std::string& songs) { RawExec(songs, c.sql); });
        Course back;
        EXPECT_FALSE(Load(back, bytes));
    }
    // A Songs that is a view of another table.
    const std::string viewed = folder.Path("viewed.db");
    RawExec(viewed, "CREATE TABLE Real (ModTime, Author, Composer, Title, Category, KeySignature, ScaleMode, Tempo, "
                    "TimeSignature, BarCount, VoiceCount, EditVoiceIndex, Chords, VoiceList, PlayInSwing, BlobHash); "
                    "CREATE VIEW Songs AS SELECT * FROM Real");
    tCXSongDatabase target;
    target.Path = folder.Path("viewed-target.db");
    ASSERT_TRUE(target.Open(false));
    EXPECT_EQ(target.ImportDatabase(viewed), -1);

    // The connection itself runs no trigger, whoever opens it.
    const std::string raw = folder.Path("raw.db");
    MakeDatabase(raw, 2);
    RawExec(raw, cases[0].sql);
    TSQLite3Database connection;
    connection.Open(raw);
    EXPECT_NO_THROW(connection.Execute("DELETE FROM Songs"));
    connection.Close();
    EXPECT_EQ(RawQuery(raw, "SELECT count(*) FROM Songs"), std::vector<std::string>{"0"});
}

// Rows out of order: the file opened with part of its songs, took an insert
// and never opened again; in a course, the save of the partial list no
// longer loaded. Now such a file is refused whole, unchanged, with its reason.
TEST(HostileSongDatabase, RowsOutOfOrderAreRefusedWholeAndNeverWritten)
{
    FakeDialogHost host;
    const DialogHelpers::ScopedDialogHost scope(host);
    TempFolder folder("hostile-order");
    const std::string path = folder.Path("order.db");
    MakeDatabase(path, 12, 1);
    ASSERT_EQ(RawQuery(path, "SELECT count(*) FROM dbstat WHERE name = 'Songs' AND pagetype = 'leaf'"),
              std::vector<std::string>{"1"});   // one leaf holds every row, so a swap puts them out of order
    std::vector<std::uint8_t> damaged = Bytes(path);
    ASSERT_TRUE(CoursesFuzz::DamageSongDatabase(damaged));
    Write(path, damaged);
    for (bool readOnly : {true, false}) {
        SCOPED_TRACE(readOnly ? "read-only" : "writable");
        tCXSongDatabase db;
        db.Path = path;
        db.SetReadOnly(readOnly);
        try {
            (void)db.Open(false);
            ADD_FAILURE() << "opened with " << db.SongList.Count() << " songs";
        } catch (const ESongDatabaseError& e) {
            EXPECT_NE(std::string(e.what()).find(SongGuard::kErrDamaged), std::string::npos) << e.what();
        }
        EXPECT_FALSE(db.IsOpen());
        std::unique_ptr<tCXSong> song = MakeSong("New", 4);
        EXPECT_ANY_THROW((void)db.SaveSong(song, false));
        EXPECT_EQ(Bytes(path), damaged);
    }

    // An import of it adds none of its rows.
    tCXSongDatabase target;
    target.Path = folder.Path("target.db");
    ASSERT_TRUE(target.Open(false));
    EXPECT_EQ(target.ImportDatabase(path), -2);
    EXPECT_EQ(target.SongCount(), 0);

    // Embedded in a course, the course read fails instead of losing songs.
    std::vector<std::uint8_t> course = CourseWithSongs([](const std::string& songs) {
        tCXSongDatabase db;
        db.Path = songs;
        ASSERT_TRUE(db.Open(false));
        for (int i = 0; i < 10; ++i)
            (void)StoreSong(db, "Extra" + std::to_string(i), 1);
        db.Close(false);
    });
    std::size_t size = 0;
    const std::size_t body = CoursesFuzz::SongChunkBody(course, &size);
    ASSERT_GT(body, 0u);
    std::vector<std::uint8_t> embedded(course.begin() + static_cast<long>(body),
                                       course.begin() + static_cast<long>(body + size));
    ASSERT_TRUE(CoursesFuzz::DamageSongDatabase(embedded));
    std::copy(embedded.begin(), embedded.end(), course.begin() + static_cast<long>(body));
    Course back;
    EXPECT_FALSE(Load(back, course));
}
