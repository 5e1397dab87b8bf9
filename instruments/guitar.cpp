/*
 * Maps pitches to places on a fretboard and back, and works out the rectangles, labels and marks
 * that a widget then paints. A profile supplies the open strings; the layout turns them into rows
 * and the frets into columns, and a position is the crossing of the two. Pointer moves become a
 * hovered cell, then a pitch, then messages that carry the string along. Manager messages come
 * back as repaints or as a new octave shift, which the pitch conversions in both directions apply.
 * The painting half reads this state, and AnswerMarks also stores string choices on the voice's
 * notes.
 */
#include "instruments/guitar.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "instruments/editmanager.h"
#include "music/keys.h"
#include "music/voicelists.h"
#include "platform/format.h"
#include "platform/langtexts.h"

using namespace InstrumentGlobals;

namespace {

constexpr int kTxtShiftedUp = 3713;
constexpr int kTxtShiftedDown = 3714;
// Indexed by semitones above the tonic, so offset 3 gives bIII.
constexpr const char* kDegreeNames[12] = {"I", "bII", "II", "bIII", "III", "IV", "bV", "V", "bVI", "VI", "bVII", "VII"};
// Pixels towards the nut on a right-handed board; MarkRect mirrors the sign for a left-handed one
// and doubles the shift at fret 0.
constexpr int kMarkShift = -5;

}  // namespace

// Reverses the profile's order: its last string becomes index 0, the top row. GetHighestPitch
// reads index 0 and GetLowestPitch the last index, so the range depends on this order.
tGuitarStringList::tGuitarStringList(const tCXStringProfile& profile)
{
    for (int i = profile.StringCount() - 1; i >= 0; --i)
        Add(std::make_unique<tRectObject>(tRect{}, profile.OpenString(i)));
}

tCXGuitarControl::tCXGuitarControl()
{
    RebuildStrings();
    BuildFrets();
}

tCXGuitarControl::~tCXGuitarControl() = default;

// Does nothing while loading, so a setter called then just stores its value.
void tCXGuitarControl::Relayout()
{
    if (Loading)
        return;
    LayoutChanged();
    Invalidate();
}

// LayoutChanged can call this again with a neighbouring count while it fits the fret widths, so
// the count that remains may differ from the one asked for.
void tCXGuitarControl::SetFretCount(int value)
{
    value = std::clamp(value, kGuitarMinFrets, kGuitarMaxFrets);
    if (value == m_fretCount)
        return;
    m_fretCount = value;
    Relayout();
}

void tCXGuitarControl::SetFretRightSpace(int value)
{
    if (value == m_fretRightSpace)
        return;
    m_fretRightSpace = value;
    Relayout();
}

void tCXGuitarControl::SetFretWidthMaximum(int value)
{
    if (value == m_fretWidthMaximum)
        return;
    m_fretWidthMaximum = value;
    Relayout();
}

void tCXGuitarControl::SetFretWidthMinimum(int value)
{
    if (value == m_fretWidthMinimum)
        return;
    m_fretWidthMinimum = value;
    Relayout();
}

void tCXGuitarControl::SetNutLeft(int value)
{
    if (value == m_nutLeft)
        return;
    m_nutLeft = value;
    Relayout();
}

void tCXGuitarControl::SetStringHeight(int value)
{
    if (value == m_stringHeight)
        return;
    m_stringHeight = value;
    // The string height decides the control's height through AdjustSize, so the bounds have to be
    // applied again; a new layout alone would keep the old height.
    if (!Loading)
        ReapplyBounds();
}

void tCXGuitarControl::SetStringTuningIndent(int value)
{
    if (value == m_stringTuningIndent)
        return;
    m_stringTuningIndent = value;
    Invalidate();
}

int tCXGuitarControl::FretBoardHeight() const
{
    return StringCount() * m_stringHeight;
}

void tCXGuitarControl::SetFretBoardHeight(int value)
{
    // Whole pixels per string: 100 for six strings gives 16 each and a board of 96. The count
    // check also keeps the division away from zero.
    if (value != FretBoardHeight() && StringCount() > 0)
        SetStringHeight(value / StringCount());
}

