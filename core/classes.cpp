/*
 * Keeps the student classes twice: as fixed-size records in the file and as sorted objects in
 * memory. Lookups search the memory list; where just one id is given, the current cloud mode
 * mostly decides whether it is a local or a cloud id. Saving a record and marking one deleted work
 * directly on the file, finding the place by the pair of ids, and leave the list alone. A newly
 * saved class therefore joins the list at the next load, which destroys the old objects and with
 * them the pointers handed out earlier.
 */
#include "core/classes.h"

#include <algorithm>

#include "core/coursestates.h"
#include "core/datafolder.h"
#include "core/dialoghelpers.h"
#include "core/osfiles.h"
#include "core/streams.h"
#include "core/textconv.h"
#include "core/userstore.h"
#include "platform/langtexts.h"

namespace {

tClassList* g_classList = nullptr;
constexpr int kTxtClassFile = 5031;

// Little-endian. The top byte is widened to unsigned before the shift, so values from 0x80 up do
// not shift into the sign bit of an int; FF FF FF FF comes out as -1, the id of a deleted class.
std::int32_t GetInt(const std::uint8_t* p)
{
    return static_cast<std::int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24);
}

void PutInt(std::uint8_t* p, std::int32_t v)
{
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(u >> (8 * i));
}

// A field of size bytes that always keeps a terminating zero.
std::string GetText(const std::uint8_t* field, int size)
{
    return OSCommon::CharArrayToString(field, size - 1);
}

void PutText(std::uint8_t* field, int size, const std::string& text)
{
    // Clearing the whole field first keeps the tail of a longer old text out of the record, whose
    // bytes go to the file as they are.
    std::fill(field, field + size, 0);
    OSCommon::StringToCharArray(OSCommon::TruncateUTF8(text, size - 1), field, size - 2);
}

// Moves the handle onto the record with both ids; false at the end (the
// position is then a whole-record boundary at or before the file end).
bool SeekRecord(std::int32_t handle, std::int32_t localId, std::int32_t cloudId)
{
    // Positions are counted from 0, so the handle must stand at the file start when this is
    // called.
    std::array<std::uint8_t, kClassRecordSize> buffer{};
    std::int64_t position = 0;
    for (;;) {
        const std::int32_t got = OSCommon::FileReadFork(handle, buffer.data(), kClassRecordSize);
        if (got < kClassRecordSize)
            break;
        // Both ids must match exactly: a local class stored with cloud id 0 is not found by asking
        // for -1. The read has already moved past the record, so the handle goes back to its
        // start, for the third record from 924 to 616.
        if (GetInt(&buffer[kClassLocalIdOffset]) == localId && GetInt(&buffer[kClassCloudIdOffset]) == cloudId) {
            (void)OSCommon::FileSeekFork(handle, static_cast<std::int32_t>(position), 0);
            return true;
        }
        position += kClassRecordSize;
    }
    // A partial last record is overwritten, so records stay aligned.
    (void)OSCommon::FileSeekFork(handle, static_cast<std::int32_t>(position), 0);
    return false;
}

}  // namespace

tClassList* ClassList() { return g_classList; }
void SetClassList(tClassList* list) { g_classList = list; }

// ---- tClassInfo ----

std::string tClassInfo::GetName() const { return GetText(&Record[kClassNameOffset], kClassNameSize); }
void tClassInfo::SetName(const std::string& name) { PutText(&Record[kClassNameOffset], kClassNameSize, name); }
std::string tClassInfo::GetOwnerAccount() const { return GetText(&Record[kClassOwnerOffset], kClassOwnerSize); }
void tClassInfo::SetOwnerAccount(const std::string& a) { PutText(&Record[kClassOwnerOffset], kClassOwnerSize, a); }
std::string tClassInfo::GetCoursePath() const { return GetText(&Record[kClassPathOffset], kClassPathSize); }

bool tClassInfo::SetCoursePath(const std::string& path)
{
    // The length counts bytes, not characters: 127 pass, 128 are refused, and the path already in
    // the record then stays.
    if (path.size() > kClassPathSize - 1) {
        DialogHelpers::ShowInfoMessage("Unable to save class", "The path of the course file is too long: " + path);
        return false;
    }
    PutText(&Record[kClassPathOffset], kClassPathSize, path);
    return true;
}

