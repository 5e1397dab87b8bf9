// The built-in courses as the build made them, read through the program's
// own course, song and exercise code: they load without a missing-song box,
// every area holds lessons that keep the lesson rules, song references
// resolve in the course's own songs, every lesson can pose a question, the
// standard course's text keeps the layout the text import rebuilds, the
// lookup copies them into the Common folder, and the tool writes the same
// bytes on every run.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/datafolder.h"
#include "core/dialoghelpers.h"
#include "setups/exsetups.h"
#include "core/tests/fake_dialog_host.h"
#include "courses/coursetextio.h"
#include "courses/song.h"
#include "courses/standardcourse.h"
#include "courses/tutor.h"
#include "exercises/exbase.h"
#include "exercises/kernel.h"
#include "exercises/melodydb.h"
#include "exercises/intervalsam.h"
#include "exercises/questionlist.h"
#include "exercises/tests/harness.h"
#include "instruments/editmanager.h"
#include "music/tonedata.h"
#include "music/voicelists.h"
#include "platform/random.h"
#include "platform/tests/temp_folder.h"

namespace fs = std::filesystem;

namespace {

const std::string kStandard = "Stdtut_English_US.tut";
const std::string kJazz = "Jzztut_English_US.tut";

// Reads the whole file in binary, so the bytes come back unconverted. A file that cannot be opened
// gives an empty string rather than an error, so callers that compare two files need a check of
// their own that there was something to read.
std::string ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A built course, loaded as the program loads a course file.
struct BuiltCourse {
    explicit BuiltCourse(const std::string& name)
    {
        // The folder macro and the name are joined with no separator between them, so the macro
        // has to end in one. The result is kept in loaded because a constructor cannot use the
        // ASSERT macros; each test asserts it before touching the course.
        loaded = course.LoadFromFile(CX_COURSE_LANGUAGE_DIR + name);
    }

    // Walks lists 0 to 14 and hands the visitor the list number, the group and the lesson. An
    // ASSERT that fails inside a visitor leaves just that call, so the walk goes on with the next
    // lesson and the code after the walk still runs.
    template <class F>
    void ForEachLesson(F visit) const
    {
        for (int list = 0; list <= 14; ++list)
            for (int g = 0; g < course.GetGroupList(list).Count(); ++g) {
                const tLessonGroup& group = *course.GetGroupList(list).GetGroup(g);
                for (int l = 0; l < group.Count(); ++l)
                    visit(list, group, *group.GetLesson(l));
            }
    }

    // The order of these members matters. They are built from top to bottom and destroyed in
    // reverse, so the fake host is in place before the course loads and is still there when the
    // course is destroyed.
    FakeDialogHost host;
    DialogHelpers::ScopedDialogHost dialogs{host};
    tFileTutor course;
    bool loaded = false;
};

// Gives the kind of setup a lesson of the area must carry. Areas 1, 2, 3, 7, 8, 10 and 12 take the
// default, and so would a number outside 1 to 14.
int ExpectedSetupKind(int area)
{
    switch (area) {
    case 4: case 5: case 6: case 11: return kSetupKindRhythm;
    case 9: case 13: case 14: return kSetupKindMelody;
    default: return kSetupKindChord;
    }
}

class TheCourses : public ::testing::TestWithParam<std::string> {};

}  // namespace

// The file names hold dots, which GoogleTest does not allow in test names, so the first six
// characters serve as the suffix: Stdtut and Jzztut. Another course added here needs a different
// six-character start, as the suffixes must be unique.
INSTANTIATE_TEST_SUITE_P(Built, TheCourses, ::testing::Values(kStandard, kJazz),
                         [](const auto& info) { return info.param.substr(0, 6); });

