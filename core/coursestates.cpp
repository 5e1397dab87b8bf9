/*
 * Holds a user's place in several courses as a list of state objects and decides which one drives
 * the work. CreateByKind picks the class for a kind number; the list owns the objects, while
 * Current, OwnChoice and TeacherChosen are bare pointers into it, so states must enter and leave
 * through AddState, DeleteState or Clear. The mode object built on the list turns a chosen path
 * into a selected state. Course paths, titles and the cloud mode come from services that have to
 * be installed first; without them the answers are empty or local.
 */
#include "core/coursestates.h"

#include <algorithm>
#include <charconv>

#include "core/datafolder.h"
#include "core/textconv.h"
#include "core/usercase.h"

const std::array<std::string_view, kExerciseIdCount> kExerciseIdNames = {
    "exNone",        "ex1ChordID",     "ex2IntvID",    "ex3IntvComp",   "ex4RhythmImit",
    "ex5RhythmRead", "ex6RhythmCorr",  "ex7ChordInv",  "ex8ScaleID",    "ex9MeloDict",
    "ex10ChordProg", "ex11RhythmDict", "ex12IntvSing", "ex13MeloRead",  "ex14MeloImit"};

const std::array<std::string_view, 3> kExSetupTypeNames = {"ceCustomized", "ceFile", "ceCourse"};

namespace CourseStates {

namespace {
// Both pointers are borrowed: an installed object must outlive its use here, or be replaced by
// nullptr first.
ICourseLookup* g_courseLookup = nullptr;
ICloudModeProvider* g_cloudMode = nullptr;
}  // namespace

ICourseLookup* CourseLookup() { return g_courseLookup; }
void SetCourseLookup(ICourseLookup* lookup) { g_courseLookup = lookup; }
ICloudModeProvider* CloudModeProvider() { return g_cloudMode; }
void SetCloudModeProvider(ICloudModeProvider* provider) { g_cloudMode = provider; }
bool CloudModeActive() { return g_cloudMode != nullptr && g_cloudMode->IsCloudSyncActive(); }

// Both separators count, whatever the platform: "a/b\c.txt" gives "c.txt". A path that ends in a
// separator gives an empty name.
std::string FileNamePart(std::string_view path)
{
    const auto cut = path.find_last_of("/\\");
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

bool IsSafeCloudFileName(std::string_view name)
{
    // The leading-dot test also covers "." and hidden names.
    if (name.empty() || name.front() == '.')
        return false;
    // The length 3 is given because the set itself contains a NUL, at which a plain literal would
    // end.
    if (name.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos)
        return false;
    return name.find("..") == std::string_view::npos;
}

}  // namespace CourseStates

namespace {

// Whole text as a decimal integer with an optional sign.
bool ParseInt(std::string_view text, long long& value)
{
    // std::from_chars takes a minus sign but no plus, so the plus is removed by hand.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Trailing characters ("12x") and numbers too large for long long both fail. The caller must
    // not use value after false, as it may already hold the leading digits.
    return error == std::errc() && end == text.data() + text.size();
}

std::vector<std::string> SplitAt(std::string_view text, char delimiter)
{
    // "a=" must give two parts, so split without dropping a trailing empty piece.
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const auto cut = text.find(delimiter, start);
        parts.emplace_back(text.substr(start, cut == std::string_view::npos ? std::string_view::npos : cut - start));
        if (cut == std::string_view::npos)
            return parts;
        start = cut + 1;
    }
}

}  // namespace

// classId matters for kind 4 only. Callers must expect nullptr for a kind above 4; AddState
// ignores such a null.
std::unique_ptr<tCXCourseState> tCXCourseState::CreateByKind(std::uint8_t kind, std::int32_t classId)
{
    switch (kind) {
    case 0:
    case 1:
        return std::make_unique<tCXStandardCourseState>(kind);
    case 2:
    case 3:
        return std::make_unique<tCXExternalCourseState>(kind);
    case 4:
        return std::make_unique<tCXClassCourseState>(classId, CourseStates::CloudModeActive());
    default:
        return nullptr;
    }
}

void tCXCourseState::Assign(const tCXCourseState& source)
{
    Kind = source.Kind;
    CurrentArea = source.CurrentArea;
    Progress = source.Progress;
}

void tCXCourseState::ClearProgress()
{
    Progress.fill({});
}

// Example: the pair 5/2 gives 5 + 65536 * 2 = 131077. The largest pair, 65535/65535, just fits 32
// bits. An area outside 0..14 reads as 0.
std::uint32_t tCXCourseState::GetCurrentPosition() const
{
    if (CurrentArea >= kCourseAreaCount)
        return 0;
    const tCoursePair& p = Progress[CurrentArea];
    return p.first + 65536u * p.second;
}

