/*
 * Runs the life of an exercise: entering and leaving the window, running and pausing, the question
 * cycle, scoring, and the switch between the main and the solution staff. SetState drives it, with
 * 0 for hidden, 1 for shown and 2 for running, and calls the enter, start, pause and leave steps.
 * The window's controls are shared, so m_winState keeps this exercise's captions, button states
 * and visible parts, and EnterExercise puts them back. A setup arrives directly or with a lesson,
 * and ApplySetup turns it into the options the user may choose and those that are forced. Score
 * texts and the end of a lesson are both derived from ScoreSum and AnsweredCount.
 */
#include "exercises/exbase.h"

#include "audio/audiooutput.h"
#include "audio/midiin.h"
#include "audio/midiout.h"
#include "audio/midiplayer.h"
#include "audio/audioinput.h"
#include "audio/soundfont.h"
#include "core/datafolder.h"
#include "core/exerciseid.h"
#include "core/globaltexts.h"
#include "core/programsettings.h"
#include "core/resultsjournal.h"
#include "core/settingsaccess.h"
#include "setups/exsetups.h"
#include "core/users.h"
#include "core/userstore.h"
#include "courses/tutorlesson.h"
#include "exercises/kernel.h"
#include "exercises/settingsbytes.h"
#include "exercises/view.h"
#include "instruments/manager.h"
#include "music/profiles.h"
#include "music/voicelists.h"
#include "platform/format.h"
#include "platform/langtexts.h"

namespace {

constexpr std::uint32_t kNoTransparency = 0xFF00FF;
constexpr int kTxtNewQuestion = 205;
constexpr int kTxtLessonDone = 206;
constexpr int kTxtCorrectTotal = 220;
constexpr int kTxtRight = 230;
constexpr int kTxtWrong = 233;
constexpr int kTxtQuestionScore = 244;
constexpr int kTxtEnterAnswer = 267;

tExerciseView& View() { return ExerciseViews::MainView(); }

double Now() { return DataAxs::NowDateTime(); }

// Adds a span of days when it is a plausible one (clock changes are not counted).
void AddSpan(double& total, double span)
{
    // Spans are in days, so a start time of 0 yields far too large a value and is dropped as well.
    if (span > 0 && span < 1.0)
        total += span;
}

bool IsItemExercise(int exercise)
{
    return exercise == ex1ChordID || exercise == ex2IntvID || exercise == ex7ChordInv || exercise == ex8ScaleID
           || exercise == ex10ChordProg;
}

// Clef code of a staff layout mode (modes 1 and 2 choose their own).
int ModeClef(int mode)
{
    switch (mode) {
    case 3: return kClefTreble;
    case 4: return kClefBass;
    case 5: return kClefAlto;
    case 7: return kClefRhythm;
    case 8: return kClefTrebleOctaveDown;
    default: return 5;
    }
}

bool MicrophoneActive() { return AudioInputMode != 0; }

// No input list counts as no active input; PauseRunning relies on this before it uses the list.
bool AnyMidiInputActive()
{
    const tMIDIInList* inputs = MIDIInList();
    if (!inputs)
        return false;
    for (int i = 0; i < inputs->Count(); ++i)
        if (inputs->Input(i)->IsActive())
            return true;
    return false;
}

// A device of the kind 1 or 3 (SoundFonts) or the switch that always sends.
bool ExternalOutput(int which)
{
    if (ProgramSettingsRec.Byte(kPsAlwaysProgramChange) != 0)
        return true;
    const tMIDIOutList* outputs = MIDIOutList();
    const tMIDIOut* output = outputs ? outputs->GetOutput(which) : nullptr;
    return output && (output->Kind() == tMIDIOut::kKindDefaultSoundFont || output->Kind() == tMIDIOut::kKindUserSoundFont);
}

void SendProgramChange(const tCXProfile* profile)
{
    if (profile)
        profile->SendProgramChange();
}

}  // namespace

// --- tControlBlock ---

tControlBlock::tControlBlock()
{
    m_bytes[8] = 1;    // tone naming
    m_bytes[12] = 10;  // auto-replay delay
}

// Both option sets live in the raw byte record, the choosable ones at offset 0 and the forced ones
// at 4, so a setup can fill them through Bytes() without knowing this class.
std::uint32_t tControlBlock::Choosable() const { return RecordLongword(m_bytes.data(), 0); }

std::uint32_t tControlBlock::Forced() const { return RecordLongword(m_bytes.data(), 4); }

void tControlBlock::SetChoosable(std::uint32_t set) { SetRecordLongword(m_bytes.data(), 0, set); }

void tControlBlock::SetForced(std::uint32_t set) { SetRecordLongword(m_bytes.data(), 4, set); }

// --- construction ---

tExerciseBaseClass::tExerciseBaseClass() = default;

tExerciseBaseClass::~tExerciseBaseClass()
{
    // Takes the exercise off the manager it was attached to in SetAnswerManager, so that no
    // further event is sent to a destroyed object.
    if (m_answerManager)
        m_answerManager->Detach(this);
    m_answerManager = nullptr;
}

