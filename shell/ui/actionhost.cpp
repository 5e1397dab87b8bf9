/*
 * Connects the named actions and menu entries of the main window to the running program. Install
 * registers one handler per name; many go through m_handlers, which calls back into this object
 * for the kernel, the shown exercise and the check marks, while others act directly. Option
 * handlers store the new value in ProgramSettingsRec and then pass it to the part that uses it.
 * The kernel, the shown exercise, the profiles and m_main can each be null, so they are looked up
 * at the moment of use. SetMainWindow supplies m_main, and menu entries reached through it stay
 * untouched until then.
 */
#include "shell/ui/actionhost.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>

#include <algorithm>
#include <filesystem>

#include "audio/midiin.h"
#include "audio/midiplayer.h"
#include "audio/soundfont.h"
#include "core/adminrights.h"
#include "courses/tutorwindows.h"
#include "core/datafolder.h"
#include "core/userstore.h"
#include "exercises/programsettings_apply.h"
#include "exercises/rights.h"
#include "users/ui/usereditor.h"
#include "users/cloudsync.h"
#include "users/updatecheck.h"
#include "courses/songdb.h"
#include "courses/ui/songbrowserform.h"
#include "courses/ui/songrefeditwidget.h"
#include "setup/exsetup.h"
#include "setup/ui/chordpageform.h"
#include "setup/ui/exsetupform.h"
#include "setup/ui/setupdialog_common.h"
#include "setup/filechooser.h"
#include "setup/systemsettings.h"
#include "setup/micwizard.h"
#include "setup/tuner.h"
#include "setup/ui/systemsettingsform.h"
#include "shell/ui/menudialog.h"
#include "core/coursestates.h"
#include "core/runvalues.h"
#include "core/dialoghelpers.h"
#include "audio/midiout.h"
#include "core/languages.h"
#include "core/sysinfo.h"
#include "core/programsettings.h"
#include "exercises/exbase.h"
#include "exercises/kernel.h"
#include "exercises/selectionview.h"
#include "exercises/settingsbytes.h"
#include "exercises/tonesid.h"
#include "shell/kernelanswerhost.h"
#include "shell/menucommands.h"
#include "shell/optionsetters.h"
#include "exercises/view.h"
#include "instruments/manager.h"
#include "instruments/clapmanager.h"
#include "instruments/ui/customtuner.h"
#include "instruments/ui/staff.h"
#include "music/profiles.h"
#include "core/textconv.h"
#include "shell/ui/answerinstruments.h"
#include "shell/ui/peoplewindows.h"
#include "shell/ui/programwiring.h"
#include "shell/ui/settingstargets.h"
#include "shell/ui/statusstrip.h"
#include "shell/answerarea.h"
#include "music/tonenaming.h"
#include "music/voicelists.h"
#include "platform/langtexts.h"
#include "shell/programsteps.h"
#include "shell/tips.h"
#include "shell/ui/cantorixmain.h"
#include "shell/ui/courseeditorhost.h"
#include "shell/ui/talmaincommon.h"

using ActionHandlers::tInput;
using ActionHandlers::tReply;

constexpr int kTxtVocalRange = 1735;   // the pitch range editor's caption, with ":"

namespace {

constexpr int kTxtResetResults = 98;
constexpr int kTxtSetupChanged = 5108;

// Action name of an answer input, shared by InputChecked and SetInputChecked so that both address
// the same action. A value outside the enumeration gives an empty name, and the callers test the
// action they look up for null.
const char* InputAction(tInput input)
{
    switch (input) {
    case tInput::Buttons: return "Action_AnswerInput_Buttons";
    case tInput::Piano: return "Action_AnswerInput_Piano";
    case tInput::Guitar: return "Action_AnswerInput_Guitar";
    case tInput::Staff: return "Action_AnswerInput_Staff";
    case tInput::Solfege: return "Action_AnswerInput_Solfege";
    case tInput::Text: return "Action_AnswerInput_Text";
    case tInput::Microphone: return "Action_AnswerInput_Microphone";
    }
    return "";
}

constexpr int kTxtSupportPage = 5099;


// Reads the number stored in an action's data, by which one handler serves several entries. A null
// sender, a sender that is not an action and an action without data all give 0, so 0 cannot be
// told apart from a real tag 0.
int TagOf(QObject* sender)
{
    auto* action = qobject_cast<QAction*>(sender);
    return action != nullptr ? action->data().toInt() : 0;
}

}  // namespace

// The string-scheme entries over the profiles and the page.
static_assert(stNone == MenuCommands::kStringSchemeCount, "one entry per string scheme");
// Made on the stack for a single menu click in StringTuningItemClick. It holds references only and
// must not outlive the profiles or the host.
class tQtActionHost::tStringSchemeHost final : public MenuCommands::IStringSchemeHost {
public:
    tStringSchemeHost(tQtActionHost& owner, tCXProfiles& profiles) : m_owner(owner), m_profiles(profiles) {}
    void SelectStringScheme(int scheme) override
    {
        // The menu tag is cast straight to the enumeration, so the entries' tags have to follow
        // the order of tStringScheme.
        m_profiles.SelectStringInstrument(static_cast<tStringScheme>(scheme));
    }
    bool CustomStringProfileCurrent() const override
    {
        // The profile's class tells a custom tuning from a fixed one; with no string instrument
        // the cast gives null and the answer is false.
        return dynamic_cast<tCXCustomStringProfile*>(m_profiles.StringInstrument) != nullptr;
    }
    void ShowCustomStringTuner() override
    {
        if (auto* custom = dynamic_cast<tCXCustomStringProfile*>(m_profiles.StringInstrument))
            ScrGuitarTuner::ShowCustomStringTuner(*custom);
    }
    void ApplyInstrumentProfiles() override { m_owner.ApplyInstrumentProfiles(); }
    bool ExerciseCurrent() const override { return m_owner.ExerciseCurrent(); }
    void LayoutAnswerArea() override { m_owner.m_common.AnswerArea().LayoutAnswerArea(); }

private:
    tQtActionHost& m_owner;
    tCXProfiles& m_profiles;
};

// m_handlers keeps calling back into this object, and the lambdas of Install capture both, so the
// host must live as long as handlers registered in m_common can run.
tQtActionHost::tQtActionHost(tTalMainCommon& common) : m_common(common), m_handlers(*this) {}

