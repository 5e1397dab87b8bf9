// Staff-voice operations that change the rhythm or pitch of many notes:
// rest filling, moving music into the next bar, absorbing rests, cutting long
// notes and transposing.

#include "music/restfill.h"

#include <algorithm>

#include "music/voices.h"

namespace RestFill {

namespace {

// Fills one chunk of t ticks, largest value first; returns the chosen rests
// largest first (the caller inserts them in reverse).
void PlanChunk(const tTimeSignature* ts, int t, bool allowDotted, std::vector<tRestValue>& chosen, int& unfilled)
{
    // Value codes halve in length from 6, a whole, down to 1, a 32nd. A span of seven 32nds steps
    // past codes 6 to 4, then takes an eighth, a 16th and a 32nd, which leaves nothing.
    int v = 6;
    while (t > 0) {
        const int plain = NoteDef::DurationTableTicks(v, 0);
        if (plain > t) {
            if (v > 1) {
                --v;
                continue;
            }
            // Shorter than a 32nd: only a tuplet value of exactly that length
            // keeps later start ticks right; anything else stays unfilled.
            int value = 0;
            int modifier = 0;
            if (NoteDef::FindNoteValueForTicks(t, value, modifier))
                chosen.push_back({value, modifier});
            else
                unfilled += t;
            return;
        }
        const int dotted = NoteDef::DurationTableTicks(v, 1);
        // A dotted rest has to use up the remainder exactly and also reach the end of a beat
        // group; otherwise the span is split into plain values.
        const bool useDotted = allowDotted && t == dotted && ts && dotted == ts->TicksToGroupEnd(t);
        chosen.push_back({v, useDotted ? 1 : 0});
        if (useDotted || t == plain)
            return;
        t -= plain;
        v = std::max(v - 1, 1);
    }
}

// Planning runs largest first, but the rests are appended smallest first, so the longest one ends
// on the chunk's closing boundary. Leftover ticks are added to unfilled, which therefore sums over
// several chunks.
void AppendChunk(const tTimeSignature* ts, int t, bool allowDotted, std::vector<tRestValue>& plan, int& unfilled)
{
    std::vector<tRestValue> chosen;
    PlanChunk(ts, t, allowDotted, chosen, unfilled);
    plan.insert(plan.end(), chosen.rbegin(), chosen.rend());
}

}  // namespace

std::vector<tRestValue> PlanRests(const tTimeSignature* signature, int ticks, int& unfilled)
{
    unfilled = 0;
    std::vector<tRestValue> plan;
    if (ticks <= 0)
        return plan;
    const bool defined = signature && signature->Preset() != 0 && signature->GroupCount() > 0;
    if (!defined) {
        AppendChunk(signature, ticks, false, plan, unfilled);
        return plan;
    }
    const bool allowDotted = !signature->IsEvenMetre();
    // Walks back from the last group until the groups cover the span, with c as their total. With
    // four groups of 8 and a span of 20, it stops at g = 1 with c = 24; the first chunk is 20 - 16
    // = 4 and two full groups of 8 follow.
    int g = signature->GroupCount() - 1;
    int c = signature->GroupTicks(g);
    while (c < ticks && g > 0) {
        --g;
        c += signature->GroupTicks(g);
    }
    // When the span is longer than the whole bar, g stops at 0 and this first chunk takes the
    // surplus too.
    AppendChunk(signature, ticks - (c - signature->GroupTicks(g)), allowDotted, plan, unfilled);
    for (int later = g + 1; later < signature->GroupCount(); ++later)
        AppendChunk(signature, signature->GroupTicks(later), allowDotted, plan, unfilled);
    return plan;
}

}  // namespace RestFill

namespace {

std::unique_ptr<tCXNoteEx> MakeRest(int value, int modifier)
{
    auto rest = std::make_unique<tCXNoteEx>(-1, atNoAccidental, -1, 7);
    rest->SetNoteValue(value, modifier, true);
    return rest;
}

}  // namespace

