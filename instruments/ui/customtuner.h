#pragma once

// The custom string tuning dialog: the number of strings, eight rows of an
// open note each (a row plays its note when its background or its name is
// clicked), play all, the octave check, OK and Cancel. Its rules are the
// tGuitarCustomTunerRows of instruments/customtuner.h. Created once on first
// use and kept. Main thread only.

#include <array>

#include <QDialog>

#include "instruments/customtuner.h"

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QToolButton;
class tCXCustomStringProfile;

class tGuitarCustomTuner : public QDialog {
public:
    // Loads the button glyphs through the hook; an exception from it leaves
    // the form unusable and is passed on.
    explicit tGuitarCustomTuner(QWidget* parent = nullptr);

    tGuitarCustomTunerRows& Rows() { return m_rows; }
    // Rows from the profile, then the controls from the rows.
    void Load(const tCXCustomStringProfile& profile);

    QLabel* Label1 = nullptr;
    QSpinBox* Edit_Strings = nullptr;
    QGroupBox* GroupBox_Strings = nullptr;
    std::array<QFrame*, ScrGuitarTuner::kRowCount> Bevels{};
    std::array<QSpinBox*, ScrGuitarTuner::kRowCount> UpDowns{};
    std::array<QLabel*, ScrGuitarTuner::kRowCount> Labels{};
    QToolButton* SpeedButton1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QPushButton* Button_Ok = nullptr;
    QPushButton* Button_Cancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateRows();
    void SyncControls();

    tGuitarCustomTunerRows m_rows;
};

namespace ScrGuitarTuner {

// Edits profile in place: OK stores the dialog's strings, Cancel nothing.
void ShowCustomStringTuner(tCXCustomStringProfile& profile);
// The form once created, else nullptr.
tGuitarCustomTuner* Form();
// Frees the form (at shutdown, before the application goes).
void FreeForm();

}  // namespace ScrGuitarTuner