void tCXCourseState::SetCurrentPosition(std::uint32_t packed)
{
    if (CurrentArea >= kCourseAreaCount)
        return;
    // Reverses GetCurrentPosition: 131077 splits into low half 5 and high half 2.
    Progress[CurrentArea] = {static_cast<std::uint16_t>(packed & 0xFFFF), static_cast<std::uint16_t>(packed >> 16)};
}

void tCXCourseState::SetPosition(std::uint16_t first, std::uint16_t second, bool resetArea)
{
    // The area is reset before the write, so the pair lands in area 0 and the pair of the former
    // area stays as it was.
    if (resetArea)
        CurrentArea = 0;
    if (CurrentArea < kCourseAreaCount)
        Progress[CurrentArea] = {first, second};
}

// Writes all 15 pairs and then the area, as "ex0=5/2;ex1=0/0;...;cu=3", the form that SetAsText
// reads back.
std::string tCXCourseState::GetAsText() const
{
    std::string text;
    for (int i = 0; i < kCourseAreaCount; ++i) {
        text += "ex" + std::to_string(i) + "=" + std::to_string(Progress[i].first) + "/" +
                std::to_string(Progress[i].second) + ";";
    }
    return text + "cu=" + std::to_string(CurrentArea);
}

// Works piece by piece directly on Progress and keeps a copy to return to on failure. Areas the
// text does not name keep their pairs, and keys other than "ex" and "cu" are passed over.
void tCXCourseState::SetAsText(std::string_view text)
{
    // Empty text means no progress at all; CurrentArea is not touched.
    if (text.empty()) {
        ClearProgress();
        return;
    }
    const auto kept = Progress;
    bool failed = false;
    for (const std::string& piece : OSCommon::SplitDelimited(text, ';')) {
        if (piece.empty())
            continue;
        // Exactly one '=' is required: "ex1" and "ex1=2=3" fail the whole text, while "ex1=" is
        // merely skipped below.
        const auto kv = SplitAt(piece, '=');
        if (kv.size() != 2) {
            failed = true;
            break;
        }
        if (kv[1].empty())
            continue;
        const std::string_view key = kv[0];
        if (key.substr(0, 2) == "ex") {
            const auto values = SplitAt(kv[1], '/');
            long long area = 0, first = 0, second = 0;
            if (values.size() != 2 || !ParseInt(key.substr(2), area) || !ParseInt(values[0], first) ||
                !ParseInt(values[1], second)) {
                failed = true;
                break;
            }
            // Only the low byte of the number counts: "ex20" is skipped as out of range, but
            // "ex256" becomes index 0.
            const unsigned index = static_cast<unsigned>(area) & 0xFF;
            if (index >= kCourseAreaCount)
                continue;   // only 15 areas exist
            // A value equal to the kept one is not stored: a later piece can
            // only change what an earlier piece left alone.
            if (static_cast<std::uint16_t>(first) != kept[index].first)
                Progress[index].first = static_cast<std::uint16_t>(first);
            if (static_cast<std::uint16_t>(second) != kept[index].second)
                Progress[index].second = static_cast<std::uint16_t>(second);
        } else if (key.substr(0, 2) == "cu") {
            long long area = 0;
            if (!ParseInt(kv[1], area)) {
                failed = true;
                break;
            }
            // Narrowed to a byte without a range check, so "cu=300" stores 44. Code that indexes
            // Progress must therefore test CurrentArea first.
            CurrentArea = static_cast<std::uint8_t>(area);
        }
    }
    // Only the pairs go back; a "cu" piece read before the bad one keeps its effect.
    if (failed)
        Progress = kept;
}

// Layout: one area byte, then 15 pairs of two little-endian 16-bit numbers, 1 + 15 * 4 = 61 bytes.
// Bytes 34 12 (hex) give 0x1234. The caller must supply the full block, as no length is checked.
void tCXCourseState::AssignFromV6Record(const std::uint8_t* block)
{
    CurrentArea = block[0];
    for (int i = 0; i < kCourseAreaCount; ++i) {
        const std::uint8_t* p = block + 1 + 4 * i;
        Progress[i] = {static_cast<std::uint16_t>(p[0] | p[1] << 8), static_cast<std::uint16_t>(p[2] | p[3] << 8)};
    }
}

std::string tCXCourseState::GetCourseTitle() const
{
    ICourseLookup* lookup = CourseStates::CourseLookup();
    return lookup ? lookup->GetCourseTitle(GetCourseFile()) : std::string();
}

std::string tCXStandardCourseState::GetCourseFile() const
{
    ICourseLookup* lookup = CourseStates::CourseLookup();
    return lookup ? lookup->FindStandardCourse(Kind == 1) : std::string();
}

