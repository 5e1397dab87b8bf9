/*
 * Computes where staves, bars and lines of a score sit in pixels and answers hit tests on the
 * result. Sizes given as a percentage of the staff-line spacing are converted to pixels again when
 * the spacing changes. LayoutSheet drives the work: it adds up the stave heights, breaks the bars
 * into lines by their widths, records a rectangle for each line and finally gives each stave its
 * row on each line. Bar widths, Metrics.FirstBarX and the staves must therefore be set before it
 * runs, and the hit tests read the rectangles it leaves behind. The sheet's line count ties these
 * together, because it sizes both LineRects and the rows of the staves.
 */
#include "music/sheetlayout.h"

#include <algorithm>

#include "music/notes.h"

namespace SheetLayout {

int PctToPixels(int percent, int spacing)
{
    // The 50 rounds to the nearest pixel for values from 0 up: 165 percent of spacing 10 is 1700 /
    // 100 = 17.
    return (percent * spacing + 50) / 100;
}

int PixelsToPct(int pixels, int spacing)
{
    if (spacing == 0)
        return 0;
    // Aims just under the exact percentage, at the low end of what rounds to this pixel count. At
    // spacing 10, 20 pixels give 1950 / 10 = 195, and PctToPixels turns 195 back into 2000 / 100 =
    // 20.
    return (pixels * 100 - 50) / spacing;
}

bool RectContains(const tSheetRect& rect, int x, int y)
{
    // The half-open test keeps a point on the shared edge of two adjoining bars from hitting both;
    // it belongs to the right-hand one.
    return x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
}

}  // namespace SheetLayout

// ---- tStave ----

tStave::tStave(std::uint8_t clef) : Clef(clef)
{
    // The pixel margins start at 0 in the class, so they are derived here from the default
    // percentages: 300 and 260 at spacing 10 give 30 and 26. SetSpacing could not do it, as it
    // returns early for an unchanged spacing.
    m_topMargin = PctToPixels(m_topMarginPct);
    m_bottomMargin = PctToPixels(m_bottomMarginPct);
}

tStave::~tStave() = default;

void tStave::Assign(const tStave* source)
{
    if (!source)
        return;
    Clef = source->Clef;
    m_rows = source->m_rows;
    Braced = source->Braced;
    HighestPitch = source->HighestPitch;
    LowestPitch = source->LowestPitch;
    if (!source->m_label) {
        m_label.reset();
    } else {
        // An existing label object is reused, so a pointer obtained from Label() survives when
        // both staves have a label.
        if (!m_label)
            m_label = std::make_unique<tCXLabelStave>(source->m_label->Text);
        m_label->Assign(source->m_label.get());
    }
    m_spacing = source->m_spacing;
    m_topMargin = source->m_topMargin;
    m_bottomMargin = source->m_bottomMargin;
    m_topMarginPct = source->m_topMarginPct;
    m_bottomMarginPct = source->m_bottomMarginPct;
    m_baseTopPct = source->m_baseTopPct;
    m_baseBottomPct = source->m_baseBottomPct;
}

// RhythmStaff overrides the instrument code. Codes without a fixed clef are decided by the pitch
// range around 60: the side on which it reaches further wins, and a tie goes to treble. A range of
// 48 to 67 compares 7 with 12 and gets bass; 55 to 79 compares 19 with 5 and gets treble.
std::uint8_t tStave::ChooseClef(int instrumentCode)
{
    if (RhythmStaff) {
        Clef = kClefRhythm;
        return Clef;
    }
    switch (instrumentCode) {
    case 5: case 6: case 9: case 10: case 14:
        Clef = kClefTreble;
        break;
    case 7: case 11:
        Clef = kClefTrebleOctaveDown;
        break;
    case 8: case 12: case 15:
        Clef = kClefBass;
        break;
    default:
        // A stave without a range (both -1) gets bass.
        Clef = (HighestPitch - 60) < (60 - LowestPitch) ? kClefBass : kClefTreble;
        break;
    }
    return Clef;
}

