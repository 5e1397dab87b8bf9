#include "courses/ui/coursewindows.h"

#include <QApplication>

#include "audio/midiplayer.h"
#include "audio/playerevents.h"
#include "core/users.h"
#include "core/userstore.h"
#include "courses/tutor.h"
#include "courses/ui/courseeditor.h"
#include "courses/ui/endlessondialog.h"
#include "exercises/exbase.h"
#include "exercises/kernel.h"
#include "exercises/intervalsam.h"
#include "exercises/questionlist.h"
#include "music/voicelists.h"
#include "platform/langtexts.h"

namespace {

// Null when there is no user list, so callers have to pass on a possibly missing user.
tUserInfo* CurrentUser()
{
    tUserFileList* users = UserFileList();
    return users ? users->CurrentUser() : nullptr;
}

constexpr int kRhythmCorrection = 6;

}  // namespace

// ---- tKernelLessonHost ----------------------------------------------------------

tKernelLessonHost::tKernelLessonHost(tTalKernel& kernel)
    : m_kernel(kernel), m_example(std::make_unique<tCXVoiceListEdit>(true, 0, false))
{
}

tKernelLessonHost::~tKernelLessonHost() = default;

int tKernelLessonHost::CurrentExerciseNumber() { return m_kernel.CurrentExerciseNumber(); }

void tKernelLessonHost::InitExercise(int area)
{
    if (tExerciseBaseClass* exercise = m_kernel.ExerciseList().GetExercise(area))
        exercise->InitExercise(false);
}

void tKernelLessonHost::SavePendingResults()
{
    // The search fills found, and only what it reported is handed on for saving. Nothing is saved
    // when it reports no results.
    std::uint16_t found = 0;
    if (m_kernel.FindExercisesWithResults(0x7FFE, found))
        m_kernel.SaveExerciseResults(found, m_kernel.CourseMode, false);
}

void tKernelLessonHost::ResetCurrentExercise()
{
    if (tExerciseBaseClass* exercise = m_kernel.CurrentExercise())
        exercise->ResetExercise(true);
}

void tKernelLessonHost::ApplyTutorLesson() { m_kernel.ApplyTutorLesson(); }

// Takes the captions from the exercise's own buttons, so the introduction shows the same wording.
// Without that exercise both come from text 137, the second with " 2" added to tell them apart.
std::pair<std::string, std::string> tKernelLessonHost::RhythmCorrectionPlayCaptions()
{
    if (tExerciseBaseClass* exercise = m_kernel.ExerciseList().GetExercise(kRhythmCorrection)) {
        const tExWinState& state = exercise->WinState();
        return {state.Buttons[2].Caption, state.Buttons[3].Caption};
    }
    return {LangText(137), LangText(137) + " 2"};
}

// Gives the exercise the lesson and returns the names of its items. The list stays empty for a
// missing exercise and for kinds that are neither a question list nor an interval comparison.
std::vector<std::string> tKernelLessonHost::Prepare(tTutorLesson& lesson, int area)
{
    std::vector<std::string> names;
    tExerciseBaseClass* exercise = m_kernel.ExerciseList().GetExercise(area);
    if (!exercise)
        return names;
    // The lesson goes in before the player is configured, so that the configuration runs on an
    // exercise that already has it.
    exercise->SetTutorLesson(&lesson, true);
    exercise->ConfigureMidiPlayer();
    if (const auto* list = dynamic_cast<const tExQuestionList*>(exercise))
        list->ListItemNames(names);
    else if (const auto* comparison = dynamic_cast<const tIntervalSam*>(exercise))
        for (int i = 1; i <= comparison->IntervalCount; ++i)   // the compared intervals, in order
            names.push_back(comparison->Intervals[static_cast<std::size_t>(i)].Name);
    return names;
}

// A negative item plays the exercise's own answer list; otherwise m_example is played as
// NewExample last prepared it. Only the sign of item counts here, so NewExample has to be called
// for the wanted item first.
void tKernelLessonHost::Play(int area, int item, int which)
{
    if (!CXMidiPlayer)
        return;
    // Stops earlier playback even if there turns out to be nothing new to play. The tag is set
    // before the start, so the new playback runs under the introduction's tag from its beginning.
    CXMidiPlayer->Stop();
    CXMidiPlayer->SetPlayTag(tTutorLessonIntro::kPlayTag);
    tExerciseBaseClass* exercise = m_kernel.ExerciseList().GetExercise(area);
    const tCXQuestionVoiceList* free = exercise ? exercise->AnswerList() : nullptr;
    if (item < 0 && !free)
        return;
    const tCXQuestionVoiceList& list = item >= 0 ? *m_example : *free;
    // For the answer list, which selects the one voice to be heard. With three voices and which =
    // 1, voices 0 and 2 are muted; with which = -1 the list stays empty and all sound.
    std::vector<int> muted;
    if (item < 0 && which >= 0)
        for (int v = 0; v < list.Count(); ++v)
            if (v != which)
                muted.push_back(v);
    CXMidiPlayer->ScheduleVoiceList(tStaffVoiceListView(list, muted), -1, -1);
    CXMidiPlayer->Start(true);
}

