/*
 * Keeps training results in one binary file per user: a run of entries, each a fixed header with a
 * CRC followed by as many items as the header states. Reading takes the whole file into memory,
 * and ScanEntries walks it, leaves out torn pieces and hands the rest to result objects in lists
 * ordered by a key of start time and area. Appending writes at the end of the file while the entry
 * lengths lead there, and otherwise rebuilds the file from its whole entries. Saving, appending
 * and deleting by date work under the file's lock, and each rewrite replaces the file at once.
 * Several functions read header fields straight from the bytes, so the offsets in ToBytes bind
 * them too.
 */
#include "core/results.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <span>

#include "core/crc32.h"
#include "core/datafolder.h"
#include "core/dialoghelpers.h"
#include "core/osfiles.h"
#include "core/settingsaccess.h"
#include "core/sharedfiles.h"
#include "core/streams.h"
#include "core/users.h"
#include "core/userstore.h"
#include "platform/atomicfile.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/langtexts.h"

namespace {

// Lowest byte first whatever the machine's own order: 0x1234 is stored as 34 12.
void Put16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void Put64(std::uint8_t* p, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void PutDouble(std::uint8_t* p, double v)
{
    std::uint64_t bits = 0;
    // Copies the bit pattern, so a time read back equals the written one exactly; the duplicate
    // test in AppendEntries compares with ==.
    std::memcpy(&bits, &v, 8);
    Put64(p, bits);
}
std::uint16_t Get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t Get32(const std::uint8_t* p)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | p[i];
    return v;
}
std::uint64_t Get64(const std::uint8_t* p)
{
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = v << 8 | p[i];
    return v;
}
double GetDouble(const std::uint8_t* p)
{
    const std::uint64_t bits = Get64(p);
    double v = 0;
    std::memcpy(&v, &bits, 8);
    return v;
}

// A field without a closing zero is read up to its size and no further.
std::string FieldText(const std::uint8_t* field, int size)
{
    const auto* end = std::find(field, field + size, std::uint8_t{0});
    return std::string(reinterpret_cast<const char*>(field), static_cast<std::size_t>(end - field));
}

// The text fits into size - 1 bytes at a character boundary; the rest is zero.
void SetFieldText(std::uint8_t* field, int size, std::string_view text)
{
    const std::string fitted = OSCommon::TruncateUTF8(text, size - 1);
    std::memset(field, 0, static_cast<std::size_t>(size));
    std::memcpy(field, fitted.data(), fitted.size());
}

// A file read whole into memory that is not zeroed first: a file of
// 100,000 results is 37 MB.
struct tFileImage {
    std::unique_ptr<std::uint8_t[]> data;
    // Bytes really read; the buffer behind data is usually larger.
    std::size_t size = 0;
    std::span<const std::uint8_t> Bytes() const { return {data.get(), size}; }
};

// From the handle's position (a fresh handle: the start) to the end.
tFileImage ReadWholeHandle(std::int32_t handle)
{
    tFileImage image;
    struct stat info {};
    const int fd = Files::HandleFd(handle);
    std::size_t capacity = 4096;
    if (fd >= 0 && ::fstat(fd, &info) == 0 && info.st_size > 0)
        capacity = static_cast<std::size_t>(info.st_size) + 1;   // + 1: room for the read that finds the end
    image.data.reset(new std::uint8_t[capacity]);
    for (;;) {
        if (image.size == capacity) {   // the file grew while we read it
            capacity *= 2;
            std::unique_ptr<std::uint8_t[]> larger(new std::uint8_t[capacity]);
            std::memcpy(larger.get(), image.data.get(), image.size);
            image.data = std::move(larger);
        }
        // The read call takes a signed 32-bit count, so one piece is at most 1 GiB.
        const std::size_t piece = std::min<std::size_t>(capacity - image.size, std::size_t{1} << 30);
        const std::int32_t n =
            OSCommon::FileReadFork(handle, image.data.get() + image.size, static_cast<std::int32_t>(piece));
        if (n <= 0)
            break;
        image.size += static_cast<std::size_t>(n);
    }
    return image;
}

// The item count at offset 360 decides the length, so the caller must have made sure that a whole
// header is there.
std::size_t EntryLength(const std::uint8_t* entry)
{
    return kResultHeaderSize + static_cast<std::size_t>(Get16(entry + 360)) * kResultItemSize;
}

// The entry's check value over its bytes as they lie in the file.
bool CheckMatches(const std::uint8_t* entry, std::size_t length)
{
    // The check value lies right behind the checked header bytes and is skipped itself; the sum
    // goes on with the items.
    std::uint32_t c = Progress::CRC32Buffer(entry, kResultCheckedBytes);
    Progress::CRC32Update(entry + kResultHeaderSize, c, length - kResultHeaderSize);
    return c == Get32(entry + kResultCheckedBytes);
}

// A whole entry at pos: it fits, names an area and a start day, and its
// check value matches.
bool WholeEntryAt(std::span<const std::uint8_t> bytes, std::size_t pos)
{
    // Needs pos no greater than the size, as the unsigned difference would wrap. Subtracting also
    // avoids an overflow of pos plus length further down.
    if (bytes.size() - pos < static_cast<std::size_t>(kResultHeaderSize))
        return false;
    const std::uint8_t* entry = bytes.data() + pos;
    const double start = GetDouble(entry + 4);
    // The range is written as a negated condition so that a NaN start is refused as well. These
    // cheap tests come before the CRC because NextWholeEntry tries every byte position.
    if (entry[2] < 1 || entry[2] > kExerciseCount || !(start > 0 && start < 2958466))   // up to the year 9999
        return false;
    const std::size_t length = EntryLength(entry);
    return bytes.size() - pos >= length && CheckMatches(entry, length);
}

// The first whole entry in [from, to), or npos.
std::size_t NextWholeEntry(std::span<const std::uint8_t> bytes, std::size_t from, std::size_t to)
{
    // Goes byte by byte, since a torn piece can have any length and entries carry no alignment.
    for (std::size_t q = from; q < to && q < bytes.size(); ++q)
        if (WholeEntryAt(bytes, q))
            return q;
    return std::string::npos;
}

// Walks the entries of a file image; visit(headerBytes, itemBytes, itemLength,
// checkMatches) gets each entry kept. An append cut short leaves a piece of
// an entry: at the end (it does not fit), or, in files that were appended
// to after the cut, followed by whole entries, one of which then starts
// inside the span the piece claims. Such pieces are left out; an entry that
// fits and has no whole entry inside it is kept even when its check value
// fails, as a damaged entry always was.
template <typename Visit>
tResultFileDamage ScanEntries(std::span<const std::uint8_t> bytes, Visit visit)
{
    tResultFileDamage damage;
    std::size_t pos = 0;
    // next must lie beyond pos, or the walk would not move on; both searches below therefore start
    // at pos + 1.
    auto skipTo = [&](std::size_t next) {
        ++damage.tornPieces;
        damage.tornBytes += next - pos;
        pos = next;
    };
    while (pos < bytes.size()) {
        const std::size_t left = bytes.size() - pos;
        const std::uint8_t* entry = bytes.data() + pos;
        const std::size_t length = left >= static_cast<std::size_t>(kResultHeaderSize) ? EntryLength(entry) : 0;
        if (length == 0 || left < length) {
            // The claimed length is no guide here, so the search runs to the end of the file. With
            // 100 stray bytes at the end nothing is found, and the 100 bytes count as one torn
            // piece.
            const std::size_t next = NextWholeEntry(bytes, pos + 1, bytes.size());
            skipTo(next == std::string::npos ? bytes.size() : next);
            continue;
        }
        const bool matches = CheckMatches(entry, length);
        if (!matches) {
            // Limited to the span the entry claims: a whole entry beginning inside it shows that
            // this one was cut short, while one beginning behind it proves nothing.
            const std::size_t next = NextWholeEntry(bytes, pos + 1, pos + length);
            if (next != std::string::npos) {
                skipTo(next);
                continue;
            }
        }
        // The pointers lead into the caller's bytes, so a visitor that stores them depends on the
        // image staying alive.
        visit(entry, entry + kResultHeaderSize, length - kResultHeaderSize, matches);
        pos += length;
        // Stays at the end of the last kept entry, so a torn tail leaves it below the file size,
        // which AppendEntries tests.
        damage.wholeEnd = pos;
    }
    return damage;
}

// True when the entries' own lengths lead from the start exactly to the
// end: nothing torn at the end. Reads only the length fields, a piece at a time.
bool FramingEndsAtEnd(int fd, std::uint64_t size)
{
    const auto pieceSize = static_cast<std::size_t>(std::min<std::uint64_t>(size, std::uint64_t{1} << 20));
    // At least 2 bytes, so that a length field fits even for a tiny file.
    const std::unique_ptr<std::uint8_t[]> piece(new std::uint8_t[std::max<std::size_t>(pieceSize, 2)]);
    std::uint64_t pieceAt = 0;
    std::size_t pieceLength = 0;
    std::uint64_t pos = 0;
    while (pos < size) {
        const std::uint64_t field = pos + 360;
        // The header's length field would lie beyond the end: a piece too short to be an entry.
        if (field + 2 > size)
            return false;
        // A field that straddles the end of the piece is read again as the start of the next one.
        if (field < pieceAt || field + 2 > pieceAt + pieceLength) {
            // pread leaves the file position alone; AppendEntries may call ReadWholeHandle next,
            // which reads from that position.
            const ssize_t n = ::pread(fd, piece.get(), std::max<std::size_t>(pieceSize, 2), static_cast<off_t>(field));
            if (n < 2)
                return false;
            pieceAt = field;
            pieceLength = static_cast<std::size_t>(n);
        }
        pos += kResultHeaderSize + static_cast<std::uint64_t>(Get16(piece.get() + (field - pieceAt))) * kResultItemSize;
    }
    // A last entry that claims more than is there carries pos past size and gives false. An empty
    // file gives true. Check values are not looked at.
    return pos == size;
}

void SyncFolderOf(const std::string& path)
{
    // Syncing the file alone does not make a new name in its folder last. For a path without a
    // slash, npos + 1 wraps to 0, which gives an empty folder and so ".".
    const std::string folder = path.substr(0, path.rfind('/') + 1);
    const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return;
    (void)::fsync(dir);
    ::close(dir);
}

// Said once per file and damage in a run: every later reading would find it again.
void ReportTorn(const std::string& path, const tResultFileDamage& damage)
{
    static std::set<std::string> reported;
    if (!damage.Torn() || !reported.insert(path + '\n' + std::to_string(damage.tornBytes)).second)
        return;
    DialogHelpers::ShowInfoMessage(
        Fmt::SafeFormat(LangText(kTxtResultFileTorn), {path, static_cast<int>(std::min<std::size_t>(damage.tornBytes, 0x7FFFFFFF))}),
        "");
}

tFileResultExtV6 ItemsFromBytes(const std::uint8_t* p, int count)
{
    tFileResultExtV6 items(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        items[static_cast<std::size_t>(i)].FromBytes(p + static_cast<std::size_t>(i) * kResultItemSize);
    return items;
}

// The entry's bytes, ItemCount items exactly (missing ones zero).
void AppendEntryBytes(const tResultInfo& result, const tFileResultV6& header, std::vector<std::uint8_t>& out)
{
    // Kept as an offset because the resize may move the buffer.
    const std::size_t at = out.size();
    out.resize(at + kResultHeaderSize + static_cast<std::size_t>(header.ItemCount) * kResultItemSize, 0);
    header.ToBytes(out.data() + at);
    const tFileResultExtV6 items = result.GetStoredItems();
    // ItemCount of the header passed in rules, not that of the result: surplus items are dropped
    // to keep the entry as long as its header says.
    for (std::size_t i = 0; i < items.size() && i < header.ItemCount; ++i)
        items[i].ToBytes(out.data() + at + kResultHeaderSize + i * kResultItemSize);
}

// The caller holds the file's lock; a failure leaves the old file.
bool ReplaceFile(const std::string& target, const std::vector<std::uint8_t>& bytes)
{
    return Files::ReplaceContents(target, bytes) == 0;
}

// Opens the results file for writing. A rewrite by another opener may have
// renamed a new file over the one we waited for; then the path is opened again.
std::int32_t OpenCurrentResultFile(const std::string& path)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::int32_t handle = DataAxs::OpenFileReadWrite(path, LangText(kTxtResultFileBusy));
        // Zero or less is the failed open, handed on unchanged; callers test for handle <= 0.
        if (handle <= 0)
            return handle;
        struct stat held {};
        struct stat named {};
        const int fd = Files::HandleFd(handle);
        // Same inode and device means the path still names the file we hold. Writing to a file
        // that was renamed over would succeed and yet be lost once the handle closes.
        if (fd >= 0 && ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 && held.st_ino == named.st_ino
            && held.st_dev == named.st_dev)
            return handle;
        OSCommon::FileCloseFork(handle);
    }
    // The path was replaced at each of the three tries; callers treat this like a failed open.
    return -1;
}

}  // namespace

