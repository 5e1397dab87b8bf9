/*
 * Poses ear-training questions drawn from a table of tone definitions, judges the answers and
 * steers how entered notes are spelled. ApplySetup has to run first: it turns the definitions into
 * root-relative variants in Items and fills QuestionBag with pairs of item and play choice.
 * ChooseListQuestion draws a pair, picks a variant, gets the possible roots from RootCandidatesFor
 * and lets BuildToneVoice write the question; EvaluateAnswer later compares the answer with that
 * voice. The pure rules in QuestionList do the pitch-class and letter arithmetic and touch no
 * exercise state. ApplySpellingAid works separately, on the list's key, while the answer holds a
 * single note.
 */
#include "exercises/questionlist.h"

#include <algorithm>
#include <array>

#include "core/dialoghelpers.h"
#include "core/exerciseid.h"
#include "core/programsettings.h"
#include "setups/exsetups.h"
#include "exercises/chordvariants.h"
#include "exercises/generators.h"
#include "exercises/settingsbytes.h"
#include "instruments/editmanager.h"
#include "instruments/solfege.h"
#include "music/builtintones.h"
#include "music/editvoice.h"
#include "music/keys.h"
#include "music/notes.h"
#include "music/tonedata.h"
#include "music/voicelists.h"
#include "music/voices.h"
#include "platform/format.h"
#include "platform/langtexts.h"
#include "platform/random.h"

namespace {

constexpr int kTxtCorrect = 230;
constexpr int kTxtWrongFormat = 234;
constexpr int kTxtAnsweredInsteadFormat = 235;
constexpr int kTxtRightStructure = 236;
constexpr int kTxtNoRootFits = 9410;
// An index into the setup's Record, not a mode value; ApplySetup reads VariantMode from there.
constexpr int kChVariantMode = 21;
// One bit for each semitone above the tonic that belongs to the major scale.
constexpr int kMajorScaleMask = (1 << 0) | (1 << 2) | (1 << 4) | (1 << 5) | (1 << 7) | (1 << 9) | (1 << 11);

// The % operator keeps the sign of a negative value, so 12 is added before the second one: -1
// gives 11. Callers pass differences that can be negative.
int Mod12(int value) { return ((value % 12) + 12) % 12; }

// Example: pitch class 5 against tonic 7 gives Mod12(-2) = 10, whose bit is clear, so F is not in
// G major.
bool InMajorKey(int pitchClass, int tonic) { return (kMajorScaleMask >> Mod12(pitchClass - tonic)) & 1; }

}  // namespace

// --- pure rules ---

void QuestionList::WidenRootWindow(int& low, int& high)
{
    // Both ends are inclusive, so a difference of 11 already holds all twelve pitch classes once.
    // The result never has a smaller difference, which gives any allowed root class a place in the
    // window.
    const int d = high - low;
    if (d >= 12)
        return;
    if (d >= 6) {
        // The lower end stays and only the top grows: 60..68 becomes 60..72.
        high = low + 12;
    } else if (d >= 0) {
        // A narrow window grows to both sides: 60..64 becomes 58..70.
        high += 6;
        low = high - 12;
    } else {
        // The ends have crossed because the item spans more than the range. Both move out by the
        // same amount: 64..61 has d = -3 and b = 7, which gives 57..68, twelve pitches.
        const int b = (12 - d) / 2;
        low -= b;
        high += b;
    }
}

