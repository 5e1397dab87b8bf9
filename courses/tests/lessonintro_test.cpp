/*
 * Runs the logic behind the lesson intro without a window, on a course in memory, a user and a
 * kernel that logs its calls. Fixture ties these together: a test sets the stored module and
 * lesson through Pair, calls Open, makes its picks and ends with CloseQuery and Finish. The user's
 * progress is the shared state. A module pick writes to it at once, a lesson pick only when Finish
 * accepts it, and the kernel reads it when the lesson is applied. The last test checks window
 * placement by plain arithmetic.
 */
#include "courses/lessonintro.h"

#include <gtest/gtest.h>

#include "core/coursestates.h"
#include "setups/exsetups.h"
#include "core/users.h"
#include "courses/tutor.h"
#include "platform/langtexts.h"

namespace {

// Logs the calls that change something, in order, so that a test can compare the whole sequence at
// once.
class FakeKernel final : public ILessonIntroKernel {
public:
    explicit FakeKernel(tUserInfo& user) : m_user(user) {}
    int CurrentExerciseNumber() override { return current; }
    void InitExercise(int area) override { log.push_back("init " + std::to_string(area)); }
    void SavePendingResults() override { log.push_back("save"); }
    void ResetCurrentExercise() override { log.push_back("reset"); }
    void ApplyTutorLesson() override
    {
        // Read at the moment of the call, so the log entry shows whether the new position was
        // already stored when the lesson was applied.
        const tCoursePair pair = m_user.CurrentMode.CurrentOrFirst()->Progress[static_cast<std::size_t>(current)];
        log.push_back("apply at " + std::to_string(pair.first) + "/" + std::to_string(pair.second));
    }
    std::pair<std::string, std::string> RhythmCorrectionPlayCaptions() override { return {"Listen", "Compare"}; }

    // Also the index into Progress, so it must be a valid area. Fixture sets it to the area it
    // fills.
    int current = 9;
    std::vector<std::string> log;

private:
    tUserInfo& m_user;
};

// Lists of area 9 (by area) with the given module sizes; lesson flags by
// lesson name "M<g>L<l>".
struct Fixture {
    explicit Fixture(std::initializer_list<int> sizes, int area = 9, std::uint16_t flags = 0)
    {
        SetLangText(4300, "Module %d, lesson %d");
        SetLangText(4304, "Lesson %d of %d");
        SetLangText(5112, "&Next >");   // as the language loader leaves it
        SetLangText(154, "Start");
        SetLangText(137, "Play");
        course.Header.Grouping = course.Groups.Grouping = 1;
        tTutorGroupList& list = course.GetGroupList(area);
        int g = 0;
        for (int size : sizes) {
            tLessonGroup& group = list.Add(std::make_unique<tLessonGroup>("", g, static_cast<std::uint8_t>(area)));
            for (int l = 0; l < size; ++l) {
                auto lesson = std::make_unique<tTutorLesson>(area, g);
                // Names count from 0, the shown texts from 1: M2L0 appears under "Module 3, lesson
                // 1".
                lesson->Name = "M" + std::to_string(g) + "L" + std::to_string(l);
                lesson->Flags = flags;
                (void)group.AddLesson(std::move(lesson));
            }
            ++g;
        }
        user.CurrentMode.SetupType = ceCourse;
        user.CurrentMode.SelectState(0, 0);
        user.CurrentMode.SetCurrentExercise(static_cast<tExerciseID>(area));
        kernel.current = area;
    }
    // A reference into the user's own progress, so a test can set the position before Open and
    // later see what the intro wrote.
    tCoursePair& Pair(int area = 9) { return user.CurrentMode.CurrentOrFirst()->Progress[static_cast<std::size_t>(area)]; }

    // The order matters: the kernel refers to the user, and the intro is built on the course and
    // the kernel, so each has to be declared after what it uses.
    LangTexts::ScopedLangTexts texts;
    tFileTutor course;
    tUserInfo user{2};
    FakeKernel kernel{user};
    tLessonIntro intro{course, kernel};
};

}  // namespace

