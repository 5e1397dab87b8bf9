#pragma once

// The song database browser window: the song list with its filters, play,
// the song commands and the import and export buttons, in browse mode (one
// closing button) or pick mode (OK and Cancel). Its rules are tSongBrowser;
// one window per run (MDDatabase::ShowSongDatabase).

#include <QDialog>

#include "courses/songbrowser.h"
#include "courses/songrefedit.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class tCXSongDatabaseListView;

class tSongDatabaseForm : public QDialog {
public:
    tSongDatabaseForm(QWidget* parent, ISongEditorHost* editor, ISongPlayback* player);
    ~tSongDatabaseForm() override;

    tSongBrowser& Browser() { return *m_browser; }
    tCXSongDatabaseListView& ListView() const { return *m_list; }
    // The mode's buttons, as every ShowSongDatabase sets them.
    void Prepare(bool pickMode);

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QPushButton* AddButton(QWidget* parent, const char* name, const QString& text);
    void SyncState();
    void FilterSelected();

    tCXSongDatabaseListView* m_list = nullptr;
    std::unique_ptr<tSongBrowser> m_browser;
    QComboBox* m_categories = nullptr;
    QComboBox* m_composers = nullptr;
    QComboBox* m_voiceCount = nullptr;
    QComboBox* m_chords = nullptr;
    QLineEdit* m_title = nullptr;
    QLabel* m_total = nullptr;
    QLabel* m_shown = nullptr;
    QLabel* m_selected = nullptr;
    QPushButton *m_play = nullptr, *m_stop = nullptr, *m_add = nullptr, *m_edit = nullptr, *m_duplicate = nullptr,
                *m_delete = nullptr, *m_selectAll = nullptr, *m_deselectAll = nullptr, *m_import = nullptr,
                *m_export = nullptr, *m_importXml = nullptr, *m_ok = nullptr, *m_cancel = nullptr;
    bool m_syncing = false;
};

namespace MDDatabase {
// The editor and player the browser uses; set at start-up before its first showing.
void SetServices(ISongEditorHost* editor, ISongPlayback* player);
// Makes the single browser on first use (with that owner and path; later
// calls keep the first path) and prepares it for the mode; does not show it.
tSongDatabaseForm& ShowSongDatabase(QWidget* owner, const std::string& databasePath, bool pickMode);
// The browser as the song-reference editor picks with it.
class tPickHost final : public ISongPickHost {
public:
    int PickSongs(const std::string& databasePath, const std::string& authorName, std::vector<std::int64_t>& ids,
                  const std::function<void(bool, std::int64_t, std::int64_t)>& changed) override;
    // Shows the window modally and gives its result; tests put a driver here.
    std::function<int(tSongDatabaseForm&)> RunModal;
};
}  // namespace MDDatabase
