/*
 * Runs a dictation exercise in which a rhythm is played and the user writes it down as notation.
 * One list holds both sides: its current voice is the user's on stave 0, its main voice the
 * question on stave 1, hidden until an imperfect answer is checked. NewQuestion() generates and
 * plays the rhythm, OnPlayerEvent() follows the bars, and StopQuestion() gives the buttons back
 * for replay or checking. CheckAnswer() compares the two voices once for each question, guarded by
 * the answered flag, and its score decides whether the solution stave appears.
 */
#include "exercises/rhythmnotation.h"

#include <algorithm>

#include "audio/midiplayer.h"
#include "core/maintimer.h"
#include "core/programsettings.h"
#include "setups/exsetups.h"
#include "exercises/kernel.h"
#include "exercises/rhythmplay.h"
#include "exercises/view.h"
#include "instruments/editmanager.h"
#include "music/editvoice.h"
#include "music/rhythm.h"
#include "music/voicelists.h"
#include "platform/langtexts.h"

using namespace RhythmPlay;

namespace {

constexpr int kTxtListenPrompt = 1106;
constexpr int kTxtAnswerLabel = 1815;     // the user's staff beside the solution
constexpr int kTxtSolutionLabel = 1816;   // the rhythm, or a notation that is all right
constexpr std::uint16_t kSheetOptions = 781;
constexpr std::uint8_t kAllNoteValues = 254;   // values 1 to 7
constexpr int kHighestInputValue = 7;
constexpr int kResetNoteValue = 6;
constexpr int kSolutionMarginPct = 410;

tExerciseView& View() { return ExerciseViews::MainView(); }

}  // namespace

tRhythmNotation::tRhythmNotation() : m_checker(std::make_unique<tNotationRhythm>())
{
    AnswerManagerKind = 2;
    OptionBits |= (1u << kObClapSounds) | (1u << kObMetronome) | (1u << kObNoteLengths) | (1u << kObReplayLimitMenu)
                  | (1u << kObReplayCounter);
    WinState().Buttons[1].ImageIndex = 3;
    WinState().Buttons[2].ImageIndex = 4;
    WinState().Buttons[3].ImageIndex = 2;
    ExerciseBase::SetBitInSet(WinState().Controls, kWcStaff, true);
    ExerciseBase::SetBitInSet(WinState().Controls, 10, true);
    // Starts as answered, so CheckAnswer() has nothing to score before the first question. The
    // base version is named directly, which leaves the edit manager out while the object is still
    // being built.
    tRhythmExercise::SetAnswered(true);
    UserValueIndex = 5;
}

tRhythmNotation::~tRhythmNotation() = default;

void tRhythmNotation::AfterCreate()
{
    if (tVGRhythm* generator = GetRhythmGenerator())
        generator->SetClapMode(false);
}

// Sets one bit for each permitted note value. A shortest value of 3 gives bits 3 to 7, which is
// 248; 0 is raised to 1 and gives 254; above 7 the mask is empty.
std::uint8_t tRhythmNotation::InputMaskFrom(int shortestNoteValue)
{
    unsigned mask = 0;
    for (int v = std::max(shortestNoteValue, 1); v <= kHighestInputValue; ++v)
        mask |= 1u << v;
    return static_cast<std::uint8_t>(mask);
}

// Null while there is no answer list or if it is of another type, so callers test the result.
tCXVoiceListEdit* tRhythmNotation::EditList() const { return dynamic_cast<tCXVoiceListEdit*>(AnswerList()); }

tCXEditVoice* tRhythmNotation::EditVoice() const
{
    const tCXVoiceListEdit* list = EditList();
    return list ? list->GetCurrentVoice() : nullptr;
}

// The main voice is the rhythm asked for, not what the user wrote; that is the list's current
// voice, from EditVoice().
tCXStaffVoice* tRhythmNotation::QuestionVoice() const
{
    const tCXVoiceListEdit* list = EditList();
    return list ? list->MainVoice() : nullptr;
}

tCXEditVoiceManager* tRhythmNotation::EditManager() const
{
    return dynamic_cast<tCXEditVoiceManager*>(AnswerManager());
}

