/*
 * Checks what is offered to a student after a lesson: go on, repeat or go back, with the captions,
 * hints and advice that belong to each. At sets the student's place, Prepare works out the verdict
 * from the score and the lesson's two levels, and Apply moves the place by the selection.
 * Selections are 1 for the next lesson, 0 for a repeat and -1 for going back. Prepare has to run
 * first, since Apply uses the same rules object.
 */
#include "courses/endlesson.h"

#include <gtest/gtest.h>

#include "core/coursestates.h"
#include "core/users.h"
#include "courses/tutor.h"
#include "platform/langtexts.h"

namespace {

// Area 9 by area: module 0 with three lessons (upgrade 80, pass 50; lesson 2
// goes back to goTo), an empty module 1, module 2 with one lesson; or, with
// lastModuleEmpty, module 2 empty too.
struct Fixture {
    explicit Fixture(int goTo = -1, bool lastModuleEmpty = false)
    {
        // Short patterns in place of the real wording keep the expected strings readable and show
        // which value fills which placeholder.
        SetLangText(4324, "%s %s lesson %d");
        SetLangText(4322, "Course done");
        SetLangText(4312, "done advice");
        SetLangText(4314, "go on advice");
        SetLangText(4320, "back %s %d %s");
        SetLangText(4321, "end");
        SetLangText(4316, "back advice %s");
        SetLangText(4318, "repeat advice %s");
        SetLangText(4326, "Back to %d");
        SetLangText(4328, "Repeat %d");
        SetLangText(4330, "Lesson %d");
        SetLangText(4331, "Next module");
        course.Header.Grouping = course.Groups.Grouping = 1;
        tTutorGroupList& list = course.GetGroupList(9);
        // The empty module in the middle makes the search for the next lesson pass over it, from
        // module 0 to module 2.
        const int sizes[] = {3, 0, lastModuleEmpty ? 0 : 1};
        for (int g = 0; g < 3; ++g) {
            tLessonGroup& group = list.Add(std::make_unique<tLessonGroup>("M" + std::to_string(g), g, 9));
            for (int l = 0; l < sizes[g]; ++l) {
                auto lesson = std::make_unique<tTutorLesson>(9, g);
                lesson->Name = "M" + std::to_string(g) + "L" + std::to_string(l);
                // PassScore is the level for going on and GradingScale the level below which the
                // student goes back: 80 goes on, 79 and 50 repeat, 49 goes back.
                lesson->PassScore = 80;
                lesson->GradingScale = 50;
                // Just module 0 has a third lesson, so goTo affects that one lesson; -1 sets no
                // target.
                lesson->GotoLesson = static_cast<std::int16_t>(l == 2 ? goTo : -1);
                (void)group.AddLesson(std::move(lesson));
            }
        }
        user.CurrentMode.SetupType = ceCourse;
        user.CurrentMode.SelectState(0, 0);
        user.CurrentMode.SetCurrentExercise(ex9MeloDict);
    }
    tCXCourseState& State() { return *user.CurrentMode.CurrentOrFirst(); }
    // Progress is kept for each area as module and lesson, both zero-based, whereas the captions
    // count lessons from 1.
    void At(int module, int lesson) { State().Progress[9] = {static_cast<std::uint16_t>(module), static_cast<std::uint16_t>(lesson)}; }

    LangTexts::ScopedLangTexts texts;
    tFileTutor course;
    tUserInfo user{4};
};

}  // namespace