TEST_P(TheCourses, LoadWithoutABoxAndHoldEveryArea)
{
    BuiltCourse built(GetParam());
    ASSERT_TRUE(built.loaded);
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list of boxes.
    EXPECT_TRUE(built.host.boxes.empty()) << built.host.boxes.front().message;
    EXPECT_FALSE(built.course.Header.Title.empty());
    EXPECT_FALSE(built.course.Header.Description.empty());
    EXPECT_EQ(built.course.GetGrouping(), GetParam() == kStandard ? 1 : 2);
    std::set<int> areas;
    // Collects the exercise type of each lesson, not the number of its list, so the count below
    // works whichever way the course is grouped.
    built.ForEachLesson([&](int, const tLessonGroup&, const tTutorLesson& lesson) { areas.insert(lesson.GetExerciseType()); });
    EXPECT_EQ(areas.size(), 14u) << "every exercise area holds lessons";
    // Progressions are custom definitions, and the jazz course adds a chord
    // of its own: the course keeps its definitions.
    ASSERT_NE(built.course.OwnDefinitions, nullptr);
    if (GetParam() == kJazz) {
        const tToneDefinitionList& chords = *built.course.OwnDefinitions->GetList(kToneKindChord);
        // The count is asserted, not just expected, because the next line reads entry 0.
        ASSERT_EQ(chords.GetCustomCount(), 1);
        EXPECT_EQ(chords.CustomEntry(0).name, "13");
    }
}

TEST_P(TheCourses, EveryLessonKeepsTheLessonRules)
{
    BuiltCourse built(GetParam());
    ASSERT_TRUE(built.loaded);
    int instructions = 0;
    int withExamples = 0;
    int lessons = 0;
    int songLessons = 0;
    int generatedOfSongAreas = 0;
    built.ForEachLesson([&](int list, const tLessonGroup& group, const tTutorLesson& lesson) {
        const int area = lesson.GetExerciseType();
        SCOPED_TRACE(group.GetName() + " / " + lesson.GetName());
        ++lessons;
        ASSERT_NE(lesson.Setup, nullptr);
        EXPECT_EQ(lesson.Setup->SetupKind, ExpectedSetupKind(area));
        // Lists 1 to 14 may hold only lessons of the area with their own number. List 0 is exempt,
        // so its groups can mix areas.
        if (list != 0)
            EXPECT_EQ(area, list);
        EXPECT_FALSE(lesson.IntroText.empty());
        EXPECT_GE(lesson.RequiredCount, 1);
        EXPECT_GE(lesson.ExtraCount, 0);
        EXPECT_LE(lesson.GradingScale, lesson.PassScore);
        // The target is -1 or an index within the lesson's own group: in a group of five lessons 0
        // to 4 pass and 5 fails.
        EXPECT_TRUE(lesson.GotoLesson == -1 || (lesson.GotoLesson >= 0 && lesson.GotoLesson < group.Count()));
        const bool adaptiveArea = area == 1 || area == 2 || area == 7 || area == 8 || area == 10;
        if (!adaptiveArea)
            EXPECT_FALSE(lesson.HasFlag(kLessonFlagAdaptive)) << "adaptive questions in area " << area;
        // The group is compared by address, which works because the walk passes the course's own
        // group objects and no copies. Together with the count of one after the walk, this leaves
        // a single instruction lesson, first in the first group of its list.
        if (lesson.HasFlag(kLessonFlagInstruction)) {
            ++instructions;
            EXPECT_EQ(&group, built.course.GetGroupList(list).GetGroup(0)) << "the instruction opens the course";
            EXPECT_EQ(lesson.IndexInGroup, 0);
        }
        withExamples += lesson.HasFlag(kLessonFlagExamples) ? 1 : 0;
        // The cast gives null for setups of other types, and those lessons count in neither total.
        // For the rest, source 0 needs at least one song reference, while other sources count as
        // generated questions.
        if (const tDatabaseExSetup* songs = DataAxs::AsDatabaseExSetup(lesson.Setup.get())) {
            if (songs->QuestionSource == 0) {
                ++songLessons;
                EXPECT_GT(songs->SongRefs.Count(), 0);
            } else {
                ++generatedOfSongAreas;
            }
        }
    });
    EXPECT_EQ(instructions, 1);
    // The division drops the remainder, so both 40 and 41 lessons need at least 21 with examples.
    EXPECT_GT(withExamples, lessons / 2) << "examples on most lessons";
    EXPECT_GT(songLessons, 0);
    EXPECT_GT(generatedOfSongAreas, 0);
}

