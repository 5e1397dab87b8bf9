/*
 * Holds a course together and passes the work on its parts to the navigation, merge and file
 * functions. Its own share is choosing the group list, 0 for a lesson plan and otherwise the
 * area's, and keeping the grouping equal in Header and Groups. The file functions go by the one in
 * Groups, so it is copied to the header before a save and after a load. A user's position lives in
 * the user's course state, not in the course.
 */
#include "courses/tutor.h"

#include "core/coursestates.h"
#include "setups/exsetups.h"
#include "core/users.h"
#include "courses/coursemerge.h"
#include "courses/song.h"
#include "music/tonedata.h"
#include "platform/format.h"

tFileTutor::tFileTutor() = default;

tFileTutor::~tFileTutor() = default;

// The struct refers to the members instead of copying them: the file functions replace the
// definitions and the song database through it, so it must not outlive this object.
tTutorFileParts tFileTutor::Parts() { return {Header, Groups, OwnDefinitions, SongDatabase, IsCurrentCourse()}; }

void tFileTutor::Clear()
{
    Groups.Clear();
    // Grouping 0 is neither by area nor a plan; a load starts from it.
    Groups.Grouping = 0;
    Groups.CurrentArea = 0;
    Header.Clear();
    SongDatabase.reset();
}

void tFileTutor::SetGrouping(std::uint8_t grouping)
{
    // Both copies must agree before the work is skipped, otherwise lists still in the old grouping
    // would stay that way.
    if (grouping == Header.Grouping && grouping == Groups.Grouping)
        return;
    Header.Grouping = grouping;
    Groups.SetGrouping(grouping, tTutorGroupLists::CurrentAreaNames());
}

std::uint8_t tFileTutor::SetCurrentArea(int area)
{
    // With grouping 1 area 7 stays 7 while -1 and 15 become 0; with a plan every area becomes 0.
    Groups.CurrentArea = GetGrouping() == 1 && area >= 0 && area < kTutorAreaCount ? static_cast<std::uint8_t>(area) : 0;
    return GetGrouping();
}

bool tFileTutor::AreaHasLessons(int area) const
{
    // List 0 belongs to the plan, so area 0 gives false even when that list holds lessons.
    return area >= 1 && area < kTutorAreaCount && !GetGroupList(area).IsEmpty();
}

bool tFileTutor::AddLesson(std::unique_ptr<tTutorLesson>& lesson)
{
    if (!lesson)
        return false;
    const int list = ListOfArea(lesson->GetExerciseType());
    if (list < 0 || list >= kTutorAreaCount)
        return false;
    return GetGroupList(list).AddLesson(lesson);
}

void tFileTutor::ResetAreaGroups(bool oneGroupEach)
{
    // The header comes first, since the lists are built from its tables.
    Header.InitAreaGroups(oneGroupEach);
    Groups.BuildGroupsFromHeader(Header);
}

// ---- navigation ---------------------------------------------------------------------

namespace {

// Runs f on the state with its current area turned to the pair the list in
// use reads: area 0 for a lesson plan. The state keeps its own area.
template <class F>
bool OnPlanPair(const tFileTutor& tutor, tCXCourseState& state, F&& f)
{
    const std::uint8_t area = state.CurrentArea;
    if (tutor.GetGrouping() == 2)
        state.CurrentArea = 0;
    const bool moved = f(tutor.GetGroupList(tutor.ListOfArea(state.CurrentArea < kTutorAreaCount ? state.CurrentArea : 0)));
    // The area is put back whether or not the position moved: in a plan, a state in area 7 is
    // stepped as area 0 and ends in 7 again.
    state.CurrentArea = area;
    return moved;
}

}  // namespace

tCXCourseState* UserCourseState(tUserInfo* user) { return user ? user->CurrentMode.CurrentOrFirst() : nullptr; }

void tFileTutor::ResolveLessonPosition(tCXCourseState& state, int area, int& group, int& lesson) const
{
    const int list = ListOfArea(area);
    if (list < 0 || list >= kTutorAreaCount) {
        group = -1;
        lesson = 0;
        return;
    }
    CourseNavigation::ResolveLessonPosition(GetGroupList(list), state, list, group, lesson);
}

bool tFileTutor::NextLessonPosition(int& group, int& lesson)
{
    return CourseNavigation::NextLessonPosition(GetCurrentGroupList(), group, lesson);
}

