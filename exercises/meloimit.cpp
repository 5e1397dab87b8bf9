/*
 * Runs an exercise in which a melody is played and then imitated, timed by the player's beats.
 * RepeatQuestion schedules count-in and melody and notes their bounds in CountInLength and
 * EndBeat; OnPlayerEventAt compares each beat with them and passes it to the question, waiting or
 * take step. A finished take goes to CheckAnswer, which scores it and may start the next question
 * at once. Playback can run on between questions: Continuing spares the count-in, and
 * NextQuestionScheduled says that a melody prepared in m_spare is to be taken over. ResetPlayback
 * clears both.
 */
#include "exercises/meloimit.h"

#include <cctype>

#include "audio/midiplayer.h"
#include "core/dialoghelpers.h"
#include "core/globaltexts.h"
#include "core/programsettings.h"
#include "setups/exsetups.h"
#include "exercises/evaluators.h"
#include "exercises/generators.h"
#include "exercises/kernel.h"
#include "exercises/settingsbytes.h"
#include "exercises/view.h"
#include "instruments/pitchmanager.h"
#include "music/chordvoices.h"
#include "music/realtimelists.h"
#include "music/sheetoptions.h"
#include "platform/format.h"
#include "platform/langtexts.h"

namespace {

constexpr int kTxtExerciseTitle = 406;
constexpr int kTxtCountIn = 820;
constexpr int kTxtListenCaption = 821;
constexpr int kTxtOwnAnswer = 832;
constexpr int kTxtRepeatLimit = 839;
constexpr int kTxtBarCaption = 1111;
constexpr int kTxtBarCaptionWithRhythm = 1112;
constexpr int kTxtImitatePrompt = 1118;
constexpr int kWcBarStrip = 6;
constexpr int kEditStaffBottomMarginPct = 410;
// Bars of silence after the question before it is played again, when the number of plays is
// unlimited.
constexpr int kBarsBeforeRepeat = 3;
constexpr std::size_t kPsAutoShowSolution = 2208;

tExerciseView& View() { return ExerciseViews::MainView(); }

void StopTimer(TMainTimer* timer)
{
    if (timer)
        timer->SetEnabled(false);
}

std::string UpperFirst(std::string text)
{
    // Only an ASCII letter is changed; the first byte of a longer UTF-8 character must not be
    // altered on its own.
    if (!text.empty() && static_cast<unsigned char>(text[0]) < 0x80)
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

}  // namespace

// Boxes that a generator raises while a take runs would stop the main
// thread with beats queueing up: they are kept and shown after scoring.
class tExMeloImit::tHeldMessages final : public DialogHelpers::IDialogHost {
public:
    struct tBox {
        std::string message;
        std::string details;
        int flags;
    };
    // Returns OK at once, so the generator carries on as if the box had been confirmed.
    int MessageBox(const std::string& message, const std::string& details, int flags) override
    {
        boxes.push_back({message, details, flags});
        return DialogHelpers::idOk;
    }
    // The dialog type is not kept: the text appears later as a plain OK box.
    int MessageDlg(const std::string& text, int dialogType, int helpContext) override
    {
        (void)dialogType;
        (void)helpContext;
        boxes.push_back({text, {}, DialogHelpers::mbOk});
        return DialogHelpers::idOk;
    }
    // Requests that need an answer are refused while messages are held, since nobody is asked.
    bool FileDialog(const DialogHelpers::FileDialogRequest&, std::vector<std::string>&) override { return false; }
    bool SelectFolder(const std::string&, std::string&) override { return false; }
    bool InputQuery(const std::string&, const std::string&, std::string&) override { return false; }
    void ShowProgressText(const std::string&) override {}
    void SetProgress(int, int) override {}
    void HideProgress() override {}
    void ProcessEvents() override {}