// Progress belongs to one course file, so a really different path clears the pairs. CurrentArea
// survives the change.
void tCXExternalCourseState::SetCourseFile(const std::string& path)
{
    if (UserCase::Lower(path) == UserCase::Lower(CourseFile))
        return;
    CourseFile = path;
    ClearProgress();
}

void tCXExternalCourseState::Assign(const tCXCourseState& source)
{
    tCXCourseState::Assign(source);
    // Set directly, not through SetCourseFile, which would clear the progress just copied. The
    // virtual getter lets a standard state serve as source too.
    CourseFile = source.GetCourseFile();
}

void tCXClassCourseState::Assign(const tCXCourseState& source)
{
    tCXExternalCourseState::Assign(source);
    // A source that is not a class state leaves ClassID unchanged.
    if (const auto* other = dynamic_cast<const tCXClassCourseState*>(&source))
        ClassID = other->ClassID;
}

// ---- the list ----

tCXCourseStateList::tCXCourseStateList()
{
    AddState(tCXCourseState::CreateByKind(0, -1));
    AddState(tCXCourseState::CreateByKind(1, -1));
    // State 0 is the standard course, the fallback that DeleteState and CurrentOrFirst rely on.
    Current = m_states.front().get();
}

tCXCourseState* tCXCourseStateList::GetState(int index) const
{
    return index >= 0 && index < Count() ? m_states[index].get() : nullptr;
}

// Takes ownership without looking for duplicates: a second state of kind 2 or 3 takes over the
// shortcut pointer, and the earlier one stays in the list. The raw pointers survive growth of the
// vector because the states live on the heap.
void tCXCourseStateList::AddState(std::unique_ptr<tCXCourseState> state)
{
    if (!state)
        return;
    if (state->Kind == 2)
        TeacherChosen = state.get();
    else if (state->Kind == 3)
        OwnChoice = state.get();
    m_states.push_back(std::move(state));
}

void tCXCourseStateList::DeleteState(int index)
{
    tCXCourseState* state = GetState(index);
    if (!state)
        return;
    // The shortcuts are compared and reset before the erase, which destroys the object they point
    // to.
    if (state == TeacherChosen)
        TeacherChosen = nullptr;
    if (state == OwnChoice)
        OwnChoice = nullptr;
    const bool wasCurrent = state == Current;
    m_states.erase(m_states.begin() + index);
    if (wasCurrent)
        Current = m_states.empty() ? nullptr : m_states.front().get();
}

void tCXCourseStateList::RemoveState(std::uint8_t kind, std::int32_t classId)
{
    // A missing state gives index -1, which DeleteState ignores.
    DeleteState(IndexOfState(kind, classId));
}

void tCXCourseStateList::RemoveClassStatesNotIn(bool cloud, const std::vector<std::int32_t>& classIds)
{
    // Runs backwards because DeleteState moves later states down; a forward loop would skip the
    // one after each deletion. States of the other cloud mode are kept, and an empty classIds
    // removes every class state of this mode.
    for (int i = Count() - 1; i >= 0; --i) {
        const auto* cs = dynamic_cast<const tCXClassCourseState*>(m_states[i].get());
        if (cs && cs->Cloud == cloud && std::find(classIds.begin(), classIds.end(), cs->ClassID) == classIds.end())
            DeleteState(i);
    }
}

void tCXCourseStateList::Clear()
{
    m_states.clear();
    Current = OwnChoice = TeacherChosen = nullptr;
}

int tCXCourseStateList::IndexOfState(std::uint8_t kind, std::int32_t classId) const
{
    // The mode is asked at each call, so a class state made in cloud mode is not found in local
    // mode, even with the same ClassID. For other kinds classId is ignored.
    const bool cloud = kind == 4 && CourseStates::CloudModeActive();
    for (int i = 0; i < Count(); ++i) {
        const tCXCourseState* s = m_states[i].get();
        if (s->Kind != kind)
            continue;
        if (kind != 4)
            return i;
        const auto* cs = dynamic_cast<const tCXClassCourseState*>(s);
        if (cs && cs->Cloud == cloud && cs->ClassID == classId)
            return i;
    }
    return -1;
}

tCXCourseState* tCXCourseStateList::FindState(std::uint8_t kind, std::int32_t classId) const
{
    return GetState(IndexOfState(kind, classId));
}

int tCXCourseStateList::IndexOfCurrent() const
{
    for (int i = 0; i < Count(); ++i)
        if (m_states[i].get() == Current)
            return i;
    return -1;
}

tCXCourseState* tCXCourseStateList::SelectState(std::uint8_t kind, std::int32_t classId)
{
    // A missing state leaves Current null, not unchanged; CurrentOrFirst then falls back to state
    // 0.
    Current = FindState(kind, classId);
    return Current;
}

