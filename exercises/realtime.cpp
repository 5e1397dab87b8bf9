/*
 * Runs the live part of an exercise answered against the metronome: it generates a melody into the
 * answer list's main voice, schedules a count-in and then reacts to player events. ScheduleCountIn
 * turns the player's count-in positions into beat numbers, and OnPlayerEventAt compares the
 * running event count with them to show cues and texts. A reset puts those numbers back to -1, so
 * playback has to be reset before a count-in is scheduled, not after. Recording, listening and
 * playback go through the pitch manager, and a setup record decides on rhythm, cadence and clefs.
 * Lookups of list, manager, setup and generator can give null and are tested before use.
 */
#include "exercises/realtime.h"

#include "audio/midiplayer.h"
#include "core/programsettings.h"
#include "setups/exsetups.h"
#include "exercises/evaluators.h"
#include "exercises/kernel.h"
#include "exercises/settingsbytes.h"
#include "exercises/view.h"
#include "instruments/pitchmanager.h"
#include "music/realtimelists.h"
#include "music/sheetoptions.h"
#include "platform/format.h"
#include "platform/langtexts.h"

namespace {

constexpr int kTxtFull = 811;
constexpr int kTxtNearlyFull = 812;
constexpr int kTxtSomeNotes = 814;
constexpr int kTxtEveryNote = 815;
constexpr int kTxtNoNote = 816;
constexpr int kTxtCountIn = 820;
constexpr int kTxtReferenceCue = 845;
constexpr int kTxtFirstTone = 847;
constexpr int kTxtStartPrompt = 1114;
constexpr int kTxtPartPrompt = 1117;
constexpr int kTxtNamedVoice = 1119;
constexpr int kTxtDefaultVoice = 1120;
constexpr int kTxtCountInPrompt = 1121;

// The same number as 31 + 3, so the fourth cue position deselects the reference tones that the
// first three selected.
constexpr int kCueNone = 34;
constexpr std::size_t kPsAutoShowSolution = 2208;
constexpr int kMelodyLayoutGroup = 1;   // the staff layout byte of the melody exercises
const char* const kQuestionVoiceName = "Question Voice in RealTime Exercise";

tExerciseView& View() { return ExerciseViews::MainView(); }

}  // namespace

tExRealTime::tExRealTime()
{
    AnswerManagerKind = 7;
    for (int bit : {1, 7, 8, 10})
        ExerciseBase::SetBitInSet(WinState().Controls, bit, true);
    WinState().Buttons[0].Enabled = true;
    OptionBits |= (1u << kObMetronome) | (1u << kObMicPitch) | (1u << kObNoteLengths) | (1u << kObMicOrMidi);
    UserValueIndex = 4;
}

tExRealTime::~tExRealTime() = default;

std::unique_ptr<tBasicVoiceGenerator> tExRealTime::CreateQuestionGenerator() { return std::make_unique<tVGMelody>(); }

std::unique_ptr<tBasicAnswerEvaluator> tExRealTime::CreateAnswerEvaluator() { return std::make_unique<tAEPitch>(); }

void tExRealTime::OnAnswerManagerEvent(tCXInstrumentManagerBase& sender, std::uint8_t code)
{
    tMeterExercise::OnAnswerManagerEvent(sender, code);
    if (code == mcTakeFromMicrophone)
        OnRecordingStarted(true);
    else if (code == mcTakeFromInstrument)
        OnRecordingStarted(false);
    else if (code == mcTakeEnded)
        StopQuestion(true, true, true);
}

// The base stores the mode first. Staves are reassigned only in state 2 with a list present; in
// other states RestartAnswer does that work once there is a melody to lay out.
void tExRealTime::SetStaffLayoutMode(int mode)
{
    tMeterExercise::SetStaffLayoutMode(mode);
    if (State() != 2 || !AnswerList())
        return;
    AnswerList()->AssignStaves(true);
    if (mode == 2 && Setup())
        AnswerList()->SetClefs(Setup()->GetRangeKind(), 5, -1);
}

bool tExRealTime::GetPlayStyle() const
{
    if (tMeterExercise::GetPlayStyle() || GetPlayFirstTone())
        return true;
    const tMelodyExSetupV6* setup = GetMelodySetup();
    return setup && setup->HasPlayerOption();
}