TEST_P(TheCourses, SongReferencesResolveInTheCoursesOwnSongs)
{
    BuiltCourse built(GetParam());
    ASSERT_TRUE(built.loaded);
    ASSERT_NE(built.course.SongDatabase, nullptr);
    int references = 0;
    built.ForEachLesson([&](int, const tLessonGroup&, const tTutorLesson& lesson) {
        const tDatabaseExSetup* setup = DataAxs::AsDatabaseExSetup(lesson.Setup.get());
        // Setups that do not draw on songs are left out, since their references are not what they
        // ask from.
        if (!setup || setup->QuestionSource != 0)
            return;
        for (int r = 0; r < setup->SongRefs.Count(); ++r) {
            const tLessonSongReference& reference = setup->SongRefs.GetReference(r);
            SCOPED_TRACE(lesson.GetName());
            ++references;
            tCXSong* song = built.course.SongDatabase->FindSongByID(reference.SongID);
            // A missing song ends the visit of this lesson, because the checks below read from the
            // song.
            ASSERT_NE(song, nullptr) << "song " << reference.SongID << " is not in the course";
            // Compares pointers: the reference must point at the very object held by the course's
            // database, not at an equal song from elsewhere.
            EXPECT_EQ(reference.Song, song) << "attached on loading";
            EXPECT_GE(reference.FirstBar, 0);
            EXPECT_LE(reference.FirstBar, reference.LastBar);
            // Bars count from 0, so a song of 8 bars allows 0 to 7 as the last bar.
            EXPECT_LT(reference.LastBar, song->BarCount);
            tCXVoiceListEdit* voices = song->GetVoices();
            ASSERT_NE(voices, nullptr);
            // A chord-symbol voice counts as voice 0.
            EXPECT_LT(reference.EvalVoice, voices->MelodyVoiceCount(true));
            if (song->Chords)
                EXPECT_GE(reference.EvalVoice, 1) << "the evaluated voice is a melody";
            EXPECT_TRUE(reference.UsedVoices[reference.EvalVoice]);
        }
    });
    // Without this check a course with no song references would pass, as the loop above would have
    // nothing to test.
    EXPECT_GT(references, 0);
}

// Every lesson but the instruction makes an example through its exercise,
// as the lesson introduction asks for one, whatever the random sequence.
TEST_P(TheCourses, EveryLessonCanPoseAQuestion)
{
    BuiltCourse built(GetParam());
    ASSERT_TRUE(built.loaded);
    ExerciseHarness harness;
    tToneDataV6 toneData;
    // Lessons may name chords or progressions that exist only in the course's own definitions, so
    // these go into the tone data before an exercise reads a setup.
    if (built.course.OwnDefinitions)
        toneData.Assign(*built.course.OwnDefinitions);
    // The tone data is reached through a global pointer. It points to a local object during this
    // test, so the earlier pointer is kept here and put back at the end.
    tToneDataV6* previousToneData = ToneData();
    SetToneData(&toneData);
    SongSource::tDatabaseLookup songs(*built.course.SongDatabase);
    SongSource::SetLookup(&songs);
    tCXEditVoiceManager manager;
    // Fifteen slots let the area number serve as the index; slot 0 stays null. The vector is
    // declared after the manager, the lookup and the tone data, so the exercises would also go
    // first if the test ended early.
    std::vector<std::unique_ptr<tExerciseBaseClass>> exercises(15);
    for (int area = 1; area <= 14; ++area) {
        exercises[static_cast<std::size_t>(area)] = ExerciseFactories()[static_cast<std::size_t>(area)]();
        tExerciseBaseClass& exercise = *exercises[static_cast<std::size_t>(area)];
        exercise.ExerciseNumber = static_cast<std::uint8_t>(area);
        exercise.SetState(1);
        exercise.SetAnswerManager(&manager);
    }
    built.ForEachLesson([&](int, const tLessonGroup& group, const tTutorLesson& lesson) {
        if (lesson.HasFlag(kLessonFlagInstruction))
            return;
        tExerciseBaseClass& exercise = *exercises[static_cast<std::size_t>(lesson.GetExerciseType())];
        for (std::uint32_t seed : {1u, 77u, 4242u}) {
            SCOPED_TRACE(group.GetName() + " / " + lesson.GetName() + ", seed " + std::to_string(seed));
            // Reseeded for each pass, so a failure can be repeated from the lesson and seed in the
            // trace, whatever ran before it.
            Rand::ScopedRandom random(seed);
            // The walk hands out const lessons while the exercise takes a plain pointer, hence the
            // cast.
            exercise.SetTutorLesson(const_cast<tTutorLesson*>(&lesson), true);
            // As the introduction asks: the first item of an exercise that
            // lists items, else a free example in the exercise's own list.
            std::vector<std::string> items;
            if (const auto* list = dynamic_cast<const tExQuestionList*>(&exercise))
                list->ListItemNames(items);
            else if (const auto* comparison = dynamic_cast<const tIntervalSam*>(&exercise))
                for (int i = 1; i <= comparison->IntervalCount; ++i)
                    items.push_back(comparison->Intervals[static_cast<std::size_t>(i)].Name);
            tCXVoiceListEdit example(true, 0, false);
            // Index 0 asks for the first listed item, which is written into example. With no items
            // the index is -1 and the result is read from the exercise's own answer list instead.
            exercise.PrepareAnswerStaff(example, items.empty() ? -1 : 0);
            const tCXVoiceListBase* shown = items.empty() ? exercise.AnswerList() : &example;
            ASSERT_NE(shown, nullptr);
            // Rests are not counted, so a staff of three notes and a rest gives 3, and one holding
            // nothing but rests fails.
            int notes = 0;
            for (int v = 0; v < shown->Count(); ++v)
                for (int n = 0; n < shown->Item(v)->Count(); ++n)
                    notes += shown->Item(v)->GetNote(n)->Rest ? 0 : 1;
            EXPECT_GT(notes, 0);
        }
    });
    // The exercises let go of the shared manager first. They are then destroyed while the song
    // lookup and tone data they worked with are still set, and only after that are these globals
    // reset. Keep this order.
    for (auto& exercise : exercises)
        if (exercise)
            exercise->SetAnswerManager(nullptr);
    exercises.clear();
    SongSource::SetLookup(nullptr);
    SetToneData(previousToneData);
}

