/*
 * Checks stave and sheet geometry at three levels: margins, pitches and clefs on a single tStave,
 * the pairing of braced staves in a tSystem, and the placement of bars, lines and stave rows by
 * tCXSheetParams. Margins exist both as a percentage of the line spacing and as pixels, so many
 * expected numbers are percent times spacing over 100, rounded. The sheet cases add bars of fixed
 * width through WithBars, lay the sheet out for a given width and read the rectangles left on
 * lines, bars and staves. Layout fills those rectangles, so it has to run before they are read.
 */
#include "music/sheetlayout.h"

#include <gtest/gtest.h>

#include "music/notes.h"

TEST(Stave, NewStaveMarginsAndHeights)
{
    tStave treble(kClefTreble);
    EXPECT_EQ(treble.TopMargin(), 30);
    EXPECT_EQ(treble.BottomMargin(), 26);
    // At spacing 10 the height is 30 above, 40 for the four gaps between the lines and 26 below.
    EXPECT_EQ(treble.GetTotalHeight(), 96);
    tStave rhythm(kClefRhythm);
    EXPECT_EQ(rhythm.GetTotalHeight(), 76);

    // Each form of a margin follows the other, and a new spacing rescales the pixels.
    treble.SetTopMarginPixels(30);   // unchanged: percent stays 300
    EXPECT_EQ(treble.TopMarginPct(), 300);
    // 300 percent would also give 30 pixels, but the conversion yields 295, because 29.5 already
    // rounds up to 30. The top margin above kept its 300 only because its pixel value did not
    // change.
    treble.SetBottomMarginPixels(30);
    EXPECT_EQ(treble.BottomMarginPct(), 295);
    // Pixels are worked out again from the percentages: 300 gives 60 and 295 gives 59, whereas
    // doubling the old 30 pixels would have given 60 for both.
    treble.SetSpacing(20);
    EXPECT_EQ(treble.TopMargin(), 60);
    EXPECT_EQ(treble.BottomMargin(), 59);
}

TEST(SheetLayout, PercentConversionsRoundAsStored)
{
    EXPECT_EQ(SheetLayout::PctToPixels(295, 10), 30);
    EXPECT_EQ(SheetLayout::PixelsToPct(30, 10), 295);
    // 160 percent of 7 is 11.2, which rounds down to 11.
    EXPECT_EQ(SheetLayout::PctToPixels(160, 7), 11);
    EXPECT_EQ(SheetLayout::PixelsToPct(5, 0), 0);   // no division by a zero spacing
}

TEST(Stave, PitchToYPerClef)
{
    struct Case {
        std::uint8_t clef;
        int pitch;
        int y;
    };
    // Each diatonic step is 5 pixels at spacing 10, and y grows downwards from 0 at the top line.
    // In the treble clef 77 sits on the top line, 71 on the middle line at 20 and 64 on the bottom
    // line at 40. Pitch 61 gets 50, the place of middle C, two steps below 64, because it is
    // placed as a raised C.
    const Case cases[] = {
        {kClefTreble, 77, 0},  {kClefTreble, 64, 40},           {kClefTreble, 71, 20},  {kClefTreble, 61, 50},
        {kClefBass, 57, 0},    {kClefBass, 50, 20},             {kClefAlto, 67, 0},     {kClefAlto, 60, 20},
        {kClefTrebleOctaveDown, 65, 0}, {kClefTrebleOctaveDown, 59, 20}, {kClefRhythm, 72, -15},
    };
    for (const Case& c : cases) {
        tStave stave(c.clef);
        EXPECT_EQ(stave.PitchToY(c.pitch), c.y) << "clef " << int(c.clef) << " pitch " << c.pitch;
    }
}