// Counts diatonic steps, seven to an octave and half a spacing each, from a zero point that suits
// the alto clef; treble and bass then shift by three spacings. With step 0 for pitch 60 at spacing
// 10, alto gives (39 - 35) * 10 / 2 = 20, the middle line. Treble gives 50, one ledger line below
// the staff, and bass -10, one above it.
int tStave::PitchToY(int pitch) const
{
    int octave = pitch / 12;
    // This clef is written an octave higher than it sounds, so the pitch is raised before it is
    // placed as on a treble staff.
    if (Clef == kClefTrebleOctaveDown)
        ++octave;
    int y = (39 - octave * 7 - NoteDef::SharpStep(pitch)) * m_spacing / 2;
    if (Clef == kClefTreble || Clef == kClefTrebleOctaveDown)
        y += 3 * m_spacing;
    else if (Clef == kClefBass)
        y -= 3 * m_spacing;
    return y;
}

tSheetRect tStave::GetRowRect(int line) const
{
    if (line < 0 || line >= static_cast<int>(m_rows.size()))
        return {};
    // The stored row covers the staff lines alone; the margins are added to this copy, so repeated
    // calls do not widen it further.
    tSheetRect r = m_rows[static_cast<std::size_t>(line)];
    r.top -= m_topMargin;
    r.bottom += m_bottomMargin;
    return r;
}

int tStave::GetStaffHeight() const
{
    return (Clef == kClefRhythm ? 2 : 4) * m_spacing;
}

int tStave::GetTotalHeight() const
{
    return GetStaffHeight() + m_topMargin + m_bottomMargin;
}

void tStave::SetSpacing(int pixels)
{
    if (pixels == m_spacing)
        return;
    // The percentages are authoritative here and the pixels follow. Existing rows keep their old
    // positions until the next layout.
    m_spacing = pixels;
    m_topMargin = PctToPixels(m_topMarginPct);
    m_bottomMargin = PctToPixels(m_bottomMarginPct);
}

void tStave::SetTopMarginPixels(int pixels)
{
    // Besides saving work, the early return protects the exact percentage: setting 30 pixels over
    // 300 percent at spacing 10 would otherwise store 295.
    if (pixels == m_topMargin)
        return;
    m_topMargin = pixels;
    m_topMarginPct = PixelsToPct(pixels);
}

void tStave::SetBottomMarginPixels(int pixels)
{
    if (pixels == m_bottomMargin)
        return;
    m_bottomMargin = pixels;
    m_bottomMarginPct = PixelsToPct(pixels);
}

void tStave::SetTopMarginPct(int percent)
{
    if (percent == m_topMarginPct)
        return;
    m_topMarginPct = percent;
    m_topMargin = PctToPixels(percent);
}

void tStave::SetBottomMarginPct(int percent)
{
    if (percent == m_bottomMarginPct)
        return;
    m_bottomMarginPct = percent;
    m_bottomMargin = PctToPixels(percent);
}

void tStave::SetBaseTopMarginPct(int percent) { m_baseTopPct = percent; }

void tStave::SetBaseBottomMarginPct(int percent) { m_baseBottomPct = percent; }

void tStave::SetRowCount(int count)
{
    // A negative count is taken as 0, since the cast would turn it into a huge size. Rows that
    // remain keep their rectangles.
    m_rows.resize(static_cast<std::size_t>(std::max(count, 0)));
}

void tStave::SetLabelText(const std::string& text)
{
    if (text.empty()) {
        m_label.reset();
        return;
    }
    if (m_label)
        m_label->SetText(text);
    else
        m_label = std::make_unique<tCXLabelStave>(text);
}

// ---- tSystem ----

tSystem::tSystem(const tCXStaticSheetParams* sheet) : tObjectList<tStave>(true), m_sheet(sheet) {}

tStave* tSystem::GetStave(int index) const
{
    return index >= 0 && index < Count() ? Item(index) : nullptr;
}

