/*
 * Runs a tone exercise from posing a question to showing its solution: the user's tones collect in
 * an edit voice and are compared with the question by pitch. NewQuestion goes through
 * RestartAnswer to FinishQuestion, which fills the MIDI player and notes at which player events
 * the question starts and ends; OnPlayerEvent follows these marks and ends in StopQuestion. Events
 * of the answer manager update the status line and may lead to CheckAnswer, which evaluates the
 * tones and shows the solution. The answered flag and m_questionPosed together decide whether an
 * answer is still accepted.
 */
#include "exercises/tonesid.h"

#include <algorithm>
#include <cstdlib>
#include <exception>

#include "audio/midiplayer.h"
#include "audio/playerevents.h"
#include "core/dialoghelpers.h"
#include "core/exerciseid.h"
#include "core/maintimer.h"
#include "setups/exsetups.h"
#include "exercises/kernel.h"
#include "exercises/view.h"
#include "instruments/editmanager.h"
#include "instruments/solfege.h"
#include "music/answeroptions.h"
#include "music/editvoice.h"
#include "music/labels.h"
#include "music/sheetlayout.h"
#include "music/tonenaming.h"
#include "music/voicelists.h"
#include "music/voices.h"
#include "platform/format.h"
#include "platform/langtexts.h"

namespace {

constexpr int kTxtReady = 406;
constexpr int kTxtCorrectHint = 212;
constexpr int kTxtHarmonicHint = 213;
constexpr int kTxtMelodicExactHint = 215;
constexpr int kTxtHarmonicExactHint = 216;
constexpr int kTxtNotAnsweredYet = 268;
constexpr int kTxtAnswerFormat = 269;
constexpr int kTxtListenToAnswer = 831;
constexpr int kTxtPlayingAnswer = 832;
constexpr int kTxtReferenceTone = 845;
constexpr int kTxtYourAnswer = 1815;
constexpr int kTxtTheQuestion = 1816;
constexpr int kTxtToneListError = 9411;
constexpr std::uint8_t kInputMask = 129;
constexpr int kQuarterTicks = 840;

tExerciseView& View() { return ExerciseViews::MainView(); }

// Keeps the voice order and returns an empty vector for a null voice, so the comparisons need no
// null check. The narrowing to a signed byte turns a value such as 255 into -1.
std::vector<int> Pitches(const tCXVoice* voice)
{
    std::vector<int> pitches;
    if (voice)
        for (int i = 0; i < voice->Count(); ++i)
            pitches.push_back(static_cast<std::int8_t>(voice->Item(i)->GetPitch()));
    return pitches;
}

// Accepts a null timer, so callers can pass the view's timers unchecked.
void EnableTimer(TMainTimer* timer, bool on)
{
    if (timer)
        timer->SetEnabled(on);
}

}  // namespace

// --- comparison ---

int ToneId::CountRightTones(const std::vector<int>& q, const std::vector<int>& a, int mode, std::vector<bool>& right,
                            bool& single)
{
    right.assign(a.size(), false);
    single = false;
    if (q.empty() || a.empty())
        return 0;
    // A single tone has no distance to compare, so mode 2 falls back to the pitch class: question
    // 60 accepts answer 72.
    if (q.size() == 1 && mode == 2)
        mode = 1;
    // A lone answer tone is right if it matches a tone anywhere in the question: in mode 1, answer
    // 76 matches the 64 in 60 64 67. Mode 2 finds no match here and returns 0. The double modulo
    // maps negative pitches to 0 to 11 as well, so -1 gives 11.
    if (a.size() == 1 && q.size() >= 2) {
        single = true;
        bool found = false;
        for (int pitch : q)
            found = found || (mode == 0 && pitch == a[0]) || (mode == 1 && (pitch % 12 + 12) % 12 == (a[0] % 12 + 12) % 12);
        right[0] = found;
        return found ? 1 : 0;
    }
    const std::size_t m = std::min(q.size(), a.size());
    if (mode == 0) {
        for (std::size_t i = 0; i < m; ++i)
            right[i] = a[i] == q[i];
    } else if (mode == 1) {
        // The base stands for the question's first tone in the answer's octave. If the first tones
        // differ in pitch class, it is the nearest pitch of the question's class below a[0], so a
        // wrong first tone does not spoil the later ones. Question 60 64 67 with answer 62 64 67:
        // (62 - 60 + 120) % 12 = 2 gives base 60, and two tones are right. Adding 120 keeps the
        // remainder non-negative for differences down to -120.
        int base = a[0];
        if ((a[0] % 12 + 12) % 12 == (q[0] % 12 + 12) % 12)
            right[0] = true;
        else
            base = a[0] - ((a[0] - q[0] + 120) % 12);
        for (std::size_t i = 1; i < m; ++i)
            right[i] = a[i] - base == q[i] - q[0];
    } else {
        // The first tone is the reference for the distances, so it counts as right as soon as one
        // later tone fits. Question 60 64 67 with answer 62 66 70 gives distances 4 and 8 against
        // 4 and 7, hence two right tones.
        bool any = false;
        for (std::size_t i = 1; i < m; ++i) {
            right[i] = a[i] - a[0] == q[i] - q[0];
            any = any || right[i];
        }
        right[0] = any;
    }
    return static_cast<int>(std::count(right.begin(), right.end(), true));
}

