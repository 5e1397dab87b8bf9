#pragma once

// The on-screen fretboard: paints the board, frets, dots, strings with
// their labels, the octave-shift note, degree labels, hover and drag
// overlays and the answer marks from the rules in instruments/guitar.h.

#include <QWidget>

#include "instruments/guitar.h"
#include "instruments/ui/framedinstrument.h"

class tCXGuitarImages;

class tGuitarWidget : public tFramedInstrumentWidget {
public:
    explicit tGuitarWidget(QWidget* parent = nullptr);

    tCXGuitarControl& Guitar() const { return static_cast<tCXGuitarControl&>(Control()); }
    tCXGuitarImages* GuitarImages() const;

protected:
    void PaintInterior(QPainter& painter, const QRect& rect) override;

private:
    void DrawBoard(QPainter& painter, const QRect& rect, const tCXGuitarImages& images);
    void DrawShiftText(QPainter& painter);
    void DrawDegreeLabels(QPainter& painter);
    void DrawOverlays(QPainter& painter);
};
