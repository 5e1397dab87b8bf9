/*
 * Runs a clapping take as a small state machine driven by player events and taps. RepeatQuestion
 * queues the count-in and starts the player, OnPlayerEvent keeps adding metronome bars and follows
 * the bars, and OnClap restarts the player at the first tap when recording without the metronome.
 * BarAdvance or the end of playback leads to CheckAnswer, which scores the claps; StartReview then
 * plays either the claps or the rhythm through the same event handler. These steps share
 * PlayerEventCount, CountInLength and CurrentBar, and the voice list's Started and LeadInBar
 * flags, so a change to one of them has to be followed through all the handlers.
 */
#include "exercises/rhythmreading.h"

#include <algorithm>

#include "audio/midiplayer.h"
#include "core/maintimer.h"
#include "core/programsettings.h"
#include "setups/exsetups.h"
#include "exercises/kernel.h"
#include "exercises/rhythmplay.h"
#include "exercises/view.h"
#include "instruments/clapmanager.h"
#include "music/realtimelists.h"
#include "music/rhythm.h"
#include "music/sheetoptions.h"
#include "platform/langtexts.h"

using namespace RhythmPlay;

namespace {

constexpr int kRhythmStaffKind = 7;
constexpr int kNeutral = 7;

tExerciseView& View() { return ExerciseViews::MainView(); }

}  // namespace

tRhythmReading::tRhythmReading()
{
    WinState().Buttons[1].ImageIndex = 7;
    WinState().Buttons[2].ImageIndex = 4;
    WinState().Buttons[3].ImageIndex = 3;
    ExerciseBase::SetBitInSet(WinState().Controls, 0, true);
    ExerciseBase::SetBitInSet(WinState().Controls, kWcStaff, true);
    CurrentBar = -1;
}

// Falls back to 1 without a generator, so the bar arithmetic still has a last bar to compare with.
int tRhythmReading::BarCount() const
{
    const tVGRhythm* generator = GetRhythmGenerator();
    return generator ? generator->GetBarCount() : 1;
}

// The clap manager's FixedStart takes precedence; the program setting counts only when the answer
// manager is of another kind.
bool tRhythmReading::RecordsWithMetronome() const
{
    const tCXClapManager* manager = ClapManagerOf(*this);
    return manager ? manager->FixedStart : RecordWithMetronomeSetting();
}

// OnClap ignores taps while this is off. Without a clap manager the call does nothing.
void tRhythmReading::SetTapInput(bool on)
{
    if (tCXClapManager* manager = ClapManagerOf(*this))
        manager->SetTapInputActive(on);
}

void tRhythmReading::OnAutoNewQuestion(TMainTimer& sender)
{
    (void)sender;
    NewQuestion();
}

void tRhythmReading::ApplySetup()
{
    tClapExercise::ApplySetup();
    if (const tRhythmExSetupV6* setup = GetRhythmSetup())
        ClapRhythm().SetOptions(setup->Record);
    if (tCXVoiceListRhythm* list = GetRhythmVoiceList()) {
        if (const tVGRhythm* generator = GetRhythmGenerator())
            list->Sheet().SetShortestNoteValue(generator->GetShortestNoteValue());
        // Drops the voices made under the former setup; RestartAnswer generates the next rhythm.
        list->ClearVoices(nullptr, nullptr);
    }
}

void tRhythmReading::ResetExercise(bool clearTimes)
{
    tClapExercise::ResetExercise(clearTimes);
    SetButtonEnabled(0, true);
    for (int i = 1; i <= 4; ++i)
        SetButtonEnabled(i, false);
    SetInfoText(LangText(kTxtReady) + " - " + LangText(kTxtClapPrompt), false);
    if (View().TalMainCommon)
        View().TalMainCommon->SizeInfoLabel();
    if (tCXVoiceListRhythm* list = GetRhythmVoiceList()) {
        if (list->MainVoice())
            list->MainVoice()->Clear();
        list->Claps().Clear();
    }
    LastScore = 100;
    LastAnswerRight = false;
    SetAnswered(false);
    SetTapInput(false);
}