int tRhythmNotation::BarCount() const
{
    const tVGRhythm* generator = GetRhythmGenerator();
    return generator ? generator->GetBarCount() : 1;
}

bool tRhythmNotation::RhythmClef() const
{
    const tCXVoiceListEdit* list = EditList();
    // Reads stave 0, the user's own, which decides the clef of the solution stave as well.
    return list && list->System().Count() > 0 && list->System().Item(0)->Clef == kClefRhythm;
}

void tRhythmNotation::OnAnswerChanged()
{
    tRhythmExercise::OnAnswerChanged();
    if (tCXEditVoiceManager* manager = EditManager())
        manager->SetEditMode(Answered());
}

void tRhythmNotation::SetAnswered(bool value)
{
    tRhythmExercise::SetAnswered(value);
    // OnAnswerChanged() does the same from the stored flag, so the manager's edit mode follows the
    // answered state on both paths.
    if (tCXEditVoiceManager* manager = EditManager())
        manager->SetEditMode(value);
}

void tRhythmNotation::AddEditStaff()
{
    tCXVoiceListEdit* list = EditList();
    if (!list)
        return;
    tSystem& system = list->System();
    // Adds a stave only if the second one is not there yet, so repeated calls do not pile up
    // staves. The margin below is set either way.
    if (system.Count() < 2) {
        if (RhythmClef()) {
            system.AddStave(kClefRhythm, false);
        } else {
            system.AddStave(kClefTreble, false);
            // The clefs are dealt out again because a second stave has joined a system that does
            // not use the rhythm clef.
            list->AssignStaves(true);
            list->SetClefs(3, 5, -1);
        }
    }
    system.Item(system.Count() - 1)->SetBottomMarginPct(kSolutionMarginPct);
}

// The user's notation stays on staff 0; an imperfect answer shows the
// rhythm on staff 1 beneath it.
void tRhythmNotation::ShowEditStaff(bool show)
{
    tCXVoiceListEdit* list = EditList();
    if (!list)
        return;
    // A score of 100 needs no second stave: the user's own notation is the solution and gets that
    // label below. At 80, for example, both staves are shown and labelled.
    const bool solution = show && LastScore != 100;
    if (solution && QuestionVoice())
        QuestionVoice()->SetLayoutOn(true);
    tRhythmExercise::ShowEditStaff(solution);
    if (solution) {
        list->Sheet().SetStaveLabel(0, LangText(kTxtAnswerLabel));
        list->Sheet().SetStaveLabel(1, LangText(kTxtSolutionLabel));
        return;
    }
    // Runs on hiding and on a perfect answer alike, so no label for stave 1 is left over from an
    // earlier question.
    list->Sheet().RemoveStaveLabel(1);
    list->Sheet().SetStaveLabel(0, show ? LangText(kTxtSolutionLabel) : WinState().Texts[0]);
}

void tRhythmNotation::OnAutoNewQuestion(TMainTimer& sender)
{
    (void)sender;
    NewQuestion();
}

// Touches only the checker: it decides whether note lengths count in the comparison and leaves the
// generator alone.
void tRhythmNotation::SetClapMode(bool on) { m_checker->EvaluateNoteLength = on; }

std::unique_ptr<tCXQuestionVoiceList> tRhythmNotation::CreateAnswerVoiceList()
{
    return std::make_unique<tCXVoiceListEdit>(true, 0, false);
}

