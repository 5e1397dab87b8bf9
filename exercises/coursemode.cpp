// The ways of working: the user's own setup, setup files and course mode
// with its lessons; and the checks when the main window closes.

#include <exception>
#include <filesystem>

#include "audio/midiplayer.h"
#include "core/datafolder.h"
#include "core/dialoghelpers.h"
#include "core/maintimer.h"
#include "core/settingsaccess.h"
#include "setups/exsetups.h"
#include "setups/usersetup.h"
#include "core/users.h"
#include "core/userstore.h"
#include "courses/standardcourse.h"
#include "courses/tutor.h"
#include "courses/tutorwindows.h"
#include "courses/songdb.h"
#include "exercises/kernel.h"
#include "exercises/programsettings_apply.h"
#include "exercises/selectionview.h"
#include "exercises/view.h"
#include "music/tonedata.h"
#include "platform/format.h"
#include "platform/langtexts.h"
#include "users/cloudsync.h"

namespace {

constexpr int kTxtSaveResults = 98;
constexpr int kTxtSaveSetup = 5019;
constexpr int kTxtErrorClosing = 9400;
constexpr int kTxtCourseNotLoaded = 5014;

// Null without a user list or without a current user; callers check for it.
tUserInfo* CurrentUser()
{
    tUserFileList* users = UserFileList();
    return users ? users->CurrentUser() : nullptr;
}

// Looks the action up by name at each call. The result can be null, so it is tested before use.
IViewAction* Ctl(std::string_view name) { return ExerciseViews::SelectionView().Control(name); }

void SetEn(std::string_view name, bool on)
{
    if (IViewAction* action = Ctl(name))
        action->SetEnabled(on);
}

int Ask(int text, int flags) { return DialogHelpers::ShowAppMessageBox(LangText(text), "", flags); }

void StopTimer(TMainTimer* timer)
{
    if (timer)
        timer->SetEnabled(false);
}

}  // namespace

// The current user's own setup, or null without a user. It is not held in m_ownedSetup, which is
// for setups loaded from a file or copied by SaveExerciseSetupAs.
tExerciseSetupV6* tTalKernel::UserSetup() const
{
    tUserInfo* user = CurrentUser();
    return user ? DataAxs::UserExerciseSetup(*user, m_songDatabase.get()) : nullptr;
}

// Returns whether the caller may go on. Nothing is asked when there are no edits or when the
// user's own setup is in use.
bool tTalKernel::ConfirmSaveExerciseSetup()
{
    if (!SetupEdited || DataAxs::IsCustomAutosaveFile(SetupFileName))
        return true;
    switch (Ask(kTxtSaveSetup, DialogHelpers::mbYesNoCancel | DialogHelpers::mbIconQuestion)) {
    case DialogHelpers::idYes:
        if (IViewAction* save = Ctl("Action_SaveExSetup"))
            save->Execute();
        return true;
    case DialogHelpers::idNo:
        // Clearing the flag keeps the next check from asking about the same edits again.
        SetupEdited = false;
        return true;
    default:
        // Cancel, or any answer other than Yes and No, stops the caller's action.
        return false;
    }
}

// Switches to a setup file, or to the user's own setup when given its reserved name. With force
// the question about unsaved edits is skipped and a file that fails to load is replaced by the
// user's own setup, so the result is then true. Without force a failed load returns false and
// leaves the current setup in use.
bool tTalKernel::LoadExerciseSetupFile(const std::string& fileName, bool force)
{
    if (!force && !ConfirmSaveExerciseSetup())
        return false;
    const bool own = DataAxs::IsCustomAutosaveFile(fileName);
    std::unique_ptr<tExerciseSetupV6> loadedSetup;
    bool loaded = true;
    if (!own) {
        // Loaded into a separate object, so that a failure does not touch the setup in use.
        loadedSetup = std::make_unique<tExerciseSetupV6>(m_songDatabase.get());
        loaded = loadedSetup->LoadFromFile(fileName, force);
    }
    // The old setup is freed only after the exercises dropped it (below):
    // the results question runs timers and posted events meanwhile.
    std::unique_ptr<tExerciseSetupV6> retired;
    if (loaded || force)
        retired = std::move(m_ownedSetup);
    if (loaded) {
        std::uint16_t found = 0;
        // Asked before the switch, because the results were earned with the old setup and the
        // reset below comes after it.
        if (FindExercisesWithResults(kAllExercises, found)
            && Ask(kTxtSaveResults, DialogHelpers::mbYesNo) == DialogHelpers::idYes)
            SaveExerciseResults(found, false, false);
        if (own) {
            // The user's own setup belongs to the user data, so m_ownedSetup stays empty in this
            // case.
            CurrentExSetup = UserSetup();
        } else {
            m_ownedSetup = std::move(loadedSetup);
            CurrentExSetup = m_ownedSetup.get();
        }
        SetupFileName = own ? std::string(DataAxs::kCustomAutosaveName) : fileName;
    } else if (force) {
        SetupFileName = std::string(DataAxs::kCustomAutosaveName);
        CurrentExSetup = UserSetup();
        loaded = true;
    }
    if (loaded) {
        UpdateMainCaption(DataAxs::GetSetupFileCaption(SetupFileName));
        if (tUserInfo* user = CurrentUser()) {
            // Tested again rather than taken from own: after a forced load that failed, own is
            // false although the user's own setup is now in use.
            const bool ownInUse = DataAxs::IsCustomAutosaveFile(SetupFileName);
            user->CurrentMode.SetupType = ownInUse ? ceCustomized : ceFile;
            if (!ownInUse)
                user->CurrentMode.SetupPath = SetupFileName;
        }
        // The exercises are reset and the current one gets its new setup before retired is freed,
        // since they may still point into the old one until then.
        m_exercises->ResetAllExercises(true);
        if (m_currentExercise)
            ApplyStoredSetup();
    }
    // Nothing refers to the old setup any more.
    retired.reset();
    return loaded;
}

