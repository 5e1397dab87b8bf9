/*
 * Runs a listen-then-clap exercise as a state machine driven by player events. RepeatQuestion()
 * queues count-in and rhythm in the player and notes two beat numbers, CountInLength and EndBeat;
 * OnPlayerEvent() compares the running beat count with them to choose between question, waiting
 * and take. A take either runs on the metronome bars that follow the rhythm, or is started by
 * OnClap() on a silent metronome. Both ways end in CheckAnswer(), which scores the claps and then
 * either stops or goes straight on to the next play. ResetPlayback() clears the shared beat
 * fields, so it has to come before new beat numbers are measured.
 */
#include "exercises/rhythmimitation.h"

#include <algorithm>

#include "audio/midiplayer.h"
#include "core/globaltexts.h"
#include "core/maintimer.h"
#include "core/programsettings.h"
#include "setups/exsetups.h"
#include "exercises/kernel.h"
#include "exercises/rhythmplay.h"
#include "exercises/view.h"
#include "instruments/clapmanager.h"
#include "music/realtimelists.h"
#include "music/rhythm.h"
#include "platform/clock.h"
#include "platform/format.h"
#include "platform/langtexts.h"

using namespace RhythmPlay;

namespace {

constexpr int kTxtImitatePrompt = 825;
constexpr int kTxtListenCaption = 821;
constexpr int kTxtBarCaption = 822;
constexpr int kTxtClapCaption = 823;
constexpr int kRhythmStaffKind = 7;
constexpr int kNeutral = 7;
constexpr int kWaitBars = 3;   // bars without a clap before the rhythm plays again
constexpr int kTimeSignatureRise = 9;

tExerciseView& View() { return ExerciseViews::MainView(); }

}  // namespace

tRhythmImitation::tRhythmImitation()
{
    WinState().Buttons[1].ImageIndex = 8;
    WinState().Buttons[2].ImageIndex = 4;
    WinState().Buttons[3].ImageIndex = 2;
    ExerciseBase::SetBitInSet(WinState().Controls, 0, true);
    ExerciseBase::SetBitInSet(WinState().Controls, 6, true);
    OptionBits |= (1u << kObReplayLimitMenu) | (1u << kObReplayCounter);
    CurrentBar = -1;
}

tRhythmImitation::~tRhythmImitation()
{
    // The paint box must not call into a freed exercise.
    if (IViewPaintBox* bars = View().PaintBox_Bars)
        bars->SetBarStripHandler({});
}

std::string tRhythmImitation::ImitatePrompt() const { return LangText(kTxtImitatePrompt); }

// Without a generator the answer is 1, so the tests against the last bar still have a usable
// bound.
int tRhythmImitation::BarCount() const
{
    const tVGRhythm* generator = GetRhythmGenerator();
    return generator ? generator->GetBarCount() : 1;
}

// The clap manager's FixedStart outranks the program setting, which counts only while there is no
// manager.
bool tRhythmImitation::RecordsWithMetronome() const
{
    const tCXClapManager* manager = ClapManagerOf(*this);
    return manager ? manager->FixedStart : RecordWithMetronomeSetting();
}

void tRhythmImitation::SetTapInput(bool on)
{
    if (tCXClapManager* manager = ClapManagerOf(*this))
        manager->SetTapInputActive(on);
}

// --- life cycle ---

void tRhythmImitation::TryRepeatQuestion(TMainTimer& timer)
{
    // Switched off first, so the timer fires once for each time it is started.
    timer.SetEnabled(false);
    SetBarDisplay(LeadIn() ? 1 : 2);
    RepeatQuestion();
    SetInfoText(LeadIn() ? LangText(kTxtCountIn) : ImitatePrompt(), false);
    // Set after RepeatQuestion(), which leaves its own values in CurrentBar and the current note
    // index.
    CurrentBar = 0;
    SetCurrentNoteIndex(-1);
}

void tRhythmImitation::SetRepeatLimit(int limit)
{
    tClapExercise::SetRepeatLimit(limit);
    SetInfoText2(Fmt::SafeFormat(LangText(kTxtReplays), {GlobalTexts::RepeatLimitText(limit)}));
    ShowInfoText2(limit != 0);
}

void tRhythmImitation::EnterExercise()
{
    // The handler holds a bare this pointer, which is why the destructor has to take it out again.
    if (IViewPaintBox* bars = View().PaintBox_Bars)
        bars->SetBarStripHandler([this](int width, int textHeight) { return PaintBars(width, textHeight); });
    tClapExercise::EnterExercise();
    ResetPlayback(true);
}

