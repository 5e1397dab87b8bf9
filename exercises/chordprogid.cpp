/*
 * Runs an exercise in which a chord progression is answered with a root and a quality for each
 * chord. CreateVoices makes an answer voice and a question voice, each with a harmony voice for
 * the chords that sound, and the voice list owns them while the exercise keeps plain pointers.
 * RefreshAnswerStaff lays out one empty place per question chord, and EvaluateAnswer compares the
 * two voices place by place. ShowEditStaff then shows the answer as chords and, if it was wrong,
 * the question on a staff below.
 */
#include "exercises/chordprogid.h"

#include <algorithm>

#include "audio/midiplayer.h"
#include "audio/playerevents.h"
#include "setups/exsetups.h"
#include "exercises/view.h"
#include "instruments/solfege.h"
#include "music/answeroptions.h"
#include "music/chordvoices.h"
#include "music/keys.h"
#include "music/sheetlayout.h"
#include "music/sheetoptions.h"
#include "music/tonedata.h"
#include "music/voicelists.h"
#include "platform/format.h"
#include "platform/langtexts.h"

namespace {

constexpr int kTxtAllRootsRight = 221;
constexpr int kTxtRootsOf = 222;
constexpr int kTxtAllQualitiesRight = 223;
constexpr int kTxtQualitiesOf = 224;
constexpr int kTxtCorrect = 230;
constexpr int kTxtWrongFormat = 234;
constexpr int kTxtInstruction = 2011;
constexpr int kChVariantMode = 21;
constexpr int kChProgressionVoicing = 22;
// This and the next are bit numbers and not masks: ApplyVoicing shifts the option word right by
// them.
constexpr int kVoicingAddBassBit = 1;
constexpr int kVoicingOmitFifthBit = 3;
constexpr int kChordTicks = 840;
constexpr int kQuarterNoteValue = 4;
constexpr int kNoteFlagPlaceholder = 5;
constexpr int kTxtYourAnswer = 1815;
constexpr int kTxtTheQuestion = 1816;
// Staves 0 and 1 belong to the answer, so the solution begins at index 2.
constexpr int kSolutionStaff = 2;   // the grand staff below the answer's

// The remainder of a negative number is negative in C++, so 12 is added before the second one: -1
// becomes 11 and not -1.
int Mod12(int value) { return ((value % 12) + 12) % 12; }

// A new chord-progression voice and its harmony voice go into the list.
tChordProgVoice* AddChordVoice(tCXVoiceListEdit& list, const std::string& name)
{
    auto voice = std::make_unique<tChordProgVoice>(0, name);
    // Taken before the move, since the unique_ptr is empty afterwards; the object itself stays
    // where it is, owned by the list.
    tChordProgVoice* added = voice.get();
    list.Add(std::move(voice));
    // The harmony voice gives up its ownership to the list too, while the chord voice can still
    // reach it through HarmonyVoice().
    list.Add(std::unique_ptr<tCXStaffVoice>(added->ReleaseHarmonyVoice()));
    return added;
}

}  // namespace

// --- scoring rules ---

void ChordProg::CountRightChords(const std::vector<tChord>& question, const std::vector<tChord>& answer, int& roots,
                                 int& qualities)
{
    roots = 0;
    qualities = 0;
    // Places beyond the shorter of the two voices count as not right, so a short answer cannot
    // reach the full number.
    const std::size_t n = std::min(question.size(), answer.size());
    for (std::size_t i = 0; i < n; ++i) {
        // A negative root is a place not filled in. Octaves are ignored: 48 and 60 are the same
        // root.
        if (answer[i].Root >= 0 && question[i].Root >= 0 && Mod12(answer[i].Root) == Mod12(question[i].Root))
            ++roots;
        if (answer[i].Quality == question[i].Quality)
            ++qualities;
    }
}