// Hands the current exercise its part of the current setup, chosen by exercise number. Does
// nothing while either is absent.
void tTalKernel::ApplyStoredSetup()
{
    if (CurrentExSetup && m_currentExercise)
        m_currentExercise->SetExerciseSetup(CurrentExSetup->GetSetup(m_currentNumber));
}

// Takes all lessons away and closes the course. The exercises let go of their lessons first,
// because those come from the tutor that is cleared next.
void tTalKernel::ResetExerciseLessons()
{
    for (int n = 1; n <= 14; ++n)
        if (tExerciseBaseClass* exercise = m_exercises->GetExercise(n))
            exercise->SetTutorLesson(nullptr, false);
    Tutor().Clear();
    // Puts the user's tone data back if a course had replaced it. Clearing the flag keeps a second
    // call from overwriting later changes with the old copy.
    if (CourseToneDataActive && SavedUserToneData && ToneData()) {
        ToneData()->Assign(*SavedUserToneData);
        CourseToneDataActive = false;
    }
}

// Saves the current setup under a new name and goes on working with that file. If saving fails, a
// message appears and name, edited flag and caption stay as they were.
bool tTalKernel::SaveExerciseSetupAs(const std::string& fileName)
{
    if (!CurrentExSetup || !CurrentExSetup->SaveToFile(fileName)) {
        DialogHelpers::ShowInfoMessage("Error saving Exercise setup", "");
        return false;
    }
    // The path is kept in its macro form; it is also what goes into the user's SetupPath below.
    SetupFileName = DataAxs::CollapsePathMacros(fileName);
    SetupEdited = false;
    SetEn("Action_SaveExSetup", false);
    UpdateMainCaption(DataAxs::GetSetupFileCaption(SetupFileName));
    if (CurrentExSetup == UserSetup()) {
        // From now on the user's own setup stays as it is.
        auto copy = std::make_unique<tExerciseSetupV6>(m_songDatabase.get());
        copy->CopyFrom(*CurrentExSetup);
        // Held to the end of this block, so the previous setup outlives the loop that moves the
        // exercises over to the copy.
        std::unique_ptr<tExerciseSetupV6> retired = std::move(m_ownedSetup);
        m_ownedSetup = std::move(copy);
        CurrentExSetup = m_ownedSetup.get();
        // Exercises with a lesson are left alone, as are those that have no setup yet.
        for (int n = 1; n <= 14; ++n)
            if (tExerciseBaseClass* exercise = m_exercises->GetExercise(n); exercise && !exercise->Lesson() && exercise->Setup())
                exercise->SetExerciseSetup(CurrentExSetup->GetSetup(n));
    }
    if (tUserInfo* user = CurrentUser()) {
        user->CurrentMode.SetupType = ceFile;
        user->CurrentMode.SetupPath = SetupFileName;
    }
    return true;
}