// ---- stored forms ----

void tFileResultV6::ToBytes(std::uint8_t* out) const
{
    // The fields are packed without gaps, with doubles at offsets such as 4 that are no multiple
    // of 8, so each is written by itself rather than by copying the struct. Moving one means
    // changing FromBytes and the direct reads at 4, 196, 206, 208, 210 and 360.
    Put16(out + 0, UserIdLow);
    out[2] = ExerciseType;
    out[3] = UserIdHigh;
    PutDouble(out + 4, StartTime);
    PutDouble(out + 12, TrainingTime);
    PutDouble(out + 20, AnswerTime);
    Put64(out + 28, CourseKey);
    std::memcpy(out + 36, CourseTitle.data(), kResultTitleSize);
    std::memcpy(out + 116, LessonTitle.data(), kResultTitleSize);
    Put16(out + 196, LessonNumber);
    Put16(out + 198, static_cast<std::uint16_t>(LessonGroup));
    Put16(out + 200, LessonQuestions);
    out[202] = UpgradeLevel;
    out[203] = DowngradeLevel;
    Put16(out + 204, Tempo);
    Put16(out + 206, Flags);
    Put16(out + 208, Score);
    Put16(out + 210, Asked);
    // Pair i takes 4 bytes from 212 + 4 * i. The item count at 360 leaves room for 37 pairs.
    for (int i = 0; i < kResultItemPairs; ++i) {
        Put16(out + 212 + 4 * i, ItemCounts[static_cast<std::size_t>(i)].Correct);
        Put16(out + 214 + 4 * i, ItemCounts[static_cast<std::size_t>(i)].Asked);
    }
    Put16(out + 360, ItemCount);
    Put32(out + 362, Check);
}

