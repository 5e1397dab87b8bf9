/*
 * Checks how a course becomes a tree of nodes and how lessons and modules are moved, dropped,
 * inserted and copied inside it. A tCoursePlace gives list, module and lesson by index, with -1
 * for a level not meant. The tests hand such a place to tCourseMoves, which changes the course and
 * updates the place to follow the item. Order then reads the course back as a string and checks
 * the stored numbers on the way, so a move that reorders items without renumbering them fails too.
 */
#include "courses/coursetree.h"

#include <gtest/gtest.h>

#include "core/globaltexts.h"
#include "setups/exsetups.h"
#include "courses/tutor.h"

namespace {

// Lessons named "<module letter><n>", by area in area 4 (and one module of
// area 5), or as a lesson plan: modules A (3 lessons), B (1), C (2).
struct Fixture {
    explicit Fixture(std::uint8_t grouping = 1)
    {
        // The grouping is held both in the header and in the groups; the two are set together so
        // that they agree.
        course.Header.Grouping = course.Groups.Grouping = grouping;
        // A lesson plan keeps its modules in list 0, while a course by areas has one list for each
        // area.
        const int list = grouping == 2 ? 0 : 4;
        const int sizes[] = {3, 1, 2};
        for (int g = 0; g < 3; ++g) {
            const std::string name(1, static_cast<char>('A' + g));
            tLessonGroup& module = course.GetGroupList(list).Add(
                std::make_unique<tLessonGroup>(name, g, static_cast<std::uint8_t>(grouping == 2 ? 0 : 4)));
            for (int l = 0; l < sizes[g]; ++l) {
                // In a plan the second lesson of a module belongs to area 9, so A1 and C1 mix
                // areas inside modules whose other lessons are of area 4.
                auto lesson = std::make_unique<tTutorLesson>(grouping == 2 && l == 1 ? 9 : 4, g);
                lesson->Name = name + std::to_string(l);
                // Go-to targets are zero-based within the module and -1 means none. Just A has a
                // third lesson, so A2 alone starts with a target, A1.
                lesson->GotoLesson = static_cast<std::int16_t>(l == 2 ? 1 : -1);
                (void)module.AddLesson(std::move(lesson));
            }
        }
        if (grouping == 1) {
            // Area 5 starts with a module of its own, so a test can see whether copied modules go
            // behind what is already there.
            tLessonGroup& other = course.GetGroupList(5).Add(std::make_unique<tLessonGroup>("X", 0, 5));
            auto lesson = std::make_unique<tTutorLesson>(5, 0);
            lesson->Name = "X0";
            (void)other.AddLesson(std::move(lesson));
        }
    }
    // "A0 A1 A2 | B0 | C0 C1" of the list, checking numbers and indexes.
    std::string Order(int list = 4) const
    {
        std::string text;
        const tTutorGroupList& groups = course.GetGroupList(list);
        for (int g = 0; g < groups.Count(); ++g) {
            const tLessonGroup& module = *groups.GetGroup(g);
            // A module's number must equal its position in the list, and a lesson must carry its
            // module's number and its own index. Since the checks sit here, each test that reads
            // the order also tests the renumbering.
            EXPECT_EQ(module.Number, g);
            if (g > 0)
                text += " |";
            for (int l = 0; l < module.Count(); ++l) {
                EXPECT_EQ(module.GetLesson(l)->GroupNumber, g) << module.GetLesson(l)->Name;
                EXPECT_EQ(module.GetLesson(l)->IndexInGroup, l) << module.GetLesson(l)->Name;
                text += " " + module.GetLesson(l)->Name;
            }
            // An emptied module stays in the course and is shown by its name and a colon: after B0
            // has moved up into A, the text is "A0 A1 A2 B0 | B: | C0 C1".
            if (module.Count() == 0)
                text += " " + module.Name + ":";
        }
        // Each part was added with a blank in front, so the first character goes; an empty list
        // has none to remove.
        return text.empty() ? text : text.substr(1);
    }
    int GotoOf(int module, int lesson) const
    {
        return course.GetGroupList(4).GetGroup(module)->GetLesson(lesson)->GotoLesson;
    }

