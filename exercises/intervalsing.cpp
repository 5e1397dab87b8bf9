/*
 * Asks the user to sing or play one tone of an interval after hearing the other, on top of the
 * shared question-list behaviour. Items above 25 run downwards, and that direction decides which
 * question tone is the reference, which end of the root window stays fixed and which status text
 * is shown. Before the base check runs, CheckAnswer completes a lone sung tone into a pair of
 * reference and sung tone, so the pure rules in IntervalSing can judge distance and target
 * together. ReferenceToneIndex is the state they share, and TargetToneIndex derives the other tone
 * from it.
 */
#include "exercises/intervalsing.h"

#include <cstdlib>

#include "audio/midiplayer.h"
#include "setups/exsetups.h"
#include "music/editvoice.h"
#include "music/keys.h"
#include "music/tonedata.h"
#include "music/voicelists.h"
#include "music/voices.h"
#include "platform/format.h"
#include "platform/langtexts.h"

namespace {

constexpr int kTxtSingUp = 455;
constexpr int kTxtSingDown = 456;
constexpr int kChVariantMode = 21;
constexpr int kNoteIdPresetByte = 9;
constexpr int kSheetShortestChord = 5;
constexpr int kStartGapPct = 800;
constexpr int kStartGap2Pct = 50;
constexpr int kLastAscendingItem = 25;
// The distance between an interval and its downward twin: item 2 pairs with 26, and item 25 with
// 49.
constexpr int kDescendingTwinOffset = 24;

// The second remainder folds negatives into 0..11: -1 stays -1 after the first %, then becomes 11.
int Mod12(int value) { return ((value % 12) + 12) % 12; }

// A null voice gives an empty list, which SungTonesRight rejects. The cast reads each pitch as a
// signed byte, so 255 would come out as -1.
std::vector<int> Pitches(const tCXVoice* voice)
{
    std::vector<int> pitches;
    if (voice)
        for (int i = 0; i < voice->Count(); ++i)
            pitches.push_back(static_cast<std::int8_t>(voice->Item(i)->GetPitch()));
    return pitches;
}

bool MatchesTarget(int sung, int target, int mode)
{
    if (mode == 0)
        return sung == target;
    if (mode == 1)
        return Mod12(sung) == Mod12(target);
    return false;
}

}  // namespace

// --- pure rules ---

int IntervalSing::ReferenceOctave(int d)
{
    // Adding 1 after the truncating division starts a new octave just past the tritone: d = 7 and
    // d = 17 both give 1, while 18 gives 2. The negative branch mirrors this, with -7 giving -1.
    if (d > 6)
        return (d - 6) / 12 + 1;
    if (d < -6)
        return (d + 6) / 12 - 1;
    return 0;
}

bool IntervalSing::SungTonesRight(const std::vector<int>& q, const std::vector<int>& a, int target, int mode,
                                  int firstToneState)
{
    if (a.empty() || q.size() < 2 || target < 0 || target >= static_cast<int>(q.size()))
        return false;
    const int expected = q[static_cast<std::size_t>(target)];
    // A lone tone has no distance to compare, so it is judged by the target alone, and only in
    // first-tone states 0 and 2.
    if (a.size() == 1)
        return (firstToneState == 0 || firstToneState == 2) && MatchesTarget(a[0], expected, mode);
    // The distance ignores direction because q runs from low to high while a descending answer
    // starts on the upper tone: q = 60, 67 with target 0 accepts a = 67, 60. The second tone must
    // still match the target.
    if (a.size() == 2)
        return std::abs(a[1] - a[0]) == q[1] - q[0] && MatchesTarget(a[1], expected, mode);
    return false;
}

// --- tExIntervalSing ---

tExIntervalSing::tExIntervalSing()
{
    OptionBits |= 1u << kObPlayStyles;
    IntervalSpellingAid = true;
}

void tExIntervalSing::CreateVoices()
{
    tExQuestionList::CreateVoices();
    if (tCXEditVoice* edit = EditVoice()) {
        edit->SetSequential(false);
        edit->ChordGrouping = true;
        // Sung tones stay in the order they were sung.
        edit->SetSorted(false);
    }
    if (QuestionVoice())
        QuestionVoice()->ChordGrouping = true;
    if (ResultVoice())
        ResultVoice()->ChordGrouping = true;
    if (tCXVoiceListEdit* list = EditList()) {
        list->Sheet().SetShortestNoteValue(kSheetShortestChord);
        list->Sheet().SetStartGapPct(kStartGapPct);
        list->Sheet().SetStartGap2Pct(kStartGap2Pct);
    }
}

