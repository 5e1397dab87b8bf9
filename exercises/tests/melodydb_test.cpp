/*
 * Checks how a question is taken from a stored song: which notes are copied, how they are
 * transposed, and where the song comes from. A source gets a setup with one song reference, and
 * Generate then fills the question's voice and list, after which the source reports tempo and
 * bars. Songs are found through one global lookup, so it has to be installed before Generate and
 * removed before it dies. The first tests use a small song in memory; the later ones also use
 * songs attached to a reference or read from a database file.
 */
#include "exercises/melodydb.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "setups/exsetups.h"
#include "core/streams.h"
#include "exercises/tests/melodydb_fixture.h"
#include "music/editvoice.h"
#include "music/voicelists.h"
#include "platform/random.h"

namespace {

// Builds a setup with a single song reference. Mode 0 moves the song to the question's key, mode 2
// keeps the song's key and shifts by octaves, and mode 3 leaves the pitches as stored. The voices
// argument is a bit mask: 1 takes the melody alone, 0x03 the accompaniment too. The caller owns
// the result and must keep it while a source works with it.
std::unique_ptr<tExSetupBase> SongSetup(int mode, int low, int high, int first = -1, int last = -1,
                                        std::uint8_t voices = 1)
{
    auto setup = DataAxs::CreateExSetupForExercise(9);
    auto* m = DataAxs::AsMelodyExSetup(setup.get());
    m->QuestionSource = 0;
    m->RootMode = static_cast<std::uint8_t>(mode);
    m->RangeKind = 3;
    m->Record[kMeRangeLow] = static_cast<std::uint8_t>(low);
    m->Record[kMeRangeHigh] = static_cast<std::uint8_t>(high);
    m->SongRefs.Add(tLessonSongReference(kSongId, voices, 0, first, last));
    return setup;
}

struct Question {
    tCXVoiceListStaff list;
    tCXStaffVoice* voice = nullptr;
    explicit Question(int signature = 0) : list(true, signature)
    {
        list.System().AddStave(kClefTreble, false);
        auto owned = std::make_unique<tCXStaffVoice>(true);
        // The list takes ownership below. The plain pointer stays valid because moving a
        // unique_ptr does not move the note voice it points to.
        voice = owned.get();
        list.Add(std::move(owned));
    }
    std::vector<int> Pitches(const tCXStaffVoice& v) const
    {
        std::vector<int> p;
        for (const tCXNoteEx* note : v)
            p.push_back(note->GetPitch());
        return p;
    }
};

TEST(SongSource, BarsCopyTheWholeVoiceOrTheirRange)
{
    Song song;
    FakeLookup lookup(song);
    struct Case {
        int first;
        int last;
        std::vector<int> pitches;
        int bars;
    };
    // Bars count from 0 and hold four quarters here, so {1, 1} copies the notes at indexes 4 to 7,
    // which are 67 to 72, and reports one bar.
    const Case cases[] = {
        {-1, -1, {60, 62, 64, 65, 67, 69, 71, 72}, 2},
        {1, 1, {67, 69, 71, 72}, 1},
        {-1, 1, {60, 62, 64, 65, 67, 69, 71, 72}, 2},   // one bound -1: the whole voice and its bars
        {0, -1, {60, 62, 64, 65, 67, 69, 71, 72}, 2},
    };
    for (const auto& c : cases) {
        auto setup = SongSetup(3, 0, 127, c.first, c.last);
        tVGMelodyDatabase source;
        // Clap mode is on in a new source and would let other voices join, so tests of the melody
        // alone switch it off.
        source.SetClapMode(false);
        source.SetSetup(setup.get());
        Question q;
        ASSERT_TRUE(source.Generate(*q.voice, q.list));
        EXPECT_EQ(q.Pitches(*q.voice), c.pitches) << c.first << ".." << c.last;
        EXPECT_EQ(source.GetBarCount(false), c.bars) << c.first << ".." << c.last;
        EXPECT_EQ(source.GetTempo(), 96);
        EXPECT_EQ(q.list.TimeSignature().Preset(), 4);
    }
}

TEST(SongSource, WithoutASongNoQuestionIsMade)
{
    Song song;
    auto setup = SongSetup(0, 48, 84);
    tVGMelodyDatabase source;
    source.SetSetup(setup.get());
    Question q;
    EXPECT_FALSE(source.Generate(*q.voice, q.list));   // no lookup installed
    EXPECT_EQ(source.GetBarCount(true), 1);
}

TEST(SongSource, TheSongsKeyShiftsByOctavesOnly)
{
    Song song;
    FakeLookup lookup(song);
    auto setup = SongSetup(2, 36, 96);
    // The octave is drawn at random, so a single seed could hit shift 0 and prove little; twenty
    // seeds sample the possible shifts.
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
        Rand::ScopedRandom random(seed);
        tVGMelodyDatabase source;
        source.SetClapMode(false);
        source.SetSetup(setup.get());
        Question q(3);
        ASSERT_TRUE(source.Generate(*q.voice, q.list));
        EXPECT_EQ(q.list.Key().Signature(), 0);   // the song's key replaces the chosen one
        const int shift = q.voice->Item(0)->GetPitch() - 60;
        EXPECT_EQ(shift % 12, 0) << shift;
        EXPECT_GE(q.voice->LowestPitch(), 36);
    }
    Question q;
    tVGMelodyDatabase source;
    source.SetSetup(setup.get());
    // The melody spans 60 to 72 and the range 36 to 96. A shift of -24 gives 36 to 48 and +24
    // gives 84 to 96, so both limits count as inside the range.
    const auto choices = source.TranspositionChoices(song.voices, *song.voices.Item(0), q.list);
    EXPECT_EQ(choices, (std::vector<int>{-24, -12, 0, 12, 24}));
}

