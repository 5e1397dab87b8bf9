/*
 * Holds the modules of a course with their lessons and finds a student's way through them. A
 * tTutorGroupList owns its modules and each module owns its lessons; a module's number and a
 * lesson's index repeat their positions, so changes of order have to refresh them. Lesson methods
 * do this themselves, while adding, extracting or inserting a module leaves the numbering to the
 * caller. CourseNavigation keeps no data of its own: it reads a position from the course state,
 * checks it against the list and writes the new one back.
 */
#include "courses/lessongroups.h"

#include "core/coursestates.h"
#include "setups/exsetups.h"
#include "platform/format.h"
#include "platform/langtexts.h"

namespace {

constexpr int kTxtModuleNumber = 6140;

// Module in the low 16 bits, lesson in the high 16: Pack(2, 5) is 0x00050002. The cast to 16 bits
// comes first so that a negative value cannot spill into the other half.
std::uint32_t Pack(int group, int lesson)
{
    return static_cast<std::uint32_t>(static_cast<std::uint16_t>(group))
           | static_cast<std::uint32_t>(static_cast<std::uint16_t>(lesson)) << 16;
}

// The group of the state's current pair, null when it lies beyond the list.
const tLessonGroup* CurrentPair(const tTutorGroupList& list, const tCXCourseState& state, int& group, int& lesson)
{
    // The reverse of Pack. group and lesson are filled in even when the result is null.
    const std::uint32_t packed = state.GetCurrentPosition();
    group = static_cast<int>(packed & 0xFFFF);
    lesson = static_cast<int>(packed >> 16);
    return list.GetGroup(group);
}

}  // namespace

// ---- tLessonGroup -----------------------------------------------------------------

tLessonGroup::tLessonGroup(std::string name, int number, std::uint8_t area)
    : Name(std::move(name)), Number(number), Area(area)
{
}

// Copies the module without its lessons. The name comes from GetName(), so a generated caption
// becomes the copy's fixed name and no longer follows its number or first lesson.
std::unique_ptr<tLessonGroup> tLessonGroup::CreateCopy(const tLessonGroup& source)
{
    return std::make_unique<tLessonGroup>(source.GetName(), source.Number, source.Area);
}

tTutorLesson* tLessonGroup::GetLesson(int index) const
{
    return index >= 0 && index < Count() ? m_lessons[static_cast<std::size_t>(index)].get() : nullptr;
}

bool tLessonGroup::UsesSelectionName() const
{
    return Name.empty() && Count() > 0 && (Area == 2 || Area == 3 || Area == 7);
}

// Tries the stored name, then the selection text of the first lesson's chord setup, then the
// numbered caption. An unnamed module's caption can therefore change when its first lesson or its
// number does.
std::string tLessonGroup::GetName() const
{
    if (!Name.empty())
        return Name;
    if (UsesSelectionName()) {
        tTutorLesson* first = GetLesson(0);
        if (const tChordExSetupV6* chord = first ? DataAxs::AsChordExSetup(first->Setup.get()) : nullptr)
            return chord->BuildSelectionText();
    }
    return SafeFormat(LangText(kTxtModuleNumber), {Number + 1});
}

std::vector<std::pair<std::string, tTutorLesson*>> tLessonGroup::ListLessonNames(bool numbered) const
{
    std::vector<std::pair<std::string, tTutorLesson*>> list;
    for (int i = 0; i < Count(); ++i) {
        tTutorLesson* lesson = GetLesson(i);
        const std::string name = lesson->GetName();
        list.emplace_back(numbered ? SafeFormat("%2.2d: %s", {i + 1, name}) : name, lesson);
    }
    return list;
}

// Stores the raw Name, so an unnamed module stays unnamed in the record.
tTutorGroupHeaderV6 tLessonGroup::GetHeaderRecord() const
{
    return {Name, static_cast<std::uint16_t>(Count()), static_cast<std::uint16_t>(Number), Area, ""};
}

// The number is repeated in each lesson because tTutorGroupList::AddLesson finds the module of a
// loose lesson by it.
void tLessonGroup::SetNumber(int number)
{
    Number = number;
    for (auto& lesson : m_lessons)
        lesson->GroupNumber = static_cast<std::int16_t>(number);
}

int tLessonGroup::AddLesson(std::unique_ptr<tTutorLesson> lesson)
{
    lesson->IndexInGroup = Count();
    lesson->GroupNumber = static_cast<std::int16_t>(Number);
    m_lessons.push_back(std::move(lesson));
    return Count() - 1;
}