// Returns a set with bit c for root class c. Modes 6 and 5 ask for more tones in the key and fall
// back to 5 and then 3 when the variant has too few tones or no root qualifies; mode 3 may still
// return an empty set, which callers must handle.
std::uint16_t QuestionList::AllowedRootClasses(int mode, const tKey& key, int rootOffset, int referenceIndex,
                                               const tChordItem& variant)
{
    const int n = variant.count;
    const int majorTonic = key.GetMajorTonicPitchClass();
    const int tonic = key.GetTonicPitchClass();
    // Counts from the reference tone and wraps around the chord, so with three tones and reference
    // 2, step 1 is tone 0. The pitch is an offset from the root, as ApplySetup stores it.
    auto toneOffset = [&](int step) {
        const int index = n > 0 ? (referenceIndex + step) % n : 0;
        return variant.tones[static_cast<std::size_t>(std::max(index, 0))].pitch;
    };
    auto allowedBy = [&](int m) {
        unsigned set = 0;
        for (int c = 0; c < 12; ++c) {
            // The first test judges the root moved by rootOffset, while the further tones are
            // counted from the unmoved root c.
            const int judged = c + rootOffset;
            bool ok = true;
            switch (m) {
            case 0: break;
            case 1: ok = InMajorKey(judged, majorTonic); break;
            case 2: ok = Mod12(judged - tonic) == 0 || Mod12(judged - tonic) == 5 || Mod12(judged - tonic) == 7; break;
            case 4: ok = Mod12(judged - tonic) == 0; break;
            default: {
                // Mode 3 and above share this case: the judged tone and the next one must lie in
                // the major key, mode 5 adds a third tone and mode 6 a fourth. For a major triad
                // in C major, mode 5 leaves the roots C, F and G, bits 0, 5 and 7.
                ok = InMajorKey(judged, majorTonic) && InMajorKey(c + toneOffset(1), majorTonic);
                if (m >= 5)
                    ok = ok && InMajorKey(c + toneOffset(2), majorTonic);
                if (m >= 6)
                    ok = ok && InMajorKey(c + toneOffset(3), majorTonic);
                break;
            }
            }
            if (ok)
                set |= 1u << c;
        }
        return static_cast<std::uint16_t>(set);
    };
    if (mode == 6) {
        const std::uint16_t set = n >= 4 ? allowedBy(6) : 0;
        if (set != 0)
            return set;
        mode = 5;
    }
    if (mode == 5) {
        const std::uint16_t set = n >= 3 ? allowedBy(5) : 0;
        if (set != 0)
            return set;
        mode = 3;
    }
    // A mode above 6 is treated as 0, which allows all twelve classes.
    return allowedBy(mode > 6 ? 0 : mode);
}

std::vector<int> QuestionList::RootCandidates(std::uint16_t allowed, int low, int high)
{
    std::vector<int> candidates;
    // Clamping to 0..127 keeps the result within MIDI pitches and p % 12 non-negative. The list is
    // empty when no class is allowed or the window is crossed.
    for (int p = std::max(low, 0); p <= std::min(high, 127); ++p)
        if ((allowed >> (p % 12)) & 1u)
            candidates.push_back(p);
    return candidates;
}

namespace {
constexpr std::array<int, 7> kWhitePitchClasses{0, 2, 4, 5, 7, 9, 11};

// Rounds down for negative values too, where plain division would round towards zero: -1 by 7
// gives -1, so letters below the first octave land in the right one.
int FloorDiv(int value, int m) { return (value - PosMod(value, m)) / m; }

// The letter number (7 a octave) of a white-key pitch; kNoSpelling otherwise.
int LetterNumber(int whitePitch)
{
    // Pitch 60 gives 5 * 7 + 0 = 35 and pitch 62 gives 36, so subtracting two letter numbers
    // counts staff steps across octaves.
    const int cls = PosMod(whitePitch, 12);
    for (int i = 0; i < 7; ++i)
        if (kWhitePitchClasses[static_cast<std::size_t>(i)] == cls)
            return FloorDiv(whitePitch, 12) * 7 + i;
    return QuestionList::kNoSpelling;
}

int LetterPitch(int letter)
{
    return FloorDiv(letter, 7) * 12 + kWhitePitchClasses[static_cast<std::size_t>(PosMod(letter, 7))];
}

// An accidental's value is the distance from the sounding pitch up to its letter's natural pitch,
// so a flat is +1. The natural sign has an enum value of its own that must not enter the sum.
int OffsetOf(int accidental) { return accidental == atNatural ? 0 : accidental; }
}  // namespace

