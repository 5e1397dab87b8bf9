/*
 * Runs an exercise in which a shown melody is performed in time and scored. NewQuestion goes
 * through RestartAnswer, which sets up the voices, to RepeatQuestion, which schedules the playback
 * and starts the take. From then on player events drive everything: OnPlayerEventAt hands each one
 * to the take or to a review, depending on ReviewMode. During a take AnswerBar holds the
 * zero-based bar, and passing the last bar calls CheckAnswer. Button3 and Button4 switch to
 * reviewing, and StopQuestion ends either state and restores the buttons.
 */
#include "exercises/meloread.h"

#include "audio/midiplayer.h"
#include "core/programsettings.h"
#include "exercises/evaluators.h"
#include "exercises/generators.h"
#include "exercises/kernel.h"
#include "exercises/settingsbytes.h"
#include "exercises/view.h"
#include "instruments/pitchmanager.h"
#include "music/realtimelists.h"
#include "platform/format.h"
#include "platform/langtexts.h"

namespace {

constexpr int kTxtExerciseTitle = 406;
constexpr int kTxtCountIn = 820;
constexpr int kTxtSolution = 831;
constexpr int kTxtOwnAnswer = 832;
constexpr int kTxtSingPrompt = 1116;
constexpr int kTxtQuestionStaffLabel = 1122;

tExerciseView& View() { return ExerciseViews::MainView(); }

void StopTimer(TMainTimer* timer)
{
    if (timer)
        timer->SetEnabled(false);
}

// Compares pointers, not contents. A voice that is not in the list gives -1.
int IndexOf(const tCXQuestionVoiceList& list, const tCXStaffVoice* voice)
{
    for (int i = 0; i < list.Count(); ++i)
        if (list.Item(i) == voice)
            return i;
    return -1;
}

}  // namespace

tExMeloRead::tExMeloRead()
{
    WinState().Buttons[1].ImageIndex = 7;
    WinState().Buttons[2].ImageIndex = 4;
    WinState().Buttons[3].ImageIndex = 3;
    ExerciseBase::SetBitInSet(WinState().Controls, kWcStaff, true);
    OptionBits |= 1u << kObPlayFirstTone;
    // -1 means that no take is under way; RepeatQuestion sets 0 when one begins.
    AnswerBar = -1;
}

// Several voices force this style even when the base declines it, so RepeatQuestion then schedules
// a count-in instead of recording at once.
bool tExMeloRead::GetPlayStyle() const { return tExRealTime::GetPlayStyle() || HasSeveralVoices(); }

void tExMeloRead::OnAutoNewQuestion(TMainTimer& sender)
{
    (void)sender;
    NewQuestion();
}

void tExMeloRead::ResetExercise(bool clearTimes)
{
    tExRealTime::ResetExercise(clearTimes);
    SetInfoText(LangText(kTxtExerciseTitle) + " - " + StartPrompt(), false);
    if (tCXVoiceListPitch* list = GetPitchVoiceList()) {
        if (QuestionVoice())
            QuestionVoice()->Clear();
        list->Pitches().Clear();
    }
    // StopQuestion reads this flag when it decides whether to go on automatically, so a result
    // from before the reset must not linger.
    LastAnswerRight = false;
}

void tExMeloRead::OnPlayerEventAt(std::int32_t time, int value)
{
    tExRealTime::OnPlayerEventAt(time, value);
    if (ReviewMode)
        OnReviewBeat(value);
    else
        OnTakeBeat(time);
}

void tExMeloRead::OnReviewBeat(int value)
{
    // Button4 leaves the count-in text standing until this event. Button3 sets CountInLength to 0
    // for a take replayed through the player, so there the caption changes at event 0.
    if (PlayerEventCount == CountInLength)
        SetInfoText(LangText(ReviewingOwnAnswer ? kTxtOwnAnswer : kTxtSolution), true);
    if (value == MIDIPlayer::kEndValue) {
        // Passing finished as true lets StopQuestion switch the automatic timer back on, which
        // Button3 and Button4 turned off.
        StopQuestion(true, true, true);
        return;
    }
    if (AtFirstBeatOfBar())
        AdvanceReviewBar();
}

