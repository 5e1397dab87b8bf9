#pragma once

// The configuration wizard's window: the pages of this run over
// tConfigWizard (sound output, on-screen instrument, vocal range and
// notation), Cancel at the left, Back and Next (Finish on the last page) at
// the right.

#include <QDialog>

#include <functional>

#include "setup/configwizard.h"

class ISetupDialogs;

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QStackedWidget;
class QToolButton;

class TConfigWizardForm final : public QDialog {
    Q_OBJECT
public:
    explicit TConfigWizardForm(tConfigWizard& wizard, QWidget* parent = nullptr);

    QStackedWidget* Pages() const { return m_pages; }
    // The page widget of a kind (always made; a run shows only its own).
    QWidget* PageOf(ConfigWiz::tWizardPage kind) const;

private:
    void Fill();
    void Sync();

    tConfigWizard& m_wizard;
    QStackedWidget* m_pages;
    QWidget* m_pageWidgets[3];
    QLabel* m_invitation;
    QComboBox* m_devices;
    QSlider* m_volume;
    QToolButton* m_instruments[3];
    QButtonGroup* m_instrumentGroup;
    QLabel* m_tuningLabel;
    QComboBox* m_tunings;
    QCheckBox* m_leftHanded;
    QComboBox* m_rangeKinds;
    QPushButton* m_editRange;
    QComboBox* m_notation;
    QPushButton* m_previous;
    QPushButton* m_next;
    QPushButton* m_cancel;
    bool m_syncing = false;
};

// Makes ConfigWiz::ShowStartupWizard show this window. dialogs gives the
// program's pitch range editor for the user's own range; empty: a set of
// dialogs of the wizard's own.
void InstallConfigWizardForm(std::function<ISetupDialogs*()> dialogs = {});
