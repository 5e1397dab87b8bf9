#pragma once

// A stand-in for the song-reference editor of the rhythm and melody pages
// until the song database windows exist: it lists the setup's song
// references (song, bars, voices, evaluated voice) with the editor's
// buttons, which stay disabled.

#include <QWidget>

#include "core/setups/setuprecords.h"

class QPushButton;
class QTreeWidget;

class tSongRefEdit : public QWidget {
public:
    explicit tSongRefEdit(QWidget* parent = nullptr);
    // Lists the references; the list stays the setup's (nullptr empties the view).
    void SetSongRefList(const tLessonSongRefList* list);
    QTreeWidget& View() const { return *m_view; }

private:
    QTreeWidget* m_view = nullptr;
};
