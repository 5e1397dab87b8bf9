/*
 * Shows songs as rows of a tree without nesting, with a check box in the first column. A row keeps
 * a plain pointer to its song beside copied texts, so lookups compare addresses and a changed song
 * needs RefreshItem. Check marks set by code are made with m_settingChecks raised, which tells
 * them from the user's clicks. The methods that take a row tolerate one that does not exist.
 */
#include "courses/ui/songlistview.h"

#include <QHeaderView>

namespace {
constexpr int kSongRole = Qt::UserRole;
}

tCXSongDatabaseListView::tCXSongDatabaseListView(QWidget* parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Design placeholders; the window that shows the list puts its texts in.
    setHeaderLabels({"xTitle", "xCategory", "xBars", "xVoices"});
    const int widths[] = {215, 200, 50, 50};
    for (int c = 0; c < 4; ++c)
        setColumnWidth(c, widths[c]);
}

// Gives null for a null item, so callers can pass topLevelItem's result unchecked. The row does
// not own the song, which must outlive it.
tCXSong* tCXSongDatabaseListView::ItemSong(const QTreeWidgetItem* item)
{
    return item ? static_cast<tCXSong*>(item->data(0, kSongRole).value<void*>()) : nullptr;
}

void tCXSongDatabaseListView::FillItem(QTreeWidgetItem& item, const tCXSong& song)
{
    item.setText(0, QString::fromStdString(song.Title));
    item.setText(1, QString::fromStdString(song.Category));
    item.setText(2, QString::number(song.BarCount));
    item.setText(3, QString::fromStdString(song.VoiceCountText()));
    item.setTextAlignment(2, Qt::AlignCenter);
    item.setTextAlignment(3, Qt::AlignCenter);
}

void tCXSongDatabaseListView::RefreshItem(int index)
{
    // An index out of range gives a null item, hence a null song, and nothing happens.
    QTreeWidgetItem* item = topLevelItem(index);
    if (tCXSong* song = ItemSong(item))
        FillItem(*item, *song);
}

QTreeWidgetItem* tCXSongDatabaseListView::AddSongItem(tCXSong& song)
{
    auto* item = new QTreeWidgetItem;
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setData(0, kSongRole, QVariant::fromValue<void*>(&song));
    FillItem(*item, song);
    // The old flag is saved and put back rather than set to false, so a caller that has already
    // raised it keeps it raised.
    const bool wasSetting = m_settingChecks;
    m_settingChecks = true;
    item->setCheckState(0, Qt::Unchecked);
    addTopLevelItem(item);
    m_settingChecks = wasSetting;
    return item;
}

int tCXSongDatabaseListView::FindSongItem(const tCXSong& song) const
{
    // The search is given the selected row as its starting point, or -1 without a selection. It
    // looks for the same object, so another song with an equal title does not match.
    return SongListSearch::FindWrapping(topLevelItemCount(), SelectedRow(),
                                        [&](int row) { return SongAt(row) == &song; });
}

void tCXSongDatabaseListView::SetChecked(int row, bool checked)
{
    if (QTreeWidgetItem* item = topLevelItem(row)) {
        const bool wasSetting = m_settingChecks;
        m_settingChecks = true;
        item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
        m_settingChecks = wasSetting;
    }
}

bool tCXSongDatabaseListView::Checked(int row) const
{
    const QTreeWidgetItem* item = topLevelItem(row);
    return item && item->checkState(0) == Qt::Checked;
}

int tCXSongDatabaseListView::SelectedRow() const
{
    const QList<QTreeWidgetItem*> items = selectedItems();
    // Selection is single, so the first item is the only one; -1 stands for none.
    return items.isEmpty() ? -1 : indexOfTopLevelItem(items.first());
}

void tCXSongDatabaseListView::SelectRow(int row)
{
    // Clearing comes first, so a row that does not exist, such as -1, leaves nothing selected.
    clearSelection();
    if (QTreeWidgetItem* item = topLevelItem(row)) {
        item->setSelected(true);
        setCurrentItem(item);
    }
}

void tCXSongDatabaseListView::ScrollTo(int row)
{
    if (QTreeWidgetItem* item = topLevelItem(row))
        scrollToItem(item);
}
