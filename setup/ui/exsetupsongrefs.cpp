/*
 * Shows the song references of an exercise setup as a read-only table with a row of disabled
 * buttons below. The constructor builds both, and SetSongRefList refills the rows from a list it
 * reads but does not keep, so it must be called again after the list changes.
 */
#include "setup/ui/exsetupsongrefs.h"

#include <bit>

#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "setup/ui/setupdialog_common.h"

using SetupDialogUi::Text;

tSongRefEdit::tSongRefEdit(QWidget* parent) : QWidget(parent)
{
    setObjectName("SongRefEditor");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_view = new QTreeWidget(this);
    m_view->setObjectName("SongListView");
    m_view->setRootIsDecorated(false);
    m_view->setHeaderLabels({Text(1959), Text(1960), Text(1961), Text(1963)});
    layout->addWidget(m_view, 1);
    auto* buttons = new QHBoxLayout;
    const std::pair<const char*, QString> named[] = {
        {"ButtonAddMelody", Text(1951) + "..."}, {"ButtonRemove", Text(1952)}, {"btnDuplicate", Text(1953)},
        {"Btn_MoveUp", Text(1955)},             {"Btn_MoveDown", Text(1956)}, {"Btn_Play", Text(137)},
    };
    for (const auto& [name, caption] : named) {
        auto* button = new QPushButton(caption, this);
        button->setObjectName(name);
        button->setEnabled(false);   // the song database windows are not there yet
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    layout->addLayout(buttons);
}

// Null empties the table. The view owns its rows, so clear also deletes them.
void tSongRefEdit::SetSongRefList(const tLessonSongRefList* list)
{
    m_view->clear();
    if (!list)
        return;
    for (int i = 0; i < list->Count(); ++i) {
        const tLessonSongReference& ref = list->GetReference(i);
        // A negative first bar shows as a dash; bars 1 and 8 give 1-8.
        const QString bars = ref.FirstBar < 0 ? QStringLiteral("-") : QString("%1-%2").arg(ref.FirstBar).arg(ref.LastBar);
        auto* row = new QTreeWidgetItem(m_view);
        row->setText(0, QString("#%1").arg(ref.SongID));
        row->setText(1, bars);
        // Counts the bits set in the mask: binary 101 shows 2. popcount takes unsigned types only,
        // hence the cast.
        row->setText(2, QString::number(std::popcount(static_cast<unsigned>(ref.UsedVoiceMask()))));
        // Voices count from 0 in the data and from 1 on the screen.
        row->setText(3, QString::number(ref.EvalVoice + 1));
    }
}
