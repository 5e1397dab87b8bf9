/*
 * Holds the steps shared by exercises answered on an instrument and by exercises clapped against
 * the player's clock. The instrument part keeps the repeat button, clefs and play-style actions in
 * step with the answer list, which may be absent and is tested before use. The rhythm part
 * supplies the question generator and the sheet spacing, and the clap part counts player events
 * into bars until the generator's bar count is reached. Instrument overrides that have a base step
 * run it first and adjust afterwards; clap overrides do their own work first and then hand over to
 * the base.
 */
#include "exercises/exbases.h"

#include "audio/audioinput.h"
#include "audio/midiplayer.h"
#include "core/adminrights.h"
#include "core/dialoghelpers.h"
#include "core/exerciseid.h"
#include "core/programsettings.h"
#include "setups/exsetups.h"
#include "exercises/kernel.h"
#include "exercises/settingsbytes.h"
#include "exercises/view.h"
#include "instruments/manager.h"
#include "music/realtimelists.h"
#include "music/rhythm.h"
#include "platform/langtexts.h"

namespace {

constexpr int kTxtClapModeWarning = 969;
constexpr int kTxtClapModeWarningDetails = 970;
constexpr int kWarningFlags = 48;
constexpr std::uint16_t kClapSheetOptions = 917;

tExerciseView& View() { return ExerciseViews::MainView(); }

// Staff layout group of an exercise: 0 tone, 1 melody, 2 chord progression.
int LayoutGroup(int exercise)
{
    if (exercise == ex9MeloDict || exercise == ex13MeloRead || exercise == ex14MeloImit)
        return 1;
    // ApplyStaffSettings adds this group to kPsStaffLayoutModes, so each group has its own stored
    // byte: ex10ChordProg reads offset 2, ex13MeloRead offset 1.
    return exercise == ex10ChordProg ? 2 : 0;
}

}  // namespace

// --- tInstrumentExercise ---

tInstrumentExercise::tInstrumentExercise()
{
    // Or-ed in, so bits set by the base constructor stay. kObPlayStyles is not among them;
    // NewQuestion and CheckAnswer skip their play-style work without it.
    OptionBits |= (1u << kObArticulation) | (1u << kObSustained) | (1u << kObReplayLimitMenu) | (1u << kObReplayCounter);
}

void tInstrumentExercise::SetRepeatLimit(int limit)
{
    tExerciseBaseClass::SetRepeatLimit(limit);
    const bool hasNotes = GetAnswerVoice() && GetAnswerVoice()->Count() > 0;
    // A limit of 0 means unlimited. With a limit of 3 the button is on after two plays and off
    // after the third, until the question is answered.
    SetButtonEnabled(1, hasNotes && (Answered() || ReplayLimit() == 0 || PlayCount() < ReplayLimit()));
}

void tInstrumentExercise::SetStaffLayoutMode(int mode)
{
    tExerciseBaseClass::SetStaffLayoutMode(mode);
    // In other states only the base learns the new mode, and the staves of the list stay as they
    // are.
    if (State() != 2 || !AnswerList())
        return;
    AnswerList()->AssignStaves(true);
    if (mode == 2 && Setup())
        AnswerList()->SetClefs(Setup()->GetRangeKind(), 5, -1);
}

void tInstrumentExercise::SetNoteArticulation(int value)
{
    if (AnswerList())
        AnswerList()->PlayType().Options[2] = static_cast<std::uint8_t>(value);
}

void tInstrumentExercise::CreateVoices()
{
    if (AnswerList())
        AnswerList()->Sheet().Flag = 0;   // no fine spacing
}

void tInstrumentExercise::ConfigureMidiPlayer()
{
    tExerciseBaseClass::ConfigureMidiPlayer();
    if (!CXMidiPlayer)
        return;
    // These calls follow the base step, so they have the last word on profile, options and style.
    CXMidiPlayer->SelectProfile(0);
    CXMidiPlayer->DefaultPlayType().Options[0] = 0;
    CXMidiPlayer->DefaultPlayType().Options[1] = 0;
    CXMidiPlayer->SetPlayStyle(0);
}