void tRhythmNotation::CreateVoices()
{
    tCXVoiceListEdit* list = EditList();
    if (!list)
        return;
    list->SetVoicesDisplayFlag(true);
    list->Sheet().Options = kSheetOptions;
    // The system starts with a single stave. The question voice is already assigned to index 1,
    // which AddEditStaff() supplies when it is needed.
    list->System().Clear();
    list->System().AddStave(kClefRhythm, false);
    auto edit = std::make_unique<tCXEditRhythmVoice>(true, "Editvoice in tRhythmNotation");
    edit->SetStaffIndex(0);
    // The staff the user writes on, with its rests to be written over.
    edit->SetVisible(true);
    edit->SetShowRests(true);
    edit->SetLayoutOn(true);
    edit->SetInputMask(kAllNoteValues);
    edit->SetUndoEnabled(true);
    auto question = std::make_unique<tCXStaffVoice>(true, "Question voice in tRhythmNotation");
    question->SetStaffIndex(1);
    // Without a layout the solution stays out of sight; ShowEditStaff() switches it on.
    question->SetLayoutOn(false);
    // Plain pointers are taken before the voices are moved into the list, since the unique
    // pointers are empty afterwards.
    tCXEditVoice* editVoice = edit.get();
    tCXStaffVoice* questionVoice = question.get();
    list->Add(std::move(edit));
    list->Add(std::move(question));
    (void)list->SetCurrentVoice(editVoice);   // an edit voice of the list: always taken
    list->SetMainVoice(questionVoice);
    // The base class runs last, when the list already has its current and its main voice.
    tRhythmExercise::CreateVoices();
}

void tRhythmNotation::ApplySetup()
{
    tRhythmExercise::ApplySetup();
    const tRhythmExSetupV6* setup = GetRhythmSetup();
    if (setup)
        m_checker->SetOptions(setup->Record);
    const tVGRhythm* generator = GetRhythmGenerator();
    const int shortest = generator ? generator->GetShortestNoteValue() : 1;
    // The input is narrowed to the generator's shortest value only for a nonzero question source;
    // with source 0, or without a setup, all values can be written.
    if (tCXEditVoice* edit = EditVoice())
        edit->SetInputMask(setup && setup->QuestionSource != 0 ? InputMaskFrom(shortest) : kAllNoteValues);
    if (EditList())
        EditList()->Sheet().SetShortestNoteValue(shortest);
    if (tCXEditVoiceManager* manager = EditManager())
        manager->ResetNoteInput(kResetNoteValue);
}

void tRhythmNotation::ResetExercise(bool clearTimes)
{
    tRhythmExercise::ResetExercise(clearTimes);
    SetButtonEnabled(0, true);
    for (int i = 1; i <= 4; ++i)
        SetButtonEnabled(i, false);
    (void)SetDefaultButton(0);
    SetInfoText(LangText(kTxtReady), false);
    LastScore = 100;
    LastAnswerRight = false;
    // Blocks CheckAnswer() until RestartAnswer() has made a question.
    SetAnswered(true);
    if (EditList()) {
        if (EditVoice())
            EditVoice()->Clear();
        ShowEditStaff(false);
    }
}

void tRhythmNotation::OnPlayerEvent(int value)
{
    tRhythmExercise::OnPlayerEvent(value);
    // The last bar has no first beat after it: the playback's end closes it.
    if (value == MIDIPlayer::kEndValue) {
        // BarCounter is -1 outside the rhythm, so an end event that comes after StopQuestion() is
        // ignored and a question is not closed twice.
        if (BarCounter >= 0)
            StopQuestion(false, true, true);
        return;
    }
    const int b = PlayerEventCount;
    if (b == CountInLength) {
        Prompt();
        return;
    }
    if (b <= CountInLength || !IsFirstBeat(value))
        return;
    // Prompt() has set the counter to 0 for bar 1. With a count-in of four beats in 4/4, beat 4
    // prompts and beat 8 moves to bar 2. Reaching the bar count stops the question, as the end
    // event does.
    ++BarCounter;
    if (BarCounter < BarCount())
        SetCurrentNoteIndex(BarCounter + 1);
    else
        StopQuestion(false, true, true);
}

void tRhythmNotation::NewQuestion()
{
    StopTimer(View().AutoNewQuestTimer);
    // These states hold if playback cannot start. Otherwise Play() disables buttons 0 to 3 until
    // StopQuestion() sets them again.
    SetButtonEnabled(0, !(TalKernel && TalKernel->CourseMode));
    SetButtonEnabled(1, ReplayLimit() != 1);
    SetButtonEnabled(2, true);
    SetButtonEnabled(3, true);
    SetPlayCount(0);
    SetCurrentNoteIndex(-1);
    // The new rhythm has to be in place before RepeatQuestion() plays it.
    RestartAnswer();
    ShowEditStaff(false);
    if (EditList())
        EditList()->Sheet().SetStaveLabel(0, WinState().Texts[0]);
    tRhythmExercise::NewQuestion();
    RepeatQuestion();
}

