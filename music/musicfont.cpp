/*
 * Draws notes, rests, clefs, accidentals and chord symbols as characters of a music font, and
 * measures some of them for layout. Offsets in hundredths of a staff space pass through Scale,
 * with j terms that add the jazz font's correction. The music font is the resting state: SetCanvas
 * selects it, text drawing swaps in the text font and RestoreFont swaps back. The font size is not
 * restored there, so glyph drawing sets its own size first. Chord symbols are built left to right,
 * with x carried from one part to the next.
 */
#include "music/musicfont.h"

#include <cmath>

#include "platform/paths.h"

namespace {

// Pascal's Round: halves go to the even neighbour.
int RoundHalfEven(double v) { return static_cast<int>(std::nearbyint(v)); }

// Indexed by pitch class. Apart from B-flat, the black keys are blank, because a spelled root is
// first moved to its white-key letter.
const char* const kLetters[12] = {"C", " ", "D", " ", "E", "F", " ", "G", " ", "A", "Bb", "B"};

// The letter of a pitch spelled with an accidental offset. "Bb" is reached
// only by an unspelled B-flat; a flat-spelled B reads "B", because its flat
// glyph follows the letter and "Bb" would show the flat twice.
std::string ChordLetter(int pitch, int accidentalOffset)
{
    // Pitch 70 with offset 1 gives 83, class 11, so "B"; with offset 0 it gives 82, class 10, so
    // "Bb".
    return kLetters[PosMod(pitch + 12 + accidentalOffset, 12)];
}

// The chord symbol writes a minor mark for these; a diminished seventh has
// its own extension instead.
bool HasMinorMark(int quality)
{
    switch (quality) {
    case cqMi: case cqMb5: case cqMi7: case cqMiMaj7: case cqMi7b5: case cqMi6: return true;
    default: return false;
    }
}

// Each quality that DrawChordSymbol sends here needs a case, since it turns the result into a
// std::string, which must not be built from null. Alterations are left out: cq7b9 gives just "7"
// and DrawAlteration adds the rest.
const char* ChordExtension(int quality)
{
    switch (quality) {
    case cqSus2: return "(sus2)";
    case cqSus4: return "(sus4)";
    case cq7: case cqMi7: case cq7b5: case cqMi7b5: case cq7s5: case cq7b9: case cq7s9: return "7";
    case cqMaj7: case cqMiMaj7: return "maj7";
    case cqDim7: return "dim7";
    case cqSus47: return "sus4,7";
    case cq6: case cqMi6: return "6";
    case cq9: return "9";
    default: return nullptr;
    }
}

}  // namespace

namespace Truetype {

std::string GlyphToUTF8(std::uint8_t code)
{
    // Glyph codes sit in the private use area from U+F000, where UTF-8 takes three bytes: code
    // 0x41 becomes U+F041, the bytes EF 81 81.
    const unsigned cp = 0xF000u + code;
    std::string out;
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
    return out;
}

std::string GlyphsToUTF8(std::string_view codes)
{
    std::string out;
    for (const char c : codes)
        out += GlyphToUTF8(static_cast<std::uint8_t>(c));
    return out;
}

// The trailing slash matters: the renderers append the file name directly to this folder.
std::string DefaultFontsFolder() { return Paths::ResourcesDir() + "fonts/"; }

std::unique_ptr<tStaffTruetype> CreateRenderer(int style, const std::string& fontsFolder)
{
    if (style == 1)
        return std::make_unique<tClassicTruetype>(fontsFolder);
    if (style == 2)
        return std::make_unique<tJazzTruetype>(fontsFolder);
    // A style other than 1 or 2 has no renderer, so the caller must expect nullptr.
    return nullptr;
}

}  // namespace Truetype

tStaffTruetypeBase::tStaffTruetypeBase(const std::string& fontsFolder) {}

// A null canvas detaches the renderer; drawing then does nothing and the glyph widths read 0.
void tStaffTruetypeBase::SetCanvas(ICanvas* canvas)
{
    Canvas = canvas;
    if (!Canvas)
        return;
    // A missing file leaves the name unknown to the canvas, which then draws
    // no music glyphs rather than letters of another font.
    (void)Canvas->RegisterFontFile(MusicFontName, MusicFontFile);
    if (!TextFontFile.empty())
        (void)Canvas->RegisterFontFile(TextFontName, TextFontFile);
    UseMusicFont();
}

