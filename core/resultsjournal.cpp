#include "core/resultsjournal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>
#include <utility>

#include "core/crc32.h"
#include "core/dialoghelpers.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/langtexts.h"

namespace {

constexpr const char* kJournalPrefix = "Running_";
constexpr const char* kJournalSuffix = ".jnl";
constexpr const char* kCompactSuffix = ".jnl.new";

tResultsJournal* g_activeJournal = nullptr;

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The whole file, for as long as the descriptor is open; the system drops
// the lock when the process ends, killed or not.
bool LockJournal(int fd)
{
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    lock.l_pid = 0;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// The descriptor still stands for the name: a journal removed or replaced
// after we opened it is no longer ours to read.
bool StillNamed(int fd, const std::string& path)
{
    struct stat held {};
    struct stat named {};
    return ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
           held.st_dev == named.st_dev;
}

void SyncFolder(const std::string& folder)
{
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return;
    (void)::fsync(dir);
    ::close(dir);
}

std::vector<std::uint8_t> RecordBytes(const tResultInfo& entry)
{
    tFileResultV6 header = entry.Header;
    const tFileResultExtV6 items = entry.GetStoredItems();
    header.ItemCount = static_cast<std::uint16_t>(std::min<std::size_t>(items.size(), 0xFFFF));
    header.Check = tResultInfo::CalcCheck(header, items);
    std::vector<std::uint8_t> bytes(kResultHeaderSize + static_cast<std::size_t>(header.ItemCount) * kResultItemSize);
    header.ToBytes(bytes.data());
    for (std::size_t i = 0; i < header.ItemCount; ++i)
        items[i].ToBytes(bytes.data() + kResultHeaderSize + i * kResultItemSize);
    return bytes;
}

// The whole records from the start, one record at a time, up to readCap
// bytes (capped is set when a record would pass it); stops at the first
// record cut short, damaged or of no exercise, as ReadPending does.
std::vector<std::uint8_t> ReadRecords(int fd, std::uint64_t readCap, bool& capped)
{
    capped = false;
    std::vector<std::uint8_t> bytes;
    std::uint64_t pos = 0;
    for (;;) {
        std::uint8_t header[kResultHeaderSize];
        if (::pread(fd, header, sizeof header, static_cast<off_t>(pos)) != static_cast<ssize_t>(sizeof header))
            break;
        const std::size_t itemBytes = static_cast<std::size_t>(header[360] | header[361] << 8) * kResultItemSize;
        const std::size_t length = kResultHeaderSize + itemBytes;
        if (pos + length > readCap) {
            capped = true;
            break;
        }
        const std::size_t at = bytes.size();
        bytes.resize(at + length);
        std::memcpy(bytes.data() + at, header, sizeof header);
        if (itemBytes > 0
            && ::pread(fd, bytes.data() + at + kResultHeaderSize, itemBytes, static_cast<off_t>(pos + kResultHeaderSize))
                   != static_cast<ssize_t>(itemBytes)) {
            bytes.resize(at);
            break;
        }
        std::uint32_t check = Progress::CRC32Buffer(bytes.data() + at, kResultCheckedBytes);
        Progress::CRC32Update(bytes.data() + at + kResultHeaderSize, check, itemBytes);
        const std::uint8_t area = header[2];
        const std::uint32_t stored = static_cast<std::uint32_t>(header[362]) | static_cast<std::uint32_t>(header[363]) << 8
                                     | static_cast<std::uint32_t>(header[364]) << 16
                                     | static_cast<std::uint32_t>(header[365]) << 24;
        if (check != stored || area < 1 || area > kExerciseCount) {
            bytes.resize(at);
            break;
        }
        pos += length;
    }
    return bytes;
}

// A dead program's journal, held (locked) while its results are stored.
struct tAbandoned {
    std::string path;
    bool compacted = false;   // a ".jnl.new" whose compaction did not finish
    int fd = -1;
    std::vector<tResultPtr> pending;
};

}  // namespace

tResultsJournal* ActiveResultsJournal() { return g_activeJournal; }
void SetActiveResultsJournal(tResultsJournal* journal) { g_activeJournal = journal; }

tResultsJournal::tResultsJournal(std::string folder, std::size_t compactSize)
    : m_folder(std::move(folder)), m_compactSize(compactSize)
{
    if (!m_folder.empty() && m_folder.back() != '/')
        m_folder += '/';
}

tResultsJournal::~tResultsJournal()
{
    bool pending = false;
    for (const auto& record : m_pending)
        pending = pending || !record.empty();
    if (!pending) {
        Discard();
        return;
    }
    if (m_fd >= 0)
        ::close(m_fd);   // kept for the next start, which stores what it holds
}

bool tResultsJournal::HasPending(int area) const
{
    return area >= 1 && area <= kExerciseCount && !m_pending[static_cast<std::size_t>(area - 1)].empty();
}

bool tResultsJournal::EnsureOpen()
{
    if (m_fd >= 0)
        return true;
    if (m_folder.empty())
        return false;
    std::error_code ignored;
    std::filesystem::create_directories(m_folder, ignored);
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    char name[80];
    std::snprintf(name, sizeof name, "%s%ld_%llx%s", kJournalPrefix, static_cast<long>(::getpid()),
                  static_cast<unsigned long long>(now.tv_sec) * 1000000000ull + static_cast<unsigned long long>(now.tv_nsec),
                  kJournalSuffix);
    const std::string path = m_folder + name;
    const int fd = Files::OpenFile(path, O_RDWR | O_CREAT | O_EXCL, 0666);
    if (fd < 0)
        return false;
    // Any user's program on the shared folder may store and remove it later.
    (void)::fchmod(fd, 0666);
    if (!LockJournal(fd)) {
        ::unlink(path.c_str());
        ::close(fd);
        return false;
    }
    SyncFolder(m_folder);
    m_fd = fd;
    m_path = path;
    m_size = 0;
    return true;
}

bool tResultsJournal::Append(const std::vector<std::uint8_t>& record)
{
    if (!EnsureOpen())
        return false;
    if (::lseek(m_fd, static_cast<off_t>(m_size), SEEK_SET) < 0)
        return false;
    const std::int64_t n = Files::WriteFully(m_fd, record.data(), static_cast<std::int64_t>(record.size()));
    if (n != static_cast<std::int64_t>(record.size()) || ::fdatasync(m_fd) != 0) {
        // A part written stays out of the file; were it left, the reader would stop there.
        if (::ftruncate(m_fd, static_cast<off_t>(m_size)) != 0) {
            // the reader drops the torn record
        }
        return false;
    }
    m_size += record.size();
    return true;
}

bool tResultsJournal::Record(const tResultInfo& entry)
{
    const int area = entry.Header.ExerciseType;
    if (area < 1 || area > kExerciseCount)
        return false;
    if (entry.Header.Asked == 0)
        return Clear(area);
    std::vector<std::uint8_t> record = RecordBytes(entry);
    auto& pending = m_pending[static_cast<std::size_t>(area - 1)];
    if (record == pending)
        return true;
    if (!Append(record))
        return false;
    pending = std::move(record);
    if (m_size > m_compactSize)
        (void)Compact();
    return true;
}

bool tResultsJournal::Clear(int area)
{
    if (!HasPending(area))
        return true;
    tResultInfo none;
    none.Header.ExerciseType = static_cast<std::uint8_t>(area);
    none.Header.Asked = 0;
    if (!Append(RecordBytes(none)))
        return false;
    m_pending[static_cast<std::size_t>(area - 1)].clear();
    return true;
}

bool tResultsJournal::Compact()
{
    // The live records go to a new file, locked before it takes the name, so
    // that the name always leads to a whole journal of a live program.
    const std::string next = m_path.substr(0, m_path.size() - std::string(kJournalSuffix).size()) + kCompactSuffix;
    const int fd = Files::OpenFile(next, O_RDWR | O_CREAT | O_TRUNC, 0666);
    if (fd < 0)
        return false;
    (void)::fchmod(fd, 0666);
    std::vector<std::uint8_t> bytes;
    for (const auto& record : m_pending)
        bytes.insert(bytes.end(), record.begin(), record.end());
    const bool written = LockJournal(fd) &&
                         Files::WriteFully(fd, bytes.data(), static_cast<std::int64_t>(bytes.size())) ==
                             static_cast<std::int64_t>(bytes.size()) &&
                         ::fdatasync(fd) == 0 && Files::RenameFile(next, m_path) == 0;
    if (!written) {
        ::unlink(next.c_str());
        ::close(fd);
        return false;
    }
    SyncFolder(m_folder);
    ::close(m_fd);
    m_fd = fd;
    m_size = bytes.size();
    return true;
}

void tResultsJournal::Discard()
{
    for (auto& record : m_pending)
        record.clear();
    if (m_fd < 0)
        return;
    ::unlink(m_path.c_str());
    ::close(m_fd);
    m_fd = -1;
    m_path.clear();
    m_size = 0;
}

std::vector<tResultPtr> tResultsJournal::ReadPending(const std::vector<std::uint8_t>& bytes)
{
    std::array<tResultPtr, kExerciseCount> latest{};
    std::size_t pos = 0;
    while (bytes.size() - pos >= static_cast<std::size_t>(kResultHeaderSize)) {
        tFileResultV6 header;
        header.FromBytes(bytes.data() + pos);
        const std::size_t itemBytes = static_cast<std::size_t>(header.ItemCount) * kResultItemSize;
        if (bytes.size() - pos - kResultHeaderSize < itemBytes)
            break;   // cut short by the end of the program
        tFileResultExtV6 items(header.ItemCount);
        for (std::size_t i = 0; i < items.size(); ++i)
            items[i].FromBytes(bytes.data() + pos + kResultHeaderSize + i * kResultItemSize);
        if (tResultInfo::CalcCheck(header, items) != header.Check || header.ExerciseType < 1 ||
            header.ExerciseType > kExerciseCount)
            break;   // damaged: nothing after it can be trusted
        pos += kResultHeaderSize + itemBytes;
        tResultPtr& slot = latest[static_cast<std::size_t>(header.ExerciseType - 1)];
        if (header.Asked == 0) {
            slot.reset();
            continue;
        }
        slot = std::make_shared<tResultInfo>();
        slot->Header = header;
        slot->SetItems(items);
        slot->Attempts = 1;
        slot->CheckState = 1;
    }
    std::vector<tResultPtr> pending;
    for (tResultPtr& entry : latest)
        if (entry)
            pending.push_back(std::move(entry));
    return pending;
}

int tResultsJournal::RecoverAbandoned(const std::string& folderPath, const std::function<bool(std::int32_t)>& userExists,
                                      std::uint64_t readCap)
{
    std::string folder = folderPath;
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    std::vector<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(kJournalPrefix, 0) == 0 && (EndsWith(name, kJournalSuffix) || EndsWith(name, kCompactSuffix)))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    std::vector<tAbandoned> journals;
    for (const std::string& name : names) {
        tAbandoned journal;
        journal.path = folder + name;
        journal.compacted = EndsWith(name, kCompactSuffix);
        journal.fd = Files::OpenFile(journal.path, O_RDWR);
        if (journal.fd < 0)
            continue;
        // A journal whose program runs is locked; one removed or replaced by
        // another start's recovery since we listed it no longer has the name.
        struct stat info {};
        if (::fstat(journal.fd, &info) != 0 || !S_ISREG(info.st_mode) || !LockJournal(journal.fd)
            || !StillNamed(journal.fd, journal.path)) {
            ::close(journal.fd);
            continue;
        }
        // A compaction that did not finish: the journal it was made from still holds everything.
        if (!journal.compacted) {
            bool capped = false;
            journal.pending = ReadPending(ReadRecords(journal.fd, readCap, capped));
            if (capped)
                DialogHelpers::ShowInfoMessage(
                    Fmt::SafeFormat(LangText(kTxtJournalTooLarge),
                                    {journal.path, static_cast<int>(std::min<std::uint64_t>(readCap >> 20, 0x7FFFFFFF))}),
                    "");
        }
        journals.push_back(std::move(journal));
    }
    // Each user's results file is opened and read once for all its pending results.
    std::map<std::int32_t, std::vector<const tResultInfo*>> byUser;
    for (const tAbandoned& journal : journals)
        for (const tResultPtr& entry : journal.pending) {
            const std::int32_t user = DataAxs::GetResultUserId(entry->Header);
            // Nobody's results, or a user this folder does not have: no file is made for them.
            if (user > 0 && userExists && userExists(user))
                byUser[user].push_back(entry.get());
        }
    std::set<std::int32_t> failed;
    int stored = 0;
    for (const auto& [user, entries] : byUser) {
        int added = 0;
        if (tResultFileList::AppendEntries(user, entries, true, &added))
            stored += added;
        else
            failed.insert(user);
    }
    for (tAbandoned& journal : journals) {
        // One whose results could not all be written stays for the next start.
        const bool keep = std::any_of(journal.pending.begin(), journal.pending.end(), [&](const tResultPtr& entry) {
            return failed.count(DataAxs::GetResultUserId(entry->Header)) > 0;
        });
        if (!keep)
            ::unlink(journal.path.c_str());
        ::close(journal.fd);
    }
    return stored;
}
