/*
 * Carries a dictated melody from setup to score. ChooseQuestion has the generator fill the
 * question voice, then derives RhythmQuestion from the list's time signature; that flag picks the
 * input mask, the metronome menus and whether rhythms are scored apart from pitches. PreparePlayer
 * reads the metronome entry's visibility back as its test for rhythm, so it depends on
 * ChooseQuestion having run for the current melody. EvaluateAnswer sets LastAnswerRight, which
 * ShowEditStaff consults before it adds a stave for the solution. Questions from the database keep
 * their own stave layout, so the stave overrides branch on FromDatabase.
 */
#include "exercises/melodicdict.h"

#include <algorithm>

#include "audio/midiplayer.h"
#include "core/programsettings.h"
#include "setups/exsetups.h"
#include "exercises/evaluators.h"
#include "exercises/exwinstate.h"
#include "exercises/kernel.h"
#include "exercises/settingsbytes.h"
#include "exercises/view.h"
#include "instruments/editmanager.h"
#include "instruments/solfege.h"
#include "music/chordvoices.h"
#include "music/editvoice.h"
#include "music/voicelists.h"
#include "platform/format.h"
#include "platform/langtexts.h"

namespace {

constexpr int kTxtInstruction = 1811;
constexpr int kTxtAllRight = 230;
constexpr int kTxtPitchesAndRhythms = 238;
constexpr int kTxtPitches = 1810;
constexpr int kFreeTimeSignature = 15;
constexpr std::uint8_t kMaskWithRhythm = 254;
constexpr std::uint8_t kMaskWithoutRhythm = 129;
constexpr std::uint8_t kAsWritten = 4;
constexpr int kSpellByMode = 3;
constexpr int kHintFlag = 5;
constexpr int kSolutionMarginPct = 410;

// On: an insertion cursor at the start. Off: no cursor (it stands at the
// end) and the voice kept sorted by pitch.
void SetCursorMode(tCXEditVoice& voice, bool on)
{
    // Switching on leaves the sort flag as it is, so a caller that needs notes in time order, such
    // as CreateVoices, must clear it itself.
    if (on) {
        (void)voice.SetCursor(0, true);
        return;
    }
    voice.SetSorted(true);
    (void)voice.SetCursor(voice.Count(), true);
}

void SetOptionBit(std::uint16_t& bits, int bit, bool on)
{
    if (on)
        bits = static_cast<std::uint16_t>(bits | (1u << bit));
    else
        bits = static_cast<std::uint16_t>(bits & ~(1u << bit));
}

}  // namespace

tExMelodicDict::tExMelodicDict()
{
    // These are only the starting values: ApplySetup and ChooseQuestion set the metronome bit
    // again, first from the setup and then from the melody actually made.
    AnswerManagerKind = 2;
    SetOptionBit(OptionBits, kObMetronome, true);
    SetOptionBit(OptionBits, kObItemsNamed, false);
    SetOptionBit(OptionBits, kObSustained, false);
    SetStaffLayoutMode(0);
    UserValueIndex = 5;
    InstructionTextId = kTxtInstruction;
}

tExMelodicDict::~tExMelodicDict() { ClearQuestionVoices(); }

std::unique_ptr<tBasicVoiceGenerator> tExMelodicDict::CreateQuestionGenerator() { return std::make_unique<tVGMelody>(); }

tMelodyExSetupV6* tExMelodicDict::GetMelodySetup() const { return DataAxs::AsMelodyExSetup(Setup()); }

bool tExMelodicDict::FromDatabase() const
{
    // Without a melody setup the answer is false, so the stave overrides then go through to the
    // base class.
    const tMelodyExSetupV6* setup = GetMelodySetup();
    return setup && setup->QuestionSource == 0;
}

void tExMelodicDict::ClearQuestionVoices()
{
    if (tCXVoiceListEdit* list = EditList())
        list->ClearVoices(ResultVoice(), nullptr);
}

void tExMelodicDict::CreateVoices()
{
    tExTonesID::CreateVoices();
    tCXVoiceListEdit* list = EditList();
    if (!list)
        return;
    list->Key().AccidentalPreference = kSpellByMode;
    if (tCXEditVoice* edit = EditVoice()) {
        // The order of a melody is its order in time, so sorting by pitch must be off before notes
        // are entered at the cursor.
        edit->SetSorted(false);
        SetCursorMode(*edit, true);
        edit->ChordGrouping = false;
    }
    if (QuestionVoice())
        QuestionVoice()->ChordGrouping = false;
    list->SetPlayType(pcHarmonic);
    list->SetVoicesDisplayFlag(true);
}