// Adding the accidental's offset to the pitch gives the white key the tone is written on. For
// tones 0 and 3 with a flat on the second, the letters are those of 0 and 4, two steps apart.
// Fewer than two tones, or a spelling that hits no white key, gives 0.
int QuestionList::IntervalSteps(const tChordItem& variant)
{
    if (variant.count < 2)
        return 0;
    const auto& low = variant.tones[0];
    const auto& high = variant.tones[1];
    const int a = LetterNumber(low.pitch + OffsetOf(low.accidental));
    const int b = LetterNumber(high.pitch + OffsetOf(high.accidental));
    if (a == kNoSpelling || b == kNoSpelling)
        return 0;
    return b - a;
}

int QuestionList::SpellFromReference(int referencePitch, int referenceAccidental, int tonePitch, int steps)
{
    const int reference = LetterNumber(referencePitch + OffsetOf(referenceAccidental));
    if (reference == kNoSpelling)
        return kNoSpelling;
    // The same number of steps is used upwards and downwards, and an equal pitch counts as
    // upwards. From C at 60 with two steps, tone 63 gets the letter E and offset 1 (E flat), while
    // tone 57 gets A and offset 0.
    const int letter = reference + (tonePitch >= referencePitch ? steps : -steps);
    const int offset = LetterPitch(letter) - tonePitch;
    // Two semitones either way is as far as a double accidental reaches; beyond that the caller
    // has to choose another spelling.
    return (offset >= -2 && offset <= 2) ? offset : kNoSpelling;
}

// --- tExQuestionList ---

std::unique_ptr<tBasicVoiceGenerator> tExQuestionList::CreateQuestionGenerator()
{
    return std::make_unique<tVGQuestionList>();
}

tChordExSetupV6* tExQuestionList::ChordSetup() const { return dynamic_cast<tChordExSetupV6*>(Setup()); }

void tExQuestionList::OnAnswerManagerEvent(tCXInstrumentManagerBase& sender, std::uint8_t code)
{
    tExTonesID::OnAnswerManagerEvent(sender, code);
    // The range test relies on the order of the event codes in their enum. The base class handles
    // the event first, so the aid looks at the answer as it stands afterwards.
    if (code >= mcNoteInserted && code <= mcUndone && IntervalSpellingAid)
        ApplySpellingAid();
}

void tExQuestionList::RefreshAnswerStaff()
{
    tExTonesID::RefreshAnswerStaff();
    if (IntervalSpellingAid && ShowFirstTone)
        ApplySpellingAid();
}

