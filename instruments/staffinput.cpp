// Pointer input of the staff: pitches under the pointer, notes under the
// pointer, presses, moves, the accidental by a sideways drag and the pointer
// shapes.

#include <algorithm>
#include <cmath>

#include "instruments/editmanager.h"
#include "instruments/staffcontrol.h"
#include "music/notes.h"
#include "music/sheetlayout.h"
#include "music/sheetoptions.h"
#include "music/voicelists.h"

namespace {

// Floor division and a non-negative remainder, so that points far below a
// staff still give a valid table index.
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Semitones above C for the seven letters C to B. The index is a count of staff places modulo 7,
// so the pointer gives a white key and the accidental is settled separately.
constexpr int kDiatonic[7] = {0, 2, 4, 5, 7, 9, 11};

bool IsTrebleClef(int clef) { return clef == kClefTreble || clef == kClefTrebleOctaveDown; }

}  // namespace

// Counts the staff places from y up to a reference height set by the clef, then splits the count
// into octave and letter. With a step of 8, a treble row at 0 and y = 32 (the bottom line), n = (2
// + 112 + 40 - 32) * 2 / 8 = 30, which is octave 4, letter 2, so pitch 48 + 4 + 12 = 64. Returns
// -2 on a rhythm clef, which has no pitches, and -1 where the row offers none.
int tCXStaffControl::PitchAtRow(int rowTop, int clef, int y, bool upperGrand, bool lowerGrand)
{
    const int s = m_step;
    int a = 0;
    switch (clef) {
    case kClefTreble:
    case kClefTrebleOctaveDown: a = rowTop + 5 * s; break;
    case kClefBass: a = rowTop - s; break;
    case kClefAlto: a = rowTop + 2 * s; break;
    case kClefRhythm:
    case kClefRhythmAlt: return -2;
    default: return -1;
    }
    // One staff place is half a step high. The added quarter step centres each place on its line
    // or space, so a pointer slightly off a line still reads as that line.
    const int n = FloorDiv(((s / 4) + 14 * s + a - y) * 2, s);
    int pitch = 12 * FloorDiv(n, 7) + kDiatonic[PosMod(n, 7)] + 12;
    if (clef == kClefTrebleOctaveDown)
        pitch -= 12;
    const int lowest = LowestPitch();
    const int highest = HighestPitch();
    if (IsTrebleClef(clef)) {
        // The upper stave of a split pair ends at 60. The key just below it, 59, is pulled up to
        // 60; anything lower gives -1, which tells PitchAtY to try the other stave.
        if (upperGrand && pitch < 60) {
            if (pitch != 59)
                return -1;
            pitch = 60;
        }
        // A lowest pitch of -1 means no limit, and max() ignores it. The upper limit needs the
        // test below, because min() with -1 would wipe out the pitch.
        const int bound = std::max(upperGrand ? 60 : 48, lowest);
        pitch = std::max(pitch, bound);
        if (highest >= 0)
            pitch = std::min(pitch, highest);
    } else if (clef == kClefBass) {
        // Mirror of the treble case: 60 is pulled down to 59, and higher pitches are left to the
        // upper stave.
        if (lowerGrand && pitch > 59) {
            if (pitch != 60)
                return -1;
            pitch = 59;
        }
        const int bound = highest >= 0 ? std::min(lowerGrand ? 59 : 72, highest) : (lowerGrand ? 59 : 72);
        pitch = std::min(pitch, bound);
        if (lowest >= 0)
            pitch = std::max(pitch, lowest);
    } else if (lowest >= 0 && highest >= 0) {
        // Other clefs are limited only when both ends are set. std::clamp requires low <= high, so
        // the inner max() guards against crossed limits.
        pitch = std::clamp(pitch, lowest, std::max(lowest, highest));
    }
    return pitch;
}