// Finds the first item with a variant whose steps equal those of the answer, and returns its id or
// -1. Ids are tried from 1 upwards, so the lower one wins if two items share the same steps.
// Absolute pitch plays no part: 60 64 67 and 62 66 69 both give the steps 4 and 3.
int ToneId::IdentifyTones(const std::vector<int>& a, const std::array<tToneIdItem, kToneIdItemCount + 1>& items,
                          bool descending)
{
    const int n = static_cast<int>(a.size());
    // With one tone the step loop below would not run, and a one-tone variant would match whatever
    // was entered.
    if (n < 2)
        return -1;
    for (int id = 1; id <= kToneIdItemCount; ++id)
        for (const tChordItem& variant : items[static_cast<std::size_t>(id)].Variants) {
            if (variant.count != n)
                continue;
            bool match = true;
            for (int k = 0; k + 1 < n && match; ++k) {
                // A descending answer is expected from the top and read from its end: 67 64 60
                // gives 64 - 60 = 4, then 67 - 64 = 3, the steps of a variant 0 4 7. Otherwise the
                // absolute distance is taken, so a step down counts like a step up.
                const int step = descending ? a[static_cast<std::size_t>(n - 2 - k)] - a[static_cast<std::size_t>(n - 1 - k)]
                                            : std::abs(a[static_cast<std::size_t>(k + 1)] - a[static_cast<std::size_t>(k)]);
                match = step == variant.tones[static_cast<std::size_t>(k + 1)].pitch - variant.tones[static_cast<std::size_t>(k)].pitch;
            }
            if (match)
                return id;
        }
    return -1;
}

// --- tExTonesID ---

tExTonesID::tExTonesID()
{
    // With kObItemsNamed set, NewQuestion needs at least one selected item and CheckAnswer keeps a
    // tally per item.
    OptionBits |= (1u << kObItemsNamed) | (1u << kObCountInOnly);
    AnswerManagerKind = 4;   // invisible cursor
}

tExTonesID::~tExTonesID() = default;

// Null when there is no voice list or it has another type, which is why callers test the result.
// The same holds for EditManager.
tCXVoiceListEdit* tExTonesID::EditList() const { return dynamic_cast<tCXVoiceListEdit*>(AnswerList()); }

tCXEditVoiceManager* tExTonesID::EditManager() const { return dynamic_cast<tCXEditVoiceManager*>(AnswerManager()); }

bool tExTonesID::AnswerEmpty() const { return AnswerCount() == 0; }

int tExTonesID::AnswerCount() const { return m_editVoice ? m_editVoice->Count() : 0; }

int tExTonesID::BuiltInItemCount() const
{
    switch (ExerciseNumber) {
    case 1: return 28;
    case 2: return 37;
    case 7: return 26;
    case 8: return 31;
    case 12: return 37;
    default: return 0;
    }
}

int tExTonesID::ItemAsked(int item) const
{
    // Valid items run from 1 to kToneIdItemCount, and number 0 stands for no item. Numbers outside
    // this range give 0 here and in ItemRight, and an empty name in ItemName.
    return item >= 1 && item <= kToneIdItemCount ? Items[static_cast<std::size_t>(item)].Asked : 0;
}

int tExTonesID::ItemRight(int item) const
{
    return item >= 1 && item <= kToneIdItemCount ? Items[static_cast<std::size_t>(item)].Correct : 0;
}

std::string tExTonesID::ItemName(int item) const
{
    return item >= 1 && item <= kToneIdItemCount ? Items[static_cast<std::size_t>(item)].Name : std::string();
}

// The first-tone hint is repaired before the status line is built, because that line depends on
// the tones in the edit voice. The automatic check comes last, since it closes the question.
void tExTonesID::OnAnswerManagerEvent(tCXInstrumentManagerBase& sender, std::uint8_t code)
{
    tInstrumentExercise::OnAnswerManagerEvent(sender, code);
    if (code == mcNoteReplaced || code == mcUndone || code == mcExternalToneEnded)
        RefreshFirstTone();
    // Once a tone has been entered or undone, state 3 drops to 2, and RemoveFirstTone no longer
    // acts.
    if ((code == mcNoteInserted || code == mcUndone) && FirstToneState == 3)
        FirstToneState = 2;
    if ((code == mcNoteInserted || code == mcNoteReplaced || code == mcUndone) && !Answered()) {
        ShowStatusText();
        const tCXBasicManager* manager = AnswerManager();
        SetButtonEnabled(2, manager && manager->MidiInputMode != 0 && !AnswerEmpty());
        if (AutoAnswerMode != 0 && IsAnswerComplete())
            CheckAnswer();
    }
}

void tExTonesID::OnAnswerChanged()
{
    tInstrumentExercise::OnAnswerChanged();
    if (tCXEditVoiceManager* manager = EditManager())
        manager->SetEditMode(Answered());
}

void tExTonesID::SetAnswered(bool value)
{
    tInstrumentExercise::SetAnswered(value);
    if (tCXEditVoiceManager* manager = EditManager())
        manager->SetEditMode(value);
}

void tExTonesID::OnAutoNewQuestion(TMainTimer& sender)
{
    (void)sender;
    // NewQuestion ends a drag as well, but after its test for selected items; here the drag ends
    // even when no question follows.
    if (tCXEditVoiceManager* manager = EditManager())
        manager->EndDrag(false);
    NewQuestion();
}

std::unique_ptr<tCXQuestionVoiceList> tExTonesID::CreateAnswerVoiceList()
{
    return std::make_unique<tCXVoiceListEdit>(true, 0, HasOption(kObOptionList));
}

// Creates the edit voice for the user's tones, the question voice and the result voice for the
// solution. The list takes ownership, so each pointer is fetched before the move and is valid as
// long as the list keeps the voice. The edit voice becomes the current one, the question voice the
// main one.
void tExTonesID::CreateVoices()
{
    tCXVoiceListEdit* list = EditList();
    if (!list)
        return;
    list->Sheet().Options |= 1u;
    if (list->System().Count() == 0)
        list->System().AddStave(kClefTreble, false);
    auto edit = std::make_unique<tCXEditVoice>(true, 0, true, true, "Edit Voice");
    m_editVoice = edit.get();
    list->Add(std::move(edit));
    (void)list->SetCurrentVoice(m_editVoice);
    CreateQuestionVoice(*list);
    auto result = std::make_unique<tCXStaffVoice>(true, 0, false, false, "Result Voice");
    m_resultVoice = result.get();
    list->Add(std::move(result));
    tInstrumentExercise::CreateVoices();
}

// Sets the three pointers without adding the voices to a list or taking ownership, so the caller
// has to keep them alive while the exercise uses them.
void tExTonesID::AdoptVoices(tCXEditVoice* edit, tCXStaffVoice* question, tCXStaffVoice* result)
{
    m_editVoice = edit;
    m_questionVoice = question;
    m_resultVoice = result;
}