void tExQuestionList::ApplySetup()
{
    tExTonesID::ApplySetup();
    if (tCXEditVoiceManager* manager = EditManager())
        manager->ResetNoteInput(0);
    const tChordExSetupV6* setup = ChordSetup();
    PlayChoices.clear();
    if (setup)
        for (int bit = 0; bit < 4; ++bit)
            if ((setup->Record[kChPlayModes] >> bit) & 1u)
                PlayChoices.push_back(static_cast<std::uint8_t>(bit));
    // Later code picks a random element of PlayChoices, so the list must never stay empty; choice
    // 0 stands in when the setup has no mode bit set.
    if (PlayChoices.empty())
        PlayChoices.push_back(0);
    if (tCXVoiceListEdit* list = EditList(); list && setup) {
        list->PlayType().Options[0] = setup->Record[1];
        list->PlayType().Options[1] = setup->Record[2];
    }
    // VariantMode has to be set before the item loop below, which decides by it whether voicings
    // are added.
    if (setup) {
        tRootKeyBlock block{};
        setup->GetInputSettings(block);
        ApplyInputSettings(block);
        VariantMode = setup->Record[kChVariantMode];
    }
    SelectedItems.clear();
    for (int d = 0; d < kToneIdItemCount; ++d) {
        // Items are numbered from 1, one above the definition's index, so that 0 can mean that no
        // item was recognised, as EvaluateAnswer tests.
        tToneIdItem& item = Items[static_cast<std::size_t>(d + 1)];
        item.Variants.clear();
        item.Name.clear();
        if (!DefinitionList)
            continue;
        const tChordDefinition definition = DefinitionList->Definition(d);
        if (definition.chord.count == 0)
            continue;
        if (setup && setup->IsSelected(d))
            SelectedItems.push_back(static_cast<std::uint8_t>(d + 1));
        // Definitions are stored around pitch 60. Subtracting it leaves offsets from the root,
        // which BuildToneVoice and RootCandidatesFor add to any root.
        tChordItem variant = definition.chord;
        for (int t = 0; t < variant.count; ++t)
            variant.tones[static_cast<std::size_t>(t)].pitch =
                static_cast<std::int8_t>(variant.tones[static_cast<std::size_t>(t)].pitch - 60);
        // The plain definition goes in first, so Variants[0] is the basic form. ChooseListQuestion
        // relies on this when it leaves index 0 out in variant mode 2.
        item.Variants.push_back(variant);
        item.Name = definition.name;
        if ((VariantMode == 1 || VariantMode == 2) && variant.count >= 3 && variant.count <= 7)
            ChordVoicings(item.Variants, VariantMode);
    }
    QuestionBag.clear();
    const int pairs = static_cast<int>(SelectedItems.size() * PlayChoices.size());
    int copies = 2;
    // Rounds up so that a lesson's bag covers the required number of questions: 10 questions over
    // 4 pairs give 9 / 4 + 1 = 3 copies, or 12 entries. Without any pair the division is skipped.
    if (LessonRequiredCount > 0)
        copies = pairs > 0 ? (LessonRequiredCount - 1) / pairs + 1 : 0;
    QuestionBag.reserve(static_cast<std::size_t>(pairs * std::max(copies, 0)));
    FillQuestionBag(copies);
}

bool tExQuestionList::DrawPair(tQuestionPair& pair)
{
    if (QuestionBag.empty())
        return false;
    std::size_t index = 0;
    if (QuestionBag.size() > 1)
        index = static_cast<std::size_t>(Rand::Random().below(static_cast<int>(QuestionBag.size())));
    pair = QuestionBag[index];
    // Moving the last entry into the gap avoids shifting the rest; the order of the bag does not
    // matter because draws are random.
    QuestionBag[index] = QuestionBag.back();
    QuestionBag.pop_back();
    const bool lesson = LessonRequiredCount > 0;
    // Free practice refills before the bag runs out: with 5 items, the draw that leaves 4 entries
    // triggers it, so the last draws cannot be foreseen. A lesson uses up its entries first.
    if ((lesson && QuestionBag.empty()) || (!lesson && QuestionBag.size() < SelectedItems.size()))
        FillQuestionBag(1);
    return true;
}

// With index 0 the first tone is the reference, and ChooseListQuestion then takes ReferenceDegree
// directly from the root's own degree.
int tExQuestionList::GetReferenceToneIndex(int item, int variant, bool descending) const
{
    (void)item;
    (void)variant;
    (void)descending;
    return 0;
}

int tExQuestionList::GetRootOffset(int item, bool descending) const
{
    (void)item;
    (void)descending;
    return 0;
}