// Finds the row under y and reads the pitch on the edited voice's stave, or on the stave that was
// hit when there is no edit voice. The row is also kept in m_hitLine. Returns -1 without a list,
// lines or a matching row, and passes on -2 from rhythm clefs.
int tCXStaffControl::PitchAtY(int y)
{
    tCXVoiceListStaff* list = GetVoiceList();
    if (!list || list->Sheet().LineCount() == 0)
        return -1;
    y = std::max(y, 0);
    const tCXSheetParams& sheet = list->Sheet();
    int line = -1;
    int staff = -1;
    sheet.HitTestStaff(-1, y, line, staff);
    m_hitLine = line;
    bool grand = false;
    if (const tCXEditVoice* edit = EditVoice()) {
        // The edited voice's stave replaces the one under the pointer, so a pointer over another
        // stave still gives pitches for the voice being edited. Only the row from the hit test is
        // kept.
        staff = edit->StaffIndex();
        grand = edit->GrandStaffSplit;
    } else if (const tCXStaffVoice* first = list->FirstVoice()) {
        grand = first->GrandStaffSplit;
    }
    const tSystem& system = list->System();
    const tStave* stave = system.GetStave(staff);
    if (!stave || line < 0 || line >= static_cast<int>(stave->Rows().size()))
        return -1;
    const bool braced = stave->Braced;
    const bool grandPair = braced && grand;
    auto rowTopOf = [&](const tStave& s) { return s.Rows()[static_cast<std::size_t>(line)].top; };
    int pitch = PitchAtRow(rowTopOf(*stave), stave->Clef, y, grandPair && IsTrebleClef(stave->Clef),
                           grandPair && stave->Clef == kClefBass);
    // Between the staves of a pair both readings can fail: a point that is 57 on the treble side
    // and 62 on the bass side gives -1 twice, and the result becomes 59 when the treble stave was
    // asked first.
    if (grandPair && pitch == -1) {
        const bool trebleSide = stave->Clef == kClefTreble;
        const tStave* other = system.GetStave(trebleSide ? staff + 1 : staff - 1);
        if (other && line < static_cast<int>(other->Rows().size()))
            pitch = PitchAtRow(rowTopOf(*other), trebleSide ? kClefBass : kClefTreble, y, !trebleSide, trebleSide);
        // Still none: the nearest pitch of the side that was tried.
        if (pitch == -1)
            pitch = trebleSide ? 59 : 60;
    }
    return pitch;
}

// Walks the edit voice chord by chord through the bar under the point. True means a head lies less
// than one step away, and index names it. On false, between tells whether the point missed all the
// click columns; index is then the note the point stands before, the first note of the column it
// fell in, or Count() past the end. Without a voice or bar index is -1, and for a bar without
// notes it is 0.
bool tCXStaffControl::FindNoteAtPoint(int x, int y, bool& between, int& index)
{
    index = -1;
    between = true;
    tCXVoiceListStaff* list = GetVoiceList();
    tCXEditVoice* voice = EditVoice();
    if (!list || !voice)
        return false;
    const int bar = list->Sheet().Bars().FindBarAtPoint(x, y);
    if (bar < 0)
        return false;
    index = voice->FindNoteByBar(bar);
    if (index < 0) {
        index = 0;
        return false;
    }
    while (index < voice->Count()) {
        const tCXNoteEx* first = voice->GetNote(index);
        if (first->BarNumber > bar)
            break;
        int last = index;
        // Notes with the same start are one chord and are tested as one column, using the union of
        // their click rectangles. Single rectangles would not do, since SetClickRects gives the
        // members of a chord different widths.
        while (last + 1 < voice->Count() && voice->GetNote(last + 1)->StartTicks == first->StartTicks)
            ++last;
        int left = first->ClickRect().left;
        int right = first->ClickRect().right;
        for (int i = index + 1; i <= last; ++i) {
            left = std::min(left, voice->GetNote(i)->ClickRect().left);
            right = std::max(right, voice->GetNote(i)->ClickRect().right);
        }
        if (x < left)
            break;
        if (x < right) {
            between = false;
            int nearest = index;
            int best = -1;
            for (int i = index; i <= last; ++i) {
                const tNotePoint p = voice->GetNote(i)->GetDrawPosition();
                const int d = static_cast<int>(std::lround(std::hypot(p.x - x, p.y - y)));
                if (best < 0 || d < best) {
                    best = d;
                    nearest = i;
                }
            }
            // Inside the column but a step or more from its heads, index stays on the chord's
            // first note and between is false: the column was hit, no head was.
            if (best < m_step) {
                index = nearest;
                return true;
            }
            break;
        }
        index = last + 1;
    }
    return false;
}

