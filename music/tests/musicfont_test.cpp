/*
 * Checks the glyphs, sizes and positions that the classic and jazz staff renderers produce. A
 * fixture creates a renderer by style number, sets its staff scale, attaches a recording canvas
 * and empties its text list, after which a test draws and compares the canvas summary. A summary
 * entry gives glyph codes in hex or a quoted text, then the font size and the top-left corner.
 * Stems are recorded apart from the texts, as lines. The last tests ask the renderer for its
 * measures, such as stem anchors, head rises and widths, without drawing.
 */
#include "music/musicfont.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "music/tests/recording_canvas.h"

namespace {

using Lines = std::vector<std::string>;

// A renderer of the given look on a fresh recording canvas.
struct Fixture {
    explicit Fixture(int scale, bool jazz = false)
    {
        // Style 1 is the classic look and 2 the jazz one; these are the two styles the fixture
        // asks for, so the pointer can be used without a null check.
        renderer = Truetype::CreateRenderer(jazz ? 2 : 1, "/fonts/");
        renderer->StaffScale = scale;
        renderer->SetCanvas(&canvas);
        // Drops whatever setting up may have recorded, so that a summary holds just the output of
        // the test.
        canvas.texts.clear();
    }
    tRecordingCanvas canvas;
    // Declared after the canvas and so destroyed before it, as the renderer has been given the
    // canvas address.
    std::unique_ptr<tStaffTruetype> renderer;
};

// The base point is in canvas pixels and is not scaled with the staff. NoteValue is written
// directly, leaving the modifier and rest flag for the test to set.
std::unique_ptr<tCXNoteEx> MakeNote(int pitch, tAccidentalType accidental, int value, tNotePoint base)
{
    auto note = std::make_unique<tCXNoteEx>(pitch, accidental, 1, 7);
    note->NoteValue = static_cast<std::uint8_t>(value);
    note->BasePoint = base;
    return note;
}

}  // namespace

TEST(Truetype, GlyphsAreCharactersOfThePrivateUseBlock)
{
    // The code is added to U+F000: CF becomes U+F0CF, which UTF-8 writes as EF 83 8F.
    EXPECT_EQ(Truetype::GlyphToUTF8(0xCF), "\xEF\x83\x8F");
    EXPECT_EQ(Truetype::GlyphToUTF8(0x00), "\xEF\x80\x80");
    EXPECT_EQ(Truetype::GlyphsToUTF8("12"), "\xEF\x80\xB1\xEF\x80\xB2");
}

TEST(Truetype, ScaleAndFontSizeRound)
{
    struct Case { int scale, value, pixels, percent, fontSize; };
    // The pixel values fit adding a half and then cutting toward zero. So 12 x 463 / 100 = 55.56
    // gives 56, but 12 x -350 / 100 = -42 becomes -41.5 and ends at -41.
    const Case cases[] = {
        {10, 463, 46, 100, 39}, {12, 463, 56, 100, 47}, {10, 0, 0, 97, 38}, {12, -350, -41, 97, 46},
        {10, -350, -34, 105, 41}, {10, 5, 1, 70, 28}, {12, 17, 2, 75, 36}};
    for (const auto& c : cases) {
        Fixture f(c.scale);
        EXPECT_EQ(f.renderer->Scale(c.value), c.pixels) << c.scale << " " << c.value;
        f.renderer->SetFontSizePercent(c.percent);
        EXPECT_EQ(f.canvas.FontSize(), c.fontSize) << c.scale << " " << c.percent;
    }
}

TEST(Truetype, StylesNameTheirFontsAndRegisterThem)
{
    Fixture classic(10);
    EXPECT_EQ(classic.canvas.fontFiles.at("Cantorix Music"), "/fonts/CantorixMusic.otf");
    EXPECT_EQ(classic.canvas.FontName(), "Cantorix Music");
    EXPECT_EQ(classic.renderer->TextFontName, "DejaVu Sans");
    Fixture jazz(10, true);
    EXPECT_EQ(jazz.canvas.fontFiles.at("Cantorix Music Jazz"), "/fonts/CantorixJazz.otf");
    // A style number without a renderer gives null rather than a default look.
    EXPECT_EQ(Truetype::CreateRenderer(3, "/fonts/"), nullptr);
}

