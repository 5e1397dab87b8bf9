#pragma once

// The microphone wizard's window: five pages over tMicrophoneWizard, the
// level meter at the left edge, Back, Next (Finish on the last page) and
// Help. Losing the focus suspends the input, regaining it resumes it.

#include <QDialog>

#include "setup/micwizard.h"

class QComboBox;
class QCheckBox;
class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class QSlider;
class QSpinBox;
class QStackedWidget;

class TMicrophoneWizardForm final : public QDialog {
    Q_OBJECT
public:
    explicit TMicrophoneWizardForm(tMicrophoneWizard& wizard, QWidget* parent = nullptr);
    ~TMicrophoneWizardForm() override;

    QStackedWidget* Pages() const { return m_pages; }

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* NewPage(const char* name);
    void Sync();

    tMicrophoneWizard& m_wizard;
    QStackedWidget* m_pages;
    QComboBox* m_devices;
    QPushButton* m_controlPanel;
    QSlider* m_concertPitch;
    QLabel* m_step;
    QProgressBar* m_meter;
    QPushButton* m_back;
    QPushButton* m_next;
    QSlider* m_level;
    QSlider* m_claps;
    QCheckBox* m_lowRange;
    QComboBox* m_transposing;
    QSpinBox* m_micTranspose;
    QLabel* m_note;
    QLabel* m_note2;
    QLabel* m_frequency;
    QFrame* m_markers[MicWizard::kClapMarkers];
    bool m_syncing = false;
};

// Makes MicWizard::ShowMicrophoneWizard show this window.
void InstallMicrophoneWizardForm();
