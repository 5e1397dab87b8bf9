// The staff's score layout: stages, header, note spacing, columns, the
// vertical pass and the staff margins.

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "instruments/editmanager.h"
#include "instruments/staffcontrol.h"
#include "music/canvas.h"
#include "music/keys.h"
#include "music/labeldraw.h"
#include "music/labels.h"
#include "music/realtimelists.h"
#include "music/sheetlayout.h"
#include "music/sheetoptions.h"
#include "music/voicelists.h"

namespace {

// The width (hundredths of a step) of a whole head's ink and a pixel of paper.
constexpr int kWholeHeadWidthPct = 200;

// How far (hundredths of a step) an accidental's ink reaches above or below
// its note's line in the music font.
int AccidentalReachPct(tAccidentalType type, bool up)
{
    // A flat's stem rises well above its line while its bowl hardly drops below, hence the two
    // values. Signs not listed give 0; callers take the larger of this and 50, so the head itself
    // then decides.
    switch (type) {
    case atFlat: case atDoubleFlat: return up ? 200 : 60;
    case atSharp: return 155;
    case atNatural: return up ? 165 : 150;
    case atDoubleSharp: return 65;
    default: return 0;
    }
}

bool PitchedClef(int clef) { return IsPitchedClef(clef); }

// The staff pitch a rest shows at on a pitched staff.
int RestPitch(int clef)
{
    // Given as pitches rather than heights, so that LayoutNote can place rests with the same
    // PitchToY it uses for heads.
    switch (clef) {
    case 1: return 52;
    case 2: return 62;
    case 6: return 60;
    default: return 72;
    }
}

// A black key without a spelling of its own takes the key's, so that it
// stands on a letter and shows its accidental.
tAccidentalType SpellingFor(tCXNoteEx& note, const tKey& key)
{
    const tAccidentalType spelling = note.GetAccidental().GetType();
    const int pitch = note.GetPitch();
    // Only a black key without a stored spelling is left to the key. Rests, unpitched notes, white
    // keys and negative pitches return what they carry, usually no accidental.
    if (spelling != atNoAccidental || pitch < 0 || note.Rest || note.Unpitched || IsWhiteKey(pitch))
        return spelling;
    return key.ChooseAccidental(pitch);
}

// The pitch of the line or space the head stands on. A black key 70 that the key spells as a flat
// gives 70 + 1 = 71; spelled as a sharp it gives 70 - 1 = 69. Heights must be taken from this
// value, not from the sounding pitch.
int SpelledStaffPitch(tCXNoteEx& note, const tKey& key)
{
    if (note.GetAccidental().GetType() != atNoAccidental || note.GetPitch() < 0)
        return note.GetStaffPitch();
    return note.GetPitch() + static_cast<int>(SpellingFor(note, key));
}

// A vector gives each voice a fixed index, which LayoutColumns uses for its parallel arrays.
std::vector<tCXStaffVoice*> ShownVoices(tCXVoiceListStaff& list)
{
    std::vector<tCXStaffVoice*> voices;
    for (tCXStaffVoice* voice : list.GetVisibleVoices())
        voices.push_back(voice);
    return voices;
}

}  // namespace

// ---- stages ----------------------------------------------------------------

void tCXStaffControl::PrepareScale()
{
    tCXVoiceListStaff* list = GetVoiceList();
    if (!list)
        return;
    list->Sheet().SetStaffSpacing(m_step);
    int shortest = list->Sheet().ShortestNoteValue();
    // A sheet that does not name its shortest value is spaced by the shortest it shows.
    if (shortest < 1) {
        bool found = false;
        shortest = list->LowestVisibleNoteValue(found);
        if (!found || shortest < 1) {
            // Notes of value 0 (a melody without rhythm) are written as whole
            // notes: one unit each.
            bool notes = false;
            for (const tCXStaffVoice* voice : list->GetVisibleVoices())
                notes = notes || voice->Count() > 0;
            // Value 6 makes each valueless note one whole-note unit wide; 4 serves a sheet without
            // notes.
            shortest = notes ? 6 : 4;
        }
    }
    const int ticks = NoteDef::DurationTableTicks(std::min(shortest, 6), 0);
    // NoteSpacing divides by this and returns 0 for a reference that is not positive, so a table
    // answer of 0 is replaced by 300.
    m_spacingReference = ticks > 0 ? ticks : 300;
}

// Runs one stage and moves m_pending on: 0 and 1 end at 2, then 3, then 4, which means finished.
// Starting at 1 redoes the sheet layout but keeps the spacing reference. Stage 2 needs the bars
// and rows of the sheet layout, and stage 3 the notes placed by stage 2.
void tCXStaffControl::LayoutStep()
{
    switch (m_pending) {
    case 0:
        PrepareScale();
        [[fallthrough]];
    case 1:
        CalcSheetLayout();
        m_pending = 2;
        break;
    case 2:
        LayoutAllVoices();
        m_pending = 3;
        break;
    case 3:
        PlaceInputCursor();
        m_pending = 4;
        break;
    default:
        break;
    }
}

void tCXStaffControl::LayoutAll()
{
    // Three steps lead from 0 to 4. The guard ends the loop even if m_pending is set back during a
    // step or holds a value LayoutStep does not handle.
    for (int guard = 0; guard < 5 && m_pending < 4; ++guard)
        LayoutStep();
}

