/*
 * Works out which pitches an on-screen piano covers, where its keys lie, what is marked on them
 * and which program is selected. A change of frames, options, octave offset or pitch range ends in
 * LayoutChanged, which gives the keys their pitches and then their rectangles. FindKey and PitchAt
 * read those two sorted key lists, and the marks, the mouse handling and the repaint areas rely on
 * them. Off the keys, a left click works the program selector, whose index into the menu is
 * matched with the profile's program again in UpdateSelector.
 */
#include "instruments/piano.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "instruments/editmanager.h"
#include "music/keys.h"
#include "music/profiles.h"
#include "music/voicelists.h"

using namespace InstrumentGlobals;

namespace {

// Pascal's Round: half to even.
int RoundEven(double v)
{
    // nearbyint follows the current rounding mode, by default half to even, so 2.5 gives 2 and 3.5
    // gives 4.
    return static_cast<int>(std::nearbyint(v));
}

// White keys from the first white key up to a pitch within the octave.
int WhiteStepsInOctave(int semitones, bool firstIsB)
{
    // One table serves whichever white key comes first, because two white keys a given distance
    // apart have the same number of steps between them, except at 6 semitones. From C, the G is 7
    // semitones up and gives step 4.
    static constexpr int kSteps[12] = {0, 1, 1, 2, 2, 3, 3, 4, 5, 5, 6, 6};
    // The one ambiguous distance: F up to B is three white steps, B up to F is four.
    if (semitones == 6)
        return firstIsB ? 4 : 3;
    return kSteps[semitones];
}

int BlackStepsInOctave(int semitones)
{
    // Counts from the first black key, whichever it is. No two black keys lie 1, 6 or 11 semitones
    // apart, so the zeros there are fillers.
    static constexpr int kSteps[12] = {0, 0, 1, 1, 2, 2, 0, 3, 3, 4, 4, 0};
    return kSteps[semitones];
}

// Program number of a menu entry "N - Name"; fallback when it has none.
int LeadingProgramNumber(const std::string& text, int fallback)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    const std::size_t start = i;
    int value = 0;
    // Four digits at most, so the value cannot overflow an int. "0 - Piano 1" gives 0, which
    // differs from having no number because the test below looks at the digits read and not at the
    // value.
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - start < 4)
        value = value * 10 + (text[i++] - '0');
    return i > start ? value : fallback;
}

constexpr const char* kDegreeNames[12] = {"I", "bII", "II", "bIII", "III", "IV", "bV", "V", "bVI", "VI", "bVII", "VII"};

}  // namespace

tCXPianoControl::tCXPianoControl() = default;

tCXPianoControl::~tCXPianoControl() = default;

void tCXPianoControl::SetFrames(tCXFrameImagesBase* value)
{
    tCXLimitedInstrument::SetFrames(value);
}

IPianoImages* tCXPianoControl::PianoImages() const
{
    return dynamic_cast<IPianoImages*>(Frames());
}

// New frames can bring another key width, so the keys are laid out again once the base has handled
// the change.
void tCXPianoControl::FramesChanged(void* sender, std::uint8_t kind)
{
    tCXLimitedInstrument::FramesChanged(sender, kind);
    LayoutChanged();
}

void tCXPianoControl::SetOptions(tCXPianoOptions value)
{
    if (value == m_options)
        return;
    m_options = value;
    LayoutChanged();
    Invalidate();
}

// Counts in octaves and takes effect in BuildKeys, which can still fold the range back into
// 21..108, so a large offset may move the keys less than it says.
void tCXPianoControl::SetOctaveOffset(int value)
{
    if (value == m_octaveOffset)
        return;
    m_octaveOffset = static_cast<std::int8_t>(value);
    LayoutChanged();
    Invalidate();
}

void tCXPianoControl::SetProfile(tCXProfile* profile)
{
    // The tone is cleared while the old profile is still set. The new pointer is only held, not
    // owned, and null empties the menu.
    SetTonePitch(-1);
    m_profile = profile;
    BuildProgramMenu();
    if (!Loading) {
        LayoutChanged();
        ReapplyBounds();
        Invalidate();
    }
}

int tCXPianoControl::GetCompactHeight() const
{
    const IPianoImages* images = PianoImages();
    return images ? Frames()->GetCompactHeight() : 0;
}

int tCXPianoControl::GetFullHeight() const
{
    const IPianoImages* images = PianoImages();
    return images ? Frames()->GetFullHeight() : 0;
}

