#pragma once

// The drawing surface of the staff: music glyphs, texts, lines and the boxes
// of labels. The engine draws through this interface only; the Qt side
// implements it over a QPainter and the tests record the calls.

#include <cstdint>
#include <string>

#include "music/labels.h"

// Colours are 32-bit values with red in the low byte, green and blue above.
using tCanvasColour = std::uint32_t;

enum class tBrushStyle : std::uint8_t { Solid, Clear };
enum class tPenStyle : std::uint8_t { Solid, Clear, Dot };

// Font style bits.
constexpr int kFontBold = 1;
constexpr int kFontItalic = 2;

struct tTextExtent {
    int cx = 0;
    int cy = 0;
    bool operator==(const tTextExtent&) const = default;
};

class ICanvas : public ILabelMeasure {
public:
    // Makes a font file known under a font name; later SetFontName(name)
    // draws with exactly that file, so no other font can stand in for a
    // missing glyph. False when the file cannot be read.
    virtual bool RegisterFontFile(const std::string& name, const std::string& file) = 0;

    virtual void SetFontName(const std::string& name) = 0;
    virtual std::string FontName() const = 0;
    virtual void SetFontStyle(int style) = 0;            // kFontBold | kFontItalic
    virtual int FontStyle() const = 0;
    virtual void SetFontColour(tCanvasColour colour) = 0;
    virtual tCanvasColour FontColour() const = 0;
    // Size and height are one value, the em in pixels, as in the original
    // canvas where setting one changes the other.
    virtual void SetFontSize(int pixels) = 0;
    virtual int FontSize() const = 0;
    virtual void SetFontHeight(int pixels) = 0;
    virtual int FontHeight() const = 0;

    // Writes text (UTF-8) with the top-left corner of its cell at (x, y).
    virtual void TextOut(int x, int y, const std::string& text) = 0;
    virtual tTextExtent TextExtent(const std::string& text) = 0;
    int TextWidth(const std::string& text) override { return TextExtent(text).cx; }
    int TextHeight(const std::string& text) override { return TextExtent(text).cy; }

    virtual void SetBrushStyle(tBrushStyle style) = 0;
    virtual tBrushStyle BrushStyle() const = 0;
    virtual void SetBrushColour(tCanvasColour colour) = 0;
    virtual tCanvasColour BrushColour() const = 0;
    virtual void SetPenStyle(tPenStyle style) = 0;
    virtual tPenStyle PenStyle() const = 0;
    virtual void SetPenColour(tCanvasColour colour) = 0;
    virtual tCanvasColour PenColour() const = 0;
    virtual void SetPenWidth(int width) = 0;
    virtual int PenWidth() const = 0;

    // A line with the pen from (x1, y1) to (x2, y2).
    virtual void Line(int x1, int y1, int x2, int y2) = 0;
    // A rectangle filled with the brush, outlined with the pen, its corners
    // rounded by ellipses of the given width and height.
    virtual void RoundRect(int left, int top, int right, int bottom, int cornerW, int cornerH) = 0;

    // The shapes of the staff's score and overlays. Filled shapes take the
    // brush; outlines take the pen (none when its style is Clear).
    // FillRect fills with the brush colour only, without an outline.
    virtual void FillRect(int left, int top, int right, int bottom) = 0;
    virtual void Ellipse(int left, int top, int right, int bottom) = 0;
    virtual void Triangle(int x1, int y1, int x2, int y2, int x3, int y3) = 0;
    // A cubic Bezier curve from p0 to p3 with the control points p1 and p2.
    virtual void Bezier(int x0, int y0, int x1, int y1, int x2, int y2, int x3, int y3) = 0;
};

// The font, brush and pen state that every canvas keeps the same way;
// implementations derive from it and only draw.
class tCanvasState : public ICanvas {
public:
    void SetFontName(const std::string& name) override { m_fontName = name; }
    std::string FontName() const override { return m_fontName; }
    void SetFontStyle(int style) override { m_fontStyle = style; }
    int FontStyle() const override { return m_fontStyle; }
    void SetFontColour(tCanvasColour colour) override { m_fontColour = colour; }
    tCanvasColour FontColour() const override { return m_fontColour; }
    void SetFontSize(int pixels) override { m_em = pixels; }
    int FontSize() const override { return m_em; }
    void SetFontHeight(int pixels) override { m_em = pixels; }
    int FontHeight() const override { return m_em; }

    void SetBrushStyle(tBrushStyle style) override { m_brushStyle = style; }
    tBrushStyle BrushStyle() const override { return m_brushStyle; }
    void SetBrushColour(tCanvasColour colour) override { m_brushColour = colour; }
    tCanvasColour BrushColour() const override { return m_brushColour; }
    void SetPenStyle(tPenStyle style) override { m_penStyle = style; }
    tPenStyle PenStyle() const override { return m_penStyle; }
    void SetPenColour(tCanvasColour colour) override { m_penColour = colour; }
    tCanvasColour PenColour() const override { return m_penColour; }
    void SetPenWidth(int width) override { m_penWidth = width; }
    int PenWidth() const override { return m_penWidth; }

protected:
    std::string m_fontName;
    int m_fontStyle = 0;
    tCanvasColour m_fontColour = 0;
    int m_em = 12;                                 // font size and height, pixels
    tBrushStyle m_brushStyle = tBrushStyle::Solid;
    tCanvasColour m_brushColour = 0xFFFFFF;
    tPenStyle m_penStyle = tPenStyle::Solid;
    tCanvasColour m_penColour = 0;
    int m_penWidth = 1;
};