// Closes the course in use and loads another, with the course's own tone definitions if it has
// them. A failed load or an exception is reported and gives false; the former lessons are gone by
// then, so the caller has to choose what follows.
bool tTalKernel::OpenTutorCourse(tFileTutor& course, const std::string& fileName)
{
    try {
        ResetExerciseLessons();
        if (course.LoadFromFile(fileName)) {
            if (course.HasOwnDefinitions() && ToneData() && SavedUserToneData) {
                // The user's tone data is copied aside only while no course data is in place;
                // otherwise the copy would hold a course's definitions and the user's would be
                // lost.
                if (!CourseToneDataActive)
                    SavedUserToneData->Assign(*ToneData());
                CourseToneDataActive = true;
                ToneData()->Assign(*course.OwnDefinitions);
            }
            return true;
        }
        DialogHelpers::ShowInfoMessage(LangText(kTxtCourseNotLoaded), DataAxs::ExpandPathMacros(fileName));
    } catch (const std::exception& error) {
        DialogHelpers::ShowInfoMessage(LangText(kTxtCourseNotLoaded), error.what());
    }
    return false;
}

// Opens the course stored with the user and, if it is absent or does not load, the standard course
// for the program language. Returns false when neither gives a course with content.
bool tTalKernel::OpenUserCourse(tUserInfo& user)
{
    tFileTutor& tutor = Tutor();
    const tCXCourseState* state = user.CurrentMode.CurrentOrFirst();
    const std::string file = state ? state->GetCourseFile() : std::string();
    bool opened = false;
    // Macros are expanded just for the existence check; the loader gets the stored form.
    if (!file.empty() && std::filesystem::exists(DataAxs::ExpandPathMacros(file)))
        opened = OpenTutorCourse(tutor, file);
    if (!opened) {
        std::string standard;
        if (TutorAxs::FindStandardCourse(standard, 0, LanguageName) && OpenTutorCourse(tutor, standard)) {
            opened = true;
            user.CurrentMode.SelectState(0, 0);
        }
    }
    // A course that loaded but is empty counts as not opened. The reset then also takes back any
    // tone data it brought along.
    opened = opened && !tutor.IsEmpty();
    if (!opened)
        ResetExerciseLessons();
    return opened;
}

// Enters or leaves course mode and then sets the setup actions to match. With skip nothing happens
// at all. Entering can be refused at the question about unsaved edits, and it falls back to
// leaving when no course opens.
void tTalKernel::SetCourseMode(bool enable, bool skip)
{
    if (skip)
        return;
    if (enable && !ConfirmSaveExerciseSetup())
        return;
    CourseMode = enable;
    tUserInfo* user = CurrentUser();
    if (enable) {
        if (user)
            user->CurrentMode.SetupType = ceCourse;
        const bool opened = user && OpenUserCourse(*user);
        if (opened) {
            std::uint16_t found = 0;
            if (FindExercisesWithResults(kAllExercises, found)
                && Ask(kTxtSaveResults, DialogHelpers::mbYesNo) == DialogHelpers::idYes)
                SaveExerciseResults(found, false, false);
            // The areas are updated before the reset, and this may already select another
            // exercise.
            UpdateAreaActions();
            m_exercises->ResetAllExercises(true);
        } else {
            // The nested call does the full way out, including the actions at the end, so this
            // call returns right after it.
            SetCourseMode(false, false);
            return;
        }
    } else {
        if (user)
            user->CurrentMode.SetupType = ceCustomized;
        const tExerciseView& view = ExerciseViews::MainView();
        // Stopped first, so that no automatic question, repeat or time limit fires while the
        // exercises are being reset.
        StopTimer(view.AutoNewQuestTimer);
        StopTimer(view.QuestionTimeLimitTimer);
        StopTimer(view.Timer_AutoRepeatQuestion);
        std::uint16_t found = 0;
        // Unlike on entering, results are saved here without a question.
        if (FindExercisesWithResults(kAllExercises, found))
            SaveExerciseResults(found, true, false);
        m_exercises->ResetAllExercises(true);
        // While the course editor action is checked the lessons stay, since the editor still works
        // on the loaded course.
        IViewAction* editor = Ctl("Action_TutorEdit");
        if (!editor || !editor->Checked())
            ResetExerciseLessons();
        // Forced, so no question can interrupt the way out and the user's own setup is in use
        // afterwards.
        LoadExerciseSetupFile(std::string(DataAxs::kCustomAutosaveName), true);
        UpdateExerciseControls();
        // Undoes the disabling done by UpdateAreaActions.
        for (int n = 1; n <= 14; ++n)
            if (IViewAction* action = ExerciseAction(n))
                action->SetEnabled(true);
    }
    // Setups can be loaded, saved and edited by hand only outside both course mode and the course
    // editor.
    const bool free = !CourseMode && !CourseEditorOpen;
    if (IViewAction* setup = Ctl("Action_ExSetup"))
        setup->SetVisible(free);
    SetEn("Action_LoadExSetup", free);
    SetEn("Action_SaveAsExSetup", free);
    SetEn("Action_SaveExSetup", free && (!CurrentExSetup || SetupEdited));
    SetEn("Action_ResetResults", m_currentExercise != nullptr);
    SetEn("Action_UsersStatistics", TeacherRights);
    SetEn("Action_Tutor_LessonInfo", CourseMode);
}