void tExerciseBaseClass::CreateParts()
{
    // Done outside the constructor, from which overrides of a derived class could not be reached.
    // AfterCreate comes last, when generator and evaluator are both assigned.
    m_generator = CreateQuestionGenerator();
    m_evaluator = CreateAnswerEvaluator();
    AfterCreate();
}

// --- question cycle ---

void tExerciseBaseClass::TryRepeatQuestion(TMainTimer& timer)
{
    // Called by the auto-repeat timer. A limit of 0 means no limit; with a limit of 3 the timer
    // switches itself off once three plays are counted or the question is answered.
    if (!m_answered && (m_replayLimit == 0 || m_playCount < m_replayLimit))
        RepeatQuestion();
    else
        timer.SetEnabled(false);
}

void tExerciseBaseClass::OnAnswerManagerEvent(tCXInstrumentManagerBase& sender, std::uint8_t code)
{
    (void)sender;
    switch (code) {
    case mcAttached:
        OnAnswerChanged();
        break;
    case mcDetached:
        // The manager has already let go, so only the pointer is cleared and Detach is not called
        // again.
        m_answerManager = nullptr;
        break;
    case mcAnswerChanged:
        CheckAnswer();
        break;
    case mcExternalToneBegan:
        // The hint is transient and leaves m_winState.InfoText alone, which is how the end of the
        // tone can bring the former text back.
        if (!m_answered)
            SetInfoText(LangText(kTxtEnterAnswer), true);
        break;
    case mcExternalToneEnded:
        if (IViewLabel* label = View().Label_Info; label && IsShown())
            label->SetCaption(m_winState.InfoText);
        break;
    default:
        break;
    }
}

// Kept in eight bits, so the limit has to lie in 0..255; 0 lifts it.
void tExerciseBaseClass::SetRepeatLimit(int limit) { m_replayLimit = static_cast<std::uint8_t>(limit); }

// Leaving a state runs its stop first; the state changes before a start,
// so that what Enter and Start show sees the exercise as shown.
void tExerciseBaseClass::SetState(int newState)
{
    if (newState == m_state || newState < 0 || newState > 2)
        return;
    const int old = m_state;
    if (newState > old) {
        m_state = static_cast<std::uint8_t>(newState);
        if (newState == 1)
            EnterExercise();
        else
            StartRunning();   // also from hidden: no EnterExercise
        return;
    }
    // The old state stays in force during the stop steps, so they still see the exercise as shown.
    // Going from 2 to 0 pauses first and then leaves.
    if (old == 2)
        PauseRunning();
    if (newState == 0)
        LeaveExercise();
    m_state = static_cast<std::uint8_t>(newState);
}

void tExerciseBaseClass::SetStaffLayoutMode(int mode)
{
    m_staffLayoutMode = static_cast<std::uint8_t>(mode);
    if (m_generator)
        m_generator->SetKind(mode);
    // Only a running exercise changes its staves at once; otherwise just the mode is stored and
    // handed to the generator.
    if (m_state == 2 && m_answerList)
        ApplyStaffClefs(mode);
    ResetAnswerInput();
}

void tExerciseBaseClass::ApplyStaffClefs(int mode)
{
    tSystem& system = m_answerList->System();
    // Keeps voices on their own staves when a stave is inserted or removed before them.
    auto shiftVoices = [this](int above, int by) {
        for (int v = 0; v < m_answerList->Count(); ++v) {
            tCXStaffVoice* voice = m_answerList->Item(v);
            if (voice->StaffIndex() > above)
                voice->SetStaffIndex(voice->StaffIndex() + by);
        }
    };
    if (mode == 1) {
        // A braced first stave means the grand staff is already there, and splitting again would
        // double it.
        if (system.Count() > 0 && system.Item(0)->Braced)
            return;
        // Goes from the last stave to the first, so the indices still to be visited do not move.
        // With two staves, splitting stave 0 moves the voice on stave 1 to 2, the top of the
        // second pair.
        for (int i = system.Count() - 1; i >= 0; --i) {
            system.SplitToGrandStaff(i);
            shiftVoices(i, 1);
        }
        return;
    }
    for (int i = system.Count() - 1; i >= 0; --i) {
        // Merges only from the upper stave of a pair; the lower one is passed first and disappears
        // when its partner is reached. Its voices move up by one onto the merged stave.
        if (system.Item(i)->Braced && system.PartnerOf(i) == i + 1) {
            system.MergeGrandStaff(i);
            shiftVoices(i, -1);
        }
        tStave* stave = system.Item(i);
        if (mode == 2)
            stave->ChooseClef(3);
        else
            stave->Clef = static_cast<std::uint8_t>(ModeClef(mode));
    }
}

void tExerciseBaseClass::PlaceControlButtons()
{
    const tExerciseView& view = View();
    // The first button present keeps its place and the others follow it, skipping missing ones.
    // With a gap of 8, a button at 10 with width 100 puts the next at 118.
    const int gap = view.TalMainCommon && view.TalMainCommon->ClientWidth() > 840 ? 18 : 8;
    IViewSkinButton* previous = nullptr;
    for (int i = 0; i < 5; ++i) {
        IViewSkinButton* button = view.ControlButton(i);
        if (!button)
            continue;
        if (previous)
            button->SetLeft(previous->Left() + previous->Width() + gap);
        previous = button;
    }
}