void tExTonesID::CreateQuestionVoice(tCXVoiceListEdit& list)
{
    auto voice = std::make_unique<tCXStaffVoice>(true, 0, false, true, "Question Voice");
    m_questionVoice = voice.get();
    list.Add(std::move(voice));
    list.SetMainVoice(m_questionVoice);
}

// The style set here is a starting value; FinishQuestion sets it again for each playback.
void tExTonesID::ConfigureMidiPlayer()
{
    tInstrumentExercise::ConfigureMidiPlayer();
    if (CXMidiPlayer && Setup())
        CXMidiPlayer->SetCadenceStyle(Setup()->GetPlayerOptionValue());
}

void tExTonesID::ApplySetup()
{
    tInstrumentExercise::ApplySetup();
    if (Generator())
        Generator()->SetSetup(Setup());
    if (m_editVoice)
        m_editVoice->SetInputMask(kInputMask);
    CurrentVariant = 0;
}

// Goes back to the state before a first question: answered, but with none posed, so CheckAnswer
// has nothing to evaluate until NewQuestion succeeds. With full set, the tallies per item and
// m_handedIn are cleared too; otherwise they carry on.
void tExTonesID::ResetExercise(bool full)
{
    tInstrumentExercise::ResetExercise(full);
    for (int i = 0; i < 4; ++i)
        SetButtonEnabled(i, i == 0);
    (void)SetDefaultButton(0);
    SetInfoText(LangText(kTxtReady), false);
    CurrentRoot = 60;
    if (tCXVoiceListEdit* list = EditList()) {
        list->Key().SetSignature(0);
        list->SetPlayType(pcHarmonic);
        list->PlayType().Options = {0, 0, 0};
    }
    if (m_editVoice) {
        m_editVoice->Clear();
        // Cleared together with the voice, so that undo cannot bring back tones of the former
        // answer.
        m_editVoice->ClearUndo();
    }
    if (m_questionVoice)
        m_questionVoice->Clear();
    if (m_resultVoice)
        m_resultVoice->Clear();
    // Nothing of the last answer stays marked: neither the staves' labels
    // nor the answer buttons' colours (a new course starts here too).
    LabelStave(m_editVoice, {}, qrNotSelected);
    LabelStave(m_questionVoice, {}, qrNotSelected);
    if (tCXVoiceListEdit* list = EditList(); list && list->AnswerOptions())
        for (int i = 0; i < list->AnswerOptions()->Count(); ++i)
            list->AnswerOptions()->Item(i)->Mark = qrNotSelected;
    if (State() == 2 && AnswerManager())
        AnswerManager()->Refresh(false);
    DescendingQuestion = false;
    m_questionPosed = false;
    tInstrumentExercise::SetAnswered(true);
    LastAnswerRight = true;
    if (full) {
        for (tToneIdItem& item : Items) {
            item.Asked = 0;
            item.Correct = 0;
        }
        m_handedIn = false;
    }
}

void tExTonesID::ResetAnswerInput()
{
    tInstrumentExercise::ResetAnswerInput();
    if (!Answered())
        ShowStatusText();
}

// Compares the event count with the marks noted by FinishQuestion. The end mark is handled before
// the count-in marks and returns, because StopQuestion resets them through ResetCues.
void tExTonesID::OnPlayerEvent(int value)
{
    tInstrumentExercise::OnPlayerEvent(value);
    const int count = PlayerEventCount;
    if (count == QuestionStartMarker)
        ShowStatusText();
    if (count == QuestionEndMarker) {
        // The playback ran to its end by itself: it is no stop by the user, but it is finished,
        // which lets StopQuestion start the timer for the next question.
        StopQuestion(false, true, false);
        UpdateRepeatControl();
        return;
    }
    // Unused marks are -1 and are skipped. The mark at place i selects reference tones 31 + i, so
    // place 2 selects 33.
    for (int i = 0; i < 4; ++i)
        if (CountInMarkers[static_cast<std::size_t>(i)] >= 0 && count == CountInMarkers[static_cast<std::size_t>(i)]) {
            if (tCXVoiceListEdit* list = EditList())
                list->Key().SelectReferenceTones(31 + i);
            if (tCXDragToneManager* manager = dynamic_cast<tCXDragToneManager*>(AnswerManager()))
                manager->RequestRepaint();
            SetInfoText(LangText(kTxtReferenceTone), true);
        }
}

// RestartAnswer reports success through m_questionPosed, which is therefore cleared first. The
// answered flag is dropped before that call too, since GiveFirstTone does nothing while it is set.
void tExTonesID::NewQuestion()
{
    if (SelectedItems.empty() && HasOption(kObItemsNamed))
        return;
    EnableTimer(View().AutoNewQuestTimer, false);
    if (tCXEditVoiceManager* manager = EditManager())
        manager->EndDrag(false);
    const bool wasAnswered = Answered();
    const bool wasPosed = m_questionPosed;
    tInstrumentExercise::SetAnswered(false);
    m_questionPosed = false;
    RestartAnswer();
    if (!m_questionPosed) {
        // Nothing could be asked: the previous question stays, and only a new try is offered.
        tInstrumentExercise::SetAnswered(wasAnswered || !wasPosed);
        // A question that was still open stays open: wasPosed true and wasAnswered false give
        // posed and not answered. If it had been answered already, or none was posed, the exercise
        // counts as answered and nothing is open.
        m_questionPosed = wasPosed && !wasAnswered;
        SetButtonEnabled(0, true);
        SetButtonEnabled(3, false);
        (void)SetDefaultButton(0);
        return;
    }
    // Has to precede FinishQuestion, which counts the first playing.
    SetPlayCount(0);
    if (tCXEditVoiceManager* manager = EditManager()) {
        manager->ResetNoteInput(0);
        manager->SetEditMode(false);
    }
    if (m_editVoice)
        m_editVoice->SetVisible(true);
    ShowEditStaff(false);
    if (AnswerManager())
        AnswerManager()->Refresh(false);
    ShowStatusText();
    SetButtonEnabled(0, !(TalKernel && TalKernel->Busy));
    SetButtonEnabled(3, true);
    FinishQuestion(kPlayNewQuestion);
    tInstrumentExercise::NewQuestion();
    if (View().Menub_PlayTonic)
        View().Menub_PlayTonic->SetEnabled(EditList() != nullptr);
}

