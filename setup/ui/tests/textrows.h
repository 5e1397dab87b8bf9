#pragma once

// The language rows of a window in its tests: each text id reaches the
// control it names (caption, title, list or tab entry), in its form, so a
// language file fills the same controls. Every id gets the text "T<id>".

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QTreeWidget>
#include <QWidget>

#include <gtest/gtest.h>

#include <span>
#include <string>

#include "platform/langtexts.h"

namespace TextRows {

struct tRow {
    int Id;
    const char* Object;         // "" for the window itself (its title)
    const char* Format = "%1";  // %1 the text
    int Item = -1;              // a list, tree or tab entry
};

inline void SetTexts(LangTexts::LangTextRegistry& texts, std::span<const tRow> rows)
{
    for (const tRow& row : rows)
        texts.Set(row.Id, "T" + std::to_string(row.Id));
}

// The text the row's target shows; a null string when it has none.
inline QString Shown(QWidget& window, const tRow& row)
{
    if (!*row.Object)
        return window.windowTitle();
    QObject* target = window.findChild<QObject*>(row.Object);
    if (!target)
        return {};
    if (auto* combo = qobject_cast<QComboBox*>(target))
        return combo->itemText(row.Item);
    if (auto* tree = qobject_cast<QTreeWidget*>(target))
        return row.Item < 0 ? tree->headerItem()->text(0) : tree->topLevelItem(row.Item)->text(0);
    if (auto* tabs = qobject_cast<QTabWidget*>(target))
        return tabs->tabText(row.Item);
    if (auto* button = qobject_cast<QAbstractButton*>(target))
        return button->text();
    if (auto* label = qobject_cast<QLabel*>(target))
        return label->text();
    if (auto* box = qobject_cast<QGroupBox*>(target))
        return box->title();
    if (auto* menu = qobject_cast<QMenu*>(target))
        return menu->title();
    if (auto* action = qobject_cast<QAction*>(target))
        return action->text();
    return {};
}

inline void Expect(QWidget& window, std::span<const tRow> rows)
{
    for (const tRow& row : rows) {
        SCOPED_TRACE(std::string(row.Object) + " " + std::to_string(row.Id));
        EXPECT_EQ(Shown(window, row), QString(row.Format).arg("T" + QString::number(row.Id)));
    }
}

}  // namespace TextRows
