/*
 * Runs a listening exercise on two voices of one list: the written voice, which carries the user's
 * marks, and the main voice, which holds the altered rhythm. NewQuestion has RestartAnswer
 * generate and alter the rhythm, then plays the altered voice through Play, which sets up the MIDI
 * player. Player events come back through OnPlayerEvent, and BarCounter follows the bars until
 * BarAdvance ends the playback in StopQuestion. CheckAnswer compares the marks with the changes
 * kept in m_correction and scores them. CreateVoices must have run before a question can be posed,
 * since both voices are looked up in the list.
 */
#include "exercises/rhythmcorrection.h"

#include <algorithm>
#include <set>

#include "audio/midiplayer.h"
#include "core/maintimer.h"
#include "core/programsettings.h"
#include "setups/exsetups.h"
#include "exercises/kernel.h"
#include "exercises/rhythmplay.h"
#include "exercises/view.h"
#include "music/rhythm.h"
#include "music/voicelists.h"
#include "platform/format.h"
#include "platform/langtexts.h"

using namespace RhythmPlay;

namespace {

constexpr int kTxtQuestionPrompt = 1206;
constexpr int kTxtListenPrompt = 1225;
constexpr int kTxtEndPrompt = 1230;
constexpr int kTxtResultFormat = 1235;
constexpr std::uint16_t kSheetOptions = 908;
// Upper bound on the distinct note indexes CheckAnswer collects; changes beyond it are left out of
// the score.
constexpr int kMaxChangedIndexes = 256;
constexpr int kNeutral = 7;
constexpr int kRhythmOptionMarks = 2;

tExerciseView& View() { return ExerciseViews::MainView(); }

}  // namespace

tRhythmCorrection::tRhythmCorrection() : m_correction(std::make_unique<tCorrectionRhythm>())
{
    AnswerManagerKind = 1;
    OptionBits |= (1u << kObClapSounds) | (1u << kObMetronome) | (1u << kObReplayLimitMenu) | (1u << kObReplayCounter);
    WinState().Buttons[1].ImageIndex = 10;
    WinState().Buttons[2].ImageIndex = 9;
    WinState().Buttons[3].ImageIndex = 2;
    for (int bit : {1, 7, 8, 10})
        ExerciseBase::SetBitInSet(WinState().Controls, bit, true);
    UserValueIndex = 5;
}

// Defaulted here because the header only forward-declares tCorrectionRhythm, and unique_ptr needs
// the complete type to delete it.
tRhythmCorrection::~tRhythmCorrection() = default;

void tRhythmCorrection::AfterCreate()
{
    if (tVGRhythm* generator = GetRhythmGenerator())
        generator->SetClapMode(false);
}

// The cast succeeds because CreateAnswerVoiceList makes a tCXVoiceListEdit; the result is null
// while there is no such list.
tCXVoiceListEdit* tRhythmCorrection::EditList() const { return dynamic_cast<tCXVoiceListEdit*>(AnswerList()); }

// Looks the voice up as the list's current voice, so code that switches the current voice also
// changes what is graded.
tCXEditVoice* tRhythmCorrection::WrittenVoice() const
{
    const tCXVoiceListEdit* list = EditList();
    return list ? list->GetCurrentVoice() : nullptr;
}

tCXStaffVoice* tRhythmCorrection::ChangedVoice() const
{
    const tCXVoiceListEdit* list = EditList();
    return list ? list->MainVoice() : nullptr;
}

// Falls back to 1 without a generator, so bar tracking still reaches an end.
int tRhythmCorrection::BarCount() const
{
    const tVGRhythm* generator = GetRhythmGenerator();
    return generator ? generator->GetBarCount() : 1;
}

// Note input on the written voice follows the answered state: off while the question is open, on
// once it is answered.
void tRhythmCorrection::SetAnswered(bool value)
{
    tRhythmExercise::SetAnswered(value);
    if (tCXEditVoice* written = WrittenVoice())
        written->SetNoteInputMode(value);
}

void tRhythmCorrection::ShowEditStaff(bool show)
{
    tRhythmExercise::ShowEditStaff(show);
    if (!show || !EditList())
        return;
    EditList()->Sheet().SetStaveLabel(0, WinState().Texts[0]);
    EditList()->Sheet().SetStaveLabel(1, WinState().Texts[1]);
}

void tRhythmCorrection::OnAutoNewQuestion(TMainTimer& sender)
{
    (void)sender;
    NewQuestion();
}