// The bits are gathered from the profile on each call; the control keeps no copy of its own, so a
// new profile brings its own options.
tCXGuitarOptions tCXGuitarControl::Options() const
{
    tCXGuitarOptions set = 0;
    if (m_profile.CustomShowFrets)
        set |= 1u << gtShowFrets;
    if (m_profile.ShowDotInlays)
        set |= 1u << gtShowDotInlays;
    if (m_profile.LeftHanded)
        set |= 1u << gtLeftHanded;
    if (m_profile.ShowStringTuning)
        set |= 1u << gtStringTuning;
    return set;
}

void tCXGuitarControl::SetOptions(tCXGuitarOptions value)
{
    m_profile.CustomShowFrets = (value >> gtShowFrets) & 1;
    m_profile.SetShowDotInlays((value >> gtShowDotInlays) & 1);
    m_profile.LeftHanded = (value >> gtLeftHanded) & 1;
    m_profile.ShowStringTuning = (value >> gtStringTuning) & 1;
    if (Loading)
        return;
    LayoutChanged();
    ReapplyBounds();
    Invalidate();
}

void tCXGuitarControl::RebuildStrings()
{
    m_strings = std::make_unique<tGuitarStringList>(m_profile);
}

void tCXGuitarControl::SetStringProfile(const tCXStringProfile& profile)
{
    // The current tone is dropped first, while the strings it was found on still exist.
    SetTonePitch(-1);
    m_profile.Assign(profile);
    // Reads m_profile, so it has to follow the Assign.
    RebuildStrings();
    // Frets 1 to 23 are stored at indexes 0 to 22; InlayCount answers 0 outside that range.
    for (int i = 1; i <= 23; ++i)
        m_inlayCounts[static_cast<std::size_t>(i - 1)] = profile.InlayKind(i);
    if (IGuitarImages* images = GuitarImages()) {
        if (profile.IsBowedInstrument()) {
            // On a bowed instrument the marks sit on the fret line instead of between two frets;
            // MarkRect reads PlaceOnFret for this.
            images->SetFretsVisible(fsViolinFretsVisible);
            images->PlaceOnFret = true;
        } else {
            images->PlaceOnFret = false;
            images->SetFretsVisible(fsAllFretsVisible);
        }
    }
    if (Loading)
        return;
    LayoutChanged();
    ReapplyBounds();
    Invalidate();
}

int tCXGuitarControl::InlayCount(int fret) const
{
    return fret >= 1 && fret <= 23 ? m_inlayCounts[static_cast<std::size_t>(fret - 1)] : 0;
}

int tCXGuitarControl::GetLowestPitch() const
{
    return PitchAtPosition(StringCount() - 1, 0);
}

int tCXGuitarControl::GetHighestPitch() const
{
    return PitchAtPosition(0, m_fretCount);
}

// The written pitch of a cell: open string plus fret, converted by the profile, less the octave
// shift. An open string of 40 at fret 3 with a shift of 12 gives 31 where written and sounding
// pitch agree. An invalid string gives -1, but the fret is not checked.
int tCXGuitarControl::PitchAtPosition(int string, int fret) const
{
    if (!ValidString(string))
        return -1;
    return m_profile.SoundingToWritten(m_strings->Item(string)->Pitch + fret) - m_transpose;
}

// The inverse of PitchAtPosition. Searches from startString towards higher indexes and takes the
// first string that reaches the pitch. With open strings 64 and 59, pitch 64 is string 0 fret 0,
// but from startString 1 it is string 1 fret 5. With convert false the pitch is taken as sounding
// already. On failure both results are -1.
bool tCXGuitarControl::FindPosition(int pitch, int& string, int& fret, int startString, bool convert) const
{
    string = -1;
    fret = -1;
    if (convert)
        pitch = m_profile.WrittenToSounding(pitch) + m_transpose;
    if (pitch < 0 || pitch > 255)
        return false;
    for (int s = std::max(startString, 0); s < StringCount(); ++s) {
        const int open = m_strings->Item(s)->Pitch;
        if (pitch >= open && pitch <= open + m_fretCount) {
            string = s;
            fret = pitch - open;
            return true;
        }
    }
    return false;
}