void tFileResultV6::FromBytes(const std::uint8_t* in)
{
    UserIdLow = Get16(in + 0);
    ExerciseType = in[2];
    UserIdHigh = in[3];
    StartTime = GetDouble(in + 4);
    TrainingTime = GetDouble(in + 12);
    AnswerTime = GetDouble(in + 20);
    CourseKey = Get64(in + 28);
    std::memcpy(CourseTitle.data(), in + 36, kResultTitleSize);
    std::memcpy(LessonTitle.data(), in + 116, kResultTitleSize);
    LessonNumber = Get16(in + 196);
    // The cast brings back the sign: stored 0xFFFF is group -1.
    LessonGroup = static_cast<std::int16_t>(Get16(in + 198));
    LessonQuestions = Get16(in + 200);
    UpgradeLevel = in[202];
    DowngradeLevel = in[203];
    Tempo = Get16(in + 204);
    Flags = Get16(in + 206);
    Score = Get16(in + 208);
    Asked = Get16(in + 210);
    for (int i = 0; i < kResultItemPairs; ++i) {
        ItemCounts[static_cast<std::size_t>(i)].Correct = Get16(in + 212 + 4 * i);
        ItemCounts[static_cast<std::size_t>(i)].Asked = Get16(in + 214 + 4 * i);
    }
    ItemCount = Get16(in + 360);
    Check = Get32(in + 362);
}