std::unique_ptr<tCXQuestionVoiceList> tRhythmCorrection::CreateAnswerVoiceList()
{
    return std::make_unique<tCXVoiceListEdit>(true, 0, false);
}

void tRhythmCorrection::CreateVoices()
{
    tCXVoiceListEdit* list = EditList();
    if (!list)
        return;
    list->Sheet().Options = kSheetOptions;
    list->System().Clear();
    list->System().AddStave(kClefRhythm, false);
    auto written = std::make_unique<tCXEditVoice>(true, "Original rhythm in tRhythmCorrection");
    written->SetStaffIndex(0);
    written->SetVisible(true);
    written->SetUndoEnabled(false);
    auto changed = std::make_unique<tCXStaffVoice>(true, "Questionvoice (changed rhythm) in tRhythmCorrection");
    changed->SetStaffIndex(1);
    changed->SetLayoutOn(false);
    // The raw pointers are taken before std::move empties the unique_ptrs; the list needs them
    // below to assign its current and main voice.
    tCXEditVoice* editVoice = written.get();
    tCXStaffVoice* question = changed.get();
    list->Add(std::move(written));
    list->Add(std::move(changed));
    (void)list->SetCurrentVoice(editVoice);   // an edit voice of the list: always taken
    // WrittenVoice and ChangedVoice find their voices through these two roles, so swapping them
    // would play the written rhythm as the question.
    list->SetMainVoice(question);
    tRhythmExercise::CreateVoices();
}

void tRhythmCorrection::ApplySetup()
{
    tRhythmExercise::ApplySetup();
    if (tRhythmExSetupV6* setup = GetRhythmSetup()) {
        // Bit 2 is switched on whatever the setup holds, before m_correction reads the record: an
        // option byte of 1 becomes 5.
        setup->Record[kRhOptions] = static_cast<std::uint8_t>(setup->Record[kRhOptions] | (1u << kRhythmOptionMarks));
        m_correction->SetOptions(setup->Record);
    }
    // The sheet is allowed one step shorter than the generator's shortest value, but not below 1:
    // 3 gives 2, and 1 stays 1.
    if (EditList() && GetRhythmGenerator())
        EditList()->Sheet().SetShortestNoteValue(std::max(1, GetRhythmGenerator()->GetShortestNoteValue() - 1));
    SetFeedbackState(fbNewQuestion, false);
}

void tRhythmCorrection::ResetExercise(bool clearTimes)
{
    tRhythmExercise::ResetExercise(clearTimes);
    SetButtonEnabled(0, true);
    for (int i = 1; i <= 4; ++i)
        SetButtonEnabled(i, false);
    SetInfoText(LangText(kTxtReady), false);
    if (EditList()) {
        if (ChangedVoice())
            ChangedVoice()->Clear();
        if (WrittenVoice())
            WrittenVoice()->Clear();
        ShowEditStaff(false);
    }
    SetAnswered(false);
    ResultText.clear();
}

void tRhythmCorrection::NewQuestion()
{
    StopTimer(View().AutoNewQuestTimer);
    const bool course = TalKernel && TalKernel->CourseMode;
    // These button states last only if RestartAnswer leaves Posed false; for a posed question they
    // are set again below.
    SetButtonEnabled(1, ReplayLimit() != 1);
    SetButtonEnabled(0, !course);
    SetButtonEnabled(2, true);
    SetCurrentNoteIndex(-1);
    RestartAnswer();
    ShowEditStaff(false);
    // The correction rhythm has shown why: the rhythm has nothing to listen for.
    if (!Posed)
        return;
    SetButtonEnabled(0, false);
    SetButtonEnabled(1, true);
    SetButtonEnabled(2, true);
    SetButtonEnabled(3, false);
    SetButtonEnabled(4, false);
    SetInfoText(LangText(kTxtQuestionPrompt), false);
    ResetAnswerInput();
    (void)SetDefaultButton(1);
    // Zeroed before RepeatQuestion, whose Play call counts the first hearing as 1.
    SetPlayCount(0);
    tRhythmExercise::NewQuestion();
    RepeatQuestion();
}

