/*
 * Turns playing time into staff positions for the main voice, so that a cursor and a pitch can be
 * placed on the score. SetTempo comes first: it stores a start time in each note, and
 * CursorXAtTime interpolates between those times. StaffYAtTime needs only a note index and a
 * pitch. Without a main voice, both position queries return 0.
 */
#include "music/realtimelists.h"

#include <cmath>

namespace RealTime {

int NoteStartMs(const tCXNoteEx& note) { return note.LayoutData.ints[kStartMsSlot]; }

void SetNoteStartMs(tCXNoteEx& note, int ms) { note.LayoutData.ints[kStartMsSlot] = ms; }

// Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int RoundHalfEven(double value)
{
    // The program never leaves the default to-nearest-even rounding mode.
    return static_cast<int>(std::nearbyint(value));
}

}  // namespace RealTime

tCXVoiceListRealTime::tCXVoiceListRealTime() : tCXQuestionVoiceList(true, 0) {}

void tCXVoiceListRealTime::Assign(const tCXVoiceListBase& source)
{
    tCXQuestionVoiceList::Assign(source);
    const auto* list = dynamic_cast<const tCXVoiceListRealTime*>(&source);
    if (!list || list == this)
        return;
    // The main voice is carried over by its index, since the source's pointer refers to a voice in
    // the other list.
    const int main = list->MainVoice() ? list->IndexOf(list->MainVoice()) : -1;
    SetMainVoice(GetVoice(main));
    m_tempo = list->m_tempo;
    LeadInBar = list->LeadInBar;
    SetStarted(list->m_started);
}

void tCXVoiceListRealTime::SetTempo(int bpm)
{
    // Stored even when the method then returns early; in that case the notes keep their earlier
    // start times.
    m_tempo = bpm;
    tCXStaffVoice* voice = MainVoice();
    if (!voice || bpm <= 0)
        return;
    // Summed unrounded so that long pieces do not drift.
    double time = 0.0;
    // With notes of 333.4 ms the starts are 0, 333, 667 and 1000; adding rounded lengths would
    // give 999 for the last.
    for (tCXNoteEx* note : *voice) {
        RealTime::SetNoteStartMs(*note, RealTime::RoundHalfEven(time));
        time += note->GetDurationMs(bpm);
    }
}

int tCXVoiceListRealTime::AdvanceBars(int n)
{
    if (TimeSignature().Preset() == 0 || m_tempo <= 0)
        return 0;
    // Rounds once for all n bars, and returns exactly what was added to the offset so that a
    // caller can shift its own times equally.
    const int added = RealTime::RoundHalfEven(n * TimeSignature().BarDurationMs(m_tempo));
    m_timeOffset += added;
    return added;
}

int tCXVoiceListRealTime::LeadingRestBars() const
{
    const tCXStaffVoice* voice = MainVoice();
    const int barTicks = TimeSignature().BarTicks();
    if (!voice || voice->IsEmpty() || !voice->FirstNote()->Rest || barTicks <= 0)
        return 0;
    int ticks = 0;
    for (const tCXNoteEx* note : *voice) {
        if (!note->Rest)
            break;
        ticks += note->GetTableDurationTicks();
    }
    // Integer division drops an unfinished bar: with 96 ticks to the bar, 240 ticks of rests count
    // as 2 bars.
    return ticks / barTicks;
}

bool tCXVoiceListRealTime::EndsLine(const tCXStaffVoice& voice, int noteIndex) const
{
    // Must come first: CursorXAtTime reads the note at noteIndex + 1 whenever this method returns
    // false.
    if (noteIndex == voice.Count() - 1)
        return true;
    const tCXNoteEx& note = *voice.GetNote(noteIndex);
    const tStaffBars& bars = Sheet().Bars();
    const tStaffBar* bar = bars.GetBar(note.BarNumber);
    const tStaffBar* next = bars.GetBar(note.BarNumber + 1);
    return bar && next && note.BarNumber < bars.Count() - 1 && next->LineIndex > bar->LineIndex &&
           note.BarlineCode == 1;
}