void tExerciseBaseClass::EnterExercise()
{
    const tExerciseView& view = View();
    // Brings back the button states that LeaveExercise saved, as another exercise may have used
    // the same controls since.
    for (int i = 0; i < 5; ++i) {
        const tControlButtonSettings& record = m_winState.Buttons[static_cast<std::size_t>(i)];
        if (IViewAction* action = view.ControlAction(i)) {
            action->SetEnabled(record.Enabled);
            action->SetCaption(record.Caption);
        }
        IViewSkinButton* button = view.ControlButton(i);
        if (button && i >= 1 && i <= 3) {
            button->SetImage(record.ImageIndex);
            button->SetTransparentColor(kNoTransparency);
            // The caption takes the right-hand part of the button: a width of 160 gives 34 to 159.
            const int width = button->Width();
            button->SetCaptionRect(width - 126, 1, width - 1, 25);
        }
    }
    PlaceControlButtons();
    if (view.Action_ExCtrl_Undo)
        view.Action_ExCtrl_Undo->SetEnabled(true);
    // Built on first entry, unless InitExercise has done so already. The list is assigned before
    // CreateVoices, which is given no list, and the main voice is asked for only once the voices
    // exist.
    if (!m_answerList) {
        m_mainList = CreateAnswerVoiceList();
        m_answerList = m_mainList.get();
        if (m_answerList) {
            CreateVoices();
            m_answerVoice = m_answerList->MainVoice();
        }
    }
    UpdateScoreDisplay();
    if (view.TalMainCommon)
        view.TalMainCommon->SetInfoIcon(m_winState.FeedbackState);
    if (view.Label_Info)
        view.Label_Info->SetCaption(m_winState.InfoText);
    if (view.Label_Info2) {
        view.Label_Info2->SetCaption(m_winState.InfoText2);
        view.Label_Info2->SetVisible(m_winState.IsControlVisible(kWcInfoLabel2));
    }
    // The timer is shared and calls the exercise entered last. The callback holds a plain pointer
    // to this object, so it must not fire after the exercise is gone.
    if (view.Timer_AutoRepeatQuestion)
        view.Timer_AutoRepeatQuestion->SetOnTimer([this](TMainTimer& timer) { TryRepeatQuestion(timer); });
    if (m_answerList)
        for (int v = 0; v < m_answerList->Count(); ++v)
            m_answerList->Item(v)->StaffMapping = true;
    if (tCXAudioOutput* output = AudioOutput()) {
        // The cache is emptied before the two feedback sounds are loaded; the other way round they
        // would be lost again.
        output->ClearPlaylistAndCache();
        const std::string& media = DataAxs::Folders().MediaDir;
        for (const std::string& name :
             {DataAxs::GetCorrectSoundName(ProgramSettingsRec), DataAxs::GetWrongSoundName(ProgramSettingsRec)})
            if (!name.empty())
                (void)output->GetCachedSound(media + name);   // a missing file plays nothing later
    }
}

void tExerciseBaseClass::PauseRunning()
{
    const tExerciseView& view = View();
    // Passed on as not stopped by the user, so SuppressReplay keeps its value and automatic replay
    // can resume.
    if (view.Action_ExCtrl_Stop && view.Action_ExCtrl_Stop->Enabled())
        StopQuestion(false, false, true);
    if (view.AutoNewQuestTimer)
        view.AutoNewQuestTimer->SetEnabled(false);
    // In a lesson with a required count the repeat and time limit timers keep going through the
    // pause.
    if (LessonRequiredCount <= 0) {
        if (view.Timer_AutoRepeatQuestion)
            view.Timer_AutoRepeatQuestion->SetEnabled(false);
        if (view.QuestionTimeLimitTimer)
            view.QuestionTimeLimitTimer->SetEnabled(false);
    }
    StopStopwatch();
    if (MicrophoneActive() && TalKernel)
        TalKernel->SwitchMicrophone(false, false);
    if (AnyMidiInputActive()) {
        // Remembers that inputs were on, so StartRunning knows to switch one on again.
        RunFlags |= 1u << kRfMidiWasOn;
        MIDIInList()->DisableInputs();
    }
}