std::vector<int> tExQuestionList::RootCandidatesFor(int item, int variant, bool descending) const
{
    const tToneIdItem& entry = Items[static_cast<std::size_t>(item)];
    if (entry.Variants.empty() || !Setup())
        return {};
    const tChordItem& tones = entry.Variants[static_cast<std::size_t>(std::clamp(variant, 0, static_cast<int>(entry.Variants.size()) - 1))];
    const int rootOffset = GetRootOffset(item, descending);
    const int reference = GetReferenceToneIndex(item, variant, descending);
    std::uint16_t allowed = 0;
    const tCXVoiceListEdit* list = EditList();
    if (Setup()->TonicApplies()) {
        // The key rule looks at the basic form in Variants[0] even when another variant is posed,
        // so a voicing does not change which roots are in the key.
        if (list)
            allowed = QuestionList::AllowedRootClasses(RootChoiceMode, list->Key(), rootOffset, reference, entry.Variants[0]);
    } else if (auto* generator = dynamic_cast<tVGPitchExSetup*>(Generator())) {
        allowed = generator->NextRootSet(rootOffset);
    }
    // A damaged count reads no tone beyond the item; offsets are signed bytes.
    const std::uint16_t span = NoteDef::ChordItemPitchRange(tones);
    // The low byte is the lowest offset and the high byte the highest. The cast restores the sign,
    // since a voicing can have tones below its root.
    const int lowest = static_cast<std::int8_t>(span & 0xFF);
    const int highest = static_cast<std::int8_t>(span >> 8);
    const std::uint16_t range = Setup()->GetRangeValue();
    // Turns the range for sounding tones into one for roots. A range of 60..72 with offsets 0..7
    // leaves roots 60..65, which the widening makes 59..71, so tones may then pass the chosen
    // range in exchange for a full choice of roots.
    int low = (range & 0xFF) - lowest;
    int high = (range >> 8) - highest;
    WidenRootWindow(low, high);
    // Every tone of the question must stay a MIDI pitch.
    low = std::max(low, -lowest);
    high = std::min(high, 127 - highest);
    return QuestionList::RootCandidates(allowed, low, high);
}