// Prefers the string stored on the note, so a pitch playable in several places stays where it was
// put. If that string lies before startString or cannot reach the pitch, the first fitting string
// is taken. A null note or a negative pitch finds nothing.
bool tCXGuitarControl::FindNotePosition(const tCXNoteEx* note, int& string, int& fret, int startString) const
{
    string = -1;
    fret = -1;
    if (!note || note->GetPitch() < 0)
        return false;
    const int own = note->GetStringIndex();
    if (own >= startString && ValidString(own)) {
        const int sounding = m_profile.WrittenToSounding(note->GetPitch()) + m_transpose;
        const int open = m_strings->Item(own)->Pitch;
        if (sounding >= open && sounding <= open + m_fretCount) {
            string = own;
            fret = sounding - open;
            return true;
        }
    }
    return FindPosition(note->GetPitch(), string, fret, startString, true);
}

// The crossing of the fret's column and the string's row; fret 0 is the nut column. An invalid
// fret or string gives an empty rectangle, which callers test for.
tRect tCXGuitarControl::PositionRect(int fret, int string) const
{
    if (!ValidFret(fret) || !ValidString(string))
        return {};
    return IntersectRect(m_frets.Item(fret)->Rect, m_strings->Item(string)->Rect);
}

// A negative argument widens the area: without a string the whole fret column repaints, without a
// fret the whole string row, and with neither nothing does. Nothing repaints either while the drag
// tone is a rest.
void tCXGuitarControl::InvalidatePosition(int fret, int string)
{
    if (DragTone() && DragTone()->Rest)
        return;
    const bool fretSet = fret >= 0;
    const bool stringSet = string >= 0;
    if (fretSet && stringSet)
        InvalidateArea(PositionRect(fret, string), false);
    else if (fretSet && ValidFret(fret))
        InvalidateArea(m_frets.Item(fret)->Rect, false);
    else if (stringSet && ValidString(string))
        InvalidateArea(m_strings->Item(string)->Rect, false);
}

void tCXGuitarControl::InvalidateNotePosition(const tCXNoteEx* note)
{
    int string = -1;
    int fret = -1;
    if (!note || !FindNotePosition(note, string, fret, 0))
        return;
    // The full hover overlay covers the whole string, so repainting just the cell would leave the
    // rest of the strip behind.
    if (Hover == htFull)
        InvalidateArea(m_strings->Item(string)->Rect, false);
    else
        InvalidatePosition(fret, string);
}

void tCXGuitarControl::InvalidateDragTone()
{
    int string = -1;
    int fret = -1;
    if (FindPosition(LastDragPitch(), string, fret, 0, true))
        InvalidatePosition(fret, string);
}

void tCXGuitarControl::HandleMessage(tCXInstrumentManagerBase& manager, std::uint8_t code, tImObject object)
{
    // The base goes first: for a changed tone it repaints the previous drag place through
    // InvalidateDragTone before LastDragPitch moves on.
    tCXLimitedInstrument::HandleMessage(manager, code, object);
    switch (code) {
    case imToneChanged:
    case imToneLeaving:
    case imPress:
    case imRelease:
        InvalidateNotePosition(object.Note());
        break;
    case imNoteMarked:
    case imNoteUnmarked:
    case imCursorMoved:
        // The whole board repaints, not one cell, since a change to one note can also move a mark
        // sharing its position or change the open-string icons in AnswerMarks. Notes outside the
        // board's range are ignored.
        if (const tCXNoteEx* note = object.Note();
            note && note->GetPitch() >= GetLowestPitch() && note->GetPitch() <= GetHighestPitch())
            Invalidate();
        break;
    case imPitchRangeChanged:
        UpdateTranspose();
        break;
    default:
        break;
    }
}

// Stores the hovered string on the note before it goes out, so FindNotePosition can later return
// to the string under the pointer. Without a hovered string the note gets -1, and the search
// decides.
void tCXGuitarControl::SendMessage(std::uint8_t code, tImObject object)
{
    if (tCXNoteEx* note = object.Note())
        note->SetStringIndex(m_hoverString);
    tCXLimitedInstrument::SendMessage(code, object);
}

