/*
 * Checks how a whole set of setups is stored in a file and read back, including what happens when
 * the file is held by another process, damaged, of an older form, or being saved by a process that
 * is killed. StreamOf is the common yardstick: a set's stream bytes equal its file bytes, so
 * comparing them shows both what was written and whether a failed load changed anything. The
 * fixture supplies a temporary folder, the common folder inside it, language texts and a dialog
 * host that records boxes instead of showing them. Customize moves a set away from the defaults,
 * so that success and failure can be told apart.
 */
#include "setups/setupfile.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "core/datafolder.h"
#include "setups/exsetups.h"
#include "core/streams.h"
#include "core/tests/fake_dialog_host.h"
#include "core/sharedfiles.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/langtexts.h"
#include "platform/tests/other_holder.h"
#include "platform/tests/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// A song database in which exactly the IDs below 1000 exist. Resolving neither attaches a song nor
// renews the ID; it only answers yes or no. The reported total adds up the counts passed in, not
// the number of calls.
class FakeSongs : public ISongDatabase {
public:
    bool Open(bool) override
    {
        ++opens;
        return true;
    }
    void Close(bool) override { ++closes; }
    bool ResolveSong(tLessonSongReference& r) override { return r.SongID < 1000; }
    void ReportMissingSongs(int count) override { reported += count; }
    int opens = 0;
    int closes = 0;
    int reported = 0;
};

// The complete stream of a set, file header included.
std::vector<std::uint8_t> StreamOf(tExerciseSetupV6& setups)
{
    tMemoryStream stream;
    setups.SaveToStream(stream);
    return stream.Bytes();
}

// A set whose setups all differ from the defaults.
void Customize(tExerciseSetupV6& setups)
{
    for (int i = 1; i <= 14; ++i) {
        tExSetupBase* s = setups.GetSetup(i);
        // Each exercise clears a different bit, 1 to 14, so swapped setups do not compare equal.
        s->SetControlFlagA(i, false);
        if (auto* c = DataAxs::AsChordExSetup(s))
            c->Select(20 + i, true);
        if (auto* d = DataAxs::AsDatabaseExSetup(s)) {
            // The song IDs are 1 to 14, all known to FakeSongs. A reference has to be there
            // because a set loaded with question source 0 and no references falls back to source 1
            // and would no longer equal its original.
            d->SongRefs.Add({i, 0, 0, 0, 0});
            d->QuestionSource = 0;
        }
    }
}

// The order of the members matters. m_dir is read from m_temp, and m_dialogScope refers to
// m_dialogs, so each must come after the one it uses; destruction in reverse order then removes
// the user first.
class SetupFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(m_dir + "Common");
        DataAxs::tFolders folders = DataAxs::Folders();
        folders.CommonDir = m_dir + "Common/";
        // Held by pointer because the folder paths are only put together here. TearDown drops it
        // while the temporary folder still exists, since members are destroyed after TearDown.
        m_folders = std::make_unique<DataAxs::ScopedFolders>(folders);
        SetLangText(kTxtSetupLoadFailed, "Not a setup file");
    }
    void TearDown() override { m_folders.reset(); }

    TempFolder m_temp{"tal"};
    const std::string m_dir = m_temp.Path();
    std::unique_ptr<DataAxs::ScopedFolders> m_folders;
    LangTexts::ScopedLangTexts m_texts;
    FakeDialogHost m_dialogs;
    DialogHelpers::ScopedDialogHost m_dialogScope{m_dialogs};
};


// Reads the file as text and turns each char into an unsigned byte; the conversion wraps modulo
// 256, so values from 128 up keep their bits.
std::vector<std::uint8_t> FileBytes(const std::string& path)
{
    const std::string text = ReadText(path);
    return {text.begin(), text.end()};
}

}  // namespace

TEST_F(SetupFileTest, SavedFileStartsWithTheHeaderAndLoadsBack)
{
    FakeSongs songs;
    tExerciseSetupV6 original(&songs);
    Customize(original);
    const std::string path = m_dir + "mine.tal";
    ASSERT_TRUE(original.SaveToFile(path));
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    // The header is a length byte of 12, the twelve characters of the text, and three zero bytes
    // that fill it up to 16.
    const std::vector<std::uint8_t> header = {12, 'C', 'a', 'n', 't', 'o', 'r', 'i', 'x', ' ', '6', '.', '1', 0, 0, 0};
    // Must stop the test when it fails: the next line takes an iterator 16 bytes in, which would
    // run past the end of a shorter file.
    ASSERT_GE(bytes.size(), 16u);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 16), header);
    EXPECT_EQ(bytes, StreamOf(original));
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms(0666));
    EXPECT_FALSE(fs::exists(path + ".tmp"));

    tExerciseSetupV6 loaded(&songs);
    ASSERT_TRUE(loaded.LoadFromFile(path, false));
    // Both sets share this database, so one open in total means that the load opened it once for
    // all fourteen setups and that the save did not open it.
    EXPECT_EQ(songs.opens, 1);
    EXPECT_EQ(songs.closes, 1);
    EXPECT_FALSE(loaded.SongsMissing);
    for (int i = 1; i <= 14; ++i)
        EXPECT_TRUE(loaded.GetSetup(i)->Equals(*original.GetSetup(i))) << i;
    EXPECT_TRUE(m_dialogs.boxes.empty());
}