// Example: score 60 with 3 accepted of 5 scored notes gives the "some notes" text with 3 and 5. A
// score below 95 can still have every scored note accepted, which gets its own text. Without an
// evaluator both counts are 0, so the "no note" text is chosen. A score outside 0..100 leaves the
// text empty, and that empty text is still set.
void tExRealTime::HandInAnswer(int score)
{
    std::string text;
    if (score == 100) {
        text = LangText(kTxtFull);
    } else if (score >= 95 && score <= 99) {
        text = LangText(kTxtNearlyFull);
    } else if (score >= 0 && score <= 94) {
        const tAEPitch* evaluator = GetPitchEvaluator();
        const int accepted = evaluator ? evaluator->AcceptableCount() : 0;
        const int scored = evaluator ? evaluator->ScoredCount() : 0;
        if (accepted <= 0)
            text = LangText(kTxtNoNote);
        else if (accepted >= scored)
            text = LangText(kTxtEveryNote);
        else
            text = SafeFormat(LangText(kTxtSomeNotes), {accepted, scored});
    }
    SetInfoText(text, false);
    tMeterExercise::HandInAnswer(score);
}

// Once RestartAnswer has stored 4 in this option, calls here change nothing until ResetExercise
// puts it back to 2. Before that, 0 is stored as 0, and both 1 and 2 as 2.
void tExRealTime::RefreshQuestion(int value)
{
    if (!AnswerList())
        return;
    std::uint8_t& articulation = AnswerList()->PlayType().Options[2];
    if (articulation != 4)
        articulation = static_cast<std::uint8_t>(value == 1 ? 2 : value);
}

std::unique_ptr<tCXQuestionVoiceList> tExRealTime::CreateAnswerVoiceList() { return std::make_unique<tCXVoiceListPitch>(); }

void tExRealTime::CreateVoices()
{
    if (AnswerList())
        BuildQuestionVoice(*AnswerList());
}

void tExRealTime::BuildQuestionVoice(tCXQuestionVoiceList& list)
{
    list.Key().AccidentalPreference = 3;
    if (StaffLayoutMode() == 1)
        list.System().AddGrandStaff();
    else
        list.System().AddStave(0, false);
    list.Sheet().SetOption(kSheetChordEdit, true);
    list.SetBeatUnit(6);
    auto voice = std::make_unique<tCXStaffVoice>(true, kQuestionVoiceName);
    voice->Name = kQuestionVoiceName;
    // The voice goes on the stave just added, or on the upper one of a grand staff. With a system
    // count of 2 after adding a grand staff the index is 2 - 1 - 1 = 0; with a single stave it is
    // 1 - 1 = 0.
    voice->SetStaffIndex(list.System().Count() - 1 - (StaffLayoutMode() == 1 ? 1 : 0));
    voice->SetLayoutOn(true);
    // The raw pointer is taken before the move because the unique_ptr is empty afterwards, while
    // SetMainVoice still needs the voice. The list owns it from then on.
    tCXStaffVoice* question = voice.get();
    list.Add(std::move(voice));
    list.SetMainVoice(question);
}

void tExRealTime::ConfigureMidiPlayer()
{
    tMeterExercise::ConfigureMidiPlayer();
    if (CXMidiPlayer)
        CXMidiPlayer->SelectProfile(0);
}

void tExRealTime::ApplySetup()
{
    tMeterExercise::ApplySetup();
    if (tCXQuestionVoiceList* list = AnswerList()) {
        list->ClearVoices(nullptr, nullptr);
        list->System().SetStaffKind(3);
        list->TimeSignature().SetPreset(0);
    }
    SetShowPitchCurve(true);
    if (tCXPitchManager* manager = GetPitchManager()) {
        manager->FixedStart = true;
        manager->KeepAudio = true;
    }
    // This comes after the base has applied the setup, since HasRhythm reads the setup and, for
    // some question sources, the sheet. The articulation option is offered only for melodies
    // without rhythm.
    if (HasRhythm()) {
        OptionBits &= static_cast<std::uint16_t>(~(1u << kObArticulation));
    } else {
        if (AnswerList())
            AnswerList()->Sheet().SetShortestNoteValue(0);
        OptionBits |= 1u << kObArticulation;
    }
}

void tExRealTime::ResetExercise(bool clearTimes)
{
    tMeterExercise::ResetExercise(clearTimes);
    SetButtonEnabled(0, true);
    for (int i = 1; i <= 4; ++i)
        SetButtonEnabled(i, false);
    if (tCXPitchManager* manager = GetPitchManager()) {
        manager->SetListening(false);
        manager->SetRecording(false);
    }
    SetAnswered(false);
    LastScore = 100;
    if (tCXQuestionVoiceList* list = AnswerList()) {
        // Besides setting the default, this lifts the 4 left by RestartAnswer, so that
        // RefreshQuestion takes effect again.
        list->PlayType().Options[2] = 2;
        list->PlayType().SetPlayChoice(pcAscending);
        list->PlayType().Options[0] = 0;
    }
}