// Expected glyph, em size and top-left corner of every output, worked out
// from the offsets by hand for staff spaces of 10 and 12 pixels.
TEST(TruetypeDrawing, SequencesOfTheClassicLook)
{
    struct Case {
        const char* what;
        std::function<void(tStaffTruetype&)> draw;
        Lines at10, at12;
        // The number of lines the drawing must leave on the canvas; cases that don't set it expect
        // no stem.
        std::size_t stems = 0;
    };
    const Case cases[] = {
        {"dotted whole note",
         [](tStaffTruetype& r) {
             auto n = MakeNote(60, atNoAccidental, 6, {100, 80});
             n->Modifier = 1;
             r.DrawNote(*n, 0, 1);
         },
         {"77 39@94,34", "2E 39@111,29"}, {"77 47@93,25", "2E 47@113,19"}},
        {"beamed eighth: a quarter head, no flag",
         [](tStaffTruetype& r) {
             auto n = MakeNote(60, atNoAccidental, 3, {200, 70});
             // A nonzero beam group keeps both flag and stem out of DrawNote, so this case expects
             // a head alone and no line.
             n->BeamGroup = 1;
             r.DrawNote(*n, 0, 0);
         },
         {"CF 39@194,24"}, {"CF 47@192,15"}},
        {"eighth with stem up and its flag",
         [](tStaffTruetype& r) {
             auto n = MakeNote(60, atNoAccidental, 3, {200, 70});
             // The stem point is an offset in pixels from the base point: the flag stands at x 200
             // + 7 = 207 at both scales.
             n->OffsetPoint = {7, 0};
             r.DrawNote(*n, 0, 0);
         },
         {"CF 39@194,24", "4B 39@207,3"}, {"CF 47@192,15", "4B 47@207,-11"}, 1},
        {"rests: dotted quarter, whole, 32nd",
         [](tStaffTruetype& r) {
             // The last argument adds the dot, glyph 2E, as an output of its own after the rest.
             r.DrawRest(300, 60, 4, true);
             r.DrawRest(300, 60, 6, false);
             r.DrawRest(300, 60, 1, false);
         },
         {"CE 39@296,15", "2E 39@307,9", "B7 39@294,14", "A8 39@292,13"},
         {"CE 47@295,6", "2E 47@308,-1", "B7 47@293,5", "A8 47@291,3"}},
        {"clefs 0, 5 and 6",
         [](tStaffTruetype& r) {
             r.DrawClef(20, 100, 0);
             r.DrawClef(20, 100, 5);
             // Clefs 0 and 5 give the same single glyph; clef 6 adds a small 8 below it, written
             // as ordinary text.
             r.DrawClef(20, 100, 6);
         },
         {"26 40@20,54", "26 40@20,54", "\"8\" 10@31,127"},
         {"26 48@20,45", "26 48@20,45", "\"8\" 13@33,132"}},
        {"time signature 12/8",
         [](tStaffTruetype& r) { r.DrawTimeSignature(50, 120, 12, 8); },
         {"31 32 38@38,65", "38 38@50,85"}, {"31 32 46@35,54", "38 46@50,78"}},
        {"chord C7(b9)",
         [](tStaffTruetype& r) {
             // The x of a chord symbol comes from the note's base point and its y from the
             // argument 40. The flat is a glyph of the music font, so the bracket text leaves two
             // blanks and the sign is drawn into that gap afterwards.
             auto n = MakeNote(60, atNoAccidental, 4, {400, 0});
             n->ChordQuality = cq7b9;
             r.DrawChordSymbol(*n, 40);
         },
         {"\"C\" 18@400,40", "\"7\" 15@411,40", "\"(  9)\" 15@420,40", "62 30@427,17"},
         {"\"C\" 22@400,40", "\"7\" 18@413,40", "\"(  9)\" 18@424,40", "62 36@432,12"}},
        {"chord B-flat: the letter B and one flat",
         [](tStaffTruetype& r) {
             auto n = MakeNote(70, atFlat, 4, {400, 0});
             n->ChordQuality = cqMaj;
             r.DrawChordSymbol(*n, 40);
         },
         {"\"B\" 18@400,40", "62 28@410,20"}, {"\"B\" 22@400,40", "62 33@413,16"}},
        {"chord E",
         [](tStaffTruetype& r) {
             auto n = MakeNote(64, atNoAccidental, 4, {400, 0});
             n->ChordQuality = cqMaj;
             r.DrawChordSymbol(*n, 40);
         },
         {"\"E\" 18@400,40"}, {"\"E\" 22@400,40"}},
        {"text with a flat in it",
         [](tStaffTruetype& r) { r.DrawText(10, 200, "E{b}3", 0, 0); },
         {"\"E 3\" 13@10,200", "62 24@17,185"}, {"\"E 3\" 15@10,200", "62 28@19,181"}},
    };
    for (const auto& c : cases) {
        for (const int scale : {10, 12}) {
            // A new canvas and renderer for each scale, so no text, line or font setting carries
            // over from the run before.
            Fixture f(scale);
            c.draw(*f.renderer);
            EXPECT_EQ(f.canvas.Summary(), scale == 10 ? c.at10 : c.at12) << c.what << " at " << scale;
            EXPECT_EQ(f.canvas.lines.size(), c.stems) << c.what << " at " << scale;
        }
    }
}

