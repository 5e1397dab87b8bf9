#pragma once

// The course editor's outline of a course as plain nodes (areas, modules,
// lessons in the course's own order), and every move of a module or lesson,
// made on the course itself so that the tree, rebuilt from it, never
// disagrees with it. Main thread.

#include <array>
#include <memory>
#include <string>
#include <vector>

class tExSetupBase;
class tFileTutor;
class tLessonGroup;
class tTutorGroupList;
class tTutorLesson;

enum class tCourseNodeKind { None = 0, Area = 1, Module = 2, Lesson = 3 };

struct tCourseNode {
    tCourseNodeKind Kind = tCourseNodeKind::None;
    int Area = 0;                       // the node's area (a lesson's exercise, a module's area byte)
    tLessonGroup* Module = nullptr;     // not owned
    tTutorLesson* Lesson = nullptr;     // not owned
    std::string Text;
    int Icon = -1;                      // index in the common image list; -1 none
    std::vector<tCourseNode> Children;
};

// Where a node sits: the group list (0 for a lesson plan), the module's
// index and the lesson's index (-1 for a module node; both -1 for an area).
struct tCoursePlace {
    int List = 0;
    int Module = -1;
    int Lesson = -1;
    bool operator==(const tCoursePlace&) const = default;
};

namespace CourseTree {

// Areas as the editor lists them.
inline constexpr std::array<int, 14> kAreaDisplayOrder = {3, 2, 12, 1, 7, 10, 8, 5, 4, 11, 6, 13, 14, 9};
// The area's icon in the common image list; -1 outside 1..14.
int AreaIcon(int area);
// The roots: by area one node per area in display order with its modules;
// a lesson plan's modules at the root.
std::vector<tCourseNode> Build(const tFileTutor& course);

// Where a new lesson's setup comes from: the setup of the lesson chosen to
// copy from, or with none chosen (the list's first item) the exercise's
// default setup with option 23 of its first control set cleared, or the
// setup of the area read from a setup file.
void ApplyNewLessonSetup(tTutorLesson& lesson, const tTutorLesson* copyFrom, const tExSetupBase* fileSetup);

}  // namespace CourseTree

class tCourseMoves {
public:
    explicit tCourseMoves(tFileTutor& course) : m_course(course) {}

    // Module from -> to within the list (to: its index afterwards); the
    // modules between get their numbers again.
    bool MoveModule(int list, int from, int to);
    // A lesson to index toLesson of module toModule (its index afterwards).
    // Within its module a go-to target at or after the new place is cleared;
    // into another module it is cleared and the lesson takes that module's
    // number.
    bool MoveLesson(int list, int fromModule, int fromLesson, int toModule, int toLesson);

    bool CanMoveUp(const tCoursePlace& place) const;
    bool CanMoveDown(const tCoursePlace& place) const;
    // The menu and key moves; place follows the node.
    bool MoveUp(tCoursePlace& place);
    bool MoveDown(tCoursePlace& place);
    // Dragging source over target: a lesson plan accepts anything, a course
    // by area only nodes of the source's area.
    bool AcceptsDrag(const tCoursePlace& source, const tCoursePlace& target) const;
    // The drop of source onto target; place follows the node. False when
    // nothing moves.
    bool Drop(tCoursePlace& source, const tCoursePlace& target);

    // A new lesson of the area into module (below 0 or none: the list's
    // first; an area without modules gets an unnamed one first), before or
    // after relativeLesson (below 0: the module's end, or its start when
    // before). place is where it landed.
    bool InsertNewLesson(std::unique_ptr<tTutorLesson> lesson, int module, int relativeLesson, bool after,
                         tCoursePlace& place);

    // Copies every module of the source area, with copies of its lessons,
    // to the end of the destination area's list (a course by area, both of
    // one option page). False when nothing was copied.
    bool CopyAreaModules(int source, int destination);

    bool Modified = false;

private:
    tTutorGroupList* List(int list) const;
    int AreaOf(const tCoursePlace& place) const;
    int LessonCount(int list, int module) const;

    tFileTutor& m_course;
};
