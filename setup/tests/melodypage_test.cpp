/*
 * Checks how the melody page moves a setup into its controls and back. Most tests set fields of
 * the setup, Load them into the page model, act on the page as a user would, Store, and then read
 * the setup again. Load takes over the values, so a field changed in the setup afterwards needs
 * another Load before the page shows it. Store may rewrite the fields that a test has set, which
 * is why several tests set them again before the next round. The last test checks the key marks of
 * a custom scale without any page.
 */
#include "setup/melodypage.h"

#include <memory>

#include <gtest/gtest.h>

#include "exercises/exwinstate.h"

using namespace MelodyPage;

namespace {

std::unique_ptr<tMelodyExSetupV6> NewSetup()
{
    auto setup = std::make_unique<tMelodyExSetupV6>(static_cast<tExerciseID>(9));
    setup->SetDefaults(false);
    return setup;
}

// The page selects a scale by its place in the list and not by its id, so tests look the place up
// first. Gives -1 when the id is not listed.
int ItemOfScale(const tMelodyPageModel& page, int id)
{
    for (std::size_t i = 0; i < page.ScaleItems().size(); ++i)
        if (page.ScaleItems()[i].Id == id)
            return static_cast<int>(i);
    return -1;
}

// Each test gets a fresh setup with default values, tone data and page, so nothing stored by one
// test reaches the next through them.
struct MelodyPageTest : ::testing::Test {
    tToneDataV6 toneData;
    std::unique_ptr<tMelodyExSetupV6> setup = NewSetup();
    tMelodyPageModel page;
};

}  // namespace

TEST_F(MelodyPageTest, LargestStepItems)
{
    struct Case {
        int stored, item, storedBack;
    };
    // The stored steps 1 to 7 are items 0 to 6, one lower. Stored 0 does not fit that rule and
    // takes the last place, item 7, so both ends are tried.
    const Case cases[] = {{0, 7, 0}, {1, 0, 1}, {7, 6, 7}};
    for (const auto& c : cases) {
        setup->Record[1] = static_cast<std::uint8_t>(c.stored);
        page.Load(*setup, 3, toneData, true);
        EXPECT_EQ(page.MaxInterval(), c.item) << c.stored;
        page.Store(*setup);
        EXPECT_EQ(setup->Record[1], c.storedBack) << c.stored;
    }
    page.SelectMaxInterval(-1);
    page.Store(*setup);
    EXPECT_EQ(setup->Record[1], 3);   // no selection: a fourth
}

TEST_F(MelodyPageTest, AUserScaleGoesWithTheSetup)
{
    tToneDefinitionList& scales = *toneData.GetList(kToneKindScale);
    tChordDefinition mine;
    mine.name = "mine";
    mine.chord.count = 3;
    mine.chord.tones[0] = {60, 0, 0, 0};
    mine.chord.tones[1] = {63, 0, 0, 0};
    mine.chord.tones[2] = {66, 0, 0, 0};
    // An id beyond the built-in scales makes this a user's scale. Store compares nothing by name:
    // it copies the tones into the setup and sets the source to 2, while the number is still kept
    // in its record byte.
    const int id = scales.BuiltInCount() + 2;
    scales.StoreDefinition(id, mine);
    setup->ScaleSource = 0;
    page.Load(*setup, 3, toneData, true);
    const int item = ItemOfScale(page, id);
    ASSERT_GE(item, 0);
    page.SelectScale(item);
    page.Store(*setup);
    EXPECT_EQ(setup->ScaleSource, 2);
    EXPECT_EQ(setup->Scale, mine.chord);
    EXPECT_EQ(setup->Record[kMeScaleNumber], id);
}