// RestartAnswer generates the rhythm and must come before RepeatQuestion, which starts a take on
// whatever the main voice holds. Calling RepeatQuestion alone therefore gives another take of the
// same rhythm.
void tRhythmReading::NewQuestion()
{
    SetCurrentNoteIndex(-1);
    RestartAnswer();
    SetButtonEnabled(0, false);
    SetButtonEnabled(1, true);
    for (int i : {3, 2, 4})
        SetButtonEnabled(i, false);
    if (tCXVoiceListRhythm* list = GetRhythmVoiceList())
        list->Claps().Clear();
    RepeatQuestion();
}

void tRhythmReading::RestartAnswer()
{
    SetAnswered(false);
    tCXVoiceListRhythm* list = GetRhythmVoiceList();
    if (!list || !list->MainVoice())
        return;
    // The old voices go and the staff kind is set before the generator fills the main voice.
    list->ClearVoices(nullptr, nullptr);
    list->System().SetStaffKind(kRhythmStaffKind);
    if (Generator())
        (void)Generator()->Generate(*list->MainVoice(), *list);   // an empty rhythm is read as nothing to clap
    tClapExercise::RestartAnswer();
    // The rhythm is what the user reads.
    list->MainVoice()->SetVisible(true);
    list->MainVoice()->SetLayoutOn(true);
}

// Returns before changing any state if the list, its main voice or the player is missing.
// Otherwise it clears the claps and the answered state, so a repeated take is scored anew.
void tRhythmReading::RepeatQuestion()
{
    tCXVoiceListRhythm* list = GetRhythmVoiceList();
    tCXMidiPlayer* player = CXMidiPlayer;
    if (!list || !list->MainVoice() || !player)
        return;
    // A pending automatic new question would otherwise replace the rhythm in the middle of this
    // take.
    StopTimer(View().AutoNewQuestTimer);
    SetAnswered(false);
    SetDisplayState(*list->MainVoice(), kNeutral);
    for (int i : {0, 1, 3, 2})
        SetButtonEnabled(i, false);
    list->Sheet().SetOption(kSheetCurrentBar, false);
    Reviewing = false;
    list->Claps().Clear();
    list->SetStarted(false);
    list->LeadInBar = true;
    ResetAnswerInput();
    SetInfoText(LangText(LeadIn() ? kTxtCountIn : kTxtClapPrompt), false);
    SetTapInput(true);
    player->SetClicksWritten(true);
    CurrentBar = 0;
    PlayerEventCount = -1;
    player->Stop();
    player->SelectProfile(ProfileRole(*list->MainVoice()));
    ApplyPlayerMode();
    const tTimeSignature& signature = list->TimeSignature();
    player->SetTempo(GetQuestionTempo(), signature.Preset());
    tCountInInfo info;
    player->AddCountIn(&signature, nullptr, info, -1);
    // Measured right after AddCountIn: once the metronome bar below is added, its beats would
    // count as well and OnPlayerEvent would treat that bar as part of the count-in.
    CountInLength = BeatsSoFar(*player, signature);
    // One bar is enough to begin with, as OnPlayerEvent adds the next at the last beat of a bar.
    if (RecordsWithMetronome())
        player->AddMetronomeBars(1, &signature, true, true);
    player->Start(true);
    SetButtonEnabled(4, true);
    FocusClapPad();
    // The qualified call bypasses this class's NewQuestion, which would generate another rhythm
    // and call RepeatQuestion again.
    tExerciseBaseClass::NewQuestion();
    TMainTimer* timeLimit = View().QuestionTimeLimitTimer;
    // A limit that is already running is left alone, so repeating an unscored take does not give
    // the user more time.
    if (TimeLimitOn && timeLimit && !timeLimit->Enabled()) {
        timeLimit->SetTag(TalKernel ? TalKernel->QuestionTimeLimit : 0);
        timeLimit->SetEnabled(true);
    }
}