    std::vector<tBox> boxes;
};

tExMeloImit::tExMeloImit() : m_held(std::make_unique<tHeldMessages>())
{
    WinState().Buttons[1].ImageIndex = 8;
    WinState().Buttons[2].ImageIndex = 4;
    WinState().Buttons[3].ImageIndex = 2;
    ExerciseBase::SetBitInSet(WinState().Controls, kWcBarStrip, true);
    OptionBits |= (1u << kObReplayLimitMenu) | (1u << kObReplayCounter);
    // -1 stands for the time before the first bar; 0 is the first bar.
    AnswerBar = -1;
}

tExMeloImit::~tExMeloImit()
{
    // The paint box must not call into a freed exercise.
    if (IViewPaintBox* bars = View().PaintBox_Bars)
        bars->SetBarStripHandler({});
}

// --- controls ---

void tExMeloImit::TryRepeatQuestion(TMainTimer& timer)
{
    // The timer fires once per wait. The prompt and AnswerBar are set after RepeatQuestion, which
    // writes both itself.
    timer.SetEnabled(false);
    SetBarDisplay(GetPlayStyle() ? 1 : 2);
    RepeatQuestion();
    SetInfoText(GetPlayStyle() ? LangText(kTxtCountIn) : ImitatePrompt(), false);
    AnswerBar = 0;
    SetCurrentNoteIndex(-1);
}

void tExMeloImit::SetRepeatLimit(int limit)
{
    tExRealTime::SetRepeatLimit(limit);
    SetInfoText2(SafeFormat(LangText(kTxtRepeatLimit), {GlobalTexts::RepeatLimitText(limit)}));
    // A limit of 0 means unlimited plays and has no line to show.
    ShowInfoText2(limit != 0);
}

void tExMeloImit::EnterExercise()
{
    // The handler holds a pointer to this exercise, which is why the destructor takes it off
    // again.
    if (IViewPaintBox* bars = View().PaintBox_Bars)
        bars->SetBarStripHandler([this](int width, int textHeight) { return PaintBars(width, textHeight); });
    tExRealTime::EnterExercise();
    ResetPlayback(true);
}

void tExMeloImit::ShowEditStaff(bool show)
{
    if (show != WinState().IsControlVisible(kWcStaff))
        ShowStaff(show);
    tExRealTime::ShowEditStaff(show);
    if (tCXQuestionVoiceList* list = AnswerList()) {
        bool found = false;
        // Without rhythm the note values mean nothing for the layout, so the sheet gets 0.
        const int lowest = HasRhythm() ? list->LowestVisibleNoteValue(found) : 0;
        list->Sheet().SetShortestNoteValue(lowest);
    }
    if (IViewStaff* staff = View().Staff) {
        staff->InvalidateLayout(0);
        staff->Repaint();
    }
}

void tExMeloImit::AddEditStaff()
{
    const tMelodyExSetupV6* setup = GetMelodySetup();
    // With question source 0 the base adds no staff and RemoveEditStaff removes none; the two
    // tests must stay alike. The margin of the last staff is set in either case.
    if (setup && setup->QuestionSource != 0)
        tExRealTime::AddEditStaff();
    if (AnswerList() && AnswerList()->System().Count() > 0) {
        tSystem& system = AnswerList()->System();
        system.Item(system.Count() - 1)->SetBottomMarginPct(kEditStaffBottomMarginPct);
    }
}

void tExMeloImit::RemoveEditStaff()
{
    const tMelodyExSetupV6* setup = GetMelodySetup();
    if (setup && setup->QuestionSource != 0)
        tExRealTime::RemoveEditStaff();
}

void tExMeloImit::OnAutoNewQuestion(TMainTimer& sender)
{
    (void)sender;
    NewQuestion();
}

void tExMeloImit::CreateVoices()
{
    tExRealTime::CreateVoices();
    // The spare list is made once and gets its question voice like the real one, as SwapVoiceLists
    // does nothing without a main voice on both sides.
    if (!m_spare) {
        m_spare = std::make_unique<tCXVoiceListPitch>();
        BuildQuestionVoice(*m_spare);
    }
}

void tExMeloImit::ApplySetup()
{
    tExRealTime::ApplySetup();
    // A melody prepared under the old setup must not become the next question, so the flag goes
    // and the spare list is emptied.
    NextQuestionScheduled = false;
    if (m_spare) {
        m_spare->ClearVoices(nullptr, nullptr);
        m_spare->System().SetStaffKind(3);
        m_spare->TimeSignature().SetPreset(0);
    }
}

void tExMeloImit::ResetExercise(bool clearTimes)
{
    tExRealTime::ResetExercise(clearTimes);
    SetInfoText(LangText(kTxtExerciseTitle) + " - " + ImitatePrompt(), false);
    (void)SetDefaultButton(0);
    SetBarDisplay(0);
    LastAnswerRight = true;
    if (AnswerList())
        ShowEditStaff(false);
    RepaintBars();
}

// --- beats ---

void tExMeloImit::OnPlayerEventAt(std::int32_t time, int value)
{
    // Sorts each beat by its number. With CountInLength 4 and EndBeat 12, beat 4 starts the
    // question, 5 to 11 belong to it, 12 ends it, and from 13 on the exercise waits or follows the
    // take, depending on whether the list has started.
    tExRealTime::OnPlayerEventAt(time, value);
    BeatsArriving = true;
    tCXVoiceListPitch* list = GetPitchVoiceList();
    if (!list)
        return;
    tCXPitchManager* manager = GetPitchManager();
    // Until the take starts, each bar's first beat becomes the new start time, so the take is
    // measured from the bar it begins in. LeadInBar marks a start on the last beat, an upbeat to
    // the bar that follows.
    if (!list->Started()) {
        if (AtFirstBeatOfBar()) {
            if (manager)
                manager->SetStartTime(time, true);
            list->LeadInBar = false;
        } else if (AtLastBeatOfBar()) {
            list->LeadInBar = true;
        }
    }
    const int b = PlayerEventCount;
    // The user's own answer is being played back: beats only move the bar marker, and none may
    // reach the take steps. With two bars, the third bar line brings AnswerBar to 2 and stops.
    if (ReviewMode) {
        if (value == MIDIPlayer::kEndValue) {
            StopQuestion(false, true, false);
        } else if (AtFirstBeatOfBar() && b >= CountInLength) {
            ++AnswerBar;
            SetCurrentNoteIndex(AnswerBar + 1);
            if (AnswerBar >= BarCount)
                StopQuestion(false, true, true);
        }
        return;
    }
    if (b == CountInLength) {
        StartQuestionPlayback(time);
    } else if (b > CountInLength && b < EndBeat) {
        // Listening begins on the melody's last beat already, one beat before EndBeat, when that
        // beat closes a bar.
        if (AtFirstBeatOfBar())
            QuestionBarAdvance();
        else if (b == EndBeat - 1 && AtLastBeatOfBar())
            ListenUnlessMicrophoneWanted();
    } else if (b == EndBeat) {
        QuestionBarAdvance();
        QuestionPlayed();
    } else if (b > EndBeat) {
        if (AtFirstBeatOfBar()) {
            if (list->Started())
                TakeBarAdvance();
            else
                WaitingBarLine();
        } else if (AtLastBeatOfBar()) {
            if (list->Started())
                TakeLastBeat();
            else
                WaitingLastBeat();
        }
    }
}

void tExMeloImit::QuestionBarAdvance()
{
    // With a limit of 2 and four bars, AnswerBar reaches 4 while PlayCount is 1: the second play
    // begins, from -1 when it has a count-in bar and from 0 otherwise. In the last play the bars
    // simply count on.
    ++AnswerBar;
    const int limit = ReplayLimit();
    if (limit > 0 && !((PlayCount() < limit && AnswerBar < BarCount) || PlayCount() == limit)) {
        // A repetition begins: its count-in bar, or at once its first bar.
        AnswerBar = GetPlayStyle() ? -1 : 0;
        if (PlayCount() < limit)
            SetPlayCount(PlayCount() + 1);
    }
    SetCurrentNoteIndex(AnswerBar + 1);
    // Display 1 is the count-in and 2 the first bar, so both follow from AnswerBar.
    SetBarDisplay(AnswerBar + 2);
}

void tExMeloImit::QuestionPlayed()
{
    const int limit = ReplayLimit();
    // Recording waits until the permitted plays are used up; with limit 0 it starts after each
    // play.
    if (!ReviewMode && (limit == 0 || PlayCount() >= limit)) {
        ListenUnlessMicrophoneWanted();
        if (tCXPitchManager* manager = GetPitchManager())
            manager->SetRecording(true);
        SetInfoText(StartPrompt(), false);
    }
    ResetStaffScroll();
    // From here on AnswerBar counts the bars waited, less one.
    AnswerBar = -1;
    SetCurrentNoteIndex(-1);
}

void tExMeloImit::WaitingLastBeat()
{
    tCXVoiceListPitch* list = GetPitchVoiceList();
    // Replaces the plain true that OnPlayerEventAt has just set: a melody that opens with a rest
    // shorter than a bar has no upbeat to wait for.
    list->LeadInBar = !FirstNoteIsRest() || LeadingRestBars() > 0;
    ++AnswerBar;   // -1 at the end beat: bars waited - 1
    // AnswerBar goes 0, 1, 2 over the waited bars, so the third one schedules the melody again.
    if (ReplayLimit() == 0 && AnswerBar + 1 >= kBarsBeforeRepeat && CXMidiPlayer) {
        SetInfoText(ImitatePrompt(), false);
        if (GetPlayStyle())
            SetBarDisplay(1);
        SetPlayCount(PlayCount() + 1);
        // The new bounds must enclose the schedule call: the beats in between are then treated as
        // the question once more, and the waiting starts anew at the new EndBeat.
        CountInLength = BeatsScheduled();
        CXMidiPlayer->ScheduleVoiceList(tStaffVoiceListView(*list), -1, -1);
        EndBeat = BeatsScheduled();
        AnswerBar = -1;
    }
    AddEndBar();
}

void tExMeloImit::WaitingBarLine()
{
    // The limit is in seconds: the waited bars count at the player's tempo.
    if (TimeLimitOn && TalKernel && CXMidiPlayer && AnswerList()) {
        const double barMs = AnswerList()->TimeSignature().BarDurationMs(CXMidiPlayer->GetTempo(false));
        // At 2000 ms a bar and a limit of 10 seconds, the fifth waited bar hands in the answer
        // although nothing has started.
        if (barMs > 0 && barMs * (AnswerBar + 1) >= TalKernel->QuestionTimeLimit * 1000.0) {
            // Stops the player first, so no further beats come in while the answer is checked.
            ResetPlayback(true);
            Continuing = false;
            CheckAnswer();
            return;
        }
    }
    // Still in the count-in display: each waited bar shows it afresh from its beginning.
    if (BarDisplay == 1) {
        SetBarDisplay(1);
        SetCurrentNoteIndex(0);
        if (IViewPaintBox* metronome = View().PaintBox_Metronome)
            metronome->Repaint();
    }
}

void tExMeloImit::TakeBarAdvance()
{
    tCXVoiceListPitch* list = GetPitchVoiceList();
    // The bar line after the last bar ends the take: with four bars, TakeBar 3 is checked. After
    // an upbeat the line opens the take instead and must not end it, even in a melody of one bar.
    if (TakeBar + 1 >= BarCount && !list->LeadInBar && !ReviewMode) {
        list->LeadInBar = false;
        CheckAnswer();
        return;
    }
    // Empty bars at the start are skipped. With one of them the take starts in bar 1, so an upbeat
    // moves TakeBar from 0 to 1 and a take begun within the bar goes on to 2.
    if (!list->LeadInBar)
        TakeBar = TakeBar == 0 ? LeadingRestBars() + 1 : TakeBar + 1;
    else if (TakeBar == 0 && LeadingRestBars() > 0)
        TakeBar = LeadingRestBars();
    SetCurrentNoteIndex(TakeBar + 1);
    list->LeadInBar = false;
}

void tExMeloImit::TakeLastBeat()
{
    GetPitchVoiceList()->LeadInBar = false;
    // The next question has to follow without a gap. With a count-in one more bar is enough;
    // without one the melody itself must be ready and appended before this beat is over.
    if (TakeBar + 1 == BarCount && AutoNewQuestion) {
        if (GetPlayStyle()) {
            AddEndBar();   // the next question counts in over it
            NextQuestionScheduled = false;
        } else {
            PrepareNextMelody();
        }
    } else if (BarCount > 1 && TakeBar + 1 < BarCount) {
        AddEndBar();
    }
}

void tExMeloImit::PrepareNextMelody()
{
    NextQuestionScheduled = false;
    if (!m_spare || !CXMidiPlayer || !AnswerList())
        return;
    m_spare->ClearVoices(nullptr, nullptr);
    bool made = false;
    {
        // The generator may raise boxes here while beats are running; m_held collects them until
        // ShowHeldMessages.
        DialogHelpers::ScopedDialogHost hold(*m_held);
        made = GenerateInto(*m_spare);
    }
    // A refused melody is not appended: the next question generates afresh.
    if (!made)
        return;
    MarkChordVoices(*m_spare);
    // A melody in another meter cannot follow on the running beats. It still counts as prepared
    // below, and RestartAnswer takes it over but restarts the playback.
    if (m_spare->TimeSignature().Preset() == AnswerList()->TimeSignature().Preset())
        CXMidiPlayer->ScheduleVoiceList(tStaffVoiceListView(*m_spare), -1, -1);
    NextQuestionScheduled = true;
}

void tExMeloImit::ShowHeldMessages()
{
    std::vector<tHeldMessages::tBox> boxes;
    // The list is emptied before the first box opens, so a message held meanwhile waits for the
    // next call and cannot disturb this loop.
    boxes.swap(m_held->boxes);
    for (const tHeldMessages::tBox& box : boxes)
        (void)DialogHelpers::Host().MessageBox(box.message, box.details, box.flags);
}

// --- the question ---

void tExMeloImit::NewQuestion()
{
    // RestartAnswer has to come before RepeatQuestion, as it supplies the melody that gets
    // scheduled. The NextQuestionScheduled flag is cleared last, because both of them read it.
    LastScore = 100;
    SetPlayCount(0);
    RestartAnswer();
    SetCurrentNoteIndex(-1);
    ShowEditStaff(false);
    RepeatQuestion();
    NextQuestionScheduled = false;
}

void tExMeloImit::RestartAnswer()
{
    SetAnswered(false);
    // Read before the voices are cleared and replaced, to compare the old question with the new
    // one.
    const bool hadRhythm = HasRhythm();
    tCXVoiceListPitch* list = GetPitchVoiceList();
    if (!list)
        return;
    list->Pitches().Clear();
    list->ClearVoices(nullptr, nullptr);
    // Either the prepared melody moves in, or the base makes a new one.
    if (NextQuestionScheduled) {
        SwapVoiceLists();
    } else {
        tExRealTime::RestartAnswer();
        MarkChordVoices(*list);
    }
    const int preset = list->TimeSignature().Preset();
    // The beats may run on only when old and new question both have rhythm and share the meter.
    if (preset == Meter && HasRhythm() && HasRhythm() == hadRhythm)
        return;   // the running playback goes on
    // ResetPlayback zeroes Meter and drops the scheduled flag, so Meter is stored after it and
    // RepeatQuestion schedules the melody from the start.
    ResetPlayback(true);
    BeatsArriving = false;
    SetPlayerTempo();
    Meter = static_cast<std::uint8_t>(preset);
}

// Schedules the current melody, as often as the replay limit allows, and sets the bounds that the
// beat handler works with. Also serves new questions, once RestartAnswer has filled the list.
void tExMeloImit::RepeatQuestion()
{
    tCXVoiceListPitch* list = GetPitchVoiceList();
    if (!list || !CXMidiPlayer)
        return;
    const int limit = ReplayLimit();
    if (limit == 0 || PlayCount() < limit)
        SetPlayCount(PlayCount() + 1);
    StopTimer(View().AutoNewQuestTimer);
    StopTimer(View().Timer_AutoRepeatQuestion);
    NeutralQuestionColours();
    // During CheckAnswer the buttons are left alone, since the exercise runs on into the next
    // question.
    if (!Checking) {
        for (int i : {0, 1, 3, 2})
            SetButtonEnabled(i, false);
        SetButtonEnabled(4, !(TalKernel && TalKernel->CourseMode && TimeLimitOn));
    }
    SetPlayerTempo();
    AnswerBar = -1;
    // A playback still running gets no new count-in. The player's play style is 0 for the
    // scheduling below and goes to 1 before Start.
    if (Continuing) {
        CXMidiPlayer->SetPlayStyle(0);
    } else if (GetPlayStyle()) {
        ScheduleCountIn();
        SetInfoText(LangText(kTxtCountIn), false);
        SetBarDisplay(1);
    }
    // Taken after the count-in and before the melody: a count-in of 4 and a melody of 8 beats on a
    // fresh playback give 4 here and an EndBeat of 12.
    CountInLength = BeatsScheduled();
    CXMidiPlayer->SetClicksWritten(ProgramSettingsRec.Byte(kPsPlayWithMetronome) != 0);
    CXMidiPlayer->SetClicksAudible(ProgramSettingsRec.Byte(kPsMetronomeAudible) != 0);
    if (NextQuestionScheduled && PlayerEventCount > 0) {
        // Appended to the running playback at the take's last beat.
        CountInLength -= MelodyBeats();
        StartQuestionPlayback(0);
    } else {
        CXMidiPlayer->ScheduleVoiceList(tStaffVoiceListView(*list), -1, -1);
        // Without a count-in the question starts now; otherwise OnPlayerEventAt starts it on beat
        // CountInLength.
        if (!GetPlayStyle())
            StartQuestionPlayback(0);
    }
    // The remaining plays are scheduled ahead: with limit 3 and PlayCount 1 the loop adds two.
    for (int play = PlayCount(); limit > 1 && play <= limit - 1; ++play) {
        if (GetPlayStyle()) {
            // The count-in bar between plays needs its clicks even when the metronome setting is
            // off, so that setting is restored right after it.
            CXMidiPlayer->SetClicksWritten(true);
            CXMidiPlayer->AddMetronomeBars(1, &list->TimeSignature(), true, false);
            CXMidiPlayer->SetClicksWritten(ProgramSettingsRec.Byte(kPsPlayWithMetronome) != 0);
        }
        CXMidiPlayer->ScheduleVoiceList(tStaffVoiceListView(*list), -1, -1);
    }
    // Behind the last repetition, so the take cannot begin between two plays.
    EndBeat = BeatsScheduled();
    if (Continuing)
        CXMidiPlayer->SetPlayStyle(1);
    CXMidiPlayer->Start(true);
    list->SetStarted(false);
    list->OctaveFold = NoteIdentificationMode == 1;
    // Lets the next call join this playback, unless ResetPlayback comes in between.
    Continuing = true;
    TakeBar = 0;
    if (const tVGMelody* generator = GetMelodyGenerator())
        BarCount = generator->GetBarCount();
    RepaintBars();
    AddEndBar();
    ShowInfoText2(limit != 0);
    ResetAnswerInput();
    // The call must name the base: this class's own NewQuestion calls RepeatQuestion and would
    // recurse without end.
    tExRealTime::NewQuestion();
}

void tExMeloImit::StartQuestionPlayback(std::int32_t time)
{
    // Puts the exercise in the question's first bar. Comes from RepeatQuestion with time 0, or
    // from the beat handler with the time of the beat that ends the count-in.
    SetAnswered(false);
    tCXPitchManager* manager = GetPitchManager();
    tCXVoiceListPitch* list = GetPitchVoiceList();
    // Pitches left from an earlier take are cleared before the new one is timed.
    if (manager && list && list->Pitches().Count() > 0)
        manager->ClearVoice();
    SetInfoText(ImitatePrompt(), false);
    AnswerBar = 0;
    TakeBar = 0;
    SetBarDisplay(2);
    SetCurrentNoteIndex(1);
    if (ProgramSettingsRec.Byte(kPsPlayWithMetronome) == 0)
        if (IViewPaintBox* metronome = View().PaintBox_Metronome)
            metronome->Repaint();
    if (manager)
        manager->SetStartTime(time, true);
    if (list)
        list->LeadInBar = false;
}

// --- answers ---

void tExMeloImit::Button3()
{
    // Plays the user's answer back. ReviewMode diverts the beats in OnPlayerEventAt until
    // StopQuestion ends it.
    SetButtonEnabled(0, false);
    SetButtonEnabled(1, false);
    SetBarDisplay(0);
    if (IViewPaintBox* bars = View().PaintBox_Bars)
        bars->SetVisible(false);
    ReviewMode = true;
    ReviewingOwnAnswer = true;
    ResetPlayback(true);
    SetButtonEnabled(4, true);
    SetButtonEnabled(2, false);
    SetInfoText(LangText(kTxtOwnAnswer), true);
    SetFeedbackState(fbNone, true);
    AnswerBar = -1;
    // A sung answer is played from the recording, so no notes are scheduled for it.
    if (AnswerFromMicrophone) {
        if (tCXPitchManager* manager = GetPitchManager())
            manager->PlayRecording();
        return;
    }
    tCXVoiceListPitch* list = GetPitchVoiceList();
    if (!CXMidiPlayer || !list)
        return;
    // The take points into the voice list and copies nothing, so the list must keep its pitches
    // while they are handed over.
    tPlayerPitchTake take;
    take.items = &list->Pitches();
    take.tempo = list->Tempo();
    take.timeSignature = &list->TimeSignature();
    CXMidiPlayer->AddSungNotes(take);
    // There is no count-in, so the bars are counted from the first beat.
    CountInLength = 0;
    CXMidiPlayer->Start(true);
}

void tExMeloImit::Button4()
{
    SetButtonEnabled(3, false);
    ShowEditStaff(true);
    // Pending events are handled before returning, as CheckAnswer may go on to open message boxes.
    DialogHelpers::Host().ProcessEvents();
}

// Scores the take and decides what follows: with automatic questions a new melody or the same one
// again, otherwise a stop.
void tExMeloImit::CheckAnswer()
{
    tExRealTime::CheckAnswer();
    // A question repeated below gets its full number of plays again.
    SetPlayCount(0);
    StopTimer(View().Timer_AutoRepeatQuestion);
    ++AnsweredCount;
    // Stays 0 when the evaluator or one of the voices is missing, and is handed in like that.
    int score = 0;
    tAEPitch* evaluator = GetPitchEvaluator();
    if (evaluator && QuestionVoice() && GetPitchVoiceList())
        score = evaluator->Evaluate(*QuestionVoice(), *GetPitchVoiceList());
    LastScore = score;
    ScoreSum += score;
    // A score equal to the pass mark passes.
    const bool passed = score >= ProgramSettingsRec.Byte(kPsPassMark);
    LastAnswerRight = passed;
    HandInAnswer(score);
    UpdateScoreDisplay();
    ResetAnswerInput();
    bool autoSolution = false;
    bool lessonComplete = false;
    if (AutoNewQuestion && (passed || !AutoNewQuestionRightOnly)) {
        lessonComplete = IsLessonComplete();
        Checking = true;
        // A failed melody is repeated only with a count-in. Without one the next melody may
        // already be appended to the playback, so a new question follows either way.
        if (passed || !GetPlayStyle()) {
            if (!lessonComplete) {
                NewQuestion();
                if (GetPlayStyle())
                    SetBarDisplay(1);
            }
        } else {
            autoSolution = ProgramSettingsRec.Byte(kPsAutoShowSolution) != 0;
            if (!lessonComplete) {
                RepeatQuestion();
                SetBarDisplay(1);
                AnswerBar = -1;
            }
        }
        SetCurrentNoteIndex(AnswerBar + 1);
        Checking = false;
    } else {
        autoSolution = ProgramSettingsRec.Byte(kPsAutoShowSolution) != 0;
        StopQuestion(false, true, true);
    }
    // In automatic mode without a count-in the beats run on, and a reset of the metronome display
    // would cut into them.
    if (!(AutoNewQuestion && !GetPlayStyle()))
        ResetMetronomeDisplay();
    if (autoSolution)
        Button4();
    // Boxes block until closed, so they come after the scoring and the start of the next question;
    // the end of the lesson waits for them too.
    ShowHeldMessages();
    if (lessonComplete && TalKernel)
        (void)TalKernel->FinishTutorLesson();
}

// Returns the exercise to rest and sets the buttons by whether there is an answer and whether a
// course is running.
void tExMeloImit::StopQuestion(bool byUser, bool finished, bool stopPlayer)
{
    tExRealTime::StopQuestion(byUser, finished, stopPlayer);
    NextQuestionScheduled = false;
    LastScore = 100;
    LastAnswerRight = false;
    const bool courseMode = TalKernel && TalKernel->CourseMode;
    // In a course the time limit runs on across a stop.
    if (!courseMode)
        StopTimer(View().QuestionTimeLimitTimer);
    StopTimer(View().Timer_AutoRepeatQuestion);
    if (tCXPitchManager* manager = GetPitchManager()) {
        manager->SetListening(false);
        manager->SetRecording(false);
    }
    if (IViewPaintBox* bars = View().PaintBox_Bars)
        bars->SetVisible(true);
    SetBarDisplay(0);
    AnswerBar = -1;
    SetCurrentNoteIndex(-1);
    ResetStaffScroll();
    // A course holds the next question back until AnswerStep is at least 1.
    SetButtonEnabled(0, !(courseMode && AnswerStep < 1));
    SetButtonEnabled(1, !Answered() || Controls().IsChoosable(kOptAllowRepeatRhythm));
    // The solution is not offered when the staff already shows, nor in a course before the
    // question is answered.
    SetButtonEnabled(3, !(WinState().IsControlVisible(kWcStaff) || (courseMode && !Answered())));
    SetButtonEnabled(2, Answered());
    SetButtonEnabled(4, false);
    ReviewMode = false;
    RestoreInfoLine();
    if (!Answered())
        SetInfoText({}, false);
    ResetMetronomeDisplay();
    ShowInfoText2(false);
}

bool tExMeloImit::HasSeveralVoices() const
{
    const tCXQuestionVoiceList* list = AnswerList();
    return list && list->Count() > 1 && list->MainVoice();
}

void tExMeloImit::ResetPlayback(bool stopPlayer)
{
    // Drops whatever ties the next question to the running beats, so it is scheduled afresh.
    tExRealTime::ResetPlayback(stopPlayer);
    BeatsArriving = false;
    Meter = 0;
    Continuing = false;
    NextQuestionScheduled = false;
}

// --- helpers ---

std::string tExMeloImit::ImitatePrompt() const
{
    return CountInText(SafeFormat(LangText(kTxtImitatePrompt), {VoiceLabel()}));
}

void tExMeloImit::SetBarDisplay(int value)
{
    // Negative values become 0, the state without a running bar.
    BarDisplay = static_cast<std::uint8_t>(value < 0 ? 0 : value);
    RepaintBars();
}

void tExMeloImit::SwapVoiceLists()
{
    tCXVoiceListPitch* list = GetPitchVoiceList();
    if (!list || !m_spare || !list->MainVoice() || !m_spare->MainVoice())
        return;
    // The base keeps the answer list and its question voice: the prepared
    // melody moves over into them, and the spare list is emptied.
    list->ClearVoices(nullptr, nullptr);
    list->TimeSignature().AssignSignature(&m_spare->TimeSignature());
    list->Key().CopyKeyFrom(&m_spare->Key());
    list->Sheet().SetOption(kSheetTimeSignature, m_spare->Sheet().GetOption(kSheetTimeSignature));
    list->MainVoice()->CopyFrom(m_spare->MainVoice());
    for (const tCXStaffVoice* voice : *m_spare) {
        if (voice == m_spare->MainVoice())
            continue;
        auto copy = std::make_unique<tCXStaffVoice>(true);
        copy->CopyFrom(voice);
        copy->SetStaffIndex(voice->StaffIndex());
        list->Add(std::move(copy));
    }
    m_spare->ClearVoices(nullptr, nullptr);
    AnswerStep = 0;
    if (tCXPitchManager* manager = GetPitchManager()) {
        // The pitch manager must follow the new melody's range, packed with the low limit in the
        // low byte and the high limit above it.
        const std::uint16_t range = list->MainVoice()->PitchRangePacked();
        manager->SetPitchRange(static_cast<std::uint8_t>(range & 0xFF), static_cast<std::uint8_t>(range >> 8));
    }
}

void tExMeloImit::MarkChordVoices(tCXVoiceListPitch& list)
{
    // One chord progression voice is enough to set ChordCount; without one it keeps its value.
    for (const tCXStaffVoice* voice : list)
        if (dynamic_cast<const tChordProgVoice*>(voice))
            ChordCount = -6;
}

std::vector<BarStrip::tItem> tExMeloImit::PaintBars(int width, int textHeight) const
{
    BarStrip::tLayout layout;
    layout.width = width;
    layout.barCount = BarCount;
    layout.barDisplay = BarDisplay;
    layout.textHeight = textHeight;
    layout.labelRise = 7;
    const bool rhythm = HasRhythm();
    // One caption per field: two bars give four, the listening field, bars 1 and 2, and the user's
    // part.
    const int n = BarCount + 2;
    layout.captions.push_back(LangText(kTxtListenCaption));
    for (int k = 2; k <= n - 1; ++k)
        layout.captions.push_back(SafeFormat(LangText(rhythm ? kTxtBarCaptionWithRhythm : kTxtBarCaption), {k - 1}));
    layout.captions.push_back(UpperFirst(PartPrompt()));
    if (rhythm && AnswerList())
        layout.timeSignaturePreset = AnswerList()->TimeSignature().Preset();
    return BarStrip::Layout(layout);
}

void tExMeloImit::ListenUnlessMicrophoneWanted()
{
    // Also switches listening off when the microphone flag is set, so a call is never without
    // effect on the manager.
    if (tCXPitchManager* manager = GetPitchManager())
        manager->SetListening(((RunFlags >> kRfMicrophoneWanted) & 1u) == 0);
}

int tExMeloImit::MelodyBeats() const
{
    const tCXStaffVoice* voice = QuestionVoice();
    if (!voice || voice->Count() == 0)
        return 0;
    // Whole beats from the first note to the last; RepeatQuestion counts back by this to find
    // where an appended melody began.
    return voice->DurationTicksOfRange(0, voice->Count() - 1) / BeatTicks();
}

void tExMeloImit::RepaintBars()
{
    if (IViewPaintBox* bars = View().PaintBox_Bars)
        bars->Repaint();
}