std::array<std::uint8_t, kResultHeaderSize> tFileResultV6::Bytes() const
{
    std::array<std::uint8_t, kResultHeaderSize> bytes{};
    ToBytes(bytes.data());
    return bytes;
}

void tChordResultNameItemV6::ToBytes(std::uint8_t* out) const
{
    Put16(out, Correct);
    Put16(out + 2, Asked);
    std::memcpy(out + 4, Name.data(), kResultItemNameSize);
}

void tChordResultNameItemV6::FromBytes(const std::uint8_t* in)
{
    Correct = Get16(in);
    Asked = Get16(in + 2);
    std::memcpy(Name.data(), in + 4, kResultItemNameSize);
}

// ---- header accessors ----

namespace DataAxs {

std::int32_t GetResultUserId(const tFileResultV6& header)
{
    return static_cast<std::int32_t>(header.UserIdHigh) << 16 | header.UserIdLow;
}

void SetResultUserId(tFileResultV6& header, std::int32_t id)
{
    // 24 bits of the id are stored: 70000 becomes high 1 and low 4464, which GetResultUserId joins
    // again. Larger ids do not fit.
    header.UserIdLow = static_cast<std::uint16_t>(id & 0xFFFF);
    header.UserIdHigh = static_cast<std::uint8_t>((id >> 16) & 0xFF);
}

std::string GetResultCourseTitle(const tFileResultV6& header) { return FieldText(header.CourseTitle.data(), kResultTitleSize); }
void SetResultCourseTitle(tFileResultV6& header, std::string_view title) { SetFieldText(header.CourseTitle.data(), kResultTitleSize, title); }
std::string GetResultLessonTitle(const tFileResultV6& header) { return FieldText(header.LessonTitle.data(), kResultTitleSize); }
void SetResultLessonTitle(tFileResultV6& header, std::string_view title) { SetFieldText(header.LessonTitle.data(), kResultTitleSize, title); }

// In these areas Score counts right answers out of Asked; ResultScorePercent takes the score of
// other areas as it is.
bool IsCountModeArea(int area)
{
    return area == 1 || area == 2 || area == 3 || area == 7 || area == 8 || area == 12;
}

std::uint8_t ResultScorePercent(int area, int score, int asked)
{
    int value = score;
    // Cut, not rounded: 7 of 9 gives 77. A count area with nothing asked gives 100 and avoids the
    // division by zero.
    if (IsCountModeArea(area))
        value = asked == 0 ? 100 : score * 100 / asked;
    // Keeps the result within a byte: 300 becomes 255 instead of wrapping to 44.
    return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

int RoundedPercent(int part, int whole)
{
    // Adding half of the whole rounds to the nearest: 2 of 3 is (200 + 1) / 3 = 67. The 64-bit
    // product cannot overflow, and a whole of 0 or less gives 0.
    return whole > 0 ? static_cast<int>((static_cast<long long>(part) * 100 + whole / 2) / whole) : 0;
}

std::string ResultFileName(std::int32_t userId)
{
    char digits[16];
    // Three digits at least, more when needed: 7 gives Res007.da6 and 1234 gives Res1234.da6.
    std::snprintf(digits, sizeof digits, "%03d", static_cast<int>(userId));
    return std::string("Res") + digits + ".da6";
}

std::string ResultSortKey(const tResultInfo& result)
{
    const double start = result.Header.StartTime;
    if (!(start >= 0) || start > 9.0e13)   // negative, NaN or beyond a 64-bit key
        return {};
    // Ticks of 1/100000 day, a little under a second. Start 45000.5 in area 3 gives "4500050000"
    // plus "3". Keys are compared as text, which follows time while the tick counts have equally
    // many digits, as for days 10000 to 99999. Two results of one area within one tick share a key
    // and pass for duplicates in MergeInto.
    const auto ticks = static_cast<std::int64_t>(std::trunc(start * 100000.0));
    return std::to_string(ticks) + std::to_string(result.Header.ExerciseType);
}

std::string GetResultFilePath(std::int32_t userId)
{
    // Id 0 stands for the start user. Without one the path is empty, which callers take as
    // failure.
    if (userId == 0)
    {
        const tUserFileList* store = UserFileList();
        userId = store && store->StartUser() ? store->StartUser()->userID : 0;
    }
    if (userId <= 0)
        return {};
    const std::string folder = Folders().SharedDataDir + "Data/Results/";
    (void)OSCommon::ForceFolders(folder);   // an open afterwards reports a missing folder
    return folder + ResultFileName(userId);
}

}  // namespace DataAxs

// Settles in ReadResults whether loaded entries carry the outcome of their check, 1 or 0, or the
// state 2 for not checked.
bool DataAxs::CurrentUserChecksResults()
{
    const tUserFileList* store = UserFileList();
    const tUserInfo* user = store ? store->CurrentUser() : nullptr;
    if (!user)
        return false;
    const std::uint8_t access = user->GetEffectiveAccess();
    return access == 2 || access == 3;
}

// ---- tResultInfo ----

void tResultInfo::SetItems(const tFileResultExtV6& stored)
{
    Items.clear();
    Items.reserve(stored.size());
    for (const auto& item : stored)
        Items.push_back({item.Correct, item.Asked, FieldText(item.Name.data(), kResultItemNameSize)});
}

tFileResultExtV6 tResultInfo::GetStoredItems() const
{
    tFileResultExtV6 stored(Items.size());
    for (std::size_t i = 0; i < Items.size(); ++i) {
        stored[i].Correct = Items[i].Correct;
        stored[i].Asked = Items[i].Asked;
        DataAxs::SetAnswerItemText(stored[i].Name, Items[i].Name);
    }
    return stored;
}

std::uint32_t tResultInfo::ComputeCheck() const { return CalcCheck(Header, GetStoredItems()); }

// Has to give the value CheckMatches computes from the file: checked header bytes first, then the
// items in order. The header's ItemCount must agree with the items beforehand, because missing
// ones are written as zeros but not summed here.
std::uint32_t tResultInfo::CalcCheck(const tFileResultV6& header, const tFileResultExtV6& items)
{
    const auto bytes = header.Bytes();
    std::uint32_t c = Progress::CRC32Buffer(bytes.data(), kResultCheckedBytes);
    const std::size_t count = std::min<std::size_t>(header.ItemCount, items.size());
    if (count > 0) {
        std::vector<std::uint8_t> itemBytes(count * kResultItemSize);
        for (std::size_t i = 0; i < count; ++i)
            items[i].ToBytes(itemBytes.data() + i * kResultItemSize);
        Progress::CRC32Update(itemBytes.data(), c, itemBytes.size());
    }
    return c;
}

// ---- lists ----

int tResultMemoryList::IndexOfResult(const tResultInfo& result) const
{
    // Compares keys, not objects, and searches linearly, so it also works on an unsorted list.
    const std::string key = DataAxs::ResultSortKey(result);
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].key == key)
            return static_cast<int>(i);
    return -1;
}