// Follows the take beat by beat. LeadInBar tells AdvanceTakeBar whether the bar line just reached
// opens the melody or ends a bar of it.
void tExMeloRead::OnTakeBeat(std::int32_t time)
{
    tCXVoiceListPitch* list = GetPitchVoiceList();
    if (!list)
        return;
    tCXPitchManager* manager = GetPitchManager();
    const int beat = PlayerEventCount;
    if (!list->Started()) {
        if (AtFirstBeatOfBar()) {
            // Until the take has started, each bar line becomes the new time origin, so the user
            // may wait any number of bars before beginning.
            if (manager)
                manager->SetStartTime(time, CancelLeadIn());
            list->LeadInBar = false;
        } else if (AtLastBeatOfBar()) {
            list->LeadInBar = true;
        }
    }
    // Beats count from 0: with a count-in of 4, beat 3 is its last. The test for beat >= 0 keeps a
    // beat of -1 from matching when CountInLength is 0.
    if (beat >= 0 && beat < CountInLength && beat == CountInLength - 1 && AtLastBeatOfBar()) {
        ListenUnlessMicrophoneWanted();
        // With several voices the list counts as started from the outset, so this flag keeps the
        // first bar line after the count-in from moving AnswerBar beyond 0.
        list->LeadInBar = true;
    }
    if (beat == CountInLength) {
        if (manager) {
            manager->SetRecording(true);
            // The block above sets the origin just for a list that has not started, which leaves
            // out several voices; theirs is fixed here, at the end of the count-in.
            if (SeveralVoices)
                manager->SetStartTime(time, CancelLeadIn());
        }
        SetInfoText(SeveralVoices ? PartPrompt() : StartPrompt(), false);
    }
    if (beat < CountInLength)
        return;
    if (AtFirstBeatOfBar()) {
        if (list->Started()) {
            AdvanceTakeBar();
        } else {
            SetInfoText(StartPrompt(), false);
            list->LeadInBar = false;
        }
        return;
    }
    if (!AtLastBeatOfBar() || !CXMidiPlayer)
        return;
    if (list->Started()) {
        list->LeadInBar = false;
        // A single voice gets its metronome one bar at a time, added on the last beat. Several
        // voices need no extension, as RepeatQuestion has scheduled them whole.
        if (BarCount >= 2 && !SeveralVoices)
            CXMidiPlayer->AddMetronomeBars(1, &list->TimeSignature(), true, true);
    } else {
        // If the first note now comes just ahead of the bar line, true makes the coming bar the
        // opening one. A melody opening with a rest shorter than a bar gets false, so the next bar
        // line counts as an advance.
        list->LeadInBar = !FirstNoteIsRest() || LeadingRestBars() > 0;
        CXMidiPlayer->SetClicksWritten(true);
        CXMidiPlayer->AddMetronomeBars(1, &list->TimeSignature(), true, false);
    }
}

// Called at a bar line of a started take. With BarCount 4 and no leading rests, AnswerBar goes 0,
// 1, 2, 3, and the following bar line hands the take to CheckAnswer.
void tExMeloRead::AdvanceTakeBar()
{
    tCXVoiceListPitch* list = GetPitchVoiceList();
    if (AnswerBar + 1 >= BarCount && !list->LeadInBar) {
        CheckAnswer();
        list->LeadInBar = false;
        return;
    }
    if (!list->LeadInBar) {
        // Whole bars of rest at the start are skipped for a single voice: with one such bar, the
        // first advance goes from 0 to 2.
        if (AnswerBar == 0)
            AnswerBar = SeveralVoices ? 1 : LeadingRestBars() + 1;
        else
            ++AnswerBar;
    } else if (AnswerBar == 0 && LeadingRestBars() > 0) {
        AnswerBar = SeveralVoices ? 0 : LeadingRestBars();
    }
    // AnswerBar counts from 0 and this index from 1, so bar 0 is passed as 1.
    SetCurrentNoteIndex(AnswerBar + 1);
    list->LeadInBar = false;
}