namespace {

class TextClipboard final : public ICourseClipboard {
public:
    std::string GetText() override { return text; }
    void SetText(const std::string& value) override { text = value; }
    std::string text;
};

// The exported lines without the sections of the given areas (each from
// the separator before its heading to the separator before the next one).
std::vector<std::string> WithoutAreas(const std::vector<std::string>& lines, const std::set<int>& areas)
{
    // The state changes only at a separator directly followed by a heading, so a separator
    // elsewhere in a section does not end it, and lines before the first heading are kept. As
    // skipping is set before the line is copied, a dropped section takes its leading separator
    // along.
    std::vector<std::string> kept;
    bool skipping = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const bool separatorBeforeHeading =
            lines[i].rfind("**********", 0) == 0 && i + 1 < lines.size() && lines[i + 1].rfind("[*", 0) == 0;
        if (separatorBeforeHeading) {
            // Skips the two characters "[*" and reads digits up to the next star, so "[*11*]"
            // gives 11.
            const int area = std::atoi(lines[i + 1].c_str() + 2);
            skipping = areas.count(area) > 0;
        }
        if (!skipping)
            kept.push_back(lines[i]);
    }
    return kept;
}

}  // namespace

TEST(StandardCourse, ItsTextWithoutTheCopiedAreasImportsInStandardMode)
{
    BuiltCourse built(kStandard);
    ASSERT_TRUE(built.loaded);
    tToneDataV6 toneData;
    const auto names = tTutorGroupLists::CurrentAreaNames();
    std::vector<std::string> lines =
        WithoutAreas(CourseTextIO::ExportLines(built.course.Header, built.course.Groups, toneData, names, "en_US"),
                     {5, 6, 9, 11, 14});
    // A renamed lesson of area 4 reaches its copies in areas 5, 6 and 11.
    bool renamed = false;
    // Finds the heading of area 4, then the first lesson title after it, and stops both loops
    // there. That title belongs to lesson 0 of group 0, the one checked after the import.
    for (std::size_t i = 0; i + 1 < lines.size() && !renamed; ++i)
        if (lines[i].rfind("[*4*]", 0) == 0)
            for (std::size_t j = i; j < lines.size() && !renamed; ++j)
                if (lines[j].rfind("[-1-]", 0) == 0) {
                    lines[j] = "[-1-] Renamed";
                    renamed = true;
                }
    ASSERT_TRUE(renamed);
    TextClipboard clipboard;
    for (const std::string& line : lines)
        clipboard.text += line + "\n";
    // The answer is set before the import runs, so that a question it puts to the user gets a Yes
    // from the fake host.
    built.host.answers = {DialogHelpers::idYes};
    ASSERT_TRUE(CourseTextIO::ImportCourseText(built.course.Header, built.course.Groups, true, names, clipboard,
                                               nullptr, &toneData))
        << (built.host.boxes.empty() ? std::string() : built.host.boxes.front().message);
    // The sections of areas 5, 6 and 11 were cut from the text, so the new name can reach them
    // only by being copied from area 4.
    for (int area : {4, 5, 6, 11})
        EXPECT_EQ(built.course.GetGroupList(area).GetGroup(0)->GetLesson(0)->Name, "Renamed") << area;
}

