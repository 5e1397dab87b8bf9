/*
 * Keeps the state of a notation staff and records which part of its layout a change has made
 * stale. Setters and HandleMessage store the change, lower m_pending through InvalidateLayout
 * where positions are affected, and call Invalidate. The score itself is not held here:
 * GetVoiceList looks it up through the instrument manager on each use, and a null result means
 * there is no sheet to work on. The music font's renderer and the canvas may arrive in either
 * order, so SetMusicFont and SetSheetCanvas each complete the pairing.
 */
#include "instruments/staffcontrol.h"

#include <algorithm>
#include <filesystem>

#include "instruments/editmanager.h"
#include "music/canvas.h"
#include "music/labels.h"
#include "music/realtimelists.h"
#include "music/sheetlayout.h"
#include "music/voicelists.h"

namespace StaffColours {

// Colours are packed with red in the lowest byte and blue in the highest, so 0x40CA50 reads as red
// 0x50 = 80, green 0xCA = 202, blue 0x40 = 64.
tCanvasColour RelationColour(int relation)
{
    switch (relation) {
    case qrPreselected: return kSilver;
    case qrSelected: return kWhite;
    case qrCorrect: return 0x40CA50;   // (80, 202, 64)
    case qrWrong: return 0x0000E8;     // (232, 0, 0)
    default: return kBlack;
    }
}

}  // namespace StaffColours

namespace {

bool IsBlackKeyPitch(int pitch)
{
    // C# D# F# G# A# within the octave.
    constexpr bool kBlack[12] = {false, true, false, true, false, false, true, false, true, false, true, false};
    // Pitch 61 gives index 1, a black key; pitch 60 gives index 0, a white one.
    return kBlack[PosMod(pitch, 12)];
}

}  // namespace

// The zoom comes before the font because SetMusicFont copies m_step into the new renderer. No
// canvas exists yet, so the font is registered later, in SetSheetCanvas. A font that fails to load
// does not stop construction; the staff then has style 0.
tCXStaffControl::tCXStaffControl() : m_fontsFolder(Truetype::DefaultFontsFolder())
{
    // The header initialises m_step to 10, which is also the step of zoom 100, so SetZoom would
    // return early without this.
    m_step = 0;   // so that the first zoom applies
    SetZoom(100);
    m_scrollTimer = MainTimers::Make();
    m_scrollTimer->SetEnabled(false);
    m_scrollTimer->SetOnTimer([this](TMainTimer&) { ScrollTimerTick(); });
    (void)SetMusicFont(1);
}

tCXStaffControl::~tCXStaffControl()
{
    // The timer's handler captures this, so it is stopped and cleared before the members go away.
    m_scrollTimer->SetEnabled(false);
    m_scrollTimer->SetOnTimer({});
}

// ---- properties -------------------------------------------------------------

void tCXStaffControl::SetZoom(int zoom)
{
    // One step is 10 percent of zoom, limited to 50..300. Integer division drops the rest: 105
    // gives step 10, and GetZoom then reports 100.
    const int step = std::clamp(zoom / 10, 5, 30);
    if (step == m_step)
        return;
    m_step = step;
    m_halfStep = step / 2;
    if (m_renderer)
        m_renderer->StaffScale = step;
    // The sheet keeps its own copy of the spacing. A list attached later gets it from
    // SetInstrumentManager.
    if (tCXVoiceListStaff* list = GetVoiceList())
        list->Sheet().SetStaffSpacing(step);
    InvalidateLayout(1);
    Invalidate();
}

void tCXStaffControl::SetNoteSpacing(int mode)
{
    m_spacingMode = mode;
    InvalidateLayout(0);
    Invalidate();
}

bool tCXStaffControl::SetMusicFont(int style)
{
    if (style == m_fontStyle && m_renderer)
        return true;
    // The old renderer is dropped before the new one is tried, so a failure leaves style 0 and no
    // renderer rather than the previous font. The error_code overload below keeps a file system
    // error from throwing.
    m_renderer.reset();
    m_fontStyle = 0;
    std::unique_ptr<tStaffTruetype> renderer = Truetype::CreateRenderer(style, m_fontsFolder);
    std::error_code error;
    if (!renderer || !std::filesystem::is_regular_file(renderer->MusicFontFile, error))
        return false;
    // Without a canvas, registration is left to SetSheetCanvas.
    if (m_canvas && !m_canvas->RegisterFontFile(renderer->MusicFontName, renderer->MusicFontFile))
        return false;
    renderer->StaffScale = m_step;
    renderer->SetCanvas(m_canvas);
    m_renderer = std::move(renderer);
    m_fontStyle = style;
    InvalidateLayout(0);
    Invalidate();
    return true;
}