// Sorts the events by phase: review, waiting for the first clap, end of playback, count-in, then
// the bars of the take. PlayerEventCount is read after the base call, and the order of the early
// returns decides which phase handles an event.
void tRhythmReading::OnPlayerEvent(int value)
{
    tClapExercise::OnPlayerEvent(value);
    tCXVoiceListRhythm* list = GetRhythmVoiceList();
    if (!list)
        return;
    const tTimeSignature& signature = list->TimeSignature();
    const bool first = IsFirstBeat(value);
    const bool last = IsLastBeat(value, signature);
    const int b = PlayerEventCount;
    // A review only follows the bars; it must not reach the scoring and tap input below.
    if (Reviewing) {
        if (b == CountInLength)
            SetInfoText(LangText(ReviewingOwnClaps ? kTxtPlayingAnswer : kTxtListenToAnswer), true);
        if (first)
            AdvanceBar();
        return;
    }
    // Until the first clap each first beat sets the rhythm start again and clears LeadInBar, and
    // each last beat sets the flag. A take begun between the two thus enters BarAdvance with
    // LeadInBar set, and the coming bar line is not counted as the end of bar 0.
    if (!list->Started()) {
        if (first) {
            if (tCXClapManager* manager = ClapManagerOf(*this))
                manager->SetRhythmStart(0);
            list->LeadInBar = false;
        }
        if (last)
            list->LeadInBar = true;
    }
    // The take's last bar line brings no beat of its own: the metronome ends
    // there (after the last bar, or the silent bars the first clap started).
    if (value == kPlaybackEnd) {
        // Without a clap there is nothing to score, and a take that BarAdvance has already scored
        // must not be scored again.
        if (list->Started() && !Answered())
            CheckAnswer();
        return;
    }
    // Without the metronome the count-in ends here: the display is reset and the prompt asks for
    // the first clap.
    if (b == CountInLength && !RecordsWithMetronome()) {
        ResetMetronomeDisplay();
        SetInfoText(LangText(kTxtClapPrompt), false);
        if (!Answered())
            SetTapInput(true);
    }
    if (b < CountInLength)
        return;
    if (first) {
        if (list->Started()) {
            // BarAdvance may score the take. In a bar of one beat this event is also the last
            // beat, so without the return below more bars would be queued and tap input switched
            // on again after scoring.
            BarAdvance();
            if (Answered())
                return;   // scored: the take's last bar line
        } else {
            SetInfoText(LangText(kTxtClapPrompt), false);
            list->LeadInBar = false;
        }
    }
    if (!last || !CXMidiPlayer)
        return;
    SetTapInput(true);
    if (list->Started()) {
        list->LeadInBar = false;
        // Asks for the bars that follow the current one: with 4 bars and CurrentBar 0 that is 3,
        // with CurrentBar 2 it is 1. A rhythm of a single bar needs none.
        if (BarCount() >= 2)
            CXMidiPlayer->AddMetronomeBars(BarCount() - CurrentBar - 1, &signature, true, true);
        return;
    }
    const tCXStaffVoice* question = list->MainVoice();
    // With an opening note, or whole bars of rest in front, the first clap may come just ahead of
    // the bar line, so the flag is set. An opening rest shorter than a bar clears it, and a clap
    // that late belongs to the bar now ending.
    list->LeadInBar = (question && !question->IsEmpty() && !question->FirstNote()->Rest) || list->LeadingRestBars() > 0;
    CXMidiPlayer->SetClicksWritten(true);
    // Adds another bar at this last beat, so that the metronome goes on while the user has not
    // clapped yet.
    CXMidiPlayer->AddMetronomeBars(1, &signature, true, false);
}

// Called at a bar line once the take has started. CurrentBar counts from 0, so with 4 bars the
// line reached with CurrentBar 3 ends the take and scores it. While LeadInBar is set the line
// opens the rhythm instead of closing a bar, which keeps a single-bar rhythm from being scored at
// once.
void tRhythmReading::BarAdvance()
{
    tCXVoiceListRhythm* list = GetRhythmVoiceList();
    if (!list)
        return;
    if (CurrentBar + 1 >= BarCount() && !list->LeadInBar) {
        CheckAnswer();
        return;
    }
    const int leading = list->LeadingRestBars();
    // Leading rest bars are skipped, since the take starts with the first clap. With one such bar,
    // CurrentBar goes from 0 to 2 if the clap fell inside its bar, but to 1 if it came ahead of
    // the bar line. With none, the results are 1 and 0.
    if (!list->LeadInBar)
        CurrentBar = CurrentBar == 0 ? leading + 1 : CurrentBar + 1;
    else if (CurrentBar == 0 && leading > 0)
        CurrentBar = leading;
    // The highlighted position counts from 1, CurrentBar from 0.
    SetCurrentNoteIndex(CurrentBar + 1);
    list->LeadInBar = false;
    if (!RecordsWithMetronome())
        RepaintMetronome();
}