// Chooses a question and prepares the key, the staves and the pitch range for it. If
// ChooseQuestion fails, m_questionPosed stays false and NewQuestion puts the former state back.
void tExTonesID::RestartAnswer()
{
    IdentifiedItem = -1;
    if (m_resultVoice)
        m_resultVoice->Clear();
    if (!ChooseQuestion())
        return;
    m_questionPosed = true;
    tCXVoiceListEdit* list = EditList();
    if (list && m_questionVoice) {
        // The tonic is placed by the first question tone with a pitch above 0; 60 serves if there
        // is none.
        int first = -1;
        for (int i = 0; i < m_questionVoice->Count() && first < 0; ++i)
            if (m_questionVoice->Item(i)->GetPitch() > 0)
                first = m_questionVoice->Item(i)->GetPitch();
        list->Key().SetTonicAtOrBelow(first >= 0 ? first : 60);
        // The value is -1 when the reference tone is not shown or its index lies outside the
        // question.
        list->Key().PreferenceReferencePitch =
            ReferenceToneIndex >= 0 && ReferenceToneShown && ReferenceToneIndex < m_questionVoice->Count()
                ? m_questionVoice->Item(ReferenceToneIndex)->GetPitch()
                : -1;
    }
    tInstrumentExercise::RestartAnswer();
    ApplyStaffSettings();
    if (m_questionVoice && m_questionVoice->Count() > 0) {
        int highest = 0;
        int lowest = 0;
        m_questionVoice->GetPitchRange(highest, lowest);
        if (tCXDragToneManager* manager = dynamic_cast<tCXDragToneManager*>(AnswerManager()))
            manager->SetPitchRange(static_cast<std::uint8_t>(lowest), static_cast<std::uint8_t>(highest));
        // UpdateWideRangeOption reads the highest and lowest pitch from these two fields, so they
        // must be set before its call below.
        Fields[1] = highest;
        Fields[2] = lowest;
    }
    UpdateWideRangeOption();
}

// Plays the question, its repetition, the answer or the count-in alone, depending on reason. The
// count-in goes into the player first and the voices after it, and the lengths reached on the way
// become the marks for OnPlayerEvent. The numeric order of the reasons matters: those below
// kPlayAnswer count as playings of the question, those below kPlayCountIn schedule voices.
void tExTonesID::FinishQuestion(int reason)
{
    const tExerciseView& view = View();
    EnableTimer(view.AutoNewQuestTimer, false);
    EnableTimer(view.Timer_AutoRepeatQuestion, false);
    SuppressReplay = false;
    SetButtonEnabled(4, true);
    (void)SetDefaultButton(4);
    SetButtonEnabled(1, false);
    SetButtonEnabled(2, false);
    tCXVoiceListEdit* list = EditList();
    tCXMidiPlayer* player = CXMidiPlayer;
    if (!player || !list)
        return;
    // Style 0 stays for repetitions and answers. For a new question with a player option, or for
    // the count-in alone, the setup's value is used, with 0 raised to 1.
    int countIn = 0;
    if ((reason == kPlayNewQuestion && Setup() && Setup()->HasPlayerOption()) || reason == kPlayCountIn) {
        countIn = Setup() ? Setup()->GetPlayerOptionValue() : 0;
        if (countIn == 0)
            countIn = 1;
    }
    player->SetCadenceStyle(countIn);
    player->Stop();
    ApplyPlayerMode();
    PreparePlayer(reason, true);
    tCountInInfo info;
    player->AddCountIn(&list->TimeSignature(), &list->Key(), info, -1);
    for (int i = 0; i < 4; ++i)
        CountInMarkers[static_cast<std::size_t>(i)] = info.positions[static_cast<std::size_t>(i)];
    CountInMarkers[4] = -1;
    const tTimeSignature& signature = list->TimeSignature();
    // The marks are measured in beats, or in units of kQuarterTicks if the time signature has no
    // preset or no positive beat length.
    const int unit = signature.Preset() != 0 && signature.BeatTicks() > 0 ? signature.BeatTicks() : kQuarterTicks;
    if (reason == kPlayCountIn) {
        QuestionStartMarker = -1;
    } else {
        PreparePlayer(reason, false);
        // Must be taken after the count-in and before the voices are scheduled. With a length of 4
        // units here and 6 after ScheduleVoices, event 4 starts the question and event 6 ends it.
        QuestionStartMarker = player->GetLengthInUnits(unit);
    }
    if (reason < kPlayCountIn)
        ScheduleVoices(reason);
    QuestionEndMarker = player->GetLengthInUnits(unit);
    // Reset before the start, so that the new marks are not compared with the count of an earlier
    // playback.
    PlayerEventCount = -1;
    if (reason < kPlayAnswer)
        SetPlayCount(PlayCount() + 1);
    PlayReason = static_cast<std::uint8_t>(reason);
    player->Start(true);
}

// Forgets the marks and the play reason. This has to happen before ShowStatusText, which would
// otherwise still announce the old playback. CheckAnswer passes false, so the player is not
// stopped there.
void tExTonesID::ResetCues(bool stopPlayer)
{
    if (stopPlayer && CXMidiPlayer)
        CXMidiPlayer->Stop();
    if (tCXVoiceListEdit* list = EditList())
        list->Key().SelectReferenceTones(34);
    if (tCXDragToneManager* manager = dynamic_cast<tCXDragToneManager*>(AnswerManager()))
        manager->RequestRepaint();
    CountInMarkers.fill(-1);
    QuestionStartMarker = -1;
    QuestionEndMarker = -1;
    PlayReason = kPlayIdle;
}

