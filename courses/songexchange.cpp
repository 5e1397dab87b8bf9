// Songs moving between song databases: whole files merged in, selected songs
// written out, single songs copied, sets of songs deleted or kept. Songs are
// recognised across files by song ID and BlobHash, never by row.

#include "courses/songdb.h"

#include <sqlite3.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "core/streams.h"
#include "platform/atomicfile.h"
#include "platform/files.h"
#include "platform/tempdir.h"
#include "platform/format.h"
#include "platform/langtexts.h"

namespace {

constexpr int kTxtCopyWord = 2300;
constexpr int kStepRow = 100;
constexpr int kStepDone = 101;
// Row IDs bound per export statement, well below SQLite's parameter limit.
constexpr std::size_t kExportChunk = 500;

constexpr const char* kImportColumns =
    "ModTime, Author, Composer, Title, Category, KeySignature, ScaleMode, Tempo, TimeSignature, BarCount, "
    "VoiceCount, EditVoiceIndex, Chords, VoiceList, PlayInSwing, BlobHash";

// A file name inside a "file:" URI: the characters that would end the path
// part or start an escape are percent-encoded.
std::string UriPath(const std::string& fileName)
{
    std::string out;
    for (char c : fileName) {
        if (c == '%')
            out += "%25";
        else if (c == '?')
            out += "%3F";
        else if (c == '#')
            out += "%23";
        else
            out += c;
    }
    return out;
}

bool SameFile(const std::string& a, const std::string& b)
{
    struct stat sa{};
    struct stat sb{};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev
           && sa.st_ino == sb.st_ino;
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

// The export is built in the process's private folder (removed when the
// program ends) and comes into the user's folder only whole: as a file
// without a name (O_TMPFILE) that gets one just before it is renamed over the
// target, so that a kill leaves no partial or stray file there.
class tPrivateTempFile {
public:
    tPrivateTempFile()
    {
        const std::string& folder = Paths::PrivateTempDir();
        if (folder.empty())
            return;
        std::string pattern = folder + "export-XXXXXX";
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0)
            return;
        ::close(fd);
        m_path = pattern;
    }
    ~tPrivateTempFile()
    {
        if (!m_path.empty())
            (void)std::remove(m_path.c_str());
    }
    tPrivateTempFile(const tPrivateTempFile&) = delete;
    tPrivateTempFile& operator=(const tPrivateTempFile&) = delete;
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

bool WriteAll(int fd, const std::vector<std::uint8_t>& bytes)
{
    const auto size = static_cast<std::int64_t>(bytes.size());
    return Files::WriteFully(fd, bytes.data(), size) == size && ::fsync(fd) == 0 && ::fchmod(fd, 0666) == 0;
}

// Puts bytes in place of target through a file beside it; true on success.
bool PlaceFile(const std::string& target, const std::vector<std::uint8_t>& bytes)
{
    const std::string folder = FolderOf(target);
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0) {
        bool ok = WriteAll(fd, bytes);
        std::string staged;
        for (int attempt = 0; ok && attempt < 16 && staged.empty(); ++attempt) {
            std::string name = folder + ".cx-export-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
            const std::string self = "/proc/self/fd/" + std::to_string(fd);
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
                staged = std::move(name);
            else if (errno != EEXIST)
                ok = false;
        }
        ::close(fd);
        if (staged.empty())
            return false;
        if (std::rename(staged.c_str(), target.c_str()) != 0) {
            (void)std::remove(staged.c_str());
            return false;
        }
        return true;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        return false;
    // A file system without unnamed files: the ordinary rewrite.
    return Files::ReplaceContents(target, bytes) == 0;
}

}  // namespace

bool tCXSongDatabase::AttachDatabase(const std::string& fileName, std::string_view alias, bool readOnly)
{
    try {
        std::string name = fileName;
        if (readOnly && sqlite3_libversion_number() > 3007007)
            name = "file:" + UriPath(fileName) + "?mode=ro";
        tGuardedStatement statement(Guard(), "ATTACH DATABASE @file AS " + std::string(alias));
        statement->BindTextByName("@file", name);
        return statement->Step() == kStepDone;
    } catch (const ESQLite3Error&) {
        return false;
    }
}

bool tCXSongDatabase::DetachDatabase(std::string_view alias)
{
    try {
        return Run("DETACH DATABASE '" + std::string(alias) + "'");
    } catch (const ESQLite3Error&) {
        return false;
    }
}

std::int32_t tCXSongDatabase::ImportDatabase(const std::string& fileName)
{
    if (!Files::IsRegularFile(fileName))
        throw ESongDatabaseError(std::string(ClassName()) + ".ImportDatabase: " + fileName
                                 + " x does not exist or is a directory.");
    const std::int64_t before = MaxRowID();
    if (!AttachDatabase(fileName, "srcdb", true))
        return -1;
    std::int32_t result = 0;
    const int first = SongList.Count();
    // The rows and their loading are one transaction: a file that fails on
    // the way adds nothing, and the database stays as it was.
    const auto undo = [&] {
        try {
            if (Guard().InTransaction())
                Guard().Rollback();
        } catch (const ESQLite3Error&) {
            // The connection ends the transaction when it closes.
        }
        while (SongList.Count() > first)
            (void)SongList.Remove(*SongList.Items(SongList.Count() - 1));
    };
    try {
        std::int64_t version = 0;
        {
            tGuardedStatement query(Guard(), "PRAGMA 'srcdb'.user_version");
            if (query->Step() != kStepRow)
                throw ESongDatabaseError("xUnable to retrieve the imported database version.");
            version = query->ColumnInt64(0);
        }
        if (UserVersion() < version)
            throw ESongDatabaseError(
                "xThe imported database version is newer than yours. Please update your copy of Cantorix.");
        if (!OnlyOwnSchemaObjects("srcdb")) {
            result = -1;
        } else if (!DamageOf("srcdb").empty()) {
            // A damaged file is refused whole: part of its rows is no import.
            result = -2;
        } else if (FirstInt64("SELECT COUNT(*) FROM 'srcdb'.'Songs' WHERE typeof(VoiceList) NOT IN ('blob', 'null')",
                              0)
                   != 0) {
            // Voices that are no blob would be copied, then refuse to load,
            // and the database could never be opened again.
            result = -2;
        } else {
            const std::string columns = kImportColumns;
            const std::string sql = "INSERT OR IGNORE INTO 'Songs' (" + columns + ") SELECT " + columns
                                    + " FROM 'srcdb'.'Songs' WHERE NOT EXISTS (SELECT 1 FROM Songs WHERE BlobHash = "
                                      "'srcdb'.'Songs'.BlobHash)";
            Guard().BeginTransaction();
            try {
                // A statement that fails half-way (a damaged source) copies nothing.
                if (!Run(sql))
                    throw ESQLite3Error("SQLite3 error: the songs could not be copied");
                result = Changes();
                if (result > 0)
                    (void)LoadSongs(before + 1, -1);
                Guard().Commit();
            } catch (const ESQLite3Error&) {
                undo();
                result = -2;
            } catch (const ESongDatabaseError&) {
                undo();
                result = -2;
            }
        }
    } catch (...) {
        undo();
        (void)DetachDatabase("srcdb");
        throw;
    }
    (void)DetachDatabase("srcdb");
    if (result > 0 && OnSongInsert)
        for (int i = first; i < SongList.Count(); ++i)
            OnSongInsert(*this, *SongList.Items(i));
    return result;
}

bool tCXSongDatabase::ExportSongs(const std::string& fileName, const tCXSongList& songs)
{
    // Replacing the file under an open collection would empty it.
    if (SameFile(fileName, Path))
        return false;
    // A song database open on the target holds its lock file; a target
    // without one is no open database, and gets no lock file of its own.
    int targetLock = -1;
    if (Files::Exists(tSongDatabaseLock::LockPath(fileName))) {
        targetLock = Files::Open(tSongDatabaseLock::LockPath(fileName), Files::Access::ReadWrite, Files::Deny::All,
                                 Files::Create::No)
                         .fd;
        if (targetLock < 0)
            return false;
    }
    const auto unlock = [&] {
        if (targetLock >= 0)
            ::close(targetLock);
        targetLock = -1;
    };
    tPrivateTempFile temp;
    if (temp.Path().empty() || !AttachDatabase(temp.Path(), "dstdb", false)) {
        unlock();
        return false;
    }
    bool ok = false;
    try {
        Guard().BeginTransaction();
        ok = true;
        const std::size_t total = static_cast<std::size_t>(songs.Count());
        std::size_t start = 0;
        do {
            const std::size_t end = std::min(total, start + kExportChunk);
            std::string sql = start == 0 ? "CREATE TABLE 'dstdb'.'Songs' AS SELECT * FROM 'Songs' WHERE rowid IN ("
                                         : "INSERT INTO 'dstdb'.'Songs' SELECT * FROM 'Songs' WHERE rowid IN (";
            for (std::size_t i = start; i < end; ++i)
                sql += (i == start ? "@rowid" : ",@rowid") + std::to_string(i);
            sql += ")";
            tGuardedStatement statement(Guard(), sql);
            for (std::size_t i = start; i < end; ++i)
                statement->BindInt64ByName("@rowid" + std::to_string(i), songs.Items(static_cast<int>(i))->Row);
            ok = ok && statement->Step() == kStepDone;
            start = end;
        } while (ok && start < total);
        ok = ok && Run("PRAGMA 'dstdb'.user_version=" + std::to_string(UserVersion()));
        if (ok)
            Guard().Commit();
        else
            Guard().Rollback();
    } catch (...) {
        if (Guard().InTransaction())
            Guard().Rollback();
        (void)DetachDatabase("dstdb");
        unlock();
        throw;
    }
    (void)DetachDatabase("dstdb");
    std::vector<std::uint8_t> bytes;
    if (ok) {
        const std::unique_ptr<tFileStream> file = tFileStream::OpenRead(temp.Path());
        const std::int64_t size = file ? file->Size() : -1;
        bytes.resize(static_cast<std::size_t>(std::max<std::int64_t>(size, 0)));
        ok = size >= 0 && (size == 0 || file->Read(bytes.data(), bytes.size()) == bytes.size());
    }
    ok = ok && PlaceFile(fileName, bytes);
    unlock();
    return ok;
}

std::int32_t tCXSongDatabase::CopySongsByID(tCXSongList& list, const std::vector<std::int64_t>& ids)
{
    std::int32_t appended = 0;
    for (const std::int64_t id : ids) {
        if (const tCXSong* song = FindSongByID(id)) {
            list.Add(tCXSong::CreateCopy(*song));
            ++appended;
        }
    }
    return appended;
}

std::int32_t tCXSongDatabase::DeleteSongs(const std::vector<std::int64_t>& ids)
{
    std::int32_t deleted = 0;
    for (const std::int64_t id : ids) {
        tCXSong* song = FindSongByID(id);
        if (song && DeleteSong(song))
            ++deleted;
    }
    Vacuum();
    return deleted;
}

void tCXSongDatabase::KeepOnlySongs(const std::vector<std::int64_t>& keepIds, std::vector<std::int64_t>& missing)
{
    std::vector<std::int64_t> found;
    std::vector<tCXSong*> toDelete;
    for (int i = 0; i < SongList.Count(); ++i) {
        tCXSong* song = SongList.Items(i);
        const std::int64_t id = song->GetID();
        if (std::find(keepIds.begin(), keepIds.end(), id) != keepIds.end())
            found.push_back(id);
        else
            toDelete.push_back(song);
    }
    if (!toDelete.empty() && (IsOpen() || Open(true))) {
        for (tCXSong* song : toDelete)
            (void)DeleteSong(song);   // a failed delete leaves the song; not reported
        Vacuum();
    }
    for (const std::int64_t id : keepIds)
        if (std::find(found.begin(), found.end(), id) == found.end())
            missing.push_back(id);
}

tCXSong* tCXSongDatabase::DuplicateSong(const tCXSong& song, bool markAsCopy)
{
    std::unique_ptr<tCXSong> copy = tCXSong::CreateCopy(song);
    if (markAsCopy)
        copy->Title += SafeFormat(" (%s)", {LangText(kTxtCopyWord)});
    tCXSong* stored = copy.get();
    if (!SaveSong(copy, false))
        return nullptr;
    return stored;
}

tCXSong* tCXSongDatabase::ImportSong(const tCXSong& song)
{
    if (tCXSong* present = FindSongByID(song.GetID()))
        return present;
    return DuplicateSong(song, false);
}