TEST(Stave, ChooseClefByInstrumentAndRange)
{
    struct Case {
        int code;
        int high;
        int low;
        bool rhythm;
        std::uint8_t clef;
    };
    // A range of -1 stands for no known pitches. Codes 11 and 15 keep their clef although a range
    // is given, while code 13 follows the range: 45 to 66 gives bass, 50 to 72 gives treble. The
    // last row shows that RhythmStaff overrides the instrument code.
    const Case cases[] = {
        {5, -1, -1, false, kClefTreble},  {14, -1, -1, false, kClefTreble}, {7, -1, -1, false, kClefTrebleOctaveDown},
        {11, 40, 30, false, kClefTrebleOctaveDown}, {12, -1, -1, false, kClefBass}, {15, 90, 80, false, kClefBass},
        {13, 66, 45, false, kClefBass},   {13, 72, 50, false, kClefTreble},  {0, -1, -1, false, kClefBass},
        {99, 80, 60, false, kClefTreble}, {5, 80, 60, true, kClefRhythm},
    };
    for (const Case& c : cases) {
        // No case expects the alto clef, so the check on Clef fails if ChooseClef returns its
        // result without storing it.
        tStave stave(kClefAlto);
        stave.HighestPitch = static_cast<std::int16_t>(c.high);
        stave.LowestPitch = static_cast<std::int16_t>(c.low);
        stave.RhythmStaff = c.rhythm;
        EXPECT_EQ(stave.ChooseClef(c.code), c.clef) << "code " << c.code;
        EXPECT_EQ(stave.Clef, c.clef);
    }
}

TEST(System, GrandStaffPairsStayTogether)
{
    tSystem system;
    system.AddStave(kClefAlto, false);
    system.AddGrandStaff();
    ASSERT_EQ(system.Count(), 3);
    // The margins that face each other inside a pair are 180 percent, or 18 pixels at spacing 10,
    // so the two halves sit closer together than separate staves.
    EXPECT_EQ(system.GetStave(1)->BottomMarginPct(), 180);
    EXPECT_EQ(system.GetStave(2)->TopMarginPct(), 180);
    EXPECT_EQ(system.PartnerOf(2), 1);
    EXPECT_EQ(system.GetStave(7), nullptr);

    system.DeleteStave(2);   // the bass half takes the treble half with it
    ASSERT_EQ(system.Count(), 1);
    EXPECT_EQ(system.GetStave(0)->Clef, kClefAlto);

    // The alto stave is replaced by a treble and a bass half. Its old bottom margin moves to the
    // lower half, which is now the one at the bottom.
    system.SplitToGrandStaff(0);
    ASSERT_EQ(system.Count(), 2);
    EXPECT_TRUE(system.GetStave(0)->Braced && system.GetStave(1)->Braced);
    EXPECT_EQ(system.GetStave(0)->Clef, kClefTreble);
    EXPECT_EQ(system.GetStave(1)->Clef, kClefBass);
    EXPECT_EQ(system.GetStave(1)->BottomMarginPct(), 260);   // the upper stave's old bottom

    // The index given is the lower half's, yet the pair still merges into stave 0, which gets the
    // outer bottom margin back.
    system.MergeGrandStaff(1);
    ASSERT_EQ(system.Count(), 1);
    EXPECT_FALSE(system.GetStave(0)->Braced);
    EXPECT_EQ(system.GetStave(0)->BottomMarginPct(), 260);
}

TEST(System, StaffKindsGiveTheirClefs)
{
    struct Case {
        int kind;
        int staves;
        std::uint8_t clef;
    };
    // Kind 1 is the one that yields a braced pair. Kind 42 is unknown and falls back to a single
    // treble stave.
    const Case cases[] = {{1, 2, kClefTreble}, {2, 1, kClefTreble}, {4, 1, kClefBass}, {5, 1, kClefAlto},
                          {7, 1, kClefRhythm}, {8, 1, kClefTrebleOctaveDown}, {42, 1, kClefTreble}};
    for (const Case& c : cases) {
        tSystem system;
        system.AddStave(kClefBass, false);
        system.SetStaffKind(c.kind);
        ASSERT_EQ(system.Count(), c.staves) << c.kind;
        EXPECT_EQ(system.GetStave(0)->Clef, c.clef) << c.kind;
        EXPECT_EQ(system.GetStave(0)->Braced, c.kind == 1);
    }
}