void tExTonesID::StopQuestion(bool byUser, bool finished, bool stopPlayer)
{
    tInstrumentExercise::StopQuestion(byUser, false, false);
    ResetCues(stopPlayer);
    const tExerciseView& view = View();
    EnableTimer(view.Timer_AutoRepeatQuestion, false);
    // A limit of 0 means unlimited repetitions. In that case a stop by the user sets
    // SuppressReplay, which the next FinishQuestion clears.
    if (byUser && ReplayLimit() == 0)
        SuppressReplay = true;
    if (!Answered() && (AutoReplay || (TimeLimitOn && view.QuestionTimeLimitTimer && !view.QuestionTimeLimitTimer->Enabled())))
        UpdateRepeatControl();
    // With a limit of 3, repeating is possible after the second playing but not after the third.
    // Once the question is answered the limit no longer applies.
    SetButtonEnabled(1, Answered() || ReplayLimit() == 0 || PlayCount() < ReplayLimit());
    const tCXBasicManager* manager = AnswerManager();
    SetButtonEnabled(2, (Answered() || (manager && manager->MidiInputMode != 0)) && !AnswerEmpty());
    SetButtonEnabled(4, false);
    (void)SetDefaultButton(Answered() ? 0 : 3);
    if (RhythmQuestion)
        ResetMetronomeDisplay();
    // FinishQuestion switches this timer off for each playback, so after a solution has been heard
    // to its end it is started again here. A playback that was broken off does not start it.
    if (finished && Answered() && AutoNewQuestion && (LastAnswerRight || !AutoNewQuestionRightOnly))
        EnableTimer(view.AutoNewQuestTimer, true);
    ShowStatusText();
}

void tExTonesID::RepeatQuestion() { FinishQuestion(kPlayRepeat); }

void tExTonesID::Button3() { FinishQuestion(kPlayAnswer); }

void tExTonesID::Button4() { CheckAnswer(); }

// Closes the question, evaluates the answer and shows the solution. A second call, or one without
// a posed question, just resets the cues, so no answer is counted twice.
void tExTonesID::CheckAnswer()
{
    ResetCues(false);
    if (Answered() || !m_questionPosed)
        return;
    tInstrumentExercise::SetAnswered(true);
    if (tCXEditVoiceManager* manager = EditManager()) {
        manager->SetEditMode(true);
        manager->EndDrag(true);
    }
    const tExerciseView& view = View();
    EnableTimer(view.QuestionTimeLimitTimer, false);
    EnableTimer(view.Timer_AutoRepeatQuestion, false);
    SetButtonEnabled(0, true);
    SetButtonEnabled(1, true);
    SetButtonEnabled(2, !AnswerEmpty());
    SetButtonEnabled(3, false);
    (void)SetDefaultButton(0);
    ++AnsweredCount;
    // The lines below read LastAnswerRight, LastScore and IdentifiedItem, so the evaluation has to
    // come before the tallies, the marks and the display.
    EvaluateAnswer();
    tCXVoiceListEdit* list = EditList();
    if (HasOption(kObItemsNamed) && CurrentItem > 0) {
        tToneIdItem& item = Items[CurrentItem];
        ++item.Asked;
        if (LastAnswerRight)
            ++item.Correct;
        // A wrongly answered item goes back into the bag together with its play choice. A question
        // that was descending under the ascending choice is stored as descending, so the entry
        // keeps the direction that was heard.
        if (IsRightWrongExercise() && !LastAnswerRight && list) {
            int choice = static_cast<int>(list->PlayType().PlayChoice());
            if (DescendingQuestion && choice == pcAscending)
                choice = pcDescending;
            QuestionBag.push_back({CurrentItem, static_cast<std::uint8_t>(choice)});
        }
    }
    ScoreSum += LastScore;
    if (list && list->AnswerOptions()) {
        tCXMultiChoiceOptionsList& options = *list->AnswerOptions();
        for (int i = 0; i < options.Count(); ++i) {
            tCXMultiChoiceOption* option = options.Item(i);
            // The asked item is marked correct even after a wrong answer, which shows the
            // solution. The identified item is marked wrong only if it is a different one, since
            // the first test wins.
            if (option->ItemIndex == CurrentItem)
                option->Mark = qrCorrect;
            else if (IdentifiedItem > 0 && option->ItemIndex == IdentifiedItem)
                option->Mark = qrWrong;
        }
    }
    // The answer as a whole gets one relation, not each tone its own; this also replaces the mark
    // of a given first tone.
    if (m_editVoice)
        for (int i = 0; i < m_editVoice->Count(); ++i)
            m_editVoice->Item(i)->Relation = LastAnswerRight ? qrCorrect : qrWrong;
    m_handedIn = true;
    HandInAnswer(LastScore);
    UpdateScoreDisplay();
    ShowEditStaff(true);
    if (AnswerManager())
        AnswerManager()->Refresh(false);
    if (AutoNewQuestion && (LastAnswerRight || !AutoNewQuestionRightOnly))
        EnableTimer(view.AutoNewQuestTimer, true);
    tInstrumentExercise::CheckAnswer();
}

// Empties the edit voice for a new try. The first tone is given last, because clearing the voice
// would remove it again.
void tExTonesID::RefreshAnswerStaff()
{
    if (m_resultVoice)
        m_resultVoice->SetVisible(false);
    if (m_editVoice) {
        m_editVoice->Clear();
        m_editVoice->ClearUndo();
    }
    ShowStatusText();
    if (tCXEditVoiceManager* manager = EditManager())
        manager->SetEditMode(Answered());
    if (ShowFirstTone)
        GiveFirstTone();
}

void tExTonesID::UpdateActiveVoice()
{
    if (tCXVoiceListEdit* list = EditList())
        list->SetActiveVoice(Answered() ? m_resultVoice : static_cast<tCXStaffVoice*>(m_editVoice));
}

// A nonzero value at place 14 overrides place 15: values 1 and 2 give mode 4, values 0 and 2 give
// mode 2.
void tExTonesID::ApplyInputSettings(const tRootKeyBlock& settings)
{
    RootChoiceMode = settings[14] != 0 ? 4 : settings[15];
}