void tQtActionHost::Install()
{
    using H = ActionHandlers::tActionHandlers;
    H& h = m_handlers;
    m_common.SetHandler("Speed1Click", [&h](QObject* sender) { h.SelectArea(TagOf(sender)); });
    m_common.SetHandler("Action_OverviewExecute", [&h](QObject*) { h.Overview(); });
    m_common.SetHandler("Action_ExCtrl_NewQuestionExecute", [&h](QObject* sender) { h.ExerciseControl(TagOf(sender)); });
    m_common.SetHandler("Action_ExCtrl_UndoExecute", [&h](QObject*) { h.Undo(); });
    m_common.SetHandler("Action_Clef_DoubleExecute", [&h](QObject* sender) { h.Clef(TagOf(sender)); });
    m_common.SetHandler("Action_Playstyle_HarmExecute", [&h](QObject* sender) { h.PlayStyle(TagOf(sender)); });
    // Whether there is a sender is passed on as a flag, which separates a click on an action from
    // a call by the program. ApplyWindowSettings passes the same false to the two metronome
    // handlers directly.
    m_common.SetHandler("Menub_AnswerMIDIinClick",
                        [&h](QObject* sender) { h.MidiInput(sender != nullptr, TagOf(sender)); });
    m_common.SetHandler("Action_AnswerInput_StaffExecute", [&h](QObject* sender) { h.AnswerInput(sender != nullptr); });
    m_common.SetHandler("SpeedButton12Click", [&h](QObject* sender) { h.MetronomeDisplay(sender != nullptr); });
    m_common.SetHandler("MetroClick", [&h](QObject* sender) { h.MetronomeSound(sender != nullptr); });
    m_common.SetHandler("Menub_ViewToolStandardClick", [&h](QObject* sender) { h.ToolWindow(TagOf(sender)); });
    m_common.SetHandler("Action_View_LockToolbExecute", [&h](QObject* sender) {
        auto* action = qobject_cast<QAction*>(sender);
        // Qt switches a checkable action before it signals the click, so isChecked is already the
        // state the user asked for.
        h.LockToolbars(action != nullptr && action->isChecked());
    });
    m_common.SetHandler("Menub_ResetResultsClick", [&h](QObject*) { h.ResetResults(); });
    m_common.SetHandler("Action_SaveExSetupExecute", [&h](QObject*) { h.SaveSetup(); });
    m_common.SetHandler("Action_SaveAsExSetupExecute", [&h](QObject*) { h.SaveSetupAs(); });
    m_common.SetHandler("Action_PublishCourseExecute", [&h](QObject*) { h.PublishCourse(); });
    m_common.SetHandler("Action_ExSetupExecute", [&h](QObject*) { h.ExerciseSetup(); });
    m_common.SetHandler("Action_TutorEditExecute", [this, &h](QObject* sender) {
        auto* action = qobject_cast<QAction*>(sender);
        // When the call did not come from an action, the course editor's own action supplies the
        // checked state.
        if (action == nullptr)
            action = m_common.Action("Action_TutorEdit");
        QAction* stop = m_common.Action("Action_ExCtrl_Stop");
        // The handler gets the stop command as a callable together with whether stopping is
        // possible now. The lambda copies the pointer, since the local variable is gone if it is
        // called later.
        h.CourseEditor(action != nullptr && action->isChecked(), stop != nullptr && stop->isEnabled(), [stop] {
            if (stop != nullptr)
                stop->trigger();
        });
    });
    m_common.SetHandler("Action_MelodyDBExecute", [this](QObject*) {
        tCXSongDatabase* songs = TalKernel != nullptr ? TalKernel->SongDatabase() : nullptr;
        if (songs == nullptr)
            return;
        // The exercise is paused around the modal window and resumed after exec returns; the two
        // calls must stay paired, so the null test comes before the first.
        PauseExercise(true);
        MDDatabase::ShowSongDatabase(m_main, songs->Path, false).exec();
        PauseExercise(false);
    });
    m_common.SetHandler("Action_Tutor_LessonInfoExecute", [](QObject*) {
        if (TalKernel == nullptr || !TalKernel->CourseMode)
            return;
        tExerciseBaseClass* exercise = ShownExercise();
        // State 1 is set before the introduction opens. If ShowIntro returns true the exercise
        // gets state 2; otherwise exercise 0 is selected in its place and state 2 is not set.
        if (exercise != nullptr)
            exercise->SetState(1);
        if (TutorDialogs::ShowIntro()) {
            if (exercise != nullptr)
                exercise->SetState(2);
        } else {
            TalKernel->SelectExercise(0, true, true);
        }
    });
    m_common.SetHandler("Action_MicrophoneTuneWizExecute", [this](QObject*) {
        // The wizard runs between the two calls, so the exercise stays paused until it returns.
        PauseExercise(true);
        MicWizard::ShowMicrophoneWizard();
        PauseExercise(false);
    });
    m_common.SetHandler("SpeedButton4Click", [&h](QObject*) { h.Help(); });
    m_common.SetHandler("Action_HighscoreExecute", [](QObject*) {});
    m_common.SetHandler("Action_TempoChangeExecute", [](QObject*) {});
    InstallOptionHandlers();
    InstallInstrumentHandlers();
    // Program commands of the menus.
    m_common.SetHandler("Menub_HelpContentsClick", [](QObject*) { OSCommon::ShowHelpTopic(0); });
    m_common.SetHandler("TheoryHelpItemClick",
                        [](QObject* sender) { OSCommon::ShowHelpTopic(MenuCommands::TheoryHelpTopic(TagOf(sender))); });
    m_common.SetHandler("Menub_CantorixWebClick", [](QObject*) {
        // The address comes from an editable language file: only a web page opens.
        const std::string page = LangText(kTxtSupportPage);
        // Searching backwards from position 0 can match only at the beginning, so this is a prefix
        // test. A text that merely contains the prefix further on, or is empty, opens nothing. The
        // comparison is case-sensitive.
        if (page.rfind("https://", 0) == 0 || page.rfind("http://", 0) == 0)
            (void)OSCommon::OpenDocument(page);
    });
    m_common.SetHandler("Menub_ResetMIDIctrlClick", [](QObject*) {
        if (tMIDIOutList* outputs = MIDIOutList())
            outputs->ResetAllControllers();
    });
    m_common.SetHandler("Menub_MIDIallnotesoffClick", [](QObject*) {
        if (tMIDIOutList* outputs = MIDIOutList())
            outputs->AllNotesOff();
    });
    m_common.SetHandler("Menub_ViewSpeedbarsClick", [this](QObject*) { RefreshToolbarViewEntries(); });
    // With no exercise shown AddInterval is still called, with a null answer manager, so it has to
    // accept one.
    m_common.SetHandler("AddIntervalItemClick", [](QObject* sender) {
        tExerciseBaseClass* exercise = ShownExercise();
        (void)MenuCommands::AddInterval(exercise != nullptr ? exercise->AnswerManager() : nullptr, TagOf(sender));
    });
    m_common.SetHandler("Menub_UserinfoClick", [this](QObject*) { EditCurrentUser(); });
    m_common.SetHandler("Action_ResultsExecute", [this](QObject*) { ShowResults(); });
    m_common.SetHandler("Action_UsersStatisticsExecute",
                        [this](QObject*) { PeopleWindows::ShowOverview(1, CurrentExerciseNumber()); });
    m_common.SetHandler("Menub_UserMaintenanceClick", [](QObject*) { PeopleWindows::ShowOverview(3, 0); });
    m_common.SetHandler("Menub_ClassmaintenanceClick", [](QObject*) { PeopleWindows::ShowClassAdministration(); });
    m_common.SetHandler("ExportItemClick", [](QObject* sender) { PeopleWindows::ExportCurrentUser(TagOf(sender)); });
    m_common.SetHandler("Menub_ImportUserClick", [](QObject*) { PeopleWindows::ShowImport(); });
    m_common.SetHandler("Menub_PrintClick", [this](QObject*) { PeopleWindows::ShowPrintReport(CurrentExerciseNumber()); });
    m_common.SetHandler("Menub_ExportResultsClick",
                        [this](QObject*) { PeopleWindows::ShowExerciseReport(CurrentExerciseNumber()); });
    m_common.SetHandler("Action_DeleteSelfResultsExecute", [](QObject*) { PeopleWindows::DeleteOwnResults(); });
    m_common.SetHandler("Menub_EmailTutorClick", [](QObject*) { PeopleWindows::MailCourse(); });
    m_common.SetHandler("Menub_DeleteCloudCourseClick", [](QObject*) { PeopleWindows::DeleteCloudCourse(); });
    m_common.SetHandler("Menub_CheckForUpdateClick", [](QObject*) { CheckForUpdate::OpenUpdatePage(); });
    InstallDialogCommands();
    // This action is bound by its triggered signal, which Qt emits for a user's click but not for
    // setChecked. SetChecked can therefore update the mark from the settings without running the
    // handler. The action is also the connection's context, so the connection ends with it.
    if (QAction* mouse = m_common.Action("Action_Note_MouseAccidentals"))
        QObject::connect(mouse, &QAction::triggered, mouse, [&h](bool checked) { h.MouseAccidentals(checked); });
}