TEST(LessonIntro, AModulePickWritesTheCourseStateAtOnce)
{
    Fixture f({3, 0, 2});
    f.Pair() = {0, 2};
    ASSERT_TRUE(f.intro.Open(&f.user));
    ASSERT_EQ(f.intro.Modules.size(), 2u);   // the empty module is not offered
    EXPECT_EQ(f.intro.Modules[1].second, 2);
    // ModuleItem counts the offered modules, not the groups: item 1 stands for group 2 here, since
    // group 1 is empty.
    EXPECT_EQ(f.intro.ModuleItem, 0);
    EXPECT_EQ(f.intro.TitleText, "M0L2");
    f.intro.SelectModuleItem(1);
    EXPECT_EQ(f.Pair().first, 2);
    EXPECT_EQ(f.Pair().second, 0);
    EXPECT_EQ(f.intro.TitleText, "M2L0");
    EXPECT_EQ(f.intro.HeaderText, "Module 3, lesson 1");
    f.intro.SelectModuleItem(0);   // back to the opening module: the opening lesson
    EXPECT_EQ(f.Pair().first, 0);
    EXPECT_EQ(f.Pair().second, 2);
    f.intro.SelectModuleItem(1);
    // Leaving for another course keeps the pick.
    EXPECT_FALSE(f.intro.Finish(kIntroChangeCourse));
    EXPECT_EQ(f.Pair().first, 2);
    // Neither Open nor the picks reach the logged kernel calls, and this way of finishing makes
    // none either, not even the init.
    EXPECT_TRUE(f.kernel.log.empty());
}

TEST(LessonIntro, OkAfterMovingSavesResetsStoresAndAppliesInThatOrder)
{
    Fixture f({3});
    ASSERT_TRUE(f.intro.Open(&f.user));
    int result = kIntroOk;
    EXPECT_TRUE(f.intro.CloseQuery(result));
    EXPECT_TRUE(f.intro.Finish(result));
    EXPECT_EQ(f.kernel.log, std::vector<std::string>{"init 9"});   // nothing moved, nothing stored

    f.kernel.log.clear();
    ASSERT_TRUE(f.intro.Open(&f.user));
    // Lessons are picked by an index from 0, so 2 is shown as lesson 3 of 3.
    f.intro.SelectLesson(2);
    EXPECT_EQ(f.intro.LessonNumberText, "Lesson 3 of 3:");
    EXPECT_EQ(f.Pair().second, 0) << "the track bar alone stores nothing";
    EXPECT_TRUE(f.intro.Finish(kIntroOk));
    // The pair was still 0/0 before Finish, so 0/2 in the last entry shows that the pick was
    // stored before it was applied.
    const std::vector<std::string> expected{"init 9", "save", "reset", "apply at 0/2"};
    EXPECT_EQ(f.kernel.log, expected);
}

TEST(LessonIntro, AnInstructionLessonStepsOnInsteadOfClosing)
{
    Fixture f({2, 0, 1}, 9, 1u << kLessonFlagInstruction);
    ASSERT_TRUE(f.intro.Open(&f.user));
    EXPECT_EQ(f.intro.OkCaption, "&Next >");
    const char* const shown[] = {"M0L1", "M2L0", "M2L0"};   // over the empty module; the last one stays
    for (const char* name : shown) {
        // Set anew for each pass, as CloseQuery takes the result by reference and may change it,
        // as the cancel below shows.
        int result = kIntroOk;
        EXPECT_FALSE(f.intro.CloseQuery(result));
        EXPECT_EQ(f.intro.TitleText, name);
    }
    // The module item has moved along with the lessons: item 1 is group 2.
    EXPECT_EQ(f.intro.ModuleItem, 1);
    int result = kIntroCancel;
    EXPECT_TRUE(f.intro.CloseQuery(result));
    EXPECT_EQ(result, kIntroChangeCourse);
    EXPECT_FALSE(f.intro.Finish(result));
}