int ChordProg::PartialScore(int roots, int qualities, int n, bool hint)
{
    // With the hint the first chord was given away, so its root and quality leave both the points
    // and the total. For 4 chords, 3 roots and 2 qualities that is (5 - 2) * 100 / 6 = 50, against
    // 5 * 100 / 8 = 62 without it.
    const int given = hint ? 1 : 0;
    const int counted = n - given;
    // A single chord that was given as a hint leaves nothing to score, and the division below
    // would be by zero.
    if (counted <= 0)
        return 0;
    // With the hint, fewer than two right parts would give a negative score, hence the floor at 0.
    return std::max(0, (roots + qualities - 2 * given) * 100 / (2 * counted));
}

// --- tExChordProgID ---

tExChordProgID::tExChordProgID()
{
    AnswerManagerKind = 3;   // chord progression
    OptionBits |= 1u << kObOptionList;
    UserValueIndex = 3;
    InstructionTextId = kTxtInstruction;
}

tCXChordProgVoiceList* tExChordProgID::ProgressionList() const
{
    // Null when there is no answer list or it is of another type, so callers test the result.
    return dynamic_cast<tCXChordProgVoiceList*>(AnswerList());
}

std::unique_ptr<tCXQuestionVoiceList> tExChordProgID::CreateAnswerVoiceList()
{
    return std::make_unique<tCXChordProgVoiceList>(true, HasOption(kObOptionList));
}

void tExChordProgID::CreateVoices()
{
    tCXChordProgVoiceList* list = ProgressionList();
    if (!list)
        return;
    if (StaffLayoutMode() == 1)
        list->System().AddGrandStaff();
    else
        list->System().AddStave(kClefTreble, false);
    list->Sheet().SetOption(kSheetChordEdit, true);
    list->Sheet().SetOption(kSheetTimeSignature, false);
    list->Sheet().SetStartGapPct(500);
    list->Sheet().SetStartGap2Pct(200);
    list->Sheet().SetShortestNoteValue(0);
    m_answer = AddChordVoice(*list, "User input");
    // The places put into the answer by the program are not steps for the user to undo.
    m_answer->SetUndoEnabled(false);
    (void)list->SetCurrentVoice(m_answer);
    m_question = AddChordVoice(*list, "Question");
    list->SetMainVoice(m_question);
    AdoptVoices(m_answer, m_question, nullptr);
    list->SetOptionBit(kListOptionStyleSix, true);
    list->TimeSignature().SetPreset(4);
    // The family's own step comes last, when both voices are in the list and have been adopted.
    tInstrumentExercise::CreateVoices();
}

void tExChordProgID::SetStaffLayoutMode(int mode)
{
    (void)mode;
    // The requested mode is dropped. Mode 1 is the one for which CreateVoices adds a grand staff.
    tInstrumentExercise::SetStaffLayoutMode(1);
}

void tExChordProgID::ApplySetup()
{
    DefinitionList = ToneData() ? ToneData()->GetList(kToneKindProgression) : nullptr;
    tChordExSetupV6* setup = ChordSetup();
    // Written into the setup before the family's ApplySetup, so that the step below already works
    // with 0.
    if (setup)
        setup->Record[kChVariantMode] = 0;
    tExMultipleChoice::ApplySetup();
    // After the family's mask: the answer takes chord symbols only.
    if (m_answer)
        m_answer->SetInputMask(1);
    RootChoiceMode = 4;
    std::uint32_t qualities = 0;
    bool belowTonic = false;
    // Gathers from the selected progressions which chord qualities occur and whether a chord lies
    // below the tonic. Only the first variant is read, so an item without variants is passed over.
    for (std::uint8_t id : SelectedItems) {
        const tToneIdItem& item = Items[id];
        if (item.Variants.empty())
            continue;
        const tChordItem& chords = item.Variants[0];
        for (int i = 0; i < chords.count; ++i) {
            const tToneItem& chord = chords.tones[static_cast<std::size_t>(i)];
            // Codes above 20 set no bit, which also keeps the shift inside 32 bits. Codes 0 and 4
            // together give the mask 17.
            if (chord.code3 <= 20)
                qualities |= 1u << chord.code3;
            belowTonic = belowTonic || chord.pitch < 0;
        }
    }
    if (tCXChordProgVoiceList* list = ProgressionList()) {
        list->ChordOptionMask = qualities;
        // One chord with a negative pitch in the selection is enough to turn the lower range on
        // for the whole list.
        list->SetOptionBit(kListOptionLowerRange, belowTonic);
    }
    if (setup)
        ApplyVoicing(*setup);
}

