#pragma once

// A song database: an SQLite file behind its lock file, mirrored in memory as
// one owning song list. Every statement passes the read-only guard; values
// reach SQL only as bound parameters. The exercise kernel owns the user's
// database, courses own one each (see streamsongdb.h). Main thread.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "setups/setuprecords.h"
#include "courses/song.h"
#include "courses/songguard.h"

enum tDbVersionUpgradeStatus { dbVersionUpgraded = 0, dbVersionTooNew = 1 };

namespace SongSchema {
inline constexpr const char* kSongsTable = "Songs";
inline constexpr const char* kCategoriesView = "Categories";
inline constexpr const char* kComposersView = "Composers";
inline constexpr const char* kCreateSongs =
    "CREATE TABLE 'Songs' (Row INTEGER PRIMARY KEY AUTOINCREMENT,ModTime real NOT NULL, Author text NOT NULL, "
    "Composer text DEFAULT '-', Title text, Category text DEFAULT '-', KeySignature integer, ScaleMode integer, "
    "Tempo integer, TimeSignature integer, BarCount integer, VoiceCount integer, EditVoiceIndex integer, Chords "
    "integer, PlayInSwing integer, VoiceList blob NOT NULL,BlobHash integer)";
inline constexpr const char* kCreateCategories = "CREATE VIEW 'Categories' AS SELECT DISTINCT Category FROM 'Songs'";
inline constexpr const char* kCreateComposers = "CREATE VIEW 'Composers' AS SELECT DISTINCT Composer FROM 'Songs'";
// Imports match songs by BlobHash; without an index each imported row scans
// the whole table. Created on every writable open, so older files gain it.
inline constexpr const char* kBlobHashIndex = "Songs_BlobHash";
inline constexpr const char* kCreateBlobHashIndex =
    "CREATE INDEX IF NOT EXISTS 'main'.'Songs_BlobHash' ON 'Songs' (BlobHash)";
}  // namespace SongSchema

class tCXSongDatabase : public ISongDatabase {
public:
    using tNotifyEvent = std::function<void(tCXSongDatabase& sender)>;
    using tUpgradeEvent = std::function<void(tCXSongDatabase& sender, tDbVersionUpgradeStatus result)>;
    using tModifyEvent = std::function<void(tCXSongDatabase& sender, tCXSong& song)>;

    tCXSongDatabase();
    ~tCXSongDatabase() override;
    tCXSongDatabase(const tCXSongDatabase&) = delete;
    tCXSongDatabase& operator=(const tCXSongDatabase&) = delete;

    // The class name that error messages start with.
    virtual const char* ClassName() const { return "tCXSongDatabase"; }

    // ---- lifetime ----
    // Takes the lock file (tried once), opens Path, checks version and schema
    // and loads every song. False when the lock is busy, Path is empty, the
    // file is newer, holds a trigger or a view of its own, or SQLite fails.
    // ESongDatabaseError (a damaged file among others) and
    // ESongDatabaseIOError (a read-only file whose schema needs repair) pass.
    // Whenever it does not give true, connection and lock are ended.
    bool Open(bool keepSongs) override;
    // Ends the connection (keeping the loaded songs when asked) and the lock.
    void Close(bool keepSongs) override;
    bool IsOpen() const { return m_guard.Connected(); }
    // Raises ESongDatabaseError while open.
    void SetReadOnly(bool value);
    bool ReadOnly() const { return m_guard.ReadOnly(); }
    static constexpr std::int32_t ClassVersion = 0;

    // ---- reading ----
    // Loads rows fromRow..toRow (-1: lowest / highest); rows already loaded
    // refresh their objects in place. Returns the number of songs added.
    virtual std::int32_t LoadSongs(std::int64_t fromRow, std::int64_t toRow);
    // Appends the loaded songs that pass (no filter: all) to result, which
    // only refers to them. Returns how many.
    virtual std::int32_t ApplyFilter(tCXSongList& result, const tSongFilter* filter);
    virtual std::int32_t ReadCategories(std::vector<std::string>& list);
    virtual std::int32_t ReadComposers(std::vector<std::string>& list);
    std::int32_t SongCount();
    std::int32_t CategoryCount();
    std::int32_t ComposerCount();
    // Of table (empty: Songs); -1 when no row comes back.
    std::int64_t MaxRowID(std::string_view table = {});
    std::int64_t MinRowID(std::string_view table = {});
    std::int32_t Changes();
    std::int32_t UserVersion();
    tCXSong* FindSongByID(std::int64_t id) const { return SongList.FindByID(id); }
    virtual std::string QuoteText(std::string_view text) const;