void tExerciseBaseClass::StartRunning()
{
    StartStopwatch();
    ResetAnswerInput();
    ConfigureMidiPlayer();
    if (CXMidiPlayer)
        CXMidiPlayer->SetPlayStyle(ProgramSettingsRec.Byte(kPsPlayLeadIn));
    // A button that is disabled is refused, so the stored choice falls back to button 0 and then
    // to button 1.
    if (!SetDefaultButton(m_winState.DefaultButton) && !SetDefaultButton(0))
        (void)SetDefaultButton(1);   // none enabled: the default stays
    const bool pitched = ExternalOutput(0);
    const bool percussion = ExternalOutput(1);
    if (const tCXProfiles* profiles = ProfilesUnit::Profiles()) {
        // Channel 9, counted from 0, is the General MIDI percussion channel; a profile on it gets
        // no program change here.
        if (percussion && HasOption(kObMetronome) && profiles->MetronomeProfile
            && profiles->MetronomeProfile->Channel != 9) {
            SendProgramChange(profiles->MetronomeProfile);
            SendProgramChange(profiles->MetronomeBeatProfile);
        }
        // With clap sounds the pitched profiles are left out altogether, even if an external
        // pitched output is present.
        if (HasOption(kObClapSounds)) {
            const tCXProfile* clap = profiles->GetAlternativeProfile();
            if (percussion && clap && clap->Channel != 9)
                SendProgramChange(clap);
        } else if (pitched) {
            SendProgramChange(profiles->PianoProfile);
            SendProgramChange(profiles->StringInstrument);
            SendProgramChange(profiles->ChordsProfile);
        }
    }
    // Starts with no key counted as held, whatever was pressed before the exercise ran.
    Midi::HeldNotes().count = 0;
    const bool micWanted = (RunFlags >> kRfMicrophoneWanted) & 1u;
    // Set B forces the microphone on only where set A leaves it closed to the user.
    const bool micChoosable = m_controls.IsChoosable(kOptMicrophone);
    if (((!micChoosable && m_controls.IsForced(kOptMicrophone)) || (micChoosable && micWanted)) && TalKernel)
        TalKernel->SwitchMicrophone(true, false);
    // If the present options allow no MIDI input the flag stays set, so a later start with other
    // options can still restore the input.
    if (((RunFlags >> kRfMidiWasOn) & 1u)
        && (m_controls.IsChoosable(kOptMidiInput) || m_controls.IsForced(kOptMidiInput))) {
        RunFlags &= static_cast<std::uint16_t>(~(1u << kRfMidiWasOn));
        if (tMIDIInList* inputs = MIDIInList())
            inputs->EnableInput(ExerciseNumber);
    }
    if (AutoNewQuestion && View().AutoNewQuestTimer)
        View().AutoNewQuestTimer->SetEnabled(true);
}

void tExerciseBaseClass::LeaveExercise()
{
    // Actions can be switched while the exercise is shown, so their state is read back for the
    // next entry. Captions and images are not; the record keeps those as it has them.
    for (int i = 0; i < 5; ++i)
        if (IViewAction* action = View().ControlAction(i))
            m_winState.Buttons[static_cast<std::size_t>(i)].Enabled = action->Enabled();
}

bool tExerciseBaseClass::GetPlayStyle() const { return ProgramSettingsRec.Byte(kPsPlayLeadIn) != 0; }

// Decides whether the last result is shown as a word or as a percentage, and how AverageScore
// rounds. The set differs from IsItemExercise: ex3IntvComp and ex12IntvSing are only here,
// ex10ChordProg only there.
bool tExerciseBaseClass::IsRightWrongExercise() const
{
    switch (ExerciseNumber) {
    case ex1ChordID:
    case ex2IntvID:
    case ex3IntvComp:
    case ex7ChordInv:
    case ex8ScaleID:
    case ex12IntvSing:
        return true;
    default:
        return false;
    }
}

void tExerciseBaseClass::UpdateScoreDisplay()
{
    const tExerciseView& view = View();
    const int average = AverageScore();
    if (view.TalMainCommon)
        view.TalMainCommon->ShowProgress(average);
    const bool rightWrong = IsRightWrongExercise();
    std::string last = "?";
    if (m_answered)
        last = rightWrong ? LangText(LastScore == 100 ? kTxtRight : kTxtWrong) : std::to_string(LastScore) + "%";
    // AnsweredCount includes the current question once it is answered. With three answered and a
    // fourth open this gives 4 and the result stays "?".
    const int number = AnsweredCount + (m_answered ? 0 : 1);
    // With scores of 0 or 100, ScoreSum / 100 is the number of right answers: 300 means 3.
    if (view.Label_CorrectTotal)
        view.Label_CorrectTotal->SetCaption(
            ShowsCorrectTotal() ? SafeFormat(LangText(kTxtCorrectTotal), {ScoreSum / 100, AnsweredCount}) : std::string());
    // Before the first answer there is no average to grade, so both texts are emptied rather than
    // showing 0%.
    if (AnsweredCount == 0) {
        if (view.Label_Question)
            view.Label_Question->SetCaption({});
        if (view.Label_Score)
            view.Label_Score->SetCaption({});
        return;
    }
    if (view.Label_Question)
        view.Label_Question->SetCaption(SafeFormat(LangText(kTxtQuestionScore), {number, last}));
    if (view.Label_Score) {
        // A lesson's own grading scale goes before the one in the program settings.
        const int scale = m_lesson ? m_lesson->GradingScale : ProgramSettingsRec.Byte(kPsGradingScale);
        view.Label_Score->SetCaption(std::to_string(average) + "% - " + GlobalTexts::ScoreToGradeText(average, scale));
    }
}

void tExerciseBaseClass::ShowEditStaff(bool show)
{
    // The stave has to exist before its voice is shown, and the voice is hidden before its stave
    // is taken away.
    if (show) {
        AddEditStaff();
        if (m_answerVoice)
            m_answerVoice->SetVisible(true);
    } else {
        if (m_answerVoice)
            m_answerVoice->SetVisible(false);
        RemoveEditStaff();
    }
    ResetAnswerInput();
}

