#pragma once

// The browser's song list: one check-box row per song, the row carrying its
// song (not owned). Columns title, category, bars, voices.

#include <QTreeWidget>

#include "courses/songbrowser.h"

class tCXSongDatabaseListView : public QTreeWidget, public ISongBrowserRows {
public:
    explicit tCXSongDatabaseListView(QWidget* parent = nullptr);

    // Rewrites row index from its song.
    void RefreshItem(int index);
    // Appends a row for song and returns it.
    QTreeWidgetItem* AddSongItem(tCXSong& song);
    static tCXSong* ItemSong(const QTreeWidgetItem* item);

    // ---- ISongBrowserRows ----
    void Clear() override { clear(); }
    int AddSong(tCXSong& song) override { return indexOfTopLevelItem(AddSongItem(song)); }
    int RowCount() const override { return topLevelItemCount(); }
    tCXSong* SongAt(int row) const override { return ItemSong(topLevelItem(row)); }
    int FindSongItem(const tCXSong& song) const override;
    void RemoveRow(int row) override { delete takeTopLevelItem(row); }
    void RefreshRow(int row) override { RefreshItem(row); }
    void SetChecked(int row, bool checked) override;
    bool Checked(int row) const override;
    int SelectedRow() const override;
    void SelectRow(int row) override;
    void SortByTitle() override { sortItems(0, Qt::AscendingOrder); }
    void ScrollTo(int row) override;

    // Check marks set by the program itself raise no check event.
    bool SettingChecks() const { return m_settingChecks; }

private:
    void FillItem(QTreeWidgetItem& item, const tCXSong& song);
    bool m_settingChecks = false;
};