int tCXPianoControl::GetFullWidth() const
{
    const IPianoImages* images = PianoImages();
    // The width of a keyboard with all 52 white keys, frame included.
    return images ? kPianoMaxWhiteKeys * images->WhiteKeyWidth() + Frames()->GetFrameWidth() : 0;
}

bool tCXPianoControl::IsBlackKey(int pitch)
{
    // -1 stands for no tone, and a negative % 12 would be negative too. No tone therefore counts
    // as white, which KeyMark has to allow for.
    if (pitch < 0)
        return false;
    const int pc = pitch % 12;
    return pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10;
}

// Computes the index instead of searching. This holds only while each list has its pitches in
// ascending order without gaps, as BuildKeys leaves them.
tRectObject* tCXPianoControl::FindKey(int pitch) const
{
    if (pitch < 0)
        return nullptr;
    const tRectList& list = IsBlackKey(pitch) ? m_blackKeys : m_whiteKeys;
    const int count = IsBlackKey(pitch) ? m_blackKeyCount : m_whiteKeyCount;
    if (list.IsEmpty() || count <= 0)
        return nullptr;
    const int first = list.First()->Pitch;
    if (pitch < first)
        return nullptr;
    const int semitones = (pitch - first) % 12;
    const int octaves = (pitch - first) / 12;
    // With the first black key at 61, pitch 78 is 17 semitones up: one octave of 5 keys plus step
    // 2 for the remaining 5 semitones, so index 7.
    const int index = IsBlackKey(pitch) ? 5 * octaves + BlackStepsInOctave(semitones)
                                        : 7 * octaves + WhiteStepsInOctave(semitones, first % 12 == 11);
    if (index >= std::min(count, list.Count()))
        return nullptr;
    return list.Item(index);
}

tRect tCXPianoControl::KeyRectOf(int pitch) const
{
    const tRectObject* key = FindKey(pitch);
    return key ? key->Rect : tRect{};
}

int tCXPianoControl::PitchAt(int x, int y) const
{
    for (int i = 0; i < std::min(m_blackKeyCount, m_blackKeys.Count()); ++i)
        if (PtInRect(m_blackKeys.Item(i)->Rect, x, y))
            return m_blackKeys.Item(i)->Pitch;
    for (int i = 0; i < std::min(m_whiteKeyCount, m_whiteKeys.Count()); ++i)
        if (PtInRect(m_whiteKeys.Item(i)->Rect, x, y))
            return m_whiteKeys.Item(i)->Pitch;
    return -1;
}

void tCXPianoControl::InvalidateKey(int pitch)
{
    // A rest in the drag tone has no key to repaint, whatever pitch it carries.
    if (pitch == -1 || (DragTone() && DragTone()->Rest))
        return;
    tRect r = KeyRectOf(pitch);
    if (r.IsEmpty())
        return;
    // The margin takes in what is painted around the key, and the extra height above it is added
    // only while tone names are shown.
    r.Left -= 4;
    r.Right += 4;
    if (HasOption(poShowToneName))
        r.Top -= 17;
    InvalidateArea(r, false);
}

void tCXPianoControl::InvalidateDragTone()
{
    InvalidateKey(LastDragPitch());
}

void tCXPianoControl::HandleMessage(tCXInstrumentManagerBase& manager, std::uint8_t code, tImObject object)
{
    // The base goes first, so the repaints below are worked out from the state it leaves behind.
    tCXLimitedInstrument::HandleMessage(manager, code, object);
    switch (code) {
    case imToneChanged:
    case imToneLeaving:
        if (DragTone())
            InvalidateKey(DragTone()->GetPitch());
        break;
    case imPress:
    case imRelease:
        if (const tCXNoteEx* note = object.Note())
            InvalidateKey(note->GetPitch());
        break;
    case imNoteMarked:
    case imNoteUnmarked:
    case imCursorMoved:
        Invalidate();
        break;
    // The manager's pitch range decides which octaves BuildKeys picks, so the keys get new pitches
    // here and not just a repaint.
    case imPitchRangeChanged:
        LayoutChanged();
        Invalidate();
        break;
    default:
        break;
    }
}