// Builds the sheet from left to right and then downwards: header, columns, staves, margins, and
// LayoutSheet last. LayoutColumns needs the header's NotesX for its line width, so the header must
// come first. Afterwards the bitmap and the scrolled view are fitted to the new height.
void tCXStaffControl::CalcSheetLayout()
{
    const tRect interior = InteriorRect();
    // A right edge of -1 marks a view that has no size yet; later passes keep the scrolled
    // position.
    if (m_view.Right == -1)
        m_view = {0, 0, interior.Width(), interior.Height()};
    tCXVoiceListStaff* list = GetVoiceList();
    if (!list)
        return;
    tCXSheetParams& sheet = list->Sheet();
    sheet.SetStaffSpacing(m_step);
    LayoutHeader(sheet.Margins().left);
    LayoutColumns();
    list->AssignStaves(false);
    FitAllStaveMargins(false);
    sheet.Metrics.FirstBarX = static_cast<std::int16_t>(m_header.NotesX);
    sheet.LayoutSheet(m_view.Width() - 4 - m_scrollBar.Width);
    if (sheet.Staves().Count() > 0 && sheet.Bars().Count() > 0) {
        const int height = std::max(sheet.SheetRect.bottom - sheet.SheetRect.top, 1);
        // The bitmap, its background and the scroll bar are renewed only when the sheet's height
        // really changes.
        if (height != m_bitmapHeight) {
            m_bitmapHeight = height;
            if (OnBitmapResized)
                OnBitmapResized(m_bitmapWidth, m_bitmapHeight);
            FillBackground({0, 0, m_bitmapWidth, m_bitmapHeight});
            m_view.Bottom = m_view.Top + std::min(height, interior.Height());
            // Pulls the view back when the sheet became shorter than its scrolled bottom. With an
            // interior 400 high, top 300 and a new height of 500, the bottom would be 700; it
            // becomes 500 and the top 100.
            if (height < m_view.Bottom) {
                m_view.Bottom = height;
                m_view.Top = std::max(0, m_view.Bottom - interior.Height());
            }
            UpdateScrollBar();
        }
    }
    UpdateVisibleRange();
}

// Works out the x of clef, key signature, time signature and first note as one chain, each
// starting where the one before it ends. The old header is cleared first, so parts that are not
// shown add no width of their own.
void tCXStaffControl::LayoutHeader(int leftX)
{
    tCXVoiceListStaff* list = GetVoiceList();
    m_header = {};
    if (!list)
        return;
    const tCXSheetParams& sheet = list->Sheet();
    m_header.ClefX = leftX + Pct(20);
    // The widest clef of all staves sets the key's x, so signatures line up from stave to stave.
    // Without a canvas the glyphs cannot be measured and the width stays 0.
    int widest = 0;
    if (m_renderer && m_renderer->Canvas)
        for (const tStave* stave : sheet.Staves())
            widest = std::max(widest, m_renderer->ClefGlyphWidth(stave->Clef));
    m_header.KeyX = m_header.ClefX + widest + Pct(90);
    const int signature = list->Key().Signature();
    if (sheet.GetOption(kSheetKeySignature) && signature != 0) {
        if (m_fontStyle == 2) {
            m_header.KeyAccidentalWidth = Pct(113);
            m_header.KeyX += Pct(100);
        } else {
            m_header.KeyAccidentalWidth = Pct(100);
        }
    }
    // The accidental width is still 0 when the signature is switched off, so a key with signs then
    // takes no room here.
    m_header.TimeSigX = m_header.KeyX + m_header.KeyAccidentalWidth * std::abs(signature) + Pct(40);
    int w = 0;
    const tTimeSignature& ts = list->TimeSignature();
    if (sheet.GetOption(kSheetTimeSignature) && m_pictures && ts.Preset() != 0 && m_renderer && m_renderer->Canvas)
        w = m_renderer->NumberWidth(ts.Numerator());
    m_header.NotesX = m_header.TimeSigX + w + Pct(100);
    m_header.TimeSigCentre = m_header.TimeSigX + w / 2;
}

// Turns a duration into pixels. The reference duration gets u hundredths of a step, and the
// spacing mode decides how strongly longer notes widen. With reference 840, u = 420 and 1680
// ticks, d is 840: mode 0 gives 840, mode 1 630, mode 2 504 and mode 3 420. Proportional spacing
// ignores the mode.
int tCXStaffControl::NoteSpacing(int ticks, bool proportional) const
{
    tCXVoiceListStaff* list = GetVoiceList();
    if (!list || m_spacingReference <= 0)
        return 0;
    const bool shortNotes = list->Sheet().Flag != 0;   // the short-note option
    const int u = (m_spacingReference <= 210 && shortNotes) ? 210 : 420;
    // The product is formed in 64 bits, because ticks times u could overflow an int for long
    // durations.
    const int d = static_cast<int>(static_cast<long long>(ticks) * u / m_spacingReference);
    if (proportional)
        return Pct(d);
    switch (m_spacingMode) {
    case 0: return Pct(d);
    case 1: return Pct((d + u) / 2);
    case 2: return Pct((d + 4 * u) / 5);
    case 3: return Pct(u);
    default: return Pct(d);
    }
}

// ---- the horizontal pass ----------------------------------------------------