// With keepIndex, the rests go in at one position and push the earlier ones right, so the plan
// ends up reversed and index stays on the first new rest. Without it, the plan keeps its order and
// index ends just past the last rest. The result is the number of ticks no rest could fill; by
// that much, later notes start too early.
int tCXStaffVoice::FillWithRests(int& index, int ticks, bool keepIndex, std::uint16_t extraFlags)
{
    int unfilled = 0;
    const std::vector<RestFill::tRestValue> plan = RestFill::PlanRests(m_timeSignature, ticks, unfilled);
    tLayoutSuspender suspend(*this);   // one layout pass for all the rests
    for (const RestFill::tRestValue& r : plan) {
        auto rest = MakeRest(r.value, r.modifier);
        rest->FlagWord = static_cast<std::uint16_t>(rest->FlagWord | extraFlags);
        InsertNote(index, std::move(rest));
        if (!keepIndex)
            ++index;
    }
    return unfilled;
}

// Moves the note at tick, and what follows it, to the same place in the next bar. With a bar of 32
// and tick 40, 24 ticks of rests close the current bar and 8 open the next, so the note lands on
// 72, still 8 into its bar.
void tCXStaffVoice::SplitAtTick(int tick)
{
    if (!HasTimeSignature())
        return;
    ComputeStartTicks();   // positions must be current even when layout was off
    int index = FindNoteAtTick(tick);
    if (index < 0)
        return;
    tLayoutSuspender suspend(*this);
    // Rests are about to separate this note from the one before it, so a tie would no longer join
    // two notes.
    GetNote(index)->Tied = false;
    const int bar = m_timeSignature->BarTicks();
    (void)FillWithRests(index, tick % bar, true, 0);   // bar lengths are whole rest values
    (void)FillWithRests(index, m_timeSignature->TicksToBarEnd(tick), false, 0);
}

// Lengthens a note over the rests that follow it in the same bar, provided the sum is a single
// note value: a quarter and an eighth rest become a dotted quarter. The total length is unchanged,
// so bar numbers computed at the start stay valid throughout the loop.
void tCXStaffVoice::AbsorbFollowingRests()
{
    SetLayoutOn(false);
    // Bar numbers must be current even when layout was off before.
    ComputeStartTicks();
    ComputeBarNumbers();
    int run = -1;
    int runBar = 0;
    int sum = 0;
    for (int i = 0; i < Count(); ++i) {
        tCXNoteEx* note = GetNote(i);
        if (!note->Rest) {
            run = i;
            runBar = note->BarNumber;
            sum = note->GetTableDurationTicks();
            continue;
        }
        if (run < 0)
            continue;
        if (note->BarNumber != runBar) {
            run = -1;
            continue;
        }
        sum += note->GetTableDurationTicks();
        // The sum is tested once the run of rests is complete, so a note takes the whole run or
        // none of it.
        const bool lastOfRun = i == Count() - 1 || !GetNote(i + 1)->Rest || GetNote(i + 1)->BarNumber != runBar;
        int value = 0;
        int modifier = 0;
        if (!lastOfRun || !NoteDef::FindNoteValueForTicks(sum, value, modifier))
            continue;
        tCXNoteEx* head = GetNote(run);
        // The gain has to be read before the head gets its new value, since both come from the
        // head's table duration.
        const int gain = sum - head->GetTableDurationTicks();
        head->SetNoteValue(value, modifier, false);
        head->SetDurationTicks(-1);
        int removed = 0;
        int j = i;
        while (removed < gain && j > run) {
            removed += GetNote(j)->GetTableDurationTicks();
            DeleteNote(j);
            --j;
        }
        // Resumes at the head, as the deleted rests have shifted the later notes down.
        i = j;
        run = -1;
    }
    SetLayoutOn(true);
}

namespace {

// Tuplet rests stay out of a run, because merging them into plain values would break up their
// tuplet.
bool JoinsRun(const tCXNoteEx& note) { return note.Rest && note.Modifier <= 1; }

}  // namespace