void tExMeloRead::NewQuestion()
{
    SetCurrentNoteIndex(-1);
    RestartAnswer();
    for (int i = 0; i <= 4; ++i)
        SetButtonEnabled(i, false);
    if (tCXVoiceListPitch* list = GetPitchVoiceList())
        list->Pitches().Clear();
    // Must follow RestartAnswer, since RepeatQuestion relies on the SeveralVoices value worked out
    // there.
    RepeatQuestion();
}

void tExMeloRead::RestartAnswer()
{
    SetAnswered(false);
    tCXVoiceListPitch* list = GetPitchVoiceList();
    if (list)
        list->ClearVoices(nullptr, nullptr);
    tExRealTime::RestartAnswer();
    if (!list)
        return;
    // Counted after the base call, so that the flag describes the new voices and not those cleared
    // above.
    SeveralVoices = list->MelodyVoiceCount(false) > 1;
    const bool anyMelodyVoices = list->MelodyVoiceCount(true) > 1;
    tCXStaffVoice* question = QuestionVoice();
    const std::string label = LangText(kTxtQuestionStaffLabel);
    // A text of two characters or fewer counts as no label.
    if (anyMelodyVoices && label.size() > 2 && question)
        list->Sheet().SetStaveLabel(question->StaffIndex(), label);
    if (!question)
        return;
    question->SetLayoutOn(true);
    // The base hides the answer voice; here it is the melody to be read.
    question->SetVisible(true);
    if (Generator() && !Generator()->Intro())
        if (IViewTextInstrument* text = View().TextInstrument)
            text->SetItems(question);
}

void tExMeloRead::RepeatQuestion()
{
    // Otherwise a pending automatic question could replace this one in the middle of the take.
    StopTimer(View().AutoNewQuestTimer);
    SetAnswered(false);
    NeutralQuestionColours();
    for (int i : {0, 1, 3, 2})
        SetButtonEnabled(i, false);
    ReviewMode = false;
    tCXVoiceListPitch* list = GetPitchVoiceList();
    if (list) {
        list->Pitches().Clear();
        // Several voices run from a fixed start, while a single voice waits for the user to begin.
        list->SetStarted(SeveralVoices);
        list->LeadInBar = true;
        list->OctaveFold = NoteIdentificationMode == 1;
    }
    ResetAnswerInput();
    if (HasSeveralVoices())
        SetInfoText(CountInText(SingPrompt()), false);
    else if (GetPlayStyle())
        SetInfoText(CountInText(LangText(kTxtCountIn)), false);
    else
        SetInfoText(StartPrompt(), false);
    AnswerBar = 0;
    if (const tVGMelody* generator = GetMelodyGenerator())
        BarCount = generator->GetBarCount();
    SetPlayerTempo();
    ResetPlayback(true);
    if (GetPlayStyle()) {
        ScheduleCountIn();
    } else if (tCXPitchManager* manager = GetPitchManager()) {
        // Without a count-in recording begins at once; with one, OnTakeBeat turns it on at beat
        // CountInLength.
        manager->SetRecording(true);
        ListenUnlessMicrophoneWanted();
    }
    if (CXMidiPlayer && list) {
        CXMidiPlayer->SetClicksWritten(true);
        CXMidiPlayer->SetClicksAudible(ProgramSettingsRec.Byte(kPsMetronomeAudible) != 0);
        // Read before the music or the metronome bar is added, so that it covers the count-in
        // alone.
        CountInLength = BeatsScheduled();
        if (SeveralVoices)
            CXMidiPlayer->ScheduleVoiceList(tStaffVoiceListView(*list, {IndexOf(*list, QuestionVoice())}), -1, -1);
        else
            CXMidiPlayer->AddMetronomeBars(1, &list->TimeSignature(), true, true);
        CXMidiPlayer->Start(true);
    }
    SetButtonEnabled(4, true);
    // Calls the base version explicitly; this class's own NewQuestion would call RepeatQuestion
    // again without end.
    tExRealTime::NewQuestion();
    StartTimeLimit();
}

