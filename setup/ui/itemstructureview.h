#pragma once

// The picture beside the chord page's item list: the selected structure as
// marks on the project's own 285 x 20 keyboard (from F 53), on the small
// guitar neck, or as notes on a treble staff, framed.

#include <QWidget>

#include "instruments/microguitar.h"
#include "setup/itemstructure.h"

// The keys of the 285 x 20 keyboard picture, its left edge at x 0 (F 53).
void PaintKeyboardKeys(QPainter& painter);

class tStructurePicture : public QWidget {
public:
    explicit tStructurePicture(QWidget* parent = nullptr);

    // kind 1 piano, 2 guitar, other the staff; chordMode stacks the tones.
    void SetStructure(const tChordItem& chord, int inputKind, bool chordMode);
    void Clear();
    int InputKind() const { return m_inputKind; }
    // The small neck the guitar picture uses.
    tMicroGuitar& Neck() { return m_neck; }
    // Staff picture width; the staff panel is this wide.
    static constexpr int kStaffWidth = 180;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void PaintKeyboard(QPainter& painter) const;
    void PaintStaff(QPainter& painter) const;

    tChordItem m_chord;
    bool m_hasStructure = false;
    int m_inputKind = 1;
    bool m_chordMode = true;
    tMicroGuitar m_neck;
};