TEST(SongSource, WithoutAFittingShiftTheLeastOverstepWins)
{
    Song song;
    Question q;
    tVGMelodyDatabase source;
    struct Case {
        int low;
        int high;
        std::vector<int> choices;
    };
    // No octave shift fits these ranges. For 62 to 70, shift 0 misses by 2 at either end, while
    // +12 would overstep the top by 14 and -12 the bottom by 14, so 0 is the only choice left.
    const Case cases[] = {
        {70, 80, {12}},   // +12 oversteps the top by 4, 0 the bottom by 10
        {62, 70, {0}},
        {40, 50, {-24}},   // -24 oversteps the bottom by 4, -12 the top by 10
    };
    for (const auto& c : cases) {
        auto setup = SongSetup(0, c.low, c.high);
        source.SetSetup(setup.get());
        EXPECT_EQ(source.TranspositionChoices(song.voices, *song.voices.Item(0), q.list), c.choices) << c.low;
    }
}

TEST(SongSource, WithoutClapFlagOnlyTheQuestionIsTransposed)
{
    Song song;
    FakeLookup lookup(song);
    auto setup = SongSetup(0, 48, 84);
    Rand::ScopedRandom random(4);
    tVGMelodyDatabase source;
    source.SetClapMode(false);
    source.SetSetup(setup.get());
    Question q(2);   // D major: the song in C moves by 2 plus octaves
    auto other = std::make_unique<tCXStaffVoice>(true);
    other->AddNote(std::make_unique<tCXNoteEx>(50, atNoAccidental, 1, 7));
    tCXStaffVoice& kept = *other;
    q.list.Add(std::move(other));
    ASSERT_TRUE(source.Generate(*q.voice, q.list));
    // Going from C to D moves the first note from 60 to 62 or an octave of it. In the range 48 to
    // 84 that leaves 50 or 62, since a start on 74 would bring the top note to 86. The remainder
    // is brought into 0 to 11 before it is compared.
    EXPECT_EQ(((q.voice->Item(0)->GetPitch() - 62) % 12 + 12) % 12, 0);
    EXPECT_EQ(kept.Item(0)->GetPitch(), 50);
    EXPECT_EQ(q.list.Count(), 2);
}