void tExMelodicDict::ApplySetup()
{
    ExerciseBase::UpdateMelodyDatabaseFlag(ExerciseNumber, Setup());
    // While the answer list's option 2 holds kAsWritten, SetNoteArticulation returns without
    // passing a value on.
    SetOptionBit(OptionBits, kObArticulation, false);
    if (AnswerList())
        AnswerList()->PlayType().Options[2] = kAsWritten;
    tExTonesID::ApplySetup();
    if (tCXVoiceListEdit* list = EditList()) {
        list->System().SetStaffKind(StaffLayoutMode());
        ClearQuestionVoices();
        const tMelodyExSetupV6* setup = GetMelodySetup();
        // A provisional value from the setup: on when rhythms are asked for or the melody comes
        // from the database. ChooseQuestion replaces it once the time signature of the real
        // question is known.
        SetOptionBit(OptionBits, kObMetronome, setup && (setup->Record[kMeRhythms] != 0 || FromDatabase()));
        list->PlayType().SetPlayChoice(pcAscending);
        list->PlayType().Options[0] = 0;
    }
    if (Setup()) {
        tRootKeyBlock block{};
        Setup()->GetInputSettings(block);
        ApplyInputSettings(block);
    }
}

void tExMelodicDict::ResetExercise(bool full)
{
    tExTonesID::ResetExercise(full);
    if (tCXVoiceListEdit* list = EditList()) {
        // Set after the base class reset, with the same two values as in ApplySetup, so that the
        // reset cannot leave another play choice behind.
        list->PlayType().SetPlayChoice(pcAscending);
        list->PlayType().Options[0] = 0;
    }
}

void tExMelodicDict::SetNoteArticulation(int value)
{
    if (AnswerList() && AnswerList()->PlayType().Options[2] == kAsWritten)
        return;
    // A value of 1 reaches the base class as 2; other values pass unchanged.
    tExTonesID::SetNoteArticulation(value == 1 ? 2 : value);
}

bool tExMelodicDict::ChooseQuestion()
{
    tCXVoiceListEdit* list = EditList();
    if (!list || !QuestionVoice() || !Generator())
        return false;
    // Staves and old voices are reset before generating because the generator writes into this
    // same list. If Generate then fails, the old voices are already cleared, while RhythmQuestion,
    // the input mask and the menus still hold the values of the previous question.
    list->System().SetStaffKind(StaffLayoutMode());
    ClearQuestionVoices();
    if (FromDatabase())
        list->SetVoicesStaffFlag(false);
    list->SetBeatUnit(5);
    // A melody without pitches cannot be answered: it is not posed.
    if (!Generator()->Generate(*QuestionVoice(), *list))
        return false;
    for (tCXStaffVoice* voice : *list)
        if (dynamic_cast<tChordProgVoice*>(voice))
            ChordCount = -6;
    // Preset 0 and the free time signature both mean a melody without rhythm. Everything below
    // follows this flag, so it must be read after Generate, which may change the list's time
    // signature.
    const int preset = list->TimeSignature().Preset();
    RhythmQuestion = preset != 0 && preset != kFreeTimeSignature;
    if (tCXEditVoice* edit = EditVoice())
        edit->SetInputMask(RhythmQuestion ? kMaskWithRhythm : kMaskWithoutRhythm);
    // Without rhythm the sheet gets 0 in place of the shortest note value found in the question.
    list->Sheet().SetShortestNoteValue(RhythmQuestion ? QuestionVoice()->LowestNoteValue() : 0);
    SetOptionBit(OptionBits, kObMetronome, RhythmQuestion);
    if (tCXEditVoiceManager* manager = EditManager())
        manager->ResetNoteInput(0);
    if (m_menus.Menub_PlayWithmetronome)
        m_menus.Menub_PlayWithmetronome->SetVisible(RhythmQuestion);
    if (m_menus.Menub_PlayLeadIn)
        m_menus.Menub_PlayLeadIn->SetVisible(RhythmQuestion);
    // The metronome shows only if the melody has rhythm, the menu action was handed over and the
    // user has it checked. Without that action it is hidden.
    if (TalKernel)
        TalKernel->SetMetronomeVisible(RhythmQuestion && m_menus.Action_MetronomeVisible
                                       && m_menus.Action_MetronomeVisible->Checked());
    return true;
}

