#pragma once

// The lower layer of the score geometry: the staves of a system, the bars laid
// out left to right and the sheet parameters that break the bars into lines
// and give the rectangles that drawing and hit testing use. Sizes are kept in
// hundredths of the staff-line spacing and in pixels; y grows downward.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "music/labels.h"
#include "music/objlist.h"

class tCXNoteEx;
class tCXStaticSheetParams;

// Left, top, right, bottom in pixels; right and bottom are exclusive.
using tSheetRect = tLabelRect;

namespace SheetLayout {
// (percent x spacing + 50) div 100
int PctToPixels(int percent, int spacing);
// (pixels x 100 - 50) div spacing; 0 for a spacing of 0
int PixelsToPct(int pixels, int spacing);
// left <= x < right and top <= y < bottom
bool RectContains(const tSheetRect& rect, int x, int y);
}  // namespace SheetLayout

// Clef codes.
constexpr std::uint8_t kClefTreble = 0;
constexpr std::uint8_t kClefBass = 1;
constexpr std::uint8_t kClefAlto = 2;
constexpr std::uint8_t kClefRhythm = 3;         // two line spacings, no pitch
constexpr std::uint8_t kClefRhythmAlt = 4;      // drawn and read as the rhythm clef
constexpr std::uint8_t kClefNone = 5;           // no clef drawn
constexpr std::uint8_t kClefTrebleOctaveDown = 6;
// The clefs that give a line a pitch.
constexpr bool IsPitchedClef(int clef)
{
    return clef == kClefTreble || clef == kClefBass || clef == kClefAlto || clef == kClefTrebleOctaveDown;
}

// Staff kinds of tSystem::SetStaffKind.
constexpr int kStaffKindGrand = 1;

class tStave {
public:
    explicit tStave(std::uint8_t clef);
    virtual ~tStave();
    tStave(const tStave&) = delete;
    tStave& operator=(const tStave&) = delete;

    // Copies clef, rows, braced, pitch range, label, spacing and both margin
    // forms; nothing for a missing source.
    void Assign(const tStave* source);
    // Sets and returns the clef for an instrument code (see the cpp).
    std::uint8_t ChooseClef(int instrumentCode);
    // Pixels of the pitch's line or space below the top staff line.
    int PitchToY(int pitch) const;
    // The row of a line widened by both margins; all 0 outside the rows.
    tSheetRect GetRowRect(int line) const;
    int GetStaffHeight() const;   // 4 spacings, 2 on the rhythm clef
    int GetTotalHeight() const;   // staff height and both margins

    // Setters keep the percent and pixel forms in step; unchanged values do nothing.
    void SetSpacing(int pixels);
    void SetTopMarginPixels(int pixels);
    void SetBottomMarginPixels(int pixels);
    void SetTopMarginPct(int percent);
    void SetBottomMarginPct(int percent);
    void SetBaseTopMarginPct(int percent);
    void SetBaseBottomMarginPct(int percent);
    int PctToPixels(int percent) const { return SheetLayout::PctToPixels(percent, m_spacing); }
    int PixelsToPct(int pixels) const { return SheetLayout::PixelsToPct(pixels, m_spacing); }

    int Spacing() const { return m_spacing; }
    int TopMargin() const { return m_topMargin; }
    int BottomMargin() const { return m_bottomMargin; }
    int TopMarginPct() const { return m_topMarginPct; }
    int BottomMarginPct() const { return m_bottomMarginPct; }
    int BaseTopMarginPct() const { return m_baseTopPct; }
    int BaseBottomMarginPct() const { return m_baseBottomPct; }

    // Row rectangles, one per line of the sheet.
    std::vector<tSheetRect>& Rows() { return m_rows; }
    const std::vector<tSheetRect>& Rows() const { return m_rows; }
    void SetRowCount(int count);

    tCXLabelStave* Label() const { return m_label.get(); }
    // Creates the label, replaces its text, or removes it for an empty text.
    void SetLabelText(const std::string& text);
    void RemoveLabel() { m_label.reset(); }

    std::uint8_t Clef;
    bool Braced = false;          // one half of a grand staff
    bool RhythmStaff = false;     // forces the rhythm clef in ChooseClef
    std::int16_t HighestPitch = -1;
    std::int16_t LowestPitch = -1;

private:
    std::int32_t m_spacing = 10;
    std::int32_t m_topMargin = 0;
    std::int32_t m_bottomMargin = 0;
    std::int32_t m_topMarginPct = 300;
    std::int32_t m_bottomMarginPct = 260;
    std::int32_t m_baseTopPct = 300;      // stored only
    std::int32_t m_baseBottomPct = 260;
    std::vector<tSheetRect> m_rows;
    std::unique_ptr<tCXLabelStave> m_label;
};

// The staves of a system, top to bottom; owns them.
class tSystem : public tObjectList<tStave> {
public:
    explicit tSystem(const tCXStaticSheetParams* sheet = nullptr);

    // nullptr for an index outside the staves.
    tStave* GetStave(int index) const;
    int AddStave(std::uint8_t clef, bool braced);
    void InsertStave(int index, std::uint8_t clef, bool braced);
    int AddStaveObject(std::unique_ptr<tStave> stave);
    void AddGrandStaff();
    // Removes all staves and adds the staff of the kind (1 grand staff).
    void SetStaffKind(int kind);
    // A braced stave takes its partner with it.
    void DeleteStave(int index);
    void MergeGrandStaff(int index);
    void SplitToGrandStaff(int index);
    void SetStaffSpacing(int pixels);
    int StaffSpacing() const { return m_spacing; }
    // GetRowRect, stretched over a braced pair.
    tSheetRect GetStaveRowRect(int stave, int line) const;
    virtual void CopySystem(const tSystem& source);