int tCXVoiceListRealTime::CursorXAtTime(int timeMs, int noteIndex) const
{
    const tCXStaffVoice* voice = MainVoice();
    if (!voice || noteIndex < 0 || noteIndex >= voice->Count())
        return 0;
    const tCXNoteEx& note = *voice->GetNote(noteIndex);
    const int x0 = note.GetDrawPosition().x;
    const int t0 = RealTime::NoteStartMs(note);
    int x1 = x0;
    int t1 = t0;
    // At a line end the cursor runs to the bar's right edge over the note's own duration. Aiming
    // at the next note would send it back across the staff.
    if (EndsLine(*voice, noteIndex)) {
        const tStaffBar* bar = Sheet().Bars().GetBar(note.BarNumber);
        x1 = bar ? bar->Rect.right : x0;
        t1 = t0 + RealTime::RoundHalfEven(note.GetDurationMs(m_tempo));
    } else {
        const tCXNoteEx& next = *voice->GetNote(noteIndex + 1);
        x1 = next.GetDrawPosition().x;
        t1 = RealTime::NoteStartMs(next);
    }
    if (t1 == t0)   // a note of no length: the cursor stays on it
        return x0;
    // The ratio is not limited to 0..1. From x 100 at 1000 ms to x 160 at 1500 ms, 1250 ms gives
    // 130, but 1750 ms gives 190.
    const float ratio = static_cast<float>(timeMs - t0) / static_cast<float>(t1 - t0);
    return RealTime::RoundHalfEven(static_cast<float>(x0) + static_cast<float>(x1 - x0) * ratio);
}

int tCXVoiceListRealTime::StaffYAtTime(int noteIndex, const tPitchItem& item) const
{
    const tCXStaffVoice* voice = MainVoice();
    if (!voice || noteIndex < 0 || noteIndex >= voice->Count())
        return 0;
    tCXNoteEx* note = voice->GetNote(noteIndex);
    if (item.Pitch < 1)
        return note->GetDrawPosition().y;
    const tStaffBar* bar = Sheet().Bars().GetBar(note->BarNumber);
    const int line = bar ? bar->LineIndex : 0;
    // An octave spans seven staff steps, or 3.5 spaces, over twelve semitones, hence 7/24 of a
    // space. Integer division truncates: a spacing of 24 gives 7, one of 10 gives 2.
    const int u = Sheet().StaffSpacing() * 7 / 24;   // one semitone in pixels
    tCXNoteEx* used = note;
    // A rest has no pitch to measure from, so a sounding neighbour on the same line serves as
    // reference, the following note before the preceding one.
    if (note->Rest) {
        auto onSameLine = [&](int index) {
            if (index < 0 || index >= voice->Count() || voice->GetNote(index)->Rest)
                return false;
            const tStaffBar* other = Sheet().Bars().GetBar(voice->GetNote(index)->BarNumber);
            return (other ? other->LineIndex : 0) == line;
        };
        if (onSameLine(noteIndex + 1))
            used = voice->GetNote(noteIndex + 1);
        else if (onSameLine(noteIndex - 1))
            used = voice->GetNote(noteIndex - 1);
    }
    // Still a rest means neither neighbour was usable, so the height comes from the stave itself.
    if (used->Rest) {
        const tStave* stave = System().GetStave(note->StaveIndex);
        if (!stave)
            return note->GetDrawPosition().y;
        const tAccidentalType accidental = Key().ChooseAccidental(item.Pitch);
        const int written = item.Pitch + (accidental == atNatural ? 0 : accidental);
        const int rowTop = line >= 0 && line < static_cast<int>(stave->Rows().size())
                               ? stave->Rows()[static_cast<std::size_t>(line)].top
                               : 0;
        return stave->PitchToY(written) + rowTop - RealTime::RoundHalfEven(item.Cents / 100.0 * u);
    }
    int d = item.Pitch - used->GetPitch();
    // Brings the distance into -6..5, the nearest octave: 13 becomes 1 and -7 becomes 5.
    if (OctaveFold)
        d = PosMod(d + 66, 12) - 6;
    // Subtracts because y grows downwards. With u 7, d 1 and 50 cents, 1050 / 100 moves the result
    // up by 10 pixels; dividing last keeps the cents from being lost.
    return used->GetDrawPosition().y - (u * (d * 100 + item.Cents)) / 100;
}