bool tFileTutor::AdvanceUserLesson(tUserInfo* user)
{
    tCXCourseState* state = UserCourseState(user);
    if (!state || state->CurrentArea >= kTutorAreaCount)
        return false;
    return OnPlanPair(*this, *state, [state](const tTutorGroupList& list) {
        return CourseNavigation::AdvanceUserLesson(list, *state);
    });
}

bool tFileTutor::MoveUserLessonBack(tUserInfo* user, int target)
{
    tCXCourseState* state = UserCourseState(user);
    if (!state || state->CurrentArea >= kTutorAreaCount)
        return false;
    return OnPlanPair(*this, *state, [state, target](const tTutorGroupList& list) {
        return CourseNavigation::MoveUserLessonBack(list, *state, target);
    });
}

tTutorLesson* tFileTutor::GetCurrentLesson(tUserInfo* user, int area)
{
    tCXCourseState* state = UserCourseState(user);
    const int list = ListOfArea(area);
    if (!state || list < 0 || list >= kTutorAreaCount)
        return nullptr;
    // The list number is passed as the area as well, so a plan reads the state's position for area
    // 0, not for the area asked about.
    return CourseNavigation::GetCurrentLesson(GetGroupList(list), *state, list);
}

std::vector<std::pair<std::string, tTutorLesson*>> tFileTutor::ListLessonsOfExercise(int exercise) const
{
    std::vector<std::pair<std::string, tTutorLesson*>> list;
    const auto add = [&](const tTutorGroupList& groups) {
        for (int g = 0; g < groups.Count(); ++g) {
            const tLessonGroup& group = *groups.GetGroup(g);
            for (int l = 0; l < group.Count(); ++l) {
                tTutorLesson* lesson = group.GetLesson(l);
                // The number in the label is the lesson's place in its group, counted from 1 over
                // lessons of every type: index 2 shows as 03.
                if (lesson->GetExerciseType() == exercise)
                    list.emplace_back(SafeFormat("%s %2.2d: %s", {group.GetName(), l + 1, lesson->GetName()}), lesson);
            }
        }
    };
    add(GetGroupList(0));
    // Exercise 0 stops at list 0, which would otherwise be listed twice.
    if (exercise >= 1 && exercise < kTutorAreaCount)
        add(GetGroupList(exercise));
    return list;
}

// ---- songs, definitions, merging ----------------------------------------------------

void tFileTutor::ImportSongs(const std::vector<std::int64_t>& ids, const tCXSongDatabase& source, tCXSongList& songs)
{
    CourseMerge::ImportSongs(Parts(), ids, source, songs);
}

void tFileTutor::RemapCustomItems(tToneDataRemap& remap)
{
    CourseMerge::RemapCustomItems(Groups, OwnDefinitions.get(), remap);
}

void tFileTutor::MergeFrom(tFileTutor& other)
{
    if (!OwnDefinitions)
        OwnDefinitions = std::make_unique<tToneDataV6>();
    // Only the other header's number changes here; its lists are not regrouped.
    if (other.GetGrouping() != GetGrouping())
        other.Header.Grouping = GetGrouping();
    CourseMerge::MergeFrom(Parts(), other.Parts(), tTutorGroupLists::CurrentAreaNames());
}

// ---- file ---------------------------------------------------------------------------

bool tFileTutor::LoadFromFile(const std::string& fileName)
{
    Clear();
    const bool ok = TutorFile::LoadFromFile(fileName, Parts());
    Header.Grouping = Groups.Grouping;
    if (!ok) {
        const std::string name = Header.FileName;
        // A failed read may have filled some lists, so they are emptied again; the header's file
        // name is carried across.
        Clear();
        Header.FileName = name;
    }
    return ok;
}

bool tFileTutor::SaveToFile(const std::string& fileName, const tToneDataV6& definitions)
{
    Header.Grouping = Groups.Grouping;
    return TutorFile::SaveToFile(fileName, Parts(), definitions);
}

bool tFileTutor::LoadFromStream(tStream& stream)
{
    Clear();
    // Unlike LoadFromFile, a failure here leaves whatever was read so far in place.
    const bool ok = TutorFile::LoadFromStream(stream, Parts());
    Header.Grouping = Groups.Grouping;
    return ok;
}

bool tFileTutor::SaveToStream(tStream& stream, const tToneDataV6& definitions)
{
    Header.Grouping = Groups.Grouping;
    return TutorFile::SaveToStream(stream, Parts(), definitions);
}

bool tTutor::IsCurrentCourse() const { return this == &Tutor(); }

tTutor& Tutor()
{
    // Built on the first call, so it does not depend on the order in which other static objects
    // are set up.
    static tTutor tutor;
    return tutor;
}