void tRhythmImitation::ShowEditStaff(bool show)
{
    // ShowStaff() is called on a real change of visibility, while the base class is told every
    // time.
    if (show != WinState().IsControlVisible(kWcStaff))
        ShowStaff(show);
    tClapExercise::ShowEditStaff(show);
}

void tRhythmImitation::OnAutoNewQuestion(TMainTimer& sender)
{
    (void)sender;
    NewQuestion();
}

void tRhythmImitation::CreateVoices()
{
    tClapExercise::CreateVoices();
    // The spare list is made once and kept, even if the voices are created again. It holds the
    // rhythm prepared for a seamless follow-on.
    if (!m_spare) {
        m_spare = std::make_unique<tCXVoiceListRhythm>();
        CreateQuestionVoice(*m_spare);
    }
}

void tRhythmImitation::ApplySetup()
{
    tClapExercise::ApplySetup();
    if (const tRhythmExSetupV6* setup = GetRhythmSetup())
        ClapRhythm().SetOptions(setup->Record);
    // A rhythm prepared under the old setup must not become the next question, so the flag is
    // dropped and both lists are emptied below.
    NextQuestionScheduled = false;
    const int shortest = GetRhythmGenerator() ? GetRhythmGenerator()->GetShortestNoteValue() : 0;
    for (tCXQuestionVoiceList* list : {static_cast<tCXQuestionVoiceList*>(GetRhythmVoiceList()),
                                       static_cast<tCXQuestionVoiceList*>(m_spare.get())}) {
        if (!list)
            continue;
        list->ClearVoices(nullptr, nullptr);
        list->Sheet().SetShortestNoteValue(shortest);
    }
}

void tRhythmImitation::ResetExercise(bool clearTimes)
{
    tClapExercise::ResetExercise(clearTimes);
    SetButtonEnabled(0, true);
    for (int i = 1; i <= 4; ++i)
        SetButtonEnabled(i, false);
    (void)SetDefaultButton(0);
    SetInfoText(LangText(kTxtReady) + " - " + ImitatePrompt(), false);
    ResetPlayback(true);
    NextQuestionScheduled = false;
    SetTapInput(false);
    BarDisplay = 0;
    SetAnswered(false);
    LastScore = 100;
    LastAnswerRight = true;
    if (AnswerList())
        ShowEditStaff(false);
    if (IViewPaintBox* bars = View().PaintBox_Bars)
        bars->Repaint();
}

// Puts the beat clock back to its start. The -1 values mean that no beat has been measured,
// Continuing off makes the next play count in again, and Meter 0 makes RestartAnswer() take any
// nonzero preset as a change of metre.
void tRhythmImitation::ResetPlayback(bool stopPlayer)
{
    if (stopPlayer && CXMidiPlayer)
        CXMidiPlayer->Stop();
    ApplyPlayerMode();
    PlayerEventCount = -1;
    BeatsArriving = false;
    Meter = 0;
    Continuing = false;
    CountInLength = -1;
    EndBeat = -1;
    ReviewEndBeat = -1;
}

void tRhythmImitation::SetBarDisplay(int value)
{
    BarDisplay = value;
    if (IViewPaintBox* bars = View().PaintBox_Bars)
        bars->Repaint();
}

// Works one way despite its name: signature, key, notes and kind are copied from the spare list,
// which is then emptied. If either main voice is absent nothing is moved.
void tRhythmImitation::SwapVoiceLists()
{
    tCXVoiceListRhythm* list = GetRhythmVoiceList();
    if (!list || !m_spare || !list->MainVoice() || !m_spare->MainVoice())
        return;
    // The clap manager keeps the answer list as its target; the rhythm moves over.
    list->TimeSignature().AssignSignature(&m_spare->TimeSignature());
    list->Key().SetSignature(m_spare->Key().Signature());
    list->MainVoice()->CopyFrom(m_spare->MainVoice());
    list->MainVoice()->Kind = m_spare->MainVoice()->Kind;
    m_spare->ClearVoices(nullptr, nullptr);
}

// --- the question ---

void tRhythmImitation::NewQuestion()
{
    LastScore = 100;
    SetPlayCount(0);
    RestartAnswer();
    SetCurrentNoteIndex(-1);
    ShowEditStaff(false);
    RepeatQuestion();
    // Cleared last, because RestartAnswer() reads the flag to take over the spare rhythm and
    // RepeatQuestion() reads it to know that the rhythm may already be in the player.
    NextQuestionScheduled = false;
}

