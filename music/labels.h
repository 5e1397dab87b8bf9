#pragma once

// Text labels of notes and staves: the text, its box, margins, alignment and
// colours. Labels only hold data and compute geometry; the staff display
// selects the font, measures through ILabelMeasure and draws.

#include <cstdint>
#include <string>

// Rectangle in pixels, right and bottom exclusive as the canvas takes them.
struct tLabelRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    bool operator==(const tLabelRect&) const = default;
};

// Measures a text in the font the caller has selected.
class ILabelMeasure {
public:
    virtual ~ILabelMeasure() = default;
    virtual int TextWidth(const std::string& text) = 0;
    virtual int TextHeight(const std::string& text) = 0;
};

namespace CXLabel {
// Display colour of the shared score colour table (red in the low byte). The
// instruments install the real table at start-up; until then the initial
// colours are used (3 correct, 4 wrong).
using ScoreColourSource = std::uint32_t (*)(int index);
void SetScoreColourSource(ScoreColourSource source);   // nullptr restores the defaults
std::uint32_t ScoreColour(int index);
}  // namespace CXLabel

class tCXLabelBase {
public:
    explicit tCXLabelBase(const std::string& text);
    virtual ~tCXLabelBase() = default;

    virtual void SetState(std::uint8_t state);
    virtual void SetText(const std::string& text);
    // Sets the box, at least 2 x MarginX wide, and the text origin inside it.
    virtual void SetRect(const tLabelRect& rect);
    virtual void SetLeft(int x);
    virtual void SetTop(int y);
    // Fits the box to the measured text; unit scales MarginX (hundredths).
    virtual void LayoutHorizontal(ILabelMeasure& canvas, int unit);
    virtual void LayoutVertical(ILabelMeasure& canvas);
    virtual void Layout(ILabelMeasure& canvas, int unit, bool pale);
    virtual void Assign(const tCXLabelBase* source);

    int GetHeight() const { return Bounds.bottom - Bounds.top; }

    std::uint8_t State = 0;          // 0 plain, 1 green, 2 red
    std::string Text;
    std::int32_t TextX = 2;
    std::int32_t TextY = 2;
    tLabelRect Bounds{0, 0, 10, 10};
    std::int32_t MarginX = 60;
    std::int32_t MarginY = 1;
    std::int32_t HorzAlign = 0;      // 0 left, 1 right, 2 centred
    std::int32_t VertAlign = 1;      // 0 top, 1 centred, 2 bottom
    std::uint32_t TextColour = 0;
    std::int32_t TextSize = 180;     // hundredths of a staff space
    bool Framed = false;
    std::uint32_t FrameColour = 0;
    std::uint32_t BackColour = 0xFFFFFF;

private:
    int m_fittedMargin = -1;   // pixels of the last LayoutHorizontal; -1 before one
};

// The label of a note (a lyric or a tone name); state 1 and 2 frame it green or red.
class tCXLabelNote : public tCXLabelBase {
public:
    explicit tCXLabelNote(const std::string& text);
    void Layout(ILabelMeasure& canvas, int unit, bool pale) override;

    bool PlaceBelow = true;
    bool HalfwayToStaff = false;
};

// The name written before a stave, placed inside an area of given size.
class tCXLabelStave : public tCXLabelBase {
public:
    explicit tCXLabelStave(const std::string& text);
    void LayoutHorizontal(ILabelMeasure& canvas, int unit) override;
    void LayoutVertical(ILabelMeasure& canvas) override;
    void Assign(const tCXLabelBase* source) override;

    void SetVertAnchor(std::uint8_t anchor);
    void SetHorzAnchor(std::uint8_t anchor);
    // Axis 0 sets the area width, 1 its height; others are ignored.
    void SetOffset(int axis, int size);
    void PlaceHorizontally();
    void PlaceVertically();

    std::int32_t AreaWidth = 0;
    std::int32_t AreaHeight = 0;
    std::uint8_t VertAnchor = 0;     // 0 top, 1 bottom
    std::uint8_t HorzAnchor = 1;     // 0 left, 1 centred, 2 right

protected:
    // The anchors and the area of another placed label.
    void AssignPlacement(const tCXLabelStave& source);
};

// A line of the page (a caption the staff display places in its area, by
// default centred at the top): a stave label's placement at size 350 with no
// horizontal margin.
class TCXLabelPage : public tCXLabelStave {
public:
    explicit TCXLabelPage(const std::string& text);
    // Anchors and area come along only from another page label.
    void Assign(const tCXLabelBase* source) override;
};