// Shifts the board by whole octaves when the manager's pitch range goes past it; the low side is
// checked first. With a lowest pitch of 40 and a limit of 35 the shift is 12, and the board then
// starts at 28. With a highest pitch of 76 and a limit of 80 it is -12, and the board ends at 88.
void tCXGuitarControl::UpdateTranspose()
{
    // Has to be cleared before the comparisons, because GetLowestPitch and GetHighestPitch
    // subtract it; an old shift would otherwise distort the new one.
    m_transpose = 0;
    const tCXDragToneManager* manager = DragToneManager();
    if (!manager)
        return;
    const int lo = manager->LowPitch();
    const int hi = manager->HighPitch();
    if (lo == -1 || hi == -1)
        return;
    // A low limit exactly an octave under the lowest string shifts two
    // octaves, as the range rule has always done.
    if (lo < GetLowestPitch())
        m_transpose = ((GetLowestPitch() - lo) / 12) * 12 + 12;
    else if (hi > GetHighestPitch())
        m_transpose = -((hi - GetHighestPitch()) / 12) * 12 - 12;
}

void tCXGuitarControl::AdjustSize(int& width, int& height)
{
    // The requested height is replaced: frame bands plus string rows decide it, before the base
    // applies its own limits.
    height = (GuitarImages() ? Frames()->GetFullHeight() : 0) + FretBoardHeight();
    tCXLimitedInstrument::AdjustSize(width, height);
}

// Keeps one column per fret plus column 0 for the nut, adding or deleting at the end.
void tCXGuitarControl::BuildFrets()
{
    while (m_frets.Count() < m_fretCount + 1)
        m_frets.Add(std::make_unique<tRectObject>());
    while (m_frets.Count() > m_fretCount + 1)
        m_frets.Delete(m_frets.Count() - 1);
}

void tCXGuitarControl::LayoutFrets()
{
    BuildFrets();
    int l = 0, t = 0, r = 0, b = 0;
    if (GuitarImages()) {
        const tFrameLayout& bands = Frames()->PictureLayout();
        l = bands.LeftBand.Width();
        t = bands.TopBand.Height();
        r = bands.RightBand.Width();
        b = bands.BottomBand.Height();
    }
    const int x0 = m_nutLeft + l;
    const int y0 = t;
    const int available = Width() - m_nutLeft - m_widthReserve - m_fretRightSpace - 1 - l - r;
    const int h = Height() - t - b;
    // The full string length for which the last fret lands exactly at the available width. For 12
    // frets the divisor is 0.5, so 600 pixels give a length of 1200.
    const long double scale =
        static_cast<long double>(available) / (1.0L - std::pow(2.0L, -static_cast<long double>(m_fretCount) / 12.0L));

    m_frets.Item(0)->Rect = {x0 - m_nutLeft, y0, x0 + 1, y0 + h};
    long double p = 0;
    for (int i = 1; i <= m_fretCount; ++i) {
        // Each fret takes 1/17.817 of the string that remains, which is the semitone ratio 1 -
        // 2^(-1/12). With a length of 1200 the first fret falls at 67.35 and the second at 130.92,
        // so the columns narrow towards the body.
        p += (scale - p) / 17.817L;
        // Round half to even, as the fret rule always rounded.
        const int right = x0 + static_cast<int>(std::nearbyint(static_cast<double>(p))) + 1;
        // Starts where the previous column ends, so no gap between frets can miss the pointer.
        m_frets.Item(i)->Rect = {m_frets.Item(i - 1)->Rect.Right, y0, right, y0 + h};
    }
    // Mirrors the board: the last fret goes to the left edge and the nut ends up rightmost. The
    // walk runs downwards because each column needs the right edge of its neighbour already moved,
    // and column 0, whose old left edge is the starting point, moves last.
    if (HasOption(gtLeftHanded)) {
        const int last = m_frets.Count() - 1;
        m_frets.Item(last)->SetLeft(m_frets.Item(0)->Rect.Left + m_fretRightSpace);
        for (int k = last - 1; k >= 0; --k)
            m_frets.Item(k)->SetLeft(m_frets.Item(k + 1)->Rect.Right);
    }
    const int w = Width() - l - r;
    for (int i = 0; i < StringCount(); ++i)
        m_strings->Item(i)->Rect = {l, y0 + i * m_stringHeight, l + w, y0 + (i + 1) * m_stringHeight};
}