void tExChordProgID::ApplyVoicing(const tChordExSetupV6& setup)
{
    const std::uint32_t flags = RecordLongword(setup.Record.data(), kChOptionsC);
    // Both voices take the same settings, so that an answer is voiced like its question. Either
    // may still be null if no voices have been created.
    for (tChordProgVoice* voice : {m_answer, m_question}) {
        if (!voice)
            continue;
        // An option word of 10 has bits 1 and 3 set and turns on both the added bass and the
        // omitted fifth.
        voice->AddBass = (flags >> kVoicingAddBassBit) & 1u;
        voice->OmitFifth = (flags >> kVoicingOmitFifthBit) & 1u;
        voice->VoicingMode = setup.Record[kChProgressionVoicing];
    }
}

void tExChordProgID::GroupChoicesBySize()
{
    // No sizes are compared here: the choices are simply set out in rows, provided the list has
    // answer options.
    if (tCXVoiceListEdit* list = EditList(); list && list->AnswerOptions())
        list->AnswerOptions()->LayoutMode = kOptionLayoutRows;
}

bool tExChordProgID::ChooseQuestion()
{
    if (!tExMultipleChoice::ChooseQuestion())
        return false;
    // The answer area is laid out again for the new question, but only while this exercise is on
    // show and the main form exists.
    if (IViewCommonForm* form = ExerciseViews::MainView().TalMainCommon; form && IsShown())
        form->LayoutAnswerArea();
    return true;
}

void tExChordProgID::BuildToneVoice(tCXVoice& voice, int item, bool reversed, int degree, int root, int variant)
{
    // The family creates the notes; the loop below adds to each one its chord's quality and type.
    tExMultipleChoice::BuildToneVoice(voice, item, reversed, degree, root, variant);
    const tToneIdItem& entry = Items[static_cast<std::size_t>(item)];
    if (entry.Variants.empty())
        return;
    // A variant past the end falls back to the last one: 3 with two variants reads index 1. The
    // empty case has to be left before this, as the upper limit would be -1.
    const tChordItem& chords = entry.Variants[static_cast<std::size_t>(std::clamp(variant, 0, static_cast<int>(entry.Variants.size()) - 1))];
    // The fourth byte names the chord's quality, the third its chord type.
    for (int i = 0; i < voice.Count() && i < chords.count; ++i) {
        // Reversed, the chords are read from the end, so that note 0 of four takes chord 3 and the
        // qualities stay with their notes.
        const tToneItem& chord = chords.tones[static_cast<std::size_t>(reversed ? chords.count - 1 - i : i)];
        tCXNoteEx* note = voice.Item(i);
        // A code outside the known qualities becomes cqNone and is not cast to an enum value that
        // does not exist.
        note->ChordQuality = chord.code3 < kChordQualityCount ? static_cast<tChordQuality>(chord.code3) : cqNone;
        note->ChordTypeIndex = chord.code2;
    }
}

void tExChordProgID::BuildOptions(tCXMultiChoiceOption& option, tCXVoice& voice, int item)
{
    (void)option;
    // Without a current item there is no root to build on, so the choices are written from 60.
    const int root = CurrentItem != 0 ? static_cast<int>(CurrentRoot) : 60;
    BuildToneVoice(voice, item, false, 0, root, 0);
}