TEST(SongSource, WithClapFlagTheAccompanimentJoinsOnItsOwnStave)
{
    Song song({60, 62, 64, 65, 67, 69, 71, 72}, 2);   // stave 1 of the song holds nothing
    FakeLookup lookup(song);
    for (bool shown : {true, false}) {
        auto setup = SongSetup(0, 30, 90, -1, -1, 0x03);
        DataAxs::AsMelodyExSetup(setup.get())->ShowAllVoices = shown;
        Rand::ScopedRandom random(8);
        tVGMelodyDatabase source;
        ASSERT_TRUE(source.ClapMode());
        source.SetSetup(setup.get());
        Question q(2);
        ASSERT_TRUE(source.Generate(*q.voice, q.list));
        // The accompaniment joins the list even when it is hidden; what changes is whether it gets
        // a stave. When shown, it moves from stave 2 of the song to stave 1 of the question.
        ASSERT_EQ(q.list.Count(), 2);
        const tCXStaffVoice& accompaniment = *q.list.Item(1);
        EXPECT_NE(dynamic_cast<const tCXEditVoice*>(&accompaniment), nullptr);
        EXPECT_EQ(accompaniment.Visible(), shown);
        EXPECT_EQ(q.voice->StaffIndex(), 0);
        if (shown) {
            ASSERT_EQ(q.list.System().Count(), 2);   // the empty stave is dropped
            EXPECT_EQ(accompaniment.StaffIndex(), 1);
        } else {
            EXPECT_EQ(q.list.System().Count(), 1);
        }
        const int shift = q.voice->Item(0)->GetPitch() - 60;
        EXPECT_EQ(((shift - 2) % 12 + 12) % 12, 0);
        // Both voices must move by the same amount or their harmony would break: with a shift of 2
        // the question starts on 62 and the accompaniment on 50.
        EXPECT_EQ(accompaniment.Item(0)->GetPitch(), 48 + shift);   // transposed with the question
    }
}

}  // namespace

#include "courses/tests/song_fixtures.h"

namespace {

// The program's database object stays closed while exercises run: the
// lookup reads its file, also songs stored after the first look.
TEST(SongSource, TheLookupReadsTheFileOfAClosedDatabase)
{
    SongDbFixture f("lookup");
    ASSERT_TRUE(f.db.Open(false));
    // Only the ID is kept, because the song objects belong to the database and do not survive
    // reopening.
    const std::int64_t first = StoreSong(f.db, "First", 8)->GetID();
    f.db.Close(false);
    SongSource::tDatabaseLookup lookup(f.db);
    const tDatabaseSong* found = lookup.FindSong(first);
    ASSERT_NE(found, nullptr);
    EXPECT_NE(found->Voices, nullptr);
    EXPECT_EQ(lookup.FindSong(first + 1), nullptr);

    // The lookup has already read the file once, so this song is found only if the lookup notices
    // that the file has changed.
    ASSERT_TRUE(f.db.Open(false));
    const std::int64_t later = StoreSong(f.db, "Later", 4)->GetID();
    f.db.Close(false);
    EXPECT_NE(lookup.FindSong(later), nullptr);
    EXPECT_FALSE(f.db.IsOpen());
}

}  // namespace