void tCXPianoControl::AdjustSize(int& width, int& height)
{
    if (const IPianoImages* images = PianoImages()) {
        height = std::max(height, Frames()->GetCompactHeight());
        const int kw = images->WhiteKeyWidth();
        if (kw > 0) {
            const int bands = Frames()->GetFrameWidth();
            // Snaps the width to whole white keys, 8 to 52 of them. With keys 20 wide and bands of
            // 10, a width of 333 holds 16 keys and becomes 330, while 100 would hold 4 and is
            // raised to 170.
            const int n = std::min((width - bands) / kw, kPianoMaxWhiteKeys);
            width = std::max(n, kPianoMinWhiteKeys) * kw + bands;
        }
    }
    tCXLimitedInstrument::AdjustSize(width, height);
}

// Sets pitches only. The rectangles stay as they were until LayoutKeys places them, so a caller
// that needs hit tests or marks goes through LayoutChanged.
void tCXPianoControl::BuildKeys(int whiteKeyCount)
{
    m_whiteKeyCount = std::max(whiteKeyCount, 0);
    const int n = m_whiteKeyCount;
    while (m_whiteKeys.Count() < n)
        m_whiteKeys.Add(std::make_unique<tRectObject>());
    while (m_whiteKeys.Count() > n)
        m_whiteKeys.Delete(m_whiteKeys.Count() - 1);

    // The top key is a C, and the offset finds the white key that is n - 1 steps below it. 8 keys
    // give 60..72, 9 reach down to the B at 59, and 52 give the full 21..108. The last entry is
    // positive because n / 7 has already counted a whole octave: 14 keys run from 50 to 72.
    static constexpr int kLowOffset[7] = {0, -1, -3, -5, -7, -8, 2};
    m_highestPitch = 60 + 12 * (((n / 7) + 1) / 2);
    m_lowestPitch = m_highestPitch - 12 * (n / 7) + (n == 0 ? -1 : kLowOffset[(n - 1) % 7]);
    m_highestPitch += 12 * m_octaveOffset;
    m_lowestPitch += 12 * m_octaveOffset;

    // Both loops measure from the unshifted range and their octaves add up. Keys 60..72 with a low
    // pitch of 40 move down two octaves to 36..48; a range of 55..79 asks for one octave each way
    // and leaves them in place.
    if (const tCXDragToneManager* manager = DragToneManager()) {
        const int low = manager->LowPitch();
        const int high = manager->HighPitch();
        int shift = 0;
        if (low != -1)
            for (int p = m_lowestPitch; p > low; p -= 12)
                shift -= 12;
        if (high != -1)
            for (int p = m_highestPitch; p < high; p += 12)
                shift += 12;
        m_lowestPitch += shift;
        m_highestPitch += shift;
    }
    // Moves by whole octaves only, so the lowest key stays white and the key pattern just built
    // still fits.
    while (m_lowestPitch < 21) {
        m_lowestPitch += 12;
        m_highestPitch += 12;
    }
    while (m_highestPitch > 108) {
        m_lowestPitch -= 12;
        m_highestPitch -= 12;
    }

    int blacks = 0;
    int pitch = m_lowestPitch;
    for (int i = 0; i < n; ++i) {
        m_whiteKeys.Item(i)->Pitch = pitch;
        // A black key needs a white one on both sides, so none follows the last white key. Eight
        // keys from 60 get five black ones: 61, 63, 66, 68 and 70.
        if (IsBlackKey(pitch + 1) && i < n - 1) {
            if (blacks >= m_blackKeys.Count())
                m_blackKeys.Add(std::make_unique<tRectObject>());
            m_blackKeys.Item(blacks++)->Pitch = pitch + 1;
        }
        pitch += IsBlackKey(pitch + 1) ? 2 : 1;
    }
    while (m_blackKeys.Count() > blacks)
        m_blackKeys.Delete(m_blackKeys.Count() - 1);
    m_blackKeyCount = blacks;
}

void tCXPianoControl::LayoutChanged()
{
    // While loading, the keys are left alone. Otherwise they are placed before the base runs, so
    // what it triggers sees the new rectangles.
    if (!Loading)
        LayoutKeys();
    tCXLimitedInstrument::LayoutChanged();
}

void tCXPianoControl::LayoutKeys()
{
    const IPianoImages* images = PianoImages();
    if (!images || images->WhiteKeyWidth() <= 0)
        return;
    const tFrameLayout& bands = Frames()->PictureLayout();
    const int lb = bands.LeftBand.Width();
    const int tb = bands.TopBand.Height();
    const int kw = images->WhiteKeyWidth();
    const int inner = std::max(Width() - lb - bands.RightBand.Width(), 0);
    // The division drops what is left of the width after the last whole key, so that strip stays
    // free at the right.
    BuildKeys(inner / kw);

    const int keyHeight = std::min(images->WhiteKeyHeight(), Height() - tb - bands.BottomBand.Height());
    for (int i = 0; i < m_whiteKeyCount; ++i)
        m_whiteKeys.Item(i)->Rect = {lb + i * kw, tb, lb + (i + 1) * kw, tb + keyHeight};
    PlaceBlackKeys(keyHeight, kw);
}