void tCXStaffControl::LayoutColumns()
{
    tCXVoiceListStaff* list = GetVoiceList();
    if (!list)
        return;
    tCXSheetParams& sheet = list->Sheet();
    const std::vector<tCXStaffVoice*> voices = ShownVoices(*list);
    int barCount = 0;
    for (const tCXStaffVoice* voice : voices)
        barCount = std::max(barCount, voice->BarCount());
    tStaffBars& bars = sheet.Bars();
    bars.SetCount(barCount);
    for (tStaffBar* bar : bars)
        bar->Flag = 0;
    const int gaps = sheet.StartGapPixels() + sheet.StartGap2Pixels();
    // A staff narrower than its header still has a line to wrap by.
    const int lineWidth = std::max(1, m_view.Width() - (m_scrollBar.Width + 4) - m_header.NotesX - gaps);
    const int preset = voices.empty() ? list->TimeSignature().Preset()
                                      : (voices.front()->TimeSignature() ? voices.front()->TimeSignature()->Preset()
                                                                         : list->TimeSignature().Preset());
    // Free meter has no bars of its own, so they are made from the x. Proportional spacing is a
    // separate matter: it also holds for preset 15 and can be switched on by a note during the
    // sweep.
    const bool freeMeter = preset == 0;
    bool proportional = preset == 0 || preset == 15;
    const bool display = list->FillerRestDisplay();

    // The written bar numbers, for the free meter's renumbering by x.
    std::vector<std::vector<int>> written(voices.size());
    // Copied up front because the sweep overwrites BarNumber, while barOf still needs the original
    // numbers.
    for (std::size_t v = 0; v < voices.size(); ++v)
        for (const tCXNoteEx* note : *voices[v])
            written[v].push_back(note->BarNumber);

    std::vector<int> index(voices.size(), 0);
    std::vector<int> lastPlaced(voices.size(), -1);
    int tick = 0;
    int x = 0;
    int bar = 0;
    int barStart = 0;
    int lastVoice = -1;
    auto barOf = [&](std::size_t v, int i, int atX) {
        return freeMeter ? atX / lineWidth + written[v][static_cast<std::size_t>(i)]
                         : voices[v]->GetNote(i)->BarNumber;
    };
    auto anyLeft = [&] {
        for (std::size_t v = 0; v < voices.size(); ++v)
            if (index[v] < voices[v]->Count())
                return true;
        return false;
    };
    while (anyLeft()) {
        bool real = false;
        for (std::size_t v = 0; v < voices.size(); ++v) {
            tCXStaffVoice& voice = *voices[v];
            // The test is <= rather than ==, so a note that starts before the current tick is
            // still placed and the sweep cannot get stuck on it.
            while (index[v] < voice.Count() && voice.GetNote(index[v])->StartTicks <= tick) {
                tCXNoteEx* note = voice.GetNote(index[v]);
                note->BasePoint.x = x;
                if (freeMeter) {
                    note->BarNumber = barOf(v, index[v], x);
                    if (note->BarNumber >= bars.Count())
                        bars.SetCount(note->BarNumber + 1);
                }
                bar = note->BarNumber;
                if (!note->GetFlag(kNoteFlagFillerRest))
                    real = true;
                // From the first note of value 0 onwards the whole rest of the sweep is spaced
                // proportionally, for all voices.
                if (note->NoteValue == 0)
                    proportional = true;
                lastPlaced[v] = index[v];
                ++index[v];
                lastVoice = static_cast<int>(v);
            }
        }
        // The earliest waiting note decides the next column; when several start together, the
        // first voice wins and supplies the bar number.
        int nextTick = -1;
        std::size_t nextVoice = 0;
        for (std::size_t v = 0; v < voices.size(); ++v)
            if (index[v] < voices[v]->Count()) {
                const int start = voices[v]->GetNote(index[v])->StartTicks;
                if (nextTick < 0 || start < nextTick) {
                    nextTick = start;
                    nextVoice = v;
                }
            }
        // One past the current bar, so that the last bar is closed below even though no note
        // follows it.
        int nextBar = bar + 1;
        if (nextTick < 0) {
            if (lastVoice >= 0) {
                const tCXStaffVoice& voice = *voices[static_cast<std::size_t>(lastVoice)];
                x += NoteSpacing(voice.LastNote()->GetDurationTicks(), proportional);
            }
        } else {
            // A column that holds nothing but filler rests takes no width unless filler rests are
            // displayed.
            if (display || real)
                x += NoteSpacing(nextTick - tick, proportional);
            tick = nextTick;
            nextBar = barOf(nextVoice, index[nextVoice], x);
        }
        if (nextBar != bar) {
            if (tStaffBar* b = bars.GetBar(bar)) {
                for (std::size_t v = 0; v < voices.size(); ++v) {
                    if (lastPlaced[v] < 0)
                        continue;
                    // The last note each voice has placed so far decides the bar's end. Only codes
                    // 1 and 2 are copied to the bar, and a later voice overrides an earlier one.
                    const int code = voices[v]->GetNote(lastPlaced[v])->BarlineCode;
                    if (code == 1 || code == 2)
                        b->Flag = static_cast<std::uint8_t>(code);
                }
                b->SetWidth(x - barStart + gaps);
            }
            barStart = x;
        }
    }

    // Base is the x of the voice's first note in each bar. LayoutNote later adds the bar's left
    // edge, so notes can follow their bar to any line.
    for (tCXStaffVoice* voice : voices) {
        int base = 0;
        int baseBar = -1;
        for (int i = 0; i < voice->Count(); ++i) {
            tCXNoteEx* note = voice->GetNote(i);
            if (note->BarNumber != baseBar) {
                baseBar = note->BarNumber;
                base = note->BasePoint.x;
            }
            // Both x values must still be absolute here, so the base is subtracted only after the
            // width is taken. Notes of a chord share an x: for 0, 0, 40 the widths are 0 and 40,
            // so just the last one of the chord carries the column's width.
            if (i + 1 < voice->Count())
                note->SetColumnWidth(voice->GetNote(i + 1)->BasePoint.x - note->BasePoint.x);
            else
                note->SetColumnWidth(NoteSpacing(note->GetDurationTicks(), note->NoteValue == 0 || proportional));
            note->BasePoint.x -= base;
        }
        voice->MapToStaves(list->System());
    }
}

// ---- the vertical pass --------------------------------------------------------

int tCXStaffControl::RowTop(const tCXNoteEx& note) const
{
    return NoteRow(note).Top;
}

// The note's row as a rectangle, or an empty one when there is no list or the sheet has no row for
// it. Callers that limit something by the row test for Right > Left first or accept zeros.
tRect tCXStaffControl::NoteRow(const tCXNoteEx& note) const
{
    tCXVoiceListStaff* list = GetVoiceList();
    tSheetRect r;
    if (!list || !list->Sheet().GetNoteRowRect(note, r))
        return {};
    return {r.left, r.top, r.right, r.bottom};
}

// Returns 0 for a bar that does not exist, so the note is then placed from the sheet's left edge.
int tCXStaffControl::BarLeftOf(const tCXNoteEx& note) const
{
    tCXVoiceListStaff* list = GetVoiceList();
    const tStaffBar* bar = list ? list->Sheet().Bars().GetBar(note.BarNumber) : nullptr;
    return bar ? bar->Rect.left : 0;
}

