/*
 * Each drawing call is stored with the pen, brush or font settings inherited from tCanvasState as
 * they are at that moment, so later changes of state do not alter earlier records. Tests set the
 * state, draw, and then read the public vectors or go through Summary and ShapesOf. Calls are kept
 * in separate vectors by kind, so the order between, say, a text and a line is not recorded.
 */
#pragma once

// A canvas that records what is drawn, for tests of the music-font and label
// drawing. Text extents are made up but fixed: every character is half the
// font's em wide and the text is one em high.

#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "music/canvas.h"

class tRecordingCanvas : public tCanvasState {
public:
    struct TextCall {
        int x = 0;
        int y = 0;
        std::string text;
        std::string font;
        int em = 0;
        tCanvasColour colour = 0;
        tBrushStyle brush = tBrushStyle::Solid;
    };
    struct LineCall {
        int x1, y1, x2, y2;
        int width;
        tCanvasColour colour;
    };
    struct RoundRectCall {
        int left, top, right, bottom, cornerW, cornerH;
        int penWidth;
        tCanvasColour pen, brush;
        tBrushStyle brushStyle;
        tPenStyle penStyle;
    };

    bool RegisterFontFile(const std::string& name, const std::string& file) override
    {
        // Registering a name again replaces its file, and success is reported every time.
        fontFiles[name] = file;
        return true;
    }

    void TextOut(int x, int y, const std::string& text) override
    {
        texts.push_back({x, y, text, m_fontName, m_em, m_fontColour, m_brushStyle});
    }
    tTextExtent TextExtent(const std::string& text) override
    {
        // The half em is an integer division: at em 15, three characters are 3 * 7 = 21 wide.
        // Counting code points makes a three-byte music glyph as wide as one letter.
        return {CodePoints(text) * (m_em / 2), m_em};
    }


    void Line(int x1, int y1, int x2, int y2) override
    {
        lines.push_back({x1, y1, x2, y2, m_penWidth, m_penColour});
    }
    void RoundRect(int left, int top, int right, int bottom, int cornerW, int cornerH) override
    {
        roundRects.push_back({left, top, right, bottom, cornerW, cornerH, m_penWidth, m_penColour,
                              m_brushColour, m_brushStyle, m_penStyle});
    }

    // The texts as "glyphs em@x,y": music glyphs as their codes ("CF", or
    // "31 32" for several), other text quoted.
    std::vector<std::string> Summary() const
    {
        std::vector<std::string> out;
        for (const auto& t : texts) {
            std::ostringstream s;
            // A glyph U+F0CF of em 20 at 5,7 gives "CF 20@5,7".
            s << Describe(t.text) << ' ' << t.em << '@' << t.x << ',' << t.y;
            out.push_back(s.str());
        }
        return out;
    }

    static int CodePoints(const std::string& text)
    {
        int n = 0;
        // UTF-8 continuation bytes have the top bits 10 and are skipped, so each character counts
        // once, at its first byte.
        for (const unsigned char c : text)
            if ((c & 0xC0) != 0x80)
                ++n;
        return n;
    }

    // "CF" for U+F0CF; several glyphs separated by spaces; any other text in quotes.
    static std::string Describe(const std::string& text)
    {
        std::string codes;
        for (std::size_t i = 0; i < text.size();) {
            const auto b0 = static_cast<unsigned char>(text[i]);
            // Accepts only U+F000 to U+F0FF: lead byte EF and a second byte from 80 to 83. The
            // size test comes first, so a cut-off sequence is not read past its end. One other
            // character anywhere discards the codes gathered so far and quotes the whole text. An
            // empty text gives an empty result without quotes.
            if (b0 != 0xEF || i + 2 >= text.size() ||
                (static_cast<unsigned char>(text[i + 1]) & 0xFC) != 0x80)
                return '"' + text + '"';
            // The bytes EF 83 8F give F000 + C0 + 0F = F0CF, of which only the low byte is
            // printed.
            const unsigned cp = ((b0 & 0x0Fu) << 12) | ((static_cast<unsigned char>(text[i + 1]) & 0x3Fu) << 6) |
                                (static_cast<unsigned char>(text[i + 2]) & 0x3Fu);
            static const char* hex = "0123456789ABCDEF";
            if (!codes.empty())
                codes += ' ';
            codes += hex[(cp >> 4) & 0xF];
            codes += hex[cp & 0xF];
            i += 3;
        }
        return codes;
    }

    struct ShapeCall {
        enum class tKind : std::uint8_t { FillRect, Ellipse, Triangle, Bezier } kind;
        std::vector<int> points;   // left, top, right, bottom; or x, y pairs
        tCanvasColour pen, brush;
        int penWidth;
        tPenStyle penStyle;
        tBrushStyle brushStyle;
    };

    void FillRect(int left, int top, int right, int bottom) override
    {
        Shape(ShapeCall::tKind::FillRect, {left, top, right, bottom});
    }
    void Ellipse(int left, int top, int right, int bottom) override
    {
        Shape(ShapeCall::tKind::Ellipse, {left, top, right, bottom});
    }
    void Triangle(int x1, int y1, int x2, int y2, int x3, int y3) override
    {
        Shape(ShapeCall::tKind::Triangle, {x1, y1, x2, y2, x3, y3});
    }
    void Bezier(int x0, int y0, int x1, int y1, int x2, int y2, int x3, int y3) override
    {
        Shape(ShapeCall::tKind::Bezier, {x0, y0, x1, y1, x2, y2, x3, y3});
    }
    std::vector<const ShapeCall*> ShapesOf(ShapeCall::tKind kind) const
    {
        // The pointers lead into shapes, so drawing another shape or calling Clear makes them
        // invalid; use them before either.
        std::vector<const ShapeCall*> out;
        for (const auto& s : shapes)
            if (s.kind == kind)
                out.push_back(&s);
        return out;
    }
    void Clear()
    {
        // Registered fonts and the current pen, brush and font state are kept; only recorded calls
        // go.
        texts.clear();
        lines.clear();
        roundRects.clear();
        shapes.clear();
    }

    std::vector<TextCall> texts;
    std::vector<LineCall> lines;
    std::vector<RoundRectCall> roundRects;
    std::vector<ShapeCall> shapes;
    std::map<std::string, std::string> fontFiles;

private:
    void Shape(ShapeCall::tKind kind, std::vector<int> points)
    {
        // The values are matched to ShapeCall's fields by position, so both orders must change
        // together. Colours and widths may convert into each other without an error.
        shapes.push_back({kind, std::move(points), m_penColour, m_brushColour, m_penWidth, m_penStyle, m_brushStyle});
    }
};
