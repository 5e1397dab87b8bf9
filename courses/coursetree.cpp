/*
 * Builds the outline shown for a course and carries out the edits made in it. Build reads the
 * course into plain nodes, while tCourseMoves changes the course itself and sets Modified, after
 * which the outline has to be built again. Menu moves and drops are both reduced to MoveModule and
 * MoveLesson, which check the indexes and keep module numbers and go-to targets in step. Callers
 * pass a tCoursePlace that is updated to the node's new position, so the selection can follow it.
 */
#include "courses/coursetree.h"

#include <memory>

#include "core/globaltexts.h"
#include "setups/exsetups.h"
#include "courses/coursedialogs.h"
#include "courses/tutor.h"

namespace {

// Indexed by area number. Slot 0 is only a filler, since AreaIcon turns away everything outside
// 1..14.
constexpr std::array<int, 15> kAreaIcons = {-1, 7, 6, 5, 12, 11, 13, 8, 10, 14, 9, 15, 16, 59, 60};

// The nodes point into the course without owning anything. Text is a copy taken now, and a
// lesson's Module pointer is its parent at this moment, so nodes kept across a move or a deletion
// are out of date.
tCourseNode ModuleNode(tLessonGroup& module)
{
    tCourseNode node;
    node.Kind = tCourseNodeKind::Module;
    node.Area = module.Area;
    node.Module = &module;
    node.Text = module.GetName();
    for (int l = 0; l < module.Count(); ++l) {
        tCourseNode lesson;
        lesson.Kind = tCourseNodeKind::Lesson;
        lesson.Lesson = module.GetLesson(l);
        lesson.Module = &module;
        // Taken from the lesson's own exercise, not from the module, because a lesson plan can
        // hold lessons of different areas in one module.
        lesson.Area = lesson.Lesson->GetExerciseType();
        lesson.Text = lesson.Lesson->GetName();
        node.Children.push_back(std::move(lesson));
    }
    return node;
}

void AddModules(const tTutorGroupList& list, std::vector<tCourseNode>& nodes)
{
    for (int g = 0; g < list.Count(); ++g)
        nodes.push_back(ModuleNode(*list.GetGroup(g)));
}

}  // namespace

int CourseTree::AreaIcon(int area)
{
    return area >= 1 && area < static_cast<int>(kAreaIcons.size()) ? kAreaIcons[static_cast<std::size_t>(area)] : -1;
}

std::vector<tCourseNode> CourseTree::Build(const tFileTutor& course)
{
    std::vector<tCourseNode> roots;
    // Any grouping other than 1 keeps its modules in list 0, and they become the roots themselves.
    // With grouping 1 each area gets a node, even one without modules.
    if (course.GetGrouping() != 1) {
        AddModules(course.GetGroupList(0), roots);
        return roots;
    }
    const auto& names = GlobalTexts::Tables().ExerciseNames;
    for (const int area : kAreaDisplayOrder) {
        tCourseNode node;
        node.Kind = tCourseNodeKind::Area;
        node.Area = area;
        node.Text = names[static_cast<std::size_t>(area)];
        node.Icon = AreaIcon(area);
        AddModules(course.GetGroupList(area), node.Children);
        roots.push_back(std::move(node));
    }
    return roots;
}

// A setup from a file wins over a lesson to copy from. A chosen lesson that has no setup of its
// own is treated like no choice, so the default setup stays, with flag 23 cleared.
void CourseTree::ApplyNewLessonSetup(tTutorLesson& lesson, const tTutorLesson* copyFrom, const tExSetupBase* fileSetup)
{
    if (!lesson.Setup)
        return;
    if (fileSetup) {
        lesson.Setup->Assign(*fileSetup);
    } else if (copyFrom && copyFrom->Setup) {
        lesson.Setup->Assign(*copyFrom->Setup);
    } else {
        lesson.Setup->SetControlFlagA(23, false);
    }
}

// ---- tCourseMoves -------------------------------------------------------------------