std::unique_ptr<tStave> tSystem::MakeStave(std::uint8_t clef, bool braced) const
{
    auto stave = std::make_unique<tStave>(clef);
    // Matches the new stave to the system's spacing, which may have moved away from the stave's
    // default of 10.
    stave->SetSpacing(m_spacing);
    stave->Braced = braced;
    return stave;
}

int tSystem::AddStave(std::uint8_t clef, bool braced)
{
    return Add(MakeStave(clef, braced));
}

void tSystem::InsertStave(int index, std::uint8_t clef, bool braced)
{
    Insert(index, MakeStave(clef, braced));
}

int tSystem::AddStaveObject(std::unique_ptr<tStave> stave)
{
    return Add(std::move(stave));
}

// The two facing margins shrink to 180 percent, 18 pixels each at spacing 10, to bring the halves
// together. The outer margins keep their defaults.
void tSystem::AddGrandStaff()
{
    GetStave(AddStave(kClefTreble, true))->SetBottomMarginPct(180);
    GetStave(AddStave(kClefBass, true))->SetTopMarginPct(180);
}

// Kinds without a case of their own get a single treble stave. Clearing destroys the old staves,
// so pointers from GetStave must not be kept across this call.
void tSystem::SetStaffKind(int kind)
{
    Clear();
    switch (kind) {
    case kStaffKindGrand: AddGrandStaff(); return;
    case 4: AddStave(kClefBass, false); return;
    case 5: AddStave(kClefAlto, false); return;
    case 7: AddStave(kClefRhythm, false); return;
    case 8: AddStave(kClefTrebleOctaveDown, false); return;
    default: AddStave(kClefTreble, false); return;
    }
}

// Pairs are not stored but inferred from position and clef: a braced bass stave looks one up, any
// other braced stave one down. The halves must therefore stay adjacent with the bass below, and
// changing the clef of a braced stave can break the pairing.
int tSystem::PartnerOf(int index) const
{
    const tStave* stave = GetStave(index);
    if (!stave || !stave->Braced)
        return -1;
    // The bass stave is the lower half of its pair.
    const int partner = stave->Clef == kClefBass ? index - 1 : index + 1;
    const tStave* other = GetStave(partner);
    return other && other->Braced ? partner : -1;
}

void tSystem::DeleteStave(int index)
{
    const int partner = PartnerOf(index);
    // The higher index goes first in both branches, because deleting the lower one would shift the
    // other stave to a new index.
    if (partner > index) {
        Delete(partner);
        Delete(index);
    } else {
        Delete(index);
        if (partner >= 0)
            Delete(partner);
    }
}

void tSystem::MergeGrandStaff(int index)
{
    const int partner = PartnerOf(index);
    if (partner < 0)
        return;
    const int upper = std::min(index, partner);
    tStave* top = GetStave(upper);
    top->Braced = false;
    // The surviving upper stave takes over the lower one's bottom margin, replacing the narrow
    // inner one, so the distance to whatever follows is kept. This has to be read before the lower
    // stave is deleted.
    top->SetBottomMarginPct(GetStave(upper + 1)->BottomMarginPct());
    Delete(upper + 1);
}

void tSystem::SplitToGrandStaff(int index)
{
    tStave* upper = GetStave(index);
    if (!upper)
        return;
    // Saved before it is overwritten with the inner margin; it moves to the new lower stave, which
    // now forms the bottom edge. MergeGrandStaff hands it back the same way.
    const int oldBottom = upper->BottomMarginPct();
    upper->Clef = kClefTreble;
    upper->Braced = true;
    upper->SetBottomMarginPct(180);
    InsertStave(index + 1, kClefBass, true);
    tStave* lower = GetStave(index + 1);
    lower->SetBottomMarginPct(oldBottom);
    lower->SetTopMarginPct(180);
}

void tSystem::SetStaffSpacing(int pixels)
{
    // Remembered as well as applied, so that staves added later through MakeStave get the same
    // spacing.
    m_spacing = pixels;
    for (tStave* stave : *this)
        stave->SetSpacing(pixels);
}

