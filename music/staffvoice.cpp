// The layout pass of the staff voice: start ticks, bar numbers, beams, stems,
// swing, filler-rest visibility, accents, and the grand-staff split.

#include "music/voices.h"

namespace {

// Works out from a voice's note sequence where each note starts, its bar, beam, stem direction,
// swung length and accent. Each pass leaves on the notes what later ones read: start ticks give
// bar numbers and accents, beam groups decide shared stems. Positions come from the table
// durations, while swing changes only the played ones. Spreading bars over two staves is a
// separate step that relies on the barline codes being set.
bool IsBeamable(const tCXNoteEx& note) { return note.NoteValue >= 1 && note.NoteValue <= 3; }

int EffectiveValue(const tCXNoteEx& note) { return note.NoteValue == 0 ? 6 : note.NoteValue; }

bool PlainOrDotted(const tCXNoteEx& note) { return note.Modifier <= 1; }

bool IsPlainSixteenth(const tCXNoteEx& note) { return note.NoteValue == 2 && note.Modifier == 0; }

// Single notes at or above the threshold get stems down: the middle line,
// except on the octave-lower treble clef, which keeps the treble threshold
// of its sounding octave.
int StemThreshold(int clef)
{
    switch (clef) {
    case kClefBass: return 50;
    case kClefAlto: return 60;
    case kClefTrebleOctaveDown: return 83;
    default: return 71;
    }
}

void Grow(tCXNoteEx& note, int ticks) { note.SetDurationTicks(note.GetDurationTicks() + ticks); }

}  // namespace

void tCXStaffVoice::UpdateLayout()
{
    m_layoutError = tLayoutError::None;
    ComputeStartTicks();
    ComputeBarNumbers();
    if (!HasTimeSignature())
        return;
    // An invisible voice skips beams and stems but still gets its swing and accents.
    if (m_visible) {
        ComputeBeams();
        ComputeStems();
    }
    ApplySwing(false);
    ApplyRestVisibility();
    if (AccentsOn)
        ComputeAccents();
}

void tCXHarmonyVoice::UpdateLayout()
{
    SetLayoutError(tLayoutError::None);
    ComputeStartTicks();
    ComputeBarNumbers();
    ApplySwing(false);
}

void tCXStaffVoice::ComputeStartTicks()
{
    int t = 0;
    for (tCXNoteEx* note : *this) {
        // With ChordGrouping the notes of a group share one start, and time moves on only at the
        // note with GroupEnd: three grouped notes of 840 ticks all start at 0, the next note at
        // 840.
        note->StartTicks = t;
        // Table durations: swing changes playback only, never positions.
        if (!ChordGrouping || note->GroupEnd)
            t += note->GetTableDurationTicks();
    }
}

void tCXStaffVoice::ComputeBarNumbers()
{
    if (HasTimeSignature()) {
        for (int i = 0; i < Count(); ++i)
            GetNote(i)->BarNumber = m_timeSignature->BarIndexAt(GetNote(i)->StartTicks);
        // A second pass, because a barline depends on the next note's bar number. Code 1 marks a
        // bar change, 2 the end of the voice, 0 no barline.
        for (int i = 0; i < Count(); ++i) {
            tCXNoteEx* note = GetNote(i);
            if (i == Count() - 1)
                note->SetBarlineAfter(2);
            else
                note->SetBarlineAfter(GetNote(i + 1)->BarNumber != note->BarNumber ? 1 : 0);
        }
        return;
    }
    // Without a time signature the barline codes already on the notes are the input and stay as
    // they are: codes 1 and 2 close a bar, so the following note counts up.
    int bar = 0;
    for (tCXNoteEx* note : *this) {
        note->BarNumber = bar;
        if (note->BarlineCode == 1 || note->BarlineCode == 2)
            ++bar;
    }
}

// Takes back the group number of a note left alone in its beam. It steps over rests and stops at
// the first sounding note of another group.
void tCXStaffVoice::UnbeamSingle(int from, std::uint32_t group)
{
    for (int i = from; i >= 0; --i) {
        tCXNoteEx* note = GetNote(i);
        if (note->Rest || note->BeamGroup == group)
            note->BeamGroup = 0;
        else
            return;
    }
}