void tCXPianoControl::PlaceBlackKeys(int keyHeight, int kw)
{
    const IPianoImages* images = PianoImages();
    const int bw = images->BlackKeyWidth();
    if (bw <= 0 || images->WhiteKeyHeight() <= 0 || m_blackKeyCount == 0 || m_whiteKeyCount == 0)
        return;
    // Keeps the proportion of the images when the control is too low for full keys: at 120 white
    // and 80 black, keys cut to 90 get black keys of 60.
    const float ratio = static_cast<float>(images->BlackKeyHeight()) / static_cast<float>(images->WhiteKeyHeight());
    const int height = RoundEven(static_cast<float>(keyHeight) * ratio);
    const tRectObject* firstWhite = m_whiteKeys.Item(0);
    // Centres the first black key on the edge between two white keys. The last term is 0 when it
    // belongs to the first white key, and one key width when the keyboard starts on E or B.
    int x = firstWhite->Rect.Left + kw - bw / 2 + kw * (m_blackKeys.Item(0)->Pitch - firstWhite->Pitch - 1);
    const int top = firstWhite->Rect.Top;
    for (int i = 0; i < m_blackKeyCount; ++i) {
        tRectObject* key = m_blackKeys.Item(i);
        const int pc = key->Pitch % 12;
        // Spreads the black keys apart within their groups of two and three, leaving the middle
        // one of three centred. The nudge goes into the rectangle and not into x, so it does not
        // add up along the keyboard.
        int nudge = 0;
        if (pc == 1)
            nudge = -RoundEven(bw / 10.0);
        else if (pc == 3)
            nudge = RoundEven(bw / 10.0);
        else if (pc == 6)
            nudge = -RoundEven(bw / 5.0);
        else if (pc == 10)
            nudge = RoundEven(bw / 5.0);
        key->Rect = {x + nudge, top, x + nudge + bw, top + height};
        x += kw;
        if (pc == 3 || pc == 10)
            x += kw;   // no black key after E and B
    }
}

// Stores the program before sending, as the send takes no argument. The selection fields are left
// to the callers and to SyncProgramSelection.
void tCXPianoControl::SetProgram(int program)
{
    if (!m_profile)
        return;
    m_profile->Program = static_cast<std::int16_t>(program);
    m_profile->SendProgramChange();
}

// An entry without a number gets its position as tag. The callback also runs without a profile, so
// that the widget drops its old entries, and m_programIndex is kept even if the new menu is
// shorter, which is why its readers check the range.
void tCXPianoControl::BuildProgramMenu()
{
    m_menu.clear();
    if (m_profile) {
        std::vector<std::string> names;
        m_profile->ListPrograms(names);
        for (std::size_t i = 0; i < names.size(); ++i)
            m_menu.push_back({names[i], LeadingProgramNumber(names[i], static_cast<int>(i))});
    }
    if (OnProgramMenuBuilt)
        OnProgramMenuBuilt();
}

void tCXPianoControl::ProgramMenuClick(int index)
{
    if (index < 0 || index >= static_cast<int>(m_menu.size()))
        return;
    const int tag = m_menu[static_cast<std::size_t>(index)].Tag;
    // Choosing the current program again sends nothing.
    if (tag == m_programTag)
        return;
    m_programTag = tag;
    m_programIndex = index;
    SetProgram(tag);
    Invalidate();
}

// Takes the first entry whose tag equals the profile's program. If none matches, the previous
// selection stays.
void tCXPianoControl::SyncProgramSelection()
{
    if (!m_profile)
        return;
    for (std::size_t i = 0; i < m_menu.size(); ++i)
        if (m_menu[i].Tag == m_profile->Program) {
            m_programTag = m_menu[i].Tag;
            m_programIndex = static_cast<int>(i);
            return;
        }
}

void tCXPianoControl::VisibilityChanged(bool visible)
{
    // m_menuBuilt leaves -1 once, so later calls do nothing. It is set before the menu is built,
    // so the callback already finds MenuBuilt true.
    if (m_menuBuilt != -1)
        return;
    m_programIndex = 0;
    m_programTag = 0;
    m_menuBuilt = 0;
    BuildProgramMenu();
}