void tInstrumentExercise::EnablePlayStyles()
{
    for (IViewAction* action : {View().Action_Playstyle_Harm, View().Action_Playstyle_Up, View().Action_Playstyle_Down})
        if (action)
            action->SetEnabled(true);
}

void tInstrumentExercise::NewQuestion()
{
    tExerciseBaseClass::NewQuestion();
    if (!HasOption(kObPlayStyles))
        return;
    // Course mode skips only the enabling; the check mark below still follows the play choice of
    // the list.
    if (!(TalKernel && TalKernel->CourseMode))
        EnablePlayStyles();
    if (!AnswerList())
        return;
    // The order must match the values of PlayChoice: 0 harmonic, 1 up, 2 down. A choice outside
    // 0..2 leaves the check marks alone.
    IViewAction* const actions[] = {View().Action_Playstyle_Harm, View().Action_Playstyle_Up,
                                    View().Action_Playstyle_Down};
    const int style = static_cast<int>(AnswerList()->PlayType().PlayChoice());
    if (style >= 0 && style < 3 && actions[style])
        actions[style]->SetChecked(true);
}

void tInstrumentExercise::CheckAnswer()
{
    // There is no course-mode test here, so after an answer the play styles can be used in a
    // course too.
    if (HasOption(kObPlayStyles))
        EnablePlayStyles();
    ++AnswerStep;
}

void tInstrumentExercise::ApplyStaffSettings()
{
    if (!AnswerList())
        return;
    AnswerList()->AssignStaves(true);
    // Mode 2 is kept and only its clefs are renewed from the setup's range. With any other mode
    // the stored program setting for the layout group is loaded and applied instead.
    if (StaffLayoutMode() == 2) {
        if (Setup())
            AnswerList()->SetClefs(Setup()->GetRangeKind(), 5, -1);
        return;
    }
    SetStaffLayoutMode(ProgramSettingsRec.Byte(kPsStaffLayoutModes + static_cast<std::size_t>(LayoutGroup(ExerciseNumber))));
}

tPitchExSetup* tInstrumentExercise::GetPitchSetup() const { return DataAxs::AsPitchExSetup(Setup()); }

// --- tMeterExercise ---

void tMeterExercise::SetCurrentNoteIndex(int n)
{
    if (AnswerManager())
        AnswerManager()->SetCurrentNoteIndex(n);
}

// --- tRhythmExercise ---

std::unique_ptr<tBasicVoiceGenerator> tRhythmExercise::CreateQuestionGenerator() { return std::make_unique<tVGRhythm>(); }

void tRhythmExercise::CreateVoices()
{
    if (AnswerList())
        AnswerList()->Sheet().Flag = 1;   // fine spacing
}

tRhythmExSetupV6* tRhythmExercise::GetRhythmSetup() const { return DataAxs::AsRhythmExSetup(Setup()); }

// Null when there is no generator or it is of another type, so callers test the result.
tVGRhythm* tRhythmExercise::GetRhythmGenerator() const { return dynamic_cast<tVGRhythm*>(Generator()); }

// --- tClapExercise ---

tClapExercise::tClapExercise() : m_clapRhythm(std::make_unique<tClapRhythm>())
{
    AnswerManagerKind = 5;
    OptionBits |= (1u << kObClapSounds) | (1u << kObMetronome) | (1u << kObMicClaps) | (1u << kObNoteLengths);
    UserValueIndex = 4;
}

// Defined here because the header only forward-declares tClapRhythm, and the unique_ptr needs the
// full type to delete it.
tClapExercise::~tClapExercise() = default;

void tClapExercise::AfterCreate()
{
    // tVGRhythm remembers the flag and passes it to a database source it creates later, so this
    // may run before a setup is known.
    if (tVGRhythm* generator = GetRhythmGenerator())
        generator->SetClapMode(true);
}

void tClapExercise::OnAnswerManagerEvent(tCXInstrumentManagerBase& sender, std::uint8_t code)
{
    if (code == mcTapAccepted) {
        OnClap();
        return;
    }
    if (code == 11)
        return;
    tRhythmExercise::OnAnswerManagerEvent(sender, code);
}