// Here p is the position inside the bar and k the number of sounding notes in the current group. A
// beam can run across short rests, but a rest never counts in k, so one eighth and an eighth rest
// stay unbeamed.
void tCXStaffVoice::ComputeBeams()
{
    if (!HasTimeSignature())
        return;
    const tTimeSignature& ts = *m_timeSignature;
    const int n = Count();
    int p = 0;
    std::uint32_t group = 0;
    int k = 0;
    int i = 0;
    while (i < n) {
        while (i < n && (!IsBeamable(*GetNote(i)) || GetNote(i)->Rest)) {
            tCXNoteEx* note = GetNote(i);
            p += note->GetTableDurationTicks();
            note->BeamGroup = 0;
            if (ts.IsBarStart(p))
                p = 0;
            ++i;
        }
        if (i >= n)
            break;
        ++group;
        k = 0;
        while (i < n && IsBeamable(*GetNote(i))) {
            tCXNoteEx* note = GetNote(i);
            if (note->Rest) {
                p += note->GetTableDurationTicks();
                note->BeamGroup = 0;
            } else {
                const int end = p + note->GetTableDurationTicks();
                note->SetFlag(kNoteFlagPartialBeamForward, ts.IsSubdivisionStart(p, end));
                p = end;
                note->BeamGroup = group;
                ++k;
            }
            // A beam ends at each group or bar start. The number goes up even if nothing was
            // beamed, so numbers can have gaps.
            if (ts.IsGroupStart(p) || ts.IsBarStart(p)) {
                if (k == 1)
                    UnbeamSingle(i, group);
                ++group;
                k = 0;
            }
            if (ts.IsBarStart(p))
                p = 0;
            ++i;
        }
        // Walk back from the last note of the run: the note that ended it
        // may still carry a group number from an earlier pass.
        if (k == 1)
            UnbeamSingle(i - 1, group);
    }
    TurnPartialBeamsFromRests();
}

// Runs after all groups are numbered, since it compares the groups on both sides of a rest. Where
// they differ, or the rest cannot be beamed, the partial beams of both neighbours are turned away
// from the rest.
void tCXStaffVoice::TurnPartialBeamsFromRests()
{
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        tCXNoteEx* rest = GetNote(i);
        if (!rest->Rest)
            continue;
        if (i == 0 && n > 1) {
            GetNote(1)->SetFlag(kNoteFlagPartialBeamForward, true);
            continue;
        }
        tCXNoteEx* before = i > 0 ? GetNote(i - 1) : nullptr;
        tCXNoteEx* after = i + 1 < n ? GetNote(i + 1) : nullptr;
        const std::uint32_t b1 = before ? before->BeamGroup : 0;
        const std::uint32_t b2 = after ? after->BeamGroup : 0;
        if (b1 != b2 || !IsBeamable(*rest)) {
            if (after)
                after->SetFlag(kNoteFlagPartialBeamForward, true);
            if (before)
                before->SetFlag(kNoteFlagPartialBeamForward, false);
        } else if (!after) {
            rest->SetFlag(kNoteFlagPartialBeamForward, false);
        }
    }
}

void tCXStaffVoice::ComputeStems()
{
    const tStave* stave = GetStaff();
    if (stave && !IsPitchedClef(stave->Clef))
        return;
    if (m_stemMode == 0 || m_stemMode == 1) {
        for (tCXNoteEx* note : *this)
            note->StemDown = m_stemMode == 1;
        return;
    }
    if (stave) {
        ComputeAutoStems(*stave);
        return;
    }
    // Without a system there is nothing to measure against; a staff index
    // beyond the staves of a known system is a damaged song.
    if (!m_staves)
        return;
    for (const tCXNoteEx* note : *this)
        if (!note->Rest) {
            m_layoutError = tLayoutError::StaffMissing;
            return;
        }
}

