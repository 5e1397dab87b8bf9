#pragma once

// The editor of a setup's song references behind the rhythm and melody
// pages: the rows, their cell menus, the buttons, and the browser, viewer
// and player it calls. The widgets are reached through the small interfaces
// below (Qt adapters in courses/ui/songrefeditwidget.h, fakes in tests).
// Main thread.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "setups/setuprecords.h"

class tCXSong;
class tCXSongDatabase;
class tCXVoiceListEdit;

constexpr int kSongRefColumns = 5;   // title, bars, voices, evaluated voice, other voices
using tSongRefRowTexts = std::array<std::string, kSongRefColumns>;

// The reference list view; rows stand in the order of the reference list.
class ISongRefListView {
public:
    virtual ~ISongRefListView() = default;
    virtual int RowCount() const = 0;
    virtual int SelectedRow() const = 0;          // -1 none
    virtual void SelectRow(int row) = 0;          // -1 clears the selection
    virtual void InsertRow(int row, const tSongRefRowTexts& texts, std::int64_t songId) = 0;
    virtual void SetCell(int row, int column, const std::string& text) = 0;
    virtual void DeleteRow(int row) = 0;
    virtual void Clear() = 0;
    virtual int ColumnWidth(int column) const = 0;
};

enum class tSongRefButton { MoveUp, MoveDown, Play, Stop, Delete, Duplicate };

class ISongRefButtons {
public:
    virtual ~ISongRefButtons() = default;
    virtual void SetEnabled(tSongRefButton button, bool enabled) = 0;
};

struct tSongRefMenuItem {
    std::string Caption;
    int Tag = 0;
    bool Radio = false;
    bool Checked = false;
};

// The cells' pop-up menu: shows the items at a point of the list view; a
// chosen item comes back through tSongRefEditor::MenuItemClicked.
class ISongRefMenu {
public:
    virtual ~ISongRefMenu() = default;
    virtual void Popup(const std::vector<tSongRefMenuItem>& items, int x, int y) = 0;
};

// The song database browser in pick mode: ids start checked and come back
// picked; the modal result (1 OK).
class ISongPickHost {
public:
    virtual ~ISongPickHost() = default;
    virtual int PickSongs(const std::string& databasePath, const std::string& authorName,
                          std::vector<std::int64_t>& ids,
                          const std::function<void(bool deleted, std::int64_t oldId, std::int64_t newId)>& changed) = 0;
};

// The song viewer for one reference; true when it closed with OK (it wrote
// the chosen bars into the reference then).
class ISongViewerHost {
public:
    virtual ~ISongViewerHost() = default;
    virtual bool ShowReference(tLessonSongReference& reference, bool rangeEditable) = 0;
};

// What song playback needs of the MIDI player.
class ISongPlayback {
public:
    virtual ~ISongPlayback() = default;
    virtual void Stop() = 0;
    // Play style 0, metronome and count-in off, piano profile; the play tag
    // when it is 0 or more.
    virtual void PrepareForSongs(int playTag) = 0;
    virtual void SetTempo(int bpm, int timeSignature) = 0;
    // Every unmuted voice over the bars (-1, -1: the whole song).
    virtual void PlayVoiceList(tCXVoiceListEdit& voices, int firstBar, int lastBar) = 0;
};

// Where the editor's helpers are; the pages' editors take the installed set.
struct tSongRefServices {
    tCXSongDatabase* SongDatabase = nullptr;   // the kernel's database
    ISongPickHost* Browser = nullptr;
    ISongViewerHost* Viewer = nullptr;
    ISongPlayback* Player = nullptr;
    std::function<std::string()> AuthorName;   // the logged-in user's full name
};

class tSongRefEditor {
public:
    static constexpr int kPlayTagSongs = 252;
    static constexpr int kMaxMenuVoices = kSongRefVoiceCount;   // a reference has eight flags

    tSongRefEditor(ISongRefListView& view, ISongRefButtons& buttons, ISongRefMenu& menu,
                   const tSongRefServices& services);

    // Binds the setup's list and rebuilds the rows; null empties the view.
    void SetSongRefList(tLessonSongRefList* list);
    tLessonSongRefList* SongRefList() const { return m_list; }
    tSongRefServices& Services() { return m_services; }

    // Optional call-backs of the course editor's lesson pages; unset they do nothing.
    std::function<int(const tCXSong& song)> CountSongUsage;
    std::function<void(bool deleted, std::int64_t oldId, std::int64_t newId)> SongIDReplaced;
    std::function<void(const std::vector<std::int64_t>& ids)> CopySongs;

    // ---- view events ----
    void MouseDown(int x, int y, int screenX, int screenY);
    void Click();                           // a plain click on a cell
    void ContextPopup(int x, int y, int screenX, int screenY);
    void SelectionChanged();
    bool EditingAllowed() const { return m_clickedColumn != 3 && m_clickedColumn != 4; }
    void MenuItemClicked(int index);

    // ---- buttons ----
    void AddClick();
    void DuplicateClick();
    void DeleteClick();
    void MoveUpClick() { Move(-1); }
    void MoveDownClick() { Move(+1); }
    void PlayClick();
    void StopClick();
    void OpenSongViewer();

    // Rows and their texts.
    void RefreshList();
    static tSongRefRowTexts RowTexts(const tLessonSongReference& reference);
    // Cells open menus; ids ignore case as the pages' list sorts.
    static bool TitleLess(const std::string& a, const std::string& b);

    int ClickedColumn() const { return m_clickedColumn; }
    int ClickedItem() const { return m_clickedItem; }
    const std::vector<tSongRefMenuItem>& MenuItems() const { return m_menuItems; }

private:
    enum class tMenuKind { None, Bars, EvaluatedVoice, OtherVoices };
    void CellLogic(bool fromClick);
    tCXSong* AttachedSong(tLessonSongReference& reference);
    bool ReadableSong(tLessonSongReference& reference);
    int MenuVoiceCount(tCXSong& song);
    void Move(int delta);
    void UpdateRow(int row);
    void ShowMenu(tMenuKind kind, std::vector<tSongRefMenuItem> items);
    void BarsChosen(int tag);
    void EvaluatedVoiceChosen(int tag);
    void OtherVoicesChanged();

    ISongRefListView& m_view;
    ISongRefButtons& m_buttons;
    ISongRefMenu& m_menu;
    tSongRefServices m_services;
    tLessonSongRefList* m_list = nullptr;
    int m_clickedColumn = -1;
    int m_clickedItem = -1;
    int m_popupX = 0;
    int m_popupY = 0;
    tMenuKind m_menuKind = tMenuKind::None;
    std::vector<tSongRefMenuItem> m_menuItems;
};