TEST(StandardCourse, TheCopiedAreasFollowTheirModel)
{
    BuiltCourse built(kStandard);
    ASSERT_TRUE(built.loaded);
    // The shape of an area is its number of lessons per group, in order: groups of 5, 4 and 6
    // lessons give {5, 4, 6}. Titles and setups are not compared.
    const auto shape = [&](int area) {
        std::vector<int> counts;
        for (int g = 0; g < built.course.GetGroupList(area).Count(); ++g)
            counts.push_back(built.course.GetGroupList(area).GetGroup(g)->Count());
        return counts;
    };
    for (int area = 1; area <= 14; ++area) {
        EXPECT_GE(shape(area).size(), 2u) << area;
        for (int count : shape(area))
            EXPECT_GE(count, 3) << area;
    }
    for (int area : {5, 6, 11})
        EXPECT_EQ(shape(area), shape(4)) << area;
    // Asserted because the fourth entry is erased below, which needs at least four.
    ASSERT_GE(shape(13).size(), 4u);
    EXPECT_EQ(shape(9), shape(13));
    std::vector<int> without4 = shape(13);
    // Area 14 follows area 13 without its fourth group: {5, 4, 6, 3, 7} would become {5, 4, 6, 7}.
    without4.erase(without4.begin() + 3);
    EXPECT_EQ(shape(14), without4);
}

TEST(BuiltInCourseLookup, CopiesTheCoursesIntoAnEmptyCommonFolder)
{
    for (const std::string language : {"English_US", "Deutsch"}) {
        SCOPED_TRACE(language);
        // A new folder for each language, so copies from the first pass cannot satisfy the second.
        TempFolder folder("courselookup");
        FakeDialogHost host;
        DialogHelpers::ScopedDialogHost dialogs(host);
        // Starts from the current folders and replaces two of them, so the others stay valid. The
        // scoped object puts the old set back at the end of each pass.
        DataAxs::tFolders folders = DataAxs::Folders();
        folders.LanguageDir = CX_COURSE_LANGUAGE_DIR;
        folders.CommonDir = folder.Path("Common/");
        fs::create_directories(folders.CommonDir);
        DataAxs::ScopedFolders scoped(folders);
        for (const auto& [kind, name] : {std::pair<std::uint8_t, std::string>{0, kStandard}, {TutorAxs::kJazzCourse, kJazz}}) {
            std::string path;
            ASSERT_TRUE(TutorAxs::FindStandardCourse(path, kind, language));
            // The lookup returns the folder as a placeholder, not as a real path, and for Deutsch
            // too the expected file is the English one. The bytes are therefore read through
            // CommonDir.
            EXPECT_EQ(path, "$$COMMON$$/" + name);
            EXPECT_EQ(ReadBytes(folders.CommonDir + name), ReadBytes(CX_COURSE_LANGUAGE_DIR + name));
        }
        EXPECT_TRUE(host.boxes.empty());
    }
}

