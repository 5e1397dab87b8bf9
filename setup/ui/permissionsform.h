#pragma once

// The teacher permissions dialog: 19 three-state check boxes (unchecked
// forced off, partly checked left to the user, checked forced on) in four
// groups, seven lists and two delays over one exercise's window option block.

#include <array>
#include <memory>

#include <QDialog>

#include "setup/permissions.h"
#include "setup/ui/setupdialog_common.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QSpinBox;

class tExPermissionForm : public QDialog {
public:
    explicit tExPermissionForm(const ExSetupPermissions::IPermissionMenus& menus, QWidget* parent = nullptr);

    // Loads every control from the block (the steps before the modal run).
    void Prepare(const tWindowOptionBlock& block, const ExSetupPermissions::tPermissionMasks& masks,
                 std::uint16_t capabilities);
    // The block the controls stand for.
    tWindowOptionBlock Result() const { return m_model.Store(); }
    const ExSetupPermissions::tPermissionModel& Model() const { return m_model; }

private:
    QGroupBox* AddGroup(const QString& caption, std::initializer_list<int> options, const char* name);
    void OptionClicked(int option);
    void ShowModel();

    ExSetupPermissions::tPermissionModel m_model;
    std::array<QCheckBox*, ExSetupPermissions::kOptionCount> m_boxes{};
    std::array<QComboBox*, ExSetupPermissions::kListCount> m_lists{};
    std::array<QLabel*, ExSetupPermissions::kListCount> m_listLabels{};
    QGroupBox* m_inputGroup = nullptr;
    QGroupBox* m_optionsGroup = nullptr;
    QGroupBox* m_rhythmGroup = nullptr;
    QSpinBox* m_newQuestionDelay = nullptr;
    QSpinBox* m_repeatDelay = nullptr;
    QWidget* m_columns = nullptr;
};
