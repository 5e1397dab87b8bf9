/*
 * Drives the song browser without drawing it: rows, editor, player and dialogs are reached through
 * interfaces and helpers, and OnStateChanged announces new state. Database events do the list
 * upkeep, so commands change the database and the handlers adjust rows, filter lists and counts.
 * The database is kept read-only until a command needs to write; SetEditable then closes and
 * reopens it, which replaces the loaded songs. Song pointers must therefore be fetched after that
 * call. SelectedSongs holds references to the checked songs, including those the filter currently
 * hides, and is valid only while the database is open.
 */
#include "courses/songbrowser.h"

#include <unistd.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>

#include "core/dialoghelpers.h"
#include "core/sysinfo.h"
#include "courses/musicxml.h"
#include "courses/songguard.h"
#include "courses/songrefedit.h"
#include "music/songstream.h"
#include "music/voicelists.h"
#include "platform/format.h"
#include "platform/langtexts.h"

namespace {

constexpr int kTxtAll = 1983;
constexpr int kTxtOpenFailed = 1984;
constexpr int kTxtEditFailed = 1986;
constexpr int kTxtDeleteQuestion = 1987;
constexpr int kTxtImportTitle = 1988;
constexpr int kTxtImported = 1989;
constexpr int kTxtImportFailed = 1990;
constexpr int kTxtExportTitle = 1991;
constexpr int kTxtExported = 1992;
constexpr int kTxtNothingChecked = 1993;
constexpr int kTxtNotReplaced = 1994;
constexpr int kTxtExportFailed = 1995;
constexpr int kTxtDatabaseFilter = 1996;
constexpr int kTxtXmlFailed = 1998;
constexpr int kTxtXmlNotRead = 1999;
constexpr int kTxtNewSong = 1974;
constexpr int kTxtEditSong = 1975;
constexpr int kTxtXmlTitle = 2217;
// A partial import succeeded: the box says so and lists what was left out
// (7064 would call it a failure).
constexpr int kTxtPartlyImported = 9250;
constexpr const char* kUpgraded = "xYour database has been upgraded to the new version.";
constexpr const char* kTooNew =
    "xThe database was created using more recent version of Cantorix. Please update your copy.";

std::string Folder(const std::string& file) { return std::filesystem::path(file).parent_path().string(); }
std::string NameOnly(const std::string& file) { return std::filesystem::path(file).filename().string(); }

bool SamePath(const std::string& a, const std::string& b)
{
    std::error_code error;
    // equivalent compares the files themselves, so it sees through links, but it fails when a path
    // does not exist. The comparison of the normalized paths covers that case.
    if (std::filesystem::equivalent(a, b, error))
        return true;
    return std::filesystem::weakly_canonical(a, error) == std::filesystem::weakly_canonical(b, error);
}

// An existing target can be replaced when nobody holds its lock and its
// folder takes the new file.
bool CanReplace(const std::string& file)
{
    std::error_code error;
    // A target that does not exist yet needs no lock.
    if (!std::filesystem::exists(file, error))
        return true;
    tSongDatabaseLock lock;
    if (!lock.Acquire(file, false))
        return false;
    const std::string folder = Folder(file);
    // Write access to the folder is what counts, because replacing a file changes the folder's
    // entries. A bare file name has no parent path, so "." stands for the current folder.
    return ::access(folder.empty() ? "." : folder.c_str(), W_OK) == 0;
}

bool Contains(const std::vector<std::int64_t>& ids, std::int64_t id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

int SongListSearch::FindWrapping(int count, int start, const std::function<bool(int)>& pred)
{
    // Visits each row at most once, beginning at start: with count 5 and start 3 the order is 3,
    // 4, 0, 1, 2. A start outside the list, such as one past the last row, begins at row 0.
    if (count <= 0)
        return -1;
    if (start < 0 || start >= count)
        start = 0;
    for (int n = 0; n < count; ++n) {
        const int row = (start + n) % count;
        if (pred(row))
            return row;
    }
    return -1;
}

tSongBrowser::tSongBrowser(ISongBrowserRows& rows, ISongEditorHost* editor, ISongPlayback* player)
    : m_rows(rows), m_editor(editor), m_player(player)
{
    Database.CategoryAllString = LangText(kTxtAll);
    // The filter begins on the "all" text, which the database must know first, as it is also the
    // first entry of both combo lists.
    Filter.Category = Database.CategoryAllString;
    Filter.Composer = Database.CategoryAllString;
    std::string documents;
    OSCommon::GetDocumentsFolder(documents);
    ImportFolder = ExportFolder = documents;
    // The handlers capture this, so the browser must stay at its address for as long as the
    // database can raise events.
    Database.OnDatabaseOpen = [this](tCXSongDatabase&) { DatabaseOpened(); };
    Database.OnDatabaseClose = [this](tCXSongDatabase&) { DatabaseClosed(); };
    Database.OnDatabaseUpgrade = [](tCXSongDatabase&, tDbVersionUpgradeStatus status) {
        DialogHelpers::ShowAppMessageBox(status == dbVersionUpgraded ? kUpgraded : kTooNew, "",
                                         DialogHelpers::mbOk);
    };
    Database.OnSongInsert = [this](tCXSongDatabase&, tCXSong& song) { SongInserted(song); };
    Database.OnSongDelete = [this](tCXSongDatabase&, tCXSong& song) { SongDeleted(song); };
    Database.OnSongUpdate = [this](tCXSongDatabase&, tCXSong& song) { SongUpdated(song); };
}

void tSongBrowser::Changed()
{
    if (OnStateChanged)
        OnStateChanged();
}

tCXSong* tSongBrowser::SelectedSong() const
{
    // Null when no row is selected; callers check for it.
    const int row = m_rows.SelectedRow();
    return row >= 0 ? m_rows.SongAt(row) : nullptr;
}

// ---- showing and modes ------------------------------------------------------

void tSongBrowser::Prepare(bool pickMode)
{
    PickMode = pickMode;
    SelectionChanged();
}

bool tSongBrowser::OpenQuietly()
{
    // Opening can fail by returning false or by throwing; callers get false for both.
    try {
        return Database.Open(false);
    } catch (const std::exception&) {
        return false;
    }
}

void tSongBrowser::Shown()
{
    if (OpenQuietly())
        TotalCount = Database.SongCount();
    else
        DialogHelpers::ShowInfoMessage(LangText(kTxtOpenFailed), "");
    // Play and Stop stay off until SelectionChanged finds a selected row.
    PlayEnabled = StopEnabled = false;
    Changed();
}

void tSongBrowser::Hidden()
{
    Database.Close(false);
    // The mode is set back after closing, so the next showing starts read-only again.
    if (!Database.ReadOnly())
        Database.SetReadOnly(true);
    Changed();
}

void tSongBrowser::CloseQuery(int modalResult)
{
    Stop();
    // The IDs are collected before edit mode is left, because the reopening closes the database
    // and DatabaseClosed empties SelectedSongs. CollectIDs appends, hence the clear before it. A
    // modal result other than 1 leaves the caller's picks as they were.
    if (modalResult == 1 && PickedSongIDs) {
        PickedSongIDs->clear();
        SelectedSongs.CollectIDs(*PickedSongIDs);
        (void)SetEditable(false);   // leaving edit mode cannot fail
    } else if (modalResult != 1) {
        (void)SetEditable(false);
    }
}

bool tSongBrowser::SetEditable(bool editable)
{
    if (Database.ReadOnly() == !editable)
        return true;
    // The row number is kept, not the song: the rows are rebuilt on reopening and a pointer to the
    // old song would no longer be valid.
    const int row = m_rows.SelectedRow();
    Database.Close(false);
    Database.SetReadOnly(!editable);
    // When the database cannot be opened for writing, the user is told and the browser falls back
    // to read-only. The return value is then false, and the commands that need to write stop
    // there.
    if (!OpenQuietly()) {
        DialogHelpers::ShowInfoMessage(LangText(kTxtEditFailed), "");
        Database.Close(false);
        Database.SetReadOnly(true);
        (void)OpenQuietly();   // read-only again; a failure leaves the list empty
    }
    m_rows.SelectRow(row);
    SelectionChanged();
    return !Database.ReadOnly();
}

// ---- database events ----------------------------------------------------------

void tSongBrowser::ShowSongs(const tCXSongList& songs)
{
    // Rows are rebuilt from the given songs and their check marks restored from SelectedSongs. A
    // checked song that the filter hides stays selected and is shown checked again once it
    // reappears.
    m_rows.Clear();
    for (int i = 0; i < songs.Count(); ++i) {
        tCXSong& song = *songs.Items(i);
        const int row = m_rows.AddSong(song);
        if (SelectedSongs.IndexOf(&song) >= 0)
            m_rows.SetChecked(row, true);
    }
}

void tSongBrowser::DatabaseOpened()
{
    ListEnabled = true;
    tCXSongList all;
    // The null filter gives every song, so picked songs are found even when the filter applied
    // further down hides them.
    Database.ApplyFilter(all, nullptr);
    m_rows.Clear();
    for (int i = 0; i < all.Count(); ++i) {
        tCXSong& song = *all.Items(i);
        const int row = m_rows.AddSong(song);
        if (PickedSongIDs && Contains(*PickedSongIDs, song.GetID())) {
            SelectedSongs.AddRef(song);
            m_rows.SetChecked(row, true);
        }
    }
    m_rows.SortByTitle();
    AddEnabled = ImportEnabled = ExportEnabled = CategoriesEnabled = ComposersEnabled = true;
    // With keep set the lists are always read again. The two combo boxes then go back to their
    // first entry, the "all" text, whatever they showed before.
    RefreshCategories(true, {});
    CategoryIndex = 0;
    Filter.Category = CategoryEntries.empty() ? std::string() : CategoryEntries[0];
    RefreshComposers(true, {});
    ComposerIndex = 0;
    Filter.Composer = ComposerEntries.empty() ? std::string() : ComposerEntries[0];
    // The title, voice and chord boxes keep their choice between showings:
    // the list follows them rather than showing every song under them.
    if (!Filter.Title.empty() || Filter.VoiceCount > 0 || Filter.Chords != 0) {
        tCXSongList shown;
        Database.ApplyFilter(shown, &Filter);
        // This second filling takes its check marks from SelectedSongs, which the loop over all
        // songs has just filled.
        ShowSongs(shown);
        m_rows.SortByTitle();
    }
    TotalCount = Database.SongCount();
    Changed();
}

void tSongBrowser::DatabaseClosed()
{
    m_rows.Clear();
    ListEnabled = false;
    CategoryEntries.clear();
    ComposerEntries.clear();
    CategoryIndex = ComposerIndex = -1;
    CategoriesEnabled = ComposersEnabled = false;
    Categories.clear();
    Composers.clear();
    // The database owns the songs and this list only refers to them, so no entry may outlast the
    // closing.
    SelectedSongs.Clear();
    AddEnabled = EditEnabled = DuplicateEnabled = DeleteEnabled = ImportEnabled = ExportEnabled = false;
    Changed();
}

void tSongBrowser::SongInserted(tCXSong& song)
{
    TotalCount = Database.SongCount();
    // The row is added without asking the filter, so a new song is visible even when the filter
    // would hide it.
    m_rows.AddSong(song);
    RefreshCategories(false, {});
    RefreshComposers(false, {});
    m_rows.SortByTitle();
    // The row is looked up after sorting, since sorting moves it.
    const int row = m_rows.FindSongItem(song);
    // Scrolling one row further keeps the next song in view as well. With 10 rows and the new song
    // in row 9, min(10, 9) stays on the last row.
    m_rows.ScrollTo(std::min(row + 1, m_rows.RowCount() - 1));
    m_rows.SelectRow(row);
    SelectionChanged();
}

void tSongBrowser::SongDeleted(tCXSong& song)
{
    TotalCount = Database.SongCount();   // the row is already gone from the file
    // A song hidden by the filter has no row, but its selection and picked ID must still go.
    const int row = m_rows.FindSongItem(song);
    if (row >= 0)
        m_rows.RemoveRow(row);
    SelectedSongs.Remove(song);
    if (PickedSongIDs) {
        auto& ids = *PickedSongIDs;
        // The song is still alive in this event, so its ID can be computed here. Without this the
        // caller's picks would name a song that no longer exists.
        ids.erase(std::remove(ids.begin(), ids.end(), song.GetID()), ids.end());
    }
    RefreshCategories(false, {});
    RefreshComposers(false, {});
    Changed();
}

void tSongBrowser::SongUpdated(tCXSong& song)
{
    const int row = m_rows.FindSongItem(song);
    if (row >= 0)
        m_rows.RefreshRow(row);
    // The song's category is passed as the fallback. If the box shows Jazz and the only Jazz song
    // becomes Blues, Jazz is gone from the list and the box moves on to Blues instead of to no
    // entry.
    RefreshCategories(true, song.Category);
    RefreshComposers(true, song.Composer);
    Changed();
}

// ---- list events ----------------------------------------------------------------

void tSongBrowser::ItemChecked(int row, bool checked)
{
    tCXSong* song = m_rows.SongAt(row);
    if (!song)
        return;
    // Adding only when not yet listed keeps every song in SelectedSongs once, even if the same
    // check is reported twice.
    const bool listed = SelectedSongs.IndexOf(song) >= 0;
    if (checked && !listed)
        SelectedSongs.AddRef(*song);
    else if (!checked && listed)
        SelectedSongs.Remove(*song);
    Changed();
}

void tSongBrowser::SelectionChanged()
{
    const bool selected = m_rows.SelectedRow() >= 0;
    DeleteEnabled = EditEnabled = DuplicateEnabled = PlayEnabled = StopEnabled = selected;
    Changed();
}

void tSongBrowser::SelectAll(bool checked)
{
    // Works on the visible rows only; checked songs that the filter hides keep their state.
    // ItemChecked is called for each row so that SelectedSongs follows the marks.
    for (int row = 0; row < m_rows.RowCount(); ++row) {
        m_rows.SetChecked(row, checked);
        ItemChecked(row, checked);
    }
}

// ---- filter ------------------------------------------------------------------------

int tSongBrowser::FillFilterCombo(std::vector<std::string>& entries, const std::string& current,
                                  const std::string& value, bool keep, const std::vector<std::string>& list) const
{
    // Rebuilds the entries with the "all" text at index 0 and returns the index to show, or -1
    // when the text is not there. With keep, an entry that vanished from the list is replaced by
    // value; without it, only current is looked up.
    entries.clear();
    entries.push_back(Database.CategoryAllString);
    entries.insert(entries.end(), list.begin(), list.end());
    const auto indexOf = [&](const std::string& text) {
        const auto it = std::find(entries.begin(), entries.end(), text);
        return it == entries.end() ? -1 : static_cast<int>(it - entries.begin());
    };
    if (!keep)
        return indexOf(current);
    if (current == Database.CategoryAllString)
        return 0;
    if (std::find(list.begin(), list.end(), current) == list.end())
        return indexOf(value);
    return indexOf(current);
}

void tSongBrowser::RefreshCategories(bool keep, const std::string& value)
{
    // Without keep, an unchanged number of categories ends the call before anything is read or the
    // box is touched.
    if (!keep && static_cast<int>(Categories.size()) == Database.CategoryCount())
        return;
    Database.ReadCategories(Categories);
    // This must be a copy: FillFilterCombo clears CategoryEntries before it looks for the current
    // text.
    const std::string current =
        CategoryIndex >= 0 && CategoryIndex < static_cast<int>(CategoryEntries.size()) ? CategoryEntries[CategoryIndex]
                                                                                      : std::string();
    CategoryIndex = FillFilterCombo(CategoryEntries, current, value, keep, Categories);
    // Index -1 becomes an empty category, which the filter takes as any.
    Filter.Category = CategoryIndex >= 0 ? CategoryEntries[CategoryIndex] : std::string();
}

void tSongBrowser::RefreshComposers(bool keep, const std::string& value)
{
    if (!keep && static_cast<int>(Composers.size()) == Database.ComposerCount())
        return;
    Database.ReadComposers(Composers);
    // Copied for the same reason as the category, as the entries are cleared before the search.
    const std::string current =
        ComposerIndex >= 0 && ComposerIndex < static_cast<int>(ComposerEntries.size()) ? ComposerEntries[ComposerIndex]
                                                                                      : std::string();
    ComposerIndex = FillFilterCombo(ComposerEntries, current, value, keep, Composers);
    Filter.Composer = ComposerIndex >= 0 ? ComposerEntries[ComposerIndex] : std::string();
}

void tSongBrowser::FilterChanged(const std::string& category, const std::string& composer, const std::string& title,
                                 int voiceRow, int chordsRow)
{
    // Returning early when nothing differs saves a new query and keeps the selected row, which the
    // rebuilding of the rows would lose.
    if (category == Filter.Category && composer == Filter.Composer && title == Filter.Title &&
        voiceRow == Filter.VoiceCount && chordsRow == Filter.Chords)
        return;
    Filter.Category = category;
    Filter.Composer = composer;
    Filter.Title = title;
    Filter.VoiceCount = voiceRow;
    Filter.Chords = static_cast<std::uint8_t>(chordsRow);
    const auto at = [](const std::vector<std::string>& entries, const std::string& text) {
        const auto it = std::find(entries.begin(), entries.end(), text);
        return it == entries.end() ? -1 : static_cast<int>(it - entries.begin());
    };
    // A text that is not among the entries gives index -1, while the filter still uses the text
    // itself.
    CategoryIndex = at(CategoryEntries, category);
    ComposerIndex = at(ComposerEntries, composer);
    tCXSongList shown;
    Database.ApplyFilter(shown, &Filter);
    ShowSongs(shown);
    m_rows.SortByTitle();
    SelectionChanged();
}

void tSongBrowser::ResetFilter()
{
    CategoryIndex = CategoryEntries.empty() ? -1 : 0;
    ComposerIndex = ComposerEntries.empty() ? -1 : 0;
    Changed();
}

// ---- songs -----------------------------------------------------------------------------

int tSongBrowser::RunEditor(tCXSong& song, int captionId)
{
    // Callers act on result 1 alone, so 2 means that nothing is to be saved.
    if (!m_editor)
        return 2;
    // A song without stored bytes may be edited as an empty one. Bytes that are present but
    // unreadable stop the edit, so that saving cannot replace them with an empty voice list.
    if (!song.VoiceList.Bytes().empty() && !song.GetVoices()) {
        DialogHelpers::ShowInfoMessage(SongStream::kNewerVersionText, "");
        return 2;
    }
    return m_editor->EditSong(song, LangText(captionId), Categories, Composers);
}

void tSongBrowser::EditNewSong(std::unique_ptr<tCXSong> song)
{
    if (RunEditor(*song, kTxtNewSong) != 1)
        return;   // the song goes with its pointer
    // SaveSong is handed the owning pointer, so the address is noted first; it is needed
    // afterwards to find the song's row.
    tCXSong* kept = song.get();
    if (Database.SaveSong(song, false)) {
        m_rows.SelectRow(m_rows.FindSongItem(*kept));
        SelectionChanged();
    }
}

void tSongBrowser::AddSong()
{
    if (!SetEditable(true))
        return;
    Stop();
    EditNewSong(Database.CreateNewSong());
}

void tSongBrowser::EditSong()
{
    if (!SetEditable(true))
        return;
    Stop();
    // Fetched only after SetEditable, which may have reloaded all songs.
    tCXSong* song = SelectedSong();
    if (!song)
        return;
    // The ID depends on ModTime and BlobHash, and saving sets both. Holders of the old ID can
    // follow the song only if it is noted before the edit and reported together with the new one.
    const std::int64_t oldId = song->GetID();
    if (RunEditor(*song, kTxtEditSong) == 1)
        (void)Database.SaveSong(*song, true);   // a failed save keeps the row as it was; SQLite reported it
    const std::int64_t newId = song->GetID();
    if (newId != oldId && OnSongChanged)
        OnSongChanged(false, oldId, newId);
}

void tSongBrowser::DuplicateSong()
{
    if (!SetEditable(true))
        return;
    if (tCXSong* song = SelectedSong())
        (void)Database.DuplicateSong(*song, true);   // the insert event shows the copy
}

void tSongBrowser::DeleteSong()
{
    if (!SetEditable(true))
        return;
    const int row = m_rows.SelectedRow();
    tCXSong* song = row >= 0 ? m_rows.SongAt(row) : nullptr;
    if (!song)
        return;
    if (DialogHelpers::ShowAppMessageBox(LangText(kTxtDeleteQuestion), "\"" + song->Title + "\"",
                                         DialogHelpers::mbYesNo | DialogHelpers::mbIconQuestion) !=
        DialogHelpers::idYes)
        return;
    // The ID is read while the song exists; after DeleteSong the pointer must not be used.
    const std::int64_t id = song->GetID();
    if (!Database.DeleteSong(song))
        return;
    // The song that moved up into the gap is selected, or the new last one. Deleting row 4 of rows
    // 0 to 4 leaves 4 rows and selects row 3; deleting the only row gives -1, no selection.
    m_rows.SelectRow(row < m_rows.RowCount() ? row : row - 1);
    SelectionChanged();
    if (OnSongChanged)
        OnSongChanged(true, id, -1);
}

void tSongBrowser::Play()
{
    if (!m_player)
        return;
    m_player->PrepareForSongs(-1);
    tCXSong* song = SelectedSong();
    if (!song)
        return;
    tCXVoiceListEdit* voices = song->GetVoices();
    if (!voices) {
        DialogHelpers::ShowInfoMessage(SongStream::kNewerVersionText, "");
        return;
    }
    // The tempo comes from the song's own field, not from the voice list, and is set before
    // playing starts.
    m_player->SetTempo(song->Tempo, song->TimeSignature);
    m_player->PlayVoiceList(*voices, -1, -1);
}

void tSongBrowser::Stop()
{
    if (m_player)
        m_player->Stop();
}

// ---- exchange ----------------------------------------------------------------------------

void tSongBrowser::ImportDatabase()
{
    if (!SetEditable(true))
        return;
    std::string file;
    const std::string filter = LangText(kTxtDatabaseFilter) + "|*.db";
    if (!DialogHelpers::ExecuteFileDialog(false, file, ImportFolder, filter, LangText(kTxtImportTitle)))
        return;
    ImportFolder = Folder(file);
    // A negative count means failure, while 0 is a successful import that added nothing. An
    // exception shows its own text first and then the general failure message.
    int count = -1;
    try {
        count = Database.ImportDatabase(file);
    } catch (const std::exception& error) {
        DialogHelpers::ShowAppMessageBox(error.what(), "", DialogHelpers::mbOk);
        count = -1;
    }
    if (count >= 0)
        DialogHelpers::ShowAppMessageBox(LangText(kTxtImported) + " " + std::to_string(count), "",
                                         DialogHelpers::mbOk);
    else
        DialogHelpers::ShowAppMessageBox(LangText(kTxtImportFailed), "", DialogHelpers::mbOk);
    TotalCount = Database.SongCount();
    Changed();
}

void tSongBrowser::ExportDatabase()
{
    if (SelectedSongs.Count() == 0) {
        DialogHelpers::ShowAppMessageBox(LangText(kTxtNothingChecked), "", DialogHelpers::mbOk);
        return;
    }
    // The marks are saved by row because switching to edit mode can reopen the database, and
    // closing it empties SelectedSongs. Afterwards ItemChecked fills it again with references to
    // the newly loaded songs.
    std::vector<bool> marks;
    for (int row = 0; row < m_rows.RowCount(); ++row)
        marks.push_back(m_rows.Checked(row));
    if (!SetEditable(true))
        return;
    for (int row = 0; row < m_rows.RowCount() && row < static_cast<int>(marks.size()); ++row) {
        m_rows.SetChecked(row, marks[static_cast<std::size_t>(row)]);
        ItemChecked(row, marks[static_cast<std::size_t>(row)]);
    }
    std::string file;
    const std::string filter = LangText(kTxtDatabaseFilter) + "|*.db";
    if (!DialogHelpers::ExecuteFileDialog(true, file, ExportFolder, filter, LangText(kTxtExportTitle)))
        return;
    ExportFolder = Folder(file);
    // The open collection itself, or a file someone holds, is never written over.
    if (SamePath(file, Database.Path) || !CanReplace(file)) {
        DialogHelpers::ShowAppMessageBox(LangText(kTxtNotReplaced) + " " + file, "", DialogHelpers::mbOk);
        return;
    }
    if (Database.ExportSongs(file, SelectedSongs))
        DialogHelpers::ShowAppMessageBox(LangText(kTxtExported) + " " + std::to_string(SelectedSongs.Count()), "",
                                         DialogHelpers::mbOk);
    else
        DialogHelpers::ShowAppMessageBox(LangText(kTxtExportFailed), "", DialogHelpers::mbOk);
}

void tSongBrowser::ImportMusicXML()
{
    if (!SetEditable(true))
        return;
    std::vector<std::string> files;
    if (!DialogHelpers::ExecuteMultiOpenDialog(files, LangText(kTxtXmlTitle), "", "MusicXML|*.xml; *.mxl"))
        return;
    // A single file is imported interactively, with the editor and its own messages. Several files
    // are saved without questions, and the failures are gathered into one message at the end.
    if (files.size() == 1) {
        (void)ImportMusicXmlSong(files[0], true);   // interactive: it told the user itself
        return;
    }
    std::string summary;
    for (const std::string& file : files) {
        const int result = ImportMusicXmlSong(file, false);
        // Result 1, a partial import, was saved and is not listed in the summary.
        if (result >= 2)
            summary += NameOnly(file) + ": " + tMusicXMLImporter::ResultText(static_cast<std::uint8_t>(result)) + ", ";
    }
    if (!summary.empty())
        DialogHelpers::ShowInfoMessage(summary, "");
}

int tSongBrowser::ImportMusicXmlSong(const std::string& fileName, bool interactive)
{
    tMusicXMLImporter importer;
    tCXVoiceListEdit voices(true, 0, false);
    int result = 7;
    try {
        result = importer.ImportMusicXmlFile(fileName, voices);
        if (result <= 1) {
            std::unique_ptr<tCXSong> song = Database.CreateNewSong();
            // The exception leads to the handler below, so voices that cannot be stored give
            // result 7 like any other failure.
            if (!song->SetVoices(voices))
                throw std::runtime_error("song stream");
            song->Title = importer.GetSongTitle();
            song->Composer = importer.Composer;
            song->Tempo = importer.GetTempoInBeats();
            song->Chords = importer.HasChords;
            // A category chosen in the filter is given to the new song, so it appears in the list
            // the user is looking at.
            if (Filter.Category != Database.CategoryAllString && !Filter.Category.empty())
                song->Category = Filter.Category;
            if (result == 1 && interactive) {
                std::string dropped = importer.Messages;
                // Strips the separator after the last message: "lyrics, slurs, " becomes "lyrics,
                // slurs".
                while (!dropped.empty() && (dropped.back() == ' ' || dropped.back() == ','))
                    dropped.pop_back();
                DialogHelpers::ShowAppMessageBox(SafeFormat(LangText(kTxtPartlyImported), {NameOnly(fileName)}),
                                                 dropped, DialogHelpers::mbIconWarning);
            }
            // Whether the user then keeps or cancels the song in the editor does not change the
            // result; it tells only how reading the score went. In the quiet case a failed save
            // counts as 7.
            if (interactive)
                EditNewSong(std::move(song));
            else if (!Database.SaveSong(song, false))
                result = 7;
        }
    } catch (const std::exception&) {
        result = 7;
    }
    // Only the interactive import reports here; for several files the caller builds its summary
    // from the returned code.
    if (interactive && result >= 2)
        DialogHelpers::ShowAppMessageBox(LangText(kTxtXmlFailed),
                                         LangText(kTxtXmlNotRead) + " " +
                                             tMusicXMLImporter::ResultText(static_cast<std::uint8_t>(result)) +
                                             "\r\n" + importer.Messages,
                                         DialogHelpers::mbIconError);
    return result;
}
