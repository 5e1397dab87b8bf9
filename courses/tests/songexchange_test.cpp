/*
 * Checks how songs move between database files: import, export, attaching, copying, deleting and
 * keeping by ID. Each test opens a database in a temporary folder, fills it through StoreSong or
 * raw SQL, runs one exchange and then compares the loaded SongList with what the file itself
 * holds. The results rest on song identity: an ID is composed from the hash of the voices and the
 * modification time, so equal music is recognised whatever its title.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/settingsaccess.h"
#include "core/tests/fake_dialog_host.h"
#include "courses/songdb.h"
#include "courses/tests/song_fixtures.h"
#include "platform/files.h"
#include "platform/langtexts.h"

namespace {

// Sorted, so two lists compare equal whatever their order. Repeated IDs are kept.
std::vector<std::int64_t> IdsOf(const tCXSongList& list)
{
    std::vector<std::int64_t> ids;
    for (int i = 0; i < list.Count(); ++i)
        ids.push_back(list.Items(i)->GetID());
    std::sort(ids.begin(), ids.end());
    return ids;
}

// A closed database file at path holding songs of the given sizes.
void MakeDatabase(const std::string& path, std::initializer_list<int> quarters, int pitch = 40)
{
    // Lives only inside this helper, so the file is no longer open when a test imports it.
    tCXSongDatabase db;
    db.Path = path;
    ASSERT_TRUE(db.Open(false));
    // Each song gets its own pitch and a title made from it: sizes 4, 8 and 12 from pitch 40 give
    // S40, S41 and S42.
    for (int q : quarters) {
        (void)StoreSong(db, "S" + std::to_string(pitch), q, pitch);
        ++pitch;
    }
}

// Counts the rows by a query on the file itself, not through a loaded list. The count comes back
// as text, hence the quoted numbers in the comparisons.
std::vector<std::string> Attached(const std::string& path)
{
    return RawQuery(path, "SELECT count(*) FROM Songs");
}

}  // namespace

TEST(SongImport, TwiceAddsNothingTheSecondTime)
{
    SongDbFixture f;
    MakeDatabase(f.folder.Path("other.db"), {4, 8, 12});
    ASSERT_TRUE(f.db.Open(false));
    (void)StoreSong(f.db, "Own", 4, 40);   // the same voices as the other file's first song
    std::vector<std::string> inserted;
    // Set only after "Own" is stored, so the list holds just the imported songs. S40 is missing
    // from it because its voices are already present under another title.
    f.db.OnSongInsert = [&](tCXSongDatabase&, tCXSong& s) { inserted.push_back(s.Title); };
    EXPECT_EQ(f.db.ImportDatabase(f.folder.Path("other.db")), 2);
    EXPECT_EQ(inserted, (std::vector<std::string>{"S41", "S42"}));
    EXPECT_EQ(f.db.SongList.Count(), 3);
    EXPECT_EQ(f.db.ImportDatabase(f.folder.Path("other.db")), 0);
    EXPECT_EQ(f.db.SongList.Count(), 3);
    EXPECT_THROW((void)f.db.ImportDatabase(f.folder.Path("missing.db")), ESongDatabaseError);
}

TEST(SongImport, NewerFileRaisesAndIsDetached)
{
    SongDbFixture f;
    const std::string other = f.folder.Path("newer.db");
    MakeDatabase(other, {4});
    // Any user_version above the one the program supports marks a newer file, and 1 is already
    // enough.
    RawExec(other, "PRAGMA user_version = 1;");
    ASSERT_TRUE(f.db.Open(false));
    try {
        (void)f.db.ImportDatabase(other);
        ADD_FAILURE() << "expected the newer-version error";
    } catch (const ESongDatabaseError& e) {
        EXPECT_NE(std::string(e.what()).find("newer"), std::string::npos);
    }
    EXPECT_EQ(f.db.SongList.Count(), 0);
    EXPECT_EQ(f.db.SongCount(), 0);
    // Detached: the alias can be attached again.
    EXPECT_TRUE(f.db.AttachDatabase(other, "srcdb", true));
    // SQLite refuses an alias that is still in use, so the attach above succeeds only if the
    // failed import released "srcdb".
    EXPECT_TRUE(f.db.DetachDatabase("srcdb"));
}

TEST(SongExport, IntoAnEmptyDatabaseKeepsTheIDs)
{
    SongDbFixture f;
    ASSERT_TRUE(f.db.Open(false));
    for (int i = 0; i < 3; ++i)
        (void)StoreSong(f.db, "T" + std::to_string(i), 4 + i, 50 + i);
    // Skips the middle song, so an export that ignored the selection would give 3 rows, not 2.
    tCXSongList chosen;
    chosen.AddRef(*f.db.SongList.Items(0));
    chosen.AddRef(*f.db.SongList.Items(2));
    const std::string target = f.folder.Path("export.db");
    // The old file isn't a database, so the export has to replace it and can't open it and add to
    // it.
    WriteText(target, "old contents");
    ASSERT_TRUE(f.db.ExportSongs(target, chosen));
    EXPECT_EQ(Attached(target), std::vector<std::string>{"2"});

    tCXSongDatabase empty;
    empty.Path = f.folder.Path("empty.db");
    ASSERT_TRUE(empty.Open(false));
    EXPECT_EQ(empty.ImportDatabase(target), 2);
    EXPECT_EQ(IdsOf(empty.SongList), IdsOf(chosen));

    // An empty selection still gives an empty table.
    tCXSongList none;
    ASSERT_TRUE(f.db.ExportSongs(target, none));
    EXPECT_EQ(Attached(target), std::vector<std::string>{"0"});
}

TEST(SongExport, RefusesTheOpenDatabaseAndABusyTarget)
{
    SongDbFixture f;
    ASSERT_TRUE(f.db.Open(false));
    (void)StoreSong(f.db, "A", 4);
    (void)StoreSong(f.db, "B", 8);
    tCXSongList all;
    (void)f.db.ApplyFilter(all, nullptr);
    EXPECT_FALSE(f.db.ExportSongs(f.db.Path, all));
    EXPECT_EQ(f.db.SongCount(), 2);
    EXPECT_EQ(f.db.SongList.Count(), 2);

    tCXSongDatabase other;
    other.Path = f.folder.Path("other.db");
    ASSERT_TRUE(other.Open(false));
    EXPECT_FALSE(f.db.ExportSongs(other.Path, all));
    EXPECT_EQ(other.SongCount(), 0);
    // The same path is accepted once the other database is closed, which shows that the open
    // connection was the reason for the refusal.
    other.Close(false);
    EXPECT_TRUE(f.db.ExportSongs(other.Path, all));
}

TEST(SongExport, ManySongsInChunks)
{
    SongDbFixture f;
    ASSERT_TRUE(f.db.Open(false));
    // Written straight into the file, so the database object doesn't know these rows until
    // LoadSongs reads them. Each row gets its own ModTime and BlobHash from i, so no two count as
    // the same song.
    RawExec(f.db.Path,
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1200) "
            "INSERT INTO Songs (ModTime, Author, Title, VoiceList, BlobHash) SELECT 45000 + i, 'x', 'S', x'00', i FROM n;");
    (void)f.db.LoadSongs(-1, -1);
    tCXSongList all;
    ASSERT_EQ(f.db.ApplyFilter(all, nullptr), 1200);
    const std::string target = f.folder.Path("big.db");
    ASSERT_TRUE(f.db.ExportSongs(target, all));
    EXPECT_EQ(Attached(target), std::vector<std::string>{"1200"});
}

TEST(SongAttach, NamesWithUriCharacters)
{
    SongDbFixture f;
    ASSERT_TRUE(f.db.Open(false));
    // "e f.db" is what an unencoded "e%20f.db" would name: it must stay unread.
    MakeDatabase(f.folder.Path("e f.db"), {4}, 30);
    int pitch = 50;
    // In a file URI a ? starts the query, a # starts the fragment and %20 becomes a space, so each
    // name would point to another file unless it is encoded. "a?b.db" would be cut to "a", which
    // is why that file must not exist at the end.
    for (const char* name : {"a?b.db", "c#d.db", "e%20f.db", "g%h.db"}) {
        const std::string path = f.folder.Path(name);
        MakeDatabase(path, {4}, pitch++);
        EXPECT_EQ(f.db.ImportDatabase(path), 1) << name;
        // pitch was already raised when the file was made, so pitch - 1 is the song just imported.
        EXPECT_EQ(f.db.SongList.Items(f.db.SongList.Count() - 1)->Title, "S" + std::to_string(pitch - 1)) << name;
    }
    EXPECT_EQ(f.db.SongList.Count(), 4);
    EXPECT_FALSE(Files::Exists(f.folder.Path("a")));
}

TEST(SongCopy, DuplicateImportAndCopyByID)
{
    const LangTexts::ScopedLangTexts texts;
    SetLangText(2300, "copy");
    SongDbFixture f;
    ASSERT_TRUE(f.db.Open(false));
    tCXSong* song = StoreSong(f.db, "T", 8);

    tCXSong* marked = f.db.DuplicateSong(*song, true);
    ASSERT_NE(marked, nullptr);
    EXPECT_EQ(marked->Title, "T (copy)");
    // The copy has the same voices and time and so the same ID; only Row tells the two apart.
    EXPECT_EQ(marked->GetID(), song->GetID());
    EXPECT_NE(marked->Row, song->Row);

    tCXSongDatabase other;
    other.Path = f.folder.Path("other.db");
    ASSERT_TRUE(other.Open(false));
    tCXSong* imported = other.ImportSong(*song);
    ASSERT_NE(imported, nullptr);
    EXPECT_EQ(other.ImportSong(*song), imported);   // present: reused
    EXPECT_EQ(other.SongList.Count(), 1);

    tCXSongList copies;
    // ID 42 belongs to no song and is skipped, so the result counts only the songs copied. Each
    // copy is a new object with Row -1, tied to no stored row.
    EXPECT_EQ(f.db.CopySongsByID(copies, {song->GetID(), 42}), 1);
    ASSERT_EQ(copies.Count(), 1);
    EXPECT_EQ(copies.Items(0)->Row, -1);
    EXPECT_NE(copies.Items(0), song);
}

TEST(SongDelete, ByEitherIDForm)
{
    SongDbFixture f;
    ASSERT_TRUE(f.db.Open(false));
    tCXSong* a = StoreSong(f.db, "A", 4, 60);
    tCXSong* b = StoreSong(f.db, "B", 4, 70);
    // Read as days, 3 / 512 is 506.25 seconds or 5062.5 tenths. The fraction is exact in binary,
    // so it is a true tie: rounding to even gives 5062, and the current ID form rounds
    // differently.
    a->ModTime = 45000.0 + 3.0 / 512;   // half a tenth: the two forms differ
    ASSERT_TRUE(f.db.SaveSong(*a, false));
    const std::int64_t older = SongIds::Compose(a->BlobHash, SongIds::TenthsTiesEven(a->ModTime));
    ASSERT_NE(older, a->GetID());
    // Taken before the delete, because the song objects must not be used once they have left the
    // list.
    const std::int64_t bId = b->GetID();
    EXPECT_EQ(f.db.DeleteSongs({older, bId}), 2);
    EXPECT_EQ(f.db.SongList.Count(), 0);
    EXPECT_EQ(f.db.DeleteSongs({bId}), 0);   // none found; still compacts
    EXPECT_EQ(f.db.SongCount(), 0);
}

TEST(SongKeep, OnAClosedDatabase)
{
    SongDbFixture f;
    ASSERT_TRUE(f.db.Open(false));
    tCXSong* keep = StoreSong(f.db, "Keep", 4, 60);
    tCXSong* drop = StoreSong(f.db, "Drop", 4, 70);
    keep->ModTime = 45000.0 + 3.0 / 512;
    ASSERT_TRUE(f.db.SaveSong(*keep, false));
    (void)drop;
    // Close(true) keeps the loaded songs: keep is still read below, and the list must hold that
    // same object after KeepOnlySongs has opened the database again.
    f.db.Close(true);
    const std::int64_t older = SongIds::Compose(keep->BlobHash, SongIds::TenthsTiesEven(keep->ModTime));
    std::vector<std::int64_t> missing;
    // Only exact IDs keep a song: the older form is missing.
    f.db.KeepOnlySongs({keep->GetID(), 99}, missing);
    EXPECT_TRUE(f.db.IsOpen());
    EXPECT_EQ(missing, std::vector<std::int64_t>{99});
    ASSERT_EQ(f.db.SongList.Count(), 1);
    EXPECT_EQ(f.db.SongList.Items(0), keep);
    EXPECT_EQ(f.db.SongCount(), 1);
    missing.clear();
    // DeleteSongs accepts this older form but KeepOnlySongs doesn't, so the ID is reported as
    // missing and the song it was meant to keep is removed.
    f.db.KeepOnlySongs({older}, missing);
    EXPECT_EQ(missing, std::vector<std::int64_t>{older});
    EXPECT_EQ(f.db.SongList.Count(), 0);
}

// An export left a lock file beside every exported file, and a ".cx-export-"
// file in the user's folder after a kill: now the folder holds the export and
// nothing else, also after a failed export, and a target open elsewhere is
// still refused.
TEST(SongExport, LeavesNothingButTheExportInTheFolder)
{
    SongDbFixture f;
    ASSERT_TRUE(f.db.Open(false));
    (void)StoreSong(f.db, "A", 4);
    tCXSongList all;
    (void)f.db.ApplyFilter(all, nullptr);
    // A folder apart from the one with the source database, so the listing shows only what the
    // export leaves behind.
    TempFolder out("songexport-out");
    const auto names = [&] {
        std::vector<std::string> list;
        for (const auto& entry : std::filesystem::directory_iterator(out.Path()))
            list.push_back(entry.path().filename().string());
        std::sort(list.begin(), list.end());
        return list;
    };
    const std::string target = out.Path("export.db");
    ASSERT_TRUE(f.db.ExportSongs(target, all));
    EXPECT_EQ(names(), std::vector<std::string>{"export.db"});
    // Read and write for owner, group and others, as for an ordinary new file, not the owner-only
    // mode usual for temporary files.
    EXPECT_EQ(FileMode(target), 0666);
    EXPECT_EQ(Attached(target), std::vector<std::string>{"1"});
    ASSERT_TRUE(f.db.ExportSongs(target, all));   // over the old one
    EXPECT_EQ(names(), std::vector<std::string>{"export.db"});
    // A target in a folder that is not there: nothing anywhere.
    EXPECT_FALSE(f.db.ExportSongs(out.Path("missing/export.db"), all));
    EXPECT_EQ(names(), std::vector<std::string>{"export.db"});
    // A database open on the target keeps the export out.
    tCXSongDatabase other;
    other.Path = target;
    ASSERT_TRUE(other.Open(false));
    EXPECT_FALSE(f.db.ExportSongs(target, all));
}