tSheetRect tSystem::GetStaveRowRect(int stave, int line) const
{
    const tStave* s = GetStave(stave);
    if (!s)
        return {};
    tSheetRect r = s->GetRowRect(line);
    const int partner = PartnerOf(stave);
    // The partner's position tells which edge to stretch: a partner below supplies the bottom, one
    // above the top. Both halves thus return the same vertical extent.
    if (partner > stave)
        r.bottom = GetStave(partner)->GetRowRect(line).bottom;
    else if (partner >= 0)
        r.top = GetStave(partner)->GetRowRect(line).top;
    return r;
}

void tSystem::CopySystem(const tSystem& source)
{
    // The source must be a different system, since this empties the current one before reading
    // from it.
    Clear();
    m_spacing = source.m_spacing;
    for (const tStave* s : source) {
        // Assign after adding: adding sizes the rows to this sheet's lines.
        const int index = Add(std::make_unique<tStave>(s->Clef));
        GetStave(index)->Assign(s);
    }
}

void tSystem::Notify(tStave* item, tListNotification action)
{
    // Sizes the rows of a stave as it joins, whichever add or insert method brought it in. A
    // system without a sheet leaves the rows as they are.
    if (action == tListNotification::lnAdded && m_sheet)
        item->SetRowCount(m_sheet->LineCount());
}

// ---- bars ----

bool tStaffBar::SetWidth(int width)
{
    if (Width() == width)
        return false;
    // Only the width is meaningful after a change: the bar moves back to x = 0 and needs
    // WrapBarsIntoSystems to place it again.
    Rect.right = width;
    Rect.left = 0;
    return true;
}

void tStaffBars::SetCount(int count)
{
    count = std::max(count, 0);
    // Bars are added and removed at the end, so those that stay keep their index, width and
    // position.
    while (Count() < count)
        Add(std::make_unique<tStaffBar>());
    while (Count() > count)
        Delete(Count() - 1);
}

int tStaffBars::FindBarAtPoint(int x, int y) const
{
    for (int i = 0; i < Count(); ++i)
        if (SheetLayout::RectContains(Item(i)->Rect, x, y))
            return i;
    return -1;
}

int tStaffBars::FirstBarOfSystem(int line) const
{
    for (int i = 0; i < Count(); ++i)
        if (Item(i)->LineIndex >= line)
            return i;
    return -1;
}

int tStaffBars::LastBarOfSystem(int line) const
{
    const int first = FirstBarOfSystem(line);
    if (first < 0)
        return -1;
    int last = first;
    // Compares with the line of the bar found rather than the requested line, so a line without
    // bars gives the end of the same later line that FirstBarOfSystem chose.
    while (last + 1 < Count() && Item(last + 1)->LineIndex == Item(first)->LineIndex)
        ++last;
    return last;
}

void tStaffBars::CopyBars(const tStaffBars& source)
{
    Clear();
    for (const tStaffBar* bar : source)
        Add(std::make_unique<tStaffBar>(*bar));
}

// ---- sheet parameters ----

tCXStaticSheetParams::tCXStaticSheetParams() : m_staves(this)
{
    // Virtual calls do not reach a derived class during construction; the qualified name makes
    // plain that just this class's defaults are set.
    tCXStaticSheetParams::SetDefaults();
}

// Existing staves and bars stay; the staves merely take the default spacing. The spacing is set
// first because the percentages of the start gaps are derived from it, 195 for 20 pixels and 95
// for 10, as are the pixel margins at the end.
void tCXStaticSheetParams::SetDefaults()
{
    m_staffSpacing = 10;
    m_staves.SetStaffSpacing(10);
    m_startGapPixels = 20;
    m_startGapPct = static_cast<std::int16_t>(PixelsToPct(20));
    m_startGap2Pixels = 10;
    m_startGap2Pct = static_cast<std::int16_t>(PixelsToPct(10));
    m_marginsPct = {160, 160, 80, 80};
    Options = 877;
    m_shortestNoteValue = 0;
    Flag = 0;
    RecomputePixels();
}