// A missing kernel counts as busy, so a caller that waits for an idle program does not go on
// without one.
bool tQtActionHost::Busy() const { return TalKernel == nullptr || TalKernel->IsBusy(); }
bool tQtActionHost::ExerciseCurrent() const { return ShownExercise() != nullptr; }
int tQtActionHost::CurrentExerciseNumber() const { return TalKernel != nullptr ? TalKernel->CurrentExerciseNumber() : 0; }
bool tQtActionHost::CourseMode() const { return TalKernel != nullptr && TalKernel->CourseMode; }
bool tQtActionHost::TeacherFormsCreated() const { return TalKernel != nullptr && TalKernel->TeacherFormsCreated; }

void tQtActionHost::SelectExercise(int n, bool loadSetup, bool start)
{
    if (TalKernel != nullptr)
        TalKernel->SelectExercise(n, loadSetup, start);
}

void tQtActionHost::PostShowStartPage() { (void)Messages::PostMessage(&m_common, WM_SHOWSTARTPAGE); }

void tQtActionHost::PauseExercise(bool pause)
{
    if (TalKernel != nullptr)
        TalKernel->PauseExercise(pause);
}

bool tQtActionHost::FinishTutorLesson() { return TalKernel != nullptr && TalKernel->FinishTutorLesson(); }

// Asks the kernel about one exercise through a bit set in which bit n stands for exercise n:
// exercise 3 gives 1 << 3 = 8. The set has 16 bits, so numbers up to 15 fit. The call fills found,
// which is why it must stand before the test of found.
bool tQtActionHost::ExerciseHasResults() const
{
    std::uint16_t found = 0;
    const int n = CurrentExerciseNumber();
    return TalKernel != nullptr && n > 0 &&
           TalKernel->FindExercisesWithResults(static_cast<std::uint16_t>(1u << n), found) && found != 0;
}

void tQtActionHost::SaveCurrentExerciseResults(bool course)
{
    const int n = CurrentExerciseNumber();
    // Number 0 means that no exercise is current; without this test it would be sent as bit 0.
    if (TalKernel != nullptr && n > 0)
        TalKernel->SaveExerciseResults(static_cast<std::uint16_t>(1u << n), course, false);
}

void tQtActionHost::ApplyTutorLesson()
{
    if (TalKernel != nullptr)
        TalKernel->ApplyTutorLesson();
}

void tQtActionHost::ApplyStoredSetup()
{
    if (TalKernel != nullptr)
        TalKernel->ApplyStoredSetup();
}

void tQtActionHost::SetMetronomeVisible(bool visible)
{
    if (TalKernel != nullptr)
        TalKernel->SetMetronomeVisible(visible);
}

// The sound belongs to the MIDI player, while SetMetronomeVisible goes to the kernel; the two
// settings are independent of each other.
void tQtActionHost::SetMetronomeSound(bool on)
{
    if (CXMidiPlayer != nullptr)
        CXMidiPlayer->SetClicksAudible(on);
}

// Without a kernel there is no setup to save, so the answer is true and the caller may go on.
bool tQtActionHost::ConfirmSaveExerciseSetup() { return TalKernel == nullptr || TalKernel->ConfirmSaveExerciseSetup(); }

void tQtActionHost::SaveExerciseSetupAs(const std::string& path)
{
    if (TalKernel != nullptr)
        (void)TalKernel->SaveExerciseSetupAs(path);
}

std::string tQtActionHost::SetupFileName() const { return TalKernel != nullptr ? TalKernel->SetupFileName : std::string(); }

void tQtActionHost::EnableMidiInput(int exercise)
{
    // The exercise number is narrowed to a byte here, so it must lie in 0..255.
    if (tMIDIInList* inputs = MIDIInList())
        inputs->EnableInput(static_cast<std::uint8_t>(exercise));
}

void tQtActionHost::DisableMidiInputs()
{
    if (tMIDIInList* inputs = MIDIInList())
        inputs->DisableInputs();
}

bool tQtActionHost::LessonComplete() const
{
    const tExerciseBaseClass* exercise = ShownExercise();
    // An exercise without a lesson is never complete; the lesson is tested before IsLessonComplete
    // is asked.
    return exercise != nullptr && exercise->Lesson() != nullptr && exercise->IsLessonComplete();
}

void tQtActionHost::NewQuestion()
{
    if (tExerciseBaseClass* exercise = ShownExercise()) {
        exercise->NewQuestion();
        // The focus moves after the question has been started, and stays where it is when no
        // exercise is shown.
        m_common.AnswerArea().FocusAnswerInput();
    }
}

void tQtActionHost::RepeatQuestion()
{
    if (tExerciseBaseClass* exercise = ShownExercise())
        exercise->RepeatQuestion();
}

void tQtActionHost::Button3()
{
    if (tExerciseBaseClass* exercise = ShownExercise())
        exercise->Button3();
}

void tQtActionHost::Button4()
{
    if (tExerciseBaseClass* exercise = ShownExercise())
        exercise->Button4();
}

void tQtActionHost::StopQuestion()
{
    if (tExerciseBaseClass* exercise = ShownExercise())
        exercise->StopQuestion(true, false, true);
}

void tQtActionHost::ResetExercise(bool clearTimes)
{
    if (tExerciseBaseClass* exercise = ShownExercise())
        exercise->ResetExercise(clearTimes);
}

bool tQtActionHost::HasOption(int bit) const
{
    const tExerciseBaseClass* exercise = ShownExercise();
    return exercise != nullptr && exercise->HasOption(bit);
}

void tQtActionHost::SetStaffLayoutMode(int mode)
{
    if (tExerciseBaseClass* exercise = ShownExercise())
        exercise->SetStaffLayoutMode(mode);
}

void tQtActionHost::SetPlayChoice(int choice)
{
    tExerciseBaseClass* exercise = ShownExercise();
    // The choice is cast unchecked to tPlayChoice, so callers must pass a value of that
    // enumeration. An exercise without an answer list ignores it.
    if (exercise != nullptr && exercise->AnswerList() != nullptr)
        exercise->AnswerList()->PlayType().SetPlayChoice(static_cast<tPlayChoice>(choice));
}

void tQtActionHost::UndoAnswer()
{
    tExerciseBaseClass* exercise = ShownExercise();
    if (exercise != nullptr && exercise->AnswerManager() != nullptr)
        (void)exercise->AnswerManager()->Undo();
}

// Keeps two places in step: bit 2 of the exercise's window controls and the visible button. The
// button follows even when no exercise is shown.
void tQtActionHost::SetTipControl(bool on)
{
    if (tExerciseBaseClass* exercise = ShownExercise())
        ExerciseBase::SetBitInSet(exercise->WinState().Controls, 2, on);
    if (QWidget* tip = m_common.Panel1()->findChild<QWidget*>("SpeedButton_tip"))
        tip->setVisible(on);
}

bool tQtActionHost::InputChecked(tInput input) const
{
    const QAction* action = m_common.Action(InputAction(input));
    return action != nullptr && action->isChecked();
}

void tQtActionHost::SetInputChecked(tInput input, bool on) { SetChecked(InputAction(input), on); }