void tRhythmCorrection::RestartAnswer()
{
    // Cleared first, so that the early return and a failed Generate both leave the question
    // unposed.
    Posed = false;
    tCXEditVoice* written = WrittenVoice();
    tCXStaffVoice* changed = ChangedVoice();
    if (!written || !changed || !Generator() || !EditList())
        return;
    // CheckAnswer grades against this list, so the last question's entries must go before a new
    // rhythm is made.
    m_correction->Changes.clear();
    m_correction->ChangeCount = 0;
    if (Generator()->Generate(*written, *EditList()))
        Posed = m_correction->MakeChanges(*written, *changed);
    SetAnswered(false);
    tRhythmExercise::RestartAnswer();
}

void tRhythmCorrection::Play(bool question)
{
    tCXStaffVoice* voice = question ? ChangedVoice() : static_cast<tCXStaffVoice*>(WrittenVoice());
    tCXMidiPlayer* player = CXMidiPlayer;
    if (!voice || !player || !EditList())
        return;
    // Pending timers are stopped first; otherwise one could replace or repeat the question during
    // this playback.
    StopTimer(View().AutoNewQuestTimer);
    StopTimer(View().Timer_AutoRepeatQuestion);
    if (question) {
        SuppressReplay = false;
    } else if (!Answered()) {
        const TMainTimer* timeLimit = View().QuestionTimeLimitTimer;
        if ((TimeLimitOn && timeLimit && !timeLimit->Enabled()) || AutoReplay)
            UpdateRepeatControl();
    }
    // Blocks a second start during playback; StopQuestion settles these buttons again.
    for (int i : {1, 2, 3})
        SetButtonEnabled(i, false);
    PlayingQuestion = question;
    // With a count-in, the prompt waits until OnPlayerEvent reaches CountInLength; without one it
    // is due at once.
    if (LeadIn())
        SetInfoText(LangText(kTxtCountIn), true);
    else
        Prompt();
    if (Answered())
        SetFeedbackState(fbNone, true);
    const tTimeSignature& signature = EditList()->TimeSignature();
    PlayerEventCount = -1;
    player->Stop();
    ApplyPlayerMode();
    player->SetTempo(GetQuestionTempo(), signature.Preset());
    // The click setting is changed between the two parts: LeadIn() governs the count-in,
    // PlayWithMetronome() the voice added after it.
    player->SetClicksWritten(LeadIn());
    tCountInInfo info;
    player->AddCountIn(&signature, nullptr, info, -1);
    player->SetClicksWritten(PlayWithMetronome());
    // Measured after the count-in and before AddVoice, so that the rhythm's own beats are not
    // included.
    CountInLength = BeatsSoFar(*player, signature);
    player->AddVoice(voice, 0, nullptr, &EditList()->PlayType(), -1);
    player->Start(true);
    // Only the changed version uses up the replay limit; hearing the written rhythm is not
    // counted.
    if (question)
        SetPlayCount(PlayCount() + 1);
    SetButtonEnabled(4, true);
    (void)SetDefaultButton(4);
}

void tRhythmCorrection::RepeatQuestion() { Play(true); }

void tRhythmCorrection::Button3() { Play(false); }

void tRhythmCorrection::Button4() { CheckAnswer(); }

void tRhythmCorrection::Prompt()
{
    if (!PlayingQuestion)
        SetInfoText(WinState().Texts[0], true);
    else if (Answered())
        SetInfoText(WinState().Texts[1], true);
    else
        SetInfoText(LangText(kTxtListenPrompt), false);
    // Bars count from 0 here while the index shown starts at 1. A value of 0 or more also tells
    // OnPlayerEvent that a playback is being followed.
    BarCounter = 0;
    SetCurrentNoteIndex(1);
}

void tRhythmCorrection::OnPlayerEvent(int value)
{
    tRhythmExercise::OnPlayerEvent(value);
    // The last bar has no first beat after it: the playback's end closes it.
    if (value == MIDIPlayer::kEndValue) {
        // With 4 bars, the first beats of bars 2 to 4 bring the counter to 3; the end event sets 3
        // again and BarAdvance raises it to 4, which stops the question. A counter of -1 means it
        // was stopped already.
        if (BarCounter >= 0) {
            BarCounter = BarCount() - 1;
            BarAdvance();
        }
        return;
    }
    const int b = PlayerEventCount;
    // The event at CountInLength opens the first bar, so only first beats after it advance;
    // counting it too would put the display one bar ahead.
    if (b == CountInLength)
        Prompt();
    else if (b > CountInLength && IsFirstBeat(value))
        BarAdvance();
}

