#pragma once

// The song-reference editor as the rhythm and melody pages show it: the
// reference list, its buttons and the cells' pop-up menu, driving a
// tSongRefEditor. The services (database, browser, viewer, player) are
// installed once at start-up and taken by every editor made afterwards.

#include <memory>

#include <QWidget>

#include "courses/songrefedit.h"

class QMenu;
class QPushButton;
class QTreeWidget;

class tSongRefEditWidget : public QWidget {
public:
    explicit tSongRefEditWidget(QWidget* parent = nullptr);
    ~tSongRefEditWidget() override;

    // The setup's list; the editor changes it in place (null empties the view).
    void SetSongRefList(tLessonSongRefList* list);
    tSongRefEditor& Editor() const { return *m_editor; }
    QTreeWidget& View() const { return *m_view; }
    QPushButton* Button(tSongRefButton button) const;
    QPushButton* AddButton() const { return m_add; }

    // The services every editor takes at its next command. Unset helpers are
    // the program's: the song browser, the song viewer, the MIDI player and
    // the logged-in user's full name; without a song database nothing can be
    // added.
    static void InstallServices(const tSongRefServices& services);
    static const tSongRefServices& InstalledServices();
    static tSongRefServices EffectiveServices();
    // Helpers of this editor alone (a course's own song database in lesson
    // mode); the fields it sets win over the installed ones.
    void SetOwnServices(const tSongRefServices& services);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Takes the installed services; Add needs a database.
    void Refresh();
    class tViewAdapter;
    class tButtonsAdapter;
    class tMenuAdapter;
    QTreeWidget* m_view = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_buttons[6] = {};
    QMenu* m_menu = nullptr;
    std::unique_ptr<tViewAdapter> m_viewAdapter;
    std::unique_ptr<tButtonsAdapter> m_buttonsAdapter;
    std::unique_ptr<tMenuAdapter> m_menuAdapter;
    std::unique_ptr<tSongRefEditor> m_editor;
    tSongRefServices m_own;
};