    tFileTutor course;
};

// The node at a place of a built tree, as the editor finds its items by
// their places; null when there is none.
const tCourseNode* NodeAt(const std::vector<tCourseNode>& roots, const tFileTutor& course, const tCoursePlace& place)
{
    // In a lesson plan the roots are the modules themselves, so this start value stands unless the
    // course is grouped by areas.
    const std::vector<tCourseNode>* modules = &roots;
    const tCourseNode* area = nullptr;
    // An area is searched by its number because the roots are in display order: area 3 comes first
    // and area 9 last.
    if (course.GetGrouping() == 1) {
        for (const tCourseNode& root : roots)
            if (root.Area == place.List)
                area = &root;
        if (!area)
            return nullptr;
        // Without a module the place means the area node itself.
        if (place.Module < 0)
            return area;
        modules = &area->Children;
    }
    // A plan has no area node, so a place without a module finds nothing there.
    if (place.Module < 0 || place.Module >= static_cast<int>(modules->size()))
        return nullptr;
    const tCourseNode& module = (*modules)[static_cast<std::size_t>(place.Module)];
    // Without a lesson the place means the module.
    if (place.Lesson < 0)
        return &module;
    return place.Lesson < static_cast<int>(module.Children.size()) ? &module.Children[static_cast<std::size_t>(place.Lesson)]
                                                                   : nullptr;
}


}  // namespace

TEST(CourseTree, AreasInDisplayOrderWithIconsAndAPlanAtTheRoot)
{
    auto& names = GlobalTexts::Tables().ExerciseNames;
    // auto drops the reference, so this is a copy that can be put back after the shared table has
    // been changed.
    const auto saved = names;
    names[4] = "Rhythm";
    Fixture f;
    const std::vector<tCourseNode> roots = CourseTree::Build(f.course);
    // Areas without modules get a node too: the fixture fills just areas 4 and 5, yet 14 roots are
    // expected.
    ASSERT_EQ(roots.size(), 14u);
    EXPECT_EQ(roots[0].Area, 3);
    EXPECT_EQ(roots[13].Area, 9);
    const tCourseNode* area = NodeAt(roots, f.course, {4, -1, -1});
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->Text, "Rhythm");
    EXPECT_EQ(area->Icon, 12);
    EXPECT_EQ(CourseTree::AreaIcon(13), 59);
    const tCourseNode* lesson = NodeAt(roots, f.course, {4, 2, 1});
    ASSERT_NE(lesson, nullptr);
    EXPECT_EQ(lesson->Kind, tCourseNodeKind::Lesson);
    EXPECT_EQ(lesson->Text, "C1");
    // The modules are numbered 0 to 2, so 3 is the first index past the end.
    EXPECT_EQ(NodeAt(roots, f.course, {4, 3, -1}), nullptr);

    Fixture plan(2);
    const std::vector<tCourseNode> modules = CourseTree::Build(plan.course);
    ASSERT_EQ(modules.size(), 3u);
    EXPECT_EQ(modules[0].Kind, tCourseNodeKind::Module);
    EXPECT_EQ(modules[0].Children.size(), 3u);
    // A module has no icon of its own, shown by -1.
    EXPECT_EQ(modules[0].Icon, -1);
    names = saved;
}

