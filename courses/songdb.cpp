/*
 * Keeps a song collection in an SQLite file and mirrors its rows as song objects in SongList. Open
 * takes the file lock, checks the whole file, its version and its schema, and then loads the rows;
 * a failure on the way closes the file again. Saving writes the row first and only then changes
 * SongList and tells the listeners, so a callback sees a song the file already holds. The rowid,
 * held in a song's Row, ties object and file together, and -1 marks a song not stored yet.
 * Filtering runs in SQL and hands out references to the loaded objects, so SongList has to be
 * loaded beforehand.
 */
#include "courses/songdb.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>

#include "core/dialoghelpers.h"
#include "core/murmurhash.h"
#include "core/settingsaccess.h"
#include "platform/format.h"
#include "platform/langtexts.h"

namespace {

constexpr int kTxtAllCategories = 1983;
constexpr int kTxtSongsNotFound = 1985;
// The step result SQLite gives for a statement that ran to its end; a statement that yields a row
// steps to a different value.
constexpr int kStepDone = 101;

// The name the old table takes while its rows move into the exact one.
constexpr const char* kPreviousSongsTable = "SongsPrevious";

// Indexes the list by rowid for the loops that would otherwise search it once per row. The map
// holds plain pointers and owns nothing, so it must not outlive the songs and is built afresh for
// each use.
std::unordered_map<std::int64_t, tCXSong*> RowMap(const tCXSongList& songs)
{
    std::unordered_map<std::int64_t, tCXSong*> rows;
    rows.reserve(static_cast<std::size_t>(songs.Count()));
    for (int i = 0; i < songs.Count(); ++i)
        rows.emplace(songs.Items(i)->Row, songs.Items(i));   // the first song of a row wins, as FindByRow
    return rows;
}

// Used to compare SQL names and definitions, whose keywords and identifiers SQLite matches without
// regard to case. The cast to unsigned char is needed because toupper is undefined for negative
// char values, which bytes of non-ASCII text can be.
std::string Upper(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

// CategoryAllString doubles as the "no restriction" value in ApplyFilter, for the category and the
// composer alike. A new database object starts writable.
tCXSongDatabase::tCXSongDatabase() : CategoryAllString(LangText(kTxtAllCategories))
{
    m_guard.SetReadOnly(false);
}

// The callbacks are dropped first, because Close would otherwise call OnDatabaseClose on listeners
// while this object is being destroyed.
tCXSongDatabase::~tCXSongDatabase()
{
    OnSongDelete = nullptr;
    OnDatabaseClose = nullptr;
    SongList.Clear();
    Close(false);
}

// Open picks the kind of file lock from this flag and decides by it whether it may write, so the
// flag has to stay fixed until Close. The call throws while the database is open, even if value
// equals the present setting.
void tCXSongDatabase::SetReadOnly(bool value)
{
    if (IsOpen())
        throw ESongDatabaseError("The read-only property cannot be changed while the DB is open.");
    m_guard.SetReadOnly(value);
}

// ---- open and close ---------------------------------------------------------------

bool tCXSongDatabase::Open(bool keepSongs)
{
    // Reopening is allowed: whatever was open is closed first, with its listeners told. With
    // keepSongs the song objects survive, and LoadSongs refreshes them in place.
    Close(keepSongs);
    if (Path.empty())
        return false;
    // The lock comes before the file is touched. If it is refused, nothing has been opened yet and
    // there is nothing to undo.
    if (!m_lock.Acquire(Path, ReadOnly()))
        return false;
    try {
        m_guard.Open(Path);
        if (!m_guard.Connected()) {
            m_lock.Release();
            return false;
        }
        // A damaged file is refused whole, before anything reads or writes it:
        // SQLite reads past a broken page and a write can make it unopenable.
        CheckWholeFile();
        // Only a negative result, a file newer than this class, refuses the file. 0 (current) and
        // 1 (just upgraded) both go on.
        if (CheckVersion() < 0) {
            Close(false);
            return false;
        }
        (void)AssureSchema();   // true only for a new file; nothing to act on
        // Checked after AssureSchema, which may have just replaced wrong definitions of the known
        // objects; what is still foreign at this point refuses the file.
        if (!OnlyOwnSchemaObjects("main")) {
            Close(false);
            return false;
        }
        if (!ReadOnly()) {
            try {
                (void)Run(SongSchema::kCreateBlobHashIndex);
            } catch (const ESQLite3Error&) {
                // A file SQLite cannot write still opens; imports are only slower.
            }
        }
        // Close clears the list only if a database was open, so songs left from an earlier
        // keepSongs close are still here and would mix with the new file's.
        if (!keepSongs)
            SongList.Clear();
        (void)LoadSongs(-1, -1);
        // Stays inside the try block, so that a shortfall closes the file before the error reaches
        // the caller.
        CheckEverySongLoaded();
    } catch (const ESQLite3Error&) {
        // A database that did not open whole takes no writes.
        Close(keepSongs);
        return false;
    } catch (...) {
        // Errors of other kinds also leave the file closed and the lock released, but the caller
        // gets to see them instead of a plain false.
        Close(keepSongs);
        throw;
    }
    // Raised last, when the songs are loaded and the checks have passed, so a listener can query
    // and filter at once.
    if (OnDatabaseOpen)
        OnDatabaseOpen(*this);
    return true;
}

// The listeners hear of the closing while the file is still open and the songs still exist, so
// they can let go of their references. With keepSongs the objects stay in SongList after the file
// is gone.
void tCXSongDatabase::Close(bool keepSongs)
{
    if (IsOpen()) {
        if (OnDatabaseClose)
            OnDatabaseClose(*this);
        if (!keepSongs)
            SongList.Clear();
        try {
            m_guard.Close();
        } catch (const ESQLite3Error&) {
            // A failing rollback still leaves the handles released.
        }
    }
    // Outside the IsOpen test on purpose: Open also comes here when it failed after taking the
    // lock but before a connection existed.
    m_lock.Release();
}

// Returns 0 for a current file, -1 for one that is too new and 1 after an upgrade. A brand-new
// SQLite file reports version 0 and therefore takes the upgrade path, which writes the version and
// is why a read-only open of such a file throws.
std::int32_t tCXSongDatabase::CheckVersion()
{
    const std::int32_t version = UserVersion();
    if (version == ClassVersion)
        return 0;
    if (version > ClassVersion) {
        if (OnDatabaseUpgrade)
            OnDatabaseUpgrade(*this, dbVersionTooNew);
        return -1;
    }
    if (ReadOnly())
        throw ESongDatabaseError(SongGuard::kErrReadOnly);
    if (version < 0)
        throw ESongDatabaseError("xTrying to upgrade to version 1 from version older than 0!");
    if (!Run("PRAGMA user_version = 1"))
        throw ESongDatabaseError("xFailed to upgrade database version info.");
    if (OnDatabaseUpgrade)
        OnDatabaseUpgrade(*this, dbVersionUpgraded);
    return 1;
}

// Returns an empty string for a sound file, for which quick_check gives the single row "ok".
// Otherwise each row is one problem, and they are joined as "first; second" for the error text.
std::string tCXSongDatabase::DamageOf(std::string_view schema)
{
    // quick_check walks every page and checks the order of each table's
    // rows; it skips only the comparison of indexes with their tables.
    std::string problems;
    tGuardedStatement check(m_guard, "PRAGMA '" + std::string(schema) + "'.quick_check");
    while (SongGuard::NextRow(*check)) {
        const std::string line = check->ColumnText(0);
        if (line == "ok")
            continue;
        if (!problems.empty())
            problems += "; ";
        problems += line;
    }
    return problems;
}

void tCXSongDatabase::CheckWholeFile()
{
    if (const std::string problems = DamageOf("main"); !problems.empty())
        throw ESongDatabaseError(std::string(SongGuard::kErrDamaged) + ": " + problems);
}

// Counts the file's rowids that have a song, not the length of SongList, because with keepSongs
// the list may hold songs this file does not have. With 10 rows counted and 9 found in the map, it
// throws "10 songs counted, 9 readable".
void tCXSongDatabase::CheckEverySongLoaded()
{
    // Every row the table counts must have been read; a shortfall means rows
    // the file promises cannot be reached.
    const std::int32_t counted = SongCount();
    const std::unordered_map<std::int64_t, tCXSong*> songs = RowMap(SongList);
    std::int32_t loaded = 0;
    {
        tGuardedStatement rows(m_guard, "SELECT rowid FROM 'Songs'");
        while (SongGuard::NextRow(*rows))
            loaded += songs.count(rows->ColumnInt64(0)) != 0 ? 1 : 0;
    }
    if (counted >= 0 && loaded != counted)
        throw ESongDatabaseError(std::string(SongGuard::kErrDamaged) + ": " + std::to_string(counted)
                                 + " songs counted, " + std::to_string(loaded) + " readable");
}

// The three results go into variables first, so that && cannot skip a later check when an earlier
// one changed nothing. The result is true only if all three objects were created or corrected, as
// in a new file.
bool tCXSongDatabase::AssureSchema()
{
    const bool songs = DoAssureSchema(SongSchema::kSongsTable, SongSchema::kCreateSongs);
    const bool categories = DoAssureSchema(SongSchema::kCategoriesView, SongSchema::kCreateCategories);
    const bool composers = DoAssureSchema(SongSchema::kComposersView, SongSchema::kCreateComposers);
    return songs && categories && composers;
}

// Triggers are refused whatever their name, since they would run along with this class's own
// writes. Views are limited to the two known names, and the name of the songs table must belong to
// a table. Other tables and indexes pass: a table "Extra" is accepted, a view "Extra" is not.
bool tCXSongDatabase::OnlyOwnSchemaObjects(std::string_view schema)
{
    tGuardedStatement query(m_guard, "SELECT type, name FROM '" + std::string(schema) + "'.sqlite_master");
    while (SongGuard::NextRow(*query)) {
        const std::string type = Upper(query->ColumnText(0));
        const std::string name = Upper(query->ColumnText(1));
        if (type == "TRIGGER")
            return false;
        if (type == "VIEW" && name != Upper(SongSchema::kCategoriesView) && name != Upper(SongSchema::kComposersView))
            return false;
        if (name == Upper(SongSchema::kSongsTable) && type != "TABLE")
            return false;
    }
    return true;
}

// Makes the named object match creatingText and returns whether the file was changed. An exact
// object is left alone, a missing one is created, and a differing one is dropped and created
// again, except for the songs table, whose rows are kept.
bool tCXSongDatabase::DoAssureSchema(std::string_view name, std::string_view creatingText)
{
    bool changed = false;
    // The look-up and the correction share one transaction, so a failure between the drop and the
    // create cannot leave the file without the object.
    m_guard.BeginTransaction();
    try {
        bool exists = false;
        std::string type;
        std::string definition;
        {
            // The inner block ends this query before any DROP below; SQLite refuses to drop a
            // table while a SELECT is still active.
            tGuardedStatement query(m_guard, "SELECT type, sql FROM 'main'.sqlite_master WHERE name=@name COLLATE NOCASE");
            query->BindTextByName("@name", name);
            if (SongGuard::NextRow(*query)) {
                exists = true;
                type = query->ColumnText(0);
                definition = query->ColumnText(1);
            }
        }
        // Apart from case the whole text is compared, so a different space or line break in the
        // stored definition already counts as a different schema.
        if (exists && Upper(definition) != Upper(creatingText)) {
            const std::string kind = Upper(type);
            if (kind == "TABLE" && Upper(name) == Upper(SongSchema::kSongsTable)) {
                // Dropping the table would lose the songs: their rows move into
                // a table of the exact definition instead.
                RebuildSongsTable();
            } else if (kind == "VIEW" || kind == "TABLE" || kind == "INDEX" || kind == "TRIGGER") {
                (void)Run("DROP " + kind + " 'main'.'" + std::string(name) + "'");
                // Lets the create step below put the object back. After RebuildSongsTable the flag
                // stays true, because that method has already created the table.
                exists = false;
            } else {
                throw ESongDatabaseError(std::string(ClassName()) + ".DoAssureSchema: Invalid database schema!");
            }
            changed = true;
        }
        if (!exists) {
            if (ReadOnly())
                throw ESongDatabaseError(
                    "tCXSongDatabase.DoAssureSchema: Invalid database schema! Unable to correct schema as the "
                    "database is ReadOnly.");
            if (Run(creatingText))
                changed = true;
        }
        // A check that found nothing to correct ends with a rollback and leaves the file
        // unwritten.
        if (changed)
            m_guard.Commit();
        else
            m_guard.Rollback();
    } catch (...) {
        // SQLite can end a transaction by itself on some errors, such as a full disk, and a second
        // rollback would then fail and hide the first error.
        if (m_guard.InTransaction())
            m_guard.Rollback();
        throw;
    }
    return changed;
}

// Must run inside the transaction of DoAssureSchema: each failing step throws, and the rollback
// there brings the old table back under its own name. The order is rename, create, copy, drop,
// since the exact definition needs the name the old table holds.
void tCXSongDatabase::RebuildSongsTable()
{
    const std::string previous = kPreviousSongsTable;
    if (!Run("ALTER TABLE 'main'.'Songs' RENAME TO '" + previous + "'"))
        throw ESQLite3Error("SQLite3 error: the Songs table could not be renamed");
    if (!Run(SongSchema::kCreateSongs))
        throw ESQLite3Error("SQLite3 error: the Songs table could not be created");
    // Columns of the exact table that the old one has too, matched by name.
    static constexpr const char* kColumns[] = {"Row", "ModTime", "Author", "Composer", "Title", "Category",
                                               "KeySignature", "ScaleMode", "Tempo", "TimeSignature", "BarCount",
                                               "VoiceCount", "EditVoiceIndex", "Chords", "PlayInSwing",
                                               "VoiceList", "BlobHash"};
    std::vector<std::string> present;
    {
        // Column 1 of table_info is the column's name. The block closes the statement before the
        // old table is dropped.
        tGuardedStatement info(m_guard, "PRAGMA table_info('" + previous + "')");
        while (SongGuard::NextRow(*info))
            present.push_back(Upper(info->ColumnText(1)));
    }
    std::string columns;
    // Builds one list that serves both the INSERT and the SELECT, so the values cannot shift
    // between columns. If the old table has only Tempo and Title, the list is "Title, Tempo", and
    // the remaining columns take what the new definition gives them. Columns unknown to this class
    // are not carried over.
    for (const char* column : kColumns) {
        if (std::find(present.begin(), present.end(), Upper(column)) == present.end())
            continue;
        if (!columns.empty())
            columns += ", ";
        columns += column;
    }
    if (!columns.empty()
        && !Run("INSERT INTO 'Songs' (" + columns + ") SELECT " + columns + " FROM '" + previous + "'"))
        throw ESQLite3Error("SQLite3 error: the songs could not be carried into the new table");
    if (!Run("DROP TABLE '" + previous + "'"))
        throw ESQLite3Error("SQLite3 error: the old Songs table could not be dropped");
}

// ---- reading ----------------------------------------------------------------------

bool tCXSongDatabase::Run(std::string_view sql)
{
    tGuardedStatement statement(m_guard, sql);
    return statement->Step() == kStepDone;
}

// Reads one number from the first row, and gives none if there is no row at all.
std::int64_t tCXSongDatabase::FirstInt64(std::string_view sql, std::int64_t none)
{
    tGuardedStatement statement(m_guard, sql);
    if (!SongGuard::NextRow(*statement))
        return none;
    return statement->ColumnInt64(0);
}

std::int32_t tCXSongDatabase::SongCount()
{
    return static_cast<std::int32_t>(FirstInt64("SELECT COUNT(rowid) FROM 'Songs'", -1));
}

std::int32_t tCXSongDatabase::CategoryCount()
{
    return static_cast<std::int32_t>(FirstInt64("SELECT COUNT('Categories') FROM 'Categories'", -1));
}

std::int32_t tCXSongDatabase::ComposerCount()
{
    return static_cast<std::int32_t>(FirstInt64("SELECT COUNT('Composer') FROM 'Composers'", -1));
}

// function is put into the SQL as it stands and must be an SQL aggregate such as min or max; only
// the table name is quoted. An empty table name means the songs table.
std::int64_t tCXSongDatabase::RowIDBound(std::string_view function, std::string_view table)
{
    const std::string name = table.empty() ? std::string(SongSchema::kSongsTable) : QuoteText(table);
    tGuardedStatement statement(m_guard, "SELECT " + std::string(function) + "(rowid) FROM '" + name + "'");
    // Even the number 0 is one byte long as text, so a length of zero can only mean NULL.
    if (!SongGuard::NextRow(*statement) || statement->ColumnBytes(0) == 0)
        return -1;   // an empty table gives NULL
    return statement->ColumnInt64(0);
}

std::int64_t tCXSongDatabase::MaxRowID(std::string_view table) { return RowIDBound("max", table); }

std::int64_t tCXSongDatabase::MinRowID(std::string_view table) { return RowIDBound("min", table); }

// Counts the rows touched by the latest INSERT, UPDATE or DELETE on this connection, so it has to
// be asked before the next write.
std::int32_t tCXSongDatabase::Changes() { return static_cast<std::int32_t>(FirstInt64("SELECT changes()", -1)); }

std::int32_t tCXSongDatabase::UserVersion()
{
    return static_cast<std::int32_t>(FirstInt64("PRAGMA user_version", 0));
}

// Doubles each single quote, so that O'Neil becomes O''Neil and can stand between quotes in SQL.
// The surrounding quotes are the caller's part.
std::string tCXSongDatabase::QuoteText(std::string_view text) const
{
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '\'')
            out += '\'';
    }
    return out;
}