std::string tCXPianoControl::UpdateSelector()
{
    SyncProgramSelection();
    IPianoImages* images = PianoImages();
    if (!images)
        return {};
    const tPoint size = images->SelectorSize();
    // Anchored to the right edge, so it moves with the width. Hover tests use the control's copy
    // and clicks use the images' copy, so the two have to be set together.
    m_selectorRect = {Width() - 154, 15, Width() - 154 + size.x, 15 + size.y};
    images->SelectorRect = m_selectorRect;
    if (m_programIndex >= 0 && m_programIndex < static_cast<int>(m_menu.size()))
        return m_menu[static_cast<std::size_t>(m_programIndex)].Caption;
    return {};
}

// Asked once for each key colour. While pressed, only the drag tone's colour gets a mark; the
// other colour falls through to the hover test, which fails in that state.
tPianoKeyMark tCXPianoControl::KeyMark(bool black) const
{
    const tCXNoteEx* drag = DragTone();
    const int dragPitch = drag ? drag->GetPitch() : -1;
    if (GetDragState() == kDragPressed && drag && IsBlackKey(dragPitch) == black) {
        const tRect r = KeyRectOf(dragPitch);
        if (r.IsEmpty())
            return {};
        return {tPianoKeyMark::tKind::Drag, dragPitch, InflateRect(r, 2, 2)};
    }
    // With no tone the pitch is -1, which counts as white and passes here, but its empty rectangle
    // then ends in no mark.
    const bool current = IsBlackKey(GetTonePitch()) == black;
    if (!((drag && IsBlackKey(dragPitch) == black) || current))
        return {};
    const int pitch = drag && MouseInside() ? dragPitch : GetTonePitch();
    const tRect r = KeyRectOf(pitch);
    if (r.IsEmpty() || GetDragState() != kDragHover)
        return {};
    return {tPianoKeyMark::tKind::Hover, pitch, InflateRect(r, 2, 2)};
}

std::vector<tPianoKeyMark> tCXPianoControl::ReferenceToneMarks(bool black) const
{
    std::vector<tPianoKeyMark> marks;
    const tKey* key = ManagerKey();
    if (!key)
        return marks;
    for (const tCXNoteEx* tone : key->SelectedReferenceTones()) {
        const int pitch = tone->GetPitch();
        if (IsBlackKey(pitch) != black)
            continue;
        const tRect r = KeyRectOf(pitch);
        if (!r.IsEmpty())
            marks.push_back({tPianoKeyMark::tKind::Drag, pitch, InflateRect(r, 2, 2)});
    }
    return marks;
}

std::vector<tScaleDegreeLabel> tCXPianoControl::ScaleDegreeLabels() const
{
    std::vector<tScaleDegreeLabel> labels;
    if (!InstrumentManager())
        return labels;
    const auto* list = dynamic_cast<const tCXVoiceListEdit*>(InstrumentManager()->GetVoiceList());
    if (!list || !list->DegreeDisplay)
        return labels;
    static constexpr int kMajor[7] = {0, 2, 4, 5, 7, 9, 11};
    static constexpr int kMinor[7] = {0, 2, 3, 5, 7, 8, 10};
    const tKey& key = list->Key();
    // The offsets are semitones above the tonic and also index the degree names: the minor third
    // is 3 and reads "bIII".
    const int* offsets = key.GetModeDegree() == 5 ? kMinor : kMajor;
    const int blackHeight = m_blackKeyCount > 0 ? m_blackKeys.Item(0)->Rect.Height() : 0;
    for (int d = 0; d < 7; ++d) {
        const int pitch = key.ReferenceTonic() + offsets[d];
        const tRect r = KeyRectOf(pitch);
        if (r.IsEmpty())
            continue;
        const bool black = IsBlackKey(pitch);
        // On a white key the label starts below the black keys, which would otherwise cover it.
        labels.push_back({pitch, kDegreeNames[offsets[d]], r, r.Top + 3 + (black ? 0 : blackHeight), black});
    }
    return labels;
}