std::int32_t tClassInfo::LocalId() const { return GetInt(&Record[kClassLocalIdOffset]); }
std::int32_t tClassInfo::CloudId() const { return GetInt(&Record[kClassCloudIdOffset]); }

// Changes just this object. SaveClassRecord searches the file for the new pair, so a record stored
// under the old pair is not replaced by a later save.
void tClassInfo::SetIds(std::int32_t localId, std::int32_t cloudId)
{
    PutInt(&Record[kClassLocalIdOffset], localId);
    PutInt(&Record[kClassCloudIdOffset], cloudId);
    PutInt(&Record[kClassReservedOffset], 0);
}

// ---- tClassList ----

tClassList::tClassList(std::string dataFolder) : m_folder(std::move(dataFolder))
{
    // FileName() appends the file name directly, so a folder passed in must end with a slash.
    if (m_folder.empty())
        m_folder = DataAxs::Folders().SharedDataDir + "Data/";
}

tClassInfo* tClassList::GetClass(int index) const
{
    return index >= 0 && index < Count() ? m_classes[index].get() : nullptr;
}

bool tClassList::LoadFromFile()
{
    const OSCommon::tForkHandle file(DataAxs::OpenFileReadOnly(FileName()));
    if (!file.Ok())
        return false;
    // The id is noted before the list is cleared, because clearing destroys the object
    // CurrentClass points to; -1 stands for no current class.
    const std::int32_t currentId = CurrentClass ? CurrentClass->GetID() : -1;
    CurrentClass = nullptr;
    m_classes.clear();
    std::array<std::uint8_t, kClassRecordSize> buffer{};
    // A short read ends the loop, so an incomplete last record is ignored.
    while (OSCommon::FileReadFork(file.Get(), buffer.data(), kClassRecordSize) == kClassRecordSize) {
        auto info = std::make_unique<tClassInfo>(buffer);
        if (info->IsLive())
            m_classes.push_back(std::move(info));
    }
    // Every live record is kept, also a second class of the same name.
    std::stable_sort(m_classes.begin(), m_classes.end(), [](const auto& a, const auto& b) {
        // Names that differ only in case count as equal and fall back to the id; if that is equal
        // too, the stable sort keeps file order.
        const int byName = OSCommon::CompareTextNoCase(a->GetName(), b->GetName());
        return byName != 0 ? byName < 0 : a->GetID() < b->GetID();
    });
    // The search follows the cloud mode of this moment, so CurrentClass becomes null if the class
    // is gone or belongs to the other mode.
    if (currentId != -1)
        CurrentClass = FindByID(currentId);
    return true;
}

tClassInfo* tClassList::FindByIds(std::int32_t localId, std::int32_t cloudId) const
{
    for (const auto& c : m_classes)
        if (c->LocalId() == localId && c->CloudId() == cloudId)
            return c.get();
    return nullptr;
}

tClassInfo* tClassList::FindByID(std::int32_t id) const
{
    // A cloud class has local id 0, so the pair to look for is 0 and the given id.
    if (CourseStates::CloudModeActive())
        return FindByIds(0, id);
    // A class made here has no cloud ID: -1 as class administration stores
    // it, 0 in older records.
    if (id <= 0)
        return nullptr;
    // Accepts both stored forms of "no cloud ID". A record with both ids above 0 is found by
    // neither branch of this method, but FindByIds can reach it.
    for (const auto& c : m_classes)
        if (c->LocalId() == id && c->CloudId() <= 0)
            return c.get();
    return nullptr;
}

std::string tClassList::GetClassNameByIds(std::int32_t localId, std::int32_t cloudId) const
{
    const tClassInfo* c = FindByIds(localId, cloudId);
    return c ? c->GetName() : std::string();
}

std::string tClassList::GetClassNameById(std::int32_t id) const
{
    const tClassInfo* c = FindByID(id);
    return c ? c->GetName() : std::string();
}

std::string tClassList::GetCoursePathById(std::int32_t id) const
{
    const tClassInfo* c = FindByID(id);
    return c ? c->GetCoursePath() : std::string();
}