// Handles a left press in order: remember where it began, possibly switch the current staff,
// report the cursor position, report a hit note, then let the base class start its own press
// handling. Right presses only send a message first; other buttons and a disabled staff go
// straight to the base class.
void tCXStaffControl::MouseDown(tMouseButton button, int x, int y)
{
    if (!Enabled || (button != tMouseButton::Left && button != tMouseButton::Right)) {
        tCXFramedInstrument::MouseDown(button, x, y);
        return;
    }
    if (button == tMouseButton::Right) {
        SendMessage(imRightClick, {});
        tCXFramedInstrument::MouseDown(button, x, y);
        return;
    }
    tCXVoiceListStaff* list = GetVoiceList();
    if (!list)
        return;
    const tRect interior = InteriorRect();
    // MouseAccidental measures the sideways drag from this x, and takes the accidental copied
    // below as its starting point. Both must stay as they were at the press for the whole drag.
    m_pressX = x - interior.Left;
    const int sheetY = y + m_view.Top - interior.Top;
    if (m_managerAccidental)
        m_ownAccidental.SetType(m_managerAccidental->GetType());
    const tCXSheetParams& sheet = list->Sheet();
    int staff = -1;
    if (auto* edit = dynamic_cast<tCXVoiceListEdit*>(list); edit && list->System().Count() > 0) {
        int line = -1;
        sheet.HitTestStaff(x, sheetY, line, staff);
        // The lower stave of a pair counts as its upper one, so a press on either selects the same
        // voice and reports the same staff.
        const int partner = list->System().PartnerOf(staff);
        if (partner >= 0 && partner < staff)
            staff = partner;
        const tStave* first = list->System().GetStave(0);
        // A press that changes the current voice does nothing else: it returns before the cursor
        // report and before the base class sees it.
        if (ClickSelectsStaff && staff >= 0 && edit->CurrentVoiceIndex() != staff && first && !first->Braced) {
            (void)edit->SetCurrentVoiceIndex(staff);
            return;
        }
    }
    tCXEditVoice* voice = EditVoice();
    if (InstrumentManager() && voice) {
        bool between = true;
        int index = -1;
        const bool hit = FindNoteAtPoint(m_pressX, sheetY, between, index);
        const int bar = sheet.Bars().FindBarAtPoint(x, sheetY);
        // With a note-by-note cursor a press between notes has to land on one. Index names the
        // following note, so it steps back when that lies past the end or in another bar. In an
        // empty voice it goes from 0 to -1, and nothing is reported.
        if (voice->NoteByNoteCursor && between) {
            if (index == voice->Count() ||
                (index > 0 && index < voice->Count() && voice->GetNote(index)->BarNumber != bar))
                --index;
            between = false;
        }
        if (index >= 0) {
            const tCXNoteEx* note = index < voice->Count() ? voice->GetNote(index) : nullptr;
            // A press on a preselected note that is not an input rest switches off the tracking in
            // MouseMove until MouseUp turns it on again.
            m_moveTracking = !(note && !between && note->Relation == qrPreselected &&
                               !note->GetFlag(kNoteFlagInputRest));
            tInsertPosition record;
            record.NoteIndex = index;
            record.After = between ? 1 : 0;
            record.StaffIndex = staff;
            record.BarIndex = bar;
            InstrumentManager()->InstrumentQuery(*this, imCursorMoved, &record);
            // The hit was found before the query ran, so index is checked against the count once
            // more before the note is read.
            if (hit && index < voice->Count())
                SendMessage(imNoteClicked, voice->GetNote(index));
        }
    }
    tCXFramedInstrument::MouseDown(button, x, y);
}

// Updates the tone's pitch, then the sideways accidental, then the hovered note and pointer shape.
// The accidental step reads the tone's staff pitch and therefore follows the pitch update. The
// base class gets the move in each case.
void tCXStaffControl::MouseMove(int x, int y)
{
    const tRect interior = InteriorRect();
    const int sheetY = y + m_view.Top - interior.Top;
    if (Enabled && m_moveTracking && GetVoiceList()) {
        if (GetDragState() == kDragIdle && Tone())
            SetTonePitch(-1);
        const int p = PitchAtY(sheetY);
        // Unpitched tones are matched by the -2 answer, so a change between pitched and unpitched
        // counts even if the number is the same. A pitch of -1 is passed on only when there is a
        // tone to clear.
        if (!Tone() || p != Tone()->GetPitch() || (p == -2) != Tone()->Unpitched)
            if (p != -1 || Tone())
                SetTonePitch(p);
        if (Tone() && GetDragState() == kDragPressed)
            MouseAccidental(Tone()->GetStaffPitch(), x - interior.Left);
        if (tCXEditVoice* voice = EditVoice()) {
            bool between = true;
            int index = -1;
            const bool hit = FindNoteAtPoint(x - interior.Left, sheetY, between, index);
            const int shape = Cursor();
            if (hit) {
                tCXNoteEx* note = voice->GetNote(index);
                // Listeners get an empty message before the next note when the pointer goes
                // straight from one note to another, so each hover is ended before a new one
                // begins.
                if (m_noHover || index != m_hoverIndex) {
                    if (m_noHover)
                        m_noHover = false;
                    else
                        SendMessage(imHoverNoteChanged, {});
                    SendMessage(imHoverNoteChanged, note);
                }
                // The rubber and tie shapes come from UpdateDragCursor and outlast hovering; only
                // other shapes are replaced here.
                if (shape != crRubber && shape != crTie) {
                    const tStave* stave = GetVoiceList()->System().GetStave(note->StaveIndex);
                    const int clef = stave ? stave->Clef : kClefNone;
                    const bool pitched = IsPitchedClef(clef);
                    const bool draggable = !note->Rest && pitched && note->Relation != qrPreselected &&
                                           !note->GetFlag(kNoteFlagInputRest) && note->GetFlag(kNoteFlagNew) &&
                                           !voice->FixedPitch;
                    SetCursor(draggable ? crSizeNS : DefaultCursorShape());
                }
            } else {
                if (!m_noHover) {
                    SendMessage(imHoverNoteChanged, {});
                    m_noHover = true;
                }
                if (shape != crRubber && shape != crTie)
                    SetCursor(DefaultCursorShape());
            }
            m_hoverIndex = index;
        }
    }
    tCXFramedInstrument::MouseMove(x, y);
}

