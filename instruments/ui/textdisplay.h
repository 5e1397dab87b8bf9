#pragma once

// The text answer display over Qt: paints the rules' runs of tone names in
// a 16-pixel bold font inside the frame.

#include "instruments/textdisplay.h"
#include "instruments/ui/framedinstrument.h"

class tTextInstrumentWidget : public tFramedInstrumentWidget {
public:
    explicit tTextInstrumentWidget(QWidget* parent = nullptr);
    tCXTextInstrument& Text() const { return static_cast<tCXTextInstrument&>(Control()); }

protected:
    void PaintInterior(QPainter& painter, const QRect& rect) override;
};
