#pragma once

// The chord progression editor: a track bar for the number of chords, eight
// rows of degree and quality lists, the progression as text and Play.

#include <array>

#include <QDialog>

#include "setup/chordprogedit.h"
#include "setup/ui/setupdialog_common.h"

class QComboBox;
class QLineEdit;
class QSlider;
class QToolButton;

class tAkkProgEdit : public QDialog {
public:
    explicit tAkkProgEdit(QWidget* parent = nullptr);

    void Prepare(const tChordDefinition& definition);
    tChordDefinition Result(const tChordDefinition& definition) const { return m_model.Store(definition); }
    AkkProgSet::tAkkProgModel& Model() { return m_model; }
    // Sounds the progression's harmony on the program's player (position 2 and up).
    void Play();

private:
    void ShowModel();

    AkkProgSet::tAkkProgModel m_model;
    QSlider* m_count = nullptr;
    std::array<QComboBox*, AkkProgSet::kRowCount> m_steps{};
    std::array<QComboBox*, AkkProgSet::kRowCount> m_qualities{};
    QLineEdit* m_text = nullptr;
    QToolButton* m_play = nullptr;
};