void tExerciseBaseClass::AddEditStaff()
{
    if (!m_answerList || !m_answerVoice)
        return;
    tSystem& system = m_answerList->System();
    // A stave at the voice's index already exists, so repeated calls add nothing.
    if (system.Count() > m_answerVoice->StaffIndex())
        return;
    // The new stave takes the clef of the first one, or treble when the system is empty.
    if (m_staffLayoutMode == 1)
        system.AddGrandStaff();
    else
        system.AddStave(system.Count() > 0 ? system.Item(0)->Clef : kClefTreble, false);
    system.Item(system.Count() - 1)->SetBottomMarginPct(410);
}

void tExerciseBaseClass::RemoveEditStaff()
{
    if (!m_answerList || !m_answerVoice)
        return;
    const int index = m_answerVoice->StaffIndex();
    // Index 0 is spared, so the first stave always stays.
    if (index > 0 && m_answerList->System().Count() > index)
        m_answerList->System().DeleteStave(index);
}

void tExerciseBaseClass::PlayFeedbackSound(bool passed)
{
    if (ProgramSettingsRec.Byte(kPsSoundBlock) == 0)
        return;
    const std::string name =
        passed ? DataAxs::GetCorrectSoundName(ProgramSettingsRec) : DataAxs::GetWrongSoundName(ProgramSettingsRec);
    tCXAudioOutput* output = AudioOutput();
    if (name.empty() || !output)
        return;
    (void)output->PlaySoundFile(DataAxs::Folders().MediaDir + name, true);   // an unreadable file plays nothing
}

void tExerciseBaseClass::HandInAnswer(int score)
{
    // The pass mark is tested before the limit of 20. With a mark of 80, 100 is full score, 85
    // passed, 50 failed and 20 low; with a mark of 10, a 15 still passes.
    const bool passed = score >= ProgramSettingsRec.Byte(kPsPassMark);
    int state = fbLowScore;
    if (score == 100)
        state = fbFullScore;
    else if (passed)
        state = fbPassed;
    else if (score > 20)
        state = fbFailed;
    SetFeedbackState(state, false);
    PlayFeedbackSound(passed);
    // Setting QuestionStart to 0 ends the timing: a second call would give a span of more than a
    // day, which AddSpan ignores.
    AddSpan(AnswerTime, Now() - QuestionStart);
    QuestionStart = 0;
    // AnsweredCount and ScoreSum must include this answer before the call, since the lesson check
    // reads them.
    if (IsLessonComplete() && View().Action_ExCtrl_NewQuestion)
        View().Action_ExCtrl_NewQuestion->SetCaption(LangText(kTxtLessonDone));
    // The answer is counted: a program that dies from now on keeps it.
    if (TalKernel)
        TalKernel->JournalExerciseResult(ExerciseNumber);
}

void tExerciseBaseClass::UpdateRepeatControl()
{
    const tExerciseView& view = View();
    // A timer already running is left alone, so hearing the question again does not extend the
    // time allowed.
    if (TimeLimitOn && view.QuestionTimeLimitTimer && !view.QuestionTimeLimitTimer->Enabled()) {
        view.QuestionTimeLimitTimer->SetTag(TalKernel ? TalKernel->QuestionTimeLimit : 0);
        view.QuestionTimeLimitTimer->SetEnabled(true);
    }
    // Without a limit, replay goes on unless the user has stopped the question; with a limit, only
    // the play count decides.
    if (AutoReplay && view.Timer_AutoRepeatQuestion
        && ((m_replayLimit == 0 && !SuppressReplay) || m_playCount < m_replayLimit))
        view.Timer_AutoRepeatQuestion->SetEnabled(true);
}

void tExerciseBaseClass::ConfigureMidiPlayer()
{
    if (!CXMidiPlayer)
        return;
    CXMidiPlayer->SetPlayStyle(ProgramSettingsRec.Byte(kPsPlayLeadIn));
    CXMidiPlayer->SetClicksAudible(ProgramSettingsRec.Byte(kPsMetronomeAudible) != 0);
    CXMidiPlayer->SetClicksWritten(ProgramSettingsRec.Byte(kPsPlayWithMetronome) != 0);
    CXMidiPlayer->SelectProfile(3);
    CXMidiPlayer->SetCadenceStyle(0);
    CXMidiPlayer->SetPlayTag(ExerciseNumber);
}

