#pragma once

// The pitch range editor: a label, a picture of a piano, a guitar neck or a
// grand staff on which the two ends are clicked and dragged, and OK, Cancel
// and Help. Every picked note sounds on the program's MIDI player.

#include <QDialog>
#include <QWidget>

#include "setup/pitchrange.h"
#include "setup/ui/setupdialog_common.h"

class QLabel;

class tPitchRangePicture : public QWidget {
public:
    tPitchRangePicture(PitchRangeEdit::tPitchRangeState& state, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void PaintPiano(QPainter& painter);
    void PaintGuitar(QPainter& painter);
    void PaintStaff(QPainter& painter);
    void Sound(const PitchRangeEdit::tToneRequest& request);

    PitchRangeEdit::tPitchRangeState& m_state;
};

class TPitchRangeForm : public QDialog {
public:
    explicit TPitchRangeForm(QWidget* parent = nullptr);

    // Sets the texts and the state from the caller's range (the steps before the modal run).
    void Prepare(int low, int high, const std::string& caption, int kind, int minSpan);
    PitchRangeEdit::tPitchRangeState& State() { return m_state; }
    tPitchRangePicture& Picture() const { return *m_picture; }

private:
    PitchRangeEdit::tPitchRangeState m_state;
    QLabel* m_label = nullptr;
    tPitchRangePicture* m_picture = nullptr;
    SetupDialogUi::tButtonRow m_buttons;
};