void tStaffTruetypeBase::SetFontSizePercent(int percent)
{
    // Adding half the divisor rounds to the nearest whole size: 100 percent at StaffScale 10 gives
    // 1199000 / 30000 = 39.
    if (Canvas)
        Canvas->SetFontSize((percent * StaffScale * 1184 + 15000) / 30000);
}

void tStaffTruetypeBase::UseMusicFont()
{
    if (!Canvas)
        return;
    Canvas->SetFontName(MusicFontName);
    Canvas->SetFontStyle(0);
    SetFontSizePercent(100);
}

void tStaffTruetypeBase::UseTextFont(tCanvasColour colour, int size)
{
    if (!Canvas)
        return;
    // There is one slot for the brush style, so calls must be paired with RestoreFont and not
    // nested: a second call would save Clear over the style to restore.
    SavedBrushStyle = Canvas->BrushStyle();
    Canvas->SetBrushStyle(tBrushStyle::Clear);
    Canvas->SetFontColour(colour);
    Canvas->SetFontName(TextFontName);
    Canvas->SetFontHeight(RoundHalfEven(Scale(size) * (Jazz ? 1.1 : 0.7)));
}

void tStaffTruetypeBase::RestoreFont()
{
    if (!Canvas)
        return;
    Canvas->SetFontName(MusicFontName);
    Canvas->SetBrushStyle(SavedBrushStyle);
}

// The first "{b}" in the text is shown as a flat sign: a space keeps its place and the glyph is
// drawn into the gap; later ones stay as written.
void tStaffTruetypeBase::DrawText(int x, int y, const std::string& text, tCanvasColour colour, int size)
{
    if (!Canvas)
        return;
    if (size <= 0)
        size = 180;
    UseTextFont(colour, size);
    std::string shown = text;
    const auto flatAt = shown.find("{b}");
    int flatX = 0;
    if (flatAt != std::string::npos) {
        shown.replace(flatAt, 3, " ");
        // The width has to be taken while the text font is still selected.
        flatX = x + Canvas->TextWidth(shown.substr(0, flatAt)) + Scale(30);
    }
    Canvas->TextOut(x, y, shown);
    RestoreFont();
    // The flat is a music glyph, so it waits for RestoreFont. Its size is a percentage: text size
    // 180 gives 60 percent.
    if (flatAt != std::string::npos)
        DrawAccidental(flatX, y + Scale(120 + 40 * J()), 0, atFlat, size / 3, false);
}

tClassicTruetype::tClassicTruetype(const std::string& fontsFolder) : tStaffTruetype(fontsFolder)
{
    Jazz = false;
    MusicFontName = Truetype::kClassicFontName;
    MusicFontFile = fontsFolder + Truetype::kClassicFontFile;
}

tJazzTruetype::tJazzTruetype(const std::string& fontsFolder) : tStaffTruetype(fontsFolder)
{
    Jazz = true;
    MusicFontName = Truetype::kJazzFontName;
    MusicFontFile = fontsFolder + Truetype::kJazzFontFile;
}

// --- measuring ---------------------------------------------------------------

std::string tStaffTruetype::AccidentalGlyph(int code)
{
    switch (code) {
    case atDoubleSharp: return Truetype::GlyphToUTF8(Truetype::kDoubleSharp);
    case atSharp: return Truetype::GlyphToUTF8(Truetype::kSharp);
    case atFlat: return Truetype::GlyphToUTF8(Truetype::kFlat);
    case atDoubleFlat: return Truetype::GlyphToUTF8(Truetype::kDoubleFlat);
    case atNatural: return Truetype::GlyphToUTF8(Truetype::kNatural);
    default: return {};
    }
}

std::string tStaffTruetype::ClefGlyph(int clef)
{
    std::uint8_t code = 0;
    int percent = 101;
    switch (clef) {
    case 0: case 6: code = Truetype::kGClef; break;
    case 1: code = Truetype::kFClef; percent = 105; break;
    case 2: code = Truetype::kCClef; break;
    case 3: case 4: code = Jazz ? Truetype::kRhythmClefJazz : Truetype::kRhythmClefClassic; break;
    default: return {};
    }
    // The size stays set on return, so that the caller measures or draws the clef at the size
    // chosen for it.
    SetFontSizePercent(percent);
    return Truetype::GlyphToUTF8(code);
}