bool tExQuestionList::ChooseListQuestion()
{
    tCXVoiceListEdit* list = EditList();
    tCXStaffVoice* question = QuestionVoice();
    if (!list || !question)
        return false;
    tQuestionPair pair;
    if (!DrawPair(pair))
        return false;
    const tToneIdItem& entry = Items[pair.Item];
    if (entry.Variants.empty()) {
        // A drawn pair that cannot be posed goes back into the bag, here and below, so that a
        // failed attempt does not use up a question.
        QuestionBag.push_back(pair);
        return false;
    }
    // The choice is worked out aside, so that a question that cannot be
    // posed leaves the current one as it was.
    const int previousItem = CurrentItem;
    const int previousSignature = list->Key().Signature();
    const tPlayChoice previousChoice = list->PlayType().PlayChoice();
    const int last = static_cast<int>(entry.Variants.size()) - 1;
    int variant = 0;
    // Mode 1 picks among all variants. Mode 2 leaves out the basic form at index 0 unless it is
    // the only one.
    if (VariantMode == 1)
        variant = Rand::Random().below(last + 1);
    else if (VariantMode == 2)
        variant = last > 0 ? 1 + Rand::Random().below(last) : 0;
    list->SetPlayType(static_cast<tPlayChoice>(pair.Choice));
    // The generated notes are dropped with the scratch voice. The call comes before
    // RootCandidatesFor, which reads the list's key or the generator's root set.
    tCXStaffVoice scratch(true);
    if (Generator())
        (void)Generator()->Generate(scratch, *list);
    // A progression sets the key's mode before the tonic is taken as its root.
    if (IsProgression())
        list->Key().SetModeDegree(NoteDef::ChordItemMode(entry.Variants[static_cast<std::size_t>(variant)]));
    const bool descending = pair.Choice == pcDescending;
    const int reference = GetReferenceToneIndex(pair.Item, variant, descending);
    const int rootOffset = GetRootOffset(pair.Item, descending);
    std::vector<int> candidates = RootCandidatesFor(pair.Item, variant, descending);
    if (candidates.empty()) {
        list->Key().SetSignature(previousSignature);
        list->SetPlayType(previousChoice);
        QuestionBag.push_back(pair);
        DialogHelpers::ShowInfoMessage(LangText(kTxtNoRootFits), {});
        return false;
    }
    // When the same item comes twice in a row, its previous root is taken out so that the
    // identical question is not repeated. With a single candidate the root has to stay.
    if (candidates.size() >= 2 && pair.Item == previousItem) {
        auto it = std::find(candidates.begin(), candidates.end(), static_cast<int>(CurrentRoot));
        if (it != candidates.end()) {
            *it = candidates.back();
            candidates.pop_back();
        }
    }
    m_previousItem = static_cast<std::uint8_t>(previousItem);
    CurrentItem = pair.Item;
    CurrentVariant = variant;
    ReferenceToneIndex = reference;
    if (ExerciseNumber == ex1ChordID) {
        list->SetOptionBit(kListOptionLowerRange, ReferenceToneShown && reference > 0);
        list->DegreeDisplay = list->DegreeDisplay;   // unchanged
    } else if (ExerciseNumber == ex2IntvID || ExerciseNumber == ex12IntvSing) {
        list->SetOptionBit(kListOptionExtraButton, ReferenceToneShown);
        list->SetOptionBit(kListOptionLowerRange, descending);
    }
    CurrentRoot = static_cast<std::uint8_t>(candidates[static_cast<std::size_t>(Rand::Random().below(static_cast<int>(candidates.size())))]);
    tLayoutSuspender suspend(*question);
    question->Clear();
    if (!IsProgression()) {
        const tChordItem& tones = entry.Variants[static_cast<std::size_t>(variant)];
        // With a reference above the first tone, the root's degree is found by stepping down from
        // the reference's degree, which may give a negative number; BuildToneVoice allows for
        // that. The min keeps the index within the item's twelve tones.
        ReferenceDegree = reference > 0
                              ? list->Key().PitchDegree(CurrentRoot + rootOffset)
                                    - NoteDef::ToneItemStep(tones.tones[static_cast<std::size_t>(std::min(reference, 11))])
                              : list->Key().PitchDegree(CurrentRoot);
        DescendingQuestion = descending && !question->ChordGrouping;
        const tChordExSetupV6* setup = ChordSetup();
        // The notes of a descending question are already written in falling order, so playing them
        // in list order is right and a descending play type would turn them round again. For the
        // same reason the ascending option slot takes the descending setting from Record[2].
        if (DescendingQuestion)
            list->SetPlayType(pcAscending);
        if (setup)
            list->PlayType().Options[0] = DescendingQuestion ? setup->Record[2] : setup->Record[1];
        BuildToneVoice(*question, CurrentItem, DescendingQuestion, ReferenceDegree, CurrentRoot, variant);
    } else {
        BuildToneVoice(*question, CurrentItem, false, 0, CurrentRoot, variant);
    }
    for (int i = 0; i < question->Count(); ++i)
        question->Item(i)->Relation = qrCorrect;
    return true;
}

void tExQuestionList::BuildToneVoice(tCXVoice& voice, int item, bool reversed, int degree, int root, int variant)
{
    voice.Clear();
    const tToneIdItem& entry = Items[static_cast<std::size_t>(item)];
    if (entry.Variants.empty())
        return;
    const tChordItem& tones = entry.Variants[static_cast<std::size_t>(std::clamp(variant, 0, static_cast<int>(entry.Variants.size()) - 1))];
    const tCXVoiceListEdit* list = EditList();
    for (int k = 0; k < tones.count; ++k) {
        const tToneItem& tone = tones.tones[static_cast<std::size_t>(reversed ? tones.count - 1 - k : k)];
        auto note = std::make_unique<tCXNoteEx>(root + tone.pitch, atNoAccidental, -1, 7);
        note->LetterStep = static_cast<std::int8_t>(NoteDef::ToneItemStep(tone));
        // The added sevens keep the sum positive before the final remainder: step 4 on degree -2
        // gives 4 + 7 - 2 + 7 = 16, which is degree 2.
        note->Degree = static_cast<std::int8_t>((note->LetterStep + 7 + degree % 7 + 7) % 7);
        if (IsProgression()) {
            note->SetFlag(2, false);
            note->ChordTypeIndex = tone.code3;
            note->SetBarlineAfter(1);
        }
        if (list)
            list->Key().SpellNoteInKey(*note, false);
        voice.AddNote(std::move(note));
    }
}