namespace {
// Appends one bar per width. The sheet's bar list takes ownership of each bar, and the sheet is
// returned by reference.
tCXSheetParams& WithBars(tCXSheetParams& sheet, std::initializer_list<int> widths)
{
    for (const int w : widths) {
        auto bar = std::make_unique<tStaffBar>();
        bar->SetWidth(w);
        sheet.Bars().Add(std::move(bar));
    }
    return sheet;
}
}  // namespace

TEST(SheetParams, DefaultsInPixels)
{
    const tCXSheetParams sheet;
    EXPECT_EQ(sheet.Margins(), (tSheetRect{16, 16, 8, 8}));
    EXPECT_EQ(sheet.StartGapPixels(), 20);
    EXPECT_EQ(sheet.StartGap2Pixels(), 10);
    EXPECT_EQ(sheet.Options, 877);
    EXPECT_EQ(sheet.LineCount(), 0);
}

TEST(SheetParams, BarsWrapWithAtLeastOneBarPerLine)
{
    tCXSheetParams sheet;
    WithBars(sheet, {100, 100, 500});
    // Wrapping takes the line height as it stands, so it is set by hand here. LayoutSheet works it
    // out from the staves instead.
    sheet.Metrics.LineHeight = 50;
    sheet.WrapBarsIntoSystems(400);
    ASSERT_EQ(sheet.LineCount(), 2);
    const tStaffBar* b0 = sheet.Bars().GetBar(0);
    const tStaffBar* b1 = sheet.Bars().GetBar(1);
    const tStaffBar* b2 = sheet.Bars().GetBar(2);
    EXPECT_EQ(b0->Rect, (tSheetRect{0, 16, 100, 66}));
    EXPECT_EQ(b1->Rect, (tSheetRect{100, 16, 200, 66}));
    EXPECT_EQ(b2->Rect, (tSheetRect{0, 66, 500, 116}));   // wider than the limit, alone on line 1
    EXPECT_EQ(b0->LineIndex, 0);
    EXPECT_EQ(b2->LineIndex, 1);
    EXPECT_EQ(sheet.Bars().FirstBarOfSystem(1), 2);
    EXPECT_EQ(sheet.Bars().LastBarOfSystem(0), 1);
    EXPECT_EQ(sheet.Bars().LastBarOfSystem(2), -1);
}

TEST(SheetParams, EmptySheetLaysOutOneLine)
{
    tCXSheetParams sheet;
    sheet.LayoutSheet(300);
    ASSERT_EQ(sheet.LineCount(), 1);
    EXPECT_EQ(sheet.LineRects[0], (tSheetRect{16, 16, 292, 57}));   // height 41
    // The layout adds a bar to the empty list, and that bar reaches the right limit of 292, which
    // is 300 less the margin of 8.
    EXPECT_EQ(sheet.Bars().Count(), 1);
    EXPECT_EQ(sheet.Bars().GetBar(0)->Rect.right, 292);
    EXPECT_EQ(sheet.SheetRect, (tSheetRect{0, 0, 300, 65}));
    // Only y decides the line: x -5 lies left of the sheet, yet y 20 falls between 16 and 57. At y
    // 60 the point is below the line.
    EXPECT_EQ(sheet.FindSystemAtPoint(-5, 20), 0);
    EXPECT_EQ(sheet.FindSystemAtPoint(-5, 60), -1);
}