void tExChordProgID::PrepareAnswerStaff(tCXQuestionVoiceList& list, int index)
{
    tExMultipleChoice::PrepareAnswerStaff(list, index);
    // The split comes after the family has prepared the staff, and needs a first stave to work on.
    if (list.System().Count() > 0)
        list.System().SplitToGrandStaff(0);
}

void tExChordProgID::RefreshAnswerStaff()
{
    tExMultipleChoice::RefreshAnswerStaff();
    if (!m_answer || !m_question)
        return;
    // The layout stays off while the places are added and is worked out once when it is turned on
    // again.
    m_answer->SetLayoutOn(false);
    for (int i = 0; i < m_question->Count(); ++i) {
        // Pitch -1 marks a place with no answer yet; CountRightChords and IsAnswerComplete both
        // read a negative root that way.
        auto place = std::make_unique<tCXNoteEx>(-1, atNoAccidental, -1, 7);
        place->SetNoteValue(kQuarterNoteValue, 0, false);
        place->SetDurationTicks(kChordTicks);
        place->ChordQuality = cqNone;
        place->SetFlag(kNoteFlagPlaceholder, true);
        m_answer->AddNote(std::move(place));
    }
    const tCXHarmonyVoice* harmony = m_question->HarmonyVoice();
    // Taken from the last note of the question's harmony voice, or 0 when that voice is missing or
    // empty.
    m_answer->ReferencePitch = harmony && harmony->Count() > 0 ? harmony->Item(harmony->Count() - 1)->GetPitch() : 0;
    m_answer->SetLayoutOn(true);
    (void)m_answer->SetCursor(0, false);
}

void tExChordProgID::UpdateActiveVoice()
{
    tCXVoiceListEdit* list = EditList();
    if (!list)
        return;
    // Three passes, the later ones overriding the earlier: first 1 for the whole list, then 0 for
    // the harmony voices, then 0 for the question until it has been answered.
    for (int i = 0; i < list->Count(); ++i)
        list->Item(i)->Kind = 1;
    for (int i = 0; i < list->Count(); ++i)
        if (auto* chords = dynamic_cast<tChordProgVoice*>(list->Item(i)); chords && chords->HarmonyVoice())
            chords->HarmonyVoice()->Kind = 0;
    if (!Answered() && m_question)
        m_question->Kind = 0;
}

std::vector<ChordProg::tChord> tExChordProgID::Chords(const tCXVoice* voice) const
{
    // A missing voice gives an empty list, which the counting then treats as nothing right.
    std::vector<ChordProg::tChord> chords;
    if (voice)
        for (int i = 0; i < voice->Count(); ++i) {
            const tCXNoteEx* note = voice->Item(i);
            chords.push_back({note->GetPitch(), static_cast<int>(note->GetChordQuality())});
        }
    return chords;
}

void tExChordProgID::CountRightChords(int& roots, int& qualities) const
{
    ChordProg::CountRightChords(Chords(m_question), Chords(m_answer), roots, qualities);
}

void tExChordProgID::ScheduleVoices(int reason)
{
    tCXVoiceListEdit* list = EditList();
    if (!list || !CXMidiPlayer || !m_answer || !m_question)
        return;
    // The chord symbols' own notes are their roots written as one group:
    // sounded, they held the progression's roots together under its chords
    // (the tonic under V as a pedal). The chords are the harmony voices.
    const tCXStaffVoice* silent = reason == kPlayAnswer ? m_question->HarmonyVoice() : m_answer->HarmonyVoice();
    // The symbol voices and the result voice are left out by index, as is one harmony voice: the
    // question's when the answer is played, the answer's otherwise. The other harmony voice is
    // what sounds.
    std::vector<int> muted;
    for (int i = 0; i < list->Count(); ++i) {
        const tCXStaffVoice* voice = list->GetVoice(i);
        if (voice == m_answer || voice == m_question || voice == silent || voice == ResultVoice())
            muted.push_back(i);
    }
    CXMidiPlayer->ScheduleVoiceList(tStaffVoiceListView(*list, muted), -1, -1);
}