bool tExMelodicDict::MetronomeMenuVisible() const
{
    return m_menus.Menub_PlayWithmetronome && m_menus.Menub_PlayWithmetronome->Visible();
}

void tExMelodicDict::PreparePlayer(int reason, bool beforeCountIn)
{
    // Only the playback reasons that involve the question are set up here; the answer and the
    // reasons beyond the count-in belong to the base class.
    if (reason == kPlayAnswer || reason > kPlayCountIn) {
        tExTonesID::PreparePlayer(reason, beforeCountIn);
        return;
    }
    tCXMidiPlayer* player = CXMidiPlayer;
    if (!player)
        return;
    const bool m = MetronomeMenuVisible();
    const bool leadIn = ProgramSettingsRec.Byte(kPsPlayLeadIn) != 0;
    const bool withMetronome = ProgramSettingsRec.Byte(kPsPlayWithMetronome) != 0;
    // The same player is prepared separately for the count-in and for the melody, and each has its
    // own setting. With lead-in on and metronome off, clicks are written for the call with
    // beforeCountIn true and not for the other. Without a visible metronome entry neither call
    // writes any.
    player->SetClicksWritten(m && (beforeCountIn ? leadIn : withMetronome));
    player->SetPlayStyle(m && leadIn ? 1 : 0);
    player->SetClicksAudible(ProgramSettingsRec.Byte(kPsMetronomeAudible) != 0);
}

void tExMelodicDict::UpdateWideRangeOption()
{
    tCXVoiceListEdit* list = EditList();
    // The option is on when the melody goes below the tonic pitch: with the tonic at 60 and a
    // lowest tone of 55 it is set, with a lowest tone of 60 it is not. It is set before the base
    // class does its own update.
    if (list && QuestionVoice())
        list->SetOptionBit(kListOptionLowerRange, list->Key().GetTonicPitch() > QuestionVoice()->LowestPitch());
    tExTonesID::UpdateWideRangeOption();
}

void tExMelodicDict::UpdateActiveVoice()
{
    tExTonesID::UpdateActiveVoice();
    tCXVoiceListEdit* list = EditList();
    if (!list)
        return;
    // Two passes are needed: in a single one, a harmony voice standing later in the list than its
    // chord voice would be set back to 1.
    for (tCXStaffVoice* voice : *list)
        voice->Kind = 1;
    for (tCXStaffVoice* voice : *list)
        if (auto* chords = dynamic_cast<tChordProgVoice*>(voice); chords && chords->HarmonyVoice())
            chords->HarmonyVoice()->Kind = 0;
    // The question stays at kind 0 until it is answered; a call after the answer leaves it at 1
    // like the other voices.
    if (!Answered() && QuestionVoice())
        QuestionVoice()->Kind = 0;
}

void tExMelodicDict::AddEditStaff()
{
    // A database question leaves before the base class changes any stave; RemoveEditStaff and
    // ApplyStaffSettings hold back in the same way, so the three must stay in step.
    if (FromDatabase())
        return;
    tExTonesID::AddEditStaff();
    if (AnswerList() && AnswerList()->System().Count() > 0)
        AnswerList()->System().Item(0)->SetBaseBottomMarginPct(kSolutionMarginPct);
}

void tExMelodicDict::RemoveEditStaff()
{
    if (!FromDatabase())
        tExTonesID::RemoveEditStaff();
}

void tExMelodicDict::ApplyStaffSettings()
{
    if (!FromDatabase())
        tExTonesID::ApplyStaffSettings();
}