// Adds to what the bag already holds. Two play choices, three items and copies = 2 add 12 entries,
// grouped by choice; copies of 0 adds none.
void tExTonesID::FillQuestionBag(int copies)
{
    for (std::uint8_t choice : PlayChoices)
        for (std::uint8_t item : SelectedItems)
            for (int k = 0; k < copies; ++k)
                QuestionBag.push_back({item, choice});
}

// Returns the number of right tones and colours them if mark is set. IsAnswerComplete passes
// false, so its test leaves no trace in the edit voice.
int tExTonesID::CheckToneAnswer(bool mark)
{
    std::vector<bool> right;
    bool single = false;
    std::vector<int> question = Pitches(m_questionVoice);
    // A question voice kept in the order it sounds (a scale asked downwards) is
    // compared in the order the answer voice holds its tones: by pitch.
    if (m_editVoice && m_editVoice->Sorted() && m_questionVoice && !m_questionVoice->Sorted())
        std::sort(question.begin(), question.end());
    // With a sorted answer voice, a question held as 72 67 64 arrives here as 64 67 72, so equal
    // places can be compared.
    const int count = ToneId::CountRightTones(question, Pitches(m_editVoice), NoteIdentificationMode, right, single);
    if (mark && m_editVoice) {
        for (std::size_t i = 0; i < right.size(); ++i)
            if (right[i])
                m_editVoice->Item(static_cast<int>(i))->ColourIndex = 5;
        // Runs after the right tones have received colour 5, so just the remaining tones of colour
        // 7 change to 4. A lone tone that was compared with the whole question keeps its colour.
        if (!single)
            for (int i = 0; i < m_editVoice->Count(); ++i)
                if (m_editVoice->Item(i)->ColourIndex == 7)
                    m_editVoice->Item(i)->ColourIndex = 4;
    }
    return count;
}

// For a descending question a sorted answer 60 64 67 is turned into 67 64 60, which IdentifyTones
// reads from its end, giving the steps 4 and 3. The result is an item id or -1.
int tExTonesID::IdentifyAnswer()
{
    std::vector<int> answer = Pitches(m_editVoice);
    // A voice sorted by pitch holds a descending answer from the bottom;
    // the comparison from the top wants it from the top.
    if (DescendingQuestion && m_editVoice && m_editVoice->Sorted())
        std::reverse(answer.begin(), answer.end());
    return ToneId::IdentifyTones(answer, Items, DescendingQuestion);
}

// Gives the instruction and, while the first tone is shown, a hint that depends on harmonic play
// and on whether exact pitches are wanted. With RunFlags at 1 the hint is left out.
void tExTonesID::GetStatusText(std::string& text)
{
    text = InstructionTextId > 0 ? LangText(InstructionTextId) : std::string();
    if (!ShowFirstTone || RunFlags == 1)
        return;
    const tCXVoiceListEdit* list = EditList();
    const bool harmonic = list && list->PlayType().PlayChoice() == pcHarmonic;
    const bool exact = NoteIdentificationMode == 0;
    int id = kTxtCorrectHint;
    if (harmonic)
        id = exact ? kTxtHarmonicExactHint : kTxtHarmonicHint;
    else if (exact)
        id = kTxtMelodicExactHint;
    // Without an instruction the hint stands alone, not behind a dash.
    text += (text.empty() ? "" : " - ") + LangText(id);
}

// Picks the line by priority: the answer being played, then an answered question, then the
// instruction while the user has entered nothing of their own, and last the list of entered tones.
// The last case implies that AnswerEmpty is false, so m_editVoice is not null there.
void tExTonesID::ShowStatusText()
{
    std::string line;
    if (PlayReason == kPlayAnswer) {
        line = LangText(kTxtPlayingAnswer);
    } else if (Answered()) {
        line = PlayReason == kPlayRepeat ? LangText(kTxtListenToAnswer) : ResultText;
    } else if (ExerciseNumber == ex12IntvSing || AnswerEmpty()
               || (AnswerCount() == 1 && (FirstToneState == 1 || FirstToneState == 3))) {
        GetStatusText(line);
    } else {
        const tCXVoiceListEdit* list = EditList();
        std::string tones;
        try {
            for (int i = 0; i < m_editVoice->Count(); ++i) {
                tCXNoteEx* note = m_editVoice->Item(i);
                if (list)
                    tones += list->Key().GetToneName(note->GetPitch(), note->GetAccidental().GetType(), false);
                tones += "   ";
            }
        } catch (const std::exception&) {
            // The line keeps its previous text.
            DialogHelpers::ShowInfoMessage(LangText(kTxtToneListError), "(" + std::to_string(AnswerCount()) + ")");
            return;
        }
        int found = -1;
        if (ExerciseNumber != ex9MeloDict && ExerciseNumber != ex10ChordProg && ExerciseNumber != ex12IntvSing)
            found = IdentifyAnswer();
        if (found > 0)
            tones += "=  " + Items[static_cast<std::size_t>(found)].Name;
        // The remark that nothing has been answered yet disappears with the first answer handed
        // in; m_handedIn then stays set until a full reset.
        if (found > 0 && !m_handedIn)
            line = tones + "  (" + LangText(kTxtNotAnsweredYet) + ")";
        else
            line = SafeFormat(LangText(kTxtAnswerFormat), {tones});
    }
    m_statusLine = line;
    SetInfoText(line, false);
}

// In mode 2 the automatic check waits until the tones are right as well; otherwise it comes as
// soon as their number matches, right or wrong.
bool tExTonesID::IsAnswerComplete()
{
    const int questionTones = m_questionVoice ? m_questionVoice->Count() : 0;
    if (AutoAnswerMode == 2)
        return AnswerCount() == questionTones && CheckToneAnswer(false) == questionTones;
    return AnswerCount() == questionTones;
}