int tCXStaffControl::BarRightOf(const tCXNoteEx& note) const
{
    tCXVoiceListStaff* list = GetVoiceList();
    const tStaffBar* bar = list ? list->Sheet().Bars().GetBar(note.BarNumber) : nullptr;
    return bar ? bar->Rect.right : 0;
}

// Each voice is laid out alone first; collisions are resolved across voices once all heads have
// their places. Click rectangles and tap marks come after that, because heads and bounds may have
// moved. Only the edit voice gets click rectangles.
void tCXStaffControl::LayoutAllVoices()
{
    tCXVoiceListStaff* list = GetVoiceList();
    if (!list || list->Sheet().Bars().IsEmpty())
        return;
    tCXEditVoice* edit = EditVoice();
    for (tCXStaffVoice* voice : ShownVoices(*list))
        LayoutVoiceNotes(*voice, voice == edit);
    ShiftCollisions();
    if (edit) {
        // The key's reference tones are tied to bar 0 of the edited stave, wherever that voice
        // currently stands.
        for (tCXNoteEx* note : list->Key().ReferenceTones()) {
            note->BarNumber = 0;
            note->SetStaveIndex(edit->StaffIndex());
        }
        SetClickRects(*edit);
    }
    PlaceAllTapMarks();
}

// The order matters. Stems are unified before LayoutNote computes stem ends and bounds from them;
// accidentals are chosen note by note, since each depends on those before it; stacking needs all
// the heights; labels need the finished accidentals.
void tCXStaffControl::LayoutVoiceNotes(tCXStaffVoice& voice, bool isEdit)
{
    tCXVoiceListStaff* list = GetVoiceList();
    tCXCurrentAccidentals current(list->Key());
    UnifyChordStems(voice);
    for (int i = 0; i < voice.Count(); ++i) {
        tCXNoteEx& note = *voice.GetNote(i);
        LayoutNote(voice, i, note);
        ChooseDisplayAccidental(voice, i, note, current);
        // A barline ends the effect of written accidentals, so the notes after it are compared
        // with the key again.
        if (note.BarlineCode != 0)
            current.ResetToKey(list->Key());
    }
    StackAccidentals(voice);
    // Labels once the whole chord and its accidentals are placed.
    for (tCXNoteEx* note : voice)
        PlaceLabel(voice, *note);
    // Names side by side keep apart: one that would reach over the name before
    // it on the same side and height moves right.
    const tCXLabelNote* before = nullptr;
    // Runs in note order and compares each label with the previous one, which already has its
    // final place. The steps are: move right, pull back into the line, then clear the heads.
    for (tCXNoteEx* note : voice) {
        tCXLabelNote* label = note->GetLabel();
        if (!label || !m_renderer || !m_renderer->Canvas)
            continue;
        if (before && before->PlaceBelow == label->PlaceBelow && label->Bounds.top < before->Bounds.bottom
            && before->Bounds.top < label->Bounds.bottom) {
            const int least = before->Bounds.right + Pct(50);
            if (label->Bounds.left < least)
                label->SetLeft(least);
        }
        // Never past the end of its line: pulled back, it goes under a name
        // it can no longer stand beside.
        const tRect row = NoteRow(*note);
        if (row.Right > row.Left && label->Bounds.right > row.Right) {
            // Flush with the end of the line, but not left of its start when the name is wider
            // than the line.
            label->SetLeft(std::max(row.Right - (label->Bounds.right - label->Bounds.left), row.Left));
            if (before && before->PlaceBelow == label->PlaceBelow && label->Bounds.left < before->Bounds.right
                && label->Bounds.top < before->Bounds.bottom && before->Bounds.top < label->Bounds.bottom)
                label->SetTop(before->Bounds.bottom + Pct(20));
        }
        // A name clears the heads it reaches over in its bar and their
        // accidentals, which stand left of the heads: above, a scale that
        // climbs over the staff under its name; below, an interval that goes
        // down to a low note with a sharp.
        for (tCXNoteEx* other : voice) {
            // The label's own note is among those checked, as are the other notes of its chord.
            if (other->Rest || other->BarNumber != note->BarNumber || other->StaveIndex != note->StaveIndex)
                continue;
            const tAccidentalType shown = other->GetDisplayAccidental().GetType();
            // A whole head's accidental stands further off (see the drawing).
            const bool wholeHead = other->BeamGroup == 0 && (other->NoteValue == 6 || other->NoteValue == 0 || other->NoteValue == 7);
            const int signWidth = shown == atNoAccidental ? 0 : 180 + (wholeHead ? kWholeHeadAccidentalGapPct : 0);
            const int left = other->BasePoint.x - Pct(70) - Pct(signWidth);
            if (other->BasePoint.x + Pct(70) <= label->Bounds.left || left >= label->Bounds.right)
                continue;
            if (!label->PlaceBelow) {
                // The larger of the head's reach and the sign's, plus 70: above a note with a
                // sharp the label stays max(50, 155) + 70 = 225 hundredths of a step away from the
                // line. Labels above only move up and those below only move down, so the order of
                // the heads does not change the result.
                const int limit = other->BasePoint.y - Pct(std::max(50, AccidentalReachPct(shown, true)) + 70);
                if (limit < label->Bounds.bottom)
                    label->SetTop(limit - label->GetHeight());
            } else {
                const int limit = other->BasePoint.y + Pct(std::max(50, AccidentalReachPct(shown, false)) + 70);
                if (limit > label->Bounds.top)
                    label->SetTop(limit);
            }
        }
        before = label;
    }
}