namespace {

// A course lesson's reference carries the course's own song, which the
// program's database may lack: the question then comes from that song. A song
// the database has under the reference's ID is the same song.
TEST(SongSource, ASongTheDatabaseLacksComesFromTheReference)
{
    std::unique_ptr<tCXSong> attached = MakeSong("Course song", 8, 70);
    attached->Tempo = 132;
    Song program;   // the lookup's song, under kSongId: 60, 62, ...
    struct Case {
        bool lookupInstalled;
        std::int64_t id;
        std::vector<int> pitches;
        int tempo;
    };
    const std::vector<int> course = {70, 71, 72, 73, 74, 75, 76, 77};
    // The reference's own song serves when the lookup lacks the ID or no lookup is installed. In
    // the last case both have a song, and the lookup's wins, as the pitches from 60 and tempo 96
    // show.
    const Case cases[] = {
        {true, kSongId + 1, course, 132},
        {false, kSongId, course, 132},
        {true, kSongId, {60, 62, 64, 65, 67, 69, 71, 72}, 96},
    };
    for (const Case& c : cases) {
        // The lookup lives for one pass and uninstalls itself when destroyed, so the second case
        // really starts without one.
        std::unique_ptr<FakeLookup> lookup = c.lookupInstalled ? std::make_unique<FakeLookup>(program) : nullptr;
        auto setup = SongSetup(3, 0, 127);
        tLessonSongReference& reference = DataAxs::AsMelodyExSetup(setup.get())->SongRefs.GetReference(0);
        reference.SongID = c.id;
        reference.Song = attached.get();
        tVGMelodyDatabase source;
        source.SetClapMode(false);
        source.SetSetup(setup.get());
        Question q;
        ASSERT_TRUE(source.Generate(*q.voice, q.list)) << c.id;
        EXPECT_EQ(q.Pitches(*q.voice), c.pitches) << c.id;
        EXPECT_EQ(source.GetTempo(), c.tempo);
        EXPECT_EQ(source.GetBarCount(false), 2);
        EXPECT_EQ(source.GetNoteCount(), 8);
        EXPECT_TRUE(source.HasBars());
    }
}

}  // namespace

namespace {

// A setup file read against the program's database attaches that database's
// songs. The database may free them afterwards (reopened by the song browser,
// the song deleted): the question then takes the song by its ID, or makes
// none when the song is gone.
TEST(SongSource, ASetupFileReferenceOutlivesTheDatabasesSongs)
{
    struct Case {
        const char* what;
        bool deleted;
        bool generated;
    };
    const Case cases[] = {
        {"reopened", false, true},
        {"deleted", true, false},
    };
    for (const Case& c : cases) {
        SongDbFixture f("outlive");
        ASSERT_TRUE(f.db.Open(false));
        const std::int64_t id = StoreSong(f.db, "Program song", 8, 65)->GetID();
        tExerciseSetupV6 written(nullptr);
        written.GetMelodySetup(9)->SongRefs.Add(tLessonSongReference(id, 1, 0, -1, -1));
        tMelodyExSetupV6* melody = written.GetMelodySetup(9);
        melody->QuestionSource = 0;
        melody->RootMode = 3;   // as stored, in a range that takes every pitch
        melody->RangeKind = 3;
        melody->Record[kMeRangeLow] = 0;
        melody->Record[kMeRangeHigh] = 127;
        tMemoryStream stream;
        written.SaveToStream(stream);
        // Saving leaves the stream at its end, so it is rewound before the setup is read back.
        stream.Seek(0, tSeekOrigin::soBeginning);
        tExerciseSetupV6 read(&f.db);
        ASSERT_TRUE(read.LoadFromStream(stream)) << c.what;
        ASSERT_EQ(read.GetMelodySetup(9)->SongRefs.Count(), 1) << c.what;
        // Loading attached the database's song to the setup. Reopening replaces that object, so
        // from here on the reference can be resolved only through its ID.
        ASSERT_TRUE(f.db.Open(false)) << c.what;   // every song freed and read again
        if (c.deleted) {
            tCXSong* gone = f.db.FindSongByID(id);
            ASSERT_TRUE(f.db.DeleteSong(gone)) << c.what;
        }
        f.db.Close(true);
        SongSource::tDatabaseLookup lookup(f.db);
        // The global pointer now refers to a local object and must be cleared before the pass
        // ends. The checks that follow are EXPECTs, which do not leave the function, so a failed
        // one cannot skip the reset.
        SongSource::SetLookup(&lookup);
        tVGMelodyDatabase source;
        source.SetClapMode(false);
        source.SetSetup(read.GetSetup(9));
        Question q;
        EXPECT_EQ(source.Generate(*q.voice, q.list), c.generated) << c.what;
        if (c.generated) {
            EXPECT_EQ(q.Pitches(*q.voice), (std::vector<int>{65, 66, 67, 68, 69, 70, 71, 72})) << c.what;
        } else {
            EXPECT_EQ(source.GetTempo(), 0) << c.what;
            EXPECT_FALSE(source.HasBars()) << c.what;
        }
        SongSource::SetLookup(nullptr);
    }
}

}  // namespace