void tRhythmCorrection::BarAdvance()
{
    ++BarCounter;
    if (BarCounter < BarCount()) {
        SetCurrentNoteIndex(BarCounter + 1);
        return;
    }
    StopQuestion(false, true, true);
    // Set after StopQuestion, which restores the info line and could replace this text.
    SetInfoText(Answered() ? ResultText : LangText(kTxtEndPrompt), false);
}

void tRhythmCorrection::CheckAnswer()
{
    tCXEditVoice* written = WrittenVoice();
    // An answered question is not graded again, so a second call adds nothing to ScoreSum or
    // AnsweredCount.
    if (Answered() || !written)
        return;
    StopTimer(View().QuestionTimeLimitTimer);
    StopTimer(View().Timer_AutoRepeatQuestion);
    SetAnswered(true);
    ++AnswerStep;
    SetButtonEnabled(1, true);
    SetButtonEnabled(2, true);
    SetButtonEnabled(3, false);
    SetButtonEnabled(0, true);
    (void)SetDefaultButton(0);
    // A set, so two changes to the same note count as one for the user to find.
    std::set<int> changedIndexes;
    for (const tCorrectionRhythm::tChange& change : m_correction->Changes)
        if (static_cast<int>(changedIndexes.size()) < kMaxChangedIndexes)
            changedIndexes.insert(change.NoteIndex);
    int changed = 0;
    int hits = 0;
    int falseMarks = 0;
    for (int i = 0; i < written->Count(); ++i) {
        tCXNoteEx* note = written->GetNote(i);
        const bool marked = note->IsUserMarked();
        if (changedIndexes.count(i) != 0) {
            ++changed;
            if (marked)
                ++hits;
            // A missed change gets the same wrong colour as a false mark.
            note->ColourIndex = marked ? Rytme::kMarkRight : Rytme::kMarkWrong;
        } else if (marked) {
            ++falseMarks;
            note->ColourIndex = Rytme::kMarkWrong;
        } else {
            note->ColourIndex = kNeutral;
        }
    }
    // A rhythm without changes has nothing to find: never passed, never divided by.
    const bool passed = changed > 0 && hits == changed && falseMarks == 0;
    LastAnswerRight = passed;
    // The format receives hits and changes but not false marks, so an answer can fail with all
    // changes found.
    ResultText = passed ? LangText(kTxtAllRight) : Fmt::SafeFormat(LangText(kTxtResultFormat), {hits, changed});
    SetInfoText(ResultText, false);
    // With 3 changes, 2 hits and 1 false mark this is (200 - 50) / 3 = 50. The sum is raised to 0
    // before dividing, so 1 hit with 3 false marks scores 0, and the division drops fractions.
    const int score = changed > 0 ? std::max(0, 100 * hits - 50 * falseMarks) / changed : 0;
    LastScore = score;
    ScoreSum += score;
    ++AnsweredCount;
    HandInAnswer(score);
    UpdateScoreDisplay();
    ShowEditStaff(true);
    StartAutoNewQuestion(*this, passed);
}

void tRhythmCorrection::StopQuestion(bool byUser, bool finished, bool stopPlayer)
{
    tRhythmExercise::StopQuestion(byUser, finished, stopPlayer);
    StopTimer(View().Timer_AutoRepeatQuestion);
    if (!Answered()) {
        const TMainTimer* timeLimit = View().QuestionTimeLimitTimer;
        if ((TimeLimitOn && timeLimit && !timeLimit->Enabled()) || AutoReplay)
            UpdateRepeatControl();
    }
    // Marks that no playback is followed, so a late end event does not stop the question twice.
    BarCounter = -1;
    SetCurrentNoteIndex(-1);
    // A limit of 0 means unlimited. With a limit of 3, the button stays on after the second
    // hearing and goes off after the third, until the question is answered.
    SetButtonEnabled(1, Answered() || ReplayLimit() == 0 || PlayCount() < ReplayLimit());
    SetButtonEnabled(2, true);
    if (!Answered())
        SetButtonEnabled(3, true);
    SetButtonEnabled(4, false);
    if (!SetDefaultButton(1))
        (void)SetDefaultButton(3);
    RestoreInfoLine();
    ResetMetronomeDisplay();
    // Play stopped the timer for the next question, so hearing a rhythm after answering has to
    // start it again, with the stored result.
    if (finished && Answered())
        StartAutoNewQuestion(*this, LastAnswerRight);
}

void tRhythmCorrection::RefreshStaff()
{
    if (tCXEditVoice* written = WrittenVoice())
        written->SetLayoutOn(true);
    ShowEditStaff(true);
}
