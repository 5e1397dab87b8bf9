// Renders a sample staff offscreen to a PNG for a person to look at, or, with
// --calibrate, prints where the ink of each music glyph lands relative to the
// point the drawing code is given (hundredths of a staff space), which is how
// the offsets of make_font.py are checked.
//
//   cx_staff_sample out.png [staff-space [fonts-folder]]
//   cx_staff_sample --calibrate [fonts-folder]

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "music/labeldraw.h"
#include "music/musicfont.h"
#include "music/ui/qtcanvas.h"

namespace {

// The staff lines, the titles and the beam share this colour; DrawRow hands it to DrawText, and
// Staff::Draw sets it as the pen colour.
constexpr tCanvasColour kBlack = 0;

// A five-line staff: step 0 is the bottom line (E4 in the treble clef), each
// step half a space higher.
struct Staff {
    // Pixel positions: top is the y of the top line, not of the row, so titles and chord symbols
    // sit at smaller y values, and space is the distance between two lines.
    int left, right, top, space;
    int LineY(int line) const { return top + line * space; }                 // 0 top .. 4 bottom
    int StepY(int step) const { return top + 4 * space - step * space / 2; }
    void Draw(ICanvas& c) const
    {
        // Both pen settings are made here because DrawRow sets the pen of the shared canvas to s /
        // 2 for its beam and does not put it back; the next row's staff would otherwise start from
        // that width.
        c.SetPenColour(kBlack);
        c.SetPenWidth(1);
        for (int i = 0; i < 5; ++i)
            c.Line(left, LineY(i), right, LineY(i));
    }
};

// A stem starts at the side of the head: right for stems up, left for stems down.
tNotePoint StemPoint(tStaffTruetype& r, int x, int y, bool up)
{
    // The subtracted part draws the point in towards the centre of the head and grows with the
    // staff space: 1 pixel at a space of 12, 2 pixels at 40, where 40 / 12 + 1 = 4 is halved.
    const int half = r.Scale(65) - (r.StaffScale / 12 + 1) / 2;
    return {up ? x + half : x - half, y};
}

// Value runs from 1 for a 32nd to 6 for a whole note. The height comes from step alone and the
// sign from accidental; nothing is worked out from a pitch.
void Note(tStaffTruetype& r, const Staff& st, int x, int step, int value, bool up,
          tAccidentalType accidental = atNoAccidental, bool dotted = false)
{
    // Each sample note carries pitch 60 whatever its step, so a caller has to choose step and
    // accidental together to get the note it wants to show.
    tCXNoteEx note(60, accidental, 1, 7);
    note.NoteValue = static_cast<std::uint8_t>(value);
    note.Modifier = dotted ? 1 : 0;
    note.BasePoint = {x, st.StepY(step)};
    const tNotePoint stem = StemPoint(r, x, st.StepY(step), up);
    // The stem point is stored relative to BasePoint. StemPoint returns the y it was given, so the
    // vertical part is 0.
    note.OffsetPoint = {stem.x - x, 0};
    // The last argument is 1 for an even step, which is a head on a line since step 0 is the
    // bottom line, and 0 for a head in a space.
    r.DrawNote(note, up ? 0 : 1, step % 2 == 0 ? 1 : 0);
}

// Lays out one row from left to right with x as a running cursor, in multiples of the staff space
// so that the row scales as a whole. The staff lines and the beam go straight to c and the rest
// goes through r, so r must already have its StaffScale set and draw on the same canvas.
void DrawRow(tStaffTruetype& r, ICanvas& c, int top, const char* title)
{
    const int s = r.StaffScale;
    // The staff ends at 98 spaces while Sample makes the picture 100 spaces wide: 1176 of 1200
    // pixels at a space of 12.
    const Staff st{10, 98 * s, top, s};
    st.Draw(c);
    r.DrawText(st.left, top - 6 * s, title, kBlack, 180);
    r.DrawClef(st.left + s / 2, st.LineY(3), 0);
    r.DrawTimeSignature(st.left + 4 * s, st.LineY(4), 4, 4);

    int x = st.left + 8 * s;
    const int dx = 3 * s;
    Note(r, st, x, 5, 4, true);                        x += dx;   // quarter C5
    Note(r, st, x, 3, 5, true, atSharp);               x += dx;   // half G#4
    // This column is one space wider, leaving room for the dot beside the head.
    Note(r, st, x, 2, 6, true, atNoAccidental, true);  x += dx + s;   // dotted whole F4
    Note(r, st, x, 4, 3, true);                        x += dx;   // eighth
    Note(r, st, x, 7, 2, false, atFlat);               x += dx;   // sixteenth E-flat 5
    Note(r, st, x, 1, 1, true);                        x += dx;   // 32nd
    Note(r, st, x, 8, 4, false, atNatural);            x += dx;   // quarter F5 natural
    Note(r, st, x, 0, 4, true, atDoubleSharp);         x += dx;
    Note(r, st, x, 6, 4, false, atDoubleFlat);         x += dx;

    // Two beamed eighths: heads only, the stems and the beam drawn here.
    const int bx1 = x, bx2 = x + dx;
    // The heads sit on steps 3 and 5. BeamGroup is set before DrawNote, and the stems are added
    // afterwards from the same StemPoint that Note uses.
    for (const int bx : {bx1, bx2}) {
        tCXNoteEx note(60, atNoAccidental, 1, 7);
        note.NoteValue = 3;
        note.BeamGroup = 1;
        note.BasePoint = {bx, st.StepY(bx == bx1 ? 3 : 5)};
        r.DrawNote(note, 0, 0);
        const tNotePoint stem = StemPoint(r, bx, note.BasePoint.y, true);
        // Both stems end one space above the top line whatever the height of their head, which
        // keeps the beam level.
        r.DrawVerticalLine(stem, st.LineY(0) - s);
    }
    // The beam's centre line lies s / 4 below the stem ends, half its own thickness, so its upper
    // edge is flush with them. At a space of 12 it is 6 pixels thick and centred 3 pixels below
    // the ends.
    c.SetPenWidth(s / 2);
    c.Line(StemPoint(r, bx1, 0, true).x, st.LineY(0) - s + s / 4, StemPoint(r, bx2, 0, true).x,
           st.LineY(0) - s + s / 4);
    // The loop placed its heads from bx1 and bx2 without moving x, so both columns are skipped
    // here.
    x += 2 * dx;

    r.DrawVerticalLine({x, st.LineY(0)}, st.LineY(4));   // a bar line
    x += s;
    // From the whole rest down to the 32nd; only the quarter rest is drawn with the last argument
    // true.
    for (const int value : {6, 5, 4, 3, 2, 1}) {
        r.DrawRest(x, st.LineY(2), value, value == 4);
        x += dx;
    }
    r.DrawSmallDigit(x, st.LineY(0) - s, 3);
    x += dx;

    // Chord symbols above, labels below.
    int cx = st.left + 8 * s;
    // Draws one symbol and moves cx on by nine spaces, which is why it captures by reference. A
    // root of -1 leaves the chord root and its accidental as the constructor made them.
    auto chord = [&](int pitch, tAccidentalType acc, tChordQuality q, int root = -1,
                     tAccidentalType rootAcc = atNoAccidental) {
        tCXNoteEx n(pitch, acc, 1, 7);
        n.ChordQuality = q;
        if (root >= 0) {
            n.ChordRoot = static_cast<std::int8_t>(root);
            n.GetRootAccidental().SetType(rootAcc);
        }
        // Only x is taken from the note here; the height is passed to DrawChordSymbol on its own.
        n.BasePoint = {cx, 0};
        r.DrawChordSymbol(n, top - 4 * s);
        cx += 9 * s;
    };
    chord(60, atNoAccidental, cq7b9);
    chord(70, atFlat, cqMaj);
    chord(64, atNoAccidental, cqMaj);
    chord(61, atSharp, cqMi7, 66, atSharp);
    chord(62, atNoAccidental, cqMi7b5);
    chord(60, atNoAccidental, cqPlus);
    chord(67, atNoAccidental, cq7s5);

    int lx = st.left + 8 * s;
    const char* texts[] = {"do", "re", "mi", "E{b}3"};
    for (int i = 0; i < 4; ++i) {
        tCXLabelNote label(texts[i]);
        // The first three labels show states 0, 1 and 2; the fourth goes back to 0, as its subject
        // is the flat written in braces.
        label.SetState(static_cast<std::uint8_t>(i < 3 ? i : 0));
        label.SetRect({lx, st.LineY(4) + 3 * s, lx + 10, st.LineY(4) + 3 * s + 10});
        // The layout has to come before DrawLabel. Only the second label is laid out with the last
        // argument true, so the two forms stand side by side.
        CXLabel::LayoutInTextFont(r, label, s, i == 1);
        CXLabel::DrawLabel(r, label);
        lx += 10 * s;
    }
}

// The rows have their top lines at 8 and 26 spaces. The labels of the second start at 26 + 4 + 3 =
// 33 spaces, so a height of 38 spaces plus 20 pixels leaves room below them.
int Sample(const char* out, int scale, const std::string& folder)
{
    QImage image(100 * scale, 38 * scale + 20, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Lines stay on whole pixels, as without smoothing a one-pixel staff line cannot blur over two
    // rows; text keeps its smoothing.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    tQtCanvas canvas(painter);
    int top = 8 * scale;
    for (const int style : {1, 2}) {
        auto r = Truetype::CreateRenderer(style, folder);
        r->StaffScale = scale;
        r->SetCanvas(&canvas);
        const std::string title = std::string(style == 1 ? "Classic" : "Jazz (same glyphs)") +
                                  ", staff space " + std::to_string(scale);
        DrawRow(*r, canvas, top, title.c_str());
        top += 18 * scale;
    }
    // The painter has to finish before the image is saved, and nothing may be drawn through canvas
    // after this.
    painter.end();
    // Qt picks the format from the file name's extension, so an unknown extension fails here just
    // as an unwritable path does.
    if (!image.save(out)) {
        std::fprintf(stderr, "cannot write %s\n", out);
        return 1;
    }
    return 0;
}

// Ink box of one drawing relative to (400, 400), in hundredths of a space.
void Measure(int style, const std::string& folder, const char* what,
             const std::function<void(tStaffTruetype&)>& draw)
{
    constexpr int kScale = 40;   // large, so a pixel is 2.5 hundredths
    constexpr int kRef = 400;
    // The reference point is the centre, which leaves 400 pixels or ten spaces on each side; ink
    // further out would be cut off and not measured.
    QImage image(2 * kRef, 2 * kRef, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the pixels are read. The canvas and the renderer
        // are declared after it and so are destroyed first.
        QPainter painter(&image);
        tQtCanvas canvas(painter);
        auto r = Truetype::CreateRenderer(style, folder);
        r->StaffScale = kScale;
        r->SetCanvas(&canvas);
        draw(*r);
    }
    // An inverted box: the first dark pixel replaces all four values, and right still at -1
    // afterwards means that nothing was drawn.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                left = std::min(left, x);
                // Right and bottom are stored one past the pixel, so they are outer edges and the
                // box has its true width.
                right = std::max(right, x + 1);
                top = std::min(top, y);
                bottom = std::max(bottom, y + 1);
            }
    // Integer division cuts towards zero: pixel 430 gives 75, and 401 gives 2 instead of 2.5.
    auto h = [](int px) { return (px - kRef) * 100 / kScale; };
    if (right < 0)
        std::printf("%-6s %-28s (no ink)\n", style == 1 ? "classic" : "jazz", what);
    else
        std::printf("%-7s %-28s left %5d right %5d top %5d bottom %5d\n", style == 1 ? "classic" : "jazz",
                    what, h(left), h(right), h(top), h(bottom));
}

// The drawings use the literal point (400, 400), which must stay equal to kRef in Measure or each
// printed number shifts by the difference.
int Calibrate(const std::string& folder)
{
    std::printf("Ink relative to the reference point, hundredths of a space (y down).\n");
    for (const int style : {1, 2}) {
        Measure(style, folder, "filled head (centred)", [](tStaffTruetype& r) { r.DrawNoteHead(400, 400, {}, 2, 1, 4); });
        Measure(style, folder, "half head (centred)", [](tStaffTruetype& r) { r.DrawNoteHead(400, 400, {}, 2, 1, 5); });
        Measure(style, folder, "whole head (centred)", [](tStaffTruetype& r) { r.DrawNoteHead(400, 400, {}, 2, 1, 6); });
        for (int kind = 2; kind <= 5; ++kind)
            Measure(style, folder, ("head kind " + std::to_string(kind)).c_str(),
                    [kind](tStaffTruetype& r) { r.DrawNoteHead(400, 400, {}, 2, kind, 4); });
        Measure(style, folder, "dot (centred)", [](tStaffTruetype& r) { r.DrawDot(400, 400, 0, 0); });
        Measure(style, folder, "G clef (on its line)", [](tStaffTruetype& r) { r.DrawClef(400, 400, 0); });
        Measure(style, folder, "F clef (on its line)", [](tStaffTruetype& r) { r.DrawClef(400, 400, 1); });
        Measure(style, folder, "C clef (middle)", [](tStaffTruetype& r) { r.DrawClef(400, 400, 2); });
        Measure(style, folder, "rhythm clef (middle)", [](tStaffTruetype& r) { r.DrawClef(400, 400, 3); });
        // The offset passed is minus the sign's own width, so signs of different widths can be
        // compared at their right edge, the figure named in the printed label.
        for (const int code : {atDoubleSharp, atSharp, atFlat, atDoubleFlat, atNatural})
            Measure(style, folder, ("accidental " + std::to_string(code) + " (right -76)").c_str(), [code](tStaffTruetype& r) {
                r.DrawAccidental(400, 400, -tStaffTruetype::AccidentalWidth(code, 0), code, 100, false);
            });
        for (int value = 1; value <= 6; ++value)
            Measure(style, folder, ("rest " + std::to_string(value) + " (middle line)").c_str(),
                    [value](tStaffTruetype& r) { r.DrawRestGlyph(400, 400, value); });
        for (int value = 1; value <= 3; ++value) {
            Measure(style, folder, ("flags up " + std::to_string(value)).c_str(),
                    [value](tStaffTruetype& r) { r.DrawFlags({400, 400}, value, true); });
            Measure(style, folder, ("flags down " + std::to_string(value)).c_str(),
                    [value](tStaffTruetype& r) { r.DrawFlags({400, 400}, value, false); });
        }
        Measure(style, folder, "time 4/4 (bottom line)", [](tStaffTruetype& r) { r.DrawTimeSignature(400, 400, 4, 4); });
        Measure(style, folder, "small digit 3 (centred)", [](tStaffTruetype& r) { r.DrawSmallDigit(400, 400, 3); });
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // Must run before the application object, which picks its platform plugin when constructed.
    // The final 0 keeps a value already set in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s out.png [staff-space [fonts-folder]] | --calibrate [fonts-folder]\n",
                     argv[0]);
        return 2;
    }
    // Tested before the output name is used, so this word can never be a file name. A folder from
    // the command line gets a slash appended, while the default folder is passed on as it is.
    if (std::strcmp(argv[1], "--calibrate") == 0)
        return Calibrate(argc > 2 ? std::string(argv[2]) + "/" : Truetype::DefaultFontsFolder());
    // Text that is not a number becomes 0 and is turned away by the range check. Without the
    // argument 12 passes, so the message below only runs when argv[2] exists.
    const int scale = argc > 2 ? std::atoi(argv[2]) : 12;
    if (scale < 4 || scale > 60) {
        std::fprintf(stderr, "staff space %s: use 4 to 60 pixels\n", argv[2]);
        return 2;
    }
    return Sample(argv[1], scale, argc > 3 ? std::string(argv[3]) + "/" : Truetype::DefaultFontsFolder());
}