// Registers the option entries in two groups. Those made with the local helper "on" need the
// selection view's host and do nothing without it; those set directly on m_common work without
// that host.
void tQtActionHost::InstallOptionHandlers()
{
    using namespace OptionSetters;
    // The host is asked for at each click and not kept, so a host installed or replaced later is
    // the one that gets the value.
    auto host = [] { return ExerciseViews::SelectionView().Host; };
    // Flips a settings byte and returns the new state. Any value other than 0 counts as on, so 5
    // becomes 0 and the next call makes it 1.
    auto toggleByte = [](std::size_t offset) {
        ProgramSettingsRec.SetByte(offset, ProgramSettingsRec.Byte(offset) != 0 ? 0 : 1);
        return ProgramSettingsRec.Byte(offset) != 0;
    };
    // Flips one option bit and returns its new state while leaving the others alone. With flags
    // 0x14, toggleBit(4) stores 0x04 and returns false.
    auto toggleBit = [](int bit) {
        const std::uint32_t flags = ProgramSettingsRec.Longword(kPsOptionBits) ^ (1u << bit);
        ProgramSettingsRec.SetLongword(kPsOptionBits, flags);
        return ((flags >> bit) & 1u) != 0;
    };
    // Wraps a handler so that it runs only with a host present. Because the test comes first, a
    // toggle inside the handler does not change the stored setting when nobody could take the new
    // value. Everything is captured by value, since these helpers are locals and the handlers
    // outlive the function.
    auto on = [this, host](const char* handler, std::function<void(IViewSelectionHost&, QObject*)> run) {
        m_common.SetHandler(handler, [host, run = std::move(run)](QObject* sender) {
            if (IViewSelectionHost* h = host())
                run(*h, sender);
        });
    };
    // This name and the next share one toggle. A click must reach just one of them, because two
    // runs would cancel each other.
    on("Menub_PlayToneOnClickClick", [toggleByte](IViewSelectionHost& h, QObject*) { h.SetPlayToneOnClick(toggleByte(kPsPlayToneOnClick)); });
    on("Menub_PlayToneOnClick", [toggleByte](IViewSelectionHost& h, QObject*) { h.SetPlayToneOnClick(toggleByte(kPsPlayToneOnClick)); });
    on("Menub_ShowFirstToneClick", [toggleByte](IViewSelectionHost& h, QObject*) { h.SetShowFirstTone(toggleByte(kPsShowFirstTone)); });
    on("Menub_PlayFirstToneClick", [toggleBit](IViewSelectionHost& h, QObject*) { h.SetPlayFirstTone(toggleBit(4)); });
    on("Menub_ShowClapsClick", [toggleBit](IViewSelectionHost& h, QObject*) { h.SetShowClaps(toggleBit(2)); });
    on("Menub_ShowPitchCurveClick", [toggleBit](IViewSelectionHost& h, QObject*) { h.SetShowPitchCurve(toggleBit(3)); });
    on("Menub_EvaluateNoteLengthClick",
       [toggleByte](IViewSelectionHost& h, QObject*) { h.SetEvaluateNoteLength(toggleByte(kPsEvaluateNoteLength)); });
    // The record stores the tag as a byte while the host gets the full number, so the tags of such
    // entries must stay within 0..255 for both to agree.
    on("AutoAnswerItemClick", [](IViewSelectionHost& h, QObject* sender) {
        ProgramSettingsRec.SetByte(kPsAutoAnswer, static_cast<std::uint8_t>(TagOf(sender)));
        h.SetAutoAnswer(TagOf(sender));
    });
    on("TonenamingItemClick", [this](IViewSelectionHost& h, QObject* sender) {
        // The byte to write depends on the current exercise, so the tone naming is stored by
        // exercise number and not as one common choice.
        ProgramSettingsRec.SetByte(ToneNamingByte(CurrentExerciseNumber()), static_cast<std::uint8_t>(TagOf(sender)));
        h.SetToneNamingChoice(TagOf(sender));
    });
    on("NoteArticulationItemClick", [](IViewSelectionHost& h, QObject* sender) {
        ProgramSettingsRec.SetByte(kPsNoteArticulation, static_cast<std::uint8_t>(TagOf(sender)));
        h.SetNoteArticulation(TagOf(sender));
    });
    on("NoteIDItemClick", [this](IViewSelectionHost&, QObject* sender) {
        const int mode = TagOf(sender);
        // The mode in use changes at once, whatever is shown; it is stored only for the exercises
        // 1 to 14, which have a settings byte of their own.
        NoteIdentificationMode = static_cast<std::uint8_t>(mode);
        const int n = CurrentExerciseNumber();
        if (n >= 1 && n <= 14)
            ProgramSettingsRec.SetByte(NoteIdentificationByte(n), static_cast<std::uint8_t>(mode));
        // Only a tone identification exercise has a first tone to redraw; for others the cast
        // gives null.
        if (auto* tones = dynamic_cast<tExTonesID*>(ShownExercise()))
            tones->RefreshFirstTone();
    });
    on("ReplayLimitItemClick", [](IViewSelectionHost& h, QObject* sender) {
        ProgramSettingsRec.SetByte(kPsReplayLimit, static_cast<std::uint8_t>(TagOf(sender)));
        h.SetReplayQuestionLimit(TagOf(sender));
        // The limit appears in the status panel, so the panel is laid out and the question counter
        // updated after the host has the new value.
        h.LayoutStatusPanel(0);
        if (TalKernel != nullptr)
            TalKernel->UpdateQuestionCounter();
    });
    on("AutoNewItemClick", [](IViewSelectionHost& h, QObject* sender) {
        const tAutoNew choice = AutoNewFromTag(TagOf(sender));
        ProgramSettingsRec.SetByte(kPsAutoNew, choice.on ? 1 : 0);
        // Some choices leave the "if correct" part as it was. The call below therefore reads both
        // bytes back from the record, so a kept value reaches the host too.
        if (!choice.keepIfCorrect)
            ProgramSettingsRec.SetByte(kPsAutoNewIfCorrect, choice.ifCorrect ? 1 : 0);
        h.SetAutoNewQuestion(ProgramSettingsRec.Byte(kPsAutoNew) != 0, ProgramSettingsRec.Byte(kPsAutoNewIfCorrect));
    });
    on("Menub_AutoReplayQuestionClick", [](IViewSelectionHost& h, QObject* sender) {
        auto* entry = qobject_cast<QAction*>(sender);
        // Takes over the entry's check mark instead of flipping the stored byte, so the two cannot
        // drift apart. A sender that is not an action counts as unchecked.
        const bool checked = entry != nullptr && entry->isChecked();
        ProgramSettingsRec.SetByte(kPsAutoReplay, checked ? 1 : 0);
        h.SetAutoReplayQuestion(checked);
    });
    on("AnswerTimeLimitItemClick", [](IViewSelectionHost& h, QObject* sender) {
        ProgramSettingsRec.SetByte(kPsAnswerTimeLimit, static_cast<std::uint8_t>(TagOf(sender)));
        h.SetAnswerTimeLimit(TagOf(sender));
        h.LayoutStatusPanel(0);
        if (TalKernel != nullptr)
            TalKernel->UpdateQuestionCounter();
    });
    on("MenubSpin_AutoNewDelayClick", [](IViewSelectionHost& h, QObject* sender) {
        ProgramSettingsRec.SetByte(kPsAutoNewDelay, static_cast<std::uint8_t>(TagOf(sender)));
        h.SetAutoNewQuestionDelay(TagOf(sender));
    });
    on("MenubSpin_AutoReplayDelay2Click", [](IViewSelectionHost& h, QObject* sender) {
        ProgramSettingsRec.SetByte(kPsAutoReplayDelay, static_cast<std::uint8_t>(TagOf(sender)));
        h.SetAutoReplayDelay(TagOf(sender));
    });
    // From here on the handlers serve the player, the clap manager or a check mark directly. The
    // setting is stored even when there is no player yet.
    m_common.SetHandler("Menub_PlayWithmetronomeClick", [this, toggleByte](QObject*) {
        const bool with = toggleByte(kPsPlayWithMetronome);
        if (CXMidiPlayer != nullptr)
            CXMidiPlayer->SetClicksWritten(with);
        SetEntryChecked("Menub_PlayWithmetronome", with);
    });
    m_common.SetHandler("Menub_RecordWithMetronomeClick", [this, toggleByte](QObject*) {
        const bool with = toggleByte(kPsRecordWithMetronome);
        // The same field is set from the stored byte in ApplyWindowSettings, so a change to this
        // rule has to be made in both places.
        m_common.AnswerInstruments().ClapManager().FixedStart = with;
        SetEntryChecked("Menub_RecordWithMetronome", with);
    });
    m_common.SetHandler("Menub_PlayLeadInClick", [this, toggleByte](QObject*) {
        const bool leadIn = toggleByte(kPsPlayLeadIn);
        if (CXMidiPlayer != nullptr)
            CXMidiPlayer->SetPlayStyle(leadIn ? 1 : 0);
        SetEntryChecked("Menub_PlayLeadIn", leadIn);
    });
    m_common.SetHandler("Menub_AutoShowRhythmClick", [this, toggleByte](QObject*) {
        SetEntryChecked("Menub_AutoShowRhythm", toggleByte(kPsAutoShowRhythm));
    });
    m_common.SetHandler("MetronomeClicksItemClick", [this](QObject* sender) {
        // The position in this list is the stored value: the third name stores 2.
        // ApplyWindowSettings has the same list for the way back, so the order must match there.
        const char* const kClicks[] = {"Menub_MetronomeClicksNone", "Menub_MetronomeClicksFirstBeat",
                                       "Menub_MetronomeClicksCompound", "Menub_MetronomeClicksAllBeats"};
        for (int i = 0; i < 4; ++i)
            if (sender != nullptr && sender->objectName() == kClicks[i]) {
                ProgramSettingsRec.SetByte(kPsPlayerModeValue, static_cast<std::uint8_t>(i));
                SetEntryChecked(kClicks[i], true);
            }
    });
    // Submenus check the entry in force as they open.
    m_common.SetHandler("Menub_TonenamingClick", [this](QObject*) {
        // Styles count from 1 and menu entries from 0, so style 3 checks the entry at index 2.
        // Style 0 stands for no entry and checks nothing.
        if (ToneNaming().Style > 0)
            CheckMenuEntry("Menub_Tonenaming", ToneNaming().Style - 1);
    });
    m_common.SetHandler("Menub_NoteIdentificationClick", [this](QObject*) {
        // The mode itself is the index here, without the shift by one that tone naming needs.
        CheckMenuEntry("Menub_NoteIdentification", NoteIdentificationMode);
    });
    m_common.SetHandler("Menub_NoteArticulationClick", [this](QObject*) {
        // Articulation 1 stands in unless the exercise has the articulation option and a setup;
        // only then is the stored value used. The result also counts from 1, hence the subtraction
        // for the index.
        int articulation = 1;
        const tExerciseBaseClass* exercise = ShownExercise();
        if (exercise != nullptr && exercise->HasOption(kObArticulation) && exercise->Setup() != nullptr)
            articulation = ProgramSettingsRec.Byte(kPsNoteArticulation);
        CheckMenuEntry("Menub_NoteArticulation",
                       OptionSetters::ShownArticulation(articulation, exercise != nullptr && exercise->HasOption(kObSustained)) - 1);
    });
    m_common.SetHandler("Menu_PlayTonicClick", [](QObject*) {
        auto* tones = dynamic_cast<tExTonesID*>(ShownExercise());
        // Applies only to a tone identification exercise with this option set; for any other the
        // entry does nothing.
        if (tones != nullptr && tones->HasOption(kObCountInOnly))
            tones->FinishQuestion(3);
    });
}