// Hands the list to the player with some voices muted. The result voice is muted for every reason,
// as it repeats tones of the answer and the question. The edit voice is silent while the question
// plays, and the question voice while the answer plays.
void tExTonesID::ScheduleVoices(int reason)
{
    tCXVoiceListEdit* list = EditList();
    if (!list || !CXMidiPlayer)
        return;
    std::vector<int> muted;
    for (int i = 0; i < list->Count(); ++i) {
        const tCXStaffVoice* voice = list->GetVoice(i);
        if (voice == m_resultVoice || (reason <= kPlayRepeat && voice == m_editVoice)
            || (reason == kPlayAnswer && voice == m_questionVoice))
            muted.push_back(i);
    }
    // Bars -1, -1: every voice whole.
    CXMidiPlayer->ScheduleVoiceList(tStaffVoiceListView(*list, muted), -1, -1);
}

// FinishQuestion calls this before the count-in and, unless that plays alone, again before the
// voices. Both calls set the same defaults here, whatever the reason.
void tExTonesID::PreparePlayer(int reason, bool beforeCountIn)
{
    (void)reason;
    (void)beforeCountIn;
    if (!CXMidiPlayer)
        return;
    CXMidiPlayer->DefaultPlayType().Options[0] = 0;
    CXMidiPlayer->DefaultPlayType().Options[1] = 0;
    CXMidiPlayer->SetPlayStyle(0);
}

void tExTonesID::UpdateWideRangeOption()
{
    tCXVoiceListEdit* list = EditList();
    if (!list)
        return;
    const bool option1 = (list->OptionSet() >> kListOptionExtraButton) & 1u;
    const bool option2 = (list->OptionSet() >> kListOptionLowerRange) & 1u;
    const int highest = Fields[1];
    const int lowest = Fields[2];
    // The tonic can lie below the lowest tone, so the larger distance counts: highest 72, lowest
    // 67 and tonic 60 give max(5, 12) = 12. This exceeds the usual limit of 11 and sets the
    // two-octave option, but not the limit of 12 that applies with kListOptionExtraButton.
    const int span = std::max(highest - lowest, highest - list->Key().GetTonicPitch());
    list->SetOptionBit(kListOptionTwoOctaves, (option2 && !option1) || span > (option1 ? 12 : 11));
}

// --- first-tone hint ---

void tExTonesID::SetShowFirstTone(bool on)
{
    ShowFirstTone = on;
    if (on)
        GiveFirstTone();
    else
        RemoveFirstTone();
}

// Replaces the content of the edit voice with a copy of one question tone, marked qrPreselected so
// that RemoveFirstTone can find it. Tones already entered are lost, which is why RefreshFirstTone
// calls it on an empty voice only.
void tExTonesID::GiveFirstTone()
{
    if (State() != 2 || Answered() || !m_questionVoice || m_questionVoice->Count() == 0 || !m_editVoice)
        return;
    const tCXVoiceListEdit* list = EditList();
    const bool down = list && list->PlayType().PlayChoice() == pcDescending;
    // Undo is off while the tone is placed and then returns to its former setting, so the hint
    // does not become an undo step of the user.
    const bool undo = m_editVoice->UndoEnabled();
    m_editVoice->SetUndoEnabled(false);
    m_editVoice->Clear();
    // In descending play the last tone of the question voice is given, so 60 64 67 gives 67;
    // otherwise it is the first.
    const int given = down ? m_questionVoice->Count() - 1 : 0;
    auto copy = tCXNoteEx::CreateCopy(*m_questionVoice->Item(given));
    copy->ChordTypeIndex = 0;
    copy->Relation = qrPreselected;
    // The given tone stays given in every comparison mode: a withdrawn mark
    // would let the next entered tone delete it. Interval singing moves it
    // to the sung tone's octave itself when octaves do not count.
    FirstToneState = 1;
    m_editVoice->AddNote(std::move(copy));
    // The entered tones follow the given one.
    (void)m_editVoice->CursorToEnd();
    m_editVoice->SetUndoEnabled(undo);
    if (AnswerManager())
        AnswerManager()->Refresh(false);
}

// Deletes the first tone marked qrPreselected and leaves the user's own tones in place. State 1
// becomes 0 and state 3 becomes 2; in other states nothing is removed.
void tExTonesID::RemoveFirstTone()
{
    if (State() != 2 || Answered() || (FirstToneState != 1 && FirstToneState != 3) || !m_editVoice)
        return;
    const bool undo = m_editVoice->UndoEnabled();
    m_editVoice->SetUndoEnabled(false);
    for (int i = 0; i < m_editVoice->Count(); ++i)
        if (m_editVoice->Item(i)->Relation == qrPreselected) {
            (void)m_editVoice->DeleteNote(i);
            break;
        }
    m_editVoice->SetUndoEnabled(undo);
    FirstToneState = FirstToneState == 3 ? 2 : 0;
    if (AnswerManager())
        AnswerManager()->Refresh(false);
}

// Renews the hint after an edit. If the voice holds nothing but given tones, the hint is removed
// and given afresh from the question. As soon as one tone of the user's own is present, the voice
// is left as it is.
void tExTonesID::RefreshFirstTone()
{
    if (!ShowFirstTone || !m_editVoice)
        return;
    bool onlyGiven = m_editVoice->Count() > 0;
    for (int i = 0; i < m_editVoice->Count(); ++i)
        onlyGiven = onlyGiven && m_editVoice->Item(i)->Relation == qrPreselected;
    if (onlyGiven)
        RemoveFirstTone();
    if (m_editVoice->Count() == 0)
        GiveFirstTone();
}

// --- solution display ---

bool tExTonesID::NamesRootTone() const
{
    const int style = ToneNaming().Style;
    return (ExerciseNumber == ex1ChordID || ExerciseNumber == ex7ChordInv || ExerciseNumber == ex8ScaleID) && (style == 1 || style == 2);
}

// Empty without named items or when CurrentItem is 0. Where the root is to be named, the tone at
// ReferenceToneIndex is added, provided that index lies inside the question voice.
std::string tExTonesID::QuestionLabel() const
{
    if (!HasOption(kObItemsNamed) || CurrentItem == 0)
        return {};
    std::string label = Items[CurrentItem].Name;
    if (NamesRootTone() && m_questionVoice && ReferenceToneIndex >= 0 && ReferenceToneIndex < m_questionVoice->Count()) {
        tCXNoteEx* tone = m_questionVoice->Item(ReferenceToneIndex);
        const tCXVoiceListEdit* list = EditList();
        label += " " + ToneNaming().GetToneNameWithOctave(tone->GetPitch(), tone->GetAccidental().GetType(),
                                                          list ? &list->Key() : nullptr);
    }
    return label;
}