TEST(TruetypeDrawing, JazzDottedWholeNoteUsesItsOwnOffsets)
{
    // The same note as the first classic case, which gives 77 39@94,34 and 2E 39@111,29, so the
    // two looks can be compared directly.
    Fixture f(10, true);
    auto n = MakeNote(60, atNoAccidental, 6, {100, 80});
    n->Modifier = 1;
    f.renderer->DrawNote(*n, 0, 1);
    // Head at 91 %, dot 110 hundredths right of the head point.
    EXPECT_EQ(f.canvas.Summary(), (Lines{"77 36@94,28", "2E 39@108,17"}));
}

TEST(TruetypeDrawing, StemsAndFlags)
{
    Fixture f(12);
    // Font and pen get different colours so that the test can tell which of them the stem takes,
    // and whether the pen is restored afterwards.
    f.canvas.SetFontColour(0x0000FF);
    f.canvas.SetPenColour(0x00FF00);
    f.canvas.SetPenWidth(3);
    // Half note, stem down: no flag, a stem of 350 hundredths downwards.
    f.renderer->DrawNoteHead(100, 50, {93, 51}, 1, 1, 5);
    // Sixteenth, stem down: one double flag, 400 hundredths.
    f.renderer->DrawNoteHead(140, 50, {133, 51}, 1, 1, 2);
    // Quarter with stem mode 2: head only.
    f.renderer->DrawNoteHead(180, 50, {173, 51}, 2, 1, 4);
    // The heads stand 55 pixels above the given y, 50 - 55 = -5. The flag starts at the stem's x,
    // 133, not at the head's.
    EXPECT_EQ(f.canvas.Summary(), (Lines{"FA 47@92,-5", "CF 47@132,-5", "52 47@133,30", "CF 47@172,-5"}));
    ASSERT_EQ(f.canvas.lines.size(), 2u);
    const auto& half = f.canvas.lines[0];
    // At scale 12 the stem is 350 x 12 / 100 = 42 pixels long, so it runs from 51 to 93.
    EXPECT_EQ((std::vector<int>{half.x1, half.y1, half.x2, half.y2, half.width}),
              (std::vector<int>{93, 51, 93, 93, 2}));
    EXPECT_EQ(half.colour, 0x0000FFu);   // the stem takes the font colour
    EXPECT_EQ(f.canvas.lines[1].y2, 51 + 48);
    EXPECT_EQ(f.canvas.PenColour(), 0x00FF00u);
    EXPECT_EQ(f.canvas.PenWidth(), 3);
}

TEST(TruetypeDrawing, AccidentalsAndNaturals)
{
    Fixture f(10);
    f.renderer->DrawAccidental(100, 50, 0, atNoAccidental, 100, false);
    // A type with no glyph, here 7, draws nothing even when the natural flag is set.
    f.renderer->DrawAccidental(100, 50, 0, 7, 100, true);
    EXPECT_TRUE(f.canvas.texts.empty());
    // A natural with the natural flag: two naturals, the first 119 hundredths further left.
    f.renderer->DrawAccidental(100, 50, 0, atNatural, 100, true);
    // 119 hundredths of a 10-pixel space round to 12 pixels, the distance from 85 to 97.
    EXPECT_EQ(f.canvas.Summary(), (Lines{"6E 39@85,4", "6E 39@97,4"}));
    EXPECT_EQ(f.canvas.texts.back().brush, tBrushStyle::Clear);
}

TEST(TruetypeDrawing, NoteAccidentalStandsInItsColumn)
{
    Fixture f(10);
    auto n = MakeNote(61, atSharp, 4, {100, 50});
    f.renderer->DrawNote(*n, 2, 0, 1);
    // shift = -(127 + 100): origin 48 + 227 hundredths left of the head point.
    EXPECT_EQ(f.canvas.Summary(), (Lines{"CF 39@94,4", "23 39@72,3"}));
}

TEST(TruetypeDrawing, ChordSymbolsThatDrawNothing)
{
    Fixture f(10);
    // A new note has no chord quality, and without one there is no symbol to draw.
    auto none = MakeNote(60, atNoAccidental, 4, {0, 0});
    f.renderer->DrawChordSymbol(*none, 40);
    auto labelled = MakeNote(60, atNoAccidental, 4, {0, 0});
    labelled->ChordQuality = cq7;
    // The note now has a quality, but with this label set the chord symbol is left out.
    labelled->SetText("do", true);
    f.renderer->DrawChordSymbol(*labelled, 40);
    EXPECT_TRUE(f.canvas.texts.empty());
}

