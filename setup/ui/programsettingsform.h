#pragma once

// The program settings window over tProgramSettings: the environment, audio,
// device-record and remote-control pages. The record changes only through
// StoreSettings on OK.

#include <QDialog>

#include "setup/programsettingsdlg.h"

#include <map>

class QCheckBox;
class QGroupBox;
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
    TProgramSettingsForm(tCXProfiles& profiles, QWidget* parent = nullptr,
                         const tProgramSettingsDevices& devices = ProgramDevices());
    ~TProgramSettingsForm() override;
    // The dialog while it exists (the latest made), else nullptr: the
    // kernel's player events of kind 254 go to its SyncTestBeat and the
    // MIDI input of user 15 to its HandleMidiLearn.
    static TProgramSettingsForm* Current();

    tProgramSettings& Model() { return m_model; }
    // LoadSettings from the record and the page to show (-1 keeps the last).
    void Load(const tProgramSettingsRec& settings, int page);
    // OK: StoreSettings into the record.
    void Store(tProgramSettingsRec& settings) { m_model.StoreSettings(settings); }
    QTabWidget* Pages() const { return m_pages; }

    // The kernel's routes while the dialog exists.
    void SyncTestBeat(int value);
    void HandleMidiLearn(std::uint32_t message);
    // Brings the device and instrument pages up to the model.
    void SyncDevices();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* BuildEnvironment();
    QWidget* BuildAudio();
    QWidget* BuildDevices();
    QWidget* BuildInstruments();
    QWidget* BuildRemote();
    void Sync();
    void SyncRemote();
    void SyncAudio();
    int SelectedCode() const;
    // The MIDI learn target of a widget: the learning list it is or belongs to.
    int LearnTargetOf(const QWidget* widget) const;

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
    QSpinBox* m_pitchLatency;
    QSpinBox* m_percussionLatency;
    QCheckBox* m_programChange;
    QCheckBox* m_percussionSame;
    QCheckBox* m_sendNoteOff;
    QCheckBox* m_oneByOne;
    QCheckBox* m_remoteOn;
    QTreeWidget* m_remoteList;
    QSpinBox* m_remoteEdit[3];   // channel, type, number of the selected row
    int m_remoteShown[3] = {0, 0, 0};
    bool m_syncing = false;

    QComboBox* m_audioOutput;
    QComboBox* m_audioInput;
    QSlider* m_waveVolume;
    QComboBox* m_midiIn;
    QComboBox* m_pitchOut;
    QComboBox* m_percussionOut;
    QPushButton* m_pitchPlay;
    QPushButton* m_percussionPlay;
    QComboBox* m_soundFonts;
    QPushButton* m_soundFontAdd;
    QPushButton* m_soundFontRemove;
    QPushButton* m_soundFontSettings;
    QComboBox* m_bufferSize;
    QGroupBox* m_syncGroup;
    QSpinBox* m_syncDelay;
    QPushButton* m_syncButton;
    QWidget* m_syncStrip;
    struct tRowWidgets {
        QLabel* label = nullptr;
        QComboBox* channel = nullptr;
        QComboBox* bank = nullptr;
        QComboBox* instrument = nullptr;
        QSpinBox* velocity = nullptr;
        QComboBox* tone = nullptr;
        QPushButton* play = nullptr;
    };
    std::map<int, tRowWidgets> m_rowWidgets;
    QGroupBox* m_pitchGroup;
    QGroupBox* m_percussionGroup;
    QCheckBox* m_programChangeBox;
    QComboBox* m_userClap;
    QComboBox* m_rhythmWave;
    TProgramSettingsForm* m_previousCurrent = nullptr;
    QPushButton* m_rhythmWavePlay;
};

// Runs the dialog on the record: true after OK (the record then holds the
// new settings). page: 0..4, or -1 for the page it showed when it last closed.
bool ShowProgramSettings(tCXProfiles& profiles, tProgramSettingsRec& settings, int page, QWidget* parent);