TEST(EndLesson, VerdictTable)
{
    struct Case {
        const char* name;
        int module, lesson, score;
        int selected;
        bool nextVisible, nextEnabled, previousVisible;
        const char* header;
        const char* advice;
        const char* nextCaption;
        int movedModule, movedLesson;   // the state after applying the selection
    };
    // Below the pass level the next button is shown but disabled; from 50 to 79 it works although
    // repeat is selected. Going back needs an earlier lesson in the module, so a score of 10 at
    // the first lesson means a repeat. At the last lesson even 100 selects repeat, as nothing
    // follows.
    const Case cases[] = {
        {"upgrade in the module", 0, 1, 80, 1, true, true, true, "GRADE 80% lesson 2", "go on advice", "Lesson 3", 0, 2},
        {"upgrade at module end: next module with a lesson", 0, 2, 95, 1, true, true, true, "GRADE 95% lesson 3",
         "go on advice", "Next module", 2, 0},
        {"upgrade at the last lesson", 2, 0, 100, 0, false, false, false, "Course done", "done advice", "", 2, 0},
        {"between pass and upgrade repeats", 0, 1, 79, 0, true, true, true, "GRADE 79% lesson 2", "repeat advice 80%",
         "Lesson 3", 0, 1},
        {"exactly the pass level passes", 0, 1, 50, 0, true, true, true, "GRADE 50% lesson 2", "repeat advice 80%",
         "Lesson 3", 0, 1},
        {"below pass goes back", 0, 2, 49, -1, true, false, true, "back 49% 3 end", "back advice 80%", "Next module", 0, 1},
        {"below pass at the first lesson repeats", 0, 0, 10, 0, true, false, false, "GRADE 10% lesson 1",
         "repeat advice 80%", "Lesson 2", 0, 0},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.At(c.module, c.lesson);
        tEndLessonRules rules;
        ASSERT_TRUE(rules.Prepare(f.course, &f.user, c.score, 9)) << c.name;
        EXPECT_EQ(rules.Selected, c.selected) << c.name;
        EXPECT_EQ(rules.Next.Visible, c.nextVisible) << c.name;
        EXPECT_EQ(rules.Next.Enabled, c.nextEnabled) << c.name;
        EXPECT_EQ(rules.Previous.Visible, c.previousVisible) << c.name;
        EXPECT_EQ(rules.Previous.Enabled, c.previousVisible) << c.name;
        // The grade text comes from the language tables; only its place is checked.
        std::string header = rules.Header;
        // rfind with position 0 tests for a prefix. The grade, up to the first blank, is replaced
        // by GRADE, while the "back" and "Course done" headers are compared whole.
        if (const auto space = header.find(' '); std::string(c.header).rfind("GRADE", 0) == 0 && space != std::string::npos)
            header = "GRADE" + header.substr(space);
        EXPECT_EQ(header, c.header) << c.name;
        EXPECT_EQ(rules.Advice, c.advice) << c.name;
        EXPECT_EQ(rules.Next.Caption, c.nextCaption) << c.name;
        EXPECT_EQ(rules.Repeat.Caption, "Repeat " + std::to_string(c.lesson + 1)) << c.name;
        // A repeat leaves the progress where At put it; the other selections must lead to
        // movedModule and movedLesson.
        rules.Apply(f.course, &f.user, rules.Selected);
        EXPECT_EQ(f.State().Progress[9].first, c.movedModule) << c.name;
        EXPECT_EQ(f.State().Progress[9].second, c.movedLesson) << c.name;
    }
}

TEST(EndLesson, HintsNameTheLessonsAndAGoBackTargetOutsideTheModuleMeansTheLessonBefore)
{
    // Module 0 has lessons 0 to 2, so 7 is outside it and is treated like -1: from lesson 2 the
    // target is lesson 1. A target of 0 is used as it is and shown as "Back to 1".
    for (const int goTo : {0, 7, -1}) {
        Fixture f(goTo);
        f.At(0, 2);
        tEndLessonRules rules;
        ASSERT_TRUE(rules.Prepare(f.course, &f.user, 20, 9));
        const int target = goTo == 0 ? 0 : 1;
        EXPECT_EQ(rules.Target, target) << goTo;
        EXPECT_EQ(rules.Previous.Caption, "Back to " + std::to_string(target + 1)) << goTo;
        EXPECT_EQ(rules.Previous.Hint, "M0L" + std::to_string(target)) << goTo;
        EXPECT_EQ(rules.Repeat.Hint, "M0L2");
        EXPECT_EQ(rules.Next.Hint, "M2") << "the next module holding a lesson";
        EXPECT_EQ(rules.FirstFocus(), -1);
        // Exit applies the selection too: the caller applies whatever is selected.
        EXPECT_TRUE(rules.Apply(f.course, &f.user, -1));
        EXPECT_EQ(f.State().Progress[9].second, target) << goTo;
    }
}

TEST(EndLesson, NoLaterModuleWithALessonIsTheEndOfTheCourse)
{
    // Both later modules are empty, so 90 is enough to go on but there is no lesson to go to.
    Fixture f(-1, true);
    f.At(0, 2);
    tEndLessonRules rules;
    ASSERT_TRUE(rules.Prepare(f.course, &f.user, 90, 9));
    EXPECT_TRUE(rules.LastInCourse);
    EXPECT_FALSE(rules.Next.Visible);
    EXPECT_EQ(rules.Selected, 0);
    EXPECT_EQ(rules.Header, "Course done");
}

TEST(EndLesson, AnAreaWithoutLessonsSelectsRepeatAndMovesNothing)
{
    Fixture f;
    tEndLessonRules rules;
    // The fixture fills area 9, so area 4 has no lesson to judge.
    EXPECT_FALSE(rules.Prepare(f.course, &f.user, 90, 4));
    EXPECT_EQ(rules.Selected, 0);
    EXPECT_FALSE(rules.Next.Visible);
    EXPECT_FALSE(rules.Previous.Visible);
    // Going on is asked for here, but without a lesson there is nothing to move to, and Apply
    // reports that with false.
    EXPECT_FALSE(rules.Apply(f.course, &f.user, 1));
    // Area 9 does have lessons, so it is the null user alone that makes Prepare fail.
    EXPECT_FALSE(rules.Prepare(f.course, nullptr, 90, 9));
}