// The base handler runs first and the event count is read after it. With CueBeats {0, 4, 8, 12},
// beat 8 shows group 31 + 2 = 33. The loop stops at the first match, so one event shows one cue at
// most. When several positions fall on the same beat, the later text replaces the earlier: cue,
// first tone, then count-in.
void tExRealTime::OnPlayerEventAt(std::int32_t time, int value)
{
    (void)time;
    tMeterExercise::OnPlayerEvent(value);
    const int beat = PlayerEventCount;
    for (int g = 0; g < 4; ++g) {
        if (beat == CueBeats[static_cast<std::size_t>(g)]) {
            ShowReferenceCue(31 + g);
            break;
        }
    }
    if (beat == FirstToneBeat && GetPlayFirstTone())
        SetInfoText(LangText(kTxtFirstTone), false);
    if (beat == LastCountInBarBeat)
        SetInfoText(LangText(kTxtCountIn), false);
}

void tExRealTime::RestartAnswer()
{
    tCXVoiceListPitch* list = GetPitchVoiceList();
    if (list)
        (void)GenerateInto(*list);   // a refused melody leaves the voice empty: nothing to sing
    if (list) {
        const int first = FirstSoundingPitch();
        // A refused melody or one of rests alone has no sounding pitch and returns -1, so pitch 60
        // stands in to keep the tonic in a usable octave.
        list->Key().SetTonicAtOrBelow(first >= 0 ? first : 60);
        const tMelodyExSetupV6* setup = GetMelodySetup();
        if (setup && setup->QuestionSource == 1) {
            list->AssignStaves(true);
            if (StaffLayoutMode() == 2)
                list->SetClefs(setup->GetRangeKind(), 5, -1);
            else
                SetStaffLayoutMode(ProgramSettingsRec.Byte(kPsStaffLayoutModes + kMelodyLayoutGroup));
        }
        if (tCXPitchManager* manager = GetPitchManager(); manager && QuestionVoice()) {
            // The low byte is the first argument and the high byte the second: 0x4837 is passed on
            // as 55 and 72. This must follow generation, because the range is taken from the new
            // notes.
            const std::uint16_t range = QuestionVoice()->PitchRangePacked();
            manager->SetPitchRange(static_cast<std::uint8_t>(range & 0xFF), static_cast<std::uint8_t>(range >> 8));
        }
        list->PlayType().Options[2] = 4;
    }
    tMeterExercise::RestartAnswer();
}

void tExRealTime::CheckAnswer()
{
    ClearCues();
    SetAnswered(true);
    ++AnswerStep;
    if (tCXPitchManager* manager = GetPitchManager()) {
        manager->SetRecording(false);
        manager->SetListening(false);
    }
    if (View().QuestionTimeLimitTimer)
        View().QuestionTimeLimitTimer->SetEnabled(false);
}

// The base and the player reset come first, so checking starts with the playback stopped where
// that was asked for. With a limit of 3, the stop at which the play count has reached 3 goes
// straight on to CheckAnswer, which is virtual and so includes a derived type's scoring. A limit
// of 0 turns this off, and a review never triggers it.
void tExRealTime::StopQuestion(bool byUser, bool finished, bool stopPlayer)
{
    tMeterExercise::StopQuestion(byUser, finished, stopPlayer);
    ResetPlayback(stopPlayer);
    if (tCXPitchManager* manager = GetPitchManager())
        manager->StopPlayback();
    if (ReplayLimit() > 0 && PlayCount() >= ReplayLimit() && !ReviewMode)
        CheckAnswer();
}