tAnswerMarks tCXPianoControl::AnswerMarks() const
{
    tAnswerMarks marks;
    tCXStaffVoice* voice = InstrumentManager() ? GetCurrentVoice() : nullptr;
    if (!voice)
        return marks;
    std::vector<const tCXNoteEx*> notes;
    const auto* edit = dynamic_cast<const tCXEditVoice*>(voice);
    // During note input only the note at the cursor is shown; otherwise the whole voice is. Marked
    // notes are left out either way.
    if (edit && edit->NoteInputMode()) {
        const tCXNoteEx* note = edit->NoteAtCursor();
        if (note && !note->GetFlag(kNoteFlagMarked))
            notes.push_back(note);
    } else {
        for (const tCXNoteEx* note : *voice)
            if (!note->GetFlag(kNoteFlagMarked))
                notes.push_back(note);
    }

    const tCXNoteEx* run = nullptr;   // first note of the current run of equal pitches
    tRect r;
    // Captures r by reference and runs before r moves on, so a name lands where the previous note
    // was placed. The call after the loop writes the last one.
    const auto writeName = [&]() {
        if (!run || run->Rest)
            return;
        const bool red = run->Relation == qrPreselected && !run->GetFlag(kNoteFlagInputRest);
        marks.Names.push_back({r, GetToneName(run->GetPitch(), run->SpellingAccidental().GetType()),
                               red ? tColor{0x0000FF} : tColor{0}});
    };
    for (const tCXNoteEx* note : notes) {
        writeName();
        bool placed = false;
        // A repeated pitch shares the key, so its icon goes half an icon higher than the one
        // before, and the spelling stays that of the first note in the run.
        if (run && note->GetPitch() == run->GetPitch()) {
            r = OffsetRect(r, 0, -(r.Height() / 2));
            placed = true;
        } else if (const tRectObject* key = FindKey(note->GetPitch())) {
            r = key->Rect;
            // The icon takes the bottom third of a black key or fifth of a white one: 20 of a
            // white key 100 high, with a repeat 10 higher.
            r.Top = r.Bottom - r.Height() / (IsBlackKey(note->GetPitch()) ? 3 : 5);
            run = note;
            placed = true;
        }
        // A note outside the keys has no mark.
        if (placed && !note->Rest)
            marks.Icons.push_back({r, RelationToIconKind(note->Relation)});
    }
    writeName();
    return marks;
}

int tCXPianoControl::ToneNameKeyPitch() const
{
    const tCXNoteEx* drag = DragTone();
    if (!HasOption(poShowToneName) || !drag || !Tone())
        return -1;
    const std::uint8_t state = GetDragState();
    return state == kDragHover || state == kDragPressed ? drag->GetPitch() : -1;
}

void tCXPianoControl::MouseMove(int x, int y)
{
    if (!MouseInside())
        return;
    // Dropping the old tone first lets the comparison below see a change even when the pointer is
    // still on the same key.
    if (GetDragState() == kDragIdle && Tone())
        SetTonePitch(-1);
    const int pitch = PitchAt(x, y);
    if (pitch != GetTonePitch()) {
        SetTonePitch(pitch);
        return;
    }
    // Reached only when the pitch did not change, so the selector repaints just when the pointer
    // enters or leaves it.
    const bool hover = PtInRect(m_selectorRect, x, y);
    if (hover != m_selectorHover) {
        m_selectorHover = hover;
        InvalidateArea(m_selectorRect, false);
    }
}

void tCXPianoControl::MouseDown(tMouseButton button, int x, int y)
{
    if (GetDragState() == kDragIdle && Tone()) {
        SetTonePitch(-1);
        const int pitch = PitchAt(x, y);
        if (pitch != GetTonePitch())
            SetTonePitch(pitch);
    }
    tCXLimitedInstrument::MouseDown(button, x, y);
    int part = 0;
    IPianoImages* images = PianoImages();
    // Tone is tested after the base has handled the press, so a press on a key does not also work
    // the selector.
    if (button != tMouseButton::Left || Tone() || !images || !images->SelectorHit(x, y, part))
        return;
    BuildProgramMenu();
    const int last = static_cast<int>(m_menu.size()) - 1;
    if (part == 0) {
        if (OnPopupProgramMenu)
            OnPopupProgramMenu(m_programIndex, {images->SelectorRect.Left + 16, -4});
    } else {
        // Steps stop at both ends. An empty menu has last at -1, which leaves index 0 and makes
        // the check below skip the send.
        m_programIndex = part == 1 ? std::max(m_programIndex - 1, 0) : std::min(m_programIndex + 1, std::max(last, 0));
        if (m_programIndex <= last)
            SetProgram(m_menu[static_cast<std::size_t>(m_programIndex)].Tag);
        Invalidate();
    }
    if (InstrumentManager())
        SendMessage(imRelease, {});
}