// Later lessons move down one index. The extracted lesson keeps its old index and module number
// until it is put into a module again.
std::unique_ptr<tTutorLesson> tLessonGroup::ExtractLesson(int index)
{
    if (index < 0 || index >= Count())
        return nullptr;
    std::unique_ptr<tTutorLesson> lesson = std::move(m_lessons[static_cast<std::size_t>(index)]);
    m_lessons.erase(m_lessons.begin() + index);
    for (int i = index; i < Count(); ++i)
        m_lessons[static_cast<std::size_t>(i)]->IndexInGroup = i;
    return lesson;
}

// An index out of range appends. The return value is the index really used, so callers should take
// their position from it rather than from what they passed.
int tLessonGroup::InsertLesson(int index, std::unique_ptr<tTutorLesson> lesson)
{
    if (index < 0 || index > Count())
        index = Count();
    lesson->GroupNumber = static_cast<std::int16_t>(Number);
    m_lessons.insert(m_lessons.begin() + index, std::move(lesson));
    for (int i = index; i < Count(); ++i)
        m_lessons[static_cast<std::size_t>(i)]->IndexInGroup = i;
    return index;
}

std::vector<std::unique_ptr<tTutorLesson>> tLessonGroup::TakeLessons()
{
    std::vector<std::unique_ptr<tTutorLesson>> lessons = std::move(m_lessons);
    m_lessons.clear();
    return lessons;
}

// Area 0 keeps the module's area and lets each lesson keep its own exercise type; any other value
// is imposed on the module and all its lessons.
std::unique_ptr<tLessonGroup> tLessonGroup::CloneForArea(std::uint8_t area) const
{
    std::unique_ptr<tLessonGroup> clone = CreateCopy(*this);
    clone->Area = area != 0 ? area : Area;
    for (const auto& lesson : m_lessons) {
        const int lessonArea = area != 0 ? area : lesson->GetExerciseType();
        auto copy = std::make_unique<tTutorLesson>(lessonArea, -1);
        // AddLesson follows Assign, so the copy ends up with the clone's number and its own index,
        // whatever Assign brought along.
        copy->Assign(*lesson);
        (void)clone->AddLesson(std::move(copy));
    }
    return clone;
}

// ---- tTutorGroupList ---------------------------------------------------------------

tLessonGroup* tTutorGroupList::GetGroup(int index) const
{
    return index >= 0 && index < Count() ? m_groups[static_cast<std::size_t>(index)].get() : nullptr;
}

// The reference stays valid when the list grows, since the list stores pointers to the modules.
// The module's number is left as it came.
tLessonGroup& tTutorGroupList::Add(std::unique_ptr<tLessonGroup> group)
{
    m_groups.push_back(std::move(group));
    return *m_groups.back();
}

// Leaves the numbers of the remaining modules unchanged; MoveModule puts them right once the
// module is back in the list.
std::unique_ptr<tLessonGroup> tTutorGroupList::Extract(int index)
{
    if (index < 0 || index >= Count())
        return nullptr;
    std::unique_ptr<tLessonGroup> group = std::move(m_groups[static_cast<std::size_t>(index)]);
    m_groups.erase(m_groups.begin() + index);
    return group;
}

tLessonGroup& tTutorGroupList::Insert(int index, std::unique_ptr<tLessonGroup> group)
{
    if (index < 0 || index > Count())
        index = Count();
    return **m_groups.insert(m_groups.begin() + index, std::move(group));
}

// The lesson is passed by reference so that the caller still owns it when no module matches.
// GroupNumber is used as a list index, so the modules must be numbered by position.
bool tTutorGroupList::AddLesson(std::unique_ptr<tTutorLesson>& lesson)
{
    if (!lesson)
        return false;
    tLessonGroup* group = GetGroup(lesson->GroupNumber);
    if (!group)
        return false;
    (void)group->AddLesson(std::move(lesson));
    return true;
}

std::vector<std::pair<std::string, tLessonGroup*>> tTutorGroupList::ListGroupNames(bool onlyNonEmpty) const
{
    std::vector<std::pair<std::string, tLessonGroup*>> list;
    for (int i = 0; i < Count(); ++i) {
        tLessonGroup* group = GetGroup(i);
        if (onlyNonEmpty && group->Count() == 0)
            continue;
        // The label shows the module's position in the whole list. With module 2 empty and
        // skipped, the entries read 1 and 3.
        list.emplace_back(std::to_string(i + 1) + ": " + group->GetName(), group);
    }
    return list;
}

