#pragma once

// The keys and roots dialog: twelve key buttons in a circle of fifths or
// twelve root-tone buttons laid out as a piano octave, the order of the
// chosen ones and the movement of a chord's root within the key.

#include <array>

#include <QDialog>

#include "setup/rootkeys.h"
#include "setup/ui/setupdialog_common.h"

class QComboBox;
class QGroupBox;
class QRadioButton;
class QToolButton;

class tRootsNkeysForm : public QDialog {
public:
    explicit tRootsNkeysForm(QWidget* parent = nullptr);

    void Prepare(const tRootKeyBlock& block, int exercise, bool keysEnabled, bool rootTonesEnabled,
                 bool rootMovementShown);
    tRootKeyBlock Result() const { return m_model.Store(); }
    const RootsNkeys::tRootKeyModel& Model() const { return m_model; }

private:
    void ShowModel();

    RootsNkeys::tRootKeyModel m_model;
    std::array<QToolButton*, RootsNkeys::kFlagCount> m_keys{};
    std::array<QToolButton*, RootsNkeys::kFlagCount> m_tones{};
    QRadioButton* m_chooseKey = nullptr;
    QRadioButton* m_chooseTone = nullptr;
    QComboBox* m_order = nullptr;
    QComboBox* m_rootMovement = nullptr;
    QGroupBox* m_rootGroup = nullptr;
};