void tExQuestionList::EvaluateAnswer()
{
    const tCXStaffVoice* question = QuestionVoice();
    const int questionTones = question ? question->Count() : 0;
    const int right = CheckToneAnswer(question && !question->ChordGrouping);
    const int answerTones = AnswerCount();
    // Naming what was played instead is only tried for a wrong answer and only when the option is
    // on; otherwise the current item is kept.
    if ((answerTones != questionTones || right != questionTones) && HasOption(kObItemsNamed))
        IdentifiedItem = IdentifyAnswer();
    else
        IdentifiedItem = CurrentItem;
    // The last condition stops a missing or empty question from counting as right when the answer
    // is empty too. Scoring is all or nothing: three right tones out of four score 0.
    LastAnswerRight = answerTones == questionTones && right == questionTones && questionTones > 0;
    const std::string label = QuestionLabel();
    if (LastAnswerRight)
        ResultText = LangText(kTxtCorrect) + ": " + label;
    else if (IdentifiedItem <= 0)
        ResultText = SafeFormat(LangText(kTxtWrongFormat), {label});
    else if (IdentifiedItem == CurrentItem)
        ResultText = LangText(kTxtRightStructure);
    else
        ResultText = SafeFormat(LangText(kTxtAnsweredInsteadFormat), {Items[static_cast<std::size_t>(IdentifiedItem)].Name, label});
    LastScore = LastAnswerRight ? 100 : 0;
    SetInfoText(ResultText, false);
}

void tExQuestionList::ListItemNames(std::vector<std::string>& names) const
{
    names.clear();
    // The names keep the order of SelectedItems, so a position in this list is the index that
    // PrepareAnswerStaff expects.
    for (std::uint8_t id : SelectedItems)
        names.push_back(Items[id].Name);
}

void tExQuestionList::PrepareAnswerStaff(tCXQuestionVoiceList& list, int index)
{
    auto* edit = dynamic_cast<tCXVoiceListEdit*>(&list);
    if (!edit || index < 0 || index >= static_cast<int>(SelectedItems.size()))
        return;
    list.ClearVoices(nullptr, nullptr);
    list.System().Clear();
    list.System().AddStave(kClefTreble, false);
    list.Key().SetSignature(0);
    list.Key().SetModeDegree(0);
    auto voice = std::make_unique<tCXStaffVoice>(true, 0, true, true, "Question Voice");
    // The pointer is taken before the move because the list owns the voice afterwards.
    tCXStaffVoice* preview = voice.get();
    list.Add(std::move(voice));
    list.SetMainVoice(preview);
    const bool scales = DefinitionList && DefinitionList->Kind() == kToneKindScale;
    preview->ChordGrouping = !scales;
    if (const tCXVoiceListEdit* own = EditList())
        list.PlayType().Assign(&own->PlayType());
    // Drawing from PlayChoices needs at least one entry, which ApplySetup guarantees.
    list.SetPlayType(static_cast<tPlayChoice>(PlayChoices[static_cast<std::size_t>(Rand::Random().below(static_cast<int>(PlayChoices.size())))]));
    const int item = SelectedItems[static_cast<std::size_t>(index)];
    const tToneIdItem& entry = Items[static_cast<std::size_t>(item)];
    if (entry.Variants.empty())
        return;
    // The preview ignores the question's key and root: it is built on pitch 60 with signature 0,
    // always from the basic form.
    const int degree = list.Key().PitchDegree(60);
    preview->Clear();
    const tChordItem& tones = entry.Variants[0];
    for (int k = 0; k < tones.count; ++k) {
        auto note = std::make_unique<tCXNoteEx>(60 + tones.tones[static_cast<std::size_t>(k)].pitch, atNoAccidental, -1, 7);
        note->LetterStep = static_cast<std::int8_t>(NoteDef::ToneItemStep(tones.tones[static_cast<std::size_t>(k)]));
        note->Degree = static_cast<std::int8_t>((note->LetterStep + 7 + degree) % 7);
        list.Key().SpellNoteInKey(*note, false);
        preview->AddNote(std::move(note));
    }
}