void tExMelodicDict::PlaceSolutionStaff()
{
    tCXVoiceListEdit* list = EditList();
    tCXStaffVoice* question = QuestionVoice();
    tCXEditVoice* edit = EditVoice();
    if (!list || !question || !edit)
        return;
    tSystem& system = list->System();
    const int answer = edit->StaffIndex();
    const tStave* answerStave = system.GetStave(answer);
    const std::uint8_t clef = answerStave ? answerStave->Clef : kClefTreble;
    const bool grand = answerStave && answerStave->Braced;
    if (FromDatabase()) {
        // A braced pair must not be split. With the answer on stave 1 as the upper half, the new
        // stave takes index 1 and the visible voices from there on move down, the answer to 2. If
        // the answer stave has clef 1 or no brace, the new stave goes to index 2 and the answer
        // stays.
        const int target = grand && clef != 1 ? answer : answer + 1;
        system.InsertStave(target, clef, false);
        for (tCXStaffVoice* voice : *list)
            if (voice != question && voice != ResultVoice() && voice->Visible() && voice->StaffIndex() >= target)
                voice->SetStaffIndex(voice->StaffIndex() + 1);
        question->SetStaffIndex(target);
        question->SetVisible(true);
    } else if (grand) {
        // The pair occupies answer and answer + 1, so the question starts on the stave after it.
        question->SetStaffIndex(answer + 2);
        system.AddGrandStaff();
    } else {
        question->SetStaffIndex(answer + 1);
        system.InsertStave(answer + 1, clef, false);
    }
}

void tExMelodicDict::ShowEditStaff(bool show)
{
    // Only when showing: hiding before the next question must not add a stave.
    if (show && QuestionVoice() && QuestionVoice()->Visible() != show && !LastAnswerRight)
        PlaceSolutionStaff();
    tExTonesID::ShowEditStaff(show);
}

void tExMelodicDict::SetShowSolution(bool intro)
{
    // The introduction list makes voices of its own; the main list's come back after it.
    if (intro && AnswerList() != IntroList()) {
        AsideVoice = ResultVoice();
        m_mainEdit = EditVoice();
        m_mainQuestion = QuestionVoice();
    }
    tExTonesID::SetShowSolution(intro);
    // AsideVoice doubles as the sign that voices were put aside; clearing it keeps a later call
    // from adopting them again.
    if (!intro && AsideVoice) {
        AdoptVoices(m_mainEdit, m_mainQuestion, AsideVoice);
        AsideVoice = nullptr;
    }
    if (intro && EditVoice())
        SetCursorMode(*EditVoice(), false);
}

void tExMelodicDict::EvaluateAnswer()
{
    tCXEditVoice* answer = EditVoice();
    tCXStaffVoice* question = QuestionVoice();
    if (!answer || !question)
        return;
    tAEMelody evaluator(NoteIdentificationMode);
    evaluator.SetOwner(reinterpret_cast<std::intptr_t>(GetMelodySetup()));
    int p = evaluator.Evaluate(*answer, *question);
    // Without rhythm the pitch count stands in for the rhythm count, so the score and the
    // all-right test below need no separate case.
    int r = RhythmQuestion ? evaluator.RhythmCount() : p;
    int given = 0;
    for (tCXNoteEx* note : *answer)
        if (note->Relation == qrPreselected && !note->GetFlag(kHintFlag)) {
            note->ColourIndex = 7;
            ++given;
        }
    if (ShowFirstTone && given == 0)
        given = 1;
    int n = question->Count();
    if (given > 0) {
        n -= std::min(given, n);
        p -= std::min(given, n);
        r -= std::min(given, n);
    }
    // Pitches and rhythms weigh the same, and the division rounds down: with n = 7, p = 6 and r =
    // 5 the score is 1100 / 14 = 78. When n is 0 the score is 0, which also avoids dividing by
    // zero.
    LastScore = n > 0 ? std::max(0, (p + r) * 100 / (2 * n)) : 0;
    LastAnswerRight = p == n && r == n;
    if (LastAnswerRight) {
        ResultText = LangText(kTxtAllRight);
    } else {
        if (ShowFirstTone && question->Count() > 0 && answer->Count() > 0)
            answer->Item(0)->ColourIndex = 7;
        // The counts can fall below zero after the subtraction above, so the text shows at least
        // 0.
        ResultText = RhythmQuestion ? Fmt::SafeFormat(LangText(kTxtPitchesAndRhythms), {std::max(p, 0), n, std::max(r, 0)})
                                    : Fmt::SafeFormat(LangText(kTxtPitches), {std::max(p, 0), n});
    }
    SetInfoText(ResultText, false);
}