void tRhythmImitation::RestartAnswer()
{
    tCXVoiceListRhythm* list = GetRhythmVoiceList();
    if (!list || !list->MainVoice())
        return;
    list->ClearVoices(nullptr, nullptr);
    list->System().SetStaffKind(kRhythmStaffKind);
    if (NextQuestionScheduled)
        SwapVoiceLists();
    else if (Generator())
        (void)Generator()->Generate(*list->MainVoice(), *list);   // an empty rhythm plays nothing
    const int preset = list->TimeSignature().Preset();
    // A new metre cannot continue on the old beat clock. The reset sets PlayerEventCount to -1, so
    // RepeatQuestion() adds the voice itself even when the rhythm was prepared in advance.
    if (preset != Meter) {
        ResetPlayback(true);
        BeatsArriving = false;
        list->MainVoice()->SetLayoutOn(false);
        list->MainVoice()->SetLayoutOn(true);
        // Has to follow ResetPlayback(), which sets Meter to 0.
        Meter = static_cast<std::uint8_t>(preset);
    }
    SetAnswered(false);
    // Claps of the previous take would otherwise be scored with the new one.
    list->Claps().Clear();
    tClapExercise::RestartAnswer();
}

void tRhythmImitation::AddQuestionVoice()
{
    const tCXVoiceListRhythm* list = GetRhythmVoiceList();
    if (!CXMidiPlayer || !list)
        return;
    // The tracks are levelled before and after the voice, so that rhythm and metronome bars
    // appended in turn follow each other instead of overlapping.
    CXMidiPlayer->AlignTrackEnds();
    CXMidiPlayer->AddVoice(list->MainVoice(), 0, nullptr, &list->PlayType(), -1);
    CXMidiPlayer->AlignTrackEnds();
}

void tRhythmImitation::AddMetronomeBar(bool clicks, bool endMarker)
{
    const tCXVoiceListRhythm* list = GetRhythmVoiceList();
    if (!CXMidiPlayer || !list)
        return;
    // The click switch applies to what is written next. It is set for this bar and then put back
    // to the user's metronome choice, not to whatever it was before.
    CXMidiPlayer->SetClicksWritten(clicks);
    CXMidiPlayer->AddMetronomeBars(1, &list->TimeSignature(), true, endMarker);
    CXMidiPlayer->SetClicksWritten(PlayWithMetronome());
}

// Queues one round of the question and starts the player. It serves a new question, a repeat by
// timer and the automatic follow-on from CheckAnswer(), so it must cope with a player that is
// still running.
void tRhythmImitation::RepeatQuestion()
{
    tCXVoiceListRhythm* list = GetRhythmVoiceList();
    tCXMidiPlayer* player = CXMidiPlayer;
    if (!list || !list->MainVoice() || !player)
        return;
    tCXStaffVoice& question = *list->MainVoice();
    const tTimeSignature& signature = list->TimeSignature();
    // The count stops at the limit; with limit 0, which means unlimited, it goes on rising.
    if (ReplayLimit() == 0 || PlayCount() < ReplayLimit())
        SetPlayCount(PlayCount() + 1);
    StopTimer(View().AutoNewQuestTimer);
    StopTimer(View().Timer_AutoRepeatQuestion);
    SetDisplayState(question, kNeutral);
    // During the automatic follow-on from CheckAnswer() the buttons and the focus stay as they
    // are.
    if (!Checking) {
        for (int i : {0, 1, 3, 2})
            SetButtonEnabled(i, false);
        SetButtonEnabled(4, !(TalKernel && TalKernel->CourseMode && TimeLimitOn));
        FocusClapPad();
    }
    // When recording against the metronome the player keeps running and new material is appended
    // at its end. Otherwise each play starts from an empty player, and since the reset clears
    // Continuing, it gets its own count-in.
    if (!RecordsWithMetronome())
        ResetPlayback(true);
    player->SetTempo(GetQuestionTempo(), signature.Preset());
    CurrentBar = -1;
    // A round that continues a running one needs no count-in, as the metronome has already given
    // the beat.
    if (!Continuing && LeadIn()) {
        player->SetClicksWritten(true);
        tCountInInfo info;
        player->AddCountIn(&signature, nullptr, info, -1);
        SetInfoText(LangText(kTxtCountIn), false);
        SetBarDisplay(1);
    }
    ReviewEndBeat = -1;
    // The beat at which the rhythm starts. With four beats queued so far and two bars of 4/4 to
    // come, CountInLength is 4 and EndBeat becomes 12.
    CountInLength = BeatsSoFar(*player, signature);
    player->SetClicksWritten(PlayWithMetronome());
    player->SelectProfile(ProfileRole(question));
    // The beat count is tested as well as the flag, because a reset since the rhythm was appended
    // has thrown the player's contents away, and the voice must then be added again.
    if (NextQuestionScheduled && PlayerEventCount > 0) {
        // The rhythm was appended while the last take ran: it starts now.
        CountInLength -= BarCount() * signature.Numerator();
        StartQuestionPlayback(0);
    } else {
        AddQuestionVoice();
        if (!GetPlayStyle())
            StartQuestionPlayback(0);
    }
    // With a limit above 1 the remaining plays are queued in one go. At limit 3 the count is now
    // 1, so two more are added. For two bars of 4/4 with lead-in bars, EndBeat is then
    // CountInLength + 8 + 12 + 12.
    if (ReplayLimit() > 1) {
        for (int play = PlayCount(); play < ReplayLimit(); ++play) {
            if (LeadIn())
                AddMetronomeBar(true, false);
            AddQuestionVoice();
        }
    }
    // Measured before the waiting bar is appended below, so that the beats of that bar count as
    // lying after the question.
    EndBeat = BeatsSoFar(*player, signature);
    player->Start(true);
    list->SetStarted(false);
    Continuing = true;
    TakeBar = 0;
    if (RecordsWithMetronome())
        AddMetronomeBar(true, true);
    ShowInfoText2(ReplayLimit() != 0);
    ResetAnswerInput();
    // Called here and not in NewQuestion() of this class, so a repeated rhythm goes through it
    // too.
    tExerciseBaseClass::NewQuestion();
}