void tCXCourseStateList::SelectStateByIndex(int index)
{
    if (index < 0 || index >= Count())
        index = 0;
    // On an empty list even index 0 is invalid, and GetState makes Current null.
    Current = GetState(index);
}

tCXCourseState* tCXCourseStateList::CurrentOrFirst() const
{
    return Current ? Current : GetState(0);
}

std::string tCXCourseStateList::GetCourseFileOf(std::uint8_t kind, std::int32_t classId) const
{
    const tCXCourseState* s = FindState(kind, classId);
    return s ? s->GetCourseFile() : std::string();
}

std::string tCXCourseStateList::GetCourseTitleOf(std::uint8_t kind, std::int32_t classId) const
{
    const tCXCourseState* s = FindState(kind, classId);
    return s ? s->GetCourseTitle() : std::string();
}

void tCXCourseStateList::SetCourseFileOf(const std::string& path, std::uint8_t kind, std::int32_t classId)
{
    const int index = IndexOfState(kind, classId);
    if (index >= 0) {
        if (path.empty())
            DeleteState(index);
        else
            m_states[index]->SetCourseFile(path);
        return;
    }
    if (path.empty())
        return;
    // The new state is only appended; making it current is left to the caller.
    auto state = tCXCourseState::CreateByKind(kind, classId);
    if (!state)
        return;
    state->SetCourseFile(path);
    AddState(std::move(state));
}

// ---- mode of work ----

tExerciseID tCXCurrentMode::GetCurrentExercise() const
{
    // In course mode the exercise lives in the state as CurrentArea, so each course remembers its
    // own. FreeExercise is kept apart and returns when the mode changes back.
    if (SetupType == ceCourse) {
        const tCXCourseState* s = CurrentOrFirst();
        return s ? s->CurrentArea : FreeExercise;
    }
    return FreeExercise;
}

void tCXCurrentMode::SetCurrentExercise(tExerciseID exercise)
{
    if (SetupType == ceCourse) {
        if (tCXCourseState* s = CurrentOrFirst())
            s->CurrentArea = exercise;
        return;
    }
    FreeExercise = exercise;
}

// An empty path leaves course mode, a built-in course is recognised by its name part, and any
// other path goes to the teacher's or the user's own state. A teacher's new path is queued, not
// applied.
void tCXCurrentMode::SelectCourseFile(const std::string& path, bool byTeacher)
{
    if (path.empty()) {
        SetupType = ceCustomized;
        if (byTeacher)
            TeacherQueuePath.clear();
        else
            SelectState(0, -1);
        return;
    }
    if (path.find("Stdtut_") != std::string::npos || path.find("Jzztut_") != std::string::npos) {
        SelectState(path.find("Stdtut_") != std::string::npos ? 0 : 1, -1);
        SetupType = ceCourse;
        return;
    }
    // Collapsed first, since stored paths carry macros in place of folders and the comparisons
    // below need the same form.
    const std::string collapsed = DataAxs::CollapsePathMacros(path);
    if (byTeacher) {
        std::string currentFile;
        if (TeacherChosen) {
            Current = TeacherChosen;
            currentFile = TeacherChosen->GetCourseFile();
        }
        // A path already in use or already waiting is not queued again.
        if (collapsed != currentFile && collapsed != TeacherQueuePath)
            TeacherQueuePath = collapsed;   // waits for the user's consent
    } else {
        // AddState also sets OwnChoice for kind 3, so the pointer is valid below.
        if (!OwnChoice)
            AddState(tCXCourseState::CreateByKind(3, -1));
        Current = OwnChoice;
        OwnChoice->SetCourseFile(collapsed);
    }
    SetupType = ceCourse;
}

void tCXCurrentMode::ListCourseFilesInUse(std::vector<std::string>& list) const
{
    using CourseStates::FileNamePart;
    // The first three entries are always pushed, empty if there is nothing to name, so their
    // positions stay fixed: teacher's course, queued course, own course. Cloud class courses
    // follow.
    list.push_back(TeacherChosen ? FileNamePart(TeacherChosen->GetCourseFile()) : std::string());
    list.push_back(FileNamePart(TeacherQueuePath));
    const std::string own = OwnChoice ? OwnChoice->GetCourseFile() : std::string();
    // The user's own file counts only if it lies in the cloud cache, which the macro left by
    // CollapsePathMacros shows.
    list.push_back(own.find(DataAxs::kCloudCacheMacro) != std::string::npos ? FileNamePart(own) : std::string());
    for (int i = 0; i < Count(); ++i) {
        const auto* cs = dynamic_cast<const tCXClassCourseState*>(GetState(i));
        if (cs && cs->Cloud)
            list.push_back(FileNamePart(cs->CourseFile));
    }
}