// Reads the rows from fromRow to toRow, both included, where -1 stands for the lowest or highest
// row. In an empty table both bounds stay -1 and the query finds nothing. Returns only the number
// of songs added; rows that refreshed a loaded song are not counted.
std::int32_t tCXSongDatabase::LoadSongs(std::int64_t fromRow, std::int64_t toRow)
{
    if (fromRow == -1)
        fromRow = MinRowID();
    if (toRow == -1)
        toRow = MaxRowID();
    tGuardedStatement query(m_guard,
                            "SELECT rowid, ModTime, Author, Composer, Title, Category, Tempo, TimeSignature, Chords, "
                            "PlayInSwing, BlobHash, VoiceCount, BarCount FROM 'Songs' WHERE rowid BETWEEN @fromrow "
                            "AND @torow");
    query->BindInt64ByName("@fromrow", fromRow);
    query->BindInt64ByName("@torow", toRow);
    // Rows already loaded are found by a map: a linear search per row would
    // make opening a large collection quadratic.
    const std::unordered_map<std::int64_t, tCXSong*> loaded = RowMap(SongList);
    std::int32_t added = 0;
    while (SongGuard::NextRow(*query)) {
        // The column numbers follow the order of the SELECT list above, so a column inserted there
        // shifts every number after it.
        auto song = std::make_unique<tCXSong>(query->ColumnText(2), query->ColumnText(3), query->ColumnText(4),
                                              query->ColumnText(5), query->ColumnInt(6),
                                              static_cast<std::uint8_t>(query->ColumnInt(7)), query->ColumnInt(8) != 0,
                                              query->ColumnInt(11), query->ColumnInt(12));
        song->Row = query->ColumnInt64(0);
        song->ModTime = query->ColumnDouble(1);
        // The voices are read through a blob handle of their own, which has to be freed on each
        // path out, including a failing read.
        TSQLite3BlobHandler* blob = m_guard.OpenBlob("Songs", "VoiceList", song->Row, false);
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::max(blob->Bytes(), 0)));
        try {
            if (!bytes.empty())
                blob->Read(bytes.data(), static_cast<int>(bytes.size()), 0);
        } catch (...) {
            m_guard.Free(blob);
            throw;
        }
        m_guard.Free(blob);
        song->VoiceList = tMemoryStream(std::move(bytes));
        // StoreSong writes the hash as a signed 32-bit number and this cast reverses it:
        // 4294967295 is stored as -1 and comes back as 4294967295.
        song->BlobHash = static_cast<std::uint32_t>(query->ColumnInt(10));
        if (const auto it = loaded.find(song->Row); it != loaded.end()) {
            it->second->Assign(*song);   // objects held elsewhere stay valid
        } else {
            SongList.Add(std::move(song));
            ++added;
        }
    }
    return added;
}

