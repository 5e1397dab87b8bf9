#pragma once

// The on-screen fretboard's rules: the nut and frets by the equal-tempered
// fret rule, one strip per string of the current string instrument, the fret
// count that the first fret's width limits choose, pointer positions to
// tones, the octave shift that fits the exercise's range, and what each
// painting step draws (string assignment of the answer notes, mark places,
// open-string icons, degree labels). The widget in instruments/ui/guitar.h
// paints from these answers. Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "instruments/framedinstrument.h"
#include "music/profiles.h"

class tCXStaffVoice;

using tCXGuitarOptions = std::uint8_t;   // bit per tCXGuitarOption

constexpr int kGuitarMinFrets = 12;
constexpr int kGuitarMaxFrets = 24;

// The strings top to bottom: entry 0 is the profile's last (highest) string.
class tGuitarStringList : public tRectList {
public:
    explicit tGuitarStringList(const tCXStringProfile& profile);
};

// Painting step 8: one answer mark.
struct tGuitarMark {
    tRect Rect;
    std::uint8_t IconKind = 0;
    std::string Name;
    tColor NameColor = 0;
    bool Italic = false;   // the note still has no string
};
struct tGuitarMarks {
    std::vector<tGuitarMark> Marks;
    std::vector<tRect> OpenStringIcons;   // strings without a mark
};

struct tGuitarDegreeLabel {
    std::string Text;
    tPoint At;   // top-left of the text
};

// Painting step 9: the held drag tone.
struct tGuitarDragMark {
    tRect StringStrip;   // empty unless the hover covers the whole string
    tRect Rect;          // empty when the tone has no position
    std::string Name;    // empty for a rest
};

class tCXGuitarControl : public tCXLimitedInstrument {
public:
    tCXGuitarControl();
    ~tCXGuitarControl() override;

    tInstrumentKind InstrumentKind() const override { return tInstrumentKind::Guitar; }

    // The frames when they are guitar images, else nullptr (kept in step with Frames).
    IGuitarImages* GuitarImages() const { return dynamic_cast<IGuitarImages*>(Frames()); }

    int FretCount() const { return m_fretCount; }
    // Clamped to 12..24.
    void SetFretCount(int value);
    int FretRightSpace() const { return m_fretRightSpace; }
    void SetFretRightSpace(int value);
    // Limits of the first fret's width; 0 or less switches one off.
    int FretWidthMaximum() const { return m_fretWidthMaximum; }
    void SetFretWidthMaximum(int value);
    int FretWidthMinimum() const { return m_fretWidthMinimum; }
    void SetFretWidthMinimum(int value);
    int NutLeft() const { return m_nutLeft; }
    void SetNutLeft(int value);
    int StringHeight() const { return m_stringHeight; }
    void SetStringHeight(int value);
    int StringTuningIndent() const { return m_stringTuningIndent; }
    void SetStringTuningIndent(int value);
    // String count x StringHeight; writing divides by the string count.
    int FretBoardHeight() const;
    void SetFretBoardHeight(int value);

    // The four flags of the string profile.
    tCXGuitarOptions Options() const;
    void SetOptions(tCXGuitarOptions value);
    bool HasOption(tCXGuitarOption option) const { return (Options() >> option) & 1; }

    const tCXCustomStringProfile& StringProfile() const { return m_profile; }
    // Drops the tone, copies the profile, rebuilds strings and dots.
    void SetStringProfile(const tCXStringProfile& profile);
    // Dots in fret column 1..23; 0 elsewhere.
    int InlayCount(int fret) const;

    // Entry 0 the nut area, entry i the column between wires i - 1 and i.
    const tRectList& Frets() const { return m_frets; }
    const tGuitarStringList& Strings() const { return *m_strings; }
    int StringCount() const { return m_strings->Count(); }
    int HoverFret() const { return m_hoverFret; }
    int HoverString() const { return m_hoverString; }
    // Semitones, a multiple of 12: positive makes every position sound lower.
    int Transpose() const { return m_transpose; }

    int GetLowestPitch() const override;
    int GetHighestPitch() const override;
    // Written pitch of a position; -1 for a string outside the strings.
    virtual int PitchAtPosition(int string, int fret) const;
    // The first string from startString that holds pitch (written when convert).
    virtual bool FindPosition(int pitch, int& string, int& fret, int startString, bool convert) const;
    // The note's own string when it holds the note, else FindPosition.
    virtual bool FindNotePosition(const tCXNoteEx* note, int& string, int& fret, int startString) const;
    // Fret column meets string strip; all zero for an index outside.
    tRect PositionRect(int fret, int string) const;

    void InvalidatePosition(int fret, int string);
    void InvalidateNotePosition(const tCXNoteEx* note);
    void InvalidateDragTone() override;

    void HandleMessage(tCXInstrumentManagerBase& manager, std::uint8_t code, tImObject object) override;
    // A note sent carries the hovered string.
    void SendMessage(std::uint8_t code, tImObject object) override;
    // From the drag-tone manager's range, on message 35.
    void UpdateTranspose();

    void LayoutChanged() override;
    void MouseMove(int x, int y) override;
    void MouseLeave() override;

    // Painting.
    // The rectangle of a mark at a position: the third next to the wire, or
    // centred on it for bowed instruments; shift moves it off the wire.
    tRect MarkRect(int string, int fret, int shift) const;
    // The manager's list is an edit list showing scale degrees.
    bool DegreeMode() const;
    // The first voice of the manager's list is not grouped into chords.
    bool UsesMelodyFingering() const;
    // Empty in degree mode; the open pitch in decimal without a key.
    std::string OpenStringLabel(int string) const;
    // Nothing unless Transpose is set.
    std::string ShiftText() const;
    // Where the turned shift text starts (it reads upward from there).
    tPoint ShiftTextOrigin(int textWidth) const;
    // measure gives a text's width and height in the degree font.
    std::vector<tGuitarDegreeLabel> DegreeLabels(const std::function<tPoint(const std::string&)>& measure) const;
    // Gives the notes of voice without a string the string they are drawn on.
    void AssignStrings(tCXStaffVoice& voice) const;
    // Assigns strings of the current voice, then places the marks.
    tGuitarMarks AnswerMarks();
    // Hover overlays of steps 6 and 7, in drawing order.
    std::vector<tRect> HoverRects() const;
    tGuitarDragMark DragMark() const;

protected:
    void AdjustSize(int& width, int& height) override;

private:
    void BuildFrets();
    void LayoutFrets();
    void RebuildStrings();
    void Relayout();
    // DrawHoverAt: the rectangles the hover of a note covers.
    void AppendHoverAt(const tCXNoteEx* note, std::vector<tRect>& out) const;
    bool ValidFret(int fret) const { return fret >= 0 && fret < m_frets.Count(); }
    bool ValidString(int string) const { return string >= 0 && string < m_strings->Count(); }

    std::int32_t m_widthReserve = 1;   // the first 1 taken off the available width
    int m_fretCount = 20;
    int m_fretRightSpace = 8;
    tRectList m_frets;
    int m_fretWidthMaximum = 96;
    int m_fretWidthMinimum = 64;
    int m_hoverFret = -1;
    int m_hoverString = -1;
    int m_nutLeft = 32;
    int m_stringHeight = 12;
    std::unique_ptr<tGuitarStringList> m_strings;
    int m_stringTuningIndent = 24;
    tCXCustomStringProfile m_profile;
    std::array<int, 23> m_inlayCounts{};
    int m_transpose = 0;
    int m_walkFrom = -1;   // the fret count a running walk came from
};