// Handles a tap while input is active. When recording without the metronome, the first tap sets
// the time: the count-in playback is dropped and the player restarts with just enough length to
// mark the end of the take.
void tRhythmReading::OnClap()
{
    tCXClapManager* manager = ClapManagerOf(*this);
    tCXVoiceListRhythm* list = GetRhythmVoiceList();
    if (!manager || !manager->TapInputActive() || !list)
        return;
    if (!RecordWithMetronomeSetting() && !list->Started() && CXMidiPlayer) {
        const tTimeSignature& signature = list->TimeSignature();
        CurrentBar = 0;
        // With the count at a full bar and CountInLength at -1, the count-in tests in
        // OnPlayerEvent no longer match.
        PlayerEventCount = signature.Numerator();
        CountInLength = -1;
        CXMidiPlayer->Stop();
        CXMidiPlayer->SelectProfile(3);
        ApplyPlayerMode();
        CXMidiPlayer->SetClicksWritten(false);
        // The time from the first clap to the next bar line. If a 4/4 rhythm opens with a quarter
        // rest, the clap belongs on beat 2 and three quarters remain. A rest longer than the bar
        // would make this negative, hence the clamp to 0 below.
        int wait = signature.BarTicks();
        if (const tCXStaffVoice* question = list->MainVoice();
            question && !question->IsEmpty() && question->FirstNote()->Rest)
            wait -= question->FirstNote()->GetTableDurationTicks();
        // The wait covers the bar of the first clap, so only BarCount() - 1 bars follow it.
        CXMidiPlayer->AddMetronomeWithEnd(&signature, std::max(wait, 0), BarCount() - 1);
        CXMidiPlayer->Start(true);
        CXMidiPlayer->SetClicksWritten(RecordWithMetronomeSetting());
        RepaintMetronome();
    }
    // The manager reports a tap before it records it: no clap yet means the first.
    if (LeadIn() && list->Claps().Count() == 0)
        SetInfoText(LangText(kTxtClapPrompt), false);
}

// Ends the take and scores it. Each scored take, repeats included, adds to AnsweredCount and
// ScoreSum.
void tRhythmReading::CheckAnswer()
{
    tCXVoiceListRhythm* list = GetRhythmVoiceList();
    if (!list || !list->MainVoice())
        return;
    // Set before the player stops: a playback end handled after this finds the take answered and
    // does not score it twice.
    SetAnswered(true);
    ++AnswerStep;
    SetTapInput(false);
    StopTimer(View().QuestionTimeLimitTimer);
    if (CXMidiPlayer)
        CXMidiPlayer->Stop();
    CurrentBar = -1;
    SetCurrentNoteIndex(-1);
    SetInfoText({}, false);
    SetButtonEnabled(4, false);
    SetButtonEnabled(3, true);
    SetButtonEnabled(2, true);
    SetButtonEnabled(1, Controls().IsChoosable(kOptAllowRepeatRhythm));
    std::string text;
    const int score = ClapRhythm().ScoreClaps(*list->MainVoice(), list->Claps(), list->Tempo(), text);
    LastScore = score;
    // A score equal to the pass mark passes.
    const bool passed = score >= ProgramSettingsRec.Byte(kPsPassMark);
    LastAnswerRight = passed;
    ++AnsweredCount;
    ScoreSum += score;
    SetInfoText(text, false);
    HandInAnswer(score);
    UpdateScoreDisplay();
    ResetAnswerInput();
    ResetStaffScroll();
    StartAutoNewQuestion(*this, passed);
    SetButtonEnabled(0, true);
    // Focus stays on the clap pad if it is there. Otherwise button 0 becomes the default after a
    // pass and button 1 after a failure, with button 0 as the fallback.
    if (!ClapPadFocused()) {
        if (passed || !SetDefaultButton(1))
            (void)SetDefaultButton(0);
    }
    ResetMetronomeDisplay();
}