void tExChordProgID::ShowEditStaff(bool show)
{
    // Taken back before the family hides the answer staff, which removes the
    // stave its answer voice stands on.
    if (!show) {
        // Undone in the reverse order of showing: the solution on the lower staves goes first,
        // then the answer's chords.
        ShowSolutionChords(false);
        ShowAnswerChords(false);
    }
    tExMultipleChoice::ShowEditStaff(show);
    if (show) {
        ShowAnswerChords(true);
        // A right answer already shows the question's chords, so the second staff is for wrong
        // ones.
        if (!LastAnswerRight)
            ShowSolutionChords(true);
    }
}

void tExChordProgID::ShowAnswerChords(bool show)
{
    // Handed in, the answer reads as chords voiced as the question's (an
    // unanswered place as a rest), named under each chord; its chord symbols
    // stay over the line. While it is entered the roots are the places the
    // input cursor walks.
    if (!m_answer || !m_answer->HarmonyVoice())
        return;
    tCXHarmonyVoice* chords = m_answer->HarmonyVoice();
    // The symbol voice and its harmony voice take opposite states from the same argument, set here
    // and at the end of the method.
    m_answer->Hidden = show;
    if (show) {
        // Each answer chord takes its question chord's length and bar, so the
        // two staves read chord against chord and each chord keeps to one staff.
        if (m_question)
            for (int i = 0; i < m_answer->Count() && i < m_question->Count(); ++i) {
                tCXNoteEx* place = m_answer->Item(i);
                const tCXNoteEx* asked = m_question->Item(i);
                place->NoteValue = asked->NoteValue;
                place->Modifier = asked->Modifier;
                place->ExplicitDuration = asked->ExplicitDuration;
                place->SetBarlineAfter(asked->BarlineCode);
            }
        // The chords have to stand on the answer's own stave before the layout is renewed.
        chords->SetStaffIndex(m_answer->StaffIndex());
        m_answer->SetLayoutOn(false);
        m_answer->SetLayoutOn(true);   // new start ticks and bars, then the chords
    }
    chords->SetVisible(show);
}

void tExChordProgID::ShowSolutionChords(bool show)
{
    tCXVoiceListEdit* list = EditList();
    if (!list || !m_question || !m_question->HarmonyVoice())
        return;
    tCXHarmonyVoice* chords = m_question->HarmonyVoice();
    tSystem& system = list->System();
    // Staves are added only if the solution has none yet, so showing it again does not pile up
    // further ones.
    if (show) {
        // The chord symbols' own notes (the roots) stay hidden: the chords are
        // the harmony voice, named over each chord.
        if (system.Count() <= kSolutionStaff)
            system.AddGrandStaff();
        // Voice and chords move to the new stave before the rebuild, so that the chords are built
        // for the place where they will stand.
        m_question->SetStaffIndex(kSolutionStaff);
        chords->SetStaffIndex(kSolutionStaff);
        m_question->RebuildChords();
        m_question->SetVisible(false);
        chords->SetVisible(true);
        LabelStave(m_answer, LangText(kTxtYourAnswer), qrWrong);
        LabelStave(m_question, LangText(kTxtTheQuestion), qrCorrect);
        return;
    }
    // If the question is not on the solution stave, the solution was not shown and there is
    // nothing to take back.
    if (m_question->StaffIndex() != kSolutionStaff)
        return;
    // The label is cleared while the question still stands on that stave; after the move it would
    // be a different stave.
    LabelStave(m_question, {}, qrNotSelected);
    chords->SetVisible(false);
    // Both voices return to stave 0 before the lower staves are deleted, so none is left on a
    // stave that is gone.
    m_question->SetStaffIndex(0);
    chords->SetStaffIndex(0);
    m_question->RebuildChords();
    // Deleted from the end, so the indexes of the remaining staves do not shift.
    while (system.Count() > kSolutionStaff)
        system.DeleteStave(system.Count() - 1);
}