int tResultMemoryList::AddResult(tResultPtr result)
{
    if (!result)
        return -1;
    // Worked out once, at insertion: changing the start time or area of a listed result moves
    // neither the entry nor its key.
    std::string key = DataAxs::ResultSortKey(*result);
    auto at = m_entries.end();
    // Goes behind entries with an equal key, so equal ones keep the order in which they came.
    if (m_sorted)
        at = std::upper_bound(m_entries.begin(), m_entries.end(), key,
                              [](const std::string& k, const Entry& e) { return k < e.key; });
    // Taken before the insert, which may invalidate the iterator.
    const auto index = at - m_entries.begin();
    m_entries.insert(at, Entry{std::move(key), std::move(result)});
    return static_cast<int>(index);
}

void tResultMemoryList::Delete(int index)
{
    if (index >= 0 && index < Count())
        m_entries.erase(m_entries.begin() + index);
}

void tResultMemoryList::SetSorted(bool sorted)
{
    // Sorts on the change from unsorted to sorted. Switching sorting off leaves the present order.
    if (sorted && !m_sorted)
        std::stable_sort(m_entries.begin(), m_entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    m_sorted = sorted;
}

void tResultMemoryList::AddResults(std::vector<tResultPtr> results)
{
    const std::size_t first = m_entries.size();
    m_entries.reserve(first + results.size());
    for (tResultPtr& result : results)
        if (result) {
            std::string key = DataAxs::ResultSortKey(*result);
            m_entries.push_back(Entry{std::move(key), std::move(result)});
        }
    if (!m_sorted)
        return;
    // Sorted inserts one by one put each after the equal keys before it: a
    // stable sort of the new ones merged after the old ones.
    auto byKey = [](const Entry& a, const Entry& b) { return a.key < b.key; };
    const auto middle = m_entries.begin() + static_cast<std::ptrdiff_t>(first);
    std::stable_sort(middle, m_entries.end(), byKey);
    // Needs both parts in order: the old one is, as m_sorted held before, and the new one was just
    // sorted. One merge spares the shifting of the list for each new result.
    std::inplace_merge(m_entries.begin(), middle, m_entries.end(), byKey);
}

tResultFileDamage ParseResultEntries(std::span<const std::uint8_t> bytes, double cutOff, bool check,
                                     tResultMemoryList& list)
{
    struct tKept {
        const std::uint8_t* entry;
        bool matches;
    };
    // A cut-off of -5 or less means no filter, and full loads pass -10. A sync time of -1 keeps
    // the filter on, but every start time from 0 up is later than it.
    const bool cutOffActive = cutOff > -5;
    std::vector<tKept> kept;
    const tResultFileDamage damage =
        ScanEntries(bytes, [&](const std::uint8_t* entry, const std::uint8_t*, std::size_t, bool matches) {
            if (cutOffActive) {
                const std::uint16_t lesson = Get16(entry + 196);
                const std::uint16_t flags = Get16(entry + 206);
                // Wanted are lesson results with flag bit 0 set that started after the cut-off.
                // Others are skipped without counting as damage.
                if (!(lesson > 0 && (flags & 1) && GetDouble(entry + 4) > cutOff))
                    return;
            }
            // Points into bytes and is used before the function returns. Collecting first gives
            // the exact count for the single block, whose elements must not move once pointers to
            // them are handed out.
            kept.push_back({entry, matches});
        });
    // One block for all of them; each list entry shares the block.
    auto block = std::make_shared<std::vector<tResultInfo>>(kept.size());
    std::vector<tResultPtr> results;
    results.reserve(kept.size());
    for (std::size_t i = 0; i < kept.size(); ++i) {
        tResultInfo& result = (*block)[i];
        result.Header.FromBytes(kept[i].entry);
        if (result.Header.ItemCount > 0)
            result.SetItems(ItemsFromBytes(kept[i].entry + kResultHeaderSize, result.Header.ItemCount));
        result.Attempts = 1;
        // 1 the check value matches, 0 it does not, 2 not checked.
        result.CheckState = check ? (kept[i].matches ? 1 : 0) : 2;
        // Shares ownership of the block but points at one element, so a single result still held
        // somewhere keeps the memory of the whole load alive.
        results.emplace_back(block, &result);
    }
    list.AddResults(std::move(results));
    return damage;
}

void tResultFileList::SetUser(std::int32_t id)
{
    // A valid id sets just path and id; entries already loaded stay until the next read. Unlike in
    // GetResultFilePath, 0 does not mean the start user here but empties the list.
    if (id > 0) {
        FilePath = DataAxs::GetResultFilePath(id);
        UserId = id;
        return;
    }
    Clear();
    FilePath.clear();
    UserId = -1;
}

bool tResultFileList::LoadUser(std::int32_t id)
{
    SetUser(id);
    return Reload();
}

bool tResultFileList::Reload()
{
    if (FilePath.empty())
        return false;
    return ReadResults(-10);
}

bool tResultFileList::LoadUserFrom(tUserInfo& user)
{
    SetUser(user.userID);
    if (!user.DetailsLoaded)
        (void)user.LoadDetails();   // without details the sync time is -1: every flagged entry counts
    if (FilePath.empty())
        return false;
    // With a last sync at 45000.5, a flagged lesson result from 45000.6 is loaded and one from
    // 45000.4 is not.
    return ReadResults(user.cloudLastSyncLocaltime);
}

bool tResultFileList::ReadResults(double cutOff)
{
    // Comes first, so a file that cannot be opened leaves an empty list rather than another user's
    // results.
    Clear();
    if (FilePath.empty())
        return false;
    const std::int32_t handle = DataAxs::OpenFileReadOnly(FilePath);
    if (handle <= 0)
        return false;
    const tFileImage image = ReadWholeHandle(handle);
    // Everything is in memory by now, so the file is free for others while the entries are parsed.
    OSCommon::FileCloseFork(handle);
    ReportTorn(FilePath, ParseResultEntries(image.Bytes(), cutOff, DataAxs::CurrentUserChecksResults(), *this));
    return true;
}

bool tResultFileList::SaveWithBackup(bool makeBackup)
{
    if (FilePath.empty())
        return false;
    // Held while the replacement is written, so no other opener sees a half file.
    auto lock = tSharedFiles::OpenExclusive(FilePath, LangText(kTxtResultFileBusy), false);
    if (!lock)
        return false;
    std::vector<std::uint8_t> bytes;
    // Headers go out as they stand, including ItemCount and Check, so both must be up to date. The
    // list becomes the whole file: one filled by LoadUserFrom holds a selection, and saving it
    // would drop the rest.
    for (int i = 0; i < Count(); ++i)
        AppendEntryBytes(*GetResult(i), GetResult(i)->Header, bytes);
    // Res007.da6 gets Res007.bak beside it.
    const std::string backup = FilePath.substr(0, FilePath.rfind('.')) + ".bak";
    if (makeBackup && lock->Size() > 0) {
        // Copied through the held stream: a second open would meet our own lock.
        lock->Seek(0, tSeekOrigin::soBeginning);
        const std::vector<std::uint8_t> old = lock->ReadRemaining();
        // Whole or not at all, and open to every user like the file it keeps:
        // an interrupted copy leaves no empty or half backup.
        if (Files::ReplaceContents(backup, old) != 0)
            return false;
    }
    if (!ReplaceFile(FilePath, bytes))
        return false;   // the old file (and its backup) stay
    // The backup is needed during the replacement alone and goes once that has succeeded.
    if (makeBackup)
        std::remove(backup.c_str());
    return true;
}

bool tResultFileList::AppendToFile(const tResultInfo& result)
{
    // The user id in the result's header picks the file; id 0 leads to the start user's file.
    return AppendEntries(DataAxs::GetResultUserId(result.Header), {&result}, false);
}

bool tResultFileList::AppendEntries(std::int32_t userId, const std::vector<const tResultInfo*>& entries,
                                    bool skipStored, int* stored)
{
    // Zero from the start, so that each failing return reports nothing stored.
    if (stored != nullptr)
        *stored = 0;
    const std::string path = DataAxs::GetResultFilePath(userId);
    if (path.empty())
        return false;
    const std::int32_t handle = OpenCurrentResultFile(path);
    if (handle <= 0)
        return false;
    const int fd = Files::HandleFd(handle);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0) {
        OSCommon::FileCloseFork(handle);
        return false;
    }
    const auto oldLength = static_cast<std::uint64_t>(info.st_size);
    // The file read whole only where it is needed: to know what it holds, or
    // when its entries do not end where the file ends.
    tFileImage image;
    tResultFileDamage damage;
    // Assumes a whole file until a scan says otherwise. When the scan is skipped, this value leads
    // to the plain append below.
    damage.wholeEnd = static_cast<std::size_t>(oldLength);
    struct tStoredKey {
        std::uint8_t area;
        double start;
        std::uint16_t asked;
        std::uint16_t score;
    };
    std::vector<tStoredKey> held;
    if (skipStored || !FramingEndsAtEnd(fd, oldLength)) {
        image = ReadWholeHandle(handle);
        damage = ScanEntries(image.Bytes(), [&](const std::uint8_t* entry, const std::uint8_t*, std::size_t, bool) {
            if (skipStored)
                held.push_back({entry[2], GetDouble(entry + 4), Get16(entry + 210), Get16(entry + 208)});
        });
    }
    std::vector<std::uint8_t> bytes;
    int added = 0;
    for (const tResultInfo* result : entries) {
        const tFileResultV6& h = result->Header;
        // All four values must agree, the start time to the last bit.
        if (skipStored && std::any_of(held.begin(), held.end(), [&](const tStoredKey& k) {
                return k.area == h.ExerciseType && k.start == h.StartTime && k.asked == h.Asked && k.score == h.Score;
            }))
            continue;
        // Item count and check value are set in a copy; the caller's result stays as it was.
        tFileResultV6 header = h;
        // The stored count has 16 bits. It must be set before the check value, which covers it.
        header.ItemCount = static_cast<std::uint16_t>(std::min<std::size_t>(result->Items.size(), 0xFFFF));
        header.Check = tResultInfo::CalcCheck(header, result->GetStoredItems());
        AppendEntryBytes(*result, header, bytes);
        // Lets a result that occurs twice in entries be stored once.
        if (skipStored)
            held.push_back({h.ExerciseType, h.StartTime, h.Asked, h.Score});
        ++added;
    }
    bool ok = true;
    int syncFd = -1;
    // Also taken when there is nothing new to add, so a call with skipStored or with a broken end
    // tidies the file in any case.
    if (damage.Torn() || damage.wholeEnd != oldLength) {
        // Torn pieces go: the whole entries and the new ones replace the file
        // at once, so a cut now leaves the old file.
        std::vector<std::uint8_t> kept;
        kept.reserve(image.size + bytes.size());
        (void)ScanEntries(image.Bytes(), [&](const std::uint8_t* entry, const std::uint8_t*, std::size_t itemLength, bool) {
            // Kept entries are copied byte for byte, damaged ones included, so their check values
            // read as before.
            kept.insert(kept.end(), entry, entry + kResultHeaderSize + itemLength);
        });
        kept.insert(kept.end(), bytes.begin(), bytes.end());
        ok = ReplaceFile(path, kept);
        if (ok)
            ReportTorn(path, damage);
    } else if (!bytes.empty()) {
        // The position is set explicitly because an earlier whole read leaves it wherever that
        // read ended.
        ok = ::lseek(fd, static_cast<off_t>(oldLength), SEEK_SET) >= 0
             && Files::WriteFully(fd, bytes.data(), static_cast<std::int64_t>(bytes.size()))
                    == static_cast<std::int64_t>(bytes.size());
        // After a partial write the file is cut back to its old length, so that no torn piece
        // stays behind.
        if (!ok && ::ftruncate(fd, static_cast<off_t>(oldLength)) != 0) {
            // nothing more can be done; the next read leaves the piece out
        }
        // To the disk before the caller counts it stored; through a second
        // description of the same file, so that the lock, which goes with the
        // first, is not held while the disk works.
        syncFd = ok ? ::open(("/proc/self/fd/" + std::to_string(fd)).c_str(), O_RDONLY | O_CLOEXEC) : -1;
        // Without a second description the sync has to happen here, before the close and with the
        // lock still held.
        if (ok && syncFd < 0)
            ok = ::fdatasync(fd) == 0;
    }
    OSCommon::FileCloseFork(handle);
    if (syncFd >= 0) {
        ok = ::fdatasync(syncFd) == 0;
        ::close(syncFd);
    }
    if (ok && !bytes.empty() && oldLength == 0)
        SyncFolderOf(path);   // a new file: its name must last as well
    if (ok && stored != nullptr)
        *stored = added;
    return ok;
}