TEST(SheetParams, LayoutPlacesStaveRowsOnEveryLine)
{
    tCXSheetParams sheet;
    sheet.Staves().AddGrandStaff();
    WithBars(sheet, {200, 200, 200});
    sheet.LayoutSheet(500);   // right limit 492: two bars on line 0
    ASSERT_EQ(sheet.LineCount(), 2);
    const tStave* upper = sheet.Staves().GetStave(0);
    const tStave* lower = sheet.Staves().GetStave(1);
    // Heights: 30 + 40 + 18 and 18 + 40 + 26; line height 173.
    EXPECT_EQ(sheet.Metrics.LineHeight, 173);
    EXPECT_EQ(sheet.LineRects[0], (tSheetRect{16, 16, 400, 189}));
    EXPECT_EQ(sheet.LineRects[1], (tSheetRect{16, 189, 200, 362}));
    EXPECT_EQ(upper->Rows()[0], (tSheetRect{16, 46, 400, 87}));
    EXPECT_EQ(upper->Rows()[1], (tSheetRect{16, 219, 200, 260}));
    // The lower row starts at 16 + 88 + 1 + 18 = 123. A row is 41 high because it takes in the
    // last staff line.
    EXPECT_EQ(lower->Rows()[0], (tSheetRect{16, 123, 400, 164}));
    EXPECT_EQ(sheet.Bars().GetBar(2)->NoteAreaTop, 189 + 30);
    EXPECT_EQ(sheet.Bars().GetBar(2)->NoteAreaBottom, 362 - 26);

    struct Hit {
        int x, y, line, stave;
    };
    const Hit hits[] = {{50, 50, 0, 0}, {50, 120, 0, 1}, {50, 250, 1, 0}, {300, 250, -1, -1}, {50, 500, -1, -1}};
    for (const Hit& h : hits) {
        int line = 9;
        int stave = 9;
        // The return value is true even for a miss, so a caller has to look for -1 in the outputs.
        // They start at 9 to show that a miss writes them.
        EXPECT_TRUE(sheet.HitTestStaff(h.x, h.y, line, stave));
        EXPECT_EQ(line, h.line) << h.x << "," << h.y;
        EXPECT_EQ(stave, h.stave) << h.x << "," << h.y;
    }

    // The braced pair's rectangle spans both staves.
    const tSheetRect pair = sheet.Staves().GetStaveRowRect(0, 0);
    EXPECT_EQ(pair.top, 16);
    EXPECT_EQ(pair.bottom, lower->GetRowRect(0).bottom);

    tCXNoteEx note(60, atNoAccidental, 1, 7);
    note.StaveIndex = 1;
    note.BarNumber = 2;
    tSheetRect row;
    ASSERT_TRUE(sheet.GetNoteRowRect(note, row));
    EXPECT_EQ(row, lower->Rows()[1]);
    note.BarNumber = 9;   // a bar that was never laid out
    EXPECT_FALSE(sheet.GetNoteRowRect(note, row));
}

TEST(SheetParams, AssignCopiesStavesBarsAndLinesButKeepsFirstBarX)
{
    tCXSheetParams source;
    source.Staves().AddStave(kClefBass, false);
    source.SetStaveLabel(0, "Bass");
    source.SetStaffSpacing(12);
    WithBars(source, {100, 100});
    source.LayoutSheet(400);
    source.Metrics.FirstBarX = 33;

    tCXSheetParams copy;
    // The two sheets start with different values, so the check shows that the target's own
    // FirstBarX survives the assignment.
    copy.Metrics.FirstBarX = 7;
    copy.AssignSheet(source);
    EXPECT_EQ(copy.Metrics.FirstBarX, 7);
    EXPECT_EQ(copy.Metrics.LineHeight, source.Metrics.LineHeight);
    EXPECT_EQ(copy.StaffSpacing(), 12);
    ASSERT_EQ(copy.Staves().Count(), 1);
    ASSERT_NE(copy.Staves().GetStave(0)->Label(), nullptr);
    EXPECT_EQ(copy.Staves().GetStave(0)->Label()->Text, "Bass");
    EXPECT_EQ(copy.Staves().GetStave(0)->Rows(), source.Staves().GetStave(0)->Rows());
    EXPECT_EQ(copy.Bars().Count(), 2);
    EXPECT_EQ(copy.LineCount(), 1);

    // An empty text removes the label altogether, so Label() gives null and not a label without
    // text.
    copy.SetStaveLabel(0, "");
    EXPECT_EQ(copy.Staves().GetStave(0)->Label(), nullptr);
    // The copy has one stave, so index 5 does not exist and the call has to return without effect.
    copy.SetStaveLabel(5, "ignored");
}