int tStaffTruetype::ClefGlyphWidth(int clef)
{
    const std::string glyph = ClefGlyph(clef);
    return Canvas && !glyph.empty() ? Canvas->TextWidth(glyph) : 0;
}

int tStaffTruetype::NoteValueGlyphWidth(int noteValue, int headKind, bool isRest)
{
    if (!Canvas)
        return 0;
    std::uint8_t code = 0;
    if (isRest) {
        code = Truetype::kRestGlyphs[(noteValue >= 1 && noteValue <= 6) ? noteValue : 6];
    } else if (noteValue == 5) {
        code = Truetype::kHalfHead;
    } else if (noteValue == 6 || noteValue == 0) {
        code = Truetype::kWholeHead;
    } else {
        static constexpr std::uint8_t kHeads[6] = {Truetype::kFilledHead, Truetype::kFilledHead,
                                                    Truetype::kHeadKind2, Truetype::kHeadKind3,
                                                    Truetype::kHeadKind4, Truetype::kHeadKind5};
        code = kHeads[(headKind >= 1 && headKind <= 5) ? headKind : 1];
    }
    // The head or rest is measured at 100 percent and the caller's font size is put back, unlike
    // in ClefGlyphWidth.
    const int saved = Canvas->FontSize();
    SetFontSizePercent(100);
    const int width = Canvas->TextWidth(Truetype::GlyphToUTF8(code));
    Canvas->SetFontSize(saved);
    return width;
}

int tStaffTruetype::NumberWidth(int n)
{
    if (!Canvas)
        return 0;
    const int saved = Canvas->FontSize();
    // DrawTimeSignature uses the same 97 percent, so the width matches the digits as drawn.
    SetFontSizePercent(97);
    const int width = Canvas->TextWidth(Truetype::GlyphsToUTF8(std::to_string(n)));
    Canvas->SetFontSize(saved);
    return width;
}

tNotePoint tStaffTruetype::StemAnchor(int noteValue, bool stemUp) const
{
    const int j = J();
    // The result is unscaled. In the classic style, value 4 with its stem up gives (-76 + 15, 10 -
    // 10) = (-61, 0).
    tNotePoint p = stemUp ? tNotePoint{-76 + 17 * j, 10} : tNotePoint{Jazz ? 46 : 48, -10};
    switch (noteValue) {
    case 0:
        if (!Jazz)
            p.x += 10;
        else if (!stemUp)
            p.x -= 10;
        break;
    case 1: case 2:
        if (!Jazz)
            p.x += 7;
        else
            p.x += stemUp ? 10 : -10;
        break;
    case 3:
        if (stemUp) { p.x -= 53; p.y += 38; } else { p.x += 30; p.y -= 44; }
        break;
    case 4: case 5:
        if (stemUp) { p.x += 15; p.y -= 10; } else { p.x -= 11; p.y += 10; }
        break;
    default: break;
    }
    return p;
}

tNotePoint tStaffTruetype::ScaledStemAnchor(int noteValue, bool stemUp) const
{
    const tNotePoint p = StemAnchor(noteValue, stemUp);
    return {Scale(p.x), Scale(p.y)};
}

int tStaffTruetype::AccidentalWidth(int code, int column)
{
    int width = 0;
    switch (code) {
    case atDoubleSharp: width = 135; break;
    case atSharp: width = 127; break;
    case atFlat: width = 137; break;
    case atDoubleFlat: width = 130; break;
    case atNatural: width = 119; break;
    default: break;
    }
    // Each column adds 100, which DrawNote turns into a left shift: a sharp in column 2 gives 127
    // + 200 = 327.
    return width + 100 * column;
}

int tStaffTruetype::StemLength(int noteValue, bool stemUp) const
{
    if (noteValue == 0 || noteValue == 6)
        return 0;
    int extension = 0;
    if (stemUp)
        extension = noteValue == 1 ? 1 + J() : 0;
    else
        extension = noteValue == 1 ? 3 : (noteValue == 2 ? 1 : 0);
    // Up is negative, as y grows downwards. Value 1 in the classic style gives -400 up and 500
    // down.
    return (350 + 50 * extension) * (stemUp ? -1 : 1);
}