TEST(CourseTree, MenuMovesTable)
{
    struct Case {
        const char* move;
        tCoursePlace from;
        bool moved;
        tCoursePlace to;
        const char* order;
    };
    // B0 moved up lands at index 3, behind A's lessons 0 to 2. A2 moved down becomes lesson 0 of B
    // and pushes B0 back. Modules move among modules in the same way, taking their lessons along.
    const Case cases[] = {
        {"up", {4, 0, 1}, true, {4, 0, 0}, "A1 A0 A2 | B0 | C0 C1"},
        {"up", {4, 1, 0}, true, {4, 0, 3}, "A0 A1 A2 B0 | B: | C0 C1"},   // into the end of the previous module
        {"up", {4, 0, 0}, false, {4, 0, 0}, "A0 A1 A2 | B0 | C0 C1"},      // first of the first module
        {"up", {4, 2, -1}, true, {4, 1, -1}, "A0 A1 A2 | C0 C1 | B0"},
        {"up", {4, 0, -1}, false, {4, 0, -1}, "A0 A1 A2 | B0 | C0 C1"},
        {"down", {4, 0, 0}, true, {4, 0, 1}, "A1 A0 A2 | B0 | C0 C1"},
        {"down", {4, 0, 1}, true, {4, 0, 2}, "A0 A2 A1 | B0 | C0 C1"},     // second to last: to the end
        {"down", {4, 0, 2}, true, {4, 1, 0}, "A0 A1 | A2 B0 | C0 C1"},     // last: first of the next module
        {"down", {4, 2, 1}, false, {4, 2, 1}, "A0 A1 A2 | B0 | C0 C1"},    // last of the course
        {"down", {4, 0, -1}, true, {4, 1, -1}, "B0 | A0 A1 A2 | C0 C1"},
        {"down", {4, 2, -1}, false, {4, 2, -1}, "A0 A1 A2 | B0 | C0 C1"},
    };
    for (const Case& c : cases) {
        // A fresh course for each case, so that no case depends on the moves before it.
        Fixture f;
        tCourseMoves moves(f.course);
        tCoursePlace place = c.from;
        const bool moved = std::string(c.move) == "up" ? moves.MoveUp(place) : moves.MoveDown(place);
        EXPECT_EQ(moved, c.moved) << c.move << " " << c.order;
        // The place is passed in and changed: after a move it names the item's new position, and
        // after a refused move it is unchanged.
        EXPECT_EQ(place, c.to) << c.move << " " << c.order;
        EXPECT_EQ(f.Order(), c.order) << c.move;
        // A refused move must not mark the course as modified.
        EXPECT_EQ(moves.Modified, c.moved) << c.move << " " << c.order;
    }
}

TEST(CourseTree, GoToTargetsAreClearedWhenTheirPlaceChanges)
{
    Fixture f;   // A2 goes back to lesson 1
    tCourseMoves moves(f.course);
    // A2 moves from index 2 to 1, and its target is 1 as well. A target must lie before the
    // lesson, so it is cleared.
    ASSERT_TRUE(moves.MoveLesson(4, 0, 2, 0, 1));
    EXPECT_EQ(f.GotoOf(0, 1), -1) << "a target at or after the new place";
    // The lesson at index 1 is now A2. With target 0 it can move to index 2 and the target still
    // lies before it.
    f.course.GetGroupList(4).GetGroup(0)->GetLesson(1)->GotoLesson = 0;
    ASSERT_TRUE(moves.MoveLesson(4, 0, 1, 0, 2));
    EXPECT_EQ(f.GotoOf(0, 2), 0) << "a target before the new place stays";
    ASSERT_TRUE(moves.MoveLesson(4, 0, 2, 2, 0));
    // A target counts within a module, so it means nothing after a move to another one.
    EXPECT_EQ(f.GotoOf(2, 0), -1) << "into another module";
    EXPECT_EQ(f.Order(), "A0 A1 | B0 | A2 C0 C1");
    // Module 0 has two lessons left, so there is no lesson 5 to move.
    EXPECT_FALSE(moves.MoveLesson(4, 0, 5, 1, 0));
    // Module 1 holds one lesson, so a place at index 3 would leave a gap behind it.
    EXPECT_FALSE(moves.MoveLesson(4, 0, 0, 1, 3));
}