void tExIntervalSing::ApplySetup()
{
    DefinitionList = ToneData() ? ToneData()->GetList(kToneKindIntervalSing) : nullptr;
    if (auto* setup = ChordSetup()) {
        // Written into the setup itself before the base class applies it. Ascending is the only
        // play mode left on; FillQuestionBag turns single items downwards instead.
        setup->Record[kChPlayModes] = 1u << pcAscending;
        setup->Record[kChVariantMode] = 0;
        tWindowOptionBlock block{};
        setup->GetControlFlags(block);
        block[kNoteIdPresetByte] = 1;   // any octave
        setup->SetControlFlags(block);
    }
    tExQuestionList::ApplySetup();
    // Without a setup the tonic test fails, so the reference tone counts as shown.
    ReferenceToneShown = !(Setup() && Setup()->TonicApplies()) || RootChoiceMode == 4;
}

// The base class fills the bag first and this pass only changes directions: item 25 keeps its
// choice, item 26 becomes descending. The rules that ask for the direction rely on this.
void tExIntervalSing::FillQuestionBag(int copies)
{
    tExQuestionList::FillQuestionBag(copies);
    for (tQuestionPair& pair : QuestionBag)
        if (pair.Item > kLastAscendingItem)
            pair.Choice = pcDescending;
}

// A descending question starts from its upper tone, which is index 1. GetRootOffset must pick its
// tone by the same rule.
int tExIntervalSing::GetReferenceToneIndex(int item, int variant, bool descending) const
{
    (void)item;
    (void)variant;
    return descending ? 1 : 0;
}

// Gives the reference tone's pitch in the item's first variant. The item must be a valid index
// into Items, as it is not checked here; one without variants gives 0.
int tExIntervalSing::GetRootOffset(int item, bool descending) const
{
    const tToneIdItem& entry = Items[static_cast<std::size_t>(item)];
    if (entry.Variants.empty())
        return 0;
    return entry.Variants[0].tones[descending ? 1 : 0].pitch;
}

bool tExIntervalSing::Descending() const
{
    const tCXVoiceListEdit* list = EditList();
    return list && list->PlayType().PlayChoice() == pcDescending;
}

// Windows of an octave or more stay as they are. A window of 60..65 becomes 60..72 for a
// descending question and 53..65 otherwise.
void tExIntervalSing::WidenRootWindow(int& low, int& high) const
{
    if (high - low >= 12)
        return;
    if (Descending())
        high = low + 12;
    else
        low = high - 12;
}

// Until the question is answered, a new question or a repeat schedules the reference tone alone,
// since playing the whole voice would give away the target. Other reasons, and answered questions,
// take the base class's route.
void tExIntervalSing::ScheduleVoices(int reason)
{
    tCXStaffVoice* question = QuestionVoice();
    const bool referenceOnly = !Answered() && (reason == kPlayNewQuestion || reason == kPlayRepeat);
    if (!referenceOnly || !question || !CXMidiPlayer) {
        tExQuestionList::ScheduleVoices(reason);
        return;
    }
    question->Muted = false;
    CXMidiPlayer->AddVoice(question, ReferenceToneIndex, nullptr, nullptr, ReferenceToneIndex);
}

// Leaves the text untouched while there is no question or its reference index is out of range.
void tExIntervalSing::GetStatusText(std::string& text)
{
    const tCXStaffVoice* question = QuestionVoice();
    const tCXVoiceListEdit* list = EditList();
    if (!question || !list || ReferenceToneIndex < 0 || question->Count() <= ReferenceToneIndex)
        return;
    tCXNoteEx* reference = question->Item(ReferenceToneIndex);
    const std::string name =
        list->Key().GetToneName(reference->GetPitch(), reference->GetAccidental().GetType(), false);
    const int id = list->PlayType().PlayChoice() == pcAscending ? kTxtSingUp : kTxtSingDown;
    text = SafeFormat(LangText(id), {QuestionLabel(), name});
}