// Plays back the recorded claps or the rhythm itself. Setting Reviewing sends the player's events
// down the short branch of OnPlayerEvent, so the playback is never scored.
void tRhythmReading::StartReview(bool ownClaps)
{
    tCXVoiceListRhythm* list = GetRhythmVoiceList();
    tCXMidiPlayer* player = CXMidiPlayer;
    if (!list || !list->MainVoice() || !player)
        return;
    StopTimer(View().AutoNewQuestTimer);
    Reviewing = true;
    ReviewingOwnClaps = ownClaps;
    SetButtonEnabled(0, false);
    SetButtonEnabled(1, false);
    if (!ownClaps) {
        SetButtonEnabled(3, false);
        SetButtonEnabled(2, false);
    }
    list->Sheet().SetOption(kSheetCurrentBar, true);
    if (LeadIn()) {
        SetInfoText(LangText(kTxtCountIn), true);
    } else {
        // Without a count-in the music begins at once, so the first bar is marked here.
        CurrentBar = -1;
        SetCurrentNoteIndex(1);
        if (!PlayWithMetronome())
            RepaintMetronome();
    }
    player->SetClicksWritten(PlayWithMetronome());
    PlayerEventCount = -1;
    player->Stop();
    if (!ownClaps)
        player->SelectProfile(ProfileRole(*list->MainVoice()));
    ApplyPlayerMode();
    const tTimeSignature& signature = list->TimeSignature();
    tCountInInfo info;
    player->AddCountIn(&signature, nullptr, info, -1);
    // Has to be read before the claps or the voice are added, or their beats would be taken for
    // count-in.
    CountInLength = BeatsSoFar(*player, signature);
    if (ownClaps) {
        // The take holds the addresses of the list's claps and signature, so both must stay in
        // place while it is used.
        tPlayerClapTake take;
        take.claps = &list->Claps();
        take.tempo = list->Tempo();
        take.timeSignature = &signature;
        take.barCount = BarCount();
        player->AddClapVoice(take);
    } else {
        player->AddVoice(list->MainVoice(), 0, nullptr, &list->PlayType(), -1);
    }
    player->Start(true);
    SetButtonEnabled(4, true);
    SetButtonEnabled(2, false);
    SetButtonEnabled(3, false);
    (void)SetDefaultButton(4);
    SetFeedbackState(fbNone, true);
}

void tRhythmReading::Button3() { StartReview(true); }

void tRhythmReading::Button4() { StartReview(false); }

// Serves both takes and reviews: Reviewing tells them apart and decides whether the two playback
// buttons come back. The base class stops first, then the bar position, tap input and buttons are
// put back.
void tRhythmReading::StopQuestion(bool byUser, bool finished, bool stopPlayer)
{
    tClapExercise::StopQuestion(byUser, finished, stopPlayer);
    CurrentBar = -1;
    SetCurrentNoteIndex(-1);
    RestoreInfoLine();
    if (!Answered())
        SetInfoText({}, false);
    SetTapInput(false);
    const bool course = TalKernel && TalKernel->CourseMode;
    // In a course, button 0 stays off until CheckAnswer has raised AnswerStep, so a question
    // cannot be skipped unanswered.
    SetButtonEnabled(0, !(course && AnswerStep < 1));
    SetButtonEnabled(1, !Answered() || Controls().IsChoosable(kOptAllowRepeatRhythm));
    SetButtonEnabled(4, false);
    if (Reviewing) {
        Reviewing = false;
        SetButtonEnabled(3, true);
        SetButtonEnabled(2, true);
    } else if (!SetDefaultButton(1)) {
        (void)SetDefaultButton(0);
    }
    ResetStaffScroll();
    ResetMetronomeDisplay();
    // StartReview stopped this timer, so a review that finishes starts it again with the result of
    // the scored take.
    if (finished && Answered())
        StartAutoNewQuestion(*this, LastAnswerRight);
}