// The pointers still belong to this list and end with the next LoadFromFile or with DeleteClass of
// that class.
void tClassList::FillClassNames(std::vector<std::pair<std::string, tClassInfo*>>& list) const
{
    list.clear();
    const bool cloud = CourseStates::CloudModeActive();
    for (const auto& c : m_classes)
        if (c->IsCloudClass() == cloud)
            list.emplace_back(c->GetName(), c.get());
}

// Paths are compared exactly, including case, with the text stored in the record.
tClassIDArrayD tClassList::GetClassIDsForCourse(const std::string& path) const
{
    tClassIDArrayD ids;
    const bool cloud = CourseStates::CloudModeActive();
    for (const auto& c : m_classes)
        if (c->IsCloudClass() == cloud && c->GetCoursePath() == path)
            ids.push_back(c->GetID());
    return ids;
}

// Appends without clearing the list first. The ids are taken as cloud ids whatever the current
// mode, and unknown ones are skipped.
void tClassList::ListCloudCourseFiles(std::vector<std::string>& list, const tClassIDArrayD& ids) const
{
    for (const std::int32_t id : ids) {
        const tClassInfo* c = FindByIds(0, id);
        if (c && c->IsCloudClass())
            list.push_back(CourseStates::FileNamePart(c->GetCoursePath()));
    }
}

std::string tClassList::JoinClassNames(const tClassIDArrayD& ids) const
{
    std::string text;
    // An unknown id adds an empty name but keeps its separator: ids 3, 99, 4 with 99 unknown give
    // "A, , B".
    for (std::size_t i = 0; i < ids.size(); ++i)
        text += (i ? ", " : "") + GetClassNameById(ids[i]);
    return text;
}

// Goes from users to file to memory and stops at the first failure, so the class stays in the list
// until its record is marked and the call can be repeated. On success a listed object is destroyed
// and the caller's pointer must not be used again.
bool tClassList::DeleteClass(tClassInfo* info)
{
    const auto it = std::find_if(m_classes.begin(), m_classes.end(), [&](const auto& c) { return c.get() == info; });
    if (!info)
        return false;
    tUserFileList* users = UserFileList();
    if (users && !users->RemoveClassFromUsers(info->LocalId(), info->CloudId()))
        return false;
    if (!MarkClassDeleted(info->LocalId(), info->CloudId()))
        return false;
    // Must come before the erase, which would leave CurrentClass pointing to a destroyed object.
    if (CurrentClass == info)
        CurrentClass = nullptr;
    if (it != m_classes.end())
        m_classes.erase(it);
    return true;
}

// Overwrites the ids alone; name, owner and path stay in the file. With both ids at -1 the record
// is no longer live, and LoadFromFile passes over it.
bool tClassList::MarkClassDeleted(std::int32_t localId, std::int32_t cloudId) const
{
    const OSCommon::tForkHandle file(DataAxs::OpenFileReadWrite(FileName(), LangText(kTxtClassFile)));
    if (!file.Ok() || !SeekRecord(file.Get(), localId, cloudId))
        return false;
    // Reading moves the handle behind the record, so it steps back 308 bytes before writing;
    // otherwise the next record would be overwritten.
    std::array<std::uint8_t, kClassRecordSize> buffer{};
    if (OSCommon::FileReadFork(file.Get(), buffer.data(), kClassRecordSize) != kClassRecordSize ||
        OSCommon::FileSeekFork(file.Get(), -kClassRecordSize, 1) != 0)
        return false;
    PutInt(&buffer[kClassLocalIdOffset], -1);
    PutInt(&buffer[kClassCloudIdOffset], -1);
    return OSCommon::FileWriteFork(file.Get(), buffer.data(), kClassRecordSize) == kClassRecordSize;
}

// A pair of ids that is not found is no error here: SeekRecord then leaves the handle behind the
// last whole record and the write appends. In a file of 700 bytes that is offset 616, so the 84
// stray bytes are overwritten.
bool tClassList::SaveClassRecord(const tClassInfo& record) const
{
    const OSCommon::tForkHandle file(DataAxs::OpenFileReadWrite(FileName(), LangText(kTxtClassFile)));
    if (!file.Ok())
        return false;
    (void)SeekRecord(file.Get(), record.LocalId(), record.CloudId());
    return OSCommon::FileWriteFork(file.Get(), record.Record.data(), kClassRecordSize) == kClassRecordSize;
}