void tExerciseBaseClass::ApplySetup()
{
    // The setup's flags come first, since the exercise's fixed options below have to override
    // them. Without a setup the earlier flags remain and are masked again.
    if (m_setup) {
        m_setup->GetControlFlags(m_controls.Bytes());
        if (ExerciseNumber == ex9MeloDict || ExerciseNumber == ex13MeloRead || ExerciseNumber == ex14MeloImit)
            ExerciseBase::UpdateMelodyDatabaseFlag(ExerciseNumber, m_setup);
    }
    const std::uint32_t always = ExerciseBase::AlwaysOnOptions(ExerciseNumber);
    const std::uint32_t never = ExerciseBase::NeverOptions(ExerciseNumber);
    // Fixed options are not left to the user, and never wins over always. Choosable 0111 and
    // forced 0010 with always 0001 and never 0010 become choosable 0100 and forced 0001.
    m_controls.SetChoosable(m_controls.Choosable() & ~always & ~never);
    m_controls.SetForced((m_controls.Forced() | always) & ~never);
    if (View().Menub_PlayTonic)
        View().Menub_PlayTonic->SetEnabled(false);
    if (m_generator)
        m_generator->SetSetup(m_setup);
}

void tExerciseBaseClass::ResetExercise(bool clearTimes)
{
    // Read before StopwatchStart is cleared, otherwise the stopwatch would not be restarted below.
    const bool running = StopwatchStart != 0;
    if (clearTimes) {
        StopwatchStart = 0;
        FirstStart = 0;
        // The time of this round moves into the total before it is cleared.
        TotalTime += ExerciseTime;
        ExerciseTime = 0;
        AnswerTime = 0;
        AnsweredCount = 0;
        ScoreSum = 0;
        // Nothing of this exercise is pending any more.
        if (tResultsJournal* journal = ActiveResultsJournal())
            (void)journal->Clear(ExerciseNumber);
    }
    if (IsShown()) {
        // Goes through the Stop action, so a question being played ends in the same way as by the
        // button.
        if (IViewAction* stop = View().Action_ExCtrl_Stop; stop && stop->Enabled())
            stop->Execute();
        UpdateScoreDisplay();
        if (running)
            StartStopwatch();
    }
    SetFeedbackState(fbNone, false);
    if (View().Action_ExCtrl_NewQuestion)
        View().Action_ExCtrl_NewQuestion->SetCaption(LangText(kTxtNewQuestion));
    // From here on there is no setup until SetExerciseSetup or SetTutorLesson gives a new one.
    m_setup = nullptr;
    AnswerStep = -1;
}

void tExerciseBaseClass::ResetAnswerInput()
{
    if (m_answerManager)
        m_answerManager->Refresh(false);
}

void tExerciseBaseClass::OnPlayerEvent(int value)
{
    (void)value;
    ++PlayerEventCount;
}

void tExerciseBaseClass::NewQuestion()
{
    SetFeedbackState(fbNewQuestion, false);
    // m_answered is not touched here; the new question shows as open only if it was cleared
    // beforehand.
    UpdateScoreDisplay();
    if (TalKernel) {
        if (TalKernel->CourseMode)
            TalKernel->UpdateLessonInfo();
        TalKernel->UpdateQuestionCounter();
    }
    QuestionStart = Now();
    // A stop by the user holds for one question only.
    SuppressReplay = false;
    ResetStaffScroll();
}

void tExerciseBaseClass::RestartAnswer()
{
    // The solution's own voice stays visible; only the voice for the user's answer is hidden.
    if (m_answerVoice && m_answerVoice != m_introVoice) {
        m_answerVoice->SetVisible(false);
        RefreshAnswerStaff();
    }
    AnswerStep = 0;
    if (TalKernel)
        TalKernel->ApplyTempo(GetQuestionTempo());
}

void tExerciseBaseClass::PrepareAnswerStaff(tCXQuestionVoiceList& list, int index)
{
    (void)index;
    // Rhythm and melody setups keep their staves and voices and just start the answer over. For
    // the others the voices go first and then the staves they stand on.
    if (m_setup && (m_setup->SetupKind == kSetupKindRhythm || m_setup->SetupKind == kSetupKindMelody)) {
        RestartAnswer();
        return;
    }
    list.ClearVoices(nullptr, nullptr);
    list.System().Clear();
}

void tExerciseBaseClass::StopQuestion(bool byUser, bool finished, bool stopPlayer)
{
    (void)finished;
    // Without a play limit nothing else would end automatic replay, so the user's stop is
    // remembered until NewQuestion. With a limit the count takes care of it.
    if (byUser && m_replayLimit == 0)
        SuppressReplay = true;
    if (stopPlayer && CXMidiPlayer)
        CXMidiPlayer->Stop();
}

void tExerciseBaseClass::SetShowSolution(bool intro)
{
    if (!intro) {
        // Does nothing unless a main staff was put aside, so hiding the solution twice is
        // harmless.
        if (m_mainSaved) {
            m_answerList = m_mainList.get();
            m_answerVoice = m_mainVoice;
            m_mainSaved = false;
        }
        return;
    }
    // Saves the main voice only on the way in. Without this test a second call would overwrite it
    // with the solution's voice and the main one could not be restored.
    if (!m_mainSaved && m_answerList != m_introList.get()) {
        m_mainVoice = m_answerVoice;
        m_mainSaved = true;
    }
    // The solution list is built on first use and kept. If none can be created m_answerList is
    // null until the main list is restored.
    if (!m_introList) {
        m_introList = CreateAnswerVoiceList();
        m_answerList = m_introList.get();
        if (!m_answerList)
            return;
        CreateVoices();
        if (auto* edit = dynamic_cast<tCXVoiceListEdit*>(m_answerList); edit && edit->GetCurrentVoice())
            edit->GetCurrentVoice()->SetUndoEnabled(false);
        m_introVoice = m_answerList->MainVoice();
    } else {
        m_answerList = m_introList.get();
    }
    m_answerVoice = m_introVoice;
    RefreshStaff();
}