void tCXStaffControl::MouseUp(tMouseButton button, int x, int y)
{
    m_moveTracking = true;
    tCXFramedInstrument::MouseUp(button, x, y);
}

void tCXStaffControl::MouseWheel(int delta)
{
    // Integer division: a delta of 120 lowers the scroll position by 12, and deltas below 10 in
    // size leave it unchanged.
    if (m_scrollBarActive)
        SetScrollPosition(m_scrollBar.Position - delta / 10);
}

// Divides the sideways way into five bands, each four steps wide except the open outer ones: left
// of the middle gives flat, then double flat, right gives sharp, then double sharp. Flats are
// positive and sharps negative, since staff pitch is pitch plus accidental. The choice is only
// sent as a message; m_ownAccidental keeps its value from the press.
void tCXStaffControl::MouseAccidental(int staffPitch, int x)
{
    if (!MouseAccidentals || !Tone() || Tone()->Unpitched)
        return;
    tCXVoiceListStaff* list = GetVoiceList();
    if (!list)
        return;
    const int s2 = 2 * m_step;
    const int k = list->Key().GetKeyAccidentalAtPitch(staffPitch);
    const int t = m_ownAccidental.GetType();
    int result = 0;
    if (k >= -1 && k <= 1) {
        int b0 = 0;
        switch (t) {
        case atDoubleSharp:
        case atSharp:
        case atFlat:
        case atDoubleFlat: b0 = t; break;
        case atNoAccidental: b0 = k; break;
        default: b0 = 0; break;
        }
        // Shifts the origin so that the press lies in the middle of the band of the accidental it
        // started with. With a step of 10 and a flat, s2 is 20 and g starts at -40, in band 1;
        // moving 30 to the right gives -10, the natural band.
        const int g = std::clamp(x - m_pressX - b0 * 2 * s2, -5 * s2, 5 * s2);
        int band = 0;
        if (g < -3 * s2)
            band = 2;
        else if (g < -s2)
            band = 1;
        else if (g <= s2)
            band = 0;
        else if (g <= 3 * s2)
            band = -1;
        else
            band = -2;
        switch (band) {
        case -2: result = -2; break;
        // An accidental the key already supplies at this pitch becomes 0, no written sign, unless
        // that same sign was explicitly chosen at the press. The natural and flat bands follow the
        // same rule.
        case -1: result = (k == -1 && t != -1) ? 0 : -1; break;
        case 0: result = (k == 0 && t != atNatural) ? 0 : atNatural; break;
        case 1: result = (k == 1 && t != 1) ? 0 : 1; break;
        default: result = 2; break;
        }
    }
    if (m_managerAccidental && m_managerAccidental->GetType() != result) {
        tCXAccidental accidental(1, static_cast<tAccidentalType>(result));
        SendMessage(imMouseAccidental, &accidental);
    }
}

int tCXStaffControl::DefaultCursorShape() const
{
    tCXVoiceListStaff* list = GetVoiceList();
    return list && !list->Sheet().GetOption(kSheetChordEdit) ? crCrosshairNote : crDefault;
}

void tCXStaffControl::UpdateCursorShape() { SetCursor(DefaultCursorShape()); }

void tCXStaffControl::UpdateDragCursor(const tCXNoteEx* dragTone)
{
    // The rubber wins over the tie when a tone has both note value 7 and a tie.
    if (dragTone && dragTone->NoteValue == 7)
        SetCursor(crRubber);
    else if (dragTone && dragTone->Tied)
        SetCursor(crTie);
    else
        SetCursor(DefaultCursorShape());
}