// Takes a canvas it does not own; null detaches the renderer from the old one. The pointer is
// stored even without a renderer, so that a later SetMusicFont can register its font there.
void tCXStaffControl::SetSheetCanvas(ICanvas* canvas)
{
    m_canvas = canvas;
    if (!m_renderer)
        return;
    if (canvas && !canvas->RegisterFontFile(m_renderer->MusicFontName, m_renderer->MusicFontFile)) {
        // A font that no longer registers leaves the staff without glyphs; say so by style 0.
        m_renderer.reset();
        m_fontStyle = 0;
        return;
    }
    m_renderer->SetCanvas(canvas);
}

void tCXStaffControl::InvalidateLayout(int level)
{
    // A lower level means an earlier stage, and the earliest request wins: with 3 pending, level 1
    // gives 1, and a following level 2 leaves it at 1. This method therefore never moves the
    // layout forward.
    m_pending = std::min(m_pending, std::clamp(level, 0, 4));
}

void tCXStaffControl::SetPageLabelText(const std::string& text)
{
    // The label is created on first use with the control's size as its offsets; LayoutChanged
    // renews them after a resize.
    if (!m_pageLabel) {
        m_pageLabel = std::make_unique<TCXLabelPage>(text);
        m_pageLabel->SetOffset(0, Width());
        m_pageLabel->SetOffset(1, Height());
    }
    m_pageLabel->SetText(text);
}

void tCXStaffControl::SetShowPitchCurve(bool value)
{
    m_showPitchCurve = value;
    Invalidate();
}

void tCXStaffControl::SetShowTapMarks(bool value)
{
    m_showTapMarks = value;
    Invalidate();
}

void tCXStaffControl::ResetScroll() { SetScrollPosition(0); }

// Adds up the header, the sheet's start gaps, the scroll bar, the frame bands and one spacing
// amount. It is not const because LayoutHeader refreshes m_header on the way. Returns 0 without a
// sheet.
int tCXStaffControl::GetNotesStartX()
{
    tCXVoiceListStaff* list = GetVoiceList();
    if (!list)
        return 0;
    const tCXSheetParams& sheet = list->Sheet();
    LayoutHeader(sheet.Margins().left);
    const tFrameLayout& frame = FrameLayout();
    const int insets = Frames() ? frame.LeftBand.Width() + frame.RightBand.Width() : 0;
    // Presets 0 and 15 use a fixed 3360 ticks with proportional spacing instead of the signature's
    // bar length.
    const int preset = list->TimeSignature().Preset();
    const int barSpacing = (preset == 0 || preset == 15) ? NoteSpacing(3360, true)
                                                         : NoteSpacing(list->TimeSignature().BarTicks(), false);
    return m_header.NotesX + sheet.StartGapPixels() + sheet.StartGap2Pixels() + m_scrollBar.Width + 4 + insets +
           barSpacing;
}

// Moves a voice from the upper to the lower stave of a braced pair when the middle of its pitch
// range lies below 60 (middle C). A range of 40..70 has middle 55 and moves; 55..65 has middle 60
// and stays. Voices already on the lower stave are skipped by the partner test, and nothing is
// moved up.
void tCXStaffControl::AdjustStavesToRange()
{
    tCXVoiceListStaff* list = GetVoiceList();
    if (!list)
        return;
    const tSystem& system = list->System();
    for (tCXStaffVoice* voice : *list) {
        const int index = voice->StaffIndex();
        const tStave* stave = system.GetStave(index);
        const tStave* below = system.GetStave(index + 1);
        if (!stave || !below || !stave->Braced || !below->Braced || system.PartnerOf(index) != index + 1)
            continue;
        int highest = -1;
        int lowest = -1;
        voice->GetPitchRange(highest, lowest);
        if (lowest >= 0 && (lowest + highest) / 2 < 60)
            voice->SetStaffIndex(index + 1);
    }
}

