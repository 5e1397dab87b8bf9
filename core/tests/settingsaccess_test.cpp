/*
 * Tests the helpers around the settings record: texts for durations, file names and narrow labels,
 * the fitting of windows, and the accessors that read and write values at fixed offsets. Most
 * tests run a table of inputs and expected outputs through one function. The accessor tests start
 * from the built-in settings and often check the raw field as well as the getter, so a moved
 * offset shows up. Where a function depends on the date, the folders or the course lookup, a scope
 * object replaces these for the length of the test.
 */
#include "core/settingsaccess.h"

#include <clocale>
#include <filesystem>
#include <set>

#include <gtest/gtest.h>

#include "platform/tests/temp_folder.h"
#include "core/commonoptions.h"
#include "core/datafolder.h"
#include "core/globaltexts.h"
#include "core/resultsummary.h"
#include "core/tests/fake_dialog_host.h"
#include "core/tests/user_fixtures.h"

namespace {

// Durations are kept in days, so one second is 1/86400 and the tables below can be written in
// seconds.
constexpr double kSecond = 1.0 / 86400;

}  // namespace

// Hours appear only above 3600 seconds, so exactly one hour reads as 60 minutes. Zero and negative
// times give the bare "0s", while any positive time, even 0.4 seconds, takes the form with
// minutes. The shorter form has no seconds: 75 seconds read "0h 01m".
TEST(DurationTexts, ShowHoursMinutesAndSeconds)
{
    struct Case { double days; const char* duration; const char* hoursMinutes; };
    const Case cases[] = {
        {90 * 60 * kSecond, "1h 30m 00s", "1h 30m"},
        {75 * kSecond, "1m 15s", "0h 01m"},
        {65 * 60 * kSecond, "1h 05m 00s", "1h 05m"},
        {3600 * kSecond, "60m 00s", "1h 00m"},          // one hour exactly is not "more than an hour"
        {25 * 3600 * kSecond, "25h 00m 00s", "25h 00m"},  // totals over a day keep all hours
        {0.0, "0s", "0h 00m"},
        {-5 * kSecond, "0s", "0h 00m"},
        {0.4 * kSecond, "0m 00s", "0h 00m"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DataAxs::FormatDuration(c.days), c.duration) << c.days * 86400;
        EXPECT_EQ(DataAxs::FormatHoursMinutes(c.days), c.hoursMinutes) << c.days * 86400;
    }
    // The decimal sign can depend on the locale of the process, and the expected texts have a
    // point.
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(DataAxs::FormatSeconds(3 * kSecond), "3.0s");
    EXPECT_EQ(DataAxs::FormatSeconds(0.25 * kSecond), "0.2s");
}