// Works on entries owned by the main window, while SetChecked works on the actions of m_common. An
// action that is not checkable shows no mark, so that is set first.
void tQtActionHost::SetEntryChecked(const char* name, bool on)
{
    if (QAction* entry = m_main != nullptr ? m_main->Entry(name) : nullptr) {
        entry->setCheckable(true);
        entry->setChecked(on);
    }
}

void tQtActionHost::CheckMenuEntry(const char* menuName, int index)
{
    QMenu* menu = m_main != nullptr ? m_main->Menu(menuName) : nullptr;
    if (menu == nullptr)
        return;
    // QMenu lists separators among its actions too, so an index counts them as well.
    const QList<QAction*> entries = menu->actions();
    index = OptionSetters::EntryOrFirst(index, static_cast<int>(entries.size()));
    // This test is still needed after EntryOrFirst: an empty menu has no valid index at all.
    if (index >= 0 && index < entries.size()) {
        entries[index]->setCheckable(true);
        entries[index]->setChecked(true);
    }
}

void tQtActionHost::InstallInstrumentHandlers()
{
    // The settings targets call these two when settings are applied later; the lambdas hold this
    // object, so it must outlive their use.
    m_common.SettingsTargets().OnApplyInstrumentProfiles = [this] { ApplyInstrumentProfiles(); };
    m_common.SettingsTargets().OnApplyWindowSettings = [this] { ApplyWindowSettings(); };
    // The settings were applied before the main window's handlers came: catch up.
    ApplyInstrumentProfiles();
    ApplyWindowSettings();
    m_common.SetHandler("StringTuningItemClick", [this](QObject* sender) {
        tCXProfiles* profiles = ProfilesUnit::Profiles();
        if (profiles == nullptr)
            return;
        // The adapter needs a valid profiles reference, hence the test just before. It lives for
        // this one call.
        tStringSchemeHost host(*this, *profiles);
        MenuCommands::SelectStringScheme(host, TagOf(sender));
    });
    m_common.SetHandler("Menub_Guitar_LefthandedClick", [this](QObject*) {
        tCXProfiles* profiles = ProfilesUnit::Profiles();
        if (profiles == nullptr)
            return;
        profiles->SetLeftHanded(!profiles->LeftHanded);
        // The setter changes only the profile; this call brings the instruments and the check mark
        // into line with it.
        ApplyInstrumentProfiles();
    });
    m_common.SetHandler("Menub_Guitar_ShowDotsClick", [this](QObject*) {
        tCXProfiles* profiles = ProfilesUnit::Profiles();
        // The dots belong to the selected string instrument, so without one there is nothing to
        // switch, while the left-handed setting above belongs to the profiles as a whole.
        if (profiles == nullptr || profiles->StringInstrument == nullptr)
            return;
        tCXStringProfile& current = *profiles->StringInstrument;
        current.SetShowDotInlays(!current.ShowDotInlays);
        ApplyInstrumentProfiles();
    });
}

void tQtActionHost::InstallDialogCommands()
{
    m_common.SetHandler("Menub_LoadExSetupClick", [this](QObject*) { LoadSetupFile(); });
    m_common.SetHandler("Action_Tutor_OpenExecute", [this](QObject* sender) { OpenCourse(sender); });
    m_common.SetHandler("Menub_ProgramsettingsClick", [this](QObject*) { ShowProgramSettingsPage(-1); });
    m_common.SetHandler("Menub_MidiDevicesClick", [this](QObject*) { ShowProgramSettingsPage(2); });
    m_common.SetHandler("Menub_AdministrationClick", [this](QObject*) { ShowSystemSettings(m_main); });
    m_common.SetHandler("Menub_ShowGuitarTunerClick", [](QObject*) { GuitarTunerUnit::ShowGuitarTuner(); });
}