// Adjusts the fret count one step at a time until the first fret's width is within its limits; a
// limit of 0 is off. SetFretCount leads back here through Relayout, so the steps are recursive.
// The base layout runs after them, with the count settled.
void tCXGuitarControl::LayoutChanged()
{
    if (!Loading)
        LayoutFrets();
    if (!m_frets.IsEmpty() && m_frets.Count() > 1) {
        const int first = m_frets.Item(1)->Rect.Width();
        int next = m_fretCount;
        if (m_fretWidthMinimum > 0 && first < m_fretWidthMinimum)
            next = m_fretCount - 1;
        else if (m_fretWidthMaximum > 0 && first > m_fretWidthMaximum)
            next = m_fretCount + 1;
        next = std::clamp(next, kGuitarMinFrets, kGuitarMaxFrets);
        // Limits too close together would flip between two counts for ever:
        // the walk ends where it would go back to the count it came from.
        if (next != m_fretCount && next != m_walkFrom) {
            // Remembers the count this step leaves. If 12 frets are too wide and 13 too narrow,
            // the walk goes from 12 to 13 and stays there, as 12 is where it came from. The saved
            // value is put back for the outer call.
            const int saved = m_walkFrom;
            m_walkFrom = m_fretCount;
            SetFretCount(next);
            m_walkFrom = saved;
        }
    }
    tCXLimitedInstrument::LayoutChanged();
}

void tCXGuitarControl::MouseMove(int x, int y)
{
    if (!MouseInside())
        return;
    if (GetDragState() == kDragIdle && Tone())
        SetTonePitch(-1);
    int fret = -1;
    for (int i = 0; i < m_frets.Count() && fret == -1; ++i)
        if (PtInRect(m_frets.Item(i)->Rect, x, y))
            fret = i;
    int string = -1;
    for (int i = 0; i < StringCount() && string == -1; ++i)
        if (PtInRect(m_strings->Item(i)->Rect, x, y))
            string = i;
    // Moves within one cell end here, so the tone is not set again for every pixel.
    if (fret == m_hoverFret && string == m_hoverString)
        return;
    // Both are stored before SetTonePitch, since the messages it sends pick up m_hoverString in
    // SendMessage.
    m_hoverFret = fret;
    m_hoverString = string;
    if (fret == -1 || string == -1)
        SetTonePitch(-1);
    else
        SetTonePitch(PitchAtPosition(string, fret));
}

// The hovered cell is forgotten first; otherwise a pointer returning to the same cell would look
// unmoved to MouseMove and bring no tone.
void tCXGuitarControl::MouseLeave()
{
    if (m_hoverFret != -1 || m_hoverString != -1) {
        m_hoverFret = -1;
        m_hoverString = -1;
    }
    tCXLimitedInstrument::MouseLeave();
}

// ---- painting ----

tRect tCXGuitarControl::MarkRect(int string, int fret, int shift) const
{
    tRect r = PositionRect(fret, string);
    const int w = r.Width();
    const bool left = HasOption(gtLeftHanded);
    if (left)
        r.Right = r.Left + w / 3;
    else
        r.Left = r.Right - w / 3;
    if (const IGuitarImages* images = GuitarImages(); images && images->PlaceOnFret) {
        const int column = ValidFret(fret) ? m_frets.Item(fret)->Rect.Width() : 0;
        // Centres the mark 2 pixels inside the fret line and ignores shift. For the cell from 100
        // to 160 the third from 140 to 160 moves by 8 to 148 to 168, centred on 158.
        const int dx = left ? r.Right - column / 2 - r.Left + 2 : column / 2 + r.Left - r.Right - 2;
        return OffsetRect(r, dx, 0);
    }
    if (fret == 0)
        shift *= 2;
    return OffsetRect(r, left ? -shift : shift, 0);
}

bool tCXGuitarControl::DegreeMode() const
{
    if (!InstrumentManager())
        return false;
    const auto* list = dynamic_cast<const tCXVoiceListEdit*>(InstrumentManager()->GetVoiceList());
    return list && list->DegreeDisplay;
}

bool tCXGuitarControl::UsesMelodyFingering() const
{
    if (!InstrumentManager())
        return false;
    const tCXVoiceListBase* list = InstrumentManager()->GetVoiceList();
    return list && list->Count() > 0 && !list->First()->ChordGrouping;
}