void tCXStaticSheetParams::RecomputePixels()
{
    m_margins = {PctToPixels(m_marginsPct.left), PctToPixels(m_marginsPct.top), PctToPixels(m_marginsPct.right),
                 PctToPixels(m_marginsPct.bottom)};
}

void tCXStaticSheetParams::SetOption(int bit, bool on)
{
    if (bit < 0 || bit > 15)
        return;
    const auto mask = static_cast<std::uint16_t>(1u << bit);
    Options = static_cast<std::uint16_t>(on ? (Options | mask) : (Options & ~mask));
}

void tCXStaticSheetParams::SetMarginsPct(const tSheetRect& percent)
{
    m_marginsPct = percent;
    RecomputePixels();
}

void tCXStaticSheetParams::SetStaffSpacing(int pixels)
{
    if (pixels == m_staffSpacing)
        return;
    // The new spacing must be stored before the conversions below, which read it. Bars and line
    // rectangles do not move until LayoutSheet runs again.
    m_staffSpacing = pixels;
    m_staves.SetStaffSpacing(pixels);
    m_startGapPixels = static_cast<std::int16_t>(PctToPixels(m_startGapPct));
    m_startGap2Pixels = static_cast<std::int16_t>(PctToPixels(m_startGap2Pct));
    RecomputePixels();
}

void tCXStaticSheetParams::SetStartGapPct(int percent)
{
    if (percent == m_startGapPct)
        return;
    m_startGapPct = static_cast<std::int16_t>(percent);
    m_startGapPixels = static_cast<std::int16_t>(PctToPixels(percent));
}

void tCXStaticSheetParams::SetStartGap2Pct(int percent)
{
    if (percent == m_startGap2Pct)
        return;
    m_startGap2Pct = static_cast<std::int16_t>(percent);
    m_startGap2Pixels = static_cast<std::int16_t>(PctToPixels(percent));
}

void tCXStaticSheetParams::SetStartGapPixels(int pixels)
{
    // As with the stave margins, an unchanged pixel value leaves the stored percentage untouched
    // instead of replacing it with a rounded one.
    if (pixels == m_startGapPixels)
        return;
    m_startGapPixels = static_cast<std::int16_t>(pixels);
    m_startGapPct = static_cast<std::int16_t>(PixelsToPct(pixels));
}

void tCXStaticSheetParams::SetStartGap2Pixels(int pixels)
{
    if (pixels == m_startGap2Pixels)
        return;
    m_startGap2Pixels = static_cast<std::int16_t>(pixels);
    m_startGap2Pct = static_cast<std::int16_t>(PixelsToPct(pixels));
}

void tCXStaticSheetParams::SetShortestNoteValue(int code)
{
    // Clamped before narrowing to a byte, so that 300 becomes 5 instead of wrapping round to 44;
    // negative codes become 0.
    m_shortestNoteValue = static_cast<std::uint8_t>(std::clamp(code, 0, 5));
}

void tCXStaticSheetParams::SetStaveLabel(int stave, const std::string& text)
{
    if (tStave* s = m_staves.GetStave(stave))
        s->SetLabelText(text);
}

void tCXStaticSheetParams::RemoveStaveLabel(int stave)
{
    if (tStave* s = m_staves.GetStave(stave))
        s->RemoveLabel();
}

void tCXStaticSheetParams::AssignParams(const tCXStaticSheetParams& source)
{
    Options = source.Options;
    m_margins = source.m_margins;
    m_marginsPct = source.m_marginsPct;
    m_startGapPct = source.m_startGapPct;
    m_startGapPixels = source.m_startGapPixels;
    m_startGap2Pct = source.m_startGap2Pct;
    m_startGap2Pixels = source.m_startGap2Pixels;
    m_staffSpacing = source.m_staffSpacing;
    m_shortestNoteValue = source.m_shortestNoteValue;
    Flag = source.Flag;
    // FirstBarX is held back from the copy, so a later wrap on this sheet still starts its lines
    // at its own value.
    const std::int16_t firstBarX = Metrics.FirstBarX;
    Metrics = source.Metrics;
    Metrics.FirstBarX = firstBarX;
    LineRects = source.LineRects;
    SheetRect = source.SheetRect;
    m_staves.CopySystem(source.m_staves);
    m_bars.CopyBars(source.m_bars);
}

