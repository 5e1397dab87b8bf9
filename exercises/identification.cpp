/*
 * Sets up multiple-choice exercises for chords, intervals, inversions and scales on top of
 * tExMultipleChoice, which keeps the general flow of question and answer. In each class
 * CreateVoices runs the base version first and then adjusts the notation, while ApplySetup picks
 * the definition list before the base version reads the setup and corrects the result afterwards.
 * The reference tone and root offset methods tell where the root lies within an item. The scale
 * class overrides more, because a melodic minor scale differs going up and down, so building,
 * identifying, playing and drawing it must agree on which form is meant.
 */
#include "exercises/identification.h"

#include "audio/midiplayer.h"
#include "setups/exsetups.h"
#include "instruments/solfege.h"
#include "music/answeroptions.h"
#include "music/editvoice.h"
#include "music/tonedata.h"
#include "music/voicelists.h"
#include "music/voices.h"
#include "platform/langtexts.h"

namespace {

constexpr int kTxtChordInstruction = 211;
constexpr int kTxtIntervalInstruction = 411;
constexpr int kTxtInversionInstruction = 1411;
constexpr int kTxtScaleInstruction = 1611;
constexpr int kChVariantMode = 21;
constexpr int kSheetShortestChord = 5;
constexpr int kStartGapPct = 800;
constexpr int kStartGap2Pct = 50;

// Gives null while there is no tone data, so DefinitionList can be null after ApplySetup.
tToneDefinitionList* ListOfKind(int kind) { return ToneData() ? ToneData()->GetList(kind) : nullptr; }

// The answer and question (and result) voices written as one chord.
void WriteAsChord(tExTonesID& exercise, bool withResult)
{
    // Each voice and the list are tested on their own, so an exercise lacking one of them still
    // gets the rest set.
    if (tCXEditVoice* edit = exercise.EditVoice()) {
        edit->SetSequential(false);
        edit->ChordGrouping = true;
    }
    if (exercise.QuestionVoice())
        exercise.QuestionVoice()->ChordGrouping = true;
    if (withResult && exercise.ResultVoice())
        exercise.ResultVoice()->ChordGrouping = true;
    if (tCXVoiceListEdit* list = exercise.EditList()) {
        list->Sheet().SetShortestNoteValue(kSheetShortestChord);
        list->Sheet().SetStartGapPct(kStartGapPct);
        list->Sheet().SetStartGap2Pct(kStartGap2Pct);
    }
}

// Writes into the setup's own record, so the change outlasts the call. The callers run it before
// the base ApplySetup, which then finds the mode already zero. A null setup or one of another type
// is left alone.
void ClearVariantMode(tExSetupBase* setup)
{
    if (auto* chords = dynamic_cast<tChordExSetupV6*>(setup))
        chords->Record[kChVariantMode] = 0;
}

// Without a setup the answer is false, and the callers then show the reference tone.
bool RootsByKey(const tExSetupBase* setup) { return setup && setup->TonicApplies(); }

}  // namespace

// --- tExChordID ---

tExChordID::tExChordID()
{
    OptionBits |= 1u << kObOptionList;
    InstructionTextId = kTxtChordInstruction;
}

void tExChordID::CreateVoices()
{
    tExMultipleChoice::CreateVoices();
    WriteAsChord(*this, true);
}

void tExChordID::ApplySetup()
{
    DefinitionList = ListOfKind(kToneKindChord);
    tExMultipleChoice::ApplySetup();
    // The root is given to the user unless the key already determines it; mode 4 shows it even
    // then.
    ReferenceToneShown = !RootsByKey(Setup()) || RootChoiceMode == 4;
    if (RootChoiceMode == 3)
        RootChoiceMode = 6;
}

bool tExChordID::ChooseQuestion() { return tExMultipleChoice::ChooseQuestion(); }

// Finds the first tone whose pitch is a multiple of 12. Tones 4, 7, 12 give index 2, and a tone at
// -12 would match too. The variant is range-checked, but item must be a valid index into Items.
int tExChordID::GetReferenceToneIndex(int item, int variant, bool descending) const
{
    (void)descending;
    const tToneIdItem& entry = Items[static_cast<std::size_t>(item)];
    if (variant < 0 || variant >= static_cast<int>(entry.Variants.size()))
        return 0;
    const tChordItem& tones = entry.Variants[static_cast<std::size_t>(variant)];
    for (int i = 0; i < tones.count; ++i)
        if (tones.tones[static_cast<std::size_t>(i)].pitch % 12 == 0)
            return i;
    // With no such tone the first one stands in, so the result can be used as an index without a
    // test for failure.
    return 0;
}

// --- tExIntervalID ---

tExIntervalID::tExIntervalID()
{
    OptionBits |= 1u << kObOptionList;
    IntervalSpellingAid = true;
    ToneInsertion = 2;   // two tones toggle
    InstructionTextId = kTxtIntervalInstruction;
}