// Gives the row of a module in ListGroupNames(true). For lesson counts 2, 0, 4, index 2 gives row
// 1, and the empty index 1 gives row 0, the last filled module before it. The result is -1 if
// there is none.
int tTutorGroupList::CountNonEmptyBefore(int index) const
{
    int count = 0;
    for (int i = 0; i <= index && i < Count(); ++i)
        if (GetGroup(i)->Count() > 0)
            ++count;
    return count - 1;
}

bool tTutorGroupList::IsEmpty() const
{
    for (const auto& group : m_groups)
        if (group->Count() > 0)
            return false;
    return true;
}

void tTutorGroupList::TakeGroupsFrom(tTutorGroupList& other)
{
    for (auto& group : other.m_groups)
        m_groups.push_back(std::move(group));
    // The moved-from entries are null pointers by now and have to go before anyone walks the other
    // list.
    other.m_groups.clear();
    Renumber();
}

void tTutorGroupList::Renumber()
{
    for (int i = 0; i < Count(); ++i)
        GetGroup(i)->SetNumber(i);
}

// ---- CourseNavigation --------------------------------------------------------------

void CourseNavigation::ResolveLessonPosition(const tTutorGroupList& list, tCXCourseState& state, int area,
                                             int& group, int& lesson)
{
    if (area < 0 || area >= kCourseAreaCount) {
        group = -1;
        lesson = 0;
        return;
    }
    // A reference into the state: replacing a missing or empty module below also corrects the
    // stored module index. The lesson index is corrected only in the output.
    tCoursePair& pair = state.Progress[static_cast<std::size_t>(area)];
    group = pair.first;
    lesson = pair.second;
    const tLessonGroup* stored = list.GetGroup(group);
    if (!stored || stored->Count() == 0) {
        group = -1;
        for (int g = 0; g < list.Count(); ++g)
            if (list.GetGroup(g)->Count() > 0) {
                group = g;
                pair.first = static_cast<std::uint16_t>(g);
                break;
            }
    }
    // The test for -1 comes first because GetGroup would return null for it. A lesson index that
    // still fits is kept, even if the module was replaced.
    if (group == -1 || lesson >= list.GetGroup(group)->Count())
        lesson = 0;
}

// Steps into the next module even if that one is empty, unlike AdvanceUserLesson. At the end of
// the list both outputs stay unchanged.
bool CourseNavigation::NextLessonPosition(const tTutorGroupList& list, int& group, int& lesson)
{
    const tLessonGroup* current = list.GetGroup(group);
    if (!current)
        return false;
    if (lesson < current->Count() - 1) {
        ++lesson;
        return true;
    }
    if (group >= list.Count() - 1)
        return false;
    ++group;
    lesson = 0;
    return true;
}

// Works on the state's current pair, so no area is needed. After the last lesson the state is left
// alone and the result is false.
bool CourseNavigation::AdvanceUserLesson(const tTutorGroupList& list, tCXCourseState& state)
{
    int group = 0;
    int lesson = 0;
    const tLessonGroup* current = CurrentPair(list, state, group, lesson);
    if (!current)
        return false;
    if (lesson < current->Count() - 1) {
        state.SetCurrentPosition(Pack(group, lesson + 1));
        return true;
    }
    // Empty modules are stepped over: stopping in one would send the student
    // back to the first module when the position is resolved.
    for (int g = group + 1; g < list.Count(); ++g)
        if (list.GetGroup(g)->Count() > 0) {
            state.SetCurrentPosition(Pack(g, 0));
            return true;
        }
    return false;
}

bool CourseNavigation::MoveUserLessonBack(const tTutorGroupList& list, tCXCourseState& state, int target)
{
    int group = 0;
    int lesson = 0;
    const tLessonGroup* current = CurrentPair(list, state, group, lesson);
    if (!current)
        return false;
    // A negative target counts back from the current lesson, any other is an index in the module.
    // From lesson 4, -2 leads to 2.
    const int index = target < 0 ? lesson + target : target;
    if (index >= 0 && index < current->Count()) {
        lesson = index;
    } else if (index < 0) {
        // Stepping back past the first lesson leads to the first lesson of the previous module,
        // not its last; in the first module there is nowhere to go.
        if (group == 0)
            return false;
        --group;
        lesson = 0;
    }
    state.SetCurrentPosition(Pack(group, lesson));
    return true;
}

// Not a pure read: resolving the position can correct the module index stored in the state. Null
// when no module of the list has a lesson.
tTutorLesson* CourseNavigation::GetCurrentLesson(const tTutorGroupList& list, tCXCourseState& state, int area)
{
    int group = -1;
    int lesson = 0;
    ResolveLessonPosition(list, state, area, group, lesson);
    const tLessonGroup* found = list.GetGroup(group);
    return found ? found->GetLesson(lesson) : nullptr;
}
