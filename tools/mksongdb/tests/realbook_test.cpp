// The shipped song collection as the build made it: every song complete,
// stored bytes that read back to the same bytes, songs that play over all
// their bars, and a collection that imports whole into an empty database.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "audio/playerevents.h"
#include "audio/tests/player_fixture.h"
#include "core/murmurhash.h"
#include "courses/song.h"
#include "courses/songdb.h"
#include "music/timesig.h"
#include "music/voicelists.h"
#include "music/voices.h"
#include "platform/tests/temp_folder.h"

namespace fs = std::filesystem;

namespace {

constexpr int kMinimumSongs = 150;

// The collection opened read-only; every test opens its own.
struct Realbook {
    tCXSongDatabase db;

    Realbook()
    {
        db.Path = CX_REALBOOK;
        db.SetReadOnly(true);
    }
    bool Open() { return db.Open(false); }
    std::vector<tCXSong*> Songs() const
    {
        std::vector<tCXSong*> songs;
        for (int i = 0; i < db.SongList.Count(); ++i)
            songs.push_back(db.SongList.Items(i));
        return songs;
    }
};

std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int RunCommand(const std::string& command)
{
    return std::system(command.c_str());
}

}  // namespace

TEST(Realbook, EverySongIsComplete)
{
    Realbook book;
    ASSERT_TRUE(book.Open());
    EXPECT_TRUE(book.db.ReadOnly());
    const std::vector<tCXSong*> songs = book.Songs();
    ASSERT_GE(static_cast<int>(songs.size()), kMinimumSongs);
    std::set<std::string> titles;
    int withChords = 0;
    int withTwoVoices = 0;
    for (tCXSong* song : songs) {
        SCOPED_TRACE(song->Title);
        EXPECT_FALSE(song->Title.empty());
        EXPECT_TRUE(titles.insert(song->Title).second) << "title used twice";
        EXPECT_FALSE(song->Composer.empty());
        EXPECT_NE(song->Composer, "-");
        EXPECT_FALSE(song->Category.empty());
        EXPECT_NE(song->Category, "-");
        EXPECT_GE(song->BarCount, 4);
        EXPECT_LE(song->BarCount, 33);   // an upbeat counts as a bar of its own
        EXPECT_GE(song->VoiceCount, 1);
        EXPECT_GT(song->Tempo, 0);
        EXPECT_NE(song->BlobHash, 0u);
        withChords += song->Chords ? 1 : 0;
        withTwoVoices += song->VoiceCount >= 2 ? 1 : 0;
    }
    EXPECT_GE(withChords, 50);
    EXPECT_GE(withTwoVoices, 10);
}

// The collection serves every metre the exercises ask for, in major and
// minor keys of up to four sharps or flats.
TEST(Realbook, CoversTheMetresAndKeys)
{
    Realbook book;
    ASSERT_TRUE(book.Open());
    std::set<std::string> metres;
    std::set<int> modes;
    for (tCXSong* song : book.Songs()) {
        SCOPED_TRACE(song->Title);
        tCXVoiceListEdit* voices = song->GetVoices();
        ASSERT_NE(voices, nullptr);
        const tTimeSignature& time = voices->TimeSignature();
        metres.insert(std::to_string(time.Record().numerator) + "/" + std::to_string(time.Record().denominator));
        // The loaded song leaves its key columns unread; the voices carry the key.
        EXPECT_LE(std::abs(voices->Key().Signature()), 4);
        modes.insert(voices->Key().GetModeDegree());
    }
    for (const char* metre : {"2/4", "3/4", "4/4", "2/2", "3/8", "6/8", "9/8", "12/8"})
        EXPECT_EQ(metres.count(metre), 1u) << metre << " missing";
    EXPECT_EQ(modes, (std::set<int>{0, 5}));
}

TEST(Realbook, VoicesReadBackToTheStoredBytes)
{
    Realbook book;
    ASSERT_TRUE(book.Open());
    std::set<std::uint32_t> hashes;
    for (tCXSong* song : book.Songs()) {
        SCOPED_TRACE(song->Title);
        const std::vector<std::uint8_t> stored = song->VoiceList.Bytes();
        std::uint32_t hash = 0;
        MurmurHash::MurmurHash3Buffer(stored.data(), static_cast<std::uint32_t>(stored.size()), MurmurHash::kStoredSeed,
                                      hash);
        EXPECT_EQ(hash, song->BlobHash);
        EXPECT_TRUE(hashes.insert(song->BlobHash).second) << "BlobHash shared with another song";

        tCXVoiceListEdit* voices = song->GetVoices();
        ASSERT_NE(voices, nullptr) << song->LastStreamError();
        EXPECT_EQ(voices->MelodyVoiceCount(false), song->VoiceCount);
        EXPECT_EQ(voices->MaxBarCount(), song->BarCount);
        std::unique_ptr<tCXSong> again = tCXSong::CreateCopy(*song);
        ASSERT_TRUE(again->SetVoices(*voices));
        EXPECT_EQ(again->VoiceList.Bytes(), stored) << "the voices write other bytes than were stored";
    }
}