// Enables the exercise areas that have lessons, provided the course has grouping 1; with any other
// grouping all area actions are disabled. Returns false if the current area had no lessons and
// another was selected.
bool tTalKernel::UpdateAreaActions()
{
    tFileTutor& tutor = Tutor();
    for (int n = 1; n <= 14; ++n)
        if (IViewAction* action = ExerciseAction(n))
            action->SetEnabled(tutor.GetGrouping() == 1 && tutor.AreaHasLessons(n));
    if (tutor.GetGrouping() == 1 && m_currentNumber > 0) {
        IViewAction* current = ExerciseAction(m_currentNumber);
        if (current && !current->Enabled()) {
            // Finds the lowest area with lessons: with lessons in areas 4 and 9 it is 4. It stays
            // 0 if there are none.
            int first = 0;
            for (int n = 1; n <= 14 && first == 0; ++n)
                if (tutor.AreaHasLessons(n))
                    first = n;
            SelectExercise(first, false, true);
            return false;
        }
    }
    return true;
}

// Gives the current exercise the user's current lesson, changing the area first if the lesson
// belongs to another one. Without a lesson the exercise gets null, which takes its former lesson
// away.
void tTalKernel::ApplyTutorLesson()
{
    tTutorLesson* lesson = Tutor().GetCurrentLesson(CurrentUser(), m_currentNumber);
    const int area = lesson ? lesson->GetExerciseType() : 0;
    if (area >= 1 && area <= 14 && area != m_currentNumber)
        SelectExercise(area, false, false);
    // Read after the possible switch above, so this is the exercise of the lesson's area.
    if (m_currentExercise)
        m_currentExercise->SetTutorLesson(lesson, false);
    UpdateExerciseControls();
    UpdateLessonInfo();
}

// Shows the lesson's name, its number of questions and its place in the course. Outside course
// mode, or when no exercise, course file, course state or lesson is found, the labels are emptied
// and the main caption is left alone.
void tTalKernel::UpdateLessonInfo()
{
    const tSelectionView& sel = ExerciseViews::SelectionView();
    auto clear = [&sel] {
        for (IViewHintLabel* label : {sel.Label_LessonInfo1, sel.Label_LessonInfo2})
            if (label) {
                label->SetCaption("");
                label->SetHint("");
            }
    };
    tFileTutor& tutor = Tutor();
    tCXCourseState* state = UserCourseState(CurrentUser());
    if (!m_currentExercise || !CourseMode || tutor.GetFileName().empty() || !state) {
        clear();
        return;
    }
    try {
        int group = -1;
        int index = 0;
        // Both positions count from 0 and are shown from 1: group 0 with index 2 appears as group
        // 1, lesson 3.
        tutor.ResolveLessonPosition(*state, m_currentNumber, group, index);
        const tLessonGroup* lessons = tutor.GetGroupList(tutor.ListOfArea(m_currentNumber)).GetGroup(group);
        const tTutorLesson* lesson = lessons ? lessons->GetLesson(index) : nullptr;
        if (!lesson) {
            clear();
            return;
        }
        const std::string name = lesson->GetName();
        if (IViewHintLabel* label = sel.Label_LessonInfo1) {
            // The hint carries the full name, because the caption may be shortened to the label's
            // width.
            label->SetHint(name);
            const OSCommon::TextWidthFn width = [label](std::string_view text) { return label->TextWidth(std::string(text)); };
            label->SetCaption(DataAxs::ShortenTextToWidth("\"" + name + "\"", width, label->Width(), true));
        }
        if (IViewHintLabel* label = sel.Label_LessonInfo2) {
            const int required = m_currentExercise->LessonRequiredCount;
            const int extra = m_currentExercise->LessonExtraCount;
            // One required answer takes the singular sentence.
            const int oneOrMany = required == 1 ? (extra > 0 ? 9301 : 9300) : (extra > 0 ? 248 : 247);
            label->SetCaption(extra > 0 ? SafeFormat(LangText(oneOrMany), {required, extra})
                                        : SafeFormat(LangText(oneOrMany), {required}));
        }
        // The lesson was found through its group, so lessons is not null here.
        UpdateMainCaption(SafeFormat("%s - %s (%s)",
                                     {tutor.Header.Title, SafeFormat(LangText(4308), {group + 1, lessons->GetName()}),
                                      SafeFormat(LangText(4304), {index + 1, lessons->Count()})}));
    } catch (const std::exception&) {
        clear();
    }
}

