/*
 * Decides what a student is offered after finishing a course lesson and carries out the answer.
 * Prepare finds the student's position, compares the score with the lesson's two thresholds and
 * fills in the three choices, the proposed one and the texts. Apply and FirstFocus depend on what
 * Prepare left in the fields, so it has to run first. Apply then moves the position kept in the
 * user's course state.
 */
#include "courses/endlesson.h"

#include "core/coursestates.h"
#include "core/globaltexts.h"
#include "courses/tutor.h"
#include "platform/format.h"
#include "platform/langtexts.h"

namespace {

constexpr int kTxtHeader = 4324;
constexpr int kTxtCourseDoneHeader = 4322;
constexpr int kTxtCourseDone = 4312;
constexpr int kTxtGoOn = 4314;
constexpr int kTxtBackHeader = 4320;
constexpr int kTxtBackHeaderEnd = 4321;
constexpr int kTxtBack = 4316;
constexpr int kTxtRepeat = 4318;
constexpr int kTxtPrevious = 4326;
constexpr int kTxtRepeatChoice = 4328;
constexpr int kTxtNextLesson = 4330;
constexpr int kTxtNextModule = 4331;

std::string Percent(int value) { return std::to_string(value) + "%"; }

// Empty modules do not count, so a lesson followed only by empty modules is the last of the
// course. AdvanceUserLesson steps over them in the same way.
bool LaterModuleHasLesson(const tTutorGroupList& list, int module)
{
    for (int g = module + 1; g < list.Count(); ++g)
        if (list.GetGroup(g)->Count() > 0)
            return true;
    return false;
}

}  // namespace

bool tEndLessonRules::Prepare(tFileTutor& course, tUserInfo* user, int score, int area)
{
    *this = tEndLessonRules{};
    tCXCourseState* state = UserCourseState(user);
    if (!state)
        return false;
    // Leaves Module at -1 when the area holds no lesson, which the null check below and Apply both
    // catch.
    course.ResolveLessonPosition(*state, area, Module, Lesson);
    const tTutorGroupList& list = course.GetGroupList(course.ListOfArea(area));
    const tLessonGroup* module = list.GetGroup(Module);
    const tTutorLesson* lesson = module ? module->GetLesson(Lesson) : nullptr;
    if (!lesson) {
        Next.Visible = Next.Enabled = Previous.Visible = Previous.Enabled = false;
        return false;
    }
    const int count = module->Count();
    LastInModule = Lesson >= count - 1;
    LastInCourse = LastInModule && !LaterModuleHasLesson(list, Module);
    First = Lesson <= 0;
    // Two separate limits: PassScore decides whether going on is proposed, GradingScale whether it
    // is allowed. With limits of 90 and 70, a score of 80 enables Next but proposes Repeat; 60
    // proposes going back, unless this is the first lesson.
    UpgradeMet = score >= lesson->PassScore;
    PassMet = score >= lesson->GradingScale;

    Next.Visible = !LastInCourse;
    Next.Enabled = !LastInCourse && PassMet;
    if (Next.Visible && LastInModule) {
        Next.Caption = LangText(kTxtNextModule);
        for (int g = Module + 1; g < list.Count() && Next.Hint.empty(); ++g)
            if (list.GetGroup(g)->Count() > 0)
                Next.Hint = list.GetGroup(g)->GetName();
    } else if (Next.Visible) {
        // Lesson is zero-based, so the following lesson's displayed number is Lesson + 2.
        Next.Caption = SafeFormat(LangText(kTxtNextLesson), {Lesson + 2});
        Next.Hint = module->GetLesson(Lesson + 1)->GetName();
    }
    Repeat.Caption = SafeFormat(LangText(kTxtRepeatChoice), {Lesson + 1});
    Repeat.Hint = lesson->GetName();
    Previous.Visible = Previous.Enabled = !First;
    // A go-to outside the module falls back to the lesson before. In lesson 3 a go-to of 1 gives
    // 1, and -1 gives 2. In the first lesson the fallback is -1, which Apply refuses.
    Target = lesson->GotoLesson >= 0 && lesson->GotoLesson < count ? lesson->GotoLesson : Lesson - 1;
    if (!First) {
        Previous.Caption = SafeFormat(LangText(kTxtPrevious), {Target + 1});
        Previous.Hint = module->GetLesson(Target)->GetName();
    }

    const std::string grade = GlobalTexts::ScoreToGradeText(score, lesson->GradingScale);
    Header = SafeFormat(LangText(kTxtHeader), {grade, Percent(score), Lesson + 1});
    if (UpgradeMet && LastInCourse) {
        Selected = 0;
        Header = LangText(kTxtCourseDoneHeader);
        Advice = LangText(kTxtCourseDone);
    } else if (UpgradeMet) {
        Selected = 1;
        Advice = LangText(kTxtGoOn);
    } else if (!PassMet && !First) {
        Selected = -1;
        Header = SafeFormat(LangText(kTxtBackHeader), {Percent(score), Lesson + 1, LangText(kTxtBackHeaderEnd)});
        Advice = SafeFormat(LangText(kTxtBack), {Percent(lesson->PassScore)});
    } else {
        Selected = 0;
        Advice = SafeFormat(LangText(kTxtRepeat), {Percent(lesson->PassScore)});
    }
    return true;
}

// Only the sign of chosen counts. The result is false for a repeat, as the position then stays
// where it is.
bool tEndLessonRules::Apply(tFileTutor& course, tUserInfo* user, int chosen) const
{
    if (Module < 0)
        return false;
    if (chosen > 0)
        return course.AdvanceUserLesson(user);
    if (chosen < 0)
        return Target >= 0 && course.MoveUserLessonBack(user, Target);
    return false;
}

// A proposed choice that is hidden or disabled cannot take the focus, so Continue (2) gets it
// instead.
int tEndLessonRules::FirstFocus() const
{
    if (Selected == 1 && Next.Visible && Next.Enabled)
        return 1;
    if (Selected == 0)
        return 0;
    if (Selected == -1 && Previous.Visible && Previous.Enabled)
        return -1;
    return 2;
}