// The result is in pixels, so callers subtract it without Scale.
int tStaffTruetype::HeadRise(int noteValue) const
{
    // The exceptions keep heads on their lines where the rounded size of the
    // font would move them by a pixel.
    const int s = StaffScale;
    if (!Jazz) {
        switch (s) {
        case 7: return 33;
        case 11: return 50;
        case 12: return 55;
        case 14: return 64;
        case 17: return 78;
        default: return Scale(463);
        }
    }
    if (noteValue == 5) {
        switch (s) {
        case 5: return 25;
        case 7: return 33;
        case 9: return 43;
        case 10: return 48;
        case 12: return 58;
        case 14: return 68;
        case 15: return 72;
        default: return Scale(490);
        }
    }
    if (noteValue == 6) {
        switch (s) {
        case 5: return 26;
        case 6: return 32;
        case 8: return 42;
        case 11: return 58;
        case 15: return 78;
        default: return Scale(515);
        }
    }
    if (s == 5)
        return 26;
    if (s == 6)
        return 30;
    return Scale(512);
}

// --- drawing -----------------------------------------------------------------

void tStaffTruetype::Glyph(int x, int y, std::uint8_t code)
{
    // Canvas must be set, and the selected font and size apply; callers see to both.
    Canvas->TextOut(x, y, Truetype::GlyphToUTF8(code));
}

// stemMode 0 draws the stem up, 2 draws none and other values draw it down. Whole notes leave
// before any stem, half notes take a bare stem, and the rest go through DrawFlags.
void tStaffTruetype::DrawNoteHead(int x, int y, tNotePoint stemPoint, int stemMode, int headKind,
                                  int noteValue)
{
    if (!Canvas)
        return;
    const int j = J();
    Canvas->SetBrushStyle(tBrushStyle::Clear);
    SetFontSizePercent(100);
    if (noteValue == 5) {
        if (Jazz)
            SetFontSizePercent(85);
        Glyph(x - Scale(64 - 6 * j), y - HeadRise(5), Truetype::kHalfHead);
        SetFontSizePercent(100);
        if (stemMode != 2)
            DrawStem(stemPoint, noteValue, stemMode == 0);
        return;
    }
    if (noteValue == 6) {
        if (Jazz)
            SetFontSizePercent(91);
        Glyph(x - Scale(58), y - HeadRise(6), Truetype::kWholeHead);
        SetFontSizePercent(100);
        return;
    }
    switch (headKind) {
    case 1:
        if (Jazz)
            SetFontSizePercent(90);
        Glyph(x - Scale(64 - 12 * j), y - HeadRise(noteValue), Truetype::kFilledHead);
        SetFontSizePercent(100);
        break;
    case 2: Glyph(x - Scale(52 + 10 * j), y - Scale(572), Truetype::kHeadKind2); break;
    case 3: Glyph(x - Scale(99), y - Scale(575), Truetype::kHeadKind3); break;
    case 4: Glyph(x - Scale(52), y - Scale(575), Truetype::kHeadKind4); break;
    case 5: Glyph(x - Scale(52), y - Scale(575), Truetype::kHeadKind5); break;
    default: break;
    }
    // DrawFlags draws the stem as well, so a value without flags still gets one here.
    if (stemMode != 2)
        DrawFlags(stemPoint, noteValue, stemMode == 0);
}

void tStaffTruetype::DrawStem(tNotePoint point, int noteValue, bool up)
{
    if (!Canvas)
        return;
    const tCanvasColour savedColour = Canvas->PenColour();
    const int savedWidth = Canvas->PenWidth();
    // Adding 1 keeps the stem visible on small staves: StaffScale 10 gives width 1 in the classic
    // style and 2 in the jazz one.
    Canvas->SetPenWidth(StaffScale / (12 - 2 * J()) + 1);
    Canvas->SetPenColour(Canvas->FontColour());
    Canvas->Line(point.x, point.y, point.x, point.y + Scale(StemLength(noteValue, up)));
    Canvas->SetPenColour(savedColour);
    Canvas->SetPenWidth(savedWidth);
}