// Handles the end of a completed lesson: saves the results, shows the score and moves on to the
// next lesson or the overview. Returns false if the lesson is not complete; playback is stopped
// even then.
bool tTalKernel::FinishTutorLesson()
{
    if (CXMidiPlayer)
        CXMidiPlayer->Stop();
    if (!m_currentExercise || !m_currentExercise->IsLessonComplete())
        return false;
    // Kept in locals, because ApplyTutorLesson may make another exercise the current one.
    tExerciseBaseClass* exercise = m_currentExercise;
    const int n = m_currentNumber;
    exercise->SetState(1);
    std::uint16_t found = 0;
    // One bit per exercise number: exercise 3 is 1 << 3 = 8, and 14 still fits into 16 bits.
    if (FindExercisesWithResults(static_cast<std::uint16_t>(1u << n), found))
        SaveExerciseResults(found, true, false);
    // The average score is read before ResetExercise, which follows in both branches.
    if (TutorDialogs::ShowEndOfLesson(exercise->AverageScore(), n)) {
        exercise->ResetExercise(true);
        ApplyTutorLesson();
        if (TutorDialogs::ShowIntro()) {
            // This is the exercise of the new lesson, possibly not the one that was just finished.
            if (m_currentExercise)
                m_currentExercise->SetState(2);
        } else {
            SelectExercise(0, true, true);
        }
    } else {
        exercise->ResetExercise(true);
        if (IViewAction* overview = ExerciseViews::MainView().Action_Overview)
            overview->Execute();
    }
    return true;
}

// Runs the checks and saves before the main window closes; false keeps the program open. The
// questions that can cancel come first, so a cancelled close leaves the stopwatch, the tone data
// and the user file alone.
bool tTalKernel::ConfirmProgramClose()
{
    // Each save is guarded on its own: one that fails is reported and the
    // others still run, and the close goes ahead.
    auto guarded = [](const auto& step) {
        try {
            step();
        } catch (const std::exception& error) {
            DialogHelpers::ShowInfoMessage(LangText(kTxtErrorClosing), error.what());
        } catch (...) {
            DialogHelpers::ShowInfoMessage(LangText(kTxtErrorClosing), "");
        }
    };
    try {
        std::uint16_t found = 0;
        if (!CourseEditorOpen && FindExercisesWithResults(kAllExercises, found)) {
            // In course mode the results are saved without asking.
            const int answer = CourseMode ? DialogHelpers::idYes
                                          : Ask(kTxtSaveResults, DialogHelpers::mbYesNoCancel | DialogHelpers::mbIconQuestion);
            if (answer == DialogHelpers::idYes) {
                guarded([&] { SaveExerciseResults(found, CourseMode, false); });
                // Reached even when the save failed, since guarded reports the error and returns.
                m_exercises->ResetAllExercises(true);
            } else if (answer != DialogHelpers::idNo) {
                // Cancel keeps the program open, while No closes it without saving the results.
                return false;
            }
        }
        if (!ConfirmSaveExerciseSetup())
            return false;
        if (TeacherFormsCreated && CourseEditorOpen && !TutorDialogs::CloseCourseEditor())
            return false;
        if (IViewSelectionHost* host = ExerciseViews::SelectionView().Host)
            host->StopStopwatchTimer();
        // Has to come before the chord definitions are saved below, so that a course's definitions
        // are not in place at that time.
        if (CourseToneDataActive && SavedUserToneData && ToneData()) {
            ToneData()->Assign(*SavedUserToneData);
            CourseToneDataActive = false;
        }
        guarded([] {
            // A user whose details were not loaded is not saved. A save that returns false is
            // reported like one that throws, but without details.
            if (tUserInfo* user = CurrentUser(); user && user->DetailsLoaded && !user->Save())
                DialogHelpers::ShowInfoMessage(LangText(kTxtErrorClosing), "");
        });
        // Runs after the user has been saved, so that the synchronization can take in the latest
        // state.
        guarded([this] {
            if (m_cloudSync)
                m_cloudSync->SyncBeforeExit();
        });
        guarded([this] { (void)KernelSettings::SaveChordDefinitions(*this, false); });
    } catch (const std::exception&) {
        // Closing never gets stuck on an internal error.
    }
    return true;
}