// Finds the home screen among the application's top-level windows, since no pointer to it is kept
// here. When none exists, nothing happens, so callers need no test.
void tQtActionHost::RefreshHomeScreen()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* home = qobject_cast<tMenuDialog*>(top)) {
            home->RefreshTrainingModes();
            home->UpdateTeacherPanel();
        }
}

// Loads a setup file in one of two ways. With no exercise shown, the file is noted as the current
// user's training mode; with one shown, the kernel loads it into the running exercise.
void tQtActionHost::LoadSetupFile()
{
    tUserFileList* store = UserFileList();
    tUserInfo* user = store != nullptr ? store->CurrentUser() : nullptr;
    tExerciseBaseClass* exercise = ShownExercise();
    if (exercise == nullptr) {
        std::string path;
        // The user is tested first, so no file dialog opens when there is nobody to store the
        // choice for.
        if (user == nullptr || !FileChList::ChooseExSetupFile(path, false))
            return;
        user->CurrentMode.SetupPath = path;
        user->CurrentMode.SetupType = ceFile;
        RefreshHomeScreen();
        return;
    }
    // The exercise is in state 1 while the file dialog is open.
    exercise->SetState(1);
    std::string path;
    if (FileChList::ChooseExSetupFile(path, false) && TalKernel != nullptr) {
        (void)TalKernel->LoadExerciseSetupFile(path, false);
        TalKernel->UpdateExerciseControls();
    }
    // The shown exercise is fetched again instead of reusing the pointer from before the load.
    // State 2 is set after a cancelled choice too, so the exercise does not remain in state 1.
    if (tExerciseBaseClass* shown = ShownExercise())
        shown->SetState(2);
}

// Runs only while no exercise is shown. The sender decides where the path comes from: the open
// action asks with a dialog, another action is taken for a recent-course entry, and a call without
// an action does nothing.
void tQtActionHost::OpenCourse(QObject* sender)
{
    if (ShownExercise() != nullptr || TalKernel == nullptr)
        return;
    std::string path;
    auto* action = qobject_cast<QAction*>(sender);
    if (action != nullptr && action->objectName() == QLatin1String("Action_Tutor_Open")) {
        if (!FileChList::ChooseCourseToOpen(path))
            return;
    } else if (action != nullptr) {
        // A recent-course entry carries its course's path in the hint.
        path = action->toolTip().toStdString();
        std::error_code error;
        // Macros are expanded only for this test; the path is stored further down as the entry
        // gave it. The error code overload makes a file system error count as a missing file
        // instead of throwing.
        if (path.empty() || !std::filesystem::exists(DataAxs::ExpandPathMacros(path), error))
            return;
    } else {
        return;
    }
    // The list is extended before the menus are rebuilt from it. The path is a copy, so it stays
    // valid even if the rebuild replaces the clicked entry.
    TalKernel->RecentFiles().Add(path);
    KernelRights::UpdateCourseMenus(*TalKernel, TalKernel->RecentFiles());
    tUserFileList* store = UserFileList();
    if (tUserInfo* user = store != nullptr ? store->CurrentUser() : nullptr)
        user->CurrentMode.SelectCourseFile(path, false);
    RefreshHomeScreen();
}

void tQtActionHost::ShowProgramSettingsPage(int page)
{
    if (TalKernel == nullptr)
        return;
    tQtSettingsTargets& targets = m_common.SettingsTargets();
    // The targets need the parent before the dialog opens, and they also carry its outcome:
    // Accepted is read after the call, and a cancelled dialog applies nothing.
    targets.SetParentWindow(m_main);
    KernelSettings::ShowProgramSettings(*TalKernel, page, nullptr, nullptr);
    if (!targets.Accepted())
        return;
    // What the dialog changed takes effect at once: language and font, the
    // menus, the instruments and the tip button.
    KernelSettings::ApplyProgramSettings(*TalKernel, false, true);
    ApplyWindowSettings();
    ApplyInstrumentProfiles();
    targets.ApplyTipButtonSetting();
}

void tQtActionHost::ShowResults() { PeopleWindows::ShowUserResults(CurrentExerciseNumber()); }

// May be called with null: the status strip is then skipped and the people windows lose their
// parent. The preparer gives editors opened from those windows the same callbacks as the one in
// EditCurrentUser.
void tQtActionHost::SetMainWindow(tCantorixMain* main)
{
    m_main = main;
    if (main != nullptr && main->StatusStrip() != nullptr) {
        main->StatusStrip()->SetResultsActions(m_common.Action("Action_Results"), m_common.Action("Action_Highscore"));
        main->StatusStrip()->SetOverviewAction(m_common.Action("Action_Overview"));
    }
    PeopleWindows::SetParent(main);
    PeopleWindows::SetUserEditorPreparer([this](UserEditor::tAddUserForm& editor) { PrepareUserEditor(editor); });
}

// Edits the current user and then brings results, synchronisation and home screen up to date. A
// cancelled editor returns before any of this.
void tQtActionHost::EditCurrentUser()
{
    tUserFileList* store = UserFileList();
    tUserInfo* user = store != nullptr ? store->CurrentUser() : nullptr;
    if (user == nullptr)
        return;
    // The editor's own client: ticking the synchronisation checks the account
    // with the service, and OK stores it only once the service took it.
    UserEditor::tEditorConnector connector;
    // The editor gets a pointer to the connector, so the connector is declared first and destroyed
    // last. Bind can follow only once the editor's cloud part exists.
    UserEditor::tAddUserForm editor(&connector, m_main);
    connector.Bind(editor.Cloud());
    PrepareUserEditor(editor);
    // Taken before the editor runs, because the comparison below needs the state before the edit.
    const bool wasSyncing = store->IsCloudSyncActive();
    if (!editor.EditUser(*user, false))
        return;
    store->LoadUserResults(user, false);
    // A profile linked just now gets its first synchronisation here: the
    // course lessons practised before go up, and the service's come down.
    if (CloudSynchronizer != nullptr) {
        // Credentials are set after every accepted edit, and before SyncAll, which needs the
        // account just entered. The full synchronisation runs only on the change from off to on.
        CloudSynchronizer->SetCredentials(user);
        if (!wasSyncing && store->IsCloudSyncActive())
            CloudSynchronizer->SyncAll();
    }
    RefreshHomeScreen();
}

void tQtActionHost::PrepareUserEditor(UserEditor::tAddUserForm& editor)
{
    editor.RequestAdminRight = [] { return AdminRights::RequestAdminRight(); };
    editor.EditPitchRange = [this](std::int8_t& low, std::int8_t& high) {
        // The dialog works on unsigned bytes while the user's range is signed. The casts keep the
        // bit pattern, so -1 travels as 255 and comes back as -1. On a cancel low and high stay
        // unwritten.
        std::uint8_t range[2] = {static_cast<std::uint8_t>(low), static_cast<std::uint8_t>(high)};
        if (!m_common.SetupDialogs().EditPitchRange(range[0], range[1], LangText(kTxtVocalRange) + ":", 3, 11))
            return false;
        low = static_cast<std::int8_t>(range[0]);
        high = static_cast<std::int8_t>(range[1]);
        return true;
    };
    // A changed status takes the rights and the settings of the new level at once.
    editor.StudentStatusChanged = [](bool wasStudent) {
        tUserFileList* users = UserFileList();
        // The user is looked up when the callback runs, so it acts on whoever is current then and
        // not on the user at the time of preparing.
        tUserInfo* current = users != nullptr ? users->CurrentUser() : nullptr;
        if (TalKernel == nullptr || current == nullptr)
            return;
        const int access = current->GetEffectiveAccess();
        // The access level is applied first, then the rights computed from the same value. The
        // program settings follow only for someone who was a student before.
        Editions::ApplyAccessLevel(access);
        KernelRights::ApplyUserRights(*TalKernel, access, TalKernel->MayEditChords, false);
        if (wasStudent)
            KernelSettings::ApplyProgramSettings(*TalKernel, false, true);
    };
}

