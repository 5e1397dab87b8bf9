#pragma once

// The rhythm option page as a widget: the source of the questions, the 14
// time-signature and 50 rhythm-element toggle buttons, bars, ties, swing,
// tempo, corrections, percussion, scoring and Permissions. The rules are
// RhythmPage::tRytmePageModel. The container is moved into the setup window.

#include <array>
#include <cstdint>
#include <functional>

#include <QWidget>

#include "setup/rhythmpage.h"
#include "setup/setupdialog_common.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;
class tSongRefEdit;

class tRytmeOps : public QWidget {
public:
    tRytmeOps(RhythmPage::tRytmePageModel& model, ISetupDialogs& dialogs, QWidget* parent = nullptr);

    void ShowModel();
    // The song list the song page shows (the setup's; nullptr for none).
    void SetSongRefList(const tLessonSongRefList* list);
    // The song list's editor, whose call-backs the setup window sets for the mode.
    tSongRefEdit& SongRefs() const { return *m_songRefs; }
    // When the window opens.
    void FocusFirstControl();
    QToolButton* ElementButton(int element) const { return m_elements[static_cast<std::size_t>(element)]; }
    QToolButton* TimeSignatureButton(int preset) const { return m_signatures[static_cast<std::size_t>(preset)]; }
    std::function<void()> OnUserEdit;
    std::function<std::uint16_t(int exercise)> Capabilities;
    int Exercise = 4;

private:
    void Edited();

    RhythmPage::tRytmePageModel& m_model;
    ISetupDialogs& m_dialogs;
    bool m_showing = false;
    std::array<QToolButton*, RhythmPage::kElementCount + 1> m_elements{};
    std::array<QToolButton*, RhythmPage::kTimeSignaturePresetCount + 1> m_signatures{};
    QRadioButton* m_generated = nullptr;
    QRadioButton* m_songs = nullptr;
    QWidget* m_generatedPage = nullptr;
    QWidget* m_songPage = nullptr;
    tSongRefEdit* m_songRefs = nullptr;
    QSpinBox* m_bars = nullptr;
    QCheckBox* m_ties = nullptr;
    QCheckBox* m_swing8 = nullptr;
    QCheckBox* m_swing16 = nullptr;
    QSpinBox* m_tempo = nullptr;
    QLabel* m_correctionsLabel = nullptr;
    QSpinBox* m_corrections = nullptr;
    QCheckBox* m_percussion = nullptr;
    QGroupBox* m_evaluation = nullptr;
    std::array<QRadioButton*, 3> m_evaluations{};
    QPushButton* m_permissions = nullptr;
};