// Uses the string's own pitch, without the octave shift or the written conversion. Without a key
// the bare number stands in for the name.
std::string tCXGuitarControl::OpenStringLabel(int string) const
{
    if (!ValidString(string) || DegreeMode())
        return {};
    const int pitch = m_strings->Item(string)->Pitch;
    const tKey* key = ManagerKey();
    if (!key)
        return std::to_string(pitch);
    return key->GetToneName(pitch, key->ChooseAccidental(pitch), false);
}

// A positive shift lowers the board's pitches, hence the text for down. The number shown is in
// octaves, so 24 gives 2.
std::string tCXGuitarControl::ShiftText() const
{
    if (m_transpose > 0)
        return SafeFormat(LangText(kTxtShiftedDown), {m_transpose / 12});
    if (m_transpose < 0)
        return SafeFormat(LangText(kTxtShiftedUp), {-m_transpose / 12});
    return {};
}

tPoint tCXGuitarControl::ShiftTextOrigin(int textWidth) const
{
    const int nutRight = m_frets.IsEmpty() ? 0 : m_frets.Item(0)->Rect.Right;
    // The text's width is used vertically, for a line running upwards: at height 120 and width 40
    // it starts at 80 and ends at 40, centred on the board.
    return {nutRight + 2, Height() / 2 + textWidth / 2};
}

std::vector<tGuitarDegreeLabel> tCXGuitarControl::DegreeLabels(
    const std::function<tPoint(const std::string&)>& measure) const
{
    std::vector<tGuitarDegreeLabel> labels;
    if (!GuitarImages() || !DegreeMode())
        return labels;
    static constexpr int kMajor[7] = {0, 2, 4, 5, 7, 9, 11};
    static constexpr int kMinor[7] = {0, 2, 3, 5, 7, 8, 10};
    // The cast relies on DegreeMode having confirmed the list's type above.
    const auto& key = static_cast<const tCXVoiceListEdit*>(InstrumentManager()->GetVoiceList())->Key();
    const int* offsets = key.GetModeDegree() == 5 ? kMinor : kMajor;
    for (int d = 0; d < 7; ++d) {
        int string = -1;
        int fret = -1;
        // A degree the board cannot reach is left out, so fewer than seven labels may come back.
        if (!FindPosition(key.ReferenceTonic() + offsets[d], string, fret, 0, true))
            continue;
        const std::string text = kDegreeNames[offsets[d]];
        const tPoint size = measure(text);
        const tRect r = MarkRect(string, fret, kMarkShift);
        const int x = fret == 0 ? m_strings->Item(string)->Rect.Left + 2 : r.Left + (r.Width() - size.x) / 2;
        labels.push_back({text, {x, r.Top + (r.Height() - size.y) / 2}});
    }
    return labels;
}

// Gives a string to notes that have none and keeps the strings already set, so repeated calls are
// stable. It changes the voice's notes although the method is const. The walk runs from the last
// note to the first, and start is the first string the next note may use.
void tCXGuitarControl::AssignStrings(tCXStaffVoice& voice) const
{
    const bool melody = UsesMelodyFingering();
    int start = 0;
    int referenceFret = -1;
    for (int i = voice.Count() - 1; i >= 0; --i) {
        tCXNoteEx* note = voice.GetNote(i);
        if (note->GroupEnd)
            start = 0;
        if (start >= StringCount())
            start = 0;
        int string = -1;
        int fret = -1;
        if (note->GetStringIndex() == -1 && FindNotePosition(note, string, fret, start))
            note->SetStringIndex(string);
        if (melody) {
            if (referenceFret == -1) {
                FindNotePosition(note, string, fret, start);
                // The fret of the first note placed fixes the hand position; a note that cannot be
                // placed leaves it at -1, and the next one is tried.
                referenceFret = fret;
            } else if (i > 0 && FindNotePosition(voice.GetNote(i - 1), string, fret, start)
                       && fret < referenceFret - 4) {
                ++start;
            }
        } else {
            // Notes of a chord go to successive strings: with open strings 64 and 59, pitch 67
            // takes string 0 fret 3, then 64 takes string 1 fret 5 instead of the open string 0. A
            // note left without a string sends the search back to 0.
            start = note->GetStringIndex() + 1;
        }
    }
}