void tExIntervalID::CreateVoices()
{
    tExMultipleChoice::CreateVoices();
    WriteAsChord(*this, true);
    if (tCXVoiceListEdit* list = EditList(); list && list->AnswerOptions())
        list->AnswerOptions()->LayoutMode = kOptionLayoutIntervalKeyboard;
    SubclassMode2 = 2;
}

void tExIntervalID::ApplySetup()
{
    DefinitionList = ListOfKind(kToneKindInterval);
    ClearVariantMode(Setup());
    tExMultipleChoice::ApplySetup();
    ReferenceToneShown = !RootsByKey(Setup()) || RootChoiceMode == 4;
}

int tExIntervalID::GetReferenceToneIndex(int item, int variant, bool descending) const
{
    (void)item;
    (void)variant;
    // An interval asked downwards starts from its second tone, which then serves as the reference.
    return descending ? 1 : 0;
}

// Must pick the same tone as GetReferenceToneIndex. For tones 0 and 7 the offset is 0 going up and
// 7 going down.
int tExIntervalID::GetRootOffset(int item, bool descending) const
{
    const tToneIdItem& entry = Items[static_cast<std::size_t>(item)];
    if (entry.Variants.empty())
        return 0;
    return entry.Variants[0].tones[descending ? 1 : 0].pitch;
}

// Sets the keyboard layout again instead of calling the base version, so no grouping takes place.
void tExIntervalID::GroupChoicesBySize()
{
    if (tCXVoiceListEdit* list = EditList(); list && list->AnswerOptions())
        list->AnswerOptions()->LayoutMode = kOptionLayoutIntervalKeyboard;
}

// --- tExChordInvID ---

tExChordInvID::tExChordInvID()
{
    OptionBits |= 1u << kObOptionList;
    InstructionTextId = kTxtInversionInstruction;
}

void tExChordInvID::CreateVoices()
{
    tExMultipleChoice::CreateVoices();
    WriteAsChord(*this, true);
    if (tCXVoiceListEdit* list = EditList()) {
        list->SetOptionBit(kListOptionTwoOctaves, true);
        list->SetOptionBit(kListOptionLowerRange, true);
    }
}

void tExChordInvID::ApplySetup()
{
    DefinitionList = ListOfKind(kToneKindInversion);
    ClearVariantMode(Setup());
    tExMultipleChoice::ApplySetup();
    ReferenceToneShown = !RootsByKey(Setup()) || RootChoiceMode == 4;
    if (RootChoiceMode == 3)
        RootChoiceMode = 6;
}

// Counts back from the end by code2 of the second tone. With three tones, code2 0 gives index 0, 1
// gives index 2 and 2 gives index 1. A single tone counts as 0.
int tExChordInvID::GetReferenceToneIndex(int item, int variant, bool descending) const
{
    (void)variant;
    (void)descending;
    const tToneIdItem& entry = Items[static_cast<std::size_t>(item)];
    if (entry.Variants.empty() || entry.Variants[0].count == 0)
        return 0;
    const int n = entry.Variants[0].count;
    const int c = n > 1 ? entry.Variants[0].tones[1].code2 : 0;
    // The second modulo keeps the index in 0..n-1 when c exceeds n: n = 3 and c = 5 give -2, then
    // 1.
    return ((n - c) % n + n) % n;
}

// Reads the pitch at the index found above, so the two methods cannot disagree about the root.
int tExChordInvID::GetRootOffset(int item, bool descending) const
{
    const tToneIdItem& entry = Items[static_cast<std::size_t>(item)];
    if (entry.Variants.empty())
        return 0;
    return entry.Variants[0].tones[static_cast<std::size_t>(GetReferenceToneIndex(item, 0, descending))].pitch;
}

// --- tExScaleID ---

tExScaleID::tExScaleID()
{
    OptionBits |= 1u << kObOptionList;
    OptionBits &= static_cast<std::uint16_t>(~(1u << kObSustained));
    ReferenceToneShown = true;
    UserValueIndex = 2;
    InstructionTextId = kTxtScaleInstruction;
}

void tExScaleID::CreateVoices()
{
    tExMultipleChoice::CreateVoices();
    if (tCXEditVoice* edit = EditVoice()) {
        edit->SetSequential(false);
        edit->ChordGrouping = false;
    }
    if (QuestionVoice()) {
        QuestionVoice()->ChordGrouping = false;
        // A scale asked downwards is built from the top: sorted by pitch it
        // would sound and be drawn upwards.
        QuestionVoice()->SetSorted(false);
    }
    if (tCXVoiceListEdit* list = EditList())
        list->Sheet().SetShortestNoteValue(0);
}

void tExScaleID::ApplySetup()
{
    DefinitionList = ListOfKind(kToneKindScale);
    ClearVariantMode(Setup());
    tExMultipleChoice::ApplySetup();
    // Set after the base call, so this value replaces whatever mode the setup led to.
    RootChoiceMode = 4;
    // Zero-filled, so block[14] reads as 0 when there is no setup.
    tRootKeyBlock block{};
    if (Setup())
        Setup()->GetInputSettings(block);
    if (tCXVoiceListEdit* list = EditList(); list && (block[14] != 0 || ReferenceToneShown))
        for (int bit = 0; bit < 8; ++bit)
            list->SetOptionBit(bit, bit == kListOptionExtraButton);
}