// Carries the stored settings to the check marks, the clap manager and the staff. It runs at
// installation, when the settings targets ask for it and after an accepted settings dialog, so it
// must be repeatable and only read the record here.
void tQtActionHost::ApplyWindowSettings()
{
    using namespace OptionSetters;
    using ActionHandlers::kPsMouseAccidentals;
    const tProgramSettingsRec& rec = ProgramSettingsRec;
    // False marks these as calls without a sender, as in the handlers registered by Install.
    m_handlers.MetronomeSound(false);
    m_handlers.MetronomeDisplay(false);
    const std::uint32_t bits = rec.Longword(kPsOptionBits);
    SetEntryChecked("Menub_PlayWithmetronome", rec.Byte(kPsPlayWithMetronome) != 0);
    SetEntryChecked("Menub_RecordWithMetronome", rec.Byte(kPsRecordWithMetronome) != 0);
    // Bits 2, 3 and 4 are the ones toggleBit flips in InstallOptionHandlers; the numbers must
    // agree in both places.
    SetEntryChecked("Menub_ShowClaps", (bits >> 2) & 1u);
    SetEntryChecked("Menub_ShowPitchCurve", (bits >> 3) & 1u);
    SetEntryChecked("Menub_PlayFirstTone", (bits >> 4) & 1u);
    SetEntryChecked("Menub_PlayLeadIn", rec.Byte(kPsPlayLeadIn) != 0);
    SetEntryChecked("Menub_AutoShowRhythm", rec.Byte(kPsAutoShowRhythm) != 0);
    const char* const kClicks[] = {"Menub_MetronomeClicksNone", "Menub_MetronomeClicksFirstBeat",
                                   "Menub_MetronomeClicksCompound", "Menub_MetronomeClicksAllBeats"};
    const int clicks = rec.Byte(kPsPlayerModeValue);
    // Sets the mark on the matching entry and clears it on the others; a stored value above 3
    // matches none of the four.
    for (int i = 0; i < 4; ++i)
        SetEntryChecked(kClicks[i], i == clicks);
    SetChecked("Action_Note_MouseAccidentals", rec.Byte(kPsMouseAccidentals) != 0);
    tAnswerInstruments& instruments = m_common.AnswerInstruments();
    instruments.ClapManager().SetClickSource(rec.Byte(kPsClickSource));
    // Recording with the metronome fixes the take's start to the count.
    instruments.ClapManager().FixedStart = rec.Byte(kPsRecordWithMetronome) != 0;
    // The staff may not exist, and then its settings are skipped. Of the option bits, bit 1 picks
    // the music font: set gives font 2, clear gives font 1.
    if (tStaffWidget* staff = instruments.Staff()) {
        staff->Staff().MouseAccidentals = rec.Byte(kPsMouseAccidentals) != 0;
        staff->Staff().SetNoteSpacing(rec.Byte(kPsNoteSpacing));
        (void)staff->Staff().SetMusicFont((bits >> 1) & 1u ? 2 : 1);
    }
}

// Updates the answer instruments first, then what names or marks the string instrument: the guitar
// action, the tunings menu and the two guitar entries. Without a string instrument only the first
// part happens.
void tQtActionHost::ApplyInstrumentProfiles()
{
    m_common.AnswerInstruments().ApplyInstrumentProfiles();
    const tCXProfiles* profiles = ProfilesUnit::Profiles();
    const tCXStringProfile* strings = profiles != nullptr ? profiles->StringInstrument : nullptr;
    if (strings == nullptr)
        return;
    const std::string caption = strings->GetDisplayName();
    if (QAction* guitar = m_common.Action("Action_AnswerInput_Guitar")) {
        guitar->setText(QString::fromStdString(caption));
        // The action's text keeps the ampersands, which Qt reads as keyboard shortcuts; a tooltip
        // would show them literally, so they are stripped there.
        guitar->setToolTip(QString::fromStdString(OSCommon::StripAmpersands(caption)));
    }
    if (QMenu* tunings = m_main != nullptr ? m_main->Menu("Menub_GuitarTunings") : nullptr) {
        const QList<QAction*> entries = tunings->actions();
        for (qsizetype i = 0; i < entries.size(); ++i)
            entries[i]->setChecked(i == strings->StringScheme);
    }
    SetEntryChecked("Menub_Guitar_Lefthanded", profiles->LeftHanded);
    if (QAction* dots = m_main != nullptr ? m_main->Entry("Menub_Guitar_ShowDots") : nullptr) {
        // A bowed instrument has no dots to show, so its entry is unchecked and disabled, whatever
        // its stored flag says. The flag itself is left as it is.
        const bool bowed = strings->IsBowedInstrument();
        dots->setCheckable(true);
        dots->setChecked(!bowed && strings->ShowDotInlays);
        dots->setEnabled(!bowed);
    }
}

void tQtActionHost::RefreshToolbarViewEntries()
{
    // The notation menu is the main window's; the exercise view enables it.
    const QMenu* notation = m_main != nullptr ? m_main->Menu("Menu_Notation") : nullptr;
    // The rules for which entry is enabled or checked lie in ToolbarViewEntries; this side
    // supplies the facts. The callback reads whether a tool window is shown from the settings byte
    // for its number.
    const MenuCommands::tToolbarEntries entries = MenuCommands::ToolbarViewEntries(
        ExerciseCurrent(), notation != nullptr && notation->isEnabled(),
        [](int window) { return ProgramSettingsRec.Byte(ActionHandlers::ToolWindowShownByte(window)) != 0; });
    for (const MenuCommands::tToolbarEntry& entry : entries) {
        if (QAction* action = m_common.Action(entry.action)) {
            action->setEnabled(entry.enabled);
            SetChecked(entry.action, entry.checked);
        }
    }
}

// Counterpart of SetEntryChecked for the actions of m_common. An unknown name is ignored.
void tQtActionHost::SetChecked(const char* name, bool on)
{
    if (QAction* action = m_common.Action(name)) {
        action->setCheckable(true);
        action->setChecked(on);
    }
}

void tQtActionHost::SetMidiActionsChecked(bool midiIn, bool remote)
{
    SetChecked("Action_AnswerInput_MidiIn", midiIn);
    SetChecked("Action_MIDIremote", remote);
}

void tQtActionHost::SetMetronomeChecked(bool display, bool sound)
{
    SetChecked("Action_MetronomeVisible", display);
    SetChecked("Action_MetronomeSound", sound);
}

void tQtActionHost::SetWindowControls(std::uint16_t answerInputs) { m_common.AnswerArea().SetWindowControls(answerInputs); }

// The tool windows are part of the main window's strip; the note-entry
// toolbar is its own.
void tQtActionHost::ShowToolWindow(int window, bool)
{
    // Only window 7 needs work here. The shown flag is not passed on, so the main window has to
    // find out for itself whether the toolbar is visible.
    if (window == 7 && m_main != nullptr)
        m_main->UpdateNoteToolbar();
}