TEST_F(SetupFileTest, SaveWaitsWhileAnotherCopyHoldsTheFile)
{
    const std::string path = m_dir + "shared.tal";
    WriteText(path, "old contents");
    ::chmod(path.c_str(), 0600);
    OtherHolder other(path);
    ASSERT_TRUE(other.Holding());

    RecordingSleeper sleeper;
    const ScopedSleeper sleeperScope(sleeper);
    std::string seenWhileHeld;
    // Runs inside the save, in place of a real wait. On the third wait it notes what a reader sees
    // in the file and then lets go of it, so the next attempt can succeed.
    sleeper.onSleep = [&](int) {
        if (sleeper.sleeps.size() == 3) {
            seenWhileHeld = ReadText(path);
            other.Release();
        }
    };
    tExerciseSetupV6 setups(nullptr);
    Customize(setups);
    // Under this mask a newly created file would end up with 0666 less 077, that is 0600, and the
    // old file has 0600 as well. The 0666 expected below therefore has to be set explicitly by the
    // save.
    const mode_t oldMask = ::umask(077);
    // The result is kept and checked only after the mask is put back, because a failing ASSERT
    // returns at once and would leave the strict mask on for later tests.
    const bool saved = setups.SaveToFile(path);
    ::umask(oldMask);

    ASSERT_TRUE(saved);
    EXPECT_EQ(seenWhileHeld, "old contents");
    EXPECT_EQ(sleeper.sleeps.size(), 3u);
    EXPECT_EQ(FileBytes(path), StreamOf(setups));
    EXPECT_EQ(FileMode(path), 0666);
    EXPECT_FALSE(fs::exists(path + ".tmp"));
    EXPECT_TRUE(m_dialogs.boxes.empty());
}

TEST_F(SetupFileTest, SaveCancelledWhileHeldKeepsTheOldFile)
{
    const std::string path = m_dir + "shared.tal";
    WriteText(path, "old contents");
    OtherHolder other(path);
    ASSERT_TRUE(other.Holding());
    RecordingSleeper sleeper;
    const ScopedSleeper sleeperScope(sleeper);
    // The holder does not let go in this test, so after a full cycle of attempts the user is
    // asked; Cancel ends the save with the old contents untouched and no temporary file left.
    m_dialogs.answers = {DialogHelpers::idCancel};

    tExerciseSetupV6 setups(nullptr);
    EXPECT_FALSE(setups.SaveToFile(path));
    EXPECT_EQ(ReadText(path), "old contents");
    EXPECT_EQ(sleeper.sleeps.size(), static_cast<std::size_t>(tSharedFiles::kAttemptsPerCycle));
    EXPECT_FALSE(fs::exists(path + ".tmp"));
}

TEST_F(SetupFileTest, CommonMacroWritesIntoTheCommonFolder)
{
    tExerciseSetupV6 setups(nullptr);
    // The macro stands for the CommonDir that SetUp installed, so the file must appear there, and
    // loading has to resolve the same macro.
    ASSERT_TRUE(setups.SaveToFile("$$COMMON$$/shared.tal"));
    EXPECT_TRUE(fs::exists(m_dir + "Common/shared.tal"));
    EXPECT_TRUE(setups.LoadFromFile("$$COMMON$$/shared.tal", true));
}

TEST_F(SetupFileTest, HeaderVariants)
{
    tExerciseSetupV6 source(nullptr);
    Customize(source);
    const auto good = StreamOf(source);
    struct Case { const char* what; std::vector<std::uint8_t> bytes; bool ok; };
    auto v60 = good;
    // The text fills bytes 1 to 12 behind the length byte, so byte 12 is the last digit of the
    // version; both 6.0 and 6.1 are accepted.
    v60[12] = '0';
    auto trailing = good;
    // Byte 15 is the last of the three filler bytes; a value other than zero there makes the
    // header invalid.
    trailing[15] = 1;
    auto other = good;
    other[9] = 'X';
    const Case cases[] = {{"6.1", good, true}, {"6.0", v60, true}, {"not zero after the text", trailing, false},
                          {"unknown text", other, false}, {"empty", {}, false}};
    for (const auto& c : cases) {
        tExerciseSetupV6 target(nullptr);
        const auto before = StreamOf(target);
        tMemoryStream stream(c.bytes);
        EXPECT_EQ(target.LoadFromStream(stream), c.ok) << c.what;
        // A refused stream must leave the target exactly as it was, which comparing its full
        // stream before and after shows.
        if (!c.ok) {
            EXPECT_EQ(StreamOf(target), before) << c.what;
        }
    }
}