// ---- tCXSheetParams ----

tCXSheetParams::tCXSheetParams() = default;

void tCXSheetParams::SetDefaults()
{
    tCXStaticSheetParams::SetDefaults();
    m_systemCount = 0;
}

// The base class copies rectangles and rows but does not know the line count. Setting it
// afterwards brings LineCount, LineRects and the stave rows into agreement.
void tCXSheetParams::AssignSheet(const tCXSheetParams& source)
{
    AssignParams(source);
    SetSystemCount(source.m_systemCount);
}

void tCXSheetParams::SetSystemCount(int count)
{
    m_systemCount = std::max(count, 0);
    LineRects.resize(static_cast<std::size_t>(m_systemCount));
    for (tStave* stave : Staves())
        stave->SetRowCount(m_systemCount);
}

// Trims the bar by the first stave's top margin and the last stave's bottom margin, leaving the
// span from the top staff line to the bottom one. Without staves it is the full bar height.
// Bar.Rect must already be placed.
void tCXSheetParams::SetNoteArea(tStaffBar& bar) const
{
    const tStave* first = Staves().First();
    const tStave* last = Staves().Last();
    bar.NoteAreaTop = static_cast<std::int16_t>(bar.Rect.top + (first ? first->TopMargin() : 0));
    bar.NoteAreaBottom = static_cast<std::int16_t>(bar.Rect.bottom - (last ? last->BottomMargin() : 0));
}

// Uses just the width of each old rectangle and rewrites its position, so it can be repeated with
// another limit. Metrics.LineHeight must be set beforehand. With a limit of 500, FirstBarX 60 and
// three bars of 200, the first two end at 260 and 460; the third would end at 660 and starts a new
// line at 60. A bar ending exactly on the limit still fits.
void tCXSheetParams::WrapBarsIntoSystems(int rightLimit)
{
    const int lineHeight = Metrics.LineHeight;
    int line = 1;
    int onLine = 0;
    int x = Metrics.FirstBarX;
    int y = Margins().top;
    for (tStaffBar* bar : Bars()) {
        const int width = bar->Width();
        int right = x + width;
        // A line always keeps at least one bar, even one wider than the limit.
        if (right > rightLimit && onLine > 0) {
            ++line;
            onLine = 0;
            x = Metrics.FirstBarX;
            right = x + width;
            y += lineHeight;
        }
        bar->Rect = {x, y, right, y + lineHeight};
        bar->LineIndex = static_cast<std::int16_t>(line - 1);
        SetNoteArea(*bar);
        x = right;
        ++onLine;
    }
    // The line counter starts at 1, so the count is the number of lines used, while LineIndex
    // counts from 0.
    SetSystemCount(line);
}