void tStaffTruetype::DrawVerticalLine(tNotePoint point, int y2)
{
    if (!Canvas)
        return;
    const int savedWidth = Canvas->PenWidth();
    Canvas->SetPenWidth(StaffScale / (12 - 2 * J()) + 1);
    Canvas->SetPenColour(Canvas->FontColour());
    Canvas->Line(point.x, point.y, point.x, y2);
    Canvas->SetPenWidth(savedWidth);
}

void tStaffTruetype::DrawFlags(tNotePoint point, int noteValue, bool up)
{
    if (!Canvas)
        return;
    const int j = J();
    SetFontSizePercent(100);
    auto flag = [&](std::uint8_t code, int offset) { Glyph(point.x, point.y - Scale(offset), code); };
    if (up) {
        // Value 3 has one flag and value 2 a double glyph; value 1 combines both glyphs for three
        // flags, and value 4 gets only the stem.
        switch (noteValue) {
        case 1:
            flag(Truetype::kDoubleFlagUp, 747 + 152 * j);
            flag(Truetype::kFlagUp, 547 + 189 * j);
            break;
        case 2: flag(Truetype::kDoubleFlagUp, 692 + 100 * j); break;
        case 3: flag(Truetype::kFlagUp, 672 + 120 * j); break;
        default: break;
        }
    } else {
        switch (noteValue) {
        case 1:
            flag(Truetype::kDoubleFlagDown, 75 + 120 * j);
            flag(Truetype::kFlagDown, 205 + 160 * j);
            break;
        case 2: flag(Truetype::kDoubleFlagDown, 175 + 125 * j); break;
        case 3: flag(Truetype::kFlagDown, 215 + 130 * j); break;
        default: break;
        }
    }
    DrawStem(point, noteValue, up);
}

void tStaffTruetype::DrawDot(int x, int y, int dx, int dy)
{
    if (!Canvas)
        return;
    SetFontSizePercent(100);
    // A larger dx moves the dot right and a larger dy moves it down.
    Glyph(x - Scale(24 - dx), y - Scale(462 - dy + 113 * J()), Truetype::kDot);
}

void tStaffTruetype::DrawTimeSignature(int x, int y, int numerator, int denominator)
{
    if (!Canvas)
        return;
    const int j = J();
    SetFontSizePercent(97);
    const std::string top = Truetype::GlyphsToUTF8(std::to_string(numerator));
    // The numerator is centred on x + Scale(70) while the denominator starts at x, so a wide
    // numerator can begin left of x: with Scale(70) at 7 and a width of 20 it starts at x - 3.
    const int start = x + Scale(70) - Canvas->TextWidth(top) / 2;
    Canvas->TextOut(start, y - Scale(550 + 143 * j), top);
    Canvas->TextOut(x, y - Scale(350 + 85 * j), Truetype::GlyphsToUTF8(std::to_string(denominator)));
}

void tStaffTruetype::DrawRestGlyph(int x, int y, int noteValue)
{
    if (!Canvas)
        return;
    struct Offsets { int dx, dy, jdx, jdy; };
    // dx and dy serve both styles and the j pair is added for jazz, so value 1 uses (75, 473) or
    // (45, 583). Row 0 is not read.
    static constexpr Offsets kOffsets[7] = {
        {0, 0, 0, 0}, {75, 473, -30, 110}, {60, 474, -17, 90}, {50, 470, -7, 102},
        {40, 454, 27, 110}, {55, 461, 0, 108}, {55, 461, 0, 116}};
    if (noteValue == 0)
        noteValue = 6;   // value 0 reads as whole
    if (noteValue < 1 || noteValue > 6)
        return;
    const int j = J();
    const Offsets& o = kOffsets[noteValue];
    SetFontSizePercent(100);
    Glyph(x - Scale(o.dx + o.jdx * j), y - Scale(o.dy + o.jdy * j), Truetype::kRestGlyphs[noteValue]);
}

void tStaffTruetype::DrawRest(int x, int y, int noteValue, bool dotted)
{
    DrawRestGlyph(x, y, noteValue);
    if (!dotted)
        return;
    static constexpr int kClassicDot[7] = {120, 107, 115, 107, 100, 115, 120};
    static constexpr int kJazzDot[7] = {175, 93, 93, 93, 159, 159, 175};
    // Entry 0 equals entry 6, which matches DrawRestGlyph showing value 0 as a whole rest.
    const int v = (noteValue >= 1 && noteValue <= 6) ? noteValue : 0;
    DrawDot(x, y, Jazz ? kJazzDot[v] : kClassicDot[v], -50);
}

