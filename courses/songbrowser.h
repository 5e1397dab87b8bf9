#pragma once

// The song database browser's rules: the database it holds, browse and pick
// modes, the read-only and edit states, the check marks (SelectedSongs) and
// the picked IDs, the filter boxes, and the song, import and export
// commands. The list control is reached through ISongBrowserRows, the song
// editor through ISongEditorHost; boxes go through DialogHelpers. The window
// (courses/ui/songbrowserform.h) mirrors the state fields after each call.
// Main thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "courses/song.h"
#include "courses/songdb.h"

class ISongPlayback;

namespace SongListSearch {
// The first index from start (0 when start is outside) whose pred holds,
// going on at 0 after the last; -1 when none.
int FindWrapping(int count, int start, const std::function<bool(int)>& pred);
}  // namespace SongListSearch

// The song list control: one checkable row per song, the row carrying it.
class ISongBrowserRows {
public:
    virtual ~ISongBrowserRows() = default;
    virtual void Clear() = 0;
    virtual int AddSong(tCXSong& song) = 0;            // returns the row
    virtual int RowCount() const = 0;
    virtual tCXSong* SongAt(int row) const = 0;
    virtual int FindSongItem(const tCXSong& song) const = 0;   // -1 none
    virtual void RemoveRow(int row) = 0;
    virtual void RefreshRow(int row) = 0;
    virtual void SetChecked(int row, bool checked) = 0;   // raises no check event
    virtual bool Checked(int row) const = 0;
    virtual int SelectedRow() const = 0;
    virtual void SelectRow(int row) = 0;
    virtual void SortByTitle() = 0;
    virtual void ScrollTo(int row) = 0;
};

// The song editor window: edits song (new or stored) with the browser's
// suggestions; returns the modal result (1 OK).
class ISongEditorHost {
public:
    virtual ~ISongEditorHost() = default;
    virtual int EditSong(tCXSong& song, const std::string& caption, const std::vector<std::string>& categories,
                         const std::vector<std::string>& composers) = 0;
};

class tSongBrowser {
public:
    using tSongChanged = std::function<void(bool deleted, std::int64_t oldId, std::int64_t newId)>;

    tSongBrowser(ISongBrowserRows& rows, ISongEditorHost* editor, ISongPlayback* player);
    tSongBrowser(const tSongBrowser&) = delete;
    tSongBrowser& operator=(const tSongBrowser&) = delete;

    // Every call of ShowSongDatabase: the buttons of the mode.
    void Prepare(bool pickMode);
    // The window shows: opens the database in its mode.
    void Shown();
    // The window hides: closes, read-only from now on.
    void Hidden();
    // The window closes with result (1 OK, 2 Cancel).
    void CloseQuery(int modalResult);
    // True when the database is writable afterwards; 1986 when it is not.
    bool SetEditable(bool editable);

    // ---- list events ----
    void ItemChecked(int row, bool checked);
    void SelectionChanged();
    void SelectAll(bool checked);

    // ---- filter ----
    // The boxes changed (text of the category and composer boxes, title text,
    // voice-count and chords rows).
    void FilterChanged(const std::string& category, const std::string& composer, const std::string& title,
                       int voiceRow, int chordsRow);
    void ResetFilter();
    // The box's entries after a refill: the "all" text, then list; keeps
    // the choice as the rules say. Returns the entry to select (-1 none).
    int FillFilterCombo(std::vector<std::string>& entries, const std::string& current, const std::string& value,
                        bool keep, const std::vector<std::string>& list) const;

    // ---- commands ----
    void AddSong();
    void EditSong();
    void DuplicateSong();
    void DeleteSong();
    void Play();
    void Stop();
    void ImportDatabase();
    void ExportDatabase();
    void ImportMusicXML();
    // One score: interactive shows its warnings and the editor.
    int ImportMusicXmlSong(const std::string& fileName, bool interactive);

    tCXSongDatabase Database;
    tCXSongList SelectedSongs;                      // refers only; in checking order
    std::vector<std::int64_t>* PickedSongIDs = nullptr;
    tSongChanged OnSongChanged;
    tSongFilter Filter;
    std::vector<std::string> Categories, Composers;
    std::string ImportFolder, ExportFolder;
    std::function<void()> OnStateChanged;           // the window mirrors the fields below

    // ---- shown state ----
    bool PickMode = false;
    bool ListEnabled = false;
    bool AddEnabled = false, EditEnabled = false, DuplicateEnabled = false, DeleteEnabled = false;
    bool ImportEnabled = false, ExportEnabled = false;
    bool PlayEnabled = false, StopEnabled = false;
    bool CategoriesEnabled = false, ComposersEnabled = false;
    std::vector<std::string> CategoryEntries, ComposerEntries;
    int CategoryIndex = -1, ComposerIndex = -1;
    int TotalCount = 0;

private:
    void DatabaseOpened();
    void DatabaseClosed();
    void SongInserted(tCXSong& song);
    void SongDeleted(tCXSong& song);
    void SongUpdated(tCXSong& song);
    void RefreshCategories(bool keep, const std::string& value);
    void RefreshComposers(bool keep, const std::string& value);
    void ShowSongs(const tCXSongList& songs);
    int RunEditor(tCXSong& song, int captionId);
    void EditNewSong(std::unique_ptr<tCXSong> song);
    bool OpenQuietly();
    void Changed();
    tCXSong* SelectedSong() const;

    ISongBrowserRows& m_rows;
    ISongEditorHost* m_editor;
    ISongPlayback* m_player;
};