TEST_F(SetupFileTest, OldRhythmFormOfVersion60KeepsSongFields)
{
    // A "Cantorix 6.0" stream whose rhythm setups carry no song part.
    tExerciseSetupV6 source(nullptr);
    source.GetRhythmSetup(4)->Record[kRhBars] = 9;
    tMemoryStream stream;
    tSetupFileHeader header = SetupFileHeaderV60();
    stream.Write(header.data(), header.size());
    for (int i = 1; i <= 14; ++i) {
        tExSetupBase* s = source.GetSetup(i);
        if (auto* r = DataAxs::AsRhythmExSetup(s)) {
            // The rhythm body starts with its size. 53 is the bare record and lies below 58, the
            // size from which a song part follows, so the loader must not look for one.
            OSCommon::WriteLongwordValue(stream, 53);
            stream.Write(r->Record.data(), r->Record.size());
        } else {
            s->SaveToStream(stream);
        }
    }
    tExerciseSetupV6 target(nullptr);
    // Song fields set before the load must survive it, since the old form says nothing about them.
    // This set has no database either, so the reference is not looked up and dropped.
    target.GetRhythmSetup(4)->SongRefs.Add({5, 0, 0, 0, 0});
    target.GetRhythmSetup(4)->QuestionSource = 0;
    target.GetRhythmSetup(4)->RandomOrder = true;
    stream.Seek(0, tSeekOrigin::soBeginning);
    ASSERT_TRUE(target.LoadFromStream(stream));
    const tRhythmExSetupV6* r = target.GetRhythmSetup(4);
    EXPECT_EQ(r->Record[kRhBars], 9);
    EXPECT_EQ(r->SongRefs.Count(), 1);
    EXPECT_EQ(r->QuestionSource, 0);
    EXPECT_TRUE(r->RandomOrder);
    EXPECT_EQ(target.GetRhythmSetup(5)->QuestionSource, 1);   // no references: generated questions
}

TEST_F(SetupFileTest, MissingSongsAreDroppedAndTheLoadStillSucceeds)
{
    FakeSongs songs;
    tExerciseSetupV6 source(nullptr);
    tMelodyExSetupV6* melody = source.GetMelodySetup(9);
    // 5000 and 6000 are unknown to FakeSongs, while the 7 given to exercise 6 is known, so one
    // setup loses all its songs and the other keeps its own. The source has no database and writes
    // the references unchecked.
    melody->SongRefs.Add({5000, 0, 0, 0, 0});
    melody->SongRefs.Add({6000, 0, 0, 0, 0});
    melody->QuestionSource = 0;
    source.GetRhythmSetup(6)->SongRefs.Add({7, 0, 0, 0, 0});
    source.GetRhythmSetup(6)->QuestionSource = 0;
    tMemoryStream stream(StreamOf(source));
    tExerciseSetupV6 target(&songs);
    ASSERT_TRUE(target.LoadFromStream(stream));
    EXPECT_TRUE(target.SongsMissing);
    EXPECT_EQ(songs.reported, 2);
    EXPECT_EQ(target.GetMelodySetup(9)->SongRefs.Count(), 0);
    // With its last reference gone the setup cannot ask from songs, so the question source goes
    // from 0 to 1. Exercise 6 still has a reference and stays at 0.
    EXPECT_EQ(target.GetMelodySetup(9)->QuestionSource, 1);
    EXPECT_EQ(target.GetRhythmSetup(6)->SongRefs.Count(), 1);
    EXPECT_EQ(target.GetRhythmSetup(6)->QuestionSource, 0);
}