void tQtActionHost::SetMouseAccidentals(bool on)
{
    // Changes the staff in use now; ApplyWindowSettings sets the same field from the stored byte.
    if (tStaffWidget* staff = m_common.AnswerInstruments().Staff())
        staff->Staff().MouseAccidentals = on;
}

// Stops both sets of question timers: the Qt timers found by name under m_common, and the timers
// held by the exercise view. Either kind may be missing, so each is tested.
void tQtActionHost::StopQuestionTimers()
{
    for (const char* name : {"AutoNewQuestTimer", "Timer_AutoRepeatQuestion", "QuestionTimeLimitTimer"})
        if (auto* timer = m_common.findChild<QTimer*>(name))
            timer->stop();
    const tExerciseView& view = ExerciseViews::MainView();
    for (TMainTimer* timer : {view.AutoNewQuestTimer, view.Timer_AutoRepeatQuestion, view.QuestionTimeLimitTimer})
        if (timer != nullptr)
            timer->SetEnabled(false);
}

tReply tQtActionHost::AskResetResults()
{
    switch (DialogHelpers::ShowAppMessageBox(LangText(kTxtResetResults), "",
                                             DialogHelpers::mbYesNoCancel | DialogHelpers::mbIconQuestion)) {
    case DialogHelpers::idYes: return tReply::Yes;
    case DialogHelpers::idNo: return tReply::No;
    // Any other result, such as a closed message box, counts as Cancel, so results are not reset
    // without a clear answer.
    default: return tReply::Cancel;
    }
}

bool tQtActionHost::FileExists(const std::string& path) const
{
    std::error_code ec;
    // A folder does not count as a file, and a file system error gives false instead of an
    // exception. Macros are not expanded here, so the caller must pass a real path.
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

// Compares the file name alone, so a file with the autosave name counts in any folder. An empty
// path counts as well, as a setup that has no file of its own yet.
bool tQtActionHost::IsAutosaveFile(const std::string& path) const
{
    const std::filesystem::path name = std::filesystem::path(path).filename();
    return path.empty() || name == std::filesystem::path(std::string(DataAxs::kCustomAutosaveName));
}

std::string tQtActionHost::SetupFolder() const
{
    return DataAxs::ExpandPathMacros(ProgramSettingsRec.Text(kPsSetupFolder, 255));
}

std::string tQtActionHost::ChooseSetupFileToSave(const std::string& proposed)
{
    std::string path = proposed;
    // The proposal is copied because the dialog writes its choice into the same string. An empty
    // result means that the user cancelled.
    return FileChList::ChooseExSetupFile(path, true) ? path : std::string();
}

std::string tQtActionHost::ChooseCourseToPublish(const std::string& proposed)
{
    std::string path = proposed;
    return FileChList::ChooseCourseToOpen(path, true) ? path : std::string();
}

void tQtActionHost::PublishCourse(const std::string& path)
{
    // Without a synchronizer the request is dropped silently, and its result is not reported to
    // the caller either.
    if (CloudSynchronizer != nullptr)
        (void)CloudSynchronizer->PublishCourse(path, true);
}

std::string tQtActionHost::OwnChoiceCourse() const { return {}; }

void tQtActionHost::ShowHelpTopic(int topic) { OSCommon::ShowHelpTopic(topic); }

// The default is false, so a tip that is switched off or cannot be shown answers false. Under the
// rules of tTipFormRules a hint gives true only when it was shown and left unticked.
bool tQtActionHost::ShowTip(int tip) { return Tips::ShowTip(tip, false, false); }

// Marks the kernel as editing and locks the setup, results and overview actions meanwhile.
// Switching off enables all three again, whatever their state was before.
void tQtActionHost::SetCourseEditing(bool on)
{
    if (TalKernel != nullptr)
        TalKernel->CourseEditorOpen = on;
    for (QAction* action : {m_common.Action("Action_ExSetup"), m_common.Action("Action_Results"),
                            m_common.Action("Action_Overview")})
        if (action != nullptr)
            action->setEnabled(!on);
}

void tQtActionHost::OpenCourseEditor(int exercise)
{
    // The editor closed by its own window leaves the editing state as its menu entry would.
    CourseEditorUi::OnShown() = [this](bool shown) {
        SetCourseEditorChecked(shown);
        // When the editing state was already ended elsewhere, the flag is clear and the actions
        // are not touched a second time.
        if (!shown && TalKernel != nullptr && TalKernel->CourseEditorOpen)
            SetCourseEditing(false);
    };
    CourseEditorUi::Open(exercise, m_main);
}

// True when no editor is open or when it agreed to close; false means that it is still open and
// the caller must not go on.
bool tQtActionHost::CloseCourseEditor() { return !CourseEditorUi::IsOpen() || CourseEditorUi::Close(); }

void tQtActionHost::SetCourseEditorChecked(bool on) { SetChecked("Action_TutorEdit", on); }

bool tQtActionHost::CourseEditorOpen() const { return TalKernel != nullptr && TalKernel->CourseEditorOpen; }

// Lets the user edit a copy-like setup object and takes the result over only after the form was
// accepted. On a false return this function has written neither of the two flags, so callers must
// not read them then.
bool tQtActionHost::EditExerciseSetup(bool& toneDataChanged, bool& setupChanged)
{
    tToneDataV6* tones = ToneData();
    if (TalKernel == nullptr || CurrentExSetup == nullptr || tones == nullptr)
        return false;
    // The form refers to this object, so it is created first and gets its teacher flag before the
    // form is built.
    tExSetupParentObject object(TalKernel->SongDatabase(), ProgramSettingsRec);
    object.Teacher = TalKernel->TeacherRights;
    tExSetupParentForm form(object, m_common.SetupDialogs(), QApplication::activeWindow());
    ProgramWiring::ConnectSetupPages(form);
    // A negative exercise number is raised to 0 for the form.
    if (!form.Execute(std::max(TalKernel->CurrentExerciseNumber(), 0), *tones, DataAxs::GetSetupFileCaption(TalKernel->SetupFileName),
                      *CurrentExSetup))
        return false;
    // Writes the edits into the tone data and the current setup, and reports through the two flags
    // which of them changed.
    object.TakeEditedSetup(*tones, toneDataChanged, setupChanged, *CurrentExSetup);
    return true;
}

void tQtActionHost::MarkToneDataChanged()
{
    if (TalKernel != nullptr)
        TalKernel->ToneDataChanged = true;
}

bool tQtActionHost::SetupModified() const { return TalKernel != nullptr && TalKernel->SetupEdited; }

void tQtActionHost::MarkSetupModified()
{
    if (TalKernel != nullptr)
        TalKernel->SetupEdited = true;
}

// Shows the setup's name followed by the text for a changed setup in brackets. It changes only the
// caption; the edited flag is set by MarkSetupModified.
void tQtActionHost::ShowSetupChangedCaption()
{
    if (TalKernel != nullptr)
        TalKernel->UpdateMainCaption(DataAxs::GetSetupFileCaption(TalKernel->SetupFileName) + " (" +
                                     LangText(kTxtSetupChanged) + ")");
}

void tQtActionHost::SetSaveSetupEnabled(bool on)
{
    if (QAction* save = m_common.Action("Action_SaveExSetup"))
        save->setEnabled(on);
}

void tQtActionHost::UpdateExerciseControls()
{
    if (TalKernel != nullptr)
        TalKernel->UpdateExerciseControls();
}