void tExerciseBaseClass::RefreshStaff()
{
    // Hides before it shows: when the current voice is also the answer voice, it ends up visible.
    if (auto* edit = dynamic_cast<tCXVoiceListEdit*>(m_answerList); edit && edit->GetCurrentVoice())
        edit->GetCurrentVoice()->SetVisible(false);
    if (m_answerVoice) {
        m_answerVoice->SetStaffIndex(0);
        m_answerVoice->SetVisible(true);
    }
}

// --- used by the kernel and the windows ---

void tExerciseBaseClass::SetTutorLesson(tTutorLesson* lesson, bool intro)
{
    // Comes before ApplySetup, so the lists and the generator's flag are in place when the setup
    // is applied.
    InitExercise(intro);
    m_lesson = lesson;
    if (!lesson) {
        m_setup = nullptr;
        return;
    }
    LessonRequiredCount = lesson->RequiredCount;
    LessonExtraCount = lesson->ExtraCount;
    // Bit 1 of Flags asks for it, so a value of 2 sets the flag and 1 does not, and only in
    // exercises made of items.
    ItemFlag = ((lesson->Flags >> 1) & 1u) && IsItemExercise(ExerciseNumber);
    // The lesson keeps ownership; the pointer is good only as long as the lesson is.
    m_setup = lesson->Setup.get();
    ApplySetup();
}

void tExerciseBaseClass::InitExercise(bool intro)
{
    // The main list has to exist before SetShowSolution, which otherwise has nothing to put aside
    // and return to.
    if (intro && !m_answerList) {
        m_mainList = CreateAnswerVoiceList();
        m_answerList = m_mainList.get();
        if (m_answerList) {
            CreateVoices();
            m_answerVoice = m_answerList->MainVoice();
        }
    }
    SetShowSolution(intro);
    if (m_generator)
        m_generator->SetFlag(intro);
}

void tExerciseBaseClass::SetExerciseSetup(tExSetupBase* setup)
{
    // Working without a lesson: required and extra counts of 0 make IsLessonComplete false at any
    // score.
    m_lesson = nullptr;
    LessonRequiredCount = 0;
    LessonExtraCount = 0;
    ItemFlag = IsItemExercise(ExerciseNumber);
    m_setup = setup;
    ApplySetup();
}

void tExerciseBaseClass::SetAnswerManager(tCXBasicManager* manager)
{
    if (manager == m_answerManager)
        return;
    // Detach may send mcDetached, which clears m_answerManager, so the new manager is stored after
    // it. It is stored before Attach, so an event sent from there already finds it.
    if (m_answerManager)
        m_answerManager->Detach(this);
    m_answerManager = manager;
    if (manager)
        manager->Attach(this, m_answerList);
}

void tExerciseBaseClass::SetButtonEnabled(int index, bool enabled)
{
    if (index < 0 || index > 4)
        return;
    // Recorded even while hidden, and shown at the next entry. SetDefaultButton also judges by
    // this record, not by the action.
    m_winState.Buttons[static_cast<std::size_t>(index)].Enabled = enabled;
    if (IsShown())
        if (IViewAction* action = View().ControlAction(index))
            action->SetEnabled(enabled);
}

bool tExerciseBaseClass::SetDefaultButton(int index)
{
    // On refusal the former default stays, which lets the caller try another button.
    if (index < 0 || index > 4 || !m_winState.Buttons[static_cast<std::size_t>(index)].Enabled)
        return false;
    m_winState.DefaultButton = index;
    return true;
}

void tExerciseBaseClass::SaveUserExerciseValue(int value)
{
    // Values are kept per user in the slot UserValueIndex. With no current user the value is
    // dropped, and reading gives 0.
    if (tUserFileList* users = UserFileList(); users && users->CurrentUser())
        users->CurrentUser()->staffzoom.SetValue(UserValueIndex, value);
}

int tExerciseBaseClass::GetUserExerciseValue() const
{
    const tUserFileList* users = UserFileList();
    return users && users->CurrentUser() ? users->CurrentUser()->staffzoom.GetValue(UserValueIndex) : 0;
}

int tExerciseBaseClass::AverageScore() const
{
    if (AnsweredCount <= 0)
        return 0;
    // Right or wrong exercises round to the nearest: 200 over 3 answers gives 201 / 3 = 67. The
    // others cut off, giving 66.
    if (IsRightWrongExercise())
        return (ScoreSum + AnsweredCount / 2) / AnsweredCount;
    return ScoreSum / AnsweredCount;
}

