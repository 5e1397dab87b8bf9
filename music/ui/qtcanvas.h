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

class tQtCanvas : public tCanvasState {
public:
    // The painter must outlive the canvas.
    explicit tQtCanvas(QPainter& painter);

    bool RegisterFontFile(const std::string& name, const std::string& file) override;

    void TextOut(int x, int y, const std::string& text) override;
    tTextExtent TextExtent(const std::string& text) override;


    void Line(int x1, int y1, int x2, int y2) override;
    void RoundRect(int left, int top, int right, int bottom, int cornerW, int cornerH) override;
    void FillRect(int left, int top, int right, int bottom) override;
    void Ellipse(int left, int top, int right, int bottom) override;
    void Triangle(int x1, int y1, int x2, int y2, int x3, int y3) override;
    void Bezier(int x0, int y0, int x1, int y1, int x2, int y2, int x3, int y3) override;

    // The painter under the canvas, for pictures drawn beside the shapes.
    QPainter& Painter() const { return m_painter; }

    static QColor ToQColor(tCanvasColour colour);

private:
    // The registered font of the current name at the current size, or nullptr.
    const QRawFont* CurrentRawFont();
    QFont CurrentFont() const;
    void UsePen();
    void UseBrush();

    QPainter& m_painter;
    std::map<std::string, QRawFont> m_rawFonts;   // by font name; invalid when the file failed
    QRawFont m_sized;
};