TEST(TruetypeDrawing, MinorSlashChordAndJazzMarks)
{
    // F#m7/C#: root F sharp, bass C sharp.
    Fixture f(10);
    auto n = MakeNote(61, atSharp, 4, {400, 0});
    n->ChordQuality = cqMi7;
    // With a chord root set, the note's own pitch is the bass after the slash. The two spellings
    // are separate: the root accidental gives the sharp of F, the note's accidental the sharp of
    // C.
    n->ChordRoot = 66;
    n->GetRootAccidental().SetType(atSharp);
    f.renderer->DrawChordSymbol(*n, 40);
    EXPECT_EQ(f.canvas.Summary(),
              (Lines{"\"F\" 18@400,40", "23 28@409,19", "\"m\" 15@416,40", "\"7\" 15@424,40",
                     "\"/C\" 18@433,40", "23 28@451,19"}));

    Fixture jazz(10, true);
    auto m = MakeNote(62, atNoAccidental, 4, {400, 0});
    m->ChordQuality = cqMi;
    jazz.renderer->DrawChordSymbol(*m, 40);
    // The classic look writes a minor chord with the letter m, the jazz look with glyph 2D in a
    // smaller size.
    EXPECT_EQ(jazz.canvas.Summary(), (Lines{"\"D\" 29@400,40", "2D 20@416,30"}));
}

TEST(TruetypeMeasuring, StemGeometry)
{
    struct Case { bool jazz; int value; bool up; tNotePoint anchor; int length; };
    // Upward stems have negative lengths because y grows downwards. Values 0 and 6 have an anchor
    // but length 0 in the directions tested. Lengths are hundredths of a staff space, so 350 is
    // not scaled by the fixture's 10.
    const Case cases[] = {
        {false, 0, true, {-66, 10}, 0},    {false, 1, true, {-69, 10}, -400},
        {true, 1, true, {-49, 10}, -450},  {false, 1, false, {55, -10}, 500},
        {false, 2, false, {55, -10}, 400}, {true, 2, false, {36, -10}, 400},
        {false, 3, true, {-129, 48}, -350}, {false, 3, false, {78, -54}, 350},
        {true, 4, true, {-44, 0}, -350},   {false, 5, false, {37, 0}, 350},
        {true, 0, false, {36, -10}, 0},    {false, 6, true, {-76, 10}, 0}};
    for (const auto& c : cases) {
        Fixture f(10, c.jazz);
        EXPECT_EQ(f.renderer->StemAnchor(c.value, c.up), c.anchor) << c.jazz << c.value << c.up;
        EXPECT_EQ(f.renderer->StemLength(c.value, c.up), c.length) << c.jazz << c.value << c.up;
    }
    EXPECT_EQ(tStaffTruetype::AccidentalWidth(atFlat, 2), 337);
    EXPECT_EQ(tStaffTruetype::AccidentalWidth(0, 1), 100);
}

TEST(TruetypeMeasuring, HeadRiseExceptionsByScale)
{
    struct Case { bool jazz; int value; int scale; int rise; };
    // The rise is in pixels, from the head's y up to the top of its glyph: 55 at scale 12 is what
    // puts the quarter heads of StemsAndFlags at -5. Neighbouring scales are listed because the
    // rise is not one fixed ratio of the scale.
    const Case cases[] = {{false, 4, 12, 55}, {false, 4, 13, 60}, {true, 5, 10, 48},
                          {true, 5, 11, 54}, {true, 6, 11, 58}, {true, 4, 6, 30}, {true, 4, 10, 51}};
    for (const auto& c : cases) {
        Fixture f(c.scale, c.jazz);
        EXPECT_EQ(f.renderer->HeadRise(c.value), c.rise) << c.jazz << c.value << c.scale;
    }
}

TEST(TruetypeMeasuring, WidthsKeepTheFontSize)
{
    Fixture f(10);
    // An unusual size set beforehand, so that the later check shows whether measuring puts the
    // caller's font size back.
    f.canvas.SetFontSize(17);
    EXPECT_EQ(f.renderer->NoteValueGlyphWidth(4, 1, false), 19);
    // Three digits of 19 pixels each: the width depends on the number of digits.
    EXPECT_EQ(f.renderer->NumberWidth(123), 3 * 19);
    EXPECT_EQ(f.canvas.FontSize(), 17);
    EXPECT_EQ(f.renderer->ClefGlyphWidth(1), 20);   // F clef at 105 %: 41 pixels
    // Clef 5 measures 0, though DrawClef does put out a glyph for it.
    EXPECT_EQ(f.renderer->ClefGlyphWidth(5), 0);
}
