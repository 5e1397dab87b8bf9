#pragma once

// The song-reference editor of the rhythm and melody pages: the reference
// list with its cell menus and buttons, the song browser to add songs, the
// viewer to choose bars and the player (courses/ui/songrefeditwidget.h).

#include "courses/ui/songrefeditwidget.h"

class tSongRefEdit : public tSongRefEditWidget {
public:
    explicit tSongRefEdit(QWidget* parent = nullptr) : tSongRefEditWidget(parent) {}
    using tSongRefEditWidget::SetSongRefList;
    // The pages hand the list of the setup they edit; the editor changes
    // that list in place.
    void SetSongRefList(const tLessonSongRefList* list)
    {
        tSongRefEditWidget::SetSongRefList(const_cast<tLessonSongRefList*>(list));
    }
};