// The first visible voice met on an upper half gets stem mode 0 and later ones mode 1; lower
// halves are tracked separately. The result depends on the order of the visible voices. Chord
// symbol and chord progression voices are passed over first, so they do not use up the mode 0
// place.
void tCXStaffControl::AssignStemDirections()
{
    tCXVoiceListStaff* list = GetVoiceList();
    if (!list)
        return;
    const tSystem& system = list->System();
    bool upperTaken = false;
    bool lowerTaken = false;
    for (tCXStaffVoice* voice : list->GetVisibleVoices()) {
        if (voice->ChordSymbolFlag() || std::string_view(voice->ClassName()) == "tChordProgVoice")
            continue;
        const int index = voice->StaffIndex();
        const tStave* stave = system.GetStave(index);
        if (!stave || !stave->Braced)
            continue;
        const bool upper = system.PartnerOf(index) > index;
        bool& taken = upper ? upperTaken : lowerTaken;
        voice->SetStemMode(taken ? 1 : 0);
        taken = true;
    }
}

// ---- the instrument --------------------------------------------------------

tCXVoiceListStaff* tCXStaffControl::GetVoiceList() const
{
    tCXInstrumentManagerBase* manager = InstrumentManager();
    return manager ? dynamic_cast<tCXVoiceListStaff*>(manager->GetVoiceList()) : nullptr;
}

tCXEditVoice* tCXStaffControl::EditVoice() const
{
    auto* list = dynamic_cast<tCXVoiceListEdit*>(GetVoiceList());
    return list ? list->GetCurrentVoice() : nullptr;
}

bool tCXStaffControl::HasSheet() const { return GetVoiceList() != nullptr; }

void tCXStaffControl::SetFrames(tCXFrameImagesBase* value)
{
    tCXFramedInstrument::SetFrames(value);
    // Frames that do not implement IStaffPictures leave this null. It also replaces pictures given
    // through SetStaffPictures, so that call has to come after this one.
    m_pictures = dynamic_cast<IStaffPictures*>(value);
}

void tCXStaffControl::SetInstrumentManager(tCXInstrumentManagerBase* value)
{
    tCXFramedInstrument::SetInstrumentManager(value);
    if (tCXVoiceListStaff* list = GetVoiceList())
        list->Sheet().SetStaffSpacing(m_step);
    UpdateCursorShape();
}

// Two negative results are kept apart: -1 for no tone, -2 for a tone without pitch.
int tCXStaffControl::GetTonePitch() const
{
    tCXNoteEx* tone = Tone();
    if (!tone)
        return -1;
    if (tone->Unpitched)
        return -2;
    return tone->GetStaffPitch();
}

// Turns the free space beyond the stave into a pitch limit for the edit voice. Returns -1 without
// a staff list, a current voice or a stave, and for clefs not listed in the switch.
int tCXStaffControl::PitchLimit(bool lowest) const
{
    tCXVoiceListStaff* list = GetVoiceList();
    const tCXEditVoice* voice = EditVoice();
    if (!list || !voice)
        return -1;
    const tSystem& system = list->System();
    int index = voice->StaffIndex();
    const tStave* stave = system.GetStave(index);
    // The lower limit of a grand staff's treble half lies on its bass half.
    if (lowest && stave && stave->Braced && stave->Clef == kClefTreble && system.PartnerOf(index) == index + 1)
        stave = system.GetStave(++index);
    int m = 0;
    // During a press the stave's margins are ignored: 14 steps make s = 48 semitones, so a treble
    // stave reaches the outer bounds 21 and 108.
    if (GetDragState() == kDragPressed)
        m = 14 * m_step;
    else if (stave)
        m = lowest ? stave->BottomMargin() : stave->TopMargin();
    // Seven white-key steps of m_step / 2 pixels span 12 semitones, hence 24 / 7. With step 10 and
    // a margin of 20, s = 480 / 70 = 6.
    const int s = (24 * m) / (7 * m_step);
    // The outer pitches of the staff lines by clef: lowest, highest.
    int bottom = 0;
    int top = 0;
    switch (stave ? stave->Clef : kClefNone) {
    case kClefTreble: bottom = 65; top = 76; break;
    case kClefBass: bottom = 45; top = 55; break;
    case kClefAlto: bottom = 55; top = 65; break;
    case kClefTrebleOctaveDown: bottom = 53; top = 64; break;
    default: return -1;
    }
    // Black keys are moved inward, so the limit never leaves the computed range. For a treble
    // stave with s = 6 the lower limit is 59, a white key, while the upper one is 82, a black key,
    // and becomes 81.
    if (lowest) {
        const int pitch = std::max(bottom - s, 21);
        return IsBlackKeyPitch(pitch) ? pitch + 1 : pitch;
    }
    const int pitch = std::min(top + s, 108);
    return IsBlackKeyPitch(pitch) ? pitch - 1 : pitch;
}