TEST_F(SetupFileTest, MessagesUnlessSilent)
{
    tExerciseSetupV6 setups(nullptr);
    // Silent loads, also of an empty path, report failure through the result alone; the same
    // missing file then brings up one box when the load is not silent.
    EXPECT_FALSE(setups.LoadFromFile(m_dir + "missing.tal", true));
    EXPECT_FALSE(setups.LoadFromFile("", true));
    EXPECT_TRUE(m_dialogs.boxes.empty());
    EXPECT_FALSE(setups.LoadFromFile(m_dir + "missing.tal", false));
    ASSERT_EQ(m_dialogs.boxes.size(), 1u);
    EXPECT_EQ(m_dialogs.boxes[0].details, m_dir + "missing.tal");
    EXPECT_EQ(m_dialogs.boxes[0].flags, 16);

    const std::string junk = m_dir + "junk.tal";
    // The stream is a temporary, destroyed at the end of the statement, so the file is flushed and
    // closed before the load reads it.
    std::ofstream(junk) << "not a setup file at all";
    EXPECT_FALSE(setups.LoadFromFile(junk, false));
    ASSERT_EQ(m_dialogs.boxes.size(), 2u);
    // A file that is there but not recognised gives a box with flags 0, unlike the 16 for a file
    // that is missing.
    EXPECT_EQ(m_dialogs.boxes[1].flags, 0);
    EXPECT_FALSE(setups.LoadFromFile(junk, true));
    EXPECT_EQ(m_dialogs.boxes.size(), 2u);
}

TEST_F(SetupFileTest, CorruptionSweepFailsCleanly)
{
    tExerciseSetupV6 source(nullptr);
    Customize(source);
    const auto good = StreamOf(source);
    tExerciseSetupV6 target(nullptr);
    const auto defaults = StreamOf(target);
    // Cuts at 0, 5, 10 and so on, each shorter than the full stream, so every load must fail. One
    // target serves all of them: if a failed load stored even the first few setups, the comparison
    // with the defaults would show it.
    for (std::size_t cut = 0; cut < good.size(); cut += 5) {
        tMemoryStream stream(std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<long>(cut)));
        EXPECT_FALSE(target.LoadFromStream(stream)) << cut;
        ASSERT_EQ(StreamOf(target), defaults) << "a failed load changed the setups at " << cut;
    }
    // Starts behind the 16 header bytes, since a changed header would be refused before any setup
    // is read. Inverting all eight bits also turns small sizes and counts into large ones.
    for (std::size_t at = 16; at < good.size(); ++at) {
        auto flipped = good;
        flipped[at] ^= 0xFF;
        tMemoryStream stream(flipped);
        // A new target for each byte, because some of these loads may succeed and would change a
        // shared one.
        tExerciseSetupV6 scratch(nullptr);
        (void)scratch.LoadFromStream(stream);   // either result; it must not read past the bytes
    }
}

TEST_F(SetupFileTest, ASaveKilledAtAnyMomentLeavesTheOldFileOrTheNew)
{
    FakeSongs songs;
    tExerciseSetupV6 original(&songs);
    tExerciseSetupV6 changed(&songs);
    Customize(changed);
    const std::string path = m_dir + "killed.tal";
    ASSERT_TRUE(original.SaveToFile(path));
    const std::vector<std::uint8_t> before = StreamOf(original);
    const std::vector<std::uint8_t> after = StreamOf(changed);
    // If both sets gave the same bytes, the check for old or new below could not tell one from the
    // other.
    ASSERT_NE(before, after);
    int sawNew = 0;
    // A save takes some tens of milliseconds (it waits for the disk): the
    // kills fall before, inside and between saves.
    for (int trial = 0; trial < 16; ++trial) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        // The child stays in this loop until it is killed, so it does not return into the test
        // framework and run or report tests a second time.
        if (child == 0) {
            // Every save changes the file, so a save cut short in place could not hide.
            for (;;) {
                (void)changed.SaveToFile(path);
                (void)original.SaveToFile(path);
            }
        }
        // The wait grows from 5 ms in trial 0 to 605 ms in trial 15, in steps of 40 ms.
        usleep(static_cast<useconds_t>(5000 + 40000 * trial));   // a different moment each time
        kill(child, SIGKILL);
        int status = 0;
        // Waits until the child is really gone. Only then can it no longer change the file, so the
        // bytes read next are final.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        const std::vector<std::uint8_t> now = FileBytes(path);
        ASSERT_TRUE(now == before || now == after) << "trial " << trial << ": " << now.size() << " bytes";
        // Only counted and recorded, not checked: which of the two files a kill leaves behind
        // depends on timing.
        sawNew += now == after ? 1 : 0;
        tExerciseSetupV6 loaded(&songs);
        EXPECT_TRUE(loaded.LoadFromFile(path, true)) << "trial " << trial;
        // This save must also succeed right after a killed one, so whatever the dead process left
        // behind may not block the next writer.
        ASSERT_TRUE(original.SaveToFile(path));   // the next trial starts from the old file again
    }
    EXPECT_TRUE(m_dialogs.boxes.empty());
    RecordProperty("trials that found the new file", sawNew);
}