TEST_F(MelodyPageTest, ScalesWithoutATonicStoreItOff)
{
    for (const int id : {9, 10}) {
        // Set again in each round because Store can change the source, as it does for a user's
        // scale.
        setup->ScaleSource = 0;
        setup->Record[kMeScaleNumber] = static_cast<std::uint8_t>(id);
        // The low four bits say whether the tonic is played and the high four bits hold its type.
        // Scales 9 and 10 clear only the low part on Store, so 0x21 becomes 0x20 and the type
        // survives.
        setup->Record[kMeTonic] = 0x21;   // played, cadence
        page.Load(*setup, 3, toneData, true);
        EXPECT_FALSE(page.PlayTonicEnabled()) << id;
        page.Store(*setup);
        EXPECT_EQ(setup->Record[kMeTonic] & 0x0F, 0) << id;
        EXPECT_EQ(setup->Record[kMeTonic] >> 4, 2) << id;
    }
    // With scale 0 the same byte leaves the tonic on. The stored type 2 is read as 3 on the page.
    setup->Record[kMeScaleNumber] = 0;
    setup->Record[kMeTonic] = 0x21;
    page.Load(*setup, 3, toneData, true);
    EXPECT_TRUE(page.PlayTonic());
    EXPECT_EQ(page.TonicType(), 3);
}

TEST_F(MelodyPageTest, NonTeacherStoreLetsStudentsChoose)
{
    // Gives each option byte a value of its own, so a byte that was replaced can be told from one
    // that was kept.
    for (int i = 0; i < kWindowOptionBlockSize; ++i)
        setup->Record[static_cast<std::size_t>(kMeWindowOptions + i)] = static_cast<std::uint8_t>(i + 1);
    // Copied before Store, which overwrites part of the block in the setup itself.
    const tMelodyRecord before = setup->Record;
    page.Load(*setup, 3, toneData, false);
    page.ControlBlockCopy()[11] = 99;   // a teacher's edit that this user could not make
    page.Store(*setup);
    for (int i = 0; i < kWindowOptionBlockSize; ++i) {
        // Bytes 0 to 3 become 0xFF, bytes 8 and 15 become 0 and byte 9 becomes 3; the others keep
        // their old value. Byte 11 must therefore still be 12, not the 99 written into the page's
        // copy.
        const int want = i < 4 ? 0xFF : i == 8 ? 0 : i == 9 ? 3 : i == 15 ? 0 : before[static_cast<std::size_t>(kMeWindowOptions + i)];
        EXPECT_EQ(setup->Record[static_cast<std::size_t>(kMeWindowOptions + i)], want) << i;
    }
}

TEST_F(MelodyPageTest, GeneratedPageForcesRandomRootAndSetTempo)
{
    setup->QuestionSource = 0;
    setup->RootMode = 3;
    setup->FixedTempo = false;
    page.Load(*setup, 3, toneData, true);
    EXPECT_EQ(page.RootChoice(), tRootChoice::NoTranspose);
    EXPECT_FALSE(page.SetTempoChecked());
    EXPECT_FALSE(page.PitchRangeEnabled());
    // Switching to generated melodies overrides two loaded choices at once: the root goes from no
    // transposition to random, and the set tempo is checked. Store then writes root mode 0 and a
    // fixed tempo in place of the loaded 3 and false.
    page.SetGenerated(true);
    EXPECT_EQ(page.RootChoice(), tRootChoice::Random);
    EXPECT_TRUE(page.SetTempoChecked());
    EXPECT_FALSE(page.MelodyKeyVisible());
    page.Store(*setup);
    EXPECT_EQ(setup->RootMode, 0);
    EXPECT_TRUE(setup->FixedTempo);
    EXPECT_EQ(setup->QuestionSource, 1);
}

TEST_F(MelodyPageTest, EmptySongListStoresGenerated)
{
    // Source 0 means the song list. With no song in it Store writes 1, so the source has to be set
    // to 0 again before the second round, where a single reference is enough to keep it.
    setup->QuestionSource = 0;
    page.Load(*setup, 3, toneData, true);
    page.Store(*setup);
    EXPECT_EQ(setup->QuestionSource, 1);
    setup->SongRefs.Add(tLessonSongReference{});
    setup->QuestionSource = 0;
    page.Load(*setup, 3, toneData, true);
    page.Store(*setup);
    EXPECT_EQ(setup->QuestionSource, 0);
}