void tRhythmNotation::RestartAnswer()
{
    tCXEditVoice* edit = EditVoice();
    tCXStaffVoice* question = QuestionVoice();
    if (!edit || !question || !EditList())
        return;
    // The old notation goes before the new rhythm comes, so the checker cannot compare it with the
    // wrong question.
    edit->Clear();
    if (Generator())
        (void)Generator()->Generate(*question, *EditList());   // an empty rhythm leaves nothing to write
    if (auto* rhythm = dynamic_cast<tCXEditRhythmVoice*>(edit))
        rhythm->SetBarCount(BarCount());
    // Opens the question for CheckAnswer(). If a voice was not there, the early return above
    // leaves the flag as it was.
    SetAnswered(false);
    tRhythmExercise::RestartAnswer();
}

void tRhythmNotation::PrepareAnswerStaff(tCXQuestionVoiceList& list, int index)
{
    tRhythmExercise::PrepareAnswerStaff(list, index);
    if (!RhythmClef()) {
        list.AssignStaves(false);
        list.SetClefs(3, 5, -1);
    } else if (list.System().Count() > 0) {
        list.System().Item(0)->Clef = kClefRhythm;
    }
}

// Plays the question or, with own set, the user's notation. Both share count-in, beat clock and
// buttons, so OnPlayerEvent() and StopQuestion() need not tell them apart; PlayingOwnNotation
// serves the prompt text.
void tRhythmNotation::Play(bool own)
{
    tCXStaffVoice* voice = own ? static_cast<tCXStaffVoice*>(EditVoice()) : QuestionVoice();
    tCXMidiPlayer* player = CXMidiPlayer;
    if (!voice || !player || !EditList())
        return;
    // A replay holds back the automatic next question. StopQuestion() starts that wait again when
    // the playback has finished.
    StopTimer(View().AutoNewQuestTimer);
    StopTimer(View().Timer_AutoRepeatQuestion);
    if (own) {
        PlayingOwnNotation = true;
        const TMainTimer* timeLimit = View().QuestionTimeLimitTimer;
        if (!Answered() && ((TimeLimitOn && timeLimit && !timeLimit->Enabled()) || AutoReplay))
            UpdateRepeatControl();
    } else {
        SuppressReplay = false;
        PlayingOwnNotation = false;
    }
    const tTimeSignature& signature = EditList()->TimeSignature();
    // The count starts afresh with the player, because CountInLength is measured from an empty
    // queue.
    PlayerEventCount = -1;
    player->Stop();
    ApplyPlayerMode();
    player->SetTempo(GetQuestionTempo(), signature.Preset());
    // The count-in is queued in any case, and this setting decides whether its clicks are written.
    // CountInLength is therefore measured the same way with or without a lead-in.
    player->SetClicksWritten(LeadIn());
    tCountInInfo info;
    player->AddCountIn(&signature, nullptr, info, -1);
    player->SetClicksWritten(PlayWithMetronome());
    CountInLength = BeatsSoFar(*player, signature);
    player->AddVoice(voice, 0, nullptr, &EditList()->PlayType(), -1);
    player->Start(true);
    // Only the question uses up permitted plays; listening to one's own notation is free.
    if (!own)
        SetPlayCount(PlayCount() + 1);
    if (LeadIn())
        SetInfoText(LangText(kTxtCountIn), true);
    else
        Prompt();
    if (own || Answered())
        SetFeedbackState(fbNone, true);
    for (int i = 0; i <= 3; ++i)
        SetButtonEnabled(i, false);
    // Button 4 stops the playback and is the only one of the five enabled while it runs;
    // StopQuestion() disables it.
    SetButtonEnabled(4, true);
    (void)SetDefaultButton(4);
}

void tRhythmNotation::RepeatQuestion() { Play(false); }