bool tExScaleID::ChooseQuestion()
{
    if (!tExMultipleChoice::ChooseQuestion())
        return false;
    // Written for both directions, so a rising question clears what a falling one has set.
    if (tCXVoiceListEdit* list = EditList())
        list->SetOptionBit(kListOptionLowerRange, DescendingQuestion);
    return true;
}

void tExScaleID::ResetExercise(bool full)
{
    tExMultipleChoice::ResetExercise(full);
    if (tCXVoiceListEdit* list = EditList())
        list->SetPlayType(pcAscending);
}

void tExScaleID::SetNoteArticulation(int value)
{
    tExMultipleChoice::SetNoteArticulation(value);
    // Scales are never played as held arpeggios.
    if (AnswerList() && AnswerList()->PlayType().Options[2] == 1)
        AnswerList()->PlayType().Options[2] = 2;
}

int tExScaleID::GetRootOffset(int item, bool descending) const
{
    (void)descending;
    // When the key supplies the roots, the scale starts on the root itself and no offset applies.
    if (RootsByKey(Setup()))
        return 0;
    const tToneIdItem& entry = Items[static_cast<std::size_t>(item)];
    return entry.Variants.empty() ? 0 : entry.Variants[0].tones[0].pitch;
}

void tExScaleID::BuildToneVoice(tCXVoice& voice, int item, bool reversed, int degree, int root, int variant)
{
    // Coming down, the melodic minor takes its natural form. Just the local item changes;
    // CurrentItem still says melodic minor, which IdentifyAnswer and ScheduleVoices rely on.
    if (reversed && item == kItemMelodicMinor)
        item = kItemNaturalMinor;
    tExMultipleChoice::BuildToneVoice(voice, item, reversed, degree, root, variant);
}

int tExScaleID::IdentifyAnswer()
{
    int found = tExMultipleChoice::IdentifyAnswer();
    // A falling melodic minor has the same tones as the natural minor, so the search can report 6
    // for a question that was 9. It is turned back to 9 if 9 was asked, or if 9 can be chosen and
    // 6 cannot. With both selected and 6 asked, 6 stands.
    if (found == kItemNaturalMinor && DescendingQuestion) {
        const auto selected = [this](int id) {
            for (std::uint8_t item : SelectedItems)
                if (item == id)
                    return true;
            return false;
        };
        if (CurrentItem == kItemMelodicMinor || (selected(kItemMelodicMinor) && !selected(kItemNaturalMinor)))
            found = kItemMelodicMinor;
    }
    return found;
}

void tExScaleID::CopyOtherMinorForm(const tCXVoice& source, tCXVoice& target) const
{
    target.CopyFrom(&source);
    // The steps below reach index 6 at most, so a shorter voice stays a plain copy.
    if (target.Count() < 7)
        return;
    // Expects the notes in playing order. Rising 57 59 60 62 64 66 68 69 has notes 5 and 6 lowered
    // to 65 and 67; falling 69 67 65 64 has notes 1 and 2 raised to 68 and 66.
    const int first = DescendingQuestion ? 1 : 5;
    const int shift = DescendingQuestion ? 1 : -1;
    for (int i = first; i <= first + 1; ++i) {
        tCXNoteEx* note = target.Item(i);
        note->SetPitch(note->GetPitch() + shift);
    }
}

void tExScaleID::ScheduleVoices(int reason)
{
    tCXVoiceListEdit* list = EditList();
    // The question is judged by the item asked, the user's answer by the item it was identified
    // as. Other reasons go to the base version.
    const bool special = list && list->PlayType().Options[0] == 1
                         && (((reason == kPlayNewQuestion || reason == kPlayRepeat) && CurrentItem == kItemMelodicMinor)
                             || (reason == kPlayAnswer && IdentifiedItem == kItemMelodicMinor));
    if (!special || !CXMidiPlayer) {
        tExMultipleChoice::ScheduleVoices(reason);
        return;
    }
    tCXVoice* played = reason == kPlayAnswer ? static_cast<tCXVoice*>(EditVoice()) : QuestionVoice();
    if (!played)
        return;
    tCXStaffVoice other(true, "unnamed");
    CopyOtherMinorForm(*played, other);
    played->Muted = false;
    CXMidiPlayer->AddVoice(played, 0, &other, &list->PlayType(), -1);
}

void tExScaleID::BuildOptions(tCXMultiChoiceOption& option, tCXVoice& voice, int item)
{
    tExMultipleChoice::BuildOptions(option, voice, item);
    if (item != kItemMelodicMinor)
        return;
    // An option may be built again, so an existing second part is emptied first; otherwise the
    // notes of the earlier scale would stay in it.
    if (!option.SecondOption)
        option.SecondOption = std::make_unique<tCXMultiChoiceOption>();
    else
        option.SecondOption->Clear();
    tCXStaffVoice other(true);
    CopyOtherMinorForm(voice, other);
    option.SecondOption->AddNotes(other);
}