TEST_F(MelodyPageTest, FiguresMetresAndSwing)
{
    setup->Record[kMeRhythms] = 1;
    setup->Record[kMeNoteValues] = 0x18;   // quarter, eighth
    page.Load(*setup, 3, toneData, true);
    // A click toggles: figure 0 was loaded as down and comes up, figure 1 goes down.
    page.ClickFigure(0);
    page.ClickFigure(1);
    EXPECT_FALSE(page.FigureDown(0));
    EXPECT_TRUE(page.FigureDown(1));
    page.ChooseFourFour(false);
    page.SetSwing(true, true);
    page.Store(*setup);
    EXPECT_EQ(RecordWord(setup->Record.data(), kMeTimeSignatures), 1u << 3);
    EXPECT_EQ(setup->Record[30], 0);
    EXPECT_EQ(setup->Record[35], 1);
    EXPECT_EQ(setup->Record[47], 1);   // swing sixteenths without the sixteenth: off
    // Adding the sixteenth turns 0x18 into 0x1C. The page has kept the swing choice for sixteenths
    // all along and only held it back on Store, so byte 47 goes from 1 to 3 without another
    // SetSwing.
    page.ClickNoteValue(4);
    page.Store(*setup);
    EXPECT_EQ(setup->Record[47], 3);
    EXPECT_EQ(setup->Record[kMeNoteValues], 0x1C);
}

TEST_F(MelodyPageTest, PermissionsFollowTheSongSourceOfThePage)
{
    constexpr std::uint32_t kOption7 = 1u << 7;
    setup->SongRefs.Add(tLessonSongReference(12, 1, 0, -1, -1));
    setup->QuestionSource = 0;
    page.Load(*setup, 3, toneData, true);
    page.UpdateDatabaseFlag(13, &setup->SongRefs);
    EXPECT_TRUE(ExerciseBase::NeverOptions(13) & kOption7);
    page.UpdateDatabaseFlag(13, nullptr);   // no songs: the page stores generated melodies
    EXPECT_FALSE(ExerciseBase::NeverOptions(13) & kOption7);
    // Choosing generated melodies clears the flag even though the list still holds a song.
    page.SetGenerated(true);
    page.UpdateDatabaseFlag(13, &setup->SongRefs);
    EXPECT_FALSE(ExerciseBase::NeverOptions(13) & kOption7);
    // The never-options are kept outside the fixture, so they are reset here or they would carry
    // over into later tests.
    ExerciseBase::ResetNeverOptions();
}

TEST(CustomScalePicture, MarksTheFirstTwelveTonesOnTheOctaveFromC)
{
    using ItemStructure::tBox;
    tChordItem scale;
    const int pitches[] = {60, 61, 62, 64, 65, 67, 69, 71, 50, 97, 72, 70, 68};   // the 13th is not drawn
    scale.count = 13;
    for (int i = 0; i < 13; ++i)
        scale.tones[static_cast<std::size_t>(i)].pitch = static_cast<std::int8_t>(pitches[i]);
    // The marks follow the order of the tones, not their pitch: B flat comes last, after the upper
    // C. White keys are 11 pixels apart from C at 4, with A and B one further (59 becomes 60, 70
    // becomes 71); the next C is back on the plain step, 4 + 77 = 81.
    const std::vector<tBox> marks = CustomScaleMarks(scale);
    const std::vector<tBox> expected = {
        {4, 12, 10, 18},    // C
        {9, 4, 15, 10},     // C sharp, a black key
        {15, 12, 21, 18},   // D
        {26, 12, 32, 18},   // E
        {37, 12, 43, 18},   // F
        {48, 12, 54, 18},   // G
        {60, 12, 66, 18},   // A, one pixel further right
        {71, 12, 77, 18},   // B
        {81, 12, 87, 18},   // the next C lies beyond the picture's right edge
        {65, 4, 71, 10},    // B flat
    };
    EXPECT_EQ(marks, expected);
    EXPECT_EQ(marks.size(), 10u);   // 50 and 97 lie outside the keyboard, 68 is the 13th
}