TEST(CourseTree, DropsTable)
{
    // accepted and moved are separate: a target may be allowed while dragging and still change
    // nothing, such as a lesson dropped onto its own module.
    struct Case {
        const char* name;
        tCoursePlace source, target;
        bool accepted, moved;
        tCoursePlace to;
        const char* order;
    };
    // Inside a module the lesson ends at the target's index: A0 dropped on A2 leaves A1 A2 and
    // goes in at 2, which is after A2. In another module it takes the target's index and pushes
    // the target back.
    const Case cases[] = {
        {"lesson below in its module: after it", {4, 0, 0}, {4, 0, 2}, true, true, {4, 0, 2}, "A1 A2 A0 | B0 | C0 C1"},
        {"lesson above in its module: before it", {4, 0, 2}, {4, 0, 0}, true, true, {4, 0, 0}, "A2 A0 A1 | B0 | C0 C1"},
        {"lesson onto a lesson of another module", {4, 0, 1}, {4, 2, 1}, true, true, {4, 2, 1}, "A0 A2 | B0 | C0 A1 C1"},
        {"lesson onto another module: its end", {4, 2, 0}, {4, 0, -1}, true, true, {4, 0, 3}, "A0 A1 A2 C0 | B0 | C1"},
        {"lesson onto its own module", {4, 0, 0}, {4, 0, -1}, true, false, {4, 0, 0}, "A0 A1 A2 | B0 | C0 C1"},
        {"module below: after it", {4, 0, -1}, {4, 2, -1}, true, true, {4, 2, -1}, "B0 | C0 C1 | A0 A1 A2"},
        {"module above: before it", {4, 2, -1}, {4, 0, -1}, true, true, {4, 0, -1}, "C0 C1 | A0 A1 A2 | B0"},
        {"module onto a lesson", {4, 0, -1}, {4, 1, 0}, true, false, {4, 0, -1}, "A0 A1 A2 | B0 | C0 C1"},
        {"onto itself", {4, 1, 0}, {4, 1, 0}, true, false, {4, 1, 0}, "A0 A1 A2 | B0 | C0 C1"},
        {"another area is refused", {4, 0, 0}, {5, 0, 0}, false, false, {4, 0, 0}, "A0 A1 A2 | B0 | C0 C1"},
        {"onto an area node", {4, 0, 0}, {4, -1, -1}, true, false, {4, 0, 0}, "A0 A1 A2 | B0 | C0 C1"},
    };
    for (const Case& c : cases) {
        Fixture f;
        tCourseMoves moves(f.course);
        EXPECT_EQ(moves.AcceptsDrag(c.source, c.target), c.accepted) << c.name;
        tCoursePlace place = c.source;
        EXPECT_EQ(moves.Drop(place, c.target), c.moved) << c.name;
        EXPECT_EQ(place, c.to) << c.name;
        EXPECT_EQ(f.Order(), c.order) << c.name;
        // The tree built afterwards shows the course's order.
        const auto roots = CourseTree::Build(f.course);
        const tCourseNode* node = NodeAt(roots, f.course, place);
        ASSERT_NE(node, nullptr) << c.name;
        // The pointers are compared, not the names: a node refers to the course's own lesson, so a
        // tree built before a move has to be built again to show the new order.
        if (place.Lesson >= 0)
            EXPECT_EQ(node->Lesson, f.course.GetGroupList(4).GetGroup(place.Module)->GetLesson(place.Lesson)) << c.name;
    }
}

TEST(CourseTree, ALessonPlanAcceptsDropsAcrossAreas)
{
    Fixture f(2);   // A1 is a lesson of area 9 among lessons of area 4
    tCourseMoves moves(f.course);
    // Both places are in list 0, the one list of a plan, so the areas of the lessons do not
    // matter.
    EXPECT_TRUE(moves.AcceptsDrag({0, 0, 1}, {0, 2, 0}));
    tCoursePlace place{0, 0, 1};
    EXPECT_TRUE(moves.Drop(place, {0, 2, 0}));
    EXPECT_EQ(f.Order(0), "A0 A2 | B0 | A1 C0 C1");
}

TEST(CourseTree, ANewLessonsPlaceAndAModuleForAnAreaWithoutOne)
{
    // relative is the chosen lesson's index or -1 for none, and after picks the side of it.
    struct Case {
        const char* name;
        int area, module, relative;
        bool after;
        tCoursePlace place;
        const char* order;
    };
    const Case cases[] = {
        {"after the chosen lesson", 4, 0, 0, true, {4, 0, 1}, "A0 N A1 A2 | B0 | C0 C1"},
        {"before the chosen lesson", 4, 2, 1, false, {4, 2, 1}, "A0 A1 A2 | B0 | C0 N C1"},
        {"no lesson chosen, after: the end", 4, 1, -1, true, {4, 1, 1}, "A0 A1 A2 | B0 N | C0 C1"},
        {"no lesson chosen, before: the start", 4, 1, -1, false, {4, 1, 0}, "A0 A1 A2 | N B0 | C0 C1"},
        {"an area without modules", 11, -1, -1, true, {11, 0, 0}, "N"},
    };
    for (const Case& c : cases) {
        Fixture f;
        tCourseMoves moves(f.course);
        // The lesson carries its area, as InsertNewLesson takes none. Its group number starts at 0
        // whatever the module, so for modules 1 and 2 the check in Order shows that the insertion
        // corrects it.
        auto lesson = std::make_unique<tTutorLesson>(c.area, 0);
        lesson->Name = "N";
        // Filled by the call with the new lesson's place. For area 11 that is module 0, which has
        // to be made first because the area has none.
        tCoursePlace place;
        // The lesson is handed over by std::move, so the test must not use its pointer afterwards.
        ASSERT_TRUE(moves.InsertNewLesson(std::move(lesson), c.module, c.relative, c.after, place)) << c.name;
        EXPECT_EQ(place, c.place) << c.name;
        EXPECT_EQ(f.Order(c.area), c.order) << c.name;
        EXPECT_TRUE(moves.Modified);
    }
}