// A timer that is already running is left alone, so repeating a question does not grant extra
// time.
void tExMeloRead::StartTimeLimit()
{
    TMainTimer* timer = View().QuestionTimeLimitTimer;
    if (!TimeLimitOn || !timer || timer->Enabled())
        return;
    timer->SetTag(TalKernel ? TalKernel->QuestionTimeLimit : 0);
    timer->SetEnabled(true);
}

void tExMeloRead::Button3()
{
    StopTimer(View().AutoNewQuestTimer);
    ReviewMode = true;
    ReviewingOwnAnswer = true;
    SetButtonEnabled(0, false);
    SetButtonEnabled(1, false);
    PrepareReview();
    ResetPlayback(true);
    SetButtonEnabled(4, true);
    (void)SetDefaultButton(4);
    SetButtonEnabled(2, false);
    SetButtonEnabled(3, false);
    SetFeedbackState(fbNone, true);
    tCXVoiceListPitch* list = GetPitchVoiceList();
    // A microphone take is replayed by the pitch manager, so nothing is scheduled in the player.
    if (AnswerFromMicrophone) {
        if (tCXPitchManager* manager = GetPitchManager())
            manager->PlayRecording();
        return;
    }
    if (!CXMidiPlayer || !list)
        return;
    tPlayerPitchTake take;
    // The take points into the voice list and holds no pitches of its own.
    take.items = &list->Pitches();
    take.tempo = list->Tempo();
    take.timeSignature = &list->TimeSignature();
    CXMidiPlayer->AddSungNotes(take);
    CountInLength = 0;
    CXMidiPlayer->Start(true);
}

void tExMeloRead::Button4()
{
    StopTimer(View().AutoNewQuestTimer);
    ReviewMode = true;
    ReviewingOwnAnswer = false;
    for (int i : {0, 1, 3, 2})
        SetButtonEnabled(i, false);
    if (GetPlayStyle())
        SetInfoText(LangText(kTxtCountIn), true);
    else
        PrepareReview();
    if (CXMidiPlayer && ProgramSettingsRec.Byte(kPsPlayWithMetronome) != 0)
        CXMidiPlayer->SetClicksWritten(true);
    ResetPlayback(true);
    tCXVoiceListPitch* list = GetPitchVoiceList();
    if (CXMidiPlayer && list) {
        tCXStaffVoice* question = QuestionVoice();
        const bool muted = question && question->Muted;
        // The mute is lifted just while the voices are scheduled, so that the solution includes
        // the melody, and the user's setting is put back afterwards.
        if (question)
            question->Muted = false;
        tCountInInfo info;
        CXMidiPlayer->AddCountIn(&list->TimeSignature(), nullptr, info, -1);
        CountInLength = BeatsScheduled();
        CXMidiPlayer->ScheduleVoiceList(tStaffVoiceListView(*list), -1, -1);
        if (question)
            question->Muted = muted;
        // Includes the count-in: 4 beats of it and 16 of music give 20.
        EndBeat = BeatsScheduled();
        CXMidiPlayer->Start(true);
    }
    SetButtonEnabled(4, true);
    (void)SetDefaultButton(4);
    SetFeedbackState(fbNone, true);
}

void tExMeloRead::CheckAnswer()
{
    tExRealTime::CheckAnswer();
    ResetPlayback(true);
    AnswerBar = -1;
    SetCurrentNoteIndex(-1);
    SetButtonEnabled(4, false);
    SetButtonEnabled(3, true);
    SetButtonEnabled(2, true);
    SetButtonEnabled(1, Controls().IsChoosable(kOptAllowRepeatRhythm));
    int score = 0;
    tAEPitch* evaluator = GetPitchEvaluator();
    // If the evaluator, question voice or list is missing, the score stays 0.
    if (evaluator && QuestionVoice() && GetPitchVoiceList())
        score = evaluator->Evaluate(*QuestionVoice(), *GetPitchVoiceList());
    LastScore = score;
    // Reaching the mark is enough: with a mark of 80, 80 passes and 79 fails.
    const bool passed = score >= ProgramSettingsRec.Byte(kPsPassMark);
    LastAnswerRight = passed;
    ++AnsweredCount;
    ScoreSum += score;
    HandInAnswer(score);
    UpdateScoreDisplay();
    ResetAnswerInput();
    ResetStaffScroll();
    if (AutoNewQuestion && (passed || !AutoNewQuestionRightOnly) && View().AutoNewQuestTimer)
        View().AutoNewQuestTimer->SetEnabled(true);
    SetButtonEnabled(0, true);
    // After a pass button 0 becomes the default. After a failure button 1 is tried first, with
    // button 0 as the fallback if it is refused.
    if (passed || !SetDefaultButton(1))
        (void)SetDefaultButton(0);
    ResetMetronomeDisplay();
}