// Expects the answer to hold just the sung tone, at index 0; CheckAnswer sees to that. The
// reference is a copy, so moving its octave does not alter the question.
void tExIntervalSing::InsertReferenceTone()
{
    tCXEditVoice* answer = EditVoice();
    const tCXStaffVoice* question = QuestionVoice();
    if (!answer || !question || ReferenceToneIndex < 0 || ReferenceToneIndex >= question->Count()
        || TargetToneIndex() >= question->Count())
        return;
    auto reference = tCXNoteEx::CreateCopy(*question->Item(ReferenceToneIndex));
    if (NoteIdentificationMode == 1) {
        const int sung = static_cast<std::int8_t>(answer->Item(0)->GetPitch());
        const int target = static_cast<std::int8_t>(question->Item(TargetToneIndex())->GetPitch());
        // With reference 60, target 67 and 79 sung, the difference of 12 gives one octave and the
        // reference becomes 72. The pair 72, 79 then keeps the question's distance of 7, which
        // SungTonesRight demands.
        const int pitch = reference->GetPitch() + 12 * IntervalSing::ReferenceOctave(sung - target);
        // A sung tone at the edge of the MIDI range keeps the reference in range.
        if (pitch >= 0 && pitch <= 127)
            reference->SetPitch(pitch);
    }
    answer->InsertNote(0, std::move(reference));
    // The sung tone was spelled alone; spell it now from the reference's
    // letter, as the interval is written (a minor 6th above Db is a Bbb).
    const tCXNoteEx* written = answer->Item(0);
    tCXNoteEx* sung = answer->Item(1);
    if (sung->Rest || sung->Unpitched || sung->GetPitch() < 0)
        return;
    const int offset = QuestionList::SpellFromReference(written->GetPitch(), written->SpellingAccidental().GetOffset(),
                                                        sung->GetPitch(), LetterSteps(sung->GetPitch() - written->GetPitch()));
    // No usable spelling from this letter: the sung tone keeps the accidental it had.
    if (offset == QuestionList::kNoSpelling)
        return;
    sung->GetAccidental().SetFromOffset(offset);
    if (tCXVoiceListEdit* list = EditList())
        list->Key().AssignNoteDegree(*sung);
}

void tExIntervalSing::CheckAnswer()
{
    // A MIDI keyboard's new answer clears the shown reference tone, so a
    // lone tone that is not the given one was played alone and gets its
    // reference, as a sung tone without the hint does.
    const bool firstToneShown = ShowFirstTone && FirstToneState != 2;
    // A preselected tone is the given reference, so a lone tone without that mark came from the
    // user.
    const tCXEditVoice* answer = EditVoice();
    const bool loneTonePlayed = answer && answer->Count() == 1 && answer->Item(0)->Relation != qrPreselected;
    if (!Answered() && QuestionPosed() && AnswerCount() == 1 && (!firstToneShown || loneTonePlayed)) {
        InsertReferenceTone();
    } else if (!Answered() && QuestionPosed() && NoteIdentificationMode == 1 && AnswerCount() == 2 &&
               answer->Item(0)->Relation == qrPreselected && answer->Item(1)->Relation != qrPreselected) {
        // The shown reference and the sung tone: where octaves do not count the
        // reference goes to the octave of the sung tone, as an inserted one does.
        const int sung = static_cast<std::int8_t>(answer->Item(1)->GetPitch());
        const tCXStaffVoice* question = QuestionVoice();
        // A given reference already in the nearest octave stays. Otherwise it is deleted, which
        // leaves the sung tone alone at index 0, as InsertReferenceTone expects.
        if (question && TargetToneIndex() < question->Count() &&
            IntervalSing::ReferenceOctave(sung - static_cast<std::int8_t>(question->Item(TargetToneIndex())->GetPitch())) != 0) {
            tCXEditVoice* edit = EditVoice();
            const bool undo = edit->UndoEnabled();
            edit->SetUndoEnabled(false);
            (void)edit->DeleteNote(0);
            edit->SetUndoEnabled(undo);
            InsertReferenceTone();
        }
    }
    tExQuestionList::CheckAnswer();
}

int tExIntervalSing::CheckToneAnswer(bool mark)
{
    (void)mark;
    const bool right = IntervalSing::SungTonesRight(Pitches(QuestionVoice()), Pitches(EditVoice()), TargetToneIndex(),
                                                    NoteIdentificationMode, FirstToneState);
    return right ? 2 : 0;
}

// The base class's item is taken as the ascending one. Two tones sung from high to low move it to
// its twin, so 2 becomes 26; a result of 0 or less passes through unchanged.
int tExIntervalSing::IdentifyAnswer()
{
    const int found = tExQuestionList::IdentifyAnswer();
    const std::vector<int> answer = Pitches(EditVoice());
    if (found > 0 && answer.size() == 2 && answer[0] > answer[1])
        return found + kDescendingTwinOffset;
    return found;
}