void tStaffTruetype::DrawAccidental(int x, int y, int shift, int code, int sizePercent,
                                    bool withNatural)
{
    const std::string glyph = AccidentalGlyph(code);
    if (!Canvas || glyph.empty())
        return;
    const int j = J();
    int dx = 0;
    int dy = 455 + 120 * j;
    switch (code) {
    case atDoubleSharp: dx = 49 + 18 * j; break;
    case atSharp: dx = 48 + 3 * j; dy = 465 + 110 * j; break;
    case atFlat: dx = 25; break;
    case atDoubleFlat: dx = 111; break;
    default: dx = 32; break;   // natural
    }
    // A positive shift moves the accidental right. It is applied before the scaling below, so it
    // shrinks with the glyph.
    dx -= shift;
    // Offsets follow the glyph size: an unshifted classic sharp at 70 percent goes from (48, 465)
    // to (33, 325), fractions dropped.
    if (sizePercent != 100) {
        dx = sizePercent * dx / 100;
        dy = sizePercent * dy / 100;
    }
    const int ox = x - Scale(dx);
    const int oy = y - Scale(dy);
    SetFontSizePercent(sizePercent);
    Canvas->SetBrushStyle(tBrushStyle::Clear);
    if (withNatural)
        Glyph(ox - Scale(AccidentalWidth(atNatural, 0)), oy, Truetype::kNatural);
    Canvas->TextOut(ox, oy, glyph);
}

void tStaffTruetype::DrawClef(int x, int y, int clef)
{
    if (!Canvas)
        return;
    const int j = J();
    int dy = 0;
    switch (clef) {
    case 0: case 6: dy = 460 + 100 * j; break;
    case 1: dy = 480 + 120 * j; break;
    case 2: dy = 470 + 110 * j; break;
    case 3: case 4: dy = Jazz ? 570 : 460; break;
    default: return;
    }
    // ClefGlyph also sets the font size, and as an argument it runs before TextOut.
    Canvas->TextOut(x, y - Scale(dy), ClefGlyph(clef));
    // Clef 6 shares the glyph of clef 0 and is told apart by the 8 in the text font.
    if (clef == 6)
        DrawText(x + Scale(110 - 40 * j), y + Scale(270 - 70 * j), "8", 0, 150);
}

void tStaffTruetype::DrawSmallDigit(int x, int y, int n)
{
    if (!Canvas)
        return;
    const int j = J();
    SetFontSizePercent(100);
    Glyph(x - Scale(43 - 17 * j), y - Scale(481 + 95 * j), Truetype::kSmallDigits[PosMod(n, 10)]);
}

void tStaffTruetype::DrawNote(tCXNoteEx& note, int stemMode, int dotRaise, int accidentalColumn)
{
    if (!Canvas)
        return;
    const int bx = note.BasePoint.x;
    const int by = note.BasePoint.y;
    int value = note.NoteValue;
    // A beamed note gets a filled head whatever its value, with no stem or flags from here.
    if (note.BeamGroup != 0) {
        value = 4;        // the beam supplies the stem
        stemMode = 2;
    } else if (value == 0 || value == 7) {
        value = 6;
    }
    DrawNoteHead(bx, by, note.GetDrawPosition(), stemMode, 1, value);
    const tCXAccidental& shown = note.GetDisplayAccidental();
    // The negated width becomes a left shift: a classic sharp in column 0 sits 48 + 127 = 175 left
    // of the base point.
    if (shown.GetType() != atNoAccidental)
        DrawAccidental(bx, by, -AccidentalWidth(shown.GetType(), accidentalColumn), shown.GetType(),
                       100, shown.GetDisplayStyle() != 0);
    // The dot stands farther out beside a classic whole note; each dotRaise step lifts it by half
    // a staff space.
    if (note.Modifier == 1)
        DrawDot(bx, by, (!Jazz && value == 6) ? 144 : 110, -50 * dotRaise);
}

// --- chord symbols -----------------------------------------------------------