// Blanks at the ends are removed after the cut as well: 16 characters of "ends with blank x" end
// in a blank, which goes and leaves 15. In the accented case four characters are three letters and
// a blank, so again the blank is dropped; a limit in bytes would have split the second accented
// letter.
TEST(SafeFileName, DropsUnsafeCharactersAndHalvesDoubleBlanks)
{
    struct Case { const char* in; int max; const char* out; };
    const Case cases[] = {
        {"Intervals: up/down", 30, "Intervals updown"},
        {";:*/|\\<>?\"'`^", 30, ""},
        {"a   b", 30, "a  b"},            // one pass: three blanks become two
        {"a    b", 30, "a  b"},
        {"  padded  ", 30, "padded"},
        {"0123456789012345678901234567890123456789", 30, "012345678901234567890123456789"},
        {"\xC3\xA9t\xC3\xA9 long title", 4, "\xC3\xA9t\xC3\xA9"},   // characters, not bytes
        {"ends with blank x", 16, "ends with blank"},
        {"x", 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DataAxs::MakeSafeFileName(c.in, c.max), c.out) << c.in;
}

TEST(ShortenText, CutsUntilTheTextFits)
{
    // Ten units per byte make the widths easy to follow. The result has to be narrower than the
    // limit, not equal to it: at 80, "abcde..." would measure just 80, so one more letter goes and
    // "abcd..." stays at 70.
    const OSCommon::TextWidthFn tenPerByte = [](std::string_view t) { return static_cast<int>(t.size()) * 10; };
    struct Case { const char* text; int width; bool keepQuote; const char* out; };
    const Case cases[] = {
        {"short", 100, false, "short"},
        {"abcdefghij", 80, false, "abcd..."},
        {"\"quoted text\"", 90, false, "\"quo...\""},
        {"plain", 55, true, "p...\""},
        {"abc", 10, false, "..."},
    };
    // A closing quote survives the cut. With the flag set, one is added even to a text that has
    // none: "plain" measures 50 and would fit into 55, but with the quote it needs 60 and becomes
    // p..." instead. The three dots are the least that is left, even if they are too wide.
    for (const Case& c : cases)
        EXPECT_EQ(DataAxs::ShortenTextToWidth(c.text, tenPerByte, c.width, c.keepQuote), c.out) << c.text;
}

// Tone 6 is bit 0, and each step of seven tones, modulo 12, leads to the next bit. Tone 5 is
// reached after five steps and gives 0x0020, tone 0 after six and gives 0x0040, tone 7 after
// seven. Tones 6 and 7 together are therefore 0x0001 + 0x0080 = 0x0081.
TEST(ToneMask, FlagsRunAlongTheCircleOfFifths)
{
    struct Case { std::vector<int> set; std::uint16_t mask; };
    const Case cases[] = {{{6, 7}, 0x0081}, {{0}, 0x0040}, {{11}, 0x0800}, {{}, 0},
                          {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 0x0FFF}, {{5}, 0x0020}};
    for (const Case& c : cases) {
        std::array<std::uint8_t, 12> flags{};
        for (const int i : c.set)
            flags[static_cast<std::size_t>(i)] = 1;
        EXPECT_EQ(DataAxs::ToneFlagsToMask(flags), c.mask);
    }
}

TEST(FitWindow, KeepsTheWindowInsideTheAvailableArea)
{
    // The sides are left, top, right and bottom, so the usable height is 900 - 22 = 878.
    const DataAxs::tScreenArea screen{0, 22, 1440, 900};
    struct Case { tWindowRect in; tWindowRect out; };
    const Case cases[] = {
        {{100, 100, 500, 400}, {100, 100, 500, 400}},
        {{100, 50, 500, 1000}, {100, 22, 500, 900}},     // taller: cut to the height, then moved up
        {{100, 10, 500, 400}, {100, 22, 500, 400}},      // only the top edge moves
        {{100, 600, 500, 1000}, {100, 500, 500, 900}},   // moved up
        {{-50, 100, 350, 400}, {0, 100, 400, 400}},
        {{1200, 100, 1600, 400}, {1040, 100, 1440, 400}},
        {{-10, 100, 2000, 400}, {0, 100, 1440, 400}},
    };
    for (const Case& c : cases) {
        tWindowRect r = c.in;
        // The size is cut before the window is moved. A window from 50 to 1000 is 950 high, is cut
        // to 878 and then ends at 928, so it moves up by 28 to 22. A top edge that is too high is
        // handled differently: the bottom stays and the height shrinks, from 390 to 378 in the
        // third case. Sideways the width is kept as long as it fits.
        DataAxs::FitWindowRect(r, screen);
        EXPECT_EQ(r.Left, c.out.Left);
        EXPECT_EQ(r.Top, c.out.Top);
        EXPECT_EQ(r.Right, c.out.Right);
        EXPECT_EQ(r.Bottom, c.out.Bottom);
    }
}

// Any time on the current day is stored as -1, so that a filter set to today moves on with the
// calendar instead of staying at the day it was chosen. Another day is kept as given, with its
// time: 44990.5 comes back unchanged.
TEST(SettingsAccessors, StatisticsEndDateStandsForToday)
{
    const DataAxs::ScopedNow now(45000.75);
    tProgramSettingsRec rec = BuiltInProgramSettings();
    EXPECT_EQ(DataAxs::GetStatFilterEndDate(rec), 45000.0);
    DataAxs::SetStatFilterEndDate(rec, 45000.3);
    EXPECT_EQ(rec.Double(3925), -1.0);
    DataAxs::SetStatFilterEndDate(rec, 44990.5);
    EXPECT_EQ(rec.Double(3925), 44990.5);
    EXPECT_EQ(DataAxs::GetStatFilterEndDate(rec), 44990.5);
}

// Until a delay has been set, it is worked out from the buffer size at offset 1157 with
// whole-number division: 256 / 6 is 42, plus 4 is 46, and 2048 gives 341 + 4 = 345. A delay that
// was set, like the 25 for index 1, is returned as it is.
TEST(SettingsAccessors, SyncDelaysFallBackToTheBufferSize)
{
    tProgramSettingsRec rec = BuiltInProgramSettings();
    EXPECT_EQ(DataAxs::GetSyncroDelay(rec.DeviceBlock(), 0), 256 / 6 + 4);
    DataAxs::SetSyncroDelay(rec.DeviceBlock(), 1, 25);
    EXPECT_EQ(rec.SmallInt(1076), 25);
    EXPECT_EQ(DataAxs::GetSyncroDelay(rec.DeviceBlock(), 1), 25);
    rec.SetWord(1157, 2048);
    EXPECT_EQ(DataAxs::GetSyncroDelay(rec.DeviceBlock(), 0), 345);
    for (const int frames : {128, 256, 512, 1024, 2048})
        EXPECT_EQ(DataAxs::DefaultSyncroDelay(frames), frames / 6 + 4);
    DataAxs::SetSettingsFileName(rec.DeviceBlock(), 3, "/usr/share/sounds/sf2/FluidR3_GM.sf2");
    // File names lie 256 bytes apart from offset 1163, so index 3 is at 1931.
    EXPECT_EQ(rec.Text(1163 + 3 * 256, 254), "/usr/share/sounds/sf2/FluidR3_GM.sf2");
    EXPECT_EQ(DataAxs::GetSettingsFileName(rec.DeviceBlock(), 3), "/usr/share/sounds/sf2/FluidR3_GM.sf2");
}

// The second call runs on the record changed by the first. Comparing the whole record then shows
// that the first preset changed nothing that the plain defaults don't put back.
TEST(SettingsAccessors, DevicePresetsResetTheInstrumentPart)
{
    tProgramSettingsRec rec = BuiltInProgramSettings();
    DataAxs::LoadSettingsDefaultsBlock(rec.DeviceBlock(), true);
    const std::pair<std::size_t, int> preset1[] = {{1082, 95}, {1090, 1}, {1092, 95}, {1098, 9}, {1112, 125},
                                                   {1138, 1}, {1148, 1}, {1124, 39}, {1128, 8}};
    for (const auto& [offset, value] : preset1)
        EXPECT_EQ(rec.Word(offset), value) << offset;
    DataAxs::LoadSettingsDefaultsBlock(rec.DeviceBlock(), false);
    EXPECT_EQ(rec, BuiltInProgramSettings());
}

TEST(SettingsAccessors, AnswerItemTextLosesBlanksOnlyWhenTooLong)
{
    std::array<std::uint8_t, 52> field;
    // Filled with a value other than zero, so that the end of the text must have been written by
    // the setter and isn't there by luck.
    field.fill(0xEE);
    DataAxs::SetAnswerItemText(field, "Lesson 1 of the course");
    EXPECT_EQ(OSCommon::CharArrayToString(field.data(), 51), "Lesson 1 of the course");
    const std::string longText = "Lesson one of the very long course title that goes on";   // 54 bytes
    // The field holds 51 bytes and a closing zero. The long text doesn't fit, so its ten blanks
    // are taken out and the 43 bytes left go in uncut.
    DataAxs::SetAnswerItemText(field, longText);
    EXPECT_EQ(OSCommon::CharArrayToString(field.data(), 51), "Lessononeoftheverylongcoursetitlethatgoeson");
    EXPECT_EQ(field[51], 0);
}

TEST(SettingsAccessors, ExerciseAreasInDisplayOrder)
{
    GlobalTexts::ScopedGlobalTexts texts;
    for (int i = 1; i <= 14; ++i)
        texts.Texts().ExerciseNames[static_cast<std::size_t>(i)] = "area" + std::to_string(i);
    // The old entry must be gone afterwards, as the function fills the list anew. Each pair holds
    // the name and the area number, so a choice in the list can be traced to its area although the
    // display order differs from the numbers.
    std::vector<std::pair<std::string, int>> list{{"stale", 0}};
    DataAxs::FillExerciseTypeList(list);
    const int order[] = {3, 2, 12, 1, 7, 10, 8, 5, 4, 11, 6, 13, 14, 9};
    ASSERT_EQ(list.size(), 14u);
    for (std::size_t i = 0; i < 14; ++i) {
        EXPECT_EQ(list[i].second, order[i]);
        EXPECT_EQ(list[i].first, "area" + std::to_string(order[i]));
    }
}

// Byte 1011 holds the tone naming and is set only when the language really changes. "FRANCAIS" is
// the same language as "Francais", so the naming the user picked since, 1, is left alone; going on
// to "Portugues_BR" sets it to 2 again.
TEST(SettingsAccessors, LanguageNameSwitchesToneNamingAndServer)
{
    const TempFolder folder("settingsaccess");
    const std::string data = folder.Path();
    // The common settings are stored on disk in the course of this test, so the shared folder
    // needs its Data folder first.
    std::filesystem::create_directories(data + "Data");
    DataAxs::tFolders folders;
    folders.SharedDataDir = data;
    const DataAxs::ScopedFolders scope(folders);
    FakeDialogHost host;
    const DialogHelpers::ScopedDialogHost hostScope(host);
    int switched = 0;
    DataAxs::SetAlternativeCloudHook([&switched] { ++switched; });
    const tCommonSettingsRec savedCommon = CommonSettingsRec;
    DataAxs::SetCommonDefaults(CommonSettingsRec);

    tProgramSettingsRec rec = BuiltInProgramSettings();
    DataAxs::SetLanguageName(rec, "English_US");
    EXPECT_EQ(rec.Byte(1011), 1);
    DataAxs::SetLanguageName(rec, "Francais");
    EXPECT_EQ(rec.Byte(1011), 2);
    rec.SetByte(1011, 1);   // the user picked another naming since
    DataAxs::SetLanguageName(rec, "FRANCAIS");
    EXPECT_EQ(rec.Byte(1011), 1);
    DataAxs::SetLanguageName(rec, "Portugues_BR");
    EXPECT_EQ(rec.Byte(1011), 2);
    EXPECT_EQ(switched, 0);

    // This language turns on the option for the other server in the global record, saves it and
    // calls the hook. Loading into a fresh record shows that the option reached the disk. The
    // second Chinese name doesn't call the hook again.
    DataAxs::SetLanguageName(rec, "Chinese_simp");
    EXPECT_EQ(switched, 1);
    EXPECT_TRUE(DataAxs::HasCommonOption(CommonSettingsRec, kCommonOptionAlternativeCloud));
    tCommonSettingsRec stored;
    EXPECT_TRUE(DataAxs::LoadCommonSettings(stored));
    EXPECT_TRUE(DataAxs::HasCommonOption(stored, kCommonOptionAlternativeCloud));
    DataAxs::SetLanguageName(rec, "Chinese_trad");
    EXPECT_EQ(switched, 1);
    EXPECT_EQ(DataAxs::GetLanguageName(rec), "Chinese_trad");

    // The hook holds a reference to the local counter, so it must be taken out before the test
    // ends.
    DataAxs::SetAlternativeCloudHook({});
    CommonSettingsRec = savedCommon;
}

// A reset with false clears only the texts for classes and assigned courses, which can be rebuilt
// without reading results. With true the statistics go too, and the earliest date becomes the
// whole day of the set time, 46000 for 46000.5. Each slot then gets its own number as type and the
// count mode of its area; slot 0, the total, starts in count mode.
TEST(SettingsAccessors, ResultSummaryResets)
{
    const DataAxs::ScopedNow now(46000.5);
    tResultSummary summary;
    summary.AssignedCourses = "Pop";
    summary.ClassNames = "A";
    summary.CourseTitles = {"Pop"};
    summary.EarliestDate = 45000;
    summary.Slots[4].Score = 80;
    summary.Slots[4].LatestCourseTitle = "Pop";
    DataAxs::ResetResultSummary(summary, false);
    EXPECT_EQ(summary.AssignedCourses, "");
    EXPECT_EQ(summary.ClassNames, "");
    EXPECT_EQ(summary.CourseTitles.size(), 1u);   // statistics stay
    EXPECT_EQ(summary.Slots[4].Score, 80);

    DataAxs::ResetResultSummary(summary, true);
    EXPECT_TRUE(summary.CourseTitles.empty());
    EXPECT_EQ(summary.EarliestDate, 46000);
    const std::set<int> countTypes = {0, 1, 2, 3, 7, 8, 12};
    for (int i = 0; i < 15; ++i) {
        const tResultSummarySlot& slot = summary.Slots[static_cast<std::size_t>(i)];
        EXPECT_EQ(slot.Type, i);
        EXPECT_EQ(slot.CountMode, countTypes.count(i) > 0) << i;
        EXPECT_EQ(slot.LatestIsCount, slot.CountMode) << i;
        EXPECT_EQ(slot.Score, 0) << i;
        EXPECT_EQ(slot.LatestCourseTitle, "") << i;
    }
}

// Titles are added in the order of the calls. An empty path, a course the lookup doesn't know and
// a course without a title add neither text nor comma.
TEST(SettingsAccessors, SummaryCourseTitlesJoinedWithoutEmptyOnes)
{
    FakeCourseLookup lookup;
    lookup.titles = {{"/c/a.tut", "Alpha"}, {"/c/b.tut", "Beta"}, {"/c/empty.tut", ""}};
    FakeCloudMode local;
    ScopedCourseServices services(&local, &lookup);
    tResultSummary summary;
    for (const char* path : {"/c/a.tut", "", "/c/missing.tut", "/c/empty.tut", "/c/b.tut"})
        DataAxs::AddSummaryCourseTitle(summary, path);
    EXPECT_EQ(summary.AssignedCourses, "Alpha, Beta");
}