void tRhythmNotation::Button3() { Play(true); }

void tRhythmNotation::Button4() { CheckAnswer(); }

void tRhythmNotation::Prompt()
{
    // Marks the rhythm as running; the end event in OnPlayerEvent() needs a value of at least 0 to
    // close the question.
    BarCounter = 0;
    if (PlayingOwnNotation)
        SetInfoText(LangText(kTxtPlayingAnswer), true);
    else if (Answered())
        SetInfoText(LangText(kTxtListenToAnswer), true);
    else
        SetInfoText(LangText(kTxtListenPrompt), false);
    SetCurrentNoteIndex(1);
    if (!RecordWithMetronomeSetting())
        RepaintMetronome();
}

void tRhythmNotation::CheckAnswer()
{
    tCXEditVoice* edit = EditVoice();
    tCXStaffVoice* question = QuestionVoice();
    // A question is scored once: after that the answered flag turns further calls away, so the
    // totals cannot grow twice.
    if (Answered() || !edit || !question)
        return;
    StopTimer(View().QuestionTimeLimitTimer);
    StopTimer(View().Timer_AutoRepeatQuestion);
    SetButtonEnabled(1, true);
    SetButtonEnabled(2, true);
    SetButtonEnabled(3, false);
    SetButtonEnabled(0, true);
    (void)SetDefaultButton(0);
    SetAnswered(true);
    ++AnswerStep;
    std::string text;
    const int score = m_checker->CompareNotation(*question, *edit, text);
    // Must be set before ShowEditStaff(true), which reads it to decide whether the solution stave
    // is needed.
    LastScore = score;
    const bool passed = score >= ProgramSettingsRec.Byte(kPsPassMark);
    LastAnswerRight = passed;
    ++AnsweredCount;
    ScoreSum += score;
    SetInfoText(text, false);
    ShowEditStaff(true);
    HandInAnswer(score);
    UpdateScoreDisplay();
    // Comes last, when the score has been handed in and displayed.
    StartAutoNewQuestion(*this, passed);
}

void tRhythmNotation::StopQuestion(bool byUser, bool finished, bool stopPlayer)
{
    tRhythmExercise::StopQuestion(byUser, finished, stopPlayer);
    StopTimer(View().Timer_AutoRepeatQuestion);
    if (!Answered()) {
        const TMainTimer* timeLimit = View().QuestionTimeLimitTimer;
        // The repeat control is refreshed only while the question is open, and then only if a time
        // limit is not running or automatic replay is on.
        if ((TimeLimitOn && timeLimit && !timeLimit->Enabled()) || AutoReplay)
            UpdateRepeatControl();
    }
    BarCounter = -1;
    SetCurrentNoteIndex(-1);
    const bool course = TalKernel && TalKernel->CourseMode;
    SetButtonEnabled(0, !(course && AnswerStep < 1));
    // Once answered, the rhythm may be heard as often as wanted. Before that, a limit of 3 turns
    // the button off when the third play has been counted.
    SetButtonEnabled(1, Answered() || ReplayLimit() == 0 || PlayCount() < ReplayLimit());
    SetButtonEnabled(2, true);
    SetButtonEnabled(3, !Answered());
    SetButtonEnabled(4, false);
    // Replay is the preferred default; where it is not available, for example at the replay limit,
    // the check button takes its place.
    if (!SetDefaultButton(1))
        (void)SetDefaultButton(3);
    RestoreInfoLine();
    ResetMetronomeDisplay();
    // Play() stopped the timer for the automatic new question, so a replay heard to its end after
    // the answer starts it again. A stop with finished off does not.
    if (finished && Answered())
        StartAutoNewQuestion(*this, LastAnswerRight);
}

void tRhythmNotation::RefreshStaff()
{
    tRhythmExercise::RefreshStaff();
    // Staves are removed from the bottom until one is left, so stave 0 with the user's notation
    // stays in place.
    if (tCXVoiceListEdit* list = EditList())
        while (list->System().Count() > 1)
            list->System().DeleteStave(list->System().Count() - 1);
}