void tCXStaffControl::UnifyChordStems(tCXStaffVoice& voice)
{
    // The notes of a chord share one stem. When their own directions differ,
    // the head farthest from the middle line decides (down on a tie).
    tCXVoiceListStaff* list = GetVoiceList();
    // Equal start ticks on neighbouring notes mark a chord; first jumps behind it at the end of
    // each round.
    for (int first = 0; first < voice.Count();) {
        int last = first;
        while (last + 1 < voice.Count() && voice.GetNote(last + 1)->StartTicks == voice.GetNote(first)->StartTicks)
            ++last;
        bool up = false;
        bool down = false;
        for (int i = first; i <= last; ++i)
            if (const tCXNoteEx& n = *voice.GetNote(i); !n.Rest)
                (n.StemDown ? down : up) = true;
        // Chords that already agree keep their direction, even if the farthest head would suggest
        // the other one.
        if (up && down) {
            int farthest = 0;
            for (int i = first; i <= last; ++i) {
                tCXNoteEx& n = *voice.GetNote(i);
                const tStave* stave = list->System().GetStave(n.StaveIndex);
                if (n.Rest || !stave)
                    continue;
                // Distance from the middle line, negative above it. It is computed from the pitch
                // because LayoutNote has not set the heights yet. For heads at 15 and -15 the
                // negative one is kept, so the tie gives stems down.
                const int below = stave->PitchToY(SpelledStaffPitch(n, list->Key())) - stave->GetStaffHeight() / 2;
                if (std::abs(below) > std::abs(farthest) || (std::abs(below) == std::abs(farthest) && below < 0))
                    farthest = below;
            }
            for (int i = first; i <= last; ++i)
                if (tCXNoteEx& n = *voice.GetNote(i); !n.Rest)
                    n.StemDown = farthest <= 0;
        }
        first = last + 1;
    }
}

// Gives a note its final place on the sheet and derives everything that hangs on it: bounds, head,
// stem end, stem offset and accidental. The bar's left edge is added to the x LayoutColumns left
// behind, so this may run only once per LayoutColumns; a second run would add it again.
void tCXStaffControl::LayoutNote(tCXStaffVoice& voice, int index, tCXNoteEx& note)
{
    tCXVoiceListStaff* list = GetVoiceList();
    const tCXSheetParams& sheet = list->Sheet();
    note.BasePoint.x += BarLeftOf(note) + sheet.StartGapPixels();
    const tStave* stave = list->System().GetStave(note.StaveIndex);
    const int rowTop = RowTop(note);
    const int clef = stave ? stave->Clef : 0;
    int y = rowTop;
    // An empty chord place (a chord symbol without a root yet) stands on the
    // middle line, as an unpitched note does.
    const bool noPitch = note.Unpitched || (voice.ChordSymbolFlag() && !note.Rest && note.GetPitch() < 0);
    // Pitched notes and rests on a pitched clef go to the height of their pitch. Elsewhere notes
    // stand on the middle line and rests half a step above it. Without a stave the note stays at
    // the row's top.
    if (stave) {
        if (PitchedClef(clef) && !noPitch)
            y = rowTop + stave->PitchToY(note.Rest ? RestPitch(clef) : SpelledStaffPitch(note, list->Key()));
        else if (note.Rest)
            y = rowTop + stave->GetStaffHeight() / 2 - static_cast<int>(std::lround(m_step / 2.0));
        else
            y = rowTop + stave->GetStaffHeight() / 2;
    }
    note.BasePoint.y = y;
    const int x = note.BasePoint.x;
    const int g = m_renderer && m_renderer->Canvas ? m_renderer->NoteValueGlyphWidth(note.NoteValue, 1, note.Rest)
                                                   : m_step;
    const bool up = !note.StemDown;
    const int stem = m_renderer ? m_renderer->Scale(m_renderer->StemLength(note.NoteValue, up)) : 0;
    // Subtracting g / 2 and then adding g keeps the exact width when g is odd: with g = 7 the box
    // runs from x - 3 to x + 4.
    tLabelRect bounds{x - g / 2, 0, x - g / 2 + g, 0};
    if (note.Rest) {
        bounds.top = y - m_step;
        bounds.bottom = y + 21;
    } else if (up) {
        bounds.top = y + stem - Pct(40);
        bounds.bottom = y + Pct(80);
    } else {
        bounds.top = y - Pct(80);
        bounds.bottom = y + stem + Pct(40);
    }
    note.SetBoundsRect(bounds);
    note.SetHeadRect({x - g / 2, y - m_halfStep, x - g / 2 + g, y + m_halfStep});
    note.SetStemEnd(y + stem);
    // Cleared on each pass, because StackAccidentals and ShiftColumn set or raise the column
    // later.
    note.SetAccidentalColumn(0);
    note.OffsetPoint = StemOffset(note, up);
    SetAccidentalX(note, x);
}

tNotePoint tCXStaffControl::StemOffset(const tCXNoteEx& note, bool up) const
{
    // The stem stands on the head's edge: right of it for stems up, left for
    // stems down; the pen lies inside the head's ink.
    if (note.Rest || !m_renderer)
        return {};
    // The pen grows with the step and is a little thicker in font style 2: a step of 40 gives 5
    // there and 4 otherwise. Half the pen, rounded up, is taken off the edge to keep the stroke
    // within the head.
    const int pen = m_step / (12 - 2 * (m_fontStyle == 2 ? 1 : 0)) + 1;
    const int edge = m_renderer->Scale(kHeadHalfWidthPct) - (pen + 1) / 2;
    return {up ? edge : -edge, 0};
}

