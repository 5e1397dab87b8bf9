#pragma once

// The song editor window: title, category and composer, the song-wide
// settings (key, modality, meter, tempo, voices, chord line, staff type,
// swing), the edit-voice choice with its clef and chord boxes, the note
// toolbar and the staff on which the song-edit manager enters notes. Its
// rules are tSongEditorModel (courses/songeditor.h); the browser makes one
// window per edit (MDSongEdit::tEditorHost).

#include <memory>

#include <QDialog>

#include "courses/songbrowser.h"
#include "courses/songeditor.h"
#include "instruments/cursormanagers.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QToolBar;
class QToolButton;
class tManagerToolbarGUI;
class tQtNoteToolbar;
class tStaffWidget;

class TMDSongEditorForm : public QDialog, private ISongEditorView {
public:
    explicit TMDSongEditorForm(QWidget* parent = nullptr, ISongPlayback* player = nullptr);
    ~TMDSongEditorForm() override;

    // Takes the song and fills the window; false when its voices cannot be
    // read (the window must not be shown then).
    bool SetSong(tCXSong& song);
    tCXSong* GetSong() const { return m_model.GetSong(); }
    void SetCategories(const std::vector<std::string>& list);
    void SetComposers(const std::vector<std::string>& list);
    void SetZoom(int zoom);
    int Zoom() const;
    // The note actions handed to the toolbar adapter, which it returns.
    tManagerToolbarGUI& BindNoteActions();

    tSongEditorModel& Model() { return m_model; }
    // Mirrors the model's control fields (after calls on Model()).
    void SyncControls();
    tStaffWidget& Staff() const { return *m_staff; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // ---- ISongEditorView ----
    void Relayout(int level) override;
    void AdjustStavesToRange() override;
    void AssignStemDirections() override;
    void SetClickSelectsStaff(bool on) override;
    void SetManagerEditMode(bool on) override;
    int SelectedNoteValue() const override;
    void SelectNoteValue(int value) override;
    void SetAllowedNoteValues(int mask) override;

    void BuildFields(QWidget* parent);
    void BuildEditVoicePanel(QWidget* parent);
    void BuildToolbar(QWidget* parent);
    void Connect();
    // A user's choice in a box: forwarded while the window shows.
    void OnChoice(QComboBox* box, void (tSongEditorModel::*handler)(int));

    tSongEditorModel m_model;
    tCXSongEditManager m_manager;
    std::unique_ptr<tQtNoteToolbar> m_noteToolbar;
    tStaffWidget* m_staff = nullptr;
    QLineEdit* m_title = nullptr;
    QComboBox *m_category = nullptr, *m_composer = nullptr, *m_key = nullptr, *m_modality = nullptr,
              *m_timeSignature = nullptr, *m_voiceCount = nullptr, *m_staffType = nullptr, *m_editVoice = nullptr,
              *m_clef = nullptr, *m_root = nullptr, *m_quality = nullptr, *m_bass = nullptr;
    QLabel *m_rootLabel = nullptr, *m_qualityLabel = nullptr, *m_bassLabel = nullptr;
    QLineEdit* m_tempo = nullptr;
    QToolButton *m_tempoUp = nullptr, *m_tempoDown = nullptr;
    QCheckBox *m_chords = nullptr, *m_swing = nullptr;
    QToolBar* m_toolbar = nullptr;
    QAction* m_noteActions[19] = {};
    QToolButton* m_undo = nullptr;
    QToolButton *m_play = nullptr, *m_stop = nullptr, *m_splitBar = nullptr;
    QSlider* m_zoom = nullptr;
    bool m_syncing = false;
};

namespace MDSongEdit {
// The browser's song editor: one window per edit, its rectangle and staff
// zoom kept in the program settings (song editor rectangle, the user's
// setting 0) between edits.
class tEditorHost final : public ISongEditorHost {
public:
    explicit tEditorHost(ISongPlayback* player = nullptr) : m_player(player) {}
    int EditSong(tCXSong& song, const std::string& caption, const std::vector<std::string>& categories,
                 const std::vector<std::string>& composers) override;
    // Shows the window modally and gives its result; tests put a driver here.
    std::function<int(TMDSongEditorForm&)> RunModal;

private:
    ISongPlayback* m_player;
};
}  // namespace MDSongEdit