// Sets the state for the first bar of the rhythm. RepeatQuestion() may call it ahead of the beat,
// and OnPlayerEvent() calls it when beat CountInLength arrives, so it must bear being run twice
// for one play.
void tRhythmImitation::StartQuestionPlayback(int time)
{
    tCXVoiceListRhythm* list = GetRhythmVoiceList();
    SetAnswered(false);
    tCXClapManager* manager = ClapManagerOf(*this);
    if (manager && list && list->Claps().Count() > 0)
        manager->ClearTaps();
    SetInfoText(ImitatePrompt(), false);
    CurrentBar = 0;
    TakeBar = 0;
    // Segment 1 of the strip is for listening, so bar 1 is segment 2. The note index counts bars
    // from 1, while CurrentBar counts from 0.
    SetBarDisplay(2);
    SetCurrentNoteIndex(1);
    if (!PlayWithMetronome())
        RepaintMetronome();
    if (manager)
        manager->SetRhythmStart(time);
    if (list)
        list->LeadInBar = false;
}

// --- beats ---

void tRhythmImitation::OnPlayerEvent(int value)
{
    // The base class goes first; PlayerEventCount is read only further down.
    tClapExercise::OnPlayerEvent(value);
    BeatsArriving = true;
    tCXVoiceListRhythm* list = GetRhythmVoiceList();
    if (!list)
        return;
    const tTimeSignature& signature = list->TimeSignature();
    const bool first = IsFirstBeat(value);
    const bool last = IsLastBeat(value, signature);
    // Until the take starts, LeadInBar is true from the last beat of a bar to the next bar line. A
    // first clap in that span belongs to the coming bar, and TakeBarAdvance() then does not count
    // the line as the end of a take bar.
    if (!list->Started()) {
        if (first) {
            if (tCXClapManager* manager = ClapManagerOf(*this))
                manager->SetRhythmStart(0);
            list->LeadInBar = false;
        }
        if (last)
            list->LeadInBar = true;
    }
    const int b = PlayerEventCount;
    if (Reviewing) {
        // A review ends at its end beat or when the bars have run out, whichever is seen first.
        if (b == ReviewEndBeat) {
            StopQuestion(false, true, true);
        } else if (first && b >= CountInLength) {
            // StopQuestion() left CurrentBar at -1, so the first bar line of the review makes it 0
            // and the note index 1.
            ++CurrentBar;
            SetCurrentNoteIndex(CurrentBar + 1);
            if (CurrentBar >= BarCount())
                StopQuestion(false, true, true);
        }
        return;
    }
    if (b == CountInLength) {
        StartQuestionPlayback(0);
    } else if (b > CountInLength && b < EndBeat) {
        if (first)
            QuestionBarAdvance();
        // Tap input opens one beat before the rhythm is over, so that a clap slightly ahead of the
        // bar line is still taken. In two bars of 4/4 that is beat CountInLength + 7.
        if (last && CurrentBar == BarCount() - 1 && RecordsWithMetronome())
            SetTapInput(true);
    } else if (b == EndBeat) {
        // The strip moves on before QuestionPlayed(), which sets CurrentBar back to -1 for the
        // wait.
        QuestionBarAdvance();
        QuestionPlayed();
    } else if (b > EndBeat && RecordsWithMetronome()) {
        if (first) {
            if (list->Started())
                TakeBarAdvance();
            else
                WaitingBarLine();
        }
        if (last) {
            if (list->Started())
                TakeLastBeat();
            else
                WaitingLastBeat();
        }
        // The bar line after the take's last bar has no beat: the metronome
        // ends there, and so does the take.
        if (value == kPlaybackEnd && list->Started()) {
            CheckAnswer();
            BeatsArriving = false;
        }
    } else if (b > EndBeat && value == kPlaybackEnd) {
        // Reached in a take begun by OnClap(): its reset left EndBeat at -1, so every beat counts
        // as after the question and the end of the silent metronome hands in the claps.
        CheckAnswer();
        BeatsArriving = false;
    }
}