// Centres the label over its note, then finds the height from three limits: the note or the
// halfway point, the reach of the whole chord, and the row's own edge. The outermost of them wins,
// and the gap is added beyond it.
void tCXStaffControl::PlaceLabel(tCXStaffVoice& voice, tCXNoteEx& note)
{
    tCXLabelNote* label = note.GetLabel();
    if (!label || !m_renderer || !m_renderer->Canvas)
        return;
    CXLabel::LayoutInTextFont(*m_renderer, *label, m_step, false);
    const tRect row = NoteRow(note);
    const int width = label->Bounds.right - label->Bounds.left;
    label->SetLeft(note.BasePoint.x - width / 2);
    int gap = Pct(70);
    int y = note.Rest ? row.Top : note.BasePoint.y;
    // Measured from halfway between the note and the outermost used pitch on the label's side.
    tCXVoiceListStaff* list = GetVoiceList();
    const tStave* stave = list->System().GetStave(note.StaveIndex);
    const tStaveMarks* marks = list->StaveMarks(note.StaveIndex);
    // Averages the note with the highest or lowest pitch used on the stave: a note on 64 with an
    // outer pitch of 76 starts the label at the height of 70. Missing marks or a negative pitch
    // leave the note's own height.
    if (label->HalfwayToStaff && !note.Rest && stave && marks) {
        const int outer = label->PlaceBelow ? marks->LowestPitch : marks->HighestPitch;
        if (outer >= 0)
            y = row.Top + stave->PitchToY((SpelledStaffPitch(note, list->Key()) + outer) / 2);
    }
    // The label keeps clear of the whole chord the note belongs to, its
    // accidentals included, whichever of its notes carries it.
    int above = y - Pct(50);
    int below = y + Pct(50);
    if (!note.Rest)
        for (tCXNoteEx* other : voice)
            if (!other->Rest && other->StartTicks == note.StartTicks && other->StaveIndex == note.StaveIndex) {
                const tAccidentalType shown = other->GetDisplayAccidental().GetType();
                above = std::min(above, other->BasePoint.y - Pct(std::max(50, AccidentalReachPct(shown, true))));
                below = std::max(below, other->BasePoint.y + Pct(std::max(50, AccidentalReachPct(shown, false))));
            }
    if (label->PlaceBelow) {
        // Two more steps of room are left below unless the note has colour index 7 and the voice
        // shows no interval steps between several notes.
        if (note.ColourIndex != 7 || (voice.ShowIntervalSteps && voice.Count() > 1))
            gap += Pct(200);
        label->SetTop(std::max(below, row.Bottom) + gap);
    } else {
        label->SetTop(std::min(above, row.Top) - gap - label->GetHeight());
    }
}

// Compares the note's spelling with the accidental in force on its line and shows a sign only
// where they differ. An F sharp after an F sharp shows nothing, an F after it shows a natural. The
// sign and style are cleared first, so notes that return early show none.
void tCXStaffControl::ChooseDisplayAccidental(tCXStaffVoice& voice, int index, tCXNoteEx& note,
                                              tCXCurrentAccidentals& current)
{
    tCXAccidental& shown = note.GetDisplayAccidental();
    shown.SetType(atNoAccidental);
    shown.SetDisplayStyle(0);
    if (note.Rest || note.Unpitched || note.GetPitch() < 0)
        return;
    const tKey& key = GetVoiceList()->Key();
    const int staffPitch = SpelledStaffPitch(note, key);
    // Within a chord, a note on the same line or space as the one before it gets no sign of its
    // own, and the accidentals in force stay as they are.
    if (voice.RepeatedLetter && index > 0) {
        tCXNoteEx& previous = *voice.GetNote(index - 1);
        const bool firstOfChord = previous.StartTicks != note.StartTicks;
        if (!firstOfChord && SpelledStaffPitch(previous, key) == staffPitch)
            return;
    }
    const tAccidentalType spelling = SpellingFor(note, key);
    const tAccidentalType inForce = current.GetAccidental(staffPitch);
    tAccidentalType type = spelling;
    std::uint8_t style = 0;
    if (spelling != atNoAccidental && spelling == inForce)
        type = atNoAccidental;
    else if (spelling == atNoAccidental && inForce != atNoAccidental)
        type = atNatural;
    else if ((spelling == atSharp && (inForce == atFlat || inForce == atDoubleFlat)) ||
             (spelling == atFlat && (inForce == atSharp || inForce == atDoubleSharp)))
        style = 1;
    shown.SetType(type);
    shown.SetDisplayStyle(style);
    // Records the spelling, not the sign shown. A hidden repeat would otherwise be stored as no
    // accidental, and the next equal note would wrongly get its sign again.
    current.SetAccidental(staffPitch, spelling);
}

void tCXStaffControl::StackAccidentals(tCXStaffVoice& voice)
{
    // Within a chord an accidental takes the first column (counted leftwards
    // from the heads) that no accidental less than 3 steps above or below it
    // holds. A flat, sharp or natural holds its own column; a double flat,
    // drawn wider to the left, holds the column on its left too, so its
    // neighbour there stands clear of all of it (Gb4, Bbb4, Db5; the two
    // double flats of Eb-Gb-Bbb-Dbb).
    struct tHeld {
        // The first and last column taken, both included, and the height of the sign's note.
        int first;
        int last;
        int y;
    };
    std::vector<tHeld> held;
    for (int first = 0; first < voice.Count();) {
        int last = first;
        while (last + 1 < voice.Count() && voice.GetNote(last + 1)->StartTicks == voice.GetNote(first)->StartTicks)
            ++last;
        held.clear();
        for (int i = first; i <= last; ++i) {
            tCXNoteEx& note = *voice.GetNote(i);
            const tAccidentalType type = note.GetDisplayAccidental().GetType();
            if (type == atNoAccidental)
                continue;
            const int span = type == atDoubleFlat ? 2 : 1;
            int column = 0;
            // Starts over after each move, since the new column may clash with a sign checked
            // earlier. The column only grows, so the loop ends. In Gb4, Bbb4, Db5 the first flat
            // takes column 0, the double flat 1 and 2, and the last flat, two steps above the
            // first, is pushed to 3.
            for (bool moved = true; moved;) {
                moved = false;
                for (const tHeld& h : held)
                    if (std::abs(note.BasePoint.y - h.y) < 3 * m_step && column <= h.last && column + span - 1 >= h.first) {
                        column = h.last + 1;
                        moved = true;
                    }
            }
            held.push_back({column, column + span - 1, note.BasePoint.y});
            note.SetAccidentalColumn(column);
        }
        first = last + 1;
    }
}

