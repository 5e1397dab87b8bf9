#pragma once

// Results: the stored header of one trained exercise with its answer items,
// the per-user results file "Res" + NNN + ".da6" (entries appended one after
// the other, each guarded by a chained CRC-32) and the in-memory lists the
// kernel, the views, the import and the cloud upload read them into.
// Main thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <span>
#include <string_view>
#include <vector>

class tStream;
class tUserInfo;

constexpr int kResultHeaderSize = 366;
constexpr int kResultCheckedBytes = 362;   // every header byte before Check
constexpr int kResultItemSize = 56;
constexpr int kResultTitleSize = 80;
constexpr int kResultItemNameSize = 52;
constexpr int kResultItemPairs = 37;
constexpr int kExerciseCount = 14;

// Interface texts of the file messages.
constexpr int kTxtResultFileBusy = 5027;
constexpr int kTxtResultFileDelete = 5042;
constexpr int kTxtResultFileTorn = 9170;

// Correct and asked counts of one built-in question item.
struct tResultItemPair {
    std::uint16_t Correct = 0;
    std::uint16_t Asked = 0;
    bool operator==(const tResultItemPair&) const = default;
};

// The 366-byte result header, field by field in stored order.
struct tFileResultV6 {
    std::uint16_t UserIdLow = 0;
    std::uint8_t ExerciseType = 0;   // 1..14
    std::uint8_t UserIdHigh = 0;
    double StartTime = 0;            // days since 1899-12-30
    double TrainingTime = 0;         // days
    double AnswerTime = 0;           // days
    std::uint64_t CourseKey = 0;
    std::array<std::uint8_t, kResultTitleSize> CourseTitle{};   // NUL-terminated UTF-8
    std::array<std::uint8_t, kResultTitleSize> LessonTitle{};
    std::uint16_t LessonNumber = 0;  // 1-based; 0 = no lesson
    std::int16_t LessonGroup = -1;
    std::uint16_t LessonQuestions = 0;
    std::uint8_t UpgradeLevel = 0;
    std::uint8_t DowngradeLevel = 0;
    std::uint16_t Tempo = 0;
    std::uint16_t Flags = 0;         // bit 0 upload, bit 1 assigned course
    std::uint16_t Score = 0;
    std::uint16_t Asked = 0;
    std::array<tResultItemPair, kResultItemPairs> ItemCounts{};
    std::uint16_t ItemCount = 0;
    std::uint32_t Check = 0;

    void ToBytes(std::uint8_t* out) const;          // kResultHeaderSize bytes
    void FromBytes(const std::uint8_t* in);
    std::array<std::uint8_t, kResultHeaderSize> Bytes() const;
    bool operator==(const tFileResultV6&) const = default;
};

// One stored answer item (56 bytes).
struct tChordResultNameItemV6 {
    std::uint16_t Correct = 0;
    std::uint16_t Asked = 0;
    std::array<std::uint8_t, kResultItemNameSize> Name{};

    void ToBytes(std::uint8_t* out) const;          // kResultItemSize bytes
    void FromBytes(const std::uint8_t* in);
    bool operator==(const tChordResultNameItemV6&) const = default;
};
using tFileResultExtV6 = std::vector<tChordResultNameItemV6>;

// An answer item in memory.
struct tChordResultNameItem {
    std::uint16_t Correct = 0;
    std::uint16_t Asked = 0;
    std::string Name;
    bool operator==(const tChordResultNameItem&) const = default;
};

namespace DataAxs {

std::int32_t GetResultUserId(const tFileResultV6& header);
void SetResultUserId(tFileResultV6& header, std::int32_t id);   // 24 bits kept
std::string GetResultCourseTitle(const tFileResultV6& header);
void SetResultCourseTitle(tFileResultV6& header, std::string_view title);   // at most 79 bytes
std::string GetResultLessonTitle(const tFileResultV6& header);
void SetResultLessonTitle(tFileResultV6& header, std::string_view title);
// True for the areas whose score is a number of correct answers.
bool IsCountModeArea(int area);
// 0..100: count areas score * 100 div asked (100 when asked is 0), others the score.
std::uint8_t ResultScorePercent(int area, int score, int asked);
// A count shown on screen as a percentage: the nearest whole percent, halves
// up (2 of 7 is 29 %), as the exercise's status line shows it. The exported
// files keep their integer division. 0 when nothing was asked.
int RoundedPercent(int part, int whole);
// "NNN" part of the file name: at least three digits.
std::string ResultFileName(std::int32_t userId);

}  // namespace DataAxs

class tResultInfo {
public:
    virtual ~tResultInfo() = default;

    bool HasLesson() const { return Header.LessonNumber > 0; }
    void SetItems(const tFileResultExtV6& stored);
    // Names longer than 51 bytes lose their blanks first, then are cut.
    tFileResultExtV6 GetStoredItems() const;
    std::uint32_t ComputeCheck() const;
    void SetMatchFlag(std::uint32_t value) { CheckState = value == Header.Check ? 1 : 0; }
    // CRC-32 of the 362 checked header bytes, continued over the items
    // without a second inversion.
    static std::uint32_t CalcCheck(const tFileResultV6& header, const tFileResultExtV6& items);