void tCXStaffVoice::ComputeAutoStems(const tStave& stave)
{
    const int n = Count();
    int j = 0;
    while (j < n) {
        tCXNoteEx* start = GetNote(j);
        const bool nextTied = j + 1 < n && GetNote(j + 1)->Tied;
        if (start->BeamGroup > 0 || nextTied) {
            int last = j;      // last sounding note of the run
            int end = j;
            // The run grows over the same beam, tied notes and rests. Comparing with the last
            // sounding note lets a beam carry on past a rest, whose own group number is 0.
            while (end + 1 < n) {
                const tCXNoteEx* next = GetNote(end + 1);
                // Unbeamed notes share a group number of 0 but no beam.
                const bool sameBeam = next->BeamGroup > 0 && next->BeamGroup == GetNote(last)->BeamGroup;
                if (!(sameBeam || next->Tied || next->Rest))
                    break;
                ++end;
                if (!next->Rest)
                    last = end;
            }
            int sum = 0;
            int count = 0;
            bool soundingAfterStart = false;
            for (int i = j; i <= end; ++i) {
                tCXNoteEx* note = GetNote(i);
                if (note->Rest)
                    continue;
                sum += stave.PitchToY(note->GetStaffPitch());
                ++count;
                if (i > j)
                    soundingAfterStart = true;
            }
            if (soundingAfterStart) {
                // One direction for the whole run, from its average height: Y values of 10 and 30
                // with a spacing of 10 average 20, which does not exceed 2 * 10, so the stems go
                // down.
                const bool down = sum / count <= 2 * stave.Spacing();
                for (int i = j; i <= end; ++i)
                    if (!GetNote(i)->Rest)
                        GetNote(i)->StemDown = down;
            }
            j = end + 1;
            continue;
        }
        if (!start->Rest)
            start->StemDown = start->GetStaffPitch() >= StemThreshold(stave.Clef);
        ++j;
    }
}

void tCXStaffVoice::ApplySwing(bool reset)
{
    // Back to table durations first, because the shifts below are added on and would pile up with
    // each layout. In mode 0 without reset the durations stay as they are, so switching swing off
    // needs reset.
    if (reset || SwingMode != 0)
        for (tCXNoteEx* note : *this)
            note->SetDurationTicks(note->GetTableDurationTicks());
    if (SwingMode == 0)
        return;
    const bool sixteenths = (SwingMode & 2) != 0;
    // Bit 0 of SwingMode swings eighths, bit 1 sixteenths. A pair of 420 + 420 becomes 560 + 280,
    // or 630 + 210 when both bits are set.
    const int s = sixteenths ? 210 : 140;
    const int bar = m_timeSignature ? m_timeSignature->BarTicks() : -1;
    auto inBar = [bar](int t) { return bar > 0 ? t % bar : t; };
    const int n = Count();
    int t = 0;
    for (int i = 0; i < n; ++i) {
        tCXNoteEx& note = *GetNote(i);
        tCXNoteEx* prev = i > 0 ? GetNote(i - 1) : nullptr;
        tCXNoteEx* next = i + 1 < n ? GetNote(i + 1) : nullptr;
        if (SwingMode & 1) {
            if (prev && t % 420 == 0 && (inBar(t) / 420) % 2 == 1 && PlainOrDotted(*prev) && PlainOrDotted(note) &&
                EffectiveValue(*prev) >= 3 && EffectiveValue(note) >= 3) {
                Grow(*prev, s);
                Grow(note, -s);
            }
            if (!sixteenths && next) {
                // For sixteenth, eighth, sixteenth on a beat, 210, 420, 210 becomes 280, 350, 210
                // at the first note and 280, 280, 280 at the last, an even triplet.
                if (t % 840 == 0 && IsPlainSixteenth(note) && next->NoteValue != 2) {
                    Grow(note, 70);
                    Grow(*next, -70);
                } else if (t % 840 == 630 && IsPlainSixteenth(note) && prev && prev->NoteValue != 2) {
                    Grow(note, 70);
                    Grow(*prev, -70);
                }
            }
        }
        if (sixteenths && prev && t % 210 == 0 && (inBar(t) / 210) % 2 == 1 && PlainOrDotted(*prev) &&
            PlainOrDotted(note)) {
            Grow(*prev, 70);
            Grow(note, -70);
        }
        // Steps by table duration, so the grid tests above are not thrown off by the swing just
        // applied.
        t += note.GetTableDurationTicks();
    }
}