bool tCourseMoves::InsertNewLesson(std::unique_ptr<tTutorLesson> lesson, int module, int relativeLesson, bool after,
                                   tCoursePlace& place)
{
    if (!lesson)
        return false;
    const int area = lesson->GetExerciseType();
    const int listIndex = m_course.ListOfArea(area);
    tTutorGroupList* list = List(listIndex);
    // List 0 takes new lessons only in a lesson plan (grouping 2); in other courses a lesson that
    // maps to it is refused.
    if (!list || (listIndex == 0 && m_course.GetGrouping() != 2))
        return false;
    // A lesson can only live in a module, so an empty list first gets an unnamed one with number
    // 0.
    if (list->Count() == 0) {
        list->Add(std::make_unique<tLessonGroup>("", 0, static_cast<std::uint8_t>(listIndex)));
        module = 0;
    }
    if (module < 0 || module >= list->Count())
        module = 0;
    tLessonGroup& group = *list->GetGroup(module);
    int position = 0;
    // With relativeLesson 2 the new lesson gets index 3 after it or index 2 before it. Without a
    // valid neighbour, after means the module's end and before means its start.
    if (relativeLesson < 0 || relativeLesson >= group.Count())
        position = after ? group.Count() : 0;
    else
        position = relativeLesson + (after ? 1 : 0);
    Modified = true;
    place = {listIndex, module, group.InsertLesson(position, std::move(lesson))};
    return true;
}

// Null for a list number out of range, which lets the other methods take a tCoursePlace without
// checking it first.
tTutorGroupList* tCourseMoves::List(int list) const
{
    return list >= 0 && list < kTutorAreaCount ? &m_course.GetGroupList(list) : nullptr;
}

// Returns -1 for a missing module, as distinct from 0 for an empty one; the move checks rely on
// that difference.
int tCourseMoves::LessonCount(int list, int module) const
{
    const tTutorGroupList* groups = List(list);
    const tLessonGroup* group = groups ? groups->GetGroup(module) : nullptr;
    return group ? group->Count() : -1;
}

// An area node has no module, so its list number is its area. A module answers with its area byte
// and a lesson with its exercise type. A module or lesson index that leads nowhere gives 0.
int tCourseMoves::AreaOf(const tCoursePlace& place) const
{
    const tTutorGroupList* groups = List(place.List);
    const tLessonGroup* module = groups ? groups->GetGroup(place.Module) : nullptr;
    if (!module)
        return place.Module < 0 ? place.List : 0;
    if (place.Lesson < 0)
        return module->Area;
    const tTutorLesson* lesson = module->GetLesson(place.Lesson);
    return lesson ? lesson->GetExerciseType() : 0;
}

bool tCourseMoves::MoveModule(int list, int from, int to)
{
    tTutorGroupList* groups = List(list);
    if (!groups || from < 0 || from >= groups->Count() || to < 0 || to >= groups->Count())
        return false;
    Modified = true;
    if (from == to)
        return true;
    // Extract runs before Insert, so to counts in the list without the moved module. Moving 1 to 3
    // in A B C D gives A C D B. Only positions 1 to 3 changed their module, so only those are
    // numbered again.
    groups->Insert(to, groups->Extract(from));
    for (int g = std::min(from, to); g <= std::max(from, to); ++g)
        groups->GetGroup(g)->SetNumber(g);
    return true;
}

bool tCourseMoves::MoveLesson(int list, int fromModule, int fromLesson, int toModule, int toLesson)
{
    tTutorGroupList* groups = List(list);
    tLessonGroup* source = groups ? groups->GetGroup(fromModule) : nullptr;
    tLessonGroup* target = groups ? groups->GetGroup(toModule) : nullptr;
    if (!source || !target || fromLesson < 0 || fromLesson >= source->Count())
        return false;
    const bool same = source == target;
    // Within one module the lesson is taken out before it is put back, so the highest index is one
    // lower. With four lessons, 0..3 is valid in the same module, while 0..4 is valid in another,
    // where 4 appends.
    if (toLesson < 0 || toLesson > target->Count() - (same ? 1 : 0))
        return false;
    Modified = true;
    std::unique_ptr<tTutorLesson> lesson = source->ExtractLesson(fromLesson);
    // A go-to target is an index within the lesson's own module and is meant to point back. After
    // a move to index 2, a target of 1 stays and a target of 2 is cleared; in another module the
    // index would name an unrelated lesson.
    if (!same || lesson->GotoLesson >= toLesson)
        lesson->GotoLesson = -1;
    (void)target->InsertLesson(toLesson, std::move(lesson));
    return true;
}

bool tCourseMoves::CanMoveUp(const tCoursePlace& place) const
{
    if (place.Module < 0 || LessonCount(place.List, place.Module) < 0)
        return false;
    if (place.Lesson < 0)
        return place.Module > 0;
    // The first lesson of a module can still move up, into the module before it.
    return place.Lesson > 0 || place.Module > 0;
}

bool tCourseMoves::CanMoveDown(const tCoursePlace& place) const
{
    const tTutorGroupList* groups = List(place.List);
    const int count = LessonCount(place.List, place.Module);
    if (place.Module < 0 || count < 0)
        return false;
    // groups needs no null check here: a count of 0 or more proves that the list exists.
    const bool lastModule = place.Module >= groups->Count() - 1;
    if (place.Lesson < 0)
        return !lastModule;
    return place.Lesson < count - 1 || !lastModule;
}