    // Index of the other half of a braced pair, -1 when none.
    int PartnerOf(int index) const;

protected:
    void Notify(tStave* item, tListNotification action) override;

private:
    std::unique_ptr<tStave> MakeStave(std::uint8_t clef, bool braced) const;

    std::int32_t m_spacing = 10;
    const tCXStaticSheetParams* m_sheet;   // not owned; gives the line count
};

class tStaffBar {
public:
    void Assign(const tStaffBar& source) { *this = source; }
    // Gives the bar this width from x = 0; true when it changed.
    bool SetWidth(int width);
    int Width() const { return Rect.right - Rect.left; }

    std::int16_t LineIndex = 0;
    tSheetRect Rect;
    std::int16_t NoteAreaTop = 0;
    std::int16_t NoteAreaBottom = 0;
    std::uint8_t Flag = 0;
};

class tStaffBars : public tObjectList<tStaffBar> {
public:
    tStaffBar* GetBar(int index) const { return index >= 0 && index < Count() ? Item(index) : nullptr; }
    void SetCount(int count);
    int FindBarAtPoint(int x, int y) const;
    int FirstBarOfSystem(int line) const;
    int LastBarOfSystem(int line) const;
    virtual void CopyBars(const tStaffBars& source);
};

// Values the staff voices fill in while they measure the bars.
struct tSheetLayoutMetrics {
    tSheetRect Rect;
    std::int16_t FirstBarX = 0;     // where the first bar of every line starts
    std::int16_t LineHeight = 0;
};

class tCXStaticSheetParams {
public:
    tCXStaticSheetParams();
    virtual ~tCXStaticSheetParams() = default;
    tCXStaticSheetParams(const tCXStaticSheetParams&) = delete;
    tCXStaticSheetParams& operator=(const tCXStaticSheetParams&) = delete;

    virtual void SetDefaults();
    // Number of lines the staves' rows are sized to.
    virtual int LineCount() const { return 0; }

    void SetOption(int bit, bool on);   // bits 0..15
    bool GetOption(int bit) const { return bit >= 0 && bit < 16 && ((Options >> bit) & 1); }
    void SetMarginsPct(const tSheetRect& percent);
    void SetStaffSpacing(int pixels);
    void SetStartGapPct(int percent);
    void SetStartGap2Pct(int percent);
    void SetStartGapPixels(int pixels);
    void SetStartGap2Pixels(int pixels);
    void SetShortestNoteValue(int code);   // above 5 stored as 5
    void SetStaveLabel(int stave, const std::string& text);
    void RemoveStaveLabel(int stave);
    void AssignParams(const tCXStaticSheetParams& source);
    int PctToPixels(int percent) const { return SheetLayout::PctToPixels(percent, m_staffSpacing); }
    int PixelsToPct(int pixels) const { return SheetLayout::PixelsToPct(pixels, m_staffSpacing); }

    int StaffSpacing() const { return m_staffSpacing; }
    const tSheetRect& Margins() const { return m_margins; }
    const tSheetRect& MarginsPct() const { return m_marginsPct; }
    int StartGapPct() const { return m_startGapPct; }
    int StartGapPixels() const { return m_startGapPixels; }
    int StartGap2Pct() const { return m_startGap2Pct; }
    int StartGap2Pixels() const { return m_startGap2Pixels; }
    int ShortestNoteValue() const { return m_shortestNoteValue; }

    tStaffBars& Bars() { return m_bars; }
    const tStaffBars& Bars() const { return m_bars; }
    tSystem& Staves() { return m_staves; }
    const tSystem& Staves() const { return m_staves; }

    std::uint16_t Options = 877;
    std::uint8_t Flag = 0;   // the short-note option: not 0 spaces short notes by a narrower unit
    tSheetLayoutMetrics Metrics;
    std::vector<tSheetRect> LineRects;
    tSheetRect SheetRect;

private:
    void RecomputePixels();

    std::uint8_t m_shortestNoteValue = 0;
    tSheetRect m_margins;
    tSheetRect m_marginsPct{160, 160, 80, 80};
    std::int32_t m_staffSpacing = 10;
    std::int16_t m_startGapPct = 0;
    std::int16_t m_startGapPixels = 20;
    std::int16_t m_startGap2Pct = 0;
    std::int16_t m_startGap2Pixels = 10;
    tStaffBars m_bars;
    tSystem m_staves;
};

class tCXSheetParams : public tCXStaticSheetParams {
public:
    tCXSheetParams();

    void SetDefaults() override;
    int LineCount() const override { return m_systemCount; }

    void AssignSheet(const tCXSheetParams& source);
    // Sizes the line rectangles and every stave's rows.
    void SetSystemCount(int count);
    void LayoutSheet(int width);
    void WrapBarsIntoSystems(int rightLimit);
    // First line containing the point, -1 when none; x below 0 reads as the first line's left.
    int FindSystemAtPoint(int x, int y) const;
    // Line and stave under the point (-1 each when none); always true.
    bool HitTestStaff(int x, int y, int& line, int& stave) const;
    // The row of the note's stave on the line of its bar; false (all 0) when
    // the stave or the bar is not laid out.
    bool GetNoteRowRect(const tCXNoteEx& note, tSheetRect& rect) const;

private:
    void PlaceStaveRows(int lineHeight);
    void SetNoteArea(tStaffBar& bar) const;

    std::int32_t m_systemCount = 0;
};
