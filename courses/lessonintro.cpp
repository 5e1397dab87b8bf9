/*
 * Tracks which module and lesson the introduction window shows and fills the public fields that
 * the window displays. Open resolves the user's stored position and remembers it as the opening
 * pair; the Select methods then move m_module and m_lessonIndex, and ShowLesson rebuilds the shown
 * state from them. CloseQuery decides whether a close goes ahead, and Finish passes the outcome to
 * the exercise kernel. A module pick reaches the course state at once, while a lesson pick stays
 * in this object until Finish stores it.
 */
#include "courses/lessonintro.h"

#include <algorithm>

#include "core/coursestates.h"
#include "core/globaltexts.h"
#include "core/linklabel.h"
#include "setups/exsetups.h"
#include "courses/tutor.h"
#include "platform/format.h"
#include "platform/langtexts.h"

namespace {

constexpr int kTxtHeader = 4300;
constexpr int kTxtLessonOf = 4304;
constexpr int kTxtOk = 154;
constexpr int kTxtInstructionOk = 5112;
constexpr int kTxtPlay = 137;
constexpr int kTxtExampleDescription = 4380;
constexpr char kErrorText[] = "Error reading user tutor data";

// The search resumes after the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty, because an empty one matches at every
// position.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

// Looked up afresh on each call because m_area can change: ShowLesson sets it to the shown
// lesson's exercise type.
const tTutorGroupList& tLessonIntro::List() const { return m_course.GetGroupList(m_course.ListOfArea(m_area)); }

void tLessonIntro::ReadPosition()
{
    // These values stay when the user has no course state; a module of -1 means that there is no
    // position.
    m_module = -1;
    m_lessonIndex = 0;
    if (tCXCourseState* state = UserCourseState(m_user))
        m_course.ResolveLessonPosition(*state, m_area, m_module, m_lessonIndex);
}

bool tLessonIntro::Open(tUserInfo* user)
{
    m_user = user;
    m_area = m_kernel.CurrentExerciseNumber() & 0xFF;
    ReadPosition();
    // Finish compares against this pair to see whether the position moved, and SelectModuleItem
    // returns to its lesson when the opening module is picked again.
    m_openingModule = m_module;
    m_openingLesson = m_lessonIndex;
    Modules.clear();
    // Rows and module indexes differ once an empty module is skipped, so each row carries its
    // index. With module 1 of 0..2 empty, row 1 holds index 2, and CountNonEmptyBefore(2) gives 2
    // - 1 = 1, the same row.
    for (const auto& [text, group] : List().ListGroupNames(true))
        Modules.emplace_back(text, group->Number);
    ModuleItem = m_module >= 0 ? List().CountNonEmptyBefore(m_module) : -1;
    return ShowLesson();
}

bool tLessonIntro::ShowLesson()
{
    Error.clear();
    const tLessonGroup* module = List().GetGroup(m_module);
    m_lesson = module ? module->GetLesson(m_lessonIndex) : nullptr;
    HeaderText = SafeFormat(LangText(kTxtHeader), {m_module + 1, m_lessonIndex + 1});
    if (!m_lesson) {
        Error = kErrorText;
        return false;
    }
    const bool examples = m_lesson->HasFlag(kLessonFlagExamples);
    // The language loader already made "&Next >" of text 5112.
    OkCaption = InstructionLesson() ? LangText(kTxtInstructionOk) : LangText(kTxtOk);
    ExamplesShown = examples;
    const int count = module->Count();
    // Three lessons give the range 0..2; a single lesson gives 0..1 with the track bar disabled.
    TrackMax = count > 1 ? count - 1 : 1;
    TrackEnabled = count > 1;
    // From here on the area is the lesson's own, which the caption, the play buttons,
    // StorePosition and Finish rely on.
    m_area = m_lesson->GetExerciseType();
    const auto& names = GlobalTexts::Tables().ExerciseNames;
    Caption = m_course.Header.GetTitle() + " - " +
              (m_area >= 0 && m_area < static_cast<int>(names.size()) ? names[static_cast<std::size_t>(m_area)] : "");
    ExampleDescription = LangText(kTxtExampleDescription + m_area);
    tLinkLabelHandler links;
    std::string html = links.SetMarkupText(m_lesson->GetIntroText());
    // The pair "\r\n" must go first, otherwise replacing "\n" would leave a stray "\r" before the
    // break.
    DescriptionHtml = ReplaceAll(ReplaceAll(html, "\r\n", "<br>"), "\n", "<br>");
    Links.clear();
    for (std::size_t i = 0; i < links.Captions().size(); ++i)
        Links.emplace_back(links.Captions()[i], links.Targets()[i]);
    TitleText = m_lesson->GetName();
    LessonNumberText = SafeFormat(LangText(kTxtLessonOf), {m_lessonIndex + 1, count}) + ":";
    StaffVisible = m_area != 4;
    ShowStaffButton = m_area == 4;
    Play2Visible = m_area == 6;
    if (Play2Visible) {
        auto [first, second] = m_kernel.RhythmCorrectionPlayCaptions();
        Play1Caption = first;
        Play2Caption = second;
    } else {
        Play1Caption = LangText(kTxtPlay);
        Play2Caption = LangText(kTxtPlay) + " 2";
    }
    const tDatabaseExSetup* database = DataAxs::AsDatabaseExSetup(m_lesson->Setup.get());
    NewExampleVisible = database && database->QuestionSource != 0;
    return true;
}

void tLessonIntro::StorePosition(int module, int lesson)
{
    tCXCourseState* state = UserCourseState(m_user);
    // A negative module is refused here because the 16-bit cast below would turn -1 into 65535.
    if (!state || module < 0)
        return;
    const bool plan = m_course.GetGrouping() == 2;
    if (!plan)
        state->CurrentArea = static_cast<std::uint8_t>(m_area);
    state->SetPosition(static_cast<std::uint16_t>(module), static_cast<std::uint16_t>(lesson), plan);
}

void tLessonIntro::SelectModuleItem(int item)
{
    if (item < 0 || item >= static_cast<int>(Modules.size()))
        return;
    const int module = Modules[static_cast<std::size_t>(item)].second;
    if (module == m_module)
        return;
    ModuleItem = item;
    // After opening at module 2, lesson 5, picking module 3 stores lesson 0, and picking module 2
    // again stores lesson 5.
    StorePosition(module, module == m_openingModule ? m_openingLesson : 0);
    ReadPosition();
    ShowLesson();
}

void tLessonIntro::SelectLesson(int lesson)
{
    const tLessonGroup* module = List().GetGroup(m_module);
    if (!module || lesson == m_lessonIndex || lesson < 0 || lesson >= module->Count())
        return;
    m_lessonIndex = lesson;
    ShowLesson();
}

bool tLessonIntro::CloseQuery(int& result)
{
    if (result == kIntroChangeCourse || !m_lesson || !InstructionLesson())
        return true;
    if (result != kIntroOk) {
        result = kIntroChangeCourse;
        return true;
    }
    // Steps on, over empty modules; at the course's last lesson it stays.
    const tTutorGroupList& list = List();
    int module = m_module;
    int lesson = m_lessonIndex;
    const tLessonGroup* group = list.GetGroup(module);
    if (group && lesson + 1 < group->Count()) {
        ++lesson;
    } else {
        // When no later module holds a lesson, the position stays as it was, the same lesson is
        // shown again and the window remains open.
        for (int g = module + 1; g < list.Count(); ++g)
            if (list.GetGroup(g)->Count() > 0) {
                module = g;
                lesson = 0;
                break;
            }
    }
    if (module != m_module)
        ModuleItem = list.CountNonEmptyBefore(module);
    m_module = module;
    m_lessonIndex = lesson;
    ShowLesson();
    return false;
}

bool tLessonIntro::Finish(int result)
{
    if (result == kIntroChangeCourse)
        return false;
    m_kernel.InitExercise(m_area);
    // The comparison is with the opening pair, not the stored state, so a module that
    // SelectModuleItem already stored still counts as a move.
    if (m_module != m_openingModule || m_lessonIndex != m_openingLesson) {
        m_kernel.SavePendingResults();
        m_kernel.ResetCurrentExercise();
        StorePosition(m_module, m_lessonIndex);
        m_kernel.ApplyTutorLesson();
    }
    return true;
}

int LessonIntroLayout::CentredLeft(int screenLeft, int screenWidth, int windowWidth)
{
    return std::max(screenLeft, screenLeft + (screenWidth - windowWidth) / 2);
}

int LessonIntroLayout::KeptLeft(int left, int windowWidth, int screenLeft, int screenWidth)
{
    // The left limit is applied last and therefore wins: on a screen 0..1000, a 600 wide window at
    // 500 moves to 400, and a 1200 wide one to 0, not -200.
    return std::max(screenLeft, std::min(left, screenLeft + screenWidth - windowWidth));
}
