#pragma once

// The staff canvas over a QPainter. Fonts registered from a file (the music
// fonts) are drawn glyph by glyph from that file alone, so a missing glyph
// leaves a gap instead of a character of another font; other font names are
// system fonts. Text is always drawn without a background box.

#include <map>
#include <string>

#include <QColor>
#include <QFont>
#include <QRawFont>

#include "music/canvas.h"

class QPainter;

class tQtCanvas : public ICanvas {
public:
    // The painter must outlive the canvas.
    explicit tQtCanvas(QPainter& painter);

    bool RegisterFontFile(const std::string& name, const std::string& file) override;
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

    void TextOut(int x, int y, const std::string& text) override;
    tTextExtent TextExtent(const std::string& text) override;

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

    void Line(int x1, int y1, int x2, int y2) override;
    void RoundRect(int left, int top, int right, int bottom, int cornerW, int cornerH) override;

    static QColor ToQColor(tCanvasColour colour);

private:
    // The registered font of the current name at the current size, or nullptr.
    const QRawFont* CurrentRawFont();
    QFont CurrentFont() const;
    void UsePen();

    QPainter& m_painter;
    std::map<std::string, QRawFont> m_rawFonts;   // by font name; invalid when the file failed
    QRawFont m_sized;
    std::string m_fontName;
    int m_fontStyle = 0;
    tCanvasColour m_fontColour = 0;
    int m_em = 12;
    tBrushStyle m_brushStyle = tBrushStyle::Solid;
    tCanvasColour m_brushColour = 0xFFFFFF;
    tPenStyle m_penStyle = tPenStyle::Solid;
    tCanvasColour m_penColour = 0;
    int m_penWidth = 1;
};