void tCXStaffVoice::ApplyRestVisibility()
{
    for (tCXNoteEx* note : *this)
        if (note->GetFlag(kNoteFlagFillerRest))
            note->SetFlag(kNoteFlagHidden, !ShowFillerRests);
}

void tCXStaffVoice::ComputeAccents()
{
    if (!HasTimeSignature())
        return;
    const tTimeSignature& ts = *m_timeSignature;
    const int bar = ts.BarTicks();
    const int n = Count();
    int i = 0;
    while (i < n) {
        tCXNoteEx* note = GetNote(i);
        if (note->Modifier == 2 && i + 2 < n) {
            note->Accent = 1;
            GetNote(i + 1)->Accent = -1;
            GetNote(i + 2)->Accent = 0;
            i += 3;
            continue;
        }
        const int start = note->StartTicks;
        int v = 0;
        if (SwingMode != 0) {
            const int q = start % bar;
            if (q == 0 || q == 1680)
                v = -1;
            else if (q == 840 || q == 2520 || q == 4200)
                v = 0;
            else
                v = q % 840 == 630 ? 2 : 1;
        } else {
            // Starts from -2 and adds 1 each for a bar, group and beat start, so a start that is
            // all three gets 1. The group counts only if the first group spans more than one unit.
            // An effective value of 4 or more is then lifted from -2 to -1.
            v = (ts.IsBarStart(start) ? 1 : 0) + (ts.GetGroup(0).units > 1 && ts.IsGroupStart(start) ? 1 : 0) +
                (ts.IsBeatStart(start) ? 1 : 0) - 2;
            if (v < -1 && EffectiveValue(*note) >= 4)
                ++v;
        }
        note->Accent = static_cast<std::int8_t>(v);
        ++i;
    }
}

// Reads the barline codes, so it must follow ComputeBarNumbers. All notes go to the voice's own
// stave first; only a braced treble stave is then split, bar by bar, with the next stave.
void tCXStaffVoice::MapToStaves(const tSystem& system)
{
    const tStave* stave = system.GetStave(m_staffIndex);
    if (!stave)
        return;
    for (tCXNoteEx* note : *this)
        note->SetStaveIndex(m_staffIndex);
    if (!GrandStaffSplit || !stave->Braced || stave->Clef != kClefTreble)
        return;
    int first = 0;
    for (int i = 0; i < Count(); ++i) {
        if (GetNote(i)->BarlineCode != 0 || i == Count() - 1) {
            SplitBarOverGrandStaff(first, i, m_staffIndex + 1);
            first = i + 1;
        }
    }
}

// A bar reaching above 65 and below 55 sends its notes under 60 down and keeps its rests: 72
// stays, 48 moves. A bar no higher than 65 moves whole, rests included, if it reaches further
// below 60 than above: 50 to 64 moves (10 > 4), 57 to 64 stays (3 against 4). A bar of rests alone
// stays.
void tCXStaffVoice::SplitBarOverGrandStaff(int first, int last, int lowerStave)
{
    int lead = first;
    while (lead <= last && GetNote(lead)->Rest)
        ++lead;
    if (lead > last)
        return;
    int hi = GetNote(lead)->GetStaffPitch();
    int lo = hi;
    for (int i = first; i <= last; ++i) {
        tCXNoteEx* note = GetNote(i);
        const int pitch = note->GetPitch();
        if (pitch == -1)
            continue;
        if (pitch > hi)
            hi = note->GetStaffPitch();
        else if (pitch < lo)
            lo = note->GetStaffPitch();
    }
    if (hi > 65 && lo < 55) {
        for (int i = first; i <= last; ++i) {
            tCXNoteEx* note = GetNote(i);
            if (note->GetPitch() != -1 && note->GetStaffPitch() < 60)
                note->SetStaveIndex(lowerStave);
        }
    } else if (hi <= 65 && 60 - lo > hi - 60) {
        for (int i = first; i <= last; ++i)
            GetNote(i)->SetStaveIndex(lowerStave);
    }
}