// Empty for a right answer and for one without tones. A wrong answer that matches an item gets
// that item's name, others the general text.
std::string tExTonesID::AnswerLabel() const
{
    if (LastAnswerRight || AnswerEmpty())
        return {};
    if (HasOption(kObItemsNamed) && IdentifiedItem > 0) {
        std::string label = Items[static_cast<std::size_t>(IdentifiedItem)].Name;
        if (NamesRootTone() && m_editVoice) {
            // The answer tone that plays the identified item's root.
            int index = 0;
            const tToneIdItem& item = Items[static_cast<std::size_t>(IdentifiedItem)];
            const int n = m_editVoice->Count();
            // Counts back from the end of the answer: with n = 3 and a code2 of 1 the index is 2,
            // with 0 it is 0. The second modulo keeps the index inside the voice if code2 exceeds
            // n, and the test of n prevents a division by zero.
            if (ExerciseNumber == ex7ChordInv && !item.Variants.empty() && item.Variants[0].tones[0].code2 != 255 && n > 0)
                index = ((n - item.Variants[0].tones[1].code2) % n + n) % n;
            tCXNoteEx* tone = m_editVoice->Item(index);
            const tCXVoiceListEdit* list = EditList();
            label += " " + ToneNaming().GetToneNameWithOctave(tone->GetPitch(), tone->GetAccidental().GetType(),
                                                              list ? &list->Key() : nullptr);
        }
        return label;
    }
    return LangText(kTxtYourAnswer);
}

// Puts the answer and the question one after the other into the result voice, which then takes the
// place of the edit voice. Answer 60 63 67 to question 60 64 67 gives six notes, with labels at
// places 0 and 3.
void tExTonesID::RebuildResultVoice(bool withLabels)
{
    if (!m_resultVoice || !m_questionVoice || !m_editVoice)
        return;
    {
        tLayoutSuspender suspend(*m_resultVoice);
        m_resultVoice->Clear();
        if (m_editVoice->Count() > 0) {
            m_resultVoice->CopyFrom(m_editVoice);
            m_resultVoice->SetSorted(false);   // the answer, a bar line, then the question
            tCXNoteEx* last = m_resultVoice->Item(m_resultVoice->Count() - 1);
            last->GroupEnd = true;
            last->SetBarlineAfter(1);
            if (withLabels)
                m_resultVoice->Item(0)->SetText(AnswerLabel(), false);
        }
        // For an empty answer this is 0, so the question's label lands on the first note.
        const int firstQuestion = m_resultVoice->Count();
        for (int i = 0; i < m_questionVoice->Count(); ++i)
            m_resultVoice->AddNote(tCXNoteEx::CreateCopy(*m_questionVoice->Item(i)));
        if (m_resultVoice->Count() > firstQuestion) {
            tCXNoteEx* last = m_resultVoice->Item(m_resultVoice->Count() - 1);
            last->GroupEnd = true;
            last->SetBarlineAfter(1);
            if (withLabels)
                m_resultVoice->Item(firstQuestion)->SetText(QuestionLabel(), false);
        }
    }
    m_editVoice->SetVisible(false);
    m_resultVoice->SetVisible(true);
}

// Does nothing without a list or voice, or if the voice's staff index is not in the system.
// Callers pass an empty text with qrNotSelected to clear a label.
void tExTonesID::LabelStave(const tCXStaffVoice* voice, const std::string& text, std::uint8_t relation)
{
    tCXVoiceListEdit* list = EditList();
    if (!list || !voice || voice->StaffIndex() < 0 || voice->StaffIndex() >= list->System().Count())
        return;
    tStave* stave = list->System().Item(voice->StaffIndex());
    stave->SetLabelText(text);
    if (stave->Label())
        stave->Label()->SetState(relation);
}

void tExTonesID::ShowEditStaff(bool show)
{
    if (!show) {
        if (m_resultVoice)
            m_resultVoice->SetVisible(false);
        LabelStave(m_editVoice, {}, qrNotSelected);
        LabelStave(m_questionVoice, {}, qrNotSelected);
        return;
    }
    if (!m_questionVoice)
        return;
    if (LastAnswerRight) {
        LabelStave(m_editVoice, QuestionLabel(), qrCorrect);
        if (m_resultVoice) {
            // Adds the question tones whose pitch the result voice lacks: 60 64 there and 60 64 67
            // in the question add 67. The search covers tones added in earlier rounds, so a
            // repeated pitch is added once.
            for (int i = 0; i < m_questionVoice->Count(); ++i) {
                const int pitch = m_questionVoice->Item(i)->GetPitch();
                bool present = false;
                for (int k = 0; k < m_resultVoice->Count() && !present; ++k)
                    present = m_resultVoice->Item(k)->GetPitch() == pitch;
                if (!present)
                    m_resultVoice->AddNote(tCXNoteEx::CreateCopy(*m_questionVoice->Item(i)));
            }
        }
        return;
    }
    if (m_questionVoice->ChordGrouping) {
        RebuildResultVoice(true);
        return;
    }
    tInstrumentExercise::ShowEditStaff(true);
    if ((m_editVoice && m_editVoice->Sorted()) || ExerciseNumber == ex8ScaleID) {
        // The answer, a bar line and the question in one voice, each named over
        // its first note: the question voice on the same staff is not drawn a
        // second time over it.
        RebuildResultVoice(true);
        if (m_resultVoice && m_questionVoice->StaffIndex() == m_resultVoice->StaffIndex()) {
            m_questionVoice->SetVisible(false);
            return;
        }
    }
    // Reached when the question is not drawn within the result voice's staff, so the answer and
    // the question are named on their own staves.
    LabelStave(m_editVoice, LangText(kTxtYourAnswer), qrWrong);
    LabelStave(m_questionVoice, LangText(kTxtTheQuestion), qrCorrect);
}
