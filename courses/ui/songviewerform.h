#pragma once

// The song viewer: one song of a lesson's references on a read-only staff,
// played whole, with the bar range the reference uses when the song has a
// time signature. One window per run (SongViewerForm).

#include <QDialog>

#include "courses/songrefedit.h"
#include "courses/songviewer.h"
#include "instruments/manager.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QWidget;
class tCXStaffImages;
class tStaffWidget;
class ISongPlayback;

class tSongViewerForm : public QDialog {
public:
    explicit tSongViewerForm(QWidget* parent = nullptr);
    ~tSongViewerForm() override;

    // Fills the window for the reference (its song attached); does not show it.
    void ShowSongReference(tLessonSongReference& reference);
    // Hides the bar-range box and never writes the range when false.
    void SetRangeEditable(bool editable) { m_rangeEditable = editable; }
    bool RangeEditable() const { return m_rangeEditable; }
    void SetZoom(int zoom);
    int Zoom() const;
    void SetPlayer(ISongPlayback* player) { m_player = player; }
    const tSongViewerRules& Rules() const { return m_rules; }
    tStaffWidget& Staff() const { return *m_staff; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void SyncBoxes();
    void Play();

    tSongViewerRules m_rules;
    tLessonSongReference* m_reference = nullptr;
    bool m_rangeEditable = false;
    ISongPlayback* m_player = nullptr;
    tCXStandaloneManager m_manager;
    QWidget* m_top = nullptr;
    QGroupBox* m_barRange = nullptr;
    QRadioButton* m_allBars = nullptr;
    QRadioButton* m_customBars = nullptr;
    QSpinBox* m_from = nullptr;
    QSpinBox* m_to = nullptr;
    QSlider* m_zoom = nullptr;
    tStaffWidget* m_staff = nullptr;
    bool m_syncing = false;
};

namespace MDSongViewer {
// The staff artwork of the main window; until it is set the viewer draws
// with art of its own.
void SetStaffImages(tCXStaffImages* images);
tCXStaffImages& StaffImages();
// The single viewer, made on first use.
tSongViewerForm& PrepareSongViewer();
// The viewer as the song-reference editor opens it: its rectangle and staff
// zoom come from and go back to the program settings (song editor
// rectangle, the user's setting 0).
class tViewerHost final : public ISongViewerHost {
public:
    bool ShowReference(tLessonSongReference& reference, bool rangeEditable) override;
    // Shows the window modally and gives its result; tests put a driver here.
    std::function<int(tSongViewerForm&)> RunModal;
};
}  // namespace MDSongViewer
