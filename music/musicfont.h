#pragma once

// Music-font drawing: the renderers that know the music fonts, their glyph
// codes and the offsets that put each glyph in its place on the staff. All
// offsets are hundredths of a staff space; x and y arguments are pixels.
// Main thread only (painting).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "music/canvas.h"
#include "music/notes.h"

namespace Truetype {

// Glyph codes; the glyph of code c is the character U+F000 + c.
constexpr std::uint8_t kDot = 0x2E;
constexpr std::uint8_t kGClef = 0x26;
constexpr std::uint8_t kFClef = 0x3F;
constexpr std::uint8_t kCClef = 0x42;
constexpr std::uint8_t kRhythmClefClassic = 0x2F;
constexpr std::uint8_t kRhythmClefJazz = 0xD6;
constexpr std::uint8_t kDoubleSharp = 0xDC;
constexpr std::uint8_t kSharp = 0x23;
constexpr std::uint8_t kFlat = 0x62;
constexpr std::uint8_t kDoubleFlat = 0xBA;
constexpr std::uint8_t kNatural = 0x6E;
constexpr std::uint8_t kFilledHead = 0xCF;
constexpr std::uint8_t kHalfHead = 0xFA;
constexpr std::uint8_t kWholeHead = 0x77;
constexpr std::uint8_t kHeadKind2 = 0xC0;
constexpr std::uint8_t kHeadKind3 = 0xF3;
constexpr std::uint8_t kHeadKind4 = 0xE1;
constexpr std::uint8_t kHeadKind5 = 0xE2;
constexpr std::uint8_t kFlagUp = 0x4B;
constexpr std::uint8_t kDoubleFlagUp = 0x72;
constexpr std::uint8_t kFlagDown = 0x4A;
constexpr std::uint8_t kDoubleFlagDown = 0x52;
constexpr std::uint8_t kChordMinus = 0x2D;
constexpr std::uint8_t kChordPlus = 0x2B;
// Rests by note value 1 (32nd) .. 6 (whole); index 0 unused.
constexpr std::uint8_t kRestGlyphs[7] = {0, 0xA8, 0xC5, 0xE4, 0xCE, 0xEE, 0xB7};
constexpr std::uint8_t kSmallDigits[10] = {0xBC, 0xC1, 0xAA, 0xA3, 0xA2, 0xB0, 0xA4, 0xA6, 0xA5, 0xBB};

// The character U+F000 + code as UTF-8.
std::string GlyphToUTF8(std::uint8_t code);
// Each byte of codes as its glyph character; a number is drawn by passing
// its decimal text.
std::string GlyphsToUTF8(std::string_view codes);

// The folder of the program's fonts: the resources folder's "fonts/".
std::string DefaultFontsFolder();

// File and family names of the fonts the build derives.
inline constexpr const char* kClassicFontName = "Cantorix Music";
inline constexpr const char* kClassicFontFile = "CantorixMusic.otf";
inline constexpr const char* kJazzFontName = "Cantorix Music Jazz";
inline constexpr const char* kJazzFontFile = "CantorixJazz.otf";
inline constexpr const char* kTextFontName = "DejaVu Sans";

}  // namespace Truetype

class tStaffTruetypeBase {
public:
    explicit tStaffTruetypeBase(const std::string& fontsFolder);
    virtual ~tStaffTruetypeBase() = default;

    virtual void DrawNoteHead(int x, int y, tNotePoint stemPoint, int stemMode, int headKind,
                              int noteValue) = 0;
    virtual void DrawDot(int x, int y, int dx, int dy) = 0;
    virtual void DrawTimeSignature(int x, int y, int numerator, int denominator) = 0;
    virtual void DrawRestGlyph(int x, int y, int noteValue) = 0;
    virtual void DrawAccidental(int x, int y, int shift, int code, int sizePercent,
                                bool withNatural) = 0;
    virtual void DrawClef(int x, int y, int clef) = 0;
    virtual void DrawSmallDigit(int x, int y, int n) = 0;
    // accidentalColumn: the column the layout gave the note's accidental
    // within its chord (0 next to the head).
    virtual void DrawNote(tCXNoteEx& note, int stemMode, int dotRaise, int accidentalColumn = 0) = 0;
    virtual void DrawRest(int x, int y, int noteValue, bool dotted) = 0;