void tRhythmImitation::QuestionBarAdvance()
{
    ++CurrentBar;
    const int limit = ReplayLimit();
    // True for unlimited plays, inside a bar of an earlier play and throughout the last play. With
    // two bars, the end of the last play gives CurrentBar 2 and segment 4, the one for clapping.
    if (limit == 0 || (PlayCount() < limit && CurrentBar < BarCount()) || PlayCount() == limit) {
        SetBarDisplay(CurrentBar + 2);
        SetCurrentNoteIndex(CurrentBar + 1);
        return;
    }
    // The next of the plays in a row begins.
    CurrentBar = LeadIn() ? -1 : 0;
    SetBarDisplay(CurrentBar + 2);
    SetCurrentNoteIndex(CurrentBar + 1);
    if (PlayCount() < limit)
        SetPlayCount(PlayCount() + 1);
}

// Opens the clapping phase. Recording against the metronome, the waiting bars do the rest;
// otherwise a timer has to repeat the rhythm or end the wait.
void tRhythmImitation::QuestionPlayed()
{
    const int limit = ReplayLimit();
    const bool allPlayed = limit == 0 || PlayCount() >= limit;
    if (!Reviewing && allPlayed) {
        SetTapInput(true);
        SetInfoText(LangText(kTxtClapPrompt), false);
    }
    const tCXVoiceListRhythm* list = GetRhythmVoiceList();
    if (!RecordsWithMetronome() && (limit < 2 || PlayCount() >= limit)) {
        ResetMetronomeDisplay();
        TMainTimer* replay = View().Timer_AutoRepeatQuestion;
        // Three bars' ticks taken as milliseconds: a pause, not a bar count.
        if (replay && limit == 0 && list)
            replay->SetInterval(kWaitBars * list->TimeSignature().BarTicks());
        // With a time limit, the replay timer runs only while plays remain, and after that the
        // limit itself is timed. Without one, an unlimited question repeats, while a question at
        // its limit waits for the clap.
        if (TimeLimitOn) {
            if (limit > PlayCount()) {
                StartTimer(replay);
            } else if (TMainTimer* timeLimit = View().QuestionTimeLimitTimer) {
                timeLimit->SetTag(TalKernel ? TalKernel->QuestionTimeLimit : 0);
                timeLimit->SetEnabled(true);
            }
        } else if (limit == 0 || PlayCount() < limit) {
            StartTimer(replay);
        }
    }
    ResetStaffScroll();
    // WaitingLastBeat() counts the waiting bars from this -1.
    CurrentBar = -1;
    SetCurrentNoteIndex(-1);
}

void tRhythmImitation::WaitingBarLine()
{
    const tCXVoiceListRhythm* list = GetRhythmVoiceList();
    // At 120 quarters a minute a 4/4 bar lasts 2000 ms, so CurrentBar 3 meets a limit of 6
    // seconds. The player is reset first, and whatever claps there are get scored.
    if (TimeLimitOn && list && CXMidiPlayer) {
        // The bars waited, at the player's quarter tempo, against the limit in seconds.
        const double waited = list->TimeSignature().BarDurationMs(CXMidiPlayer->GetTempo(false)) * CurrentBar;
        const int limit = TalKernel ? TalKernel->QuestionTimeLimit : 0;
        if (waited >= limit * 1000.0) {
            ResetPlayback(true);
            CheckAnswer();
            return;
        }
    }
    if (BarDisplay == 1) {
        SetBarDisplay(1);
        SetCurrentNoteIndex(0);
        RepaintMetronome();
    }
}