tGuitarMarks tCXGuitarControl::AnswerMarks()
{
    tGuitarMarks marks;
    std::vector<bool> used(static_cast<std::size_t>(StringCount()), false);
    tCXStaffVoice* voice = InstrumentManager() ? GetCurrentVoice() : nullptr;
    if (voice) {
        // Has to run before the loop, so the marks are placed on the assigned strings.
        AssignStrings(*voice);
        std::vector<int> counts(static_cast<std::size_t>(StringCount() * (m_fretCount + 1)), 0);
        const bool left = HasOption(gtLeftHanded);
        for (const tCXNoteEx* note : *voice) {
            int string = -1;
            int fret = -1;
            if (!FindNotePosition(note, string, fret, 0) || note->GetFlag(kNoteFlagMarked))
                continue;
            tRect r = MarkRect(string, fret, kMarkShift);
            // One counter per cell, row by row: with 24 frets, string 2 fret 3 is at 2 * 25 + 3 =
            // 53.
            int& count = counts[static_cast<std::size_t>(string * (m_fretCount + 1) + fret)];
            // A further note on an occupied cell moves one mark width towards the nut, so it does
            // not cover the first. Rests are counted too, though they draw nothing and leave their
            // string free.
            if (count > 0)
                r = OffsetRect(r, left ? r.Width() : -r.Width(), 0);
            ++count;
            if (note->Rest)
                continue;
            used[static_cast<std::size_t>(string)] = true;
            const bool red = note->Relation == qrPreselected && !note->GetFlag(kNoteFlagInputRest);
            // The last field is true for a note that AssignStrings left without a string but a
            // search from string 0 can still place.
            marks.Marks.push_back({r, RelationToIconKind(note->Relation),
                                   GetToneName(note->GetPitch(), note->SpellingAccidental().GetType()),
                                   red ? tColor{0x0000FF} : tColor{0}, note->GetStringIndex() == -1});
        }
    }
    // Strings without a drawn mark get an icon at the nut; without a voice that is every string.
    for (int s = 0; s < StringCount(); ++s)
        if (!used[static_cast<std::size_t>(s)])
            marks.OpenStringIcons.push_back(MarkRect(s, 0, kMarkShift));
    return marks;
}

void tCXGuitarControl::AppendHoverAt(const tCXNoteEx* note, std::vector<tRect>& out) const
{
    int string = -1;
    int fret = -1;
    if (!FindNotePosition(note, string, fret, 0))
        return;
    if (Hover == htFull)
        out.push_back(m_strings->Item(string)->Rect);
    out.push_back(PositionRect(fret, string));
}

// With a drag tone its place shows only while it hovers with the pointer inside; without one, the
// control's own hovered cell is used. The key's selected reference tones are added in both cases.
std::vector<tRect> tCXGuitarControl::HoverRects() const
{
    std::vector<tRect> rects;
    if (DragTone()) {
        if (GetDragState() == kDragHover && MouseInside())
            AppendHoverAt(DragTone(), rects);
    } else if (GetDragState() != kDragPressed && Tone() && Hover != htNone) {
        if (Hover == htFull && ValidString(m_hoverString))
            rects.push_back(m_strings->Item(m_hoverString)->Rect);
        const tRect r = PositionRect(m_hoverFret, m_hoverString);
        if (!r.IsEmpty())
            rects.push_back(r);
    }
    if (InstrumentManager() && InstrumentManager()->GetVoiceList())
        if (const tKey* key = ManagerKey())
            for (const tCXNoteEx* tone : key->SelectedReferenceTones())
                AppendHoverAt(tone, rects);
    return rects;
}

// Stays empty unless the drag is pressed. A rest can still have a rectangle but gets no name.
tGuitarDragMark tCXGuitarControl::DragMark() const
{
    tGuitarDragMark mark;
    if (GetDragState() != kDragPressed)
        return mark;
    const tCXNoteEx* drag = DragTone();
    int string = -1;
    int fret = -1;
    if (FindNotePosition(drag, string, fret, 0)) {
        if (Hover == htFull)
            mark.StringStrip = m_strings->Item(string)->Rect;
        mark.Rect = PositionRect(fret, string);
    }
    if (drag && !drag->Rest && !mark.Rect.IsEmpty())
        mark.Name = GetToneName(drag->GetPitch(), drag->SpellingAccidental().GetType());
    return mark;
}
