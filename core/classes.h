#pragma once

// Classes of students: the 308-byte records of "Class.da6" and the sorted
// list the program keeps of them. A record is never removed: a deleted
// class keeps its place with both ids -1. Main thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

inline constexpr int kClassRecordSize = 308;
inline constexpr int kClassNameOffset = 0, kClassNameSize = 40;
inline constexpr int kClassOwnerOffset = 40, kClassOwnerSize = 128;
inline constexpr int kClassPathOffset = 168, kClassPathSize = 128;
inline constexpr int kClassLocalIdOffset = 296;
inline constexpr int kClassCloudIdOffset = 300;
inline constexpr int kClassReservedOffset = 304;

using tClassIDArrayD = std::vector<std::int32_t>;

// One record, kept as its bytes.
class tClassInfo {
public:
    tClassInfo() { Record.fill(0); }
    explicit tClassInfo(const std::array<std::uint8_t, kClassRecordSize>& record) : Record(record) {}

    std::string GetName() const;
    void SetName(const std::string& name);   // cut at 39 bytes on a character boundary
    std::string GetOwnerAccount() const;
    void SetOwnerAccount(const std::string& account);
    std::string GetCoursePath() const;
    // A path longer than 127 bytes is refused (with a message), never cut.
    bool SetCoursePath(const std::string& path);
    std::int32_t LocalId() const;
    std::int32_t CloudId() const;
    void SetIds(std::int32_t localId, std::int32_t cloudId);
    std::int32_t GetID() const { return IsCloudClass() ? CloudId() : LocalId(); }
    bool IsCloudClass() const { return LocalId() == 0 && CloudId() > 0; }
    bool IsLive() const { return LocalId() > 0 || CloudId() > 0; }

    std::array<std::uint8_t, kClassRecordSize> Record;
};

class tClassList {
public:
    // dataFolder: the "Data/" folder; empty means that of the data folder.
    explicit tClassList(std::string dataFolder = {});

    int Count() const { return static_cast<int>(m_classes.size()); }
    tClassInfo* GetClass(int index) const;
    std::string Name(int index) const { return GetClass(index)->GetName(); }
    std::string FileName() const { return m_folder + "Class.da6"; }

    // Every live record, sorted by name (case-blind), then id. False when
    // the file could not be opened (list unchanged).
    bool LoadFromFile();
    tClassInfo* FindByIds(std::int32_t localId, std::int32_t cloudId) const;
    tClassInfo* FindByID(std::int32_t id) const;   // by the store's cloud mode
    std::string GetClassNameByIds(std::int32_t localId, std::int32_t cloudId) const;
    std::string GetClassNameById(std::int32_t id) const;
    std::string GetCoursePathById(std::int32_t id) const;
    // Names and classes of the current kind, in list order.
    void FillClassNames(std::vector<std::pair<std::string, tClassInfo*>>& list) const;
    tClassIDArrayD GetClassIDsForCourse(const std::string& path) const;
    void ListCloudCourseFiles(std::vector<std::string>& list, const tClassIDArrayD& ids) const;
    std::string JoinClassNames(const tClassIDArrayD& ids) const;
    bool DeleteClass(tClassInfo* info);
    bool MarkClassDeleted(std::int32_t localId, std::int32_t cloudId) const;
    // Rewrites the record with the same two ids in place, else appends it.
    bool SaveClassRecord(const tClassInfo& record) const;

    tClassInfo* CurrentClass = nullptr;

private:
    std::string m_folder;
    std::vector<std::unique_ptr<tClassInfo>> m_classes;
};

// The program-wide class list; nullptr until start-up installs one.
tClassList* ClassList();
void SetClassList(tClassList* list);   // the caller keeps ownership