    tFileResultV6 Header;
    std::vector<tChordResultNameItem> Items;
    std::vector<std::uint16_t> ColumnMap;
    std::uint16_t Attempts = 0;
    std::uint8_t CheckState = 1;   // 0 mismatch, 1 matched, 2 not checked
};
using tResultPtr = std::shared_ptr<tResultInfo>;

namespace DataAxs {
// The sort key: Trunc(StartTime x 100000) then the area; empty for a negative start.
std::string ResultSortKey(const tResultInfo& result);
}  // namespace DataAxs

// A string list of results keyed by their sort key. Entries are shared:
// a filtered list points at the results of the list they came from.
class tResultMemoryList {
public:
    virtual ~tResultMemoryList() = default;

    int Count() const { return static_cast<int>(m_entries.size()); }
    const tResultPtr& GetResult(int index) const { return m_entries[static_cast<std::size_t>(index)].result; }
    const std::string& Key(int index) const { return m_entries[static_cast<std::size_t>(index)].key; }
    int IndexOfResult(const tResultInfo& result) const;
    // Appends, or inserts after equal keys when the list is sorted.
    int AddResult(tResultPtr result);
    // The same for many at once, sorted in one pass: the order is the one
    // AddResult would give them one by one.
    void AddResults(std::vector<tResultPtr> results);
    void Delete(int index);
    virtual void Clear() { m_entries.clear(); }
    bool Sorted() const { return m_sorted; }
    // Sorting an unsorted list reorders it by key (stable).
    void SetSorted(bool sorted);

private:
    struct Entry {
        std::string key;
        tResultPtr result;
    };
    std::vector<Entry> m_entries;
    bool m_sorted = false;
};

class tResultFileList : public tResultMemoryList {
public:
    void SetUser(std::int32_t id);
    bool LoadUser(std::int32_t id);
    bool Reload();
    // Only the entries still to be uploaded (cut-off: last cloud sync).
    bool LoadUserFrom(tUserInfo& user);
    // Cut-off above -5: only flagged course-lesson entries newer than it.
    bool ReadResults(double cutOff);
    // Rewrites the file from the list (headers as held) through a
    // temporary file, so the old or the new file is there, never a part.
    bool SaveWithBackup(bool makeBackup);

    // Appends after the file's last whole entry (a torn tail is cut off and
    // reported) and returns once the entry is on the disk.
    static bool AppendToFile(const tResultInfo& result);
    static bool AppendResult(const tResultInfo& result) { return AppendToFile(result); }
    // The same for several entries of one user, with one open and one read of
    // the file. skipStored: an entry the file holds already (same area, start,
    // asked and score) is not added again. stored: how many were added.
    static bool AppendEntries(std::int32_t userId, const std::vector<const tResultInfo*>& entries, bool skipStored,
                              int* stored = nullptr);
    // Keeps entries after the cut day; written to ".tmp" and renamed over
    // the file. False (file untouched) on any failure. With keepCourse,
    // results of a course lesson stay whatever their day; keptCourse counts
    // those that would have gone.
    static bool DeleteResultsUpTo(std::int32_t userId, double cutDate, int& removed, bool keepCourse = false,
                                  int* keptCourse = nullptr);
    static bool DeleteResultFile(std::int32_t userId);

    std::int32_t UserId = -1;
    std::string FilePath;
};

class tResultImportList : public tResultFileList {
public:
    bool LoadFromFile(const std::string& path);
    // Moves the entries not yet in target into it; true when any was added.
    bool MergeInto(tResultFileList& target);
};

// The logged-in user's results, loaded by the kernel (program-wide).
tResultFileList& ResultFileList();

// The running result of each area since start-up, indexed 1..14.
class tTemporarlyResults {
public:
    tTemporarlyResults();
    tResultInfo* GetResult(int area);   // nullptr outside 1..14
    void ResetCounters();

private:
    std::array<tResultInfo, kExerciseCount> m_results;
};

// The program's running results, one per area.
tTemporarlyResults& TemporarlyResults();

// What a results file image held besides whole entries: pieces of entries
// whose writing was cut off (a power loss while one was appended), which
// the reading leaves out. An entry that is whole but fails its check value
// is kept (CheckState 0); one that another whole entry starts inside of is
// a torn piece.
struct tResultFileDamage {
    int tornPieces = 0;
    std::size_t tornBytes = 0;
    std::size_t wholeEnd = 0;   // where the last entry kept ends
    bool Torn() const { return tornPieces > 0; }
};

// Parses a whole results file image the way ReadResults does (exposed for
// tests and the import). check: compute CheckState, else 2.
tResultFileDamage ParseResultEntries(std::span<const std::uint8_t> bytes, double cutOff, bool check,
                                     tResultMemoryList& list);
inline tResultFileDamage ParseResultEntries(const std::vector<std::uint8_t>& bytes, double cutOff, bool check,
                                            tResultMemoryList& list)
{
    return ParseResultEntries(std::span<const std::uint8_t>(bytes), cutOff, check, list);
}

namespace DataAxs {
// True when the user store's current user has effective access 2 or 3,
// whose results are checked on reading.
bool CurrentUserChecksResults();
// Data/Results/Res<NNN>.da6 of the shared folder; id 0 = the start user;
// empty when there is none. Creates the results folder when missing.
std::string GetResultFilePath(std::int32_t userId);
}  // namespace DataAxs