void tKernelLessonHost::Stop()
{
    if (CXMidiPlayer)
        CXMidiPlayer->Stop();
}

// The returned list is borrowed: it belongs to this host or to the exercise. For items from 0 up
// it is the same m_example object each time, so a later call reuses it.
tCXVoiceListBase* tKernelLessonHost::NewExample(int area, int item)
{
    tExerciseBaseClass* exercise = m_kernel.ExerciseList().GetExercise(area);
    if (!exercise)
        return nullptr;
    exercise->PrepareAnswerStaff(*m_example, item);
    if (item >= 0)
        return m_example.get();
    return exercise->AnswerList();
}

// ---- tCourseWindows ------------------------------------------------------------

tCourseWindows::tCourseWindows(tTalKernel& kernel, QWidget* parent, std::function<bool()> closeEditor)
    : m_host(kernel), m_intro(std::make_unique<tTutorLessonIntro>(Tutor(), m_host, &m_host, parent)),
      m_end(std::make_unique<tEndTutorLesson>(parent)), m_closeEditor(std::move(closeEditor))
{
}

tCourseWindows::~tCourseWindows()
{
    if (TutorDialogs::Windows() == this)
        TutorDialogs::SetWindows(nullptr);
}

bool tCourseWindows::ShowIntro() { return m_intro->ShowIntro(CurrentUser()); }

bool tCourseWindows::ShowEndOfLesson(int averageScore, int area)
{
    return m_end->ShowEndOfLesson(Tutor(), CurrentUser(), averageScore, area);
}

// Without a callback there is no editor to ask, which counts as closed.
bool tCourseWindows::CloseCourseEditor() { return m_closeEditor ? m_closeEditor() : true; }

void tCourseWindows::PlayerNotify(int value) { m_intro->PlayerNotify(value); }

// ---- CourseWindowsUi -----------------------------------------------------------

namespace {

// Not owned. It has to be set to null before the editor is destroyed, because closing dereferences
// it.
tTutorEditor* InstalledEditor = nullptr;

bool CloseInstalledEditor()
{
    // A missing or hidden editor counts as closed, so the question about saving can only come from
    // a visible one.
    return !InstalledEditor || !InstalledEditor->isVisible() || InstalledEditor->CloseCourseEditor();
}

// Stands for the windows until the kernel first needs them: the kernel does
// not exist yet when the program installs its windows.
class tLazyCourseWindows final : public ITutorWindows {
public:
    // When the windows can't be built, this answers true, whereas ShowEndOfLesson answers false.
    bool ShowIntro() override { return Windows() ? Windows()->ShowIntro() : true; }
    bool ShowEndOfLesson(int averageScore, int area) override
    {
        return Windows() ? Windows()->ShowEndOfLesson(averageScore, area) : false;
    }
    bool CloseCourseEditor() override { return CloseInstalledEditor(); }
    void PlayerNotify(int value)
    {
        // Uses the member directly instead of Windows(), so a player notification never creates
        // the dialogs.
        if (m_windows)
            m_windows->PlayerNotify(value);
    }

private:
    tCourseWindows* Windows()
    {
        if (!m_windows && TalKernel && qApp) {
            // Top-level dialogs, gone before the application object.
            m_windows = std::make_unique<tCourseWindows>(*TalKernel, nullptr, CloseInstalledEditor);
            // The owner is a static object that outlives the application object, so its own
            // destructor would delete the widgets too late.
            QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [this] { m_windows.reset(); });
        }
        return m_windows.get();
    }

    std::unique_ptr<tCourseWindows> m_windows;
};

tLazyCourseWindows& Lazy()
{
    // Created on first use and shared, so player notifications reach the same windows that Install
    // registered.
    static tLazyCourseWindows windows;
    return windows;
}

}  // namespace

void CourseWindowsUi::Install() { TutorDialogs::SetWindows(&Lazy()); }

void CourseWindowsUi::SetCourseEditor(tTutorEditor* editor) { InstalledEditor = editor; }

void CourseWindowsUi::LessonIntroPlayerNotify(int value) { Lazy().PlayerNotify(value); }