TEST(CourseTree, ANewLessonsSetupSource)
{
    tTutorLesson source(4, 0);
    // A flag set by hand gives the source a setup to copy; the whole block is then compared, not
    // this flag alone.
    source.Setup->SetControlFlagA(5, true);
    tWindowOptionBlock expected;
    source.Setup->GetControlFlags(expected);

    tTutorLesson copied(4, 0);
    CourseTree::ApplyNewLessonSetup(copied, &source, nullptr);
    tWindowOptionBlock got;
    copied.Setup->GetControlFlags(got);
    EXPECT_EQ(got, expected);

    tTutorLesson plain(4, 0);
    // Option 23 is set first, so that a call that left the setup alone would be noticed.
    plain.Setup->SetControlFlagA(23, true);
    CourseTree::ApplyNewLessonSetup(plain, nullptr, nullptr);
    // The reference goes through the same set and clear, so its block matches except where
    // ApplyNewLessonSetup changes more than option 23.
    tTutorLesson reference(4, 0);
    reference.Setup->SetControlFlagA(23, true);
    reference.Setup->SetControlFlagA(23, false);
    tWindowOptionBlock a;
    tWindowOptionBlock b;
    plain.Setup->GetControlFlags(a);
    reference.Setup->GetControlFlags(b);
    EXPECT_EQ(a, b) << "option 23 cleared";
}

TEST(CourseTree, LessonsAreCopiedToASisterAreaOfTheirPage)
{
    struct Case {
        std::uint8_t grouping;
        int source, destination;
        bool copied;
    };
    const Case cases[] = {
        {1, 4, 5, true},     // rhythm page to rhythm page, after the area's own module
        {1, 4, 11, true},
        {1, 4, 9, false},    // the melody page edits another setup
        {1, 4, 4, false},
        {1, 6, 5, false},    // an area without modules copies nothing
        {2, 4, 5, false},    // a lesson plan has no areas to copy between
    };
    for (const Case& c : cases) {
        Fixture f(c.grouping);
        tCourseMoves moves(f.course);
        // Taken before the call, so that a refused copy can be shown to have added no modules.
        const int before = f.course.GetGroupList(c.destination).Count();
        EXPECT_EQ(moves.CopyAreaModules(c.source, c.destination), c.copied) << c.source << " -> " << c.destination;
        EXPECT_EQ(moves.Modified, c.copied);
        if (!c.copied) {
            EXPECT_EQ(f.course.GetGroupList(c.destination).Count(), before);
            continue;
        }
        EXPECT_EQ(f.Order(4), "A0 A1 A2 | B0 | C0 C1") << "the source keeps its lessons";
        // Area 5 keeps its X and gets the copies behind it, numbered from 1; area 11 was empty, so
        // there the copies start at 0.
        const std::string copies = c.destination == 5 ? "X0 | A0 A1 A2 | B0 | C0 C1" : "A0 A1 A2 | B0 | C0 C1";
        EXPECT_EQ(f.Order(c.destination), copies);
        const tTutorGroupList& list = f.course.GetGroupList(c.destination);
        for (int g = 0; g < list.Count(); ++g) {
            // The area is stored in the module and in its lessons, so the copy has to change both
            // to the destination.
            EXPECT_EQ(list.GetGroup(g)->Area, c.destination);
            for (int l = 0; l < list.GetGroup(g)->Count(); ++l)
                EXPECT_EQ(list.GetGroup(g)->GetLesson(l)->GetExerciseType(), c.destination);
        }
        // The copies are the destination's own: the source's lessons stay untouched.
        EXPECT_NE(list.GetGroup(list.Count() - 1)->GetLesson(0), f.course.GetGroupList(4).GetGroup(2)->GetLesson(0));
    }
}