void tCXSheetParams::LayoutSheet(int width)
{
    const int rightLimit = width - Margins().right;
    int h = 0;
    for (const tStave* stave : Staves())
        h += stave->GetTotalHeight();
    // Without staves, the height of a bare five-line staff keeps the line from collapsing.
    if (h == 0)
        h = 4 * StaffSpacing();
    // The extra pixel makes room for the last staff line, as four spacings of 10 reach from pixel
    // 0 to 40. One treble stave with default margins gives 30 + 40 + 26 = 96, so 97.
    const int lineHeight = h + 1;
    // Stored before wrapping, which reads it to step from line to line.
    Metrics.LineHeight = static_cast<std::int16_t>(lineHeight);
    const tSheetRect firstLine{Margins().left, Margins().top, rightLimit, Margins().top + h + 1};

    // A sheet without bars gets one that fills the line, so that drawing and hit testing have
    // something to work on.
    if (Bars().IsEmpty()) {
        Bars().SetCount(1);
        tStaffBar* bar = Bars().GetBar(0);
        bar->Rect = {Metrics.FirstBarX, firstLine.top, rightLimit, firstLine.top + lineHeight};
        bar->LineIndex = 0;
        SetNoteArea(*bar);
        SetSystemCount(1);
    } else {
        WrapBarsIntoSystems(rightLimit);
    }

    const bool oneLine = m_systemCount == 1;
    tSheetRect running = firstLine;
    for (int line = 0; line < m_systemCount; ++line) {
        const int last = Bars().LastBarOfSystem(line);
        // A single line runs to the right limit even if its bars end earlier; with several lines,
        // each ends where its last bar does.
        running.right = (oneLine || last < 0) ? rightLimit : Bars().GetBar(last)->Rect.right;
        LineRects[static_cast<std::size_t>(line)] = running;
        running.top += lineHeight;
        running.bottom += lineHeight;
    }
    const int bottom = m_systemCount > 0 ? LineRects.back().bottom : firstLine.bottom;
    SheetRect = {0, 0, width, bottom + Margins().bottom};
    // Comes last because the rows take their left and right edges from the finished LineRects.
    PlaceStaveRows(lineHeight);
}

void tCXSheetParams::PlaceStaveRows(int lineHeight)
{
    if (LineRects.empty())
        return;
    const int left = LineRects.front().left;
    int top = LineRects.front().top;
    for (tStave* stave : Staves()) {
        stave->SetRowCount(m_systemCount);
        // Rows leave the margins out, and GetRowRect adds them back. With a sheet margin of 16 and
        // a default treble stave, the first row runs from 46 to 87, the bottom being exclusive.
        const int rowTop = top + stave->TopMargin();
        const int rowBottom = rowTop + stave->GetStaffHeight() + 1;
        for (int line = 0; line < m_systemCount; ++line) {
            // Each line repeats the first one's arrangement, shifted down by whole line heights.
            const int dy = line * lineHeight;
            stave->Rows()[static_cast<std::size_t>(line)] = {left, rowTop + dy,
                                                              LineRects[static_cast<std::size_t>(line)].right,
                                                              rowBottom + dy};
        }
        top = rowBottom + stave->BottomMargin();
    }
}

int tCXSheetParams::FindSystemAtPoint(int x, int y) const
{
    if (x < 0 && !LineRects.empty())
        x = LineRects.front().left;
    for (std::size_t i = 0; i < LineRects.size(); ++i)
        if (SheetLayout::RectContains(LineRects[i], x, y))
            return static_cast<int>(i);
    return -1;
}

bool tCXSheetParams::HitTestStaff(int x, int y, int& line, int& stave) const
{
    line = FindSystemAtPoint(x, y);
    stave = -1;
    if (line < 0)
        return true;
    // The tested rectangles include the margins, so a point between staves still finds one. Where
    // two overlap, the upper stave wins; a point on a line but in no stave leaves stave at -1.
    for (int i = 0; i < Staves().Count(); ++i)
        if (SheetLayout::RectContains(Staves().GetStave(i)->GetRowRect(line), x, y)) {
            stave = i;
            break;
        }
    return true;
}

bool tCXSheetParams::GetNoteRowRect(const tCXNoteEx& note, tSheetRect& rect) const
{
    rect = {};
    const tStave* stave = Staves().GetStave(note.StaveIndex);
    const tStaffBar* bar = Bars().GetBar(note.BarNumber);
    if (!stave || !bar)
        return false;
    // A bar whose line has no row yet gives an all-0 rectangle, but the result is still true.
    rect = stave->Rows().size() > static_cast<std::size_t>(bar->LineIndex) && bar->LineIndex >= 0
               ? stave->Rows()[static_cast<std::size_t>(bar->LineIndex)]
               : tSheetRect{};
    return true;
}