// Appends the matching songs to result without clearing it, as references to objects SongList
// owns. A null filter matches every row. Rows in the file that are not loaded are passed over and
// not counted.
std::int32_t tCXSongDatabase::ApplyFilter(tCXSongList& result, const tSongFilter* filter)
{
    std::vector<std::string> conditions;
    // Each condition is added only if its field restricts something, and they are joined by AND. A
    // category and a title give "WHERE Category = @category AND Title LIKE @title".
    if (filter) {
        if (!filter->Category.empty() && filter->Category != CategoryAllString)
            conditions.push_back("Category = @category");
        if (!filter->Composer.empty() && filter->Composer != CategoryAllString)
            conditions.push_back("Composer = @composer");
        if (filter->VoiceCount > 0)
            conditions.push_back("VoiceCount = @voicecount");
        if (filter->Chords != 0)
            conditions.push_back("Chords = @chords");
        if (!filter->Title.empty())
            conditions.push_back("Title LIKE @title");
    }
    std::string sql = "SELECT rowid FROM 'Songs'";
    for (std::size_t i = 0; i < conditions.size(); ++i)
        sql += (i == 0 ? " WHERE " : " AND ") + conditions[i];
    tGuardedStatement query(m_guard, sql);
    if (filter) {
        // A parameter exists only if its condition went into the text above, so asking for its
        // index avoids repeating the tests of the fields.
        if (query->ParamIndex("@category") > 0)
            query->BindTextByName("@category", filter->Category);
        if (query->ParamIndex("@composer") > 0)
            query->BindTextByName("@composer", filter->Composer);
        if (query->ParamIndex("@voicecount") > 0)
            query->BindIntByName("@voicecount", filter->VoiceCount);
        // Chords has three states: 0 does not filter, 1 asks for songs with chords, and other
        // values ask for songs without.
        if (query->ParamIndex("@chords") > 0)
            query->BindIntByName("@chords", filter->Chords == 1 ? 1 : 0);
        if (query->ParamIndex("@title") > 0)
            query->BindTextByName("@title", "%" + filter->Title + "%");
    }
    const std::unordered_map<std::int64_t, tCXSong*> loaded = RowMap(SongList);
    std::int32_t appended = 0;
    while (SongGuard::NextRow(*query)) {
        if (const auto it = loaded.find(query->ColumnInt64(0)); it != loaded.end()) {
            result.AddRef(*it->second);
            ++appended;
        }
    }
    return appended;
}

