#pragma once

// The chord option page as a widget: the item list (check marks, the
// colours of built-in, custom and empty items), the playing, range, keys
// and options groups, Permissions, and the item actions Play, New, Edit and
// Delete. The rules are ChordPage::tChordPageModel; dialogs go through
// ISetupDialogs. The container is moved into the setup window.

#include <array>
#include <cstdint>
#include <functional>

#include <QWidget>

#include "setup/chordpage.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;
class tStructurePicture;

class tChordOps : public QWidget {
public:
    tChordOps(ChordPage::tChordPageModel& model, ISetupDialogs& dialogs, QWidget* parent = nullptr);

    // Shows the model after its load (the caller loads it).
    void ShowModel();
    void SetShowStructures(bool show);
    QAction* PlayAction() const { return m_play; }
    QAction* NewAction() const { return m_new; }
    QAction* EditAction() const { return m_edit; }
    QAction* DeleteAction() const { return m_delete; }
    QListWidget& Items() const { return *m_list; }
    // Called after every user edit (the setup window's changed flag).
    std::function<void()> OnUserEdit;
    // Asks a tip as a question (the Delete confirmation); true when there is no tip window.
    std::function<bool(int tip)> AskTip;
    // The exercise object's capability word, for the permissions dialog.
    std::function<std::uint16_t(int exercise)> Capabilities;

private:
    void ShowItems();
    void ShowControls();
    // The setup's values in the controls (after a load).
    void ShowValues();
    void ItemChanged(QListWidgetItem* item);
    void SelectionChanged();
    void Edited();
    void EditSelected();
    void PlaceStructure();
    void PlaySelected();

    ChordPage::tChordPageModel& m_model;
    ISetupDialogs& m_dialogs;
    bool m_showing = false;
    bool m_showStructures = false;
    QListWidget* m_list = nullptr;
    tStructurePicture* m_structure = nullptr;
    std::array<QCheckBox*, 4> m_playBoxes{};
    QComboBox* m_upVariants = nullptr;
    QComboBox* m_downVariants = nullptr;
    QGroupBox* m_playing = nullptr;
    QComboBox* m_range = nullptr;
    QPushButton* m_editRange = nullptr;
    QGroupBox* m_keys = nullptr;
    QRadioButton* m_randomRoot = nullptr;
    QRadioButton* m_advancedRoot = nullptr;
    QPushButton* m_advancedEdit = nullptr;
    QGroupBox* m_options = nullptr;
    QCheckBox* m_tonic = nullptr;
    QComboBox* m_tonicType = nullptr;
    QCheckBox* m_deepRoot = nullptr;
    std::array<QRadioButton*, 3> m_deepModes{};
    QLabel* m_distanceLabel = nullptr;
    QComboBox* m_distance = nullptr;
    QCheckBox* m_remove5th = nullptr;
    QCheckBox* m_names = nullptr;
    QLabel* m_voicingLabel = nullptr;
    QComboBox* m_voicing = nullptr;
    QPushButton* m_permissions = nullptr;
    QAction* m_play = nullptr;
    QAction* m_new = nullptr;
    QAction* m_edit = nullptr;
    QAction* m_delete = nullptr;
};