void tRhythmImitation::WaitingLastBeat()
{
    tCXVoiceListRhythm* list = GetRhythmVoiceList();
    if (!list || !list->MainVoice() || !CXMidiPlayer)
        return;
    const tCXStaffVoice& question = *list->MainVoice();
    // Refines the general rule in OnPlayerEvent(). If the rhythm opens with a rest shorter than a
    // bar, the first clap is due inside the bar and not at its line, so a clap now is not taken as
    // an early one.
    list->LeadInBar = (!question.IsEmpty() && !question.FirstNote()->Rest) || list->LeadingRestBars() > 0;
    ++CurrentBar;
    // Counting from -1, the last beats of successive waiting bars give 0, 1, 2 and 3, and the
    // rhythm is appended on reaching 3. With a replay limit there is no such repeat.
    if (ReplayLimit() == 0 && CurrentBar >= kWaitBars) {
        // Nobody clapped: the rhythm once more.
        SetInfoText(ImitatePrompt(), false);
        if (LeadIn())
            SetBarDisplay(1);
        SetPlayCount(PlayCount() + 1);
        // New start and end beats are measured around the appended voice, so OnPlayerEvent() goes
        // through the question phase again without a restart of the player.
        CXMidiPlayer->AlignTrackEnds();
        CountInLength = BeatsSoFar(*CXMidiPlayer, list->TimeSignature());
        AddQuestionVoice();
        EndBeat = BeatsSoFar(*CXMidiPlayer, list->TimeSignature());
        CurrentBar = -1;
    }
    // The metronome lives one bar at a time: each last beat appends the next bar, behind the
    // repeated rhythm if there is one.
    AddMetronomeBar(true, true);
}

void tRhythmImitation::TakeBarAdvance()
{
    tCXVoiceListRhythm* list = GetRhythmVoiceList();
    if (!list)
        return;
    // In a two-bar take the first line moves TakeBar from 0 to 1, and the second finds 1 + 1 >= 2
    // and scores. A line right after an early first clap is exempt, because the take's first bar
    // only begins there.
    if (TakeBar + 1 >= BarCount() && !list->LeadInBar && !Reviewing) {
        CheckAnswer();
        return;
    }
    const int leading = list->LeadingRestBars();
    // The first clap answers the first sounding bar, so whole bars of rest at the start are
    // skipped. With one such bar, TakeBar becomes 2 at the end of the clapped bar, or 1 if the
    // clap came just before the line.
    if (!list->LeadInBar)
        TakeBar = TakeBar == 0 ? leading + 1 : TakeBar + 1;
    else if (TakeBar == 0 && leading > 0)
        TakeBar = leading;
    SetCurrentNoteIndex(TakeBar + 1);
    list->LeadInBar = false;
}

void tRhythmImitation::TakeLastBeat()
{
    tCXVoiceListRhythm* list = GetRhythmVoiceList();
    if (!list || !CXMidiPlayer)
        return;
    list->LeadInBar = false;
    // The last beat of the last bar but one, for example TakeBar 0 of two bars. The follow-on is
    // queued here, a full bar ahead of the moment it has to sound.
    const bool nextIsLast = TakeBar + 2 == BarCount();
    if (AutoNewQuestion && nextIsLast && RecordsWithMetronome()) {
        // With a lead-in there is time to make the next rhythm after scoring, so one clicked bar
        // is enough for now.
        if (LeadIn()) {
            AddMetronomeBar(true, false);
            NextQuestionScheduled = false;
            return;
        }
        tCXStaffVoice* spareVoice = m_spare ? m_spare->MainVoice() : nullptr;
        if (!spareVoice || !Generator())
            return;
        m_spare->ClearVoices(nullptr, nullptr);
        (void)Generator()->Generate(*spareVoice, *m_spare);   // an empty rhythm plays nothing
        // A rhythm in another metre stays out of the running player. The flag is set all the same:
        // RestartAnswer() will take the rhythm from the spare list and start the clock anew.
        if (m_spare->TimeSignature().Preset() == list->TimeSignature().Preset()) {
            const tStaffVoiceListView view(*m_spare);
            CXMidiPlayer->ScheduleVoiceList(view, 0, -1);
        }
        NextQuestionScheduled = true;
        return;
    }
    // Adds a bar while the take has bars left. In four bars that happens at TakeBar 0, 1 and 2,
    // and after the fourth the metronome runs out, which ends the take.
    if (BarCount() >= 2 && TakeBar + 1 < BarCount())
        AddMetronomeBar(RecordsWithMetronome(), true);
}