bool tResultFileList::DeleteResultsUpTo(std::int32_t userId, double cutDate, int& removed, bool keepCourse,
                                        int* keptCourse)
{
    removed = 0;
    int keptCourseCount = 0;
    // Whole days are compared: a cut at 45000.7 removes everything of day 45000 and keeps a result
    // from 45001.0.
    const double cutDay = std::trunc(cutDate);
    const std::string path = DataAxs::GetResultFilePath(userId);
    if (path.empty())
        return false;
    const std::int32_t handle = OpenCurrentResultFile(path);
    if (handle <= 0)
        return false;
    const tFileImage image = ReadWholeHandle(handle);
    std::vector<std::uint8_t> kept;
    int count = 0;
    const tResultFileDamage damage = ScanEntries(
        image.Bytes(),
        [&](const std::uint8_t* headerBytes, const std::uint8_t* itemBytes, std::size_t itemLength, bool) {
            tFileResultV6 header;
            header.FromBytes(headerBytes);
            // Entries with user id 0 are dropped whatever their date or course.
            const bool valid = DataAxs::GetResultUserId(header) != 0;
            const bool late = std::trunc(header.StartTime) > cutDay;
            const bool course = valid && !late && keepCourse && header.LessonNumber > 0;
            if (valid && (late || course)) {
                // The original bytes are copied, not a converted header, so each kept entry's
                // check value stays as it was.
                kept.insert(kept.end(), headerBytes, headerBytes + kResultHeaderSize);
                kept.insert(kept.end(), itemBytes, itemBytes + itemLength);
                keptCourseCount += course ? 1 : 0;
            } else {
                ++count;
            }
        });
    // Torn pieces do not survive the rewrite either and count as removed.
    count += damage.tornPieces;
    const bool ok = ReplaceFile(path, kept);
    // Closed after the replacement, so the lock covers reading and writing as one step.
    OSCommon::FileCloseFork(handle);
    if (!ok)
        return false;
    // The counts are handed out on success; after a failed rewrite removed stays 0 and keptCourse
    // is left untouched.
    removed = count;
    if (keptCourse != nullptr)
        *keptCourse = keptCourseCount;
    return true;
}