    // Sets the surface to draw on (not owned) and makes the music font known to it.
    void SetCanvas(ICanvas* canvas);
    ICanvas* GetCanvas() const { return Canvas; }

    // Hundredths of a staff space to pixels, rounded.
    int Scale(int v) const { return (v * StaffScale + 50) / 100; }
    void SetFontSizePercent(int percent);
    void UseMusicFont();
    void UseTextFont(tCanvasColour colour, int size);
    void RestoreFont();
    // Writes text at (x, y) in the text font; size in hundredths of a space,
    // 0 or less for 180. The first "{b}" becomes a space with a flat in it.
    void DrawText(int x, int y, const std::string& text, tCanvasColour colour, int size);

    std::int32_t StaffScale = 10;    // pixels per staff space; set by the staff
    ICanvas* Canvas = nullptr;
    std::string MusicFontName;
    std::string MusicFontFile;
    std::string TextFontName = Truetype::kTextFontName;
    std::string TextFontFile;        // empty: a system font
    tBrushStyle SavedBrushStyle = tBrushStyle::Solid;
    bool Jazz = false;               // the handwritten look

protected:
    int J() const { return Jazz ? 1 : 0; }
};

class tStaffTruetype : public tStaffTruetypeBase {
public:
    using tStaffTruetypeBase::tStaffTruetypeBase;

    void DrawNoteHead(int x, int y, tNotePoint stemPoint, int stemMode, int headKind,
                      int noteValue) override;
    void DrawDot(int x, int y, int dx, int dy) override;
    void DrawTimeSignature(int x, int y, int numerator, int denominator) override;
    void DrawRestGlyph(int x, int y, int noteValue) override;
    void DrawAccidental(int x, int y, int shift, int code, int sizePercent,
                        bool withNatural) override;
    void DrawClef(int x, int y, int clef) override;
    void DrawSmallDigit(int x, int y, int n) override;
    void DrawNote(tCXNoteEx& note, int stemMode, int dotRaise, int accidentalColumn = 0) override;
    void DrawRest(int x, int y, int noteValue, bool dotted) override;
    // The chord symbol above a note whose quality is set and that has no text label.
    void DrawChordSymbol(tCXNoteEx& note, int y);

    void DrawStem(tNotePoint point, int noteValue, bool up);
    void DrawVerticalLine(tNotePoint point, int y2);
    void DrawFlags(tNotePoint point, int noteValue, bool up);

    // Measuring.
    static std::string AccidentalGlyph(int code);     // empty for codes without a glyph
    std::string ClefGlyph(int clef);                  // also sets the clef's font size
    int ClefGlyphWidth(int clef);
    int NoteValueGlyphWidth(int noteValue, int headKind, bool isRest);
    int NumberWidth(int n);
    tNotePoint StemAnchor(int noteValue, bool stemUp) const;
    tNotePoint ScaledStemAnchor(int noteValue, bool stemUp) const;
    static int AccidentalWidth(int code, int column);
    int StemLength(int noteValue, bool stemUp) const;
    // Vertical offset of a head glyph in pixels.
    int HeadRise(int noteValue) const;

private:
    void Glyph(int x, int y, std::uint8_t code);
    // Writes text in the text font and returns its width.
    int TextPart(int x, int y, const std::string& text, int size);
    // Chord-symbol parts; each returns the x after it.
    int DrawChordAccidental(int x, int y, const tCXAccidental& accidental);
    int DrawQualityMark(int x, int y, int quality);
    int DrawAlteration(int x, int y, int quality);
};

// The engraved look.
class tClassicTruetype : public tStaffTruetype {
public:
    explicit tClassicTruetype(const std::string& fontsFolder);
};

// The handwritten look. Until a handwritten font exists it uses the same
// Emmentaler glyphs, calibrated for its offsets, and DejaVu Sans for texts.
class tJazzTruetype : public tStaffTruetype {
public:
    explicit tJazzTruetype(const std::string& fontsFolder);
};

namespace Truetype {
// The renderer of a notation style: 1 classic, 2 jazz; nullptr for others.
// It has the music font selected once a canvas is set.
std::unique_ptr<tStaffTruetype> CreateRenderer(int style, const std::string& fontsFolder);
}  // namespace Truetype