bool tExerciseBaseClass::IsLessonComplete() const
{
    if (LessonRequiredCount <= 0)
        return false;
    // With 10 required, 5 extra and a pass score of 80, an average of 85 ends the lesson after 10
    // answers. An average of 70 goes on, until it reaches 80 or 15 answers are given.
    const int passScore = m_lesson ? m_lesson->PassScore : 0;
    if (AverageScore() >= passScore)
        return AnsweredCount >= LessonRequiredCount;
    return AnsweredCount >= LessonRequiredCount + LessonExtraCount;
}

void tExerciseBaseClass::SetPlayCount(int n)
{
    m_playCount = n;
    if (m_state == 2 && TalKernel)
        TalKernel->UpdateQuestionCounter();
}

void tExerciseBaseClass::SetFeedbackState(int state, bool transient)
{
    // A transient state shows at once but is not recorded, so RestoreInfoLine can return to the
    // lasting one. SetInfoText treats its text alike.
    if (!transient)
        m_winState.FeedbackState = static_cast<std::uint8_t>(state);
    if (IsShown() && View().TalMainCommon) {
        View().TalMainCommon->SetInfoIcon(state);
        View().TalMainCommon->LayoutInfoLine(m_winState.IsControlVisible(kWcInfoLine));
    }
}

void tExerciseBaseClass::SetInfoText(const std::string& text, bool transient)
{
    if (!transient)
        m_winState.InfoText = text;
    if (IsShown() && View().Label_Info)
        View().Label_Info->SetCaption(text);
}

void tExerciseBaseClass::SetInfoText2(const std::string& text)
{
    m_winState.InfoText2 = text;
    if (IsShown() && View().Label_Info2)
        View().Label_Info2->SetCaption(text);
}

void tExerciseBaseClass::ShowInfoText2(bool show)
{
    // The bit is set before the layout call and also while hidden, where EnterExercise picks it up
    // later.
    ExerciseBase::SetBitInSet(m_winState.Controls, kWcInfoLabel2, show);
    if (!IsShown())
        return;
    if (View().TalMainCommon)
        View().TalMainCommon->LayoutAnswerArea();
    if (View().Label_Info2)
        View().Label_Info2->SetVisible(show);
}

void tExerciseBaseClass::ShowStaff(bool show)
{
    ExerciseBase::SetBitInSet(m_winState.Controls, kWcStaff, show);
    if (!IsShown())
        return;
    // Laid out again with the staff shown or hidden as the controls now say.
    if (View().TalMainCommon)
        View().TalMainCommon->UpdateAnswerArea();
    if (View().Staff)
        View().Staff->SetVisible(show);
}

void tExerciseBaseClass::RestoreInfoLine()
{
    // Writes to the shared window without asking IsShown, so it is meant for the exercise on
    // display.
    const tExerciseView& view = View();
    if (view.Label_Info)
        view.Label_Info->SetCaption(m_winState.InfoText);
    if (view.TalMainCommon) {
        view.TalMainCommon->SetInfoIcon(m_winState.FeedbackState);
        view.TalMainCommon->LayoutInfoLine(m_winState.IsControlVisible(kWcInfoLine));
    }
}

void tExerciseBaseClass::StartStopwatch()
{
    const double now = Now();
    // Only the first start is kept; values under 1.0 mean not yet started. A span still running is
    // not added up here, so StopStopwatch has to come first if it should count.
    if (FirstStart < 1.0)
        FirstStart = now;
    StopwatchStart = now;
    if (View().TalMainCommon)
        View().TalMainCommon->ShowExerciseTime();
}

void tExerciseBaseClass::StopStopwatch()
{
    // 0 means not running, so stopping twice adds no time twice.
    if (StopwatchStart == 0)
        return;
    AddSpan(ExerciseTime, Now() - StopwatchStart);
    StopwatchStart = 0;
}

void tExerciseBaseClass::ResetStaffScroll()
{
    if (IViewStaff* staff = View().Staff; staff && staff->IsScrolled())
        staff->ScrollBack();
}

void tExerciseBaseClass::ResetMetronomeDisplay()
{
    if (IViewPaintBox* box = View().PaintBox_Metronome) {
        box->SetTag(0);
        box->Repaint();
    }
}

int tExerciseBaseClass::GetMicrophoneMode() const
{
    // 0 is returned when the microphone is neither choosable nor forced. Claps go before pitch if
    // both options are set, and 3 stands for neither.
    if (!m_controls.IsChoosable(kOptMicrophone) && !m_controls.IsForced(kOptMicrophone))
        return 0;
    if (HasOption(kObMicClaps))
        return 1;
    if (HasOption(kObMicPitch))
        return 2;
    return 3;
}

int tExerciseBaseClass::GetQuestionTempo() const
{
    // A generator with its own tempo decides; the default from the settings serves the rest.
    if (m_generator && m_generator->HasTempo())
        return m_generator->GetTempo();
    return ProgramSettingsRec.SmallInt(kPsDefaultTempo);
}

void tExerciseBaseClass::ApplyPlayerMode()
{
    if (!CXMidiPlayer)
        return;
    int mode = m_controls.PlayerMode();
    // Mode 4 is not passed on; it refers to the value in the program settings.
    if (mode == 4)
        mode = ProgramSettingsRec.Byte(kPsPlayerModeValue);
    CXMidiPlayer->SetAccentMode(mode);
}