// Collects the visible heads of all voices and splits them into columns, each handed to
// ShiftColumn. Heads alone in their column stay put.
void tCXStaffControl::ShiftCollisions()
{
    tCXVoiceListStaff* list = GetVoiceList();
    if (!list)
        return;
    struct tPlaced {
        tCXNoteEx* note;
        std::size_t voice;
    };
    std::vector<tPlaced> notes;
    std::size_t voiceIndex = 0;
    // Heads that are not drawn move nothing aside: a hidden solution must
    // not show itself by pushing the answer's head.
    for (tCXStaffVoice* voice : list->GetVisibleVoices()) {
        if (!voice->Hidden)
            for (tCXNoteEx* note : *voice)
                if (!(note->Rest && note->GetFlag(kNoteFlagHidden)))
                    notes.push_back({note, voiceIndex});
        // Counts hidden voices too; the index only has to differ between voices.
        ++voiceIndex;
    }
    // Heads that start together on one staff at one x form a column; rests
    // only meet rests.
    auto sameColumn = [](const tCXNoteEx& a, const tCXNoteEx& b) {
        // The x must match exactly, which works as long as no head has been shifted yet. Heads
        // shifted further on are already grouped and are not compared again.
        return a.StartTicks == b.StartTicks && a.StaveIndex == b.StaveIndex && a.BasePoint.x == b.BasePoint.x &&
               a.Rest == b.Rest;
    };
    std::vector<bool> grouped(notes.size(), false);
    for (std::size_t i = 0; i < notes.size(); ++i) {
        if (grouped[i])
            continue;
        std::vector<tPlaced> column;
        for (std::size_t j = i; j < notes.size(); ++j)
            if (!grouped[j] && sameColumn(*notes[i].note, *notes[j].note)) {
                grouped[j] = true;
                column.push_back(notes[j]);
            }
        // ShiftColumn reaches the notes through functions and so needs to know neither tPlaced nor
        // where the notes are stored.
        if (column.size() > 1)
            ShiftColumn(column.size(), [&](std::size_t k) -> tCXNoteEx& { return *column[k].note; },
                        [&](std::size_t a, std::size_t b) { return column[a].voice == column[b].voice; });
    }
}

void tCXStaffControl::ShiftColumn(std::size_t count, const std::function<tCXNoteEx&(std::size_t)>& noteAt,
                                  const std::function<bool(std::size_t, std::size_t)>& sameVoice)
{
    // Engraved seconds and unisons: the head that would touch its
    // neighbour goes to the other side of the stem. With stems down the
    // lower head moves left, otherwise (stems up, whole notes, rests) the
    // upper one moves right; its stem stays the chord's stem. Working from
    // the stem's end of the chord outward keeps a cluster alternating.
    bool allDown = true;
    // One rest or one upward stem is enough to make the whole column follow the upward rule.
    for (std::size_t k = 0; k < count; ++k) {
        const tCXNoteEx& n = noteAt(k);
        if (n.Rest || !n.StemDown)
            allDown = false;
    }
    std::vector<std::size_t> order(count);
    for (std::size_t k = 0; k < count; ++k)
        order[k] = k;
    // Sorted from the top for stems down and from the bottom otherwise, so the head that may move
    // comes after its neighbour. The stable sort keeps unisons in voice order: the later voice
    // moves.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return allDown ? noteAt(a).BasePoint.y < noteAt(b).BasePoint.y : noteAt(a).BasePoint.y > noteAt(b).BasePoint.y;
    });
    std::vector<bool> moved(count, false);
    int leftmost = noteAt(0).BasePoint.x;
    for (std::size_t k = 1; k < count; ++k) {
        const std::size_t prev = order[k - 1];
        const std::size_t cur = order[k];
        tCXNoteEx& a = noteAt(prev);
        tCXNoteEx& b = noteAt(cur);
        const int dy = std::abs(a.BasePoint.y - b.BasePoint.y);
        // Neighbours a second apart differ by half a step in height, thirds by a full one; the 1
        // absorbs rounding. After a moved head the next one stays. With a step of 10 and heads at
        // 50, 45 and 40, only the middle one moves.
        if (moved[prev] || dy >= m_step - 1)
            continue;
        int width = b.HeadRect().right - b.HeadRect().left;
        if (width <= 0)
            continue;
        // The whole head's ink is wider than its glyph's advance.
        if (b.BeamGroup == 0 && (b.NoteValue == 6 || b.NoteValue == 0 || b.NoteValue == 7) && !b.Rest)
            width = std::max(width, Pct(kWholeHeadWidthPct));
        const int shift = allDown ? -width : width;
        moved[cur] = true;
        b.BasePoint.x += shift;
        // Taking the shift off the offset leaves the stem where it was. Heads of different voices
        // have stems of their own, which move along.
        if (sameVoice(prev, cur))
            b.OffsetPoint.x -= shift;   // one stem for the chord
        tLabelRect head = b.HeadRect();
        head.left += shift;
        head.right += shift;
        b.SetHeadRect(head);
        tLabelRect bounds = b.BoundsRect();
        bounds.left += shift;
        bounds.right += shift;
        b.SetBoundsRect(bounds);
        // The head now stands one place aside, so its accidental goes one column further out as
        // well.
        b.SetAccidentalColumn(b.AccidentalColumn() + 1);
        leftmost = std::min(leftmost, b.BasePoint.x);
    }
    // Accidentals stand left of the whole chord.
    for (std::size_t k = 0; k < count; ++k)
        SetAccidentalX(noteAt(k), std::min(AccidentalX(noteAt(k)), leftmost));
}