int tExQuestionList::LetterSteps(int semitones) const
{
    // The letters a span of semitones covers, as the exercise's own intervals spell it.
    static constexpr std::array<int, 12> kPlain{0, 1, 1, 2, 2, 3, 3, 4, 5, 5, 6, 6};
    const int octaves = std::abs(semitones) / 12;
    const int within = std::abs(semitones) % 12;
    // The first two-tone item of the same size decides, so the exercise's own spelling wins over
    // the table. Otherwise 15 semitones give 3 left over and one octave: 2 + 7 = 9 steps.
    for (const tToneIdItem& item : Items) {
        if (item.Variants.empty() || item.Variants[0].count != 2)
            continue;
        const tChordItem& variant = item.Variants[0];
        if (variant.tones[1].pitch - variant.tones[0].pitch == within)
            return QuestionList::IntervalSteps(variant) + 7 * octaves;
    }
    return kPlain[static_cast<std::size_t>(within)] + 7 * octaves;
}

void tExQuestionList::ApplySpellingAid()
{
    tCXVoiceListEdit* list = EditList();
    const tCXEditVoice* answer = EditVoice();
    if (!list || !answer)
        return;
    const int style = ProgramSettingsRec.Byte(kPsToneNamingStyle);
    // The aid needs exactly one note to measure from. With none, with several, or where neither
    // the naming style nor the exercise calls for it, the preference is reset so that earlier
    // hints do not linger.
    if (answer->Count() != 1 || !(style == 1 || style == 2 || ExerciseNumber == ex2IntvID)) {
        list->Key().AccidentalPreference = 0;
        return;
    }
    const tCXNoteEx* reference = answer->Item(0);
    const int pitch = reference->GetPitch();
    const int written = reference->SpellingAccidental().GetOffset();
    tKey& key = list->Key();
    key.AccidentalPreference = 4;
    key.PreferenceReferencePitch = pitch;
    // The unison and the octaves keep the reference's own spelling: a B
    // entered again is a B, not a Cb.
    const int own = QuestionList::SpellFromReference(pitch, written, pitch, 0);
    key.SetPreferredAccidental(pitch, static_cast<tAccidentalType>(own == QuestionList::kNoSpelling ? atNoAccidental : own));
    for (int i = 1; i <= 11; ++i) {
        // Items[i + 1] holds definition i and is paired with the tones i semitones above and below
        // the reference. An interval without two tones leaves both of those tones without a hint.
        const tToneIdItem& interval = Items[static_cast<std::size_t>(i + 1)];
        if (interval.Variants.empty() || interval.Variants[0].count < 2)
            continue;
        // Spelled from the reference's own letter, so that a minor 6th above
        // Db is a Bbb and a major 3rd above Gb a Bb.
        const int steps = LetterSteps(i);
        for (const int tone : {pitch + i, pitch - i}) {
            if (tone < 0 || tone > 127)
                continue;
            int offset = QuestionList::SpellFromReference(pitch, written, tone, steps);
            if (offset == QuestionList::kNoSpelling) {
                const auto accidental = static_cast<tAccidentalType>(interval.Variants[0].tones[1].accidental);
                // The tone below is the inversion's spelling: a flat above is a sharp below.
                offset = tone > pitch ? accidental : (accidental == atFlat ? atSharp : accidental);
            }
            key.SetPreferredAccidental(tone, static_cast<tAccidentalType>(offset));
        }
    }
}