void tExRealTime::ScheduleCountIn()
{
    tCXVoiceListPitch* list = GetPitchVoiceList();
    if (!CXMidiPlayer || !list)
        return;
    const int firstTone = GetPlayFirstTone() ? FirstSoundingPitch() : -1;
    CXMidiPlayer->SetPlayStyle(GetPlayStyle() ? 1 : 0);
    CXMidiPlayer->SetClicksWritten(ProgramSettingsRec.Byte(kPsPlayLeadIn) != 0);
    const tMelodyExSetupV6* setup = GetMelodySetup();
    // The cadence applies to the count-in alone: it is switched on just before AddCountIn and off
    // again at the end, so that nothing scheduled later picks it up. If only the first tone is
    // wanted, SetCadenceStyle still passes 0, because the setup has no player option.
    SetCadenceStyle((setup && setup->HasPlayerOption()) || GetPlayFirstTone());
    tCountInInfo info;
    CXMidiPlayer->AddCountIn(&list->TimeSignature(), &list->Key(), info, firstTone);
    // Positions 0 to 3 are the cue beats, 4 the first tone and 5 the last bar of the count-in, all
    // on the same scale as PlayerEventCount.
    for (std::size_t g = 0; g < CueBeats.size(); ++g)
        CueBeats[g] = info.positions[g];
    FirstToneBeat = info.positions[4];
    LastCountInBarBeat = info.positions[5];
    SetCadenceStyle(false);
}

// The count restarts at -1, meaning no event yet; the bar tests return false for it. Clearing the
// cues also drops any scheduled beats, so a count-in planned earlier is lost.
void tExRealTime::ResetPlayback(bool stopPlayer)
{
    if (stopPlayer && CXMidiPlayer)
        CXMidiPlayer->Stop();
    ApplyPlayerMode();
    PlayerEventCount = -1;
    CountInLength = -1;
    EndBeat = -1;
    ClearCues();
}

void tExRealTime::SetShowPitchCurve(bool show)
{
    IViewStaff* staff = View().Staff;
    if (!staff)
        return;
    staff->SetShowPitchCurve(show);
    staff->InvalidateLayout(0);
    staff->Repaint();
}

tMelodyExSetupV6* tExRealTime::GetMelodySetup() const { return DataAxs::AsMelodyExSetup(Setup()); }

// Null both when there is no list and when the list is of another type; the casts below behave the
// same way.
tCXVoiceListPitch* tExRealTime::GetPitchVoiceList() const { return dynamic_cast<tCXVoiceListPitch*>(AnswerList()); }

tCXPitchManager* tExRealTime::GetPitchManager() const { return dynamic_cast<tCXPitchManager*>(AnswerManager()); }

tVGMelody* tExRealTime::GetMelodyGenerator() const { return dynamic_cast<tVGMelody*>(Generator()); }

tAEPitch* tExRealTime::GetPitchEvaluator() const { return dynamic_cast<tAEPitch*>(Evaluator()); }

tCXStaffVoice* tExRealTime::QuestionVoice() const { return AnswerList() ? AnswerList()->MainVoice() : nullptr; }

// For question source 1 the setup's rhythm byte decides; for other sources it is whether the sheet
// shows a time signature. No setup counts as no rhythm.
bool tExRealTime::HasRhythm() const
{
    const tMelodyExSetupV6* setup = GetMelodySetup();
    if (!setup)
        return false;
    if (setup->QuestionSource == 1)
        return setup->Record[kMeRhythms] != 0;
    return AnswerList() && AnswerList()->Sheet().GetOption(kSheetTimeSignature);
}

void tExRealTime::SetCadenceStyle(bool on)
{
    if (!CXMidiPlayer)
        return;
    const tMelodyExSetupV6* setup = GetMelodySetup();
    // The conditional covers the whole && chain, so the player option value is read only when on
    // is true and the setup exists and has the option; otherwise 0 is sent.
    CXMidiPlayer->SetCadenceStyle(on && setup && setup->HasPlayerOption() ? setup->GetPlayerOptionValue() : 0);
}

void tExRealTime::ShowReferenceCue(int group)
{
    if (AnswerList())
        AnswerList()->Key().SelectReferenceTones(group);
    RepaintManager();
    SetInfoText(LangText(kTxtReferenceCue), false);
}

std::string tExRealTime::VoiceLabel() const
{
    if (HasSeveralVoices() && QuestionVoice()) {
        std::string name;
        QuestionVoice()->GetVoiceName(name);
        if (!name.empty())
            return SafeFormat(LangText(kTxtNamedVoice), {name});
    }
    return LangText(kTxtDefaultVoice);
}

std::string tExRealTime::PartPrompt() const { return SafeFormat(LangText(kTxtPartPrompt), {VoiceLabel()}); }

std::string tExRealTime::StartPrompt() const { return SafeFormat(LangText(kTxtStartPrompt), {PartPrompt()}); }

std::string tExRealTime::CountInText(const std::string& value) const
{
    return HasRhythm() ? value : SafeFormat(LangText(kTxtCountInPrompt), {value});
}