// Each note is clickable over a quarter of the column before it and a quarter of its own, plus a
// third of its drawn width on both sides. With x = 100, l = 40, r = 80 and g = 12 that is 87 to
// 124. FindNoteAtPoint joins the rectangles of a chord, as its inner notes have a column width of
// 0.
void tCXStaffControl::SetClickRects(tCXStaffVoice& voice)
{
    const int quarter = NoteSpacing(840, false);
    for (int i = 0; i < voice.Count(); ++i) {
        tCXNoteEx& note = *voice.GetNote(i);
        const int x = note.BasePoint.x;
        int l = i > 0 ? voice.GetNote(i - 1)->ColumnWidth() : quarter;
        const bool firstOfBar = i == 0 || voice.GetNote(i - 1)->BarNumber != note.BarNumber;
        // The first note of a bar has the space from the bar's left edge to itself, and the last
        // one before a barline reaches towards the right edge in the same way.
        if (firstOfBar)
            l = std::max(l, x - BarLeftOf(note));
        int r = note.ColumnWidth();
        if (note.BarlineCode != 0 || i == voice.Count() - 1)
            r = std::max(r, BarRightOf(note) - x);
        const int g = note.BoundsRect().right - note.BoundsRect().left;
        const tRect row = NoteRow(note);
        note.SetClickRect({x - (l / 4 - 1) - g / 3, row.Top, x + r / 4 + g / 3, row.Bottom});
    }
}

// The returned rectangle is not used here. Nothing happens without an edit voice or while its
// cursor is not shown.
void tCXStaffControl::PlaceInputCursor()
{
    tCXEditVoice* edit = EditVoice();
    if (!edit || !edit->CursorShown)
        return;
    (void)GetCursorRect({edit->CursorIndex(), edit->CursorGap(), edit->StaffIndex(), -1}, true);
}

// ---- staff margins ------------------------------------------------------------

void tCXStaffControl::FitStaveMargins(bool reset, int staff, int highest, int lowest)
{
    tCXVoiceListStaff* list = GetVoiceList();
    if (!list)
        return;
    tSystem& system = list->System();
    tStave* stave = system.GetStave(staff);
    if (!stave)
        return;
    if (reset) {
        stave->SetBaseTopMarginPct(300);
        stave->SetBaseBottomMarginPct(260);
    }
    const tStaveMarks* marks = list->StaveMarks(staff);
    const int partner = system.PartnerOf(staff);
    // The inner sides of a pair, below the upper stave and above the lower one, are not widened
    // for pitches and keep their base margin.
    const bool lowerOfPair = stave->Braced && partner >= 0 && partner < staff;
    const bool upperOfPair = stave->Braced && partner > staff;
    // Height of a pitch below the stave's top in hundredths of a step, negative above it. The
    // max() avoids a division by zero for a stave without spacing.
    auto yPct = [&](int pitch) { return stave->PitchToY(pitch) * 100 / std::max(stave->Spacing(), 1); };

    int t = stave->BaseTopMarginPct();
    if (highest >= 0 && !lowerOfPair) {
        t = 50 - yPct(highest);
        if (marks && marks->HighestStemPitch >= 0) {
            // Upward stem lengths are negative, hence the sign change; 350 stands in when there is
            // no renderer to ask.
            const int anchor = m_renderer ? -m_renderer->StemLength(4, true) : 350;
            t = std::max(t, 50 - yPct(marks->HighestStemPitch) - anchor + 310);
        }
        t = std::max(t, stave->BaseTopMarginPct());
        if (reset)
            stave->SetBaseTopMarginPct(t);
        if (marks && marks->LabelMarks[0])
            t += 320;
        if (marks && marks->ChordSymbols)
            t += 250;
    }
    // Outside the pitch test, so tuplets add room on a lower stave of a pair too.
    if (marks && marks->Tuplets)
        t += 140;
    const bool swing = staff == 0 && (list->SwingMode() & 1) != 0;
    // These are least heights rather than additions: a margin that is already 600 or more has room
    // for both the caption and the swing mark.
    if (stave->Label() && swing)
        t = std::max(t, 600);
    else if (stave->Label() || swing)
        t = std::max(t, 400);
    // A caption over a stave of chord symbols goes below them, not into them.
    if (stave->Label() && marks && marks->ChordSymbols)
        t = std::max(t, 700);
    // Room for the staff's name over notes that climb above it.
    if (stave->Label() && highest >= 0 && !lowerOfPair)
        t = std::max(t, 50 - yPct(highest) + 270 + 300);
    stave->SetTopMarginPct(t);

    int b = stave->BaseBottomMarginPct();
    if (lowest >= 0 && !upperOfPair) {
        // Room below starts at 350, so a lowest pitch at 600 needs 250. Without downward stems 100
        // is added, giving 350.
        b = std::max(0, yPct(lowest) - 350);
        if (marks && marks->LowestStemDownPitch >= 0) {
            const int anchor = m_renderer ? m_renderer->StemLength(4, false) : 350;
            b = std::max(b, yPct(marks->LowestStemDownPitch) - 350 + anchor + 310);
        } else {
            b += 100;
        }
        if (reset)
            stave->SetBaseBottomMarginPct(b);
        if (marks && marks->LabelMarks[1])
            b += 320;
        if (marks && marks->Coloured)
            b += 200;
        // Unlike at the top, the base is compared after the extras, so labels and colours may use
        // room the base already holds: 150 for the pitch plus 320 for labels gives 470, not 320 on
        // top of the base.
        b = std::max(b, stave->BaseBottomMarginPct());
    }
    stave->SetBottomMarginPct(b);
}

void tCXStaffControl::FitAllStaveMargins(bool reset)
{
    tCXVoiceListStaff* list = GetVoiceList();
    if (!list)
        return;
    // Margins stay as they are while the manager's drag state is 2 or higher, so the staves do not
    // move during such a drag.
    if (auto* edit = dynamic_cast<tCXEditVoiceManager*>(InstrumentManager()); edit && edit->GetDragState() >= 2)
        return;
    for (int i = 0; i < list->System().Count(); ++i) {
        const tStave* stave = list->System().GetStave(i);
        const tStaveMarks* marks = list->StaveMarks(i);
        // The marks of the voices go first; a stave without marks falls back on its own pitch
        // limits.
        FitStaveMargins(reset, i, marks ? marks->HighestPitch : stave->HighestPitch,
                        marks ? marks->LowestPitch : stave->LowestPitch);
    }
}