namespace {

// Replaces the content of list with the first column of the query and returns the number of
// entries.
std::int32_t ReadColumnRows(TSQLite3DatabaseRestrictedWrapper& guard, std::string_view sql,
                            std::vector<std::string>& list)
{
    list.clear();
    tGuardedStatement query(guard, sql);
    while (SongGuard::NextRow(*query))
        list.push_back(query->ColumnText(0));
    return static_cast<std::int32_t>(list.size());
}

}  // namespace

std::int32_t tCXSongDatabase::ReadCategories(std::vector<std::string>& list)
{
    return ReadColumnRows(m_guard, "SELECT Category FROM 'Categories'", list);
}

std::int32_t tCXSongDatabase::ReadComposers(std::vector<std::string>& list)
{
    return ReadColumnRows(m_guard, "SELECT Composer FROM 'Composers'", list);
}

// ---- writing ----------------------------------------------------------------------

std::unique_ptr<tCXSong> tCXSongDatabase::CreateNewSong() { return tCXSong::CreateNew(AuthorName); }

// Stores a new song and hands it over to SongList. If the song already has a row, it is only
// updated and the caller keeps ownership; the same holds when storing fails.
bool tCXSongDatabase::SaveSong(std::unique_ptr<tCXSong>& song, bool touch)
{
    if (!song)
        return false;
    if (song->Row != -1)
        return SaveSong(*song, touch);
    if (touch)
        song->ModTime = DataAxs::NowDateTime();
    // Comes before the hand-over because StoreSong sets Row, by which the list and the listeners
    // know the song.
    if (!StoreSong(*song))
        return false;
    tCXSong& added = SongList.Add(std::move(song));
    if (OnSongInsert)
        OnSongInsert(*this, added);
    return true;
}