TEST(LessonIntro, WhatALessonShowsByItsModuleAndArea)
{
    struct Case {
        int area;
        std::initializer_list<int> sizes;
        std::uint16_t flags;
        bool examples, staff, staffButton, play2, trackEnabled;
        int trackMax;
        const char* play1;
    };
    // TrackMax is the last lesson's index but at least 1: three lessons give 2, two give 1, and a
    // single one also gives 1, with the track disabled. Area 6 alone shows the second play button
    // and takes its first caption from the kernel instead of the "Play" text.
    const Case cases[] = {
        {9, {1}, 0, false, true, false, false, false, 1, "Play"},
        {4, {3}, 1, true, false, true, false, true, 2, "Play"},
        {6, {2}, 1, true, true, false, true, true, 1, "Listen"},
    };
    for (const Case& c : cases) {
        Fixture f(c.sizes, c.area, c.flags);
        ASSERT_TRUE(f.intro.Open(&f.user)) << c.area;
        EXPECT_EQ(f.intro.ExamplesShown, c.examples) << c.area;
        EXPECT_EQ(f.intro.StaffVisible, c.staff) << c.area;
        EXPECT_EQ(f.intro.ShowStaffButton, c.staffButton) << c.area;
        EXPECT_EQ(f.intro.Play2Visible, c.play2) << c.area;
        EXPECT_EQ(f.intro.TrackEnabled, c.trackEnabled) << c.area;
        EXPECT_EQ(f.intro.TrackMax, c.trackMax) << c.area;
        EXPECT_EQ(f.intro.Play1Caption, c.play1) << c.area;
        EXPECT_EQ(f.intro.OkCaption, "Start") << c.area;
    }
}

TEST(LessonIntro, TheShownLessonIsTheResolvedOneAndAnAreaWithoutLessonsIsAnError)
{
    Fixture f({0, 2});
    f.Pair() = {7, 5};   // a module beyond the list, a lesson beyond any module
    ASSERT_TRUE(f.intro.Open(&f.user));
    EXPECT_EQ(f.intro.Module(), 1);
    EXPECT_EQ(f.intro.Lesson(), 0);
    EXPECT_EQ(f.intro.TitleText, "M1L0");

    // Area 3 has no lessons. The failed Open must also drop the lesson of the successful one
    // before it, and CloseQuery must still allow closing, or the window could not be left.
    f.kernel.current = 3;
    EXPECT_FALSE(f.intro.Open(&f.user));
    EXPECT_EQ(f.intro.Error, "Error reading user tutor data");
    EXPECT_EQ(f.intro.CurrentLesson(), nullptr);
    int result = kIntroOk;
    EXPECT_TRUE(f.intro.CloseQuery(result));
}

TEST(LessonIntro, TheTextKeepsLinkCaptionsAndBreaksLines)
{
    Fixture f({1});
    // The \r\n must give one break, not two, and the address before the bracket moves to Links
    // while the caption stays in the text.
    f.course.GetGroupList(9).GetGroup(0)->GetLesson(0)->IntroText =
        "Listen.\r\nSee <link>https://example.org/x[the page]</link>\nthen go.";
    ASSERT_TRUE(f.intro.Open(&f.user));
    EXPECT_EQ(f.intro.DescriptionHtml, "Listen.<br>See <link>the page</link><br>then go.");
    ASSERT_EQ(f.intro.Links.size(), 1u);
    EXPECT_EQ(f.intro.Links[0].second, "https://example.org/x");
}

TEST(LessonIntro, TheWindowStaysOnTheScreen)
{
    struct Case {
        int screenLeft, screenWidth, windowWidth;
        int centred;
    };
    // Half the spare width is added to the screen's left edge: (1366 - 980) / 2 = 193, and 100 +
    // (1366 - 440) / 2 = 563. For 800 and 980 the sum would be -90, so it is held at 0.
    for (const Case k : {Case{0, 1366, 980, 193}, Case{0, 800, 980, 0}, Case{100, 1366, 440, 563}})
        EXPECT_EQ(LessonIntroLayout::CentredLeft(k.screenLeft, k.screenWidth, k.windowWidth), k.centred)
            << k.screenWidth << " " << k.windowWidth;
    // The furthest left edge allowed is 1366 - 980 = 386. For a width of 1400 that limit would be
    // -34, so the screen's left edge has to win over it, giving 0.
    struct Moved {
        int left, windowWidth;
        int kept;
    };
    // On a 1366-pixel screen: a move past either edge stops at it; a window wider than the screen keeps its left edge.
    for (const Moved k : {Moved{193, 980, 193}, Moved{-86, 980, 0}, Moved{1000, 980, 386}, Moved{-20, 1400, 0}})
        EXPECT_EQ(LessonIntroLayout::KeptLeft(k.left, k.windowWidth, 0, 1366), k.kept) << k.left;
}