    // ---- writing ----
    // A new song of AuthorName, owned by the caller until it is saved.
    virtual std::unique_ptr<tCXSong> CreateNewSong();
    // Stores a song whose Row is -1: on success the database's list takes it
    // over (song becomes null). A song with a Row updates that row and stays
    // with the caller.
    [[nodiscard]] bool SaveSong(std::unique_ptr<tCXSong>& song, bool touch);
    // Updates (Row set) or inserts a song the caller does not hand over: an
    // inserted song of this form must not be owned elsewhere, so only stored
    // songs may come here (Row -1 gives False).
    [[nodiscard]] virtual bool SaveSong(tCXSong& song, bool touch);
    // Deletes the song's row and frees it; song becomes null on success.
    [[nodiscard]] virtual bool DeleteSong(tCXSong*& song);
    // Compacts the file; nothing while read-only (a reader never rewrites a
    // shared file).
    void Vacuum();

    // ---- exchange between databases ----
    // Merges another song database file. Returns the rows added, -1 when it
    // could not be attached, -2 when copying failed. ESongDatabaseError for a
    // missing, version-less or newer file.
    std::int32_t ImportDatabase(const std::string& fileName);
    // Writes the given stored songs into fileName (a new file put in place of
    // the old one when done). Refuses this database's own file and a target
    // another opener holds.
    bool ExportSongs(const std::string& fileName, const tCXSongList& songs);
    // Appends an unsaved copy of each loaded song matching an ID to list.
    virtual std::int32_t CopySongsByID(tCXSongList& list, const std::vector<std::int64_t>& ids);
    // Deletes the loaded songs of the IDs (either ID form), then compacts.
    std::int32_t DeleteSongs(const std::vector<std::int64_t>& ids);
    // Deletes every loaded song whose exact ID is not kept (opening first when
    // closed); appends the kept IDs no song has to missing.
    void KeepOnlySongs(const std::vector<std::int64_t>& keepIds, std::vector<std::int64_t>& missing);
    // Stores a copy of a song of any database here; null when the save failed.
    tCXSong* DuplicateSong(const tCXSong& song, bool markAsCopy);
    // The loaded song with that ID, else a stored duplicate.
    tCXSong* ImportSong(const tCXSong& song);
    bool AttachDatabase(const std::string& fileName, std::string_view alias, bool readOnly);
    bool DetachDatabase(std::string_view alias);

    // ---- ISongDatabase ----
    bool ResolveSong(tLessonSongReference& reference) override;
    void ReportMissingSongs(int count) override;

    std::string Path;
    std::string CategoryAllString;
    std::string AuthorName;
    tCXSongList SongList;   // owns every loaded song

    tNotifyEvent OnDatabaseOpen;
    tNotifyEvent OnDatabaseClose;
    tUpgradeEvent OnDatabaseUpgrade;
    tModifyEvent OnSongInsert;
    tModifyEvent OnSongDelete;
    tModifyEvent OnSongUpdate;

protected:
    virtual std::int32_t CheckVersion();
    // True only when all three objects were created.
    virtual bool AssureSchema();
    // False when the schema holds a trigger, a view other than the two of
    // the format, or a Songs that is no table.
    bool OnlyOwnSchemaObjects(std::string_view schema);
    TSQLite3DatabaseRestrictedWrapper& Guard() { return m_guard; }

private:
    // Raise ESongDatabaseError (kErrDamaged with the reason) for a file whose
    // pages or rows are damaged, and for songs the table counts but the load
    // did not reach.
    void CheckWholeFile();
    // SQLite's account of what is damaged in an attached schema; empty when whole.
    std::string DamageOf(std::string_view schema);
    void CheckEverySongLoaded();
    bool DoAssureSchema(std::string_view name, std::string_view creatingText);
    void RebuildSongsTable();
    bool StoreSong(tCXSong& song);
    std::int64_t FirstInt64(std::string_view sql, std::int64_t none);
    std::int64_t RowIDBound(std::string_view function, std::string_view table);
    bool Run(std::string_view sql);

    TSQLite3DatabaseRestrictedWrapper m_guard;
    tSongDatabaseLock m_lock;
};