bool tExChordProgID::IsAnswerComplete()
{
    int roots = 0;
    int qualities = 0;
    // In mode 2 the answer is complete only once it is right; otherwise it is enough that each
    // place has a root and a quality.
    if (AutoAnswerMode == 2) {
        CountRightChords(roots, qualities);
    } else {
        for (const ChordProg::tChord& chord : Chords(m_answer)) {
            roots += chord.Root >= 0 ? 1 : 0;
            qualities += chord.Quality != cqNone ? 1 : 0;
        }
    }
    const int n = m_question ? m_question->Count() : 0;
    // Both counts must reach the number of chords: of four, 4 roots with 3 qualities is still
    // incomplete.
    return n == roots && roots == qualities;
}

int tExChordProgID::IdentifyAnswer()
{
    const std::vector<ChordProg::tChord> answer = Chords(m_answer);
    const tCXVoiceListEdit* list = EditList();
    // A single chord is not matched against the progressions.
    if (answer.size() < 2 || !list)
        return -1;
    // Looks for a known progression that equals the answer, so a wrong answer can be named too.
    // Ids start at 1, and the first match wins if two definitions are alike.
    for (int id = 1; id <= kToneIdItemCount; ++id) {
        const tToneIdItem& item = Items[static_cast<std::size_t>(id)];
        if (item.Variants.empty() || item.Variants[0].count != static_cast<int>(answer.size()))
            continue;
        bool match = true;
        for (std::size_t i = 0; i < answer.size() && match; ++i) {
            const tToneItem& chord = item.Variants[0].tones[i];
            // Roots are compared as steps above the tonic, so key and octave do not matter: a
            // definition pitch of -5 and one of 7 both stand for 7.
            match = answer[i].Root >= 0 && answer[i].Quality == chord.code3
                    && list->Key().IntervalFromTonic(answer[i].Root) == Mod12(chord.pitch + 12);
        }
        if (match)
            return id;
    }
    return -1;
}

bool tExChordProgID::PartialScoring() const
{
    // Points for single roots and qualities are given only when the answer buttons are neither on
    // offer nor forced.
    return !Controls().IsChoosable(kOptButtons) && !Controls().IsForced(kOptButtons);
}

void tExChordProgID::EvaluateAnswer()
{
    IdentifiedItem = IdentifyAnswer();
    const bool partial = PartialScoring();
    int roots = 0;
    int qualities = 0;
    CountRightChords(roots, qualities);
    const int n = m_question ? m_question->Count() : 0;
    // Both counts must be full; four right roots with two right qualities are still a wrong
    // answer.
    LastAnswerRight = roots == n && qualities == n;
    const std::string label = QuestionLabel();
    if (LastAnswerRight) {
        ResultText = LangText(kTxtCorrect) + ": " + label;
    } else {
        const std::string rootPart = roots == n ? LangText(kTxtAllRootsRight) : SafeFormat(LangText(kTxtRootsOf), {roots, n});
        const std::string qualityPart =
            qualities == n ? LangText(kTxtAllQualitiesRight) : SafeFormat(LangText(kTxtQualitiesOf), {qualities, n});
        ResultText = rootPart + ", " + qualityPart;
        // Without partial scoring the correct label leads and the counts follow in brackets. With
        // it the counts stand alone.
        if (!partial)
            ResultText = SafeFormat(LangText(kTxtWrongFormat), {label}) + " (" + ResultText + ")";
    }
    SetInfoText(ResultText, false);
    // ShowFirstTone is the hint that takes the first chord out of the score. Four roots and two
    // qualities of four chords give 75 without the hint, and 0 where there is no partial scoring.
    if (partial)
        LastScore = ChordProg::PartialScore(roots, qualities, n, ShowFirstTone);
    else
        LastScore = LastAnswerRight ? 100 : 0;
}