void tClapExercise::EnterExercise()
{
    // The timer belongs to the shared view, so each entry points it at the exercise now being
    // entered.
    if (TMainTimer* timer = View().Timer_ClapAni)
        timer->SetOnTimer([this](TMainTimer& sender) { OnClapAnimationTimer(sender); });
    tRhythmExercise::EnterExercise();
}

void tClapExercise::SetClapMode(bool on)
{
    m_clapRhythm->EvaluateNoteLength = on;
    // The message only informs; its result is dropped and the mode changes in either case.
    if (on && AudioInputMode != 0)
        (void)DialogHelpers::ShowAppMessageBox(Editions::EditionName(Editions::Edition()), LangText(kTxtClapModeWarning),
                                               LangText(kTxtClapModeWarningDetails), kWarningFlags);
    std::uint32_t choosable = Controls().Choosable();
    std::uint32_t forced = Controls().Forced();
    if (on) {
        // The microphone bit leaves both sets together and returns to both when the mode ends. The
        // action is unchecked as well, so it does not stay selected while unavailable.
        choosable &= ~(1u << kOptMicrophone);
        forced &= ~(1u << kOptMicrophone);
        if (View().Action_AnswerInput_Microphone)
            View().Action_AnswerInput_Microphone->SetChecked(false);
    } else {
        choosable |= 1u << kOptMicrophone;
        forced |= 1u << kOptMicrophone;
    }
    Controls().SetChoosable(choosable);
    Controls().SetForced(forced);
}

std::unique_ptr<tCXQuestionVoiceList> tClapExercise::CreateAnswerVoiceList() { return std::make_unique<tCXVoiceListRhythm>(); }

void tClapExercise::CreateQuestionVoice(tCXQuestionVoiceList& list)
{
    list.Sheet().Options = kClapSheetOptions;
    // Clearing first leaves exactly one staff, the one that staff index 0 below refers to, even on
    // a repeated call.
    list.System().Clear();
    list.System().AddStave(kClefRhythm, false);
    auto voice = std::make_unique<tCXStaffVoice>(true);
    voice->Name = "Question voice in tClapExercise";
    voice->SetStaffIndex(0);
    voice->SetVisible(true);
    // The raw pointer is taken before the move, because voice is empty once the list owns it.
    tCXStaffVoice* question = voice.get();
    list.Add(std::move(voice));
    list.SetMainVoice(question);
}

void tClapExercise::CreateVoices()
{
    if (AnswerList())
        CreateQuestionVoice(*AnswerList());
    tRhythmExercise::CreateVoices();
}

void tClapExercise::SetWideStaff(bool on)
{
    if (IViewStaff* staff = View().Staff) {
        staff->SetShowTapMarks(on);
        // The tap marks change the layout, so it is invalidated before the repaint.
        staff->InvalidateLayout(0);
        staff->Repaint();
    }
}

void tClapExercise::OnClapAnimationTimer(TMainTimer& sender)
{
    if (IViewClapManager* manager = GetClapManager())
        manager->TapUp(0);
    // Switching the timer off makes it fire once for each start.
    sender.SetEnabled(false);
}

IViewClapManager* tClapExercise::GetClapManager() const
{
    IViewClapManager* manager = View().ClapManager;
    return manager && AnswerManager() && manager->Manager() == AnswerManager() ? manager : nullptr;
}

tCXVoiceListRhythm* tClapExercise::GetRhythmVoiceList() const { return dynamic_cast<tCXVoiceListRhythm*>(AnswerList()); }

void tClapExercise::AdvanceBar()
{
    // With CountInLength 4, event count 3 changes nothing, while 4 takes CurrentBar from 0 to 1
    // and selects note index 2. A question of two bars then stops on the next event, when
    // CurrentBar reaches 2.
    if (PlayerEventCount >= CountInLength) {
        ++CurrentBar;
        SetCurrentNoteIndex(CurrentBar + 1);
    }
    const tVGRhythm* generator = GetRhythmGenerator();
    if (generator && generator->GetBarCount() <= CurrentBar)
        StopQuestion(false, true, true);
}
