// Selecting an exercise or the home screen, and putting the exercise's
// options on the main window's controls.

#include "exercises/selection.h"

#include <array>
#include <initializer_list>

#include "audio/audiooutput.h"
#include "audio/midiplayer.h"
#include "core/datafolder.h"
#include "core/dialoghelpers.h"
#include "core/exerciseid.h"
#include "core/globaltexts.h"
#include "core/maintimer.h"
#include "core/programsettings.h"
#include "setups/exsetups.h"
#include "core/users.h"
#include "core/userstore.h"
#include "courses/tutor.h"
#include "courses/tutorwindows.h"
#include "exercises/kernel.h"
#include "exercises/selectionview.h"
#include "exercises/settingsbytes.h"
#include "exercises/view.h"
#include "instruments/manager.h"
#include "music/voicelists.h"
#include "platform/format.h"
#include "platform/langtexts.h"

namespace {

// Builds a bit mask in which bit n stands for exercise n and bit 0 for the home screen: Set({4,
// 5}) is 16 + 32 = 48. Numbers must stay within 0 to 15, because the cast to 16 bits drops higher
// ones.
constexpr std::uint16_t Set(std::initializer_list<int> numbers)
{
    std::uint16_t set = 0;
    for (int n : numbers)
        set = static_cast<std::uint16_t>(set | 1u << n);
    return set;
}
constexpr std::uint16_t kExercises = 0x7FFE;

// ApplySelectionControls tests this by exclusion: a row that is not En sets visibility and a row
// that is not Vis sets the enabled state, so VisEn passes both tests.
enum class Prop { Vis, En, VisEn };

// The exercise-dependent controls whose state is a set of exercise numbers.
struct ControlRow {
    const char* name;
    Prop prop;
    // Bit n is the state for selection n. A clear bit switches the property off; it does not leave
    // it alone.
    std::uint16_t on;
};

// A control has two rows when its visible and enabled sets differ: Menub_RecordWithMetronome is
// visible for 0, 4 and 5 but enabled for 4 and 5, so the home screen shows it greyed. A set of 0
// keeps the property off for each selection. The array size must match the number of rows, since a
// spare entry would have a null name that cannot become a string_view.
const std::array<ControlRow, 26> kControlRows{{
    {"Menub_ReplayQuestion", Prop::En, Set({1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 14})},
    {"Menub_RecordWithMetronome", Prop::Vis, Set({0, 4, 5})},
    {"Menub_RecordWithMetronome", Prop::En, Set({4, 5})},
    {"Menub_PlayWithmetronome", Prop::Vis, Set({0, 4, 5, 6, 9, 11, 13, 14})},
    {"Menub_PlayWithmetronome", Prop::En, Set({4, 5, 6, 9, 11, 13, 14})},
    {"Menub_EvaluateNoteLength", Prop::Vis, Set({4, 5, 11})},
    {"Menub_AutoShowRhythm", Prop::Vis, Set({0, 4, 14})},
    {"Menub_AutoShowRhythm", Prop::En, Set({4, 14})},
    {"Menub_NoteIdentification", Prop::Vis, Set({1, 2, 7, 8, 9, 10, 13, 14})},
    {"Menub_NoteIDRelative", Prop::Vis, Set({1, 2, 7, 8, 10})},
    {"Menub_Autoanswer", Prop::VisEn, Set({1, 2, 7, 8, 9, 10, 12})},
    {"Menub_Tonenaming", Prop::Vis, Set({1, 2, 3, 7, 8, 9, 10, 12, 13, 14})},
    {"Menub_NoteArticulation", Prop::Vis, Set({1, 2, 3, 7, 8, 9, 10, 12, 13, 14})},
    {"Menub_PlayToneOnClick", Prop::Vis, Set({1, 2, 3, 7, 8, 9, 10, 12})},
    {"Menub_ShowKeySignature", Prop::Vis, 0},
    {"Menub_Showkeyname", Prop::Vis, 0},
    {"Menub_ShowFirstTone", Prop::Vis, Set({1, 2, 7, 8, 9, 10, 12})},
    {"Menub_ShowClaps", Prop::Vis, Set({4, 5})},
    {"Menub_ShowPitchCurve", Prop::Vis, Set({13, 14})},
    {"Menub_PlayFirstTone", Prop::Vis, Set({13})},
    {"Menu_AddInterval", Prop::En, Set({1, 2, 7, 8, 9})},
    {"Action_Clef_Text", Prop::En, 0},
    // The rhythm areas (4, 5, 6, 11) have no tonic to play and no guitar to set up.
    {"Menu_PlayTonic", Prop::Vis, Set({0, 1, 2, 3, 7, 8, 9, 10, 12, 13, 14})},
    {"Menub_Guitar_Lefthanded", Prop::Vis, Set({0, 1, 2, 3, 7, 8, 9, 10, 12, 13, 14})},
    {"Menub_Guitar_ShowDots", Prop::Vis, Set({0, 1, 2, 3, 7, 8, 9, 10, 12, 13, 14})},
    {"Menub_GuitarTunings", Prop::Vis, Set({0, 1, 2, 3, 7, 8, 9, 10, 12, 13, 14})},
}};

// Exercises 4, 5, 6, 10 and 11 and the home screen are left out, so ApplySelectionControls hides
// and disables the clef entries there.
constexpr std::uint16_t kClefExercises = Set({1, 2, 3, 7, 8, 9, 12, 13, 14});
constexpr std::array<const char*, 6> kClefActions{"Action_Clef_Double", "Action_Clef_Single", "Action_Clef_G",
                                                   "Action_Clef_G8vb",   "Action_Clef_F",      "Action_Clef_C"};

// The range test comes before the shift, so a negative number or one above 15 gives false instead
// of an undefined shift. In(Set({4, 5}), 5) shifts 48 right by 5, which leaves 1.
bool In(std::uint16_t set, int n) { return n >= 0 && n < 16 && (set >> n) & 1u; }

// Looks the control up again on each call, so a view set later is used at once. The result is null
// for a name that is not registered, and callers have to test it.
IViewAction* Ctl(std::string_view name) { return ExerciseViews::SelectionView().Control(name); }

// A control missing from the view is skipped, which lets the same selection code run with a
// partial view or none.
void SetVis(std::string_view name, bool on)
{
    if (IViewAction* action = Ctl(name))
        action->SetVisible(on);
}

void SetEn(std::string_view name, bool on)
{
    if (IViewAction* action = Ctl(name))
        action->SetEnabled(on);
}

// Reads back the state the control has now, so it must be asked after the SetVis calls it depends
// on. A missing control counts as not visible.
bool IsVisible(std::string_view name)
{
    IViewAction* action = Ctl(name);
    return action && action->Visible();
}

// Without windows (a kernel run headless) the selection switches nothing outside the kernel.
class tWindowlessHost final : public IViewSelectionHost {
public:
    void SetSelectionInProgress(bool) override {}
    void NotifyAnswerTimeUp(int) override {}
    void SetupAnswerManagers() override {}
    void RefreshTrainingModes() override {}
    void HomeScreenResize() override {}
    void UpdateNextAssignment() override {}
    void LayoutStatusPanel(int) override {}
    void ShowToolWindow(int, bool) override {}
    void UpdateClefMenu(int) override {}
    void ShowNoteInputTools(bool) override {}
    std::string ApplicationTitle() const override { return "Cantorix"; }
    void SetMainCaption(const std::string&) override {}
    void SetStaffZoom(int) override {}
    void SetPlayToneOnClick(bool) override {}
    void SetShowFirstTone(bool) override {}
    void SetShowClaps(bool) override {}
    void SetShowPitchCurve(bool) override {}
    void SetPlayFirstTone(bool) override {}
    void SetAutoAnswer(int) override {}
    void SetEvaluateNoteLength(bool) override {}
    void SetToneNamingChoice(int) override {}
    void SetReplayQuestionLimit(int) override {}
    void SetAutoNewQuestion(bool, int) override {}
    void SetAutoNewQuestionDelay(int) override {}
    void SetAutoReplayQuestion(bool) override {}
    void SetAutoReplayDelay(int) override {}
    void SetAnswerTimeLimit(int) override {}
    void SetNoteArticulation(int) override {}
    void ApplyMidiInputState() override {}
    void SetWindowControls(std::uint32_t) override {}
    void SetTempoPosition(int) override {}
    void SetTempoEdit(bool, std::uint32_t) override {}
    void ShowTip(int) override {}
    // With tips off, SelectExercise never gets as far as ShowTip on this host.
    bool TipsEnabled() const override { return false; }
    void StopStopwatchTimer() override {}
    void ShowPlainMessage(const std::string&) override {}
};

// Gives callers a host in every case, so they can call it without a null test. The view's Host is
// read on each call and the silent one takes over whenever it is null.
IViewSelectionHost& Host()
{
    static tWindowlessHost silent;
    IViewSelectionHost* host = ExerciseViews::SelectionView().Host;
    return host ? *host : silent;
}

tUserInfo* CurrentUser()
{
    tUserFileList* users = UserFileList();
    return users ? users->CurrentUser() : nullptr;
}

// Without a user the setup counts as customized, so entering an exercise from the home screen uses
// the autosave name and not a user's file or course.
tExSetupType SetupKind()
{
    tUserInfo* user = CurrentUser();
    return user ? user->CurrentMode.SetupType : ceCustomized;
}

// Does nothing without a user; SetupKind then keeps answering ceCustomized.
void SetSetupKind(tExSetupType kind)
{
    if (tUserInfo* user = CurrentUser())
        user->CurrentMode.SetupType = kind;
}

std::uint8_t SettingsByte(std::size_t offset) { return ProgramSettingsRec.Byte(offset); }

// Timers may be absent from the view, so a null pointer is accepted.
void StopTimer(TMainTimer* timer)
{
    if (timer)
        timer->SetEnabled(false);
}

// The selection's busy count, cleared however the selection ends.
class BusyScope {
public:
    // Holds references to the kernel's own counter and flag, so both must outlive the scope.
    // Copying is ruled out because a second destructor would count down twice.
    BusyScope(std::int32_t& depth, bool& busy) : m_depth(depth), m_busy(busy)
    {
        ++m_depth;
        m_busy = true;
    }
    ~BusyScope()
    {
        --m_depth;
        // The flag follows the depth because SelectExercise can call itself: the depth goes 1, 2,
        // 1, and the end of the inner call leaves the flag set until the outer one ends as well.
        m_busy = m_depth > 0;
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    std::int32_t& m_depth;
    bool& m_busy;
};

}  // namespace

// Groups 1 to 3 index the stored layout bytes from kPsStaffLayoutModes, less one: exercise 13 is
// in group 2 and uses the byte at offset + 1. The result 0 means no stored layout, as for the home
// screen and exercises 4, 5, 6 and 11; callers must test for it before subtracting.
int StaffLayoutGroup(int exercise)
{
    if (In(Set({1, 2, 3, 7, 8, 12}), exercise))
        return 1;
    if (In(Set({9, 13, 14}), exercise))
        return 2;
    return exercise == 10 ? 3 : 0;
}

// Returns null for an unknown name instead of adding an entry, so a lookup leaves the map as it
// was.
IViewAction* tSelectionView::Control(std::string_view name) const
{
    auto it = Controls.find(name);
    return it == Controls.end() ? nullptr : it->second;
}

namespace ExerciseViews {

namespace {
tSelectionView* g_selectionView = nullptr;
}

// Callers get a valid reference even before a view is set; the shared fallback object then stands
// in for it.
tSelectionView& SelectionView()
{
    static tSelectionView empty;
    return g_selectionView ? *g_selectionView : empty;
}

// Keeps the bare pointer without owning it. The view has to live until another one, or null, is
// set here; null brings back the fallback.
void SetSelectionView(tSelectionView* view) { g_selectionView = view; }

}  // namespace ExerciseViews

// Leaves the old selection, makes n current, sets the controls that depend on the exercise number,
// then brings in a setup or the course lesson and starts the exercise. An exercise gets state 0
// when left, 1 when selected and 2 when started. Setup loading, the lesson and the introduction
// can change the selection while this runs, so the later steps test m_currentNumber and
// m_currentExercise again instead of relying on n.
void tTalKernel::SelectExercise(int n, bool loadSetup, bool start)
{
    // Counted up by UpdateExerciseControls. Starting from zero lets the end of the setup part see
    // whether a refresh has already happened during this selection.
    ControlRefreshCount = 0;
    // Selecting what is already current changes nothing further. While m_currentNumber is still
    // negative, choosing 0 does pass this test, so the home screen can be set up the first time.
    if (n == m_currentNumber || n < 0 || n > 14)
        return;
    const tExerciseView& view = ExerciseViews::MainView();
    const tSelectionView& sel = ExerciseViews::SelectionView();
    // Checked before anything is stopped or moved, so a number without an exercise leaves the
    // present selection intact.
    if (n > 0 && !m_exercises->GetExercise(n))
        return;

    BusyScope busy(m_busyDepth, Busy);
    Host().SetSelectionInProgress(true);
    // A negative number, meaning nothing selected yet, is treated as coming from the home screen.
    const int old = m_currentNumber < 0 ? 0 : m_currentNumber;
    if (CXMidiPlayer)
        CXMidiPlayer->Stop();

    if (old == 0) {
        if (tCXAudioOutput* output = AudioOutput())
            output->StopAllSounds();
        if (sel.Timer_FirstRunOnComputer && sel.Timer_FirstRunOnComputer->Tag() != 0)
            sel.Timer_FirstRunOnComputer->SetEnabled(true);
        // Parks the home screen's panel in the menu dialog. If the new selection is the home
        // screen itself, the branch for n == 0 moves it back to the main client.
        MoveHomeScreenPanel(sel.MenuDialog);
    } else if (tExerciseBaseClass* leaving = m_exercises->GetExercise(old)) {
        leaving->SetState(0);
        if (view.Panel1)
            view.Panel1->SetParent(sel.CommonForm);
        StopTimer(view.Timer_AutoRepeatQuestion);
        // Has to be read before the timer is stopped, since Enabled() would be false afterwards
        // and the course would not hear that a question was still being timed.
        const bool timeRunning = view.QuestionTimeLimitTimer && view.QuestionTimeLimitTimer->Enabled();
        StopTimer(view.QuestionTimeLimitTimer);
        // In a course, leaving while the answer time is running is reported as time up, for the
        // exercise being left and not the new one.
        if (CourseMode && timeRunning)
            Host().NotifyAnswerTimeUp(old);
    }

    // The work on the old exercise has to come before this line; the steps below read the current
    // exercise as the new one.
    SetCurrentExercise(n);
    if (n > 0 && m_currentExercise) {
        const int group = StaffLayoutGroup(n);
        // The layout is stored per group, not per exercise: 9, 13 and 14 share the second byte.
        // Group 0 has no byte, and subtracting one from it would give a wrong offset.
        if (group != 0)
            m_currentExercise->SetStaffLayoutMode(SettingsByte(kPsStaffLayoutModes + static_cast<std::size_t>(group - 1)));
        m_currentExercise->SetState(1);
    }

    // The old number goes along because some controls need switching only when the selection
    // crosses between the home screen and an exercise.
    ApplySelectionControls(n, old);

    if (n == 0) {
        if (CourseMode) {
            // Course mode goes off, but the setup kind is put to ceCourse after it. That kind
            // makes the next selection that loads a setup switch course mode on again.
            SetCourseMode(false);
            // The home screen keeps the course selected.
            SetSetupKind(ceCourse);
        }
        // Skips the whole setup and lesson part below, whatever the caller asked for. A call with
        // n = 0 can therefore pass true without loading anything.
        loadSetup = false;
        if (view.Action_Overview)
            UpdateMainCaption(DialogHelpers::StripAccelerator(view.Action_Overview->Caption()));
        SetVis("ToolWin_Main", false);
        // The home screen shows no exercise's score.
        for (IViewLabel* label : {view.Label_Question, view.Label_Score, view.Label_CorrectTotal})
            if (label)
                label->SetCaption({});
        if (view.TalMainCommon)
            view.TalMainCommon->ShowExerciseTime();
        Host().RefreshTrainingModes();
        MoveHomeScreenPanel(sel.MainClient);
        Host().HomeScreenResize();
    } else {
        if (view.TalMainCommon)
            view.TalMainCommon->ShowExerciseTime();
        Host().SetupAnswerManagers();
        // Counterpart of the move to CommonForm when an exercise is left: the shared panel returns
        // to the main client.
        if (view.Panel1)
            view.Panel1->SetParent(sel.MainClient);
        Host().SetSelectionInProgress(false);
        Host().LayoutStatusPanel(0);
        SetVis("ToolWin_Main", true);
    }

    // Becomes true when the lesson or the introduction has already ended this selection, so that
    // the final steps neither refresh nor start anything again.
    bool toEnd = false;
    if (loadSetup) {
        const tExSetupType kind = SetupKind();
        if (!CourseEditorOpen && kind != ceCourse) {
            if (old == 0) {
                tUserInfo* user = CurrentUser();
                // A stored path counts only for kind ceFile with a user; otherwise the autosave
                // name is taken. If that name is already in SetupFileName, the stored setup is
                // applied instead of loading the file again.
                const std::string file = kind == ceFile && user ? user->CurrentMode.SetupPath : std::string(DataAxs::kCustomAutosaveName);
                if (file != SetupFileName)
                    LoadExerciseSetupFile(file, true);
                else
                    ApplyStoredSetup();
                UpdateMainCaption(DataAxs::GetSetupFileCaption(SetupFileName));
            } else if (m_currentExercise && (!m_currentExercise->Setup() || m_currentExercise->Lesson())) {
                // Between two exercises the setup is applied only where it is needed: when the
                // exercise has none yet, or when it still holds a lesson from course mode.
                ApplyStoredSetup();
            }
        }
        if (kind == ceCourse && !CourseMode)
            SetCourseMode(true);
        if (CourseMode && m_currentExercise) {
            try {
                // The tutor's area and the user's current exercise are set before ApplyTutorLesson
                // is called. An exception from any of the three is shown as a message, and the
                // selection goes on with whatever is current.
                Tutor().SetCurrentArea(m_currentNumber);
                if (tUserInfo* user = CurrentUser())
                    user->CurrentMode.SetCurrentExercise(static_cast<tExerciseID>(m_currentNumber));
                ApplyTutorLesson();
            } catch (const std::exception& error) {
                DialogHelpers::ShowInfoMessage("Error updating exercise with tutor lesson", error.what());
            }
            // The lesson may have moved to another exercise or to the home
            // screen: go on with what is current now.
            if (!m_currentExercise) {
                toEnd = true;
            } else {
                // Set again because the lesson may have made a different exercise current than the
                // one given state 1 above.
                m_currentExercise->SetState(1);
                // The lesson's reset cleared the last free-practice answer's
                // coloured buttons and chords; the paused page shows that
                // before the introduction.
                if (tCXBasicManager* manager = m_currentExercise->AnswerManager())
                    manager->Refresh(false);
                // True starts the exercise, if there still is one after the introduction. False
                // goes back to the home screen through a nested call, which does the complete
                // switch, so this call has only the closing menu updates left.
                if (TutorDialogs::ShowIntro()) {
                    if (m_currentExercise)
                        m_currentExercise->SetState(2);
                } else {
                    SelectExercise(0, true, true);
                    toEnd = true;
                }
            }
        }
        // Skipped when loading the setup or applying the lesson has already refreshed the
        // controls; a count of 1 or more shows that.
        if (!toEnd && ControlRefreshCount == 0)
            UpdateExerciseControls();
    }

    if (!toEnd) {
        // Entering from the home screen with a customized setup opens the setup action first, and
        // only then is the exercise started. The kind is read anew, since the steps above may have
        // changed it.
        if (old == 0 && m_currentNumber > 0 && SetupKind() == ceCustomized)
            if (IViewAction* setup = Ctl("Action_ExSetup"))
                setup->Execute();
        // Tests the current number, not n, because the setup action or the lesson may have led
        // back to the home screen.
        if (m_currentNumber <= 0) {
            Host().UpdateNextAssignment();
        } else if (start && m_currentExercise) {
            m_currentExercise->SetState(2);
            if (Host().TipsEnabled())
                Host().ShowTip(8);
        }
    }

    // Runs on the early-ended paths too, and uses the present number and course mode, so both
    // entries fit the selection that finally holds.
    SetVis("TBXSeparatorItem23", m_currentNumber > 0);
    SetVis("Menu_Exercises", !CourseMode);
}

// Sets what follows from the exercise number, the setup kind and the exercise's own options.
// UpdateExerciseControls later narrows some of the enabled states by the setup: Menub_Autoanswer
// is enabled here for exercise 1, then disabled there if the setup does not leave it open.
void tTalKernel::ApplySelectionControls(int n, int old)
{
    const tExerciseView& view = ExerciseViews::MainView();
    // False for any option while there is no current exercise, so the entries that depend on it go
    // off on the home screen.
    auto option = [this](int k) { return m_currentExercise && m_currentExercise->HasOption(k); };

    // A lesson brings its own setup, so the setup entry is hidden while the kind is ceCourse, and
    // also while the course editor is open.
    const bool setupVisible = n >= 1 && SetupKind() != ceCourse && !CourseEditorOpen;
    if (IViewAction* setup = Ctl("Action_ExSetup")) {
        setup->SetVisible(setupVisible);
        setup->SetEnabled(setupVisible);
    }
    SetVis("Action_Tutor_Open", n == 0);
    SetVis("Action_TutorEdit", n == 0 && CourseEditingAllowed);
    // Must follow the lines that set both entries, because it reads their visibility back: the
    // separator shows if at least one of them does.
    SetVis("TBXSeparatorItem32", IsVisible("Action_TutorEdit") || IsVisible("Action_ExSetup"));
    SetEn("Menub_ReplayQuestionLimit", option(kObReplayLimitMenu));
    for (const ControlRow& row : kControlRows) {
        const bool on = In(row.on, n);
        if (row.prop != Prop::En)
            SetVis(row.name, on);
        if (row.prop != Prop::Vis)
            SetEn(row.name, on);
    }
    // Areas without a clef choice show none: a greyed, ticked grand staff
    // over a rhythm staff says what is not there.
    for (const char* clef : kClefActions) {
        SetEn(clef, In(kClefExercises, n));
        SetVis(clef, In(kClefExercises, n));
    }
    const int group = StaffLayoutGroup(n);
    // Not called for group 0, so the clef menu keeps its last choice while its entries are hidden
    // or have no stored layout.
    if (group != 0)
        Host().UpdateClefMenu(SettingsByte(kPsStaffLayoutModes + static_cast<std::size_t>(group - 1)));
    if (IViewAction* tonic = view.Menub_PlayTonic)
        tonic->SetVisible(option(kObCountInOnly));
    for (IViewAction* style : {view.Action_Playstyle_Harm, view.Action_Playstyle_Up, view.Action_Playstyle_Down})
        if (style)
            style->SetVisible(option(kObPlayStyles));
    // The tools need an answer list that can be edited, which the dynamic_cast finds out; an
    // exercise with another kind of list, or none, does not get them.
    const bool editList = n > 0 && m_currentExercise && m_currentExercise->AnswerList()
                          && dynamic_cast<tCXVoiceListEdit*>(m_currentExercise->AnswerList());
    Host().ShowNoteInputTools(editList);
    if (IViewAction* action = ExerciseAction(n)) {
        if (tSelectionView& sel = ExerciseViews::SelectionView(); sel.Label_ExerciseName)
            sel.Label_ExerciseName->SetCaption(action->Caption());
        action->SetChecked(true);
    }
    SetEn("Action_Note_MouseAccidentals", m_currentExercise && !option(kObClapSounds));

    // These depend only on being in an exercise or not. Going from exercise 3 to 7 leaves them as
    // they are.
    if (old == 0 || n == 0) {
        const bool inExercise = n > 0;
        for (const char* name : {"Action_MIDIremote", "Action_ResetResults", "Menub_Speed", "Menub_AutoNewQuestion",
                                 "Menub_AnswerTimeLimit"})
            SetEn(name, inExercise);
        SetVis("Menu_Control", inExercise);
        SetVis("Menu_AnswerInput", inExercise);
        for (int window : {4, 5, 6})
            Host().ShowToolWindow(window, inExercise);
    }
}

// Puts the current exercise's options on the controls. For an option the setup leaves open, the
// user's stored setting counts and the control is enabled; for the others the setup's own value
// counts and the control is disabled. Besides the controls it sets NoteIdentificationMode and
// QuestionTimeLimit, and it ends with the tempo, the status panel and the counters.
void tTalKernel::UpdateExerciseControls()
{
    ++ControlRefreshCount;
    const int n = m_currentNumber < 0 ? 0 : m_currentNumber;
    // Stands in for the exercise's block on the home screen, so the code below can read presets
    // without testing for an exercise. Together with the zero words a and b it leaves none of the
    // bit options open or forced.
    tControlBlock none;
    if (!m_currentExercise) {
        tWindowOptionBlock& bytes = none.Bytes();
        bytes[8] = 1;    // tone naming
        bytes[9] = 0;    // note identification
        bytes[12] = 6;   // automatic replay delay
        bytes[15] = 1;   // articulation
    }
    const tControlBlock& block = m_currentExercise ? m_currentExercise->Controls() : none;
    const std::uint32_t a = m_currentExercise ? block.Choosable() : 0;
    const std::uint32_t b = m_currentExercise ? block.Forced() : 0;
    auto has = [a](int i) { return ((a >> i) & 1u) != 0; };
    // The choosable bit outranks the forced one: with both set and the user's setting off, the
    // result is off. With only the forced bit set it is on, whatever the user has stored.
    auto on = [a, b](int i, bool user) { return ((a >> i) & 1u) ? user : ((b >> i) & 1u) != 0; };
    auto exOption = [this](int k) { return m_currentExercise && m_currentExercise->HasOption(k); };
    IViewSelectionHost& host = Host();
    const tExerciseView& view = ExerciseViews::MainView();

    // Answer inputs and the window-control set.
    const std::uint16_t inputs = n > 0 ? ProgramSettingsRec.Word(kPsAnswerInputFlags + 2 * static_cast<std::size_t>(n)) : 0;
    // The position in this table is the bit number both in the stored input word and in
    // windowControls, so reordering the rows would change what stored settings mean.
    static constexpr std::array<std::pair<int, const char*>, 6> kInputs{{{kOptButtons, "Action_AnswerInput_Buttons"},
                                                                         {kOptPiano, "Action_AnswerInput_Piano"},
                                                                         {kOptGuitar, "Action_AnswerInput_Guitar"},
                                                                         {kOptStaff, "Action_AnswerInput_Staff"},
                                                                         {kOptSolfege, "Action_AnswerInput_Solfege"},
                                                                         {kOptText, "Action_AnswerInput_Text"}}};
    std::uint32_t windowControls = 0;
    for (std::size_t bit = 0; bit < kInputs.size(); ++bit) {
        const int option = kInputs[bit].first;
        // With buttons and guitar chosen by the user the word is 1 + 4 = 5; if both are open and
        // the setup forces text as well, windowControls becomes 5 + 32 = 37.
        const bool value = on(option, ((inputs >> bit) & 1u) != 0);
        if (IViewAction* action = Ctl(kInputs[bit].second)) {
            action->SetEnabled(has(option));
            action->SetChecked(value);
        }
        if (value)
            windowControls |= 1u << bit;
    }
    // The microphone has its own bit 7, outside the table's bits 0 to 5, and its action comes from
    // the main view instead of the control map.
    if (on(kOptMicrophone, ((inputs >> 7) & 1u) != 0))
        windowControls |= 1u << 7;

    const bool midiOn = on(kOptMidiInput, SettingsByte(1150) != 0);
    if (IViewAction* midi = Ctl("Action_AnswerInput_MidiIn")) {
        // The entry is enabled while its tick changes. Its final enabled state is set only after
        // the input has been applied.
        if (midi->Checked() != midiOn) {
            midi->SetEnabled(true);
            midi->SetChecked(midiOn);
        }
        // The input is bound to the exercise now shown, also when the entry stays as it was.
        host.ApplyMidiInputState();
        midi->SetEnabled(has(kOptMidiInput));
    }
    if (view.Action_AnswerInput_Microphone)
        view.Action_AnswerInput_Microphone->SetEnabled(has(kOptMicrophone));

    if (m_currentExercise)
        host.SetStaffZoom(m_currentExercise->GetUserExerciseValue());

    // Three options share this word. A value of 20 has bits 2 and 4 set: claps and first tone are
    // on and the pitch curve is off, as far as the setup leaves them open.
    const std::uint32_t optionWord = ProgramSettingsRec.Longword(kPsOptionBits);
    host.SetPlayToneOnClick(on(kOptPlayTones, SettingsByte(1013) != 0));
    host.SetShowFirstTone(on(kOptShowFirstTone, SettingsByte(2199) != 0));
    host.SetShowClaps(on(kOptShowClaps, ((optionWord >> 2) & 1u) != 0));
    host.SetShowPitchCurve(on(kOptShowPitchCurve, ((optionWord >> 3) & 1u) != 0));
    host.SetPlayFirstTone(on(kOptPlayFirstTone, ((optionWord >> 4) & 1u) != 0));
    SetEn("Menub_PlayToneOnClick", has(kOptPlayTones));
    SetEn("Menub_ShowFirstTone", has(kOptShowFirstTone));
    SetEn("Menub_ShowClaps", has(kOptShowClaps));
    SetEn("Menub_ShowPitchCurve", has(kOptShowPitchCurve));
    SetEn("Menub_PlayFirstTone", has(kOptPlayFirstTone));

    // The stored byte is used only while the choice is open; otherwise the block's preset goes to
    // the host.
    host.SetAutoAnswer(has(kOptAutoAnswer) ? SettingsByte(1014) : block.AutoAnswerPreset());
    SetEn("Menub_Autoanswer", has(kOptAutoAnswer));

    host.SetEvaluateNoteLength(on(kOptEvaluateNoteLength, SettingsByte(kPsEvaluateNoteLength) != 0));
    SetEn("Menub_EvaluateNoteLength", has(kOptEvaluateNoteLength));

    // When tone naming is not open, the host's present choice stays untouched and only the menu is
    // disabled below.
    if (has(kOptToneNaming)) {
        int value = block.ToneNamingPreset();
        // A preset of 0 leaves the style to the user, who has separate bytes for groups of
        // exercises: 8 uses 2197, 9, 12, 13 and 14 use 2196, 10 uses 1012, and the rest use
        // kPsToneNamingStyle.
        if (value == 0) {
            std::size_t offset = kPsToneNamingStyle;
            if (n == ex8ScaleID)
                offset = 2197;
            else if (n == ex9MeloDict || n == ex12IntvSing || n == ex13MeloRead || n == ex14MeloImit)
                offset = 2196;
            else if (n == ex10ChordProg)
                offset = 1012;
            value = SettingsByte(offset);
            if (value == 0)
                host.ShowPlainMessage("Invalid Tonenaming = tnUserChoice");
        }
        host.SetToneNamingChoice(value);
        const bool free = block.ToneNamingPreset() == 0;
        for (const char* name : {"Menub_Tonenaming_Standard", "Menub_Tonenaming_FixedDo",
                                 "Menub_Tonenaming_MovableDo_LaMinor", "Menub_Tonenaming_MovableDo_DoMinor",
                                 "Menub_Tonenaming_ScaleDegreeArabic", "Menub_Tonenaming_ScaleDegreeRoman"})
            SetEn(name, free);
    }
    SetEn("Menub_Tonenaming", has(kOptToneNaming));

    // A preset of 3 means the user chooses; any other value is the mode itself.
    const bool idChoice = has(kOptAnswerIdentification) && block.NoteIdPreset() == 3;
    SetEn("Menub_NoteIDAbsolute", idChoice);
    SetEn("Menub_NoteIDAnyoctave", idChoice);
    // Also depends on the visibility ApplySelectionControls has set from the table, so that has to
    // run first.
    SetEn("Menub_NoteIDRelative", idChoice && IsVisible("Menub_NoteIDRelative"));
    // The user's mode is stored per exercise from offset 988 on: exercise 7 reads byte 995. On the
    // home screen it is 0.
    int noteId = block.NoteIdPreset() != 3 ? block.NoteIdPreset() : (n > 0 ? SettingsByte(988 + static_cast<std::size_t>(n)) : 0);
    // Mode 2 needs the relative entry to be usable and falls back to 1 otherwise. Exercise 9 hides
    // that entry, so a stored 2 becomes 1 there. The enabled state was set just above, so this
    // test cannot move before it.
    if (noteId == 2) {
        IViewAction* relative = Ctl("Menub_NoteIDRelative");
        if (!relative || !relative->Enabled())
            noteId = 1;
    }
    NoteIdentificationMode = static_cast<std::uint8_t>(noteId);
    SetEn("Menub_NoteIdentification", true);

    // A preset of 0 means no limit is laid down by the setup: the user's byte counts and the menu
    // is open. Any other preset wins and closes the menu.
    host.SetReplayQuestionLimit(block.ReplayLimitPreset() != 0 ? block.ReplayLimitPreset() : SettingsByte(2360));
    SetEn("Menub_ReplayQuestionLimit", block.ReplayLimitPreset() == 0);

    if (has(kOptAutoNewQuestion)) {
        host.SetAutoNewQuestion(SettingsByte(2361) != 0, SettingsByte(2363));
        host.SetAutoNewQuestionDelay(SettingsByte(2362));
    } else {
        host.SetAutoNewQuestion(((b >> kOptAutoNewQuestion) & 1u) != 0, 0);
        host.SetAutoNewQuestionDelay(block.AutoNewQuestionDelayPreset());
    }
    SetEn("Menub_AutoNewQuestion", has(kOptAutoNewQuestion));
    // Exercises 4 and 14 keep the delay entries disabled even when automatic new questions are
    // open to the user.
    const bool delays = has(kOptAutoNewQuestion) && n != ex4RhythmImit && n != ex14MeloImit;
    // The control names end in the seconds: 2, 4 and so on up to 20. The entry for 30 lies outside
    // this step and is set on its own.
    for (int seconds = 2; seconds <= 20; seconds += 2)
        SetEn("MenubSpin_AutoNewDelay" + std::to_string(seconds), delays);
    SetEn("MenubSpin_AutoNewDelay30", delays);

    if (has(kOptAutoRepeat)) {
        host.SetAutoReplayQuestion(SettingsByte(2357) != 0);
        host.SetAutoReplayDelay(SettingsByte(2358));
    } else {
        host.SetAutoReplayQuestion(((b >> kOptAutoRepeat) & 1u) != 0);
        host.SetAutoReplayDelay(block.AutoReplayDelayPreset());
    }
    SetEn("Menub_AutoReplayQuestion", has(kOptAutoRepeat));
    SetEn("MenubSpin_AutoReplayDelay", has(kOptAutoRepeat));

    const int limit = block.AnswerTimeLimitPreset() != 0 ? block.AnswerTimeLimitPreset() : SettingsByte(2359);
    host.SetAnswerTimeLimit(limit);
    // Kept for UpdateQuestionCounter, which shows it while the question timer is not running.
    QuestionTimeLimit = static_cast<std::uint8_t>(limit);
    SetEn("Menub_AnswerTimeLimit", block.AnswerTimeLimitPreset() == 0);

    int articulation = block.ArticulationPreset();
    bool articulationFree = false;
    // Only a preset of 0 can open the choice, and then only if the exercise has the articulation
    // option. If the stored byte is 0 too, a message appears and the host keeps the articulation
    // it had.
    if (articulation == 0) {
        articulation = SettingsByte(1006);
        if (articulation == 0)
            host.ShowPlainMessage("Invalid NoteArticulation = naUserChoice");
        articulationFree = exOption(kObArticulation);
    }
    if (articulation != 0)
        host.SetNoteArticulation(articulation);
    for (const char* name : {"Menub_NoteArticulation_Sustained", "Menub_NoteArticulation_Legato",
                             "Menub_NoteArticulation_Staccato"})
        SetEn(name, articulationFree);
    SetVis("Menub_NoteArticulation_Sustained", exOption(kObSustained));

    SetEn("Action_TempoChange", has(kOptTempoChange));
    SetEn("UpDown_Tempo", has(kOptTempoChange));
    // The field is white when the tempo can be changed and grey when the setup fixes it.
    host.SetTempoEdit(!has(kOptTempoChange), has(kOptTempoChange) ? 0xFFFFFFu : 0xC0C0C0u);

    // Mode 4 leaves the clicks to the user; 0 to 3 are positions in the table below. Mode 2 ticks
    // Menub_MetronomeClicksCompound and disables the four entries. A value outside 0 to 3 ticks
    // none.
    const bool clicksFree = block.PlayerMode() == 4;
    const int clicks = clicksFree ? SettingsByte(kPsPlayerModeValue) : block.PlayerMode();
    static constexpr std::array<const char*, 4> kClicks{"Menub_MetronomeClicksNone", "Menub_MetronomeClicksFirstBeat",
                                                        "Menub_MetronomeClicksCompound", "Menub_MetronomeClicksAllBeats"};
    for (int i = 0; i < 4; ++i)
        if (IViewAction* item = Ctl(kClicks[static_cast<std::size_t>(i)])) {
            item->SetEnabled(clicksFree);
            item->SetChecked(i == clicks);
        }

    const bool metronome = exOption(kObMetronome);
    SetEn("Action_MetronomeVisible", metronome);
    SetEn("Action_MetronomeSound", metronome);
    SetVis("Menub_ShowMetronome", metronome);
    SetVis("Menub_Playmetronome", metronome);
    SetVis("Menub_PlayLeadIn", metronome);
    SetEn("Menub_PlayLeadIn", metronome);
    SetVis("Menub_MetronomeClicks", metronome);

    IViewAction* metronomeVisible = Ctl("Action_MetronomeVisible");
    // The metronome shows only when the exercise has one and the user's entry is ticked; a missing
    // entry counts as not ticked.
    SetMetronomeVisible(metronome && metronomeVisible && metronomeVisible->Checked());
    ApplyQuestionTempo();
    host.LayoutStatusPanel(0);
    UpdateQuestionCounter();
    // Applied last, after the status panel has been laid out, and left out on the home screen,
    // where no exercise has inputs to show.
    if (m_currentExercise)
        host.SetWindowControls(windowControls);
}

void tTalKernel::UpdateMainCaption(const std::string& text)
{
    Host().SetMainCaption(Host().ApplicationTitle() + " - " + text);
}

// Refreshes the replay and time labels of the current question and does nothing on the home
// screen. A missing label is skipped.
void tTalKernel::UpdateQuestionCounter()
{
    if (!m_currentExercise)
        return;
    const tSelectionView& sel = ExerciseViews::SelectionView();
    const tExerciseView& view = ExerciseViews::MainView();
    try {
        const int limit = m_currentExercise->ReplayLimit();
        if (sel.Label_ReplayLimit) {
            // Before the answer the label shows plays against the limit, such as 1/3; once
            // answered it shows just the limit, 3. Without the counter option or with a limit of 0
            // it shows the infinity sign.
            if (m_currentExercise->HasOption(kObReplayCounter) && limit > 0) {
                sel.Label_ReplayLimit->SetCaption(m_currentExercise->Answered()
                                                      ? std::to_string(limit)
                                                      : SafeFormat("%d/%d", {m_currentExercise->PlayCount(), limit}));
                sel.Label_ReplayLimit->SetHint(SafeFormat(LangText(840), {GlobalTexts::RepeatLimitText(limit)}));
            } else {
                sel.Label_ReplayLimit->SetCaption("\u221E");
                sel.Label_ReplayLimit->SetHint("");
            }
        }
        std::intptr_t seconds = 0;
        // While the timer runs its Tag supplies the seconds; otherwise the full limit is shown.
        // With the time limit off the label reads 0s.
        if (m_currentExercise->TimeLimitOn) {
            if (view.QuestionTimeLimitTimer && view.QuestionTimeLimitTimer->Enabled())
                seconds = view.QuestionTimeLimitTimer->Tag();
            else
                seconds = QuestionTimeLimit;
        }
        if (sel.Label_TimeToAnswer) {
            sel.Label_TimeToAnswer->SetCaption(std::to_string(seconds) + "s");
            sel.Label_TimeToAnswer->SetHint(SafeFormat(LangText(420), {static_cast<std::int64_t>(seconds)}));
        }
    } catch (const std::exception&) {
        // A display refresh never stops the question.
    }
}

// Starts from the user's default tempo and lets a fixed tempo in the setup replace it. Mode 0
// passes it on to the player and the tempo control without writing it back to any setting.
void tTalKernel::ApplyQuestionTempo()
{
    int tempo = ProgramSettingsRec.Word(kPsDefaultTempo);
    if (m_currentExercise && m_currentExercise->Setup()) {
        int fixed = 0;
        if (m_currentExercise->Setup()->GetFixedTempo(fixed))
            tempo = fixed;
    }
    ApplyTempo(tempo, 0);
}

// Any mode passes the tempo to the player. A mode above 0 also stores it, provided an exercise is
// current, and mode 2 leaves the tempo control's position alone. A tempo of 0 or less is ignored,
// so it is never stored or played.
void tTalKernel::ApplyTempo(int tempo, int mode)
{
    if (tempo <= 0)
        return;
    if (m_currentExercise) {
        if (mode > 0) {
            tExSetupBase* setup = m_currentExercise->Setup();
            if (tRhythmExSetupV6* rhythm = DataAxs::AsRhythmExSetup(setup)) {
                // The record holds the tempo in two bytes, low byte first: 300 is stored as 44 and
                // 1, since 1 * 256 + 44 = 300.
                rhythm->Record[kRhTempo] = static_cast<std::uint8_t>(tempo & 0xFF);
                rhythm->Record[kRhTempo + 1] = static_cast<std::uint8_t>((tempo >> 8) & 0xFF);
            } else if (tMelodyExSetupV6* melody = DataAxs::AsMelodyExSetup(setup)) {
                melody->Tempo = tempo;
            } else {
                // Setups that are neither rhythm nor melody have no tempo field written here; the
                // value becomes the user's default, which ApplyQuestionTempo reads next time.
                ProgramSettingsRec.View().SetWord(kPsDefaultTempo, static_cast<std::uint16_t>(tempo));
            }
        }
        // The question tempo counts quarter notes: a tone of a melody without
        // rhythm (a half note) lasts 120 / tempo seconds, as the melody setup
        // shows. The list's beat unit is a note-value code, not the meter the
        // player converts by: a half-note beat unit (code 5) read as a meter
        // was 3/8 and halved every tempo.
        if (CXMidiPlayer)
            CXMidiPlayer->SetTempo(tempo, 0);
    } else if (CXMidiPlayer) {
        CXMidiPlayer->SetTempo(tempo, 0);
    }
    if (mode != 2)
        Host().SetTempoPosition(tempo);
}

void tTalKernel::SetMetronomeVisible(bool visible)
{
    IViewPaintBox* box = ExerciseViews::MainView().PaintBox_Metronome;
    // Acts only on a real change, so repeated refreshes do not lay out the status panel again for
    // nothing.
    if (box && box->Visible() != visible) {
        box->SetVisible(visible);
        Host().LayoutStatusPanel(0);
    }
}