// The tool writes the same bytes on every run, so built courses and their
// course keys do not change from build to build.
TEST(BuiltInCourseTool, TwoRunsGiveTheSameFiles)
{
    TempFolder folder("mkcourse");
    for (const auto& [name, source] : {std::pair<std::string, std::string>{kStandard, "standard.xml"}, {kJazz, "jazz.xml"}}) {
        for (const char* run : {"a", "b"}) {
            const std::string out = folder.Path(std::string(run) + name);
            // The quotes keep a path with spaces in one piece for the shell. Normal output is
            // dropped, but error messages still reach the test log.
            const std::string command = "'" CX_MKCOURSE "' '" + out + "' '" CX_COURSE_SOURCES_DIR + source +
                                        "' '" CX_COURSE_SONGS "' '" CX_COURSE_ENGLISH_TABLE "' > /dev/null";
            ASSERT_EQ(std::system(command.c_str()), 0) << source;
        }
        const std::string first = ReadBytes(folder.Path("a" + name));
        // Two unreadable files would both read as empty and compare equal, so the first must hold
        // something.
        EXPECT_FALSE(first.empty());
        EXPECT_EQ(first, ReadBytes(folder.Path("b" + name))) << name;
        EXPECT_EQ(first, ReadBytes(CX_COURSE_LANGUAGE_DIR + name)) << "the build's copy differs";
    }
}

// An instruction lesson's introduction is closed with its "Next >" button:
// no built-in course tells the user to click a button it does not show.
TEST(BuiltInCourseTool, IntroductionsNameTheButtonTheyShow)
{
    for (const char* source : {"standard.xml", "jazz.xml"}) {
        const std::string text = ReadBytes(std::string(CX_COURSE_SOURCES_DIR) + source);
        // A missing file reads as empty text, which would pass the search for the unwanted phrase.
        ASSERT_FALSE(text.empty()) << source;
        EXPECT_EQ(text.find("Click OK"), std::string::npos) << source;
        EXPECT_NE(text.find("Click Next to begin"), std::string::npos) << source;
    }
}

// A fault in a source stops the tool with a message and leaves no file.
TEST(BuiltInCourseTool, AFaultySourceStopsTheRun)
{
    TempFolder folder("mkcourse");
    // The text breaks off inside the number attribute. Each case supplies the area number and its
    // lesson, the code between them closes the attribute and opens a module, and the tail closes
    // all that is open.
    const char* head = "<course title='T' author='A' created='2026-01-01 10:00' grouping='area'>"
                       "<description>D</description><area number='";
    const char* tail = "</module></area></course>";
    struct Case {
        const char* what;
        const char* area;
        const char* lesson;
    };
    // Each entry breaks one rule in an otherwise complete course. The last one closes its module
    // and area to place a copy element from area 4, a rhythm area, to area 9, a melody area, then
    // opens a new area and module so that the tail still fits.
    const Case cases[] = {
        {"an unknown chord", "1", "<lesson><intro>x</intro><setup items='Major;Nonsense'/></lesson>"},
        {"levels the wrong way round", "1", "<lesson upgrade='50' downgrade='60'><intro>x</intro></lesson>"},
        {"no questions", "1", "<lesson questions='0'><intro>x</intro></lesson>"},
        {"an unknown song", "4", "<lesson><intro>x</intro><setup><song title='No Such Song'/></setup></lesson>"},
        {"bars beyond the song", "4", "<lesson><intro>x</intro><setup><song title='Hot Cross Buns' bars='0-99'/></setup></lesson>"},
        {"a copy between setup kinds", "4", "<lesson><intro>x</intro></lesson></module></area><copy from='4' to='9'/><area number='4'><module>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string source = folder.Path("bad.xml");
        // The stream is a temporary, destroyed at the end of this statement, so the source is
        // written out and closed before the tool reads it. Opening it also replaces the previous
        // case's text.
        std::ofstream(source) << head << c.area << "'><module>" << c.lesson << tail;
        const std::string out = folder.Path("bad.tut");
        const std::string command = "'" CX_MKCOURSE "' '" + out + "' '" + source + "' '" CX_COURSE_SONGS "' '"
                                    CX_COURSE_ENGLISH_TABLE "' 2> /dev/null";
        EXPECT_NE(std::system(command.c_str()), 0);
        // The output name is the same for each case, so a file left behind by one would also fail
        // those after it.
        EXPECT_FALSE(fs::exists(out));
    }
}