// Replaces runs of rests within one bar by fewer rests: by one plain or dotted rest if the sum
// allows it, otherwise by the beat-group plan if that has fewer rests than the run. The total
// length stays the same, so later notes keep their start ticks.
void tCXStaffVoice::MergeRests()
{
    tLayoutSuspender suspend(*this);
    ComputeStartTicks();
    ComputeBarNumbers();
    for (int first = 0; first < Count(); ++first) {
        if (!JoinsRun(*GetNote(first)))
            continue;
        const int bar = GetNote(first)->BarNumber;
        int last = first;
        int sum = GetNote(first)->GetTableDurationTicks();
        while (last + 1 < Count() && JoinsRun(*GetNote(last + 1)) && GetNote(last + 1)->BarNumber == bar)
            sum += GetNote(++last)->GetTableDurationTicks();
        if (last == first)
            continue;
        int value = 0;
        int modifier = 0;
        if (NoteDef::FindNoteValueForTicks(sum, value, modifier) && modifier <= 1) {
            tCXNoteEx* head = GetNote(first);
            head->SetNoteValue(value, modifier, true);
            head->SetDurationTicks(-1);
            for (int i = last; i > first; --i)
                DeleteNote(i);
            continue;
        }
        int unfilled = 0;
        const std::vector<RestFill::tRestValue> plan = RestFill::PlanRests(m_timeSignature, sum, unfilled);
        if (unfilled != 0 || static_cast<int>(plan.size()) >= last - first + 1)
            first = last;   // refilling would not shorten the run, or would move later notes
        else {
            // The flags are saved before the rests are deleted and handed to the replacements, so
            // these keep the marks of the first rest.
            const std::uint16_t flags = GetNote(first)->FlagWord;
            for (int i = last; i >= first; --i)
                DeleteNote(i);
            int at = first;
            (void)FillWithRests(at, sum, false, flags);
            // FillWithRests has moved at past the new rests; stepping back one lets the loop's
            // increment continue with the note after them.
            first = at - 1;
        }
    }
}

void tCXStaffVoice::SplitLongNotes()
{
    if (!HasTimeSignature())
        return;
    int beatValue = m_timeSignature->BeatUnit();
    int beatModifier = 0;
    // With an eighth as beat unit and a numerator divisible by three, as in 6/8, the beat is a
    // dotted quarter.
    if (beatValue == 3 && m_timeSignature->Numerator() % 3 == 0) {
        beatValue = 4;
        beatModifier = 1;
    }
    const int beat = NoteDef::DurationTableTicks(beatValue, beatModifier);
    if (beat <= 0)
        return;
    // Layout is switched off after the early returns, so those leave its state alone.
    SetLayoutOn(false);
    for (int i = 0; i < Count(); ++i) {
        tCXNoteEx* note = GetNote(i);
        const int d = note->GetTableDurationTicks();
        if (note->Rest || d <= beat)
            continue;
        note->SetNoteValue(beatValue, beatModifier, false);
        note->SetDurationTicks(beat);
        // One beat stays with the note itself: a half note over a quarter beat gives 2 - 1 = 1
        // rest.
        const int rests = d / beat - 1;   // a remainder below one beat is dropped
        for (int r = 0; r < rests; ++r)
            InsertNote(i + 1, MakeRest(beatValue, beatModifier));
        i += rests;
    }
    SetLayoutOn(true);
}

// Shifts pitched notes and their chord roots, then respells them if there is a key. Clamping loses
// information: 120 raised by 12 becomes 127, and lowering it again gives 115.
void tCXStaffVoice::Transpose(int semitones)
{
    tLayoutSuspender suspend(*this);
    // Pitches stay within 0..127: below 0 a note would turn into a rest or an
    // unpitched note.
    auto shifted = [semitones](int pitch) { return std::clamp(pitch + semitones, 0, 127); };
    for (tCXNoteEx* note : *this) {
        if (note->Rest || note->GetPitch() < 0)
            continue;
        note->SetPitch(shifted(note->GetPitch()));
        if (m_key)
            m_key->SpellNoteInKey(*note, false);
        if (!note->HasChordRoot())
            continue;
        note->SetRootPitch(shifted(note->ChordRoot));
        if (!m_key)
            continue;
        // The key spells notes, not chord roots, so a temporary note carries the shifted root and
        // its degree through the spelling and hands back the accidental.
        tCXNoteEx scratch(note->ChordRoot, atNoAccidental, -1, 7);
        scratch.Degree = note->RootDegree;
        m_key->SpellNoteInKey(scratch, false);
        note->SetRootAccidental(scratch.GetAccidental());
    }
}