TEST(Realbook, ImportsWholeIntoAnEmptyDatabase)
{
    TempFolder folder("realbook");
    tCXSongDatabase user;
    user.Path = folder.Path("songdatabase.db");
    ASSERT_TRUE(user.Open(false));
    Realbook book;
    ASSERT_TRUE(book.Open());
    const int count = book.db.SongList.Count();
    book.db.Close(false);
    EXPECT_EQ(user.ImportDatabase(CX_REALBOOK), count);
    EXPECT_EQ(user.SongList.Count(), count);
    // The songs keep their IDs, so courses that name them find them.
    Realbook reopened;
    ASSERT_TRUE(reopened.Open());
    for (tCXSong* song : reopened.Songs())
        EXPECT_NE(user.FindSongByID(song->GetID()), nullptr) << song->Title;
}

TEST(Realbook, TheEmptyDatabaseHoldsTheSchemaOnly)
{
    tCXSongDatabase empty;
    empty.Path = (fs::path(CX_REALBOOK).parent_path() / "songdatabase.db").string();
    empty.SetReadOnly(true);
    ASSERT_TRUE(empty.Open(false));
    EXPECT_EQ(empty.SongCount(), 0);
}

struct RealbookPlayTest : PlayerTest {};

TEST_F(RealbookPlayTest, EverySongPlaysOverAllItsBars)
{
    Realbook book;
    ASSERT_TRUE(book.Open());
    for (tCXSong* song : book.Songs()) {
        SCOPED_TRACE(song->Title);
        tCXVoiceListEdit* voices = song->GetVoices();
        ASSERT_NE(voices, nullptr);
        player->Stop();
        out->sent.clear();
        player->ScheduleVoiceList(tStaffVoiceListView(*voices), -1, -1);
        // Track 0 is the metronome; each voice plays on a track of its own.
        int notesOn = 0;
        int voiceTicks = 0;
        for (int track = 1; track < player->BufferPlayer().TrackCount(); ++track) {
            for (const std::string& event : TrackText(track))
                notesOn += event.rfind("on", 0) == 0 ? 1 : 0;
            voiceTicks = std::max(voiceTicks, player->BufferPlayer().TrackLength(track));
        }
        EXPECT_GT(notesOn, song->BarCount / 2) << "hardly any notes";
        // The player counts in the voices' own ticks; only a short last bar
        // may end early.
        const int barTicks = voices->TimeSignature().BarTicks();
        EXPECT_GT(voiceTicks, (song->BarCount - 1) * barTicks) << "the voices stop before the last bar";
        EXPECT_LE(voiceTicks, song->BarCount * barTicks);
        EXPECT_GE(player->BufferPlayer().TrackLength(0), voiceTicks) << "the metronome stops early";
    }
}

// Both generators write the same bytes on every run, so song IDs and the
// built files do not change from build to build.
TEST(RealbookGenerators, TwoRunsGiveTheSameFiles)
{
    TempFolder folder("realbook");
    const fs::path root = folder.Path();
    std::string sources;
    for (const auto& entry : fs::directory_iterator(CX_SONG_SOURCES_DIR))
        if (entry.path().extension() == ".txt")
            sources += " '" + entry.path().string() + "'";
    for (const char* run : {"a", "b"}) {
        const fs::path scores = root / run / "scores";
        fs::create_directories(root / run / "db");
        ASSERT_EQ(RunCommand("/usr/bin/python3 '" CX_SONGS2XML "' '" + scores.string() + "'" + sources), 0);
        ASSERT_EQ(RunCommand("'" CX_MKSONGDB "' '" + (root / run / "db").string() + "' '" + (scores / "songs.tsv").string() +
                      "' > /dev/null"),
                  0);
    }
    for (const auto& entry : fs::directory_iterator(root / "a" / "scores")) {
        const fs::path other = root / "b" / "scores" / entry.path().filename();
        EXPECT_EQ(ReadBytes(entry.path()), ReadBytes(other)) << entry.path().filename();
    }
    for (const char* name : {"realbook.db", "songdatabase.db"})
        EXPECT_EQ(ReadBytes(root / "a" / "db" / name), ReadBytes(root / "b" / "db" / name)) << name;
    EXPECT_EQ(ReadBytes(root / "a" / "db" / "realbook.db"), ReadBytes(CX_REALBOOK)) << "the build's copy differs";
}

// A fault in a source stops the generator with the file and line, and no
// manifest is left for the database tool.
TEST(RealbookGenerators, AFaultySourceStopsTheRun)
{
    TempFolder folder("realbook");
    struct Case {
        const char* what;
        const char* notes;
    };
    const Case cases[] = {
        {"a bar too long", "C4q D E F G |"},
        {"a bar too short", "C4q D E |"},
        {"an unknown token", "C4q D E X9 |"},
        {"an unknown chord", "[Cxyz] C4q D E F |"},
        {"an open tie", "C4q D E F~ |"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string source = folder.Path("bad.txt");
        std::ofstream(source) << "title: Bad\ncomposer: Traditional\norigin: test\ncategory: Test\ntime: 4/4\n"
                                 "key: C\ntempo: 100\ndate: 2026-01-01 10:00\n"
                              << "C4w | C4w | C4w |\n" << c.notes << "\n";
        const std::string out = folder.Path("scores");
        fs::remove_all(out);
        EXPECT_NE(RunCommand("/usr/bin/python3 '" CX_SONGS2XML "' '" + out + "' '" + source + "' 2> /dev/null"), 0);
        EXPECT_FALSE(fs::exists(fs::path(out) / "songs.tsv"));
    }
}