// The first clap of a take without the metronome starts the clock. The Started() test keeps later
// claps from starting it again.
void tRhythmImitation::OnClap()
{
    tCXClapManager* manager = ClapManagerOf(*this);
    tCXVoiceListRhythm* list = GetRhythmVoiceList();
    if (!manager || !manager->TapInputActive() || RecordWithMetronomeSetting() || !list || list->Started()
        || !CXMidiPlayer)
        return;
    StopTimer(View().QuestionTimeLimitTimer);
    StopTimer(View().Timer_AutoRepeatQuestion);
    CXMidiPlayer->SetClicksWritten(false);
    // Leaves CountInLength and EndBeat at -1, which lets OnPlayerEvent() treat the coming beats as
    // the take.
    ResetPlayback(true);
    CurrentBar = 1;
    CXMidiPlayer->SelectProfile(3);
    const tTimeSignature& signature = list->TimeSignature();
    // The first clap stands for the first sounding note, so a rest at the start shortens the first
    // bar: a quarter rest in 4/4 leaves three quarters. A rest longer than a bar would go below
    // zero and is held at 0.
    int wait = signature.BarTicks();
    if (const tCXStaffVoice* question = list->MainVoice(); question && !question->IsEmpty() && question->FirstNote()->Rest)
        wait -= question->FirstNote()->GetTableDurationTicks();
    // A silent metronome carries the take; its end scores it.
    CXMidiPlayer->AddMetronomeWithEnd(&signature, std::max(wait, 0), BarCount() - 1);
    CXMidiPlayer->Start(true);
    CXMidiPlayer->SetClicksWritten(PlayWithMetronome());
}

// --- answer ---

void tRhythmImitation::CheckAnswer()
{
    tCXVoiceListRhythm* list = GetRhythmVoiceList();
    if (!list || !list->MainVoice())
        return;
    // Must be zero before StopQuestion() runs below. That method calls CheckAnswer() when the
    // plays are used up, and would otherwise score the same take again.
    SetPlayCount(0);
    SetAnswered(true);
    ++AnswerStep;
    SetTapInput(false);
    StopTimer(View().QuestionTimeLimitTimer);
    StopTimer(View().Timer_AutoRepeatQuestion);
    ++AnsweredCount;
    std::string text;
    const int score = ClapRhythm().ScoreClaps(*list->MainVoice(), list->Claps(), list->Tempo(), text);
    LastScore = score;
    ScoreSum += score;
    // Kept in a local because StopQuestion() sets LastAnswerRight to false, while the steps after
    // it still need the result.
    const bool passed = score >= ProgramSettingsRec.Byte(kPsPassMark);
    LastAnswerRight = passed;
    SetInfoText(text, false);
    HandInAnswer(score);
    UpdateScoreDisplay();
    bool autoDisplay = false;
    bool complete = false;
    if (AutoNewQuestion && (passed || !AutoNewQuestionRightOnly)) {
        // Without a lead-in the next rhythm follows at once, so a tap still held is ended now.
        if (!LeadIn())
            if (tCXClapManager* manager = ClapManagerOf(*this))
                manager->TapUp(static_cast<std::int32_t>(Clock().NowMs()));
        complete = IsLessonComplete();
        // Tells RepeatQuestion() to leave the buttons and the focus alone.
        Checking = true;
        // A failed rhythm is repeated only if there is a lead-in; without one, the next rhythm
        // follows whatever the score.
        if (passed || !LeadIn()) {
            if (!complete) {
                NewQuestion();
                if (LeadIn())
                    SetBarDisplay(1);
            }
        } else {
            autoDisplay = AutoShowRhythm();
            if (!complete) {
                RepeatQuestion();
                SetBarDisplay(1);
                CurrentBar = -1;
            }
        }
        SetCurrentNoteIndex(CurrentBar + 1);
        Checking = false;
    } else {
        autoDisplay = AutoShowRhythm();
        StopQuestion(false, true, true);
        if (passed && !ClapPadFocused())
            (void)SetDefaultButton(0);
    }
    if (!AutoNewQuestion || LeadIn())
        RepaintMetronome();
    // Left until here because StopQuestion() may enable button 3 again, which Button4() disables
    // as it shows the rhythm.
    if (autoDisplay)
        Button4();
    if (complete && TalKernel)
        (void)TalKernel->FinishTutorLesson();
}