// Example in four-beat bars with CountInLength 4, BarCount 2 and AnswerBar starting at -1: event 4
// makes the bar 0 and the note index 1, event 8 makes them 1 and 2, and event 12 reaches bar 2,
// which stops the question. Events before 4 belong to the count-in and leave the bar alone.
void tExRealTime::AdvanceReviewBar()
{
    if (PlayerEventCount >= CountInLength) {
        ++AnswerBar;
        SetCurrentNoteIndex(AnswerBar + 1);
    }
    if (AnswerBar >= BarCount)
        StopQuestion(false, true, true);
}

bool tExRealTime::AtFirstBeatOfBar() const
{
    return AnswerList() && PlayerEventCount >= 0 && AnswerList()->TimeSignature().IsFirstBeatOfBar(PlayerEventCount);
}

bool tExRealTime::AtLastBeatOfBar() const
{
    return AnswerList() && PlayerEventCount >= 0 && AnswerList()->TimeSignature().IsLastBeatOfBar(PlayerEventCount);
}

// The fallback keeps the result positive even without a list or with an unusable meter, as
// BeatsScheduled uses it as the unit of length.
int tExRealTime::BeatTicks() const
{
    const int ticks = AnswerList() ? AnswerList()->TimeSignature().BeatTicks() : -1;
    return ticks > 0 ? ticks : 840;
}

int tExRealTime::BeatsScheduled() const { return CXMidiPlayer ? CXMidiPlayer->GetLengthInUnits(BeatTicks()) : 0; }

bool tExRealTime::FirstNoteIsRest() const
{
    const tCXStaffVoice* voice = QuestionVoice();
    return voice && voice->Count() > 0 && voice->Item(0)->Rest;
}

int tExRealTime::LeadingRestBars() const
{
    const tCXVoiceListPitch* list = GetPitchVoiceList();
    return list ? list->LeadingRestBars() : 0;
}

// Rests and notes with a negative pitch are skipped, so a melody opening with a rest still yields
// a tone for the count-in and the tonic.
int tExRealTime::FirstSoundingPitch() const
{
    const tCXStaffVoice* voice = QuestionVoice();
    if (!voice)
        return -1;
    for (int i = 0; i < voice->Count(); ++i)
        if (!voice->Item(i)->Rest && voice->Item(i)->GetPitch() >= 0)
            return voice->Item(i)->GetPitch();
    return -1;
}

void tExRealTime::NeutralQuestionColours()
{
    if (tCXStaffVoice* voice = QuestionVoice())
        for (int i = 0; i < voice->Count(); ++i)
            voice->Item(i)->ColourIndex = 7;
}

// False also covers a missing main voice or generator, so a caller can't tell these from a
// refusal.
bool tExRealTime::GenerateInto(tCXVoiceListPitch& list)
{
    tCXStaffVoice* voice = list.MainVoice();
    if (!voice || !Generator())
        return false;
    return Generator()->Generate(*voice, list);
}

void tExRealTime::SetPlayerTempo()
{
    if (CXMidiPlayer && AnswerList())
        CXMidiPlayer->SetTempo(GetQuestionTempo(), AnswerList()->TimeSignature().Preset());
}

void tExRealTime::AddEndBar()
{
    if (!CXMidiPlayer || !AnswerList())
        return;
    // Clicks are forced on so that the end bar is written even when playing with the metronome is
    // switched off; the last line then returns to the user's switch for what follows.
    CXMidiPlayer->SetClicksWritten(true);
    CXMidiPlayer->AddMetronomeBars(1, &AnswerList()->TimeSignature(), true, true);
    CXMidiPlayer->SetClicksWritten(ProgramSettingsRec.Byte(kPsPlayWithMetronome) != 0);
}

void tExRealTime::ClearCues()
{
    if (AnswerList())
        AnswerList()->Key().SelectReferenceTones(kCueNone);
    RepaintManager();
    EndBeat = -1;
    // No counted event has the number -1, so these positions stay silent until the next count-in
    // fills them.
    CueBeats = {-1, -1, -1, -1};
    FirstToneBeat = -1;
    LastCountInBarBeat = -1;
}

void tExRealTime::RepaintManager()
{
    if (tCXPitchManager* manager = GetPitchManager())
        manager->RequestRepaint();
}

bool tExRealTime::AutoShowSolution() const { return ProgramSettingsRec.Byte(kPsAutoShowSolution) != 0; }