int tStaffTruetype::TextPart(int x, int y, const std::string& text, int size)
{
    // Measuring comes before RestoreFont, because the width must be that of the text font.
    UseTextFont(0, size);
    Canvas->TextOut(x, y, text);
    const int width = Canvas->TextWidth(text);
    RestoreFont();
    return width;
}

// Returns the x for the next part: 20 further without an accidental, 30 + 40 = 70 with one, before
// scaling.
int tStaffTruetype::DrawChordAccidental(int x, int y, const tCXAccidental& accidental)
{
    if (accidental.GetType() == atNoAccidental)
        return x + Scale(20);
    x += Scale(30);
    DrawAccidental(x, y + Scale(120), 0, accidental.GetType(), 70, false);
    return x + Scale(40);
}

int tStaffTruetype::DrawQualityMark(int x, int y, int quality)
{
    if (HasMinorMark(quality)) {
        if (Jazz) {
            SetFontSizePercent(50);
            Glyph(x, y - Scale(100), Truetype::kChordMinus);
            return x + Scale(90);
        }
        // The comma keeps the mark apart from the extension: cqMiMaj7 reads "m,maj7".
        return x + Scale(10) + TextPart(x, y, quality == cqMiMaj7 ? "m," : "m", 210);
    }
    if (quality == cqPlus) {
        if (Jazz) {
            SetFontSizePercent(50);
            Glyph(x, y - Scale(100), Truetype::kChordPlus);
            return x + Scale(60);
        }
        DrawText(x, y, "aug", 0, 210);
        return x + Scale(300);
    }
    return x;
}

// "(5)" or "(9)" with a flat or sharp drawn into the gap after the bracket.
int tStaffTruetype::DrawAlteration(int x, int y, int quality)
{
    const bool flatFive = quality == cqMb5 || quality == cq7b5 || quality == cqMi7b5;
    const bool fifth = flatFive || quality == cq7s5;
    const bool ninth = quality == cq7b9 || quality == cq7s9;
    if (!fifth && !ninth)
        return x;
    const int j = J();
    const int flat = (flatFive || quality == cq7b9) ? 1 : 0;
    const int notJazz = 1 - j;
    TextPart(x, y, std::string("( ") + (Jazz ? "" : " ") + (fifth ? "5)" : "9)"), 210);
    // Before scaling, the classic style lowers a flat by 110 and a sharp by 90; jazz uses 180 and
    // 140.
    const int ay = y + Scale(90 + 40 * flat + 50 * j - 20 * (flat * notJazz));
    DrawAccidental(x, ay, 155 - 40 * j - 25 * flat, flat ? atFlat : atSharp, flat ? 75 : 70, false);
    // The advance is 360 in the classic style and 230 in jazz, as the classic bracket holds one
    // more space.
    return x + Scale(80 + 30 * notJazz) + Scale(150 + 100 * notJazz);
}

void tStaffTruetype::DrawChordSymbol(tCXNoteEx& note, int y)
{
    const tCXLabelNote* label = note.GetLabel();
    const int quality = note.GetChordQuality();
    // A label with text of its own takes the place of the chord symbol.
    if (!Canvas || quality == cqNone || (label && !label->Text.empty()))
        return;
    const int j = J();
    int x = note.BasePoint.x;

    const tCXAccidental rootAccidental = note.GetRootAccidental();
    x += TextPart(x, y, ChordLetter(note.GetChordRootPitch(), rootAccidental.GetOffset()), 260);
    x = DrawChordAccidental(x, y, rootAccidental);

    x = DrawQualityMark(x, y, quality);
    // This range relies on the enum's order: every quality with an extension must lie between
    // cqSus2 and cq9. The gap is added after the text, not before it.
    if (quality >= cqSus2 && quality <= cq9)
        x += Scale(20 + 20 * j) + TextPart(x, y, ChordExtension(quality), 210);
    x = DrawAlteration(x, y, quality);

    // With a separate chord root, the note's own pitch is the bass and follows a slash.
    if (note.HasChordRoot()) {
        const tCXAccidental& bass = note.SpellingAccidental();
        x += TextPart(x, y, "/" + ChordLetter(note.GetPitch(), bass.GetOffset()), 250);
        x = DrawChordAccidental(x, y, bass);
    }
}