// Only for songs that already have a row; a new one must go through the overload that passes
// ownership. touch=false keeps the song's own ModTime.
bool tCXSongDatabase::SaveSong(tCXSong& song, bool touch)
{
    if (song.Row == -1)
        return false;
    if (touch)
        song.ModTime = DataAxs::NowDateTime();
    if (!StoreSong(song))
        return false;
    if (OnSongUpdate)
        OnSongUpdate(*this, song);
    return true;
}

// The statement of SaveSong: an UPDATE of the song's row, or an INSERT when
// its Row is -1. On success the song takes what the file now holds.
bool tCXSongDatabase::StoreSong(tCXSong& song)
{
    const std::vector<std::uint8_t>& bytes = song.VoiceList.Bytes();
    const bool hasVoices = !bytes.empty();
    std::uint32_t hash = 0;
    if (hasVoices)
        MurmurHash::MurmurHash3Buffer(bytes.data(), static_cast<std::uint32_t>(bytes.size()), MurmurHash::kStoredSeed,
                                      hash);
    const bool inserted = song.Row == -1;
    std::string sql;
    if (!inserted) {
        sql = "UPDATE Songs SET Author=@Author, Title=@Title";
        if (!song.Composer.empty())
            sql += ", Composer=@Composer";
        if (!song.Category.empty())
            sql += ", Category=@Category";
        sql += ", KeySignature=@KeySignature, ScaleMode=@ScaleMode, Tempo=@Tempo, TimeSignature=@TimeSignature, "
               "BarCount=@BarCount, VoiceCount=@VoiceCount, EditVoiceIndex=@EditVoiceIndex, Chords=@Chords, "
               "PlayInSwing=@PlayInSwing, ModTime=@ModTime";
        if (hasVoices)
            sql += ", VoiceList=@VoiceList, BlobHash=@BlobHash";
        sql += " WHERE rowid=@rowid";
    } else {
        std::string names = "Author";
        std::string values = "@Author";
        // Adds the column and its parameter together, so that names and values stay in step.
        const auto add = [&](const char* column) {
            names += std::string(", ") + column;
            values += std::string(", @") + column;
        };
        if (!song.Composer.empty())
            add("Composer");
        add("Title");
        if (!song.Category.empty())
            add("Category");
        for (const char* column : {"KeySignature", "ScaleMode", "Tempo", "TimeSignature", "BarCount", "VoiceCount",
                                   "EditVoiceIndex", "Chords", "PlayInSwing", "VoiceList", "BlobHash", "ModTime"})
            add(column);
        sql = "INSERT INTO Songs (" + names + ") VALUES (" + values + ")";
    }
    tGuardedStatement statement(m_guard, sql);
    // A new song is written under this database's AuthorName, whatever author it carried; an
    // update keeps the song's own author.
    const std::string& author = inserted ? AuthorName : song.Author;
    statement->BindTextByName("@Author", author);
    statement->BindTextByName("@Title", song.Title);
    if (!song.Composer.empty())
        statement->BindTextByName("@Composer", song.Composer);
    if (!song.Category.empty())
        statement->BindTextByName("@Category", song.Category);
    if (hasVoices) {
        statement->BindBlobByName("@VoiceList", bytes.data(), static_cast<int>(bytes.size()));
        statement->BindIntByName("@BlobHash", static_cast<std::int32_t>(hash));
    } else if (inserted) {
        // The INSERT always names VoiceList and BlobHash, so both need a value. A one-byte zero
        // blob is stored instead of NULL because SQLite cannot open a blob handle on NULL, and
        // LoadSongs opens one for each row.
        statement->BindZeroBlobByName("@VoiceList", 1);
        statement->BindIntByName("@BlobHash", 0);
    }
    statement->BindIntByName("@KeySignature", song.KeySignature);
    statement->BindIntByName("@ScaleMode", song.ScaleMode);
    statement->BindIntByName("@Tempo", song.Tempo);
    statement->BindIntByName("@TimeSignature", song.TimeSignature);
    statement->BindIntByName("@BarCount", song.BarCount);
    statement->BindIntByName("@VoiceCount", song.VoiceCount);
    statement->BindIntByName("@EditVoiceIndex", song.EditVoiceIndex);
    statement->BindIntByName("@Chords", song.Chords ? 1 : 0);
    statement->BindIntByName("@PlayInSwing", song.PlayInSwing);
    statement->BindDoubleByName("@ModTime", song.ModTime);
    if (!inserted)
        statement->BindInt64ByName("@rowid", song.Row);
    const bool ok = statement->Step() == kStepDone;
    statement->ClearBindings();
    if (!ok)
        return false;
    if (song.Category.empty())
        song.Category = "-";
    if (song.Composer.empty())
        song.Composer = "-";
    song.BlobHash = hash;
    if (inserted) {
        song.Author = AuthorName;   // the object holds what the file holds
        song.Row = m_guard.LastInsertRowID();
    }
    return true;
}

