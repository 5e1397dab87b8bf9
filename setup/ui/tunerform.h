#pragma once

// The guitar tuner's window: the meter picture, the note name, the cents and
// the needle of the last pitch; a click anywhere closes it.

#include <QDialog>
#include <QPixmap>

#include "setup/tuner.h"

class TGuitarTunerForm final : public QDialog {
    Q_OBJECT
public:
    explicit TGuitarTunerForm(tGuitarTuner& tuner, QWidget* parent = nullptr);
    ~TGuitarTunerForm() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    tGuitarTuner& m_tuner;
    QPixmap m_meter;
};

// Makes GuitarTunerUnit::ShowGuitarTuner show this window.
void InstallGuitarTunerForm();