void tExMeloRead::StopQuestion(bool byUser, bool finished, bool stopPlayer)
{
    (void)stopPlayer;
    tExRealTime::StopQuestion(byUser, finished, true);
    AnswerBar = -1;
    SetCurrentNoteIndex(-1);
    RestoreInfoLine();
    if (!Answered())
        SetInfoText({}, false);
    if (tCXPitchManager* manager = GetPitchManager()) {
        manager->SetListening(false);
        manager->SetRecording(false);
    }
    // In course mode button 0 stays disabled until AnswerStep reaches 1.
    const bool courseStart = TalKernel && TalKernel->CourseMode && AnswerStep < 1;
    SetButtonEnabled(0, !courseStart);
    SetButtonEnabled(1, !Answered() || Controls().IsChoosable(kOptAllowRepeatRhythm));
    SetButtonEnabled(4, false);
    if (ReviewMode) {
        ReviewMode = false;
        SetButtonEnabled(3, true);
        SetButtonEnabled(2, true);
    } else if (!SetDefaultButton(1)) {
        (void)SetDefaultButton(0);
    }
    ResetStaffScroll();
    ResetMetronomeDisplay();
    // Goes on automatically just after a finished run of an answered question, and after a wrong
    // answer just when the right-only setting is off.
    if (finished && Answered() && AutoNewQuestion && (LastAnswerRight || !AutoNewQuestionRightOnly)
        && View().AutoNewQuestTimer)
        View().AutoNewQuestTimer->SetEnabled(true);
}

bool tExMeloRead::HasSeveralVoices() const
{
    const tCXQuestionVoiceList* list = AnswerList();
    return list && list->Count() > 1 && list->MainVoice();
}

void tExMeloRead::OnRecordingStarted(bool fromMicrophone)
{
    const tCXPitchManager* manager = GetPitchManager();
    // A source whose input mode is 0 is ignored, leaving AnswerFromMicrophone and with it the
    // replay path of Button3 unchanged.
    const bool accepted = manager && (fromMicrophone ? manager->MicInputMode != 0 : manager->MidiInputMode != 0);
    if (!accepted)
        return;
    AnswerFromMicrophone = fromMicrophone;
    const tCXVoiceListPitch* list = GetPitchVoiceList();
    if (GetPlayStyle() && list && list->Pitches().Count() > 0)
        SetInfoText(PartPrompt(), false);
}

std::string tExMeloRead::SingPrompt() const { return SafeFormat(LangText(kTxtSingPrompt), {PartPrompt()}); }

// Reads ReviewingOwnAnswer, so callers set that first. A microphone replay shows a caption in
// place of the bar position.
void tExMeloRead::PrepareReview()
{
    AnswerBar = -1;
    if (ReviewingOwnAnswer && AnswerFromMicrophone)
        SetInfoText(LangText(kTxtOwnAnswer), true);
    else
        SetCurrentNoteIndex(1);
}

bool tExMeloRead::CancelLeadIn() const
{
    const tCXQuestionVoiceList* list = AnswerList();
    return list && list->MelodyVoiceCount(false) == 1;
}

void tExMeloRead::ListenUnlessMicrophoneWanted()
{
    // Listening is switched on when the flag bit is clear and off when it is set.
    if (tCXPitchManager* manager = GetPitchManager())
        manager->SetListening(((RunFlags >> kRfMicrophoneWanted) & 1u) == 0);
}
