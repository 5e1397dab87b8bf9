#pragma once

// The program settings window over tProgramSettings: the environment, audio,
// device-record and remote-control pages. The record changes only through
// StoreSettings on OK.

#include <QDialog>

#include "setup/programsettingsdlg.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class QTreeWidget;

class TProgramSettingsForm final : public QDialog {
    Q_OBJECT
public:
    TProgramSettingsForm(tCXProfiles& profiles, QWidget* parent = nullptr);

    tProgramSettings& Model() { return m_model; }
    // LoadSettings from the record and the page to show (-1 keeps the last).
    void Load(const tProgramSettingsRec& settings, int page);
    // OK: StoreSettings into the record.
    void Store(tProgramSettingsRec& settings) { m_model.StoreSettings(settings); }
    QTabWidget* Pages() const { return m_pages; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* BuildEnvironment();
    QWidget* BuildAudio();
    QWidget* BuildDevices();
    QWidget* BuildRemote();
    void Sync();
    void SyncRemote();
    int SelectedCode() const;

    tProgramSettings m_model;
    QTabWidget* m_pages;
    QComboBox* m_language;
    QLabel* m_fontLabel;
    QSlider* m_spacing;
    QSpinBox* m_threshold;
    QComboBox* m_transposing;
    QComboBox* m_primary;
    QComboBox* m_notation;
    QComboBox* m_stringStyle;
    QCheckBox* m_updates;
    QCheckBox* m_soundEffects;
    QComboBox* m_correct;
    QComboBox* m_wrong;
    QSpinBox* m_autoInsert;
    QSpinBox* m_midiTranspose;
    QSlider* m_pitchVolume;
    QSlider* m_percussionVolume;
    QCheckBox* m_programChange;
    QCheckBox* m_percussionSame;
    QCheckBox* m_sendNoteOff;
    QCheckBox* m_oneByOne;
    QCheckBox* m_remoteOn;
    QTreeWidget* m_remoteList;
    QSpinBox* m_remoteEdit[3];   // channel, type, number of the selected row
    int m_remoteShown[3] = {0, 0, 0};
    bool m_syncing = false;
};

// Runs the dialog on the record: true after OK (the record then holds the
// new settings). page: 0..3, or -1 for the first.
bool ShowProgramSettings(tCXProfiles& profiles, tProgramSettingsRec& settings, int page, QWidget* parent);