void tRhythmImitation::Button3()
{
    tCXVoiceListRhythm* list = GetRhythmVoiceList();
    tCXMidiPlayer* player = CXMidiPlayer;
    if (!list || !player)
        return;
    StopTimer(View().AutoNewQuestTimer);
    SetButtonEnabled(0, false);
    SetButtonEnabled(1, false);
    SetBarDisplay(0);
    if (IViewPaintBox* bars = View().PaintBox_Bars)
        bars->SetVisible(false);
    // Routes the coming beats to the review branch of OnPlayerEvent(), so they neither open tap
    // input nor score anything. StopQuestion() clears it and shows the bar strip again.
    Reviewing = true;
    ResetPlayback(true);
    const tTimeSignature& signature = list->TimeSignature();
    tCountInInfo info;
    player->AddCountIn(&signature, nullptr, info, -1);
    CountInLength = BeatsSoFar(*player, signature);
    // The take refers to the list's claps and signature by address and holds no copies of its own.
    tPlayerClapTake take;
    take.claps = &list->Claps();
    take.tempo = list->Tempo();
    take.timeSignature = &signature;
    take.barCount = BarCount();
    player->AddClapVoice(take);
    ReviewEndBeat = BeatsSoFar(*player, signature);
    player->Start(true);
    SetButtonEnabled(4, true);
    SetButtonEnabled(2, false);
    SetInfoText(LangText(kTxtPlayingAnswer), true);
    SetFeedbackState(fbNone, true);
}

void tRhythmImitation::Button4()
{
    StopTimer(View().AutoNewQuestTimer);
    SetButtonEnabled(3, false);
    ShowEditStaff(true);
}

void tRhythmImitation::StopQuestion(bool byUser, bool finished, bool stopPlayer)
{
    tClapExercise::StopQuestion(byUser, finished, stopPlayer);
    ResetPlayback(true);
    NextQuestionScheduled = false;
    LastScore = 100;
    LastAnswerRight = false;
    // In a course the question time limit keeps running when playback stops, and a new question is
    // offered only after at least one answer.
    const bool course = TalKernel && TalKernel->CourseMode;
    if (!course)
        StopTimer(View().QuestionTimeLimitTimer);
    StopTimer(View().Timer_AutoRepeatQuestion);
    SetTapInput(false);
    if (IViewPaintBox* bars = View().PaintBox_Bars)
        bars->SetVisible(true);
    SetBarDisplay(0);
    CurrentBar = -1;
    SetCurrentNoteIndex(-1);
    ResetStaffScroll();
    SetButtonEnabled(0, !(course && AnswerStep < 1));
    SetButtonEnabled(1, !Answered() || Controls().IsChoosable(kOptAllowRepeatRhythm));
    SetButtonEnabled(3, !(WinState().IsControlVisible(kWcStaff) || (course && !Answered())));
    SetButtonEnabled(2, Answered());
    SetButtonEnabled(4, false);
    // Saved because the flag is cleared next, while the last test still has to know that this was
    // only a review.
    const bool wasReview = Reviewing;
    if (Reviewing)
        Reviewing = false;
    else if (!ClapPadFocused() && !SetDefaultButton(1))
        (void)SetDefaultButton(0);
    RestoreInfoLine();
    if (!Answered())
        SetInfoText({}, false);
    ResetMetronomeDisplay();
    ShowInfoText2(false);
    // Stopping after all permitted plays hands in the answer as it stands. CheckAnswer() sets the
    // play count to 0 first, so this test fails when it calls back here.
    if (ReplayLimit() > 0 && PlayCount() >= ReplayLimit() && !wasReview)
        CheckAnswer();
}

// --- bar strip ---

std::vector<BarStrip::tItem> tRhythmImitation::PaintBars(int width, int textHeight) const
{
    BarStrip::tLayout layout;
    layout.width = width;
    layout.barCount = BarCount();
    layout.barDisplay = BarDisplay;
    layout.pictured = BarStrip::tPictured::WholeStrip;
    layout.textHeight = textHeight;
    layout.labelRise = kTimeSignatureRise;
    // One segment for listening, one for each bar and one for clapping. Two bars give four
    // captions, which match BarDisplay 1 to 4.
    const int n = layout.barCount + 2;
    layout.captions.push_back(LangText(kTxtListenCaption));
    for (int k = 2; k <= n - 1; ++k)
        layout.captions.push_back(Fmt::SafeFormat(LangText(kTxtBarCaption), {k - 1}));
    layout.captions.push_back(LangText(kTxtClapCaption));
    if (const tCXVoiceListRhythm* list = GetRhythmVoiceList())
        layout.timeSignaturePreset = list->TimeSignature().Preset();
    return BarStrip::Layout(layout);
}