bool tResultFileList::DeleteResultFile(std::int32_t userId)
{
    const std::string path = DataAxs::GetResultFilePath(userId);
    // A file that is not there counts as deleted.
    if (path.empty() || !Files::IsRegularFile(path))
        return true;
    if (std::remove(path.c_str()) != 0) {
        DialogHelpers::ShowInfoMessage(Fmt::SafeFormat(LangText(kTxtResultFileDelete), {userId}), "");
        return false;
    }
    return true;
}

bool tResultImportList::LoadFromFile(const std::string& path)
{
    // Sets the path alone: the import list belongs to no user, and MergeInto gives the entries the
    // target's id.
    FilePath = path;
    return ReadResults(-10);
}

// Empties this list into the target, dropping duplicates on the way. Nothing is written to disk:
// true tells the caller that the target has new entries to save.
bool tResultImportList::MergeInto(tResultFileList& target)
{
    const bool wasSorted = target.Sorted();
    target.SetSorted(true);
    bool added = false;
    while (Count() > 0) {
        tResultPtr r = GetResult(0);
        Delete(0);
        // Looks at the target as it stands now, so doubles within the import itself are dropped as
        // well.
        if (target.IndexOfResult(*r) >= 0)
            continue;   // same start time and area: a duplicate
        // Has to come before the user id changes, because the id is among the checked bytes and
        // the old check value would no longer match.
        if (r->CheckState == 2)
            r->SetMatchFlag(r->ComputeCheck());
        DataAxs::SetResultUserId(r->Header, target.UserId);
        if (r->CheckState == 1)
            r->Header.Check = r->ComputeCheck();   // re-keyed entries stay valid; failed ones keep their value
        target.AddResult(std::move(r));
        added = true;
    }
    // Entries stay where the sorted inserts put them.
    if (!wasSorted)
        target.SetSorted(false);
    return added;
}

tTemporarlyResults& TemporarlyResults()
{
    static tTemporarlyResults results;
    return results;
}

tResultFileList& ResultFileList()
{
    static tResultFileList list;
    return list;
}

tTemporarlyResults::tTemporarlyResults()
{
    for (std::size_t i = 0; i < m_results.size(); ++i) {
        // The index is the area less one, as in GetResult: element 0 belongs to area 1.
        m_results[i].Header.ExerciseType = static_cast<std::uint8_t>(i + 1);
        m_results[i].Header.Asked = 0;
    }
}

tResultInfo* tTemporarlyResults::GetResult(int area)
{
    if (area < 1 || area > kExerciseCount)
        return nullptr;
    // Points into this object, which keeps ownership.
    return &m_results[static_cast<std::size_t>(area - 1)];
}

void tTemporarlyResults::ResetCounters()
{
    // Nothing but the asked count is reset; scores, titles and items keep their last values.
    for (auto& r : m_results)
        r.Header.Asked = 0;
}