// On success the caller's pointer is set to null, since the object may be gone; on failure it is
// left as it was.
bool tCXSongDatabase::DeleteSong(tCXSong*& song)
{
    if (!song)
        return false;
    {
        tGuardedStatement statement(m_guard, "DELETE FROM Songs WHERE rowid=@rowid");
        statement->BindInt64ByName("@rowid", song->Row);
        if (statement->Step() != kStepDone)
            return false;
    }
    // Told before the song leaves the list, while the object is still alive for listeners that
    // hold references to it.
    if (OnSongDelete)
        OnSongDelete(*this, *song);
    (void)SongList.Remove(*song);   // a song not in the list belongs to its caller
    song = nullptr;
    return true;
}

void tCXSongDatabase::Vacuum()
{
    if (ReadOnly() || !IsOpen())
        return;
    try {
        (void)Run("VACUUM;");
    } catch (const ESQLite3Error&) {
        // Compacting is a courtesy; a busy or failing VACUUM changes nothing.
    }
}

// ---- ISongDatabase ----------------------------------------------------------------

bool tCXSongDatabase::ResolveSong(tLessonSongReference& reference)
{
    tCXSong* song = FindSongByID(reference.SongID);
    if (!song)
        return false;
    reference.Song = song;
    reference.SongID = song->GetID();   // an ID of the older form is renewed
    return true;
}

void tCXSongDatabase::ReportMissingSongs(int count)
{
    DialogHelpers::ShowInfoMessage(SafeFormat(LangText(kTxtSongsNotFound), {count}), "");
}
