#pragma once

// The melody option page as a widget: source, length, scale, steps and
// span, rhythms with their figures, metre and swing, keys and roots, pitch
// range, tonic, the song options and the tempo. The rules are
// MelodyPage::tMelodyPageModel. The container is moved into the setup window.

#include <array>
#include <cstdint>
#include <functional>

#include <QColor>
#include <QPixmap>
#include <QWidget>

#include "setup/melodypage.h"
#include "setup/setupdialog_common.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;
class tSongRefEdit;

class tMelodyOps : public QWidget {
public:
    tMelodyOps(MelodyPage::tMelodyPageModel& model, ISetupDialogs& dialogs, QWidget* parent = nullptr);

    void ShowModel();
    // The song list the song page shows (the setup's; nullptr for none).
    void SetSongRefList(const tLessonSongRefList* list);
    // The song list's editor, whose call-backs the setup window sets for the mode.
    tSongRefEdit& SongRefs() const { return *m_songRefs; }
    // When the window opens.
    void FocusFirstControl();
    // The custom-scale button's picture: the keyboard octave from C with the scale's marks.
    static QPixmap CustomScalePicture(const tChordItem& scale, const QColor& background);
    std::function<void()> OnUserEdit;
    std::function<std::uint16_t(int exercise)> Capabilities;
    int Exercise = 9;

private:
    void Edited();
    void ShowCustomScale();

    MelodyPage::tMelodyPageModel& m_model;
    ISetupDialogs& m_dialogs;
    bool m_showing = false;
    QRadioButton* m_generated = nullptr;
    QRadioButton* m_songs = nullptr;
    QLabel* m_tonesLabel = nullptr;
    QSpinBox* m_tones = nullptr;
    QLabel* m_barsLabel = nullptr;
    QSpinBox* m_bars = nullptr;
    QRadioButton* m_scaleList = nullptr;
    QRadioButton* m_customScale = nullptr;
    QComboBox* m_scale = nullptr;
    QPushButton* m_editScale = nullptr;
    QComboBox* m_maxInterval = nullptr;
    QComboBox* m_maxAmbit = nullptr;
    QCheckBox* m_lastRoot = nullptr;
    QCheckBox* m_rhythms = nullptr;
    std::array<QToolButton*, 9> m_rhythmButtons{};
    QCheckBox* m_swing8 = nullptr;
    QCheckBox* m_swing16 = nullptr;
    std::array<QRadioButton*, 4> m_roots{};
    QPushButton* m_advancedEdit = nullptr;
    QComboBox* m_range = nullptr;
    QPushButton* m_editRange = nullptr;
    QCheckBox* m_tonic = nullptr;
    QComboBox* m_tonicType = nullptr;
    QCheckBox* m_louder = nullptr;
    QCheckBox* m_showAll = nullptr;
    QRadioButton* m_setTempo = nullptr;
    QRadioButton* m_songTempo = nullptr;
    QSpinBox* m_tempo = nullptr;
    QLabel* m_duration = nullptr;
    QPushButton* m_permissions = nullptr;
    QWidget* m_generatedPage = nullptr;
    QWidget* m_songPage = nullptr;
    tSongRefEdit* m_songRefs = nullptr;
    const tLessonSongRefList* m_songList = nullptr;
};