bool tCourseMoves::MoveUp(tCoursePlace& place)
{
    if (!CanMoveUp(place))
        return false;
    if (place.Lesson < 0) {
        (void)MoveModule(place.List, place.Module, place.Module - 1);
        --place.Module;
        return true;
    }
    if (place.Lesson > 0) {
        (void)MoveLesson(place.List, place.Module, place.Lesson, place.Module, place.Lesson - 1);
        --place.Lesson;
        return true;
    }
    // Read before the move, the previous module's count is the index the lesson will get there:
    // with three lessons in it, the moved one lands at 3.
    const int end = LessonCount(place.List, place.Module - 1);
    (void)MoveLesson(place.List, place.Module, 0, place.Module - 1, end);
    place = {place.List, place.Module - 1, end};
    return true;
}

bool tCourseMoves::MoveDown(tCoursePlace& place)
{
    if (!CanMoveDown(place))
        return false;
    if (place.Lesson < 0) {
        (void)MoveModule(place.List, place.Module, place.Module + 1);
        ++place.Module;
        return true;
    }
    // The last lesson leaves its module and becomes the first of the next one, the mirror image of
    // MoveUp.
    if (place.Lesson == LessonCount(place.List, place.Module) - 1) {
        (void)MoveLesson(place.List, place.Module, place.Lesson, place.Module + 1, 0);
        place = {place.List, place.Module + 1, 0};
        return true;
    }
    (void)MoveLesson(place.List, place.Module, place.Lesson, place.Module, place.Lesson + 1);
    ++place.Lesson;
    return true;
}

bool tCourseMoves::AcceptsDrag(const tCoursePlace& source, const tCoursePlace& target) const
{
    if (target.Module < 0 && m_course.GetGrouping() == 2)
        return false;   // nothing under the pointer
    // Only a hint for the pointer. In a course by area, an area node passes here when the areas
    // match, yet Drop refuses it because it has no module to land in.
    return m_course.GetGrouping() == 2 || AreaOf(source) == AreaOf(target);
}

// source is updated only after a successful move. Nodes of different lists are refused outright,
// so a drop does not carry anything from one area's list to another.
bool tCourseMoves::Drop(tCoursePlace& source, const tCoursePlace& target)
{
    if (source == target || source.List != target.List || source.Module < 0 || target.Module < 0
        || !AcceptsDrag(source, target))
        return false;
    if (source.Lesson < 0) {
        if (target.Lesson >= 0)
            return false;   // a module lands on modules only
        // Below: after the target; above: before it. Either way the target's index.
        if (!MoveModule(source.List, source.Module, target.Module))
            return false;
        source.Module = target.Module;
        return true;
    }
    // Dropped on a module, a lesson is appended to it. Its own module is refused as a target.
    if (target.Lesson < 0) {
        if (target.Module == source.Module)
            return false;
        const int end = LessonCount(target.List, target.Module);
        if (!MoveLesson(source.List, source.Module, source.Lesson, target.Module, end))
            return false;
        source = {source.List, target.Module, end};
        return true;
    }
    // Onto a lesson: below it in the same module, after it; otherwise before
    // it. Either way the lesson takes the target's index.
    const int index = target.Lesson;
    // Lessons A B C D: A dropped on C gives B C A D, and D dropped on B gives A D B C.
    if (!MoveLesson(source.List, source.Module, source.Lesson, target.Module, index))
        return false;
    source = {source.List, target.Module, index};
    return true;
}

bool tCourseMoves::CopyAreaModules(int source, int destination)
{
    // The range tests stand before PageKindOfArea, so it is asked only about areas 1..14. Source
    // and destination must differ, otherwise the loop below would lengthen the list it is reading.
    if (m_course.GetGrouping() != 1 || source == destination || source < 1 || source > 14 || destination < 1
        || destination > 14 || CourseDialogs::PageKindOfArea(source) != CourseDialogs::PageKindOfArea(destination))
        return false;
    const tTutorGroupList& from = m_course.GetGroupList(source);
    tTutorGroupList& to = m_course.GetGroupList(destination);
    if (from.Count() == 0)
        return false;
    for (int g = 0; g < from.Count(); ++g)
        (void)to.Add(from.GetGroup(g)->CloneForArea(static_cast<std::uint8_t>(destination)));
    // The clones arrive with the numbers they had in the source list. Behind two existing modules,
    // clones numbered 0 and 1 become 2 and 3.
    to.Renumber();
    Modified = true;
    return true;
}