void tCXStaffControl::HandleMessage(tCXInstrumentManagerBase& manager, std::uint8_t code, tImObject object)
{
    tCXFramedInstrument::HandleMessage(manager, code, object);
    tCXNoteEx* note = object.Note();
    switch (code) {
    case imToneChanged: case imToneLeaving: case imPress: case imHoverNoteChanged: case imNoteMarked:
    case imNoteUnmarked: case imRepaint: case imCursorMoved: case imMouseAccidental: case imRightClick:
    case imChordQualityChanged:
        InvalidateLayout(0);
        Invalidate();
        break;
    case imDragToneStyleChanged:
        UpdateDragCursor(note);
        Invalidate();
        break;
    case imRegister:
        // Points into the manager's own accidental, so the pointer is valid only as long as that
        // manager lives.
        if (auto* edit = dynamic_cast<tCXEditVoiceManager*>(&manager))
            m_managerAccidental = &edit->Accidental();
        Invalidate();
        break;
    case imTapDown: case imTapUp: {
        auto* list = dynamic_cast<tCXVoiceListRhythm*>(GetVoiceList());
        if (list && m_visible && list->Claps().LastClap()) {
            if (code == imTapDown)
                TapDown(*list->Claps().LastClap());
            else
                TapUp(*list->Claps().LastClap());
        }
        break;
    }
    case imCurrentNoteChanged:
        if (m_visible)
            if (tCXVoiceListStaff* list = GetVoiceList())
                ScrollToBar(list->CurrentBarInLoop());
        break;
    case imPitchDetected:
        if (m_visible && object.PitchList())
            DrawPitchItems(*object.PitchList());
        Invalidate();
        break;
    case imPitchRangeChanged: {
        auto* drag = dynamic_cast<tCXDragToneManager*>(&manager);
        tCXVoiceListStaff* list = GetVoiceList();
        tCXEditVoice* voice = EditVoice();
        // Both pitches must be known before packing, since a negative one would spill its sign
        // bits over the other byte.
        if (drag && list && voice && drag->LowPitch() >= 0 && drag->HighPitch() >= 0) {
            // The high pitch goes in the upper byte and the low one in the lower: 72 and 60 pack
            // to 18492. The result is unpacked in the same order.
            const auto packed = static_cast<std::uint16_t>((drag->HighPitch() << 8) | drag->LowPitch());
            const std::uint16_t range = list->Key().GetReferenceRange(packed);
            FitStaveMargins(true, voice->StaffIndex(), range >> 8, range & 0xFF);
        }
        Invalidate();
        break;
    }
    default:
        Invalidate();
        break;
    }
}

void tCXStaffControl::LayoutChanged()
{
    tCXFramedInstrument::LayoutChanged();
    if (m_pageLabel) {
        m_pageLabel->SetOffset(0, Width());
        m_pageLabel->SetOffset(1, Height());
    }
    const tRect interior = InteriorRect();
    // At least one pixel, so the widget is never asked for a bitmap without width.
    const int width = std::max(interior.Width(), 1);
    if (width != m_bitmapWidth) {
        m_bitmapWidth = width;
        if (OnBitmapResized)
            OnBitmapResized(m_bitmapWidth, m_bitmapHeight);
    }
    m_view.Left = 0;
    m_view.Right = m_bitmapWidth;
    m_view.Bottom = m_view.Top + interior.Height();
    // Pulls the view back inside the bitmap. With height 200, top 100 and an interior of 150, the
    // bottom would be 250, so the view becomes 50..200. An interior taller than the bitmap shows
    // it from 0.
    if (m_bitmapHeight < m_view.Bottom) {
        m_view.Bottom = m_bitmapHeight;
        m_view.Top = std::max(0, m_bitmapHeight - interior.Height());
    }
    UpdateScrollBar();
    InvalidateLayout(1);
}

void tCXStaffControl::VisibilityChanged(bool visible)
{
    // Stored before the early return because HandleMessage checks it even when no scroll bar is
    // active.
    m_visible = visible;
    if (!m_scrollBarActive)
        return;
    m_scrollBar.Visible = visible;
    if (visible)
        InvalidateLayout(0);
    if (OnScrollBarChanged)
        OnScrollBarChanged();
}
