/*
 * Holds a course's lesson groups in one list per area and converts them between two layouts. With
 * grouping 2 the lessons form a plan in list 0; with grouping 1 they lie in the lists from 1 up,
 * by exercise type. Conversions move the lessons rather than copy them, and renumber the groups
 * afterwards. The same lists are written to and rebuilt from the header's group tables, and
 * searched for song references.
 */
#include "courses/coursegroups.h"

#include <algorithm>
#include <set>

#include "core/globaltexts.h"
#include "setups/exsetups.h"
#include "courses/songrefs.h"

namespace {

// The reference list of a lesson that takes its questions from songs; null otherwise.
tLessonSongRefList* SongRefsOf(const tTutorLesson& lesson)
{
    tDatabaseExSetup* setup = DataAxs::AsDatabaseExSetup(lesson.Setup.get());
    return setup && setup->QuestionSource == 0 ? &setup->SongRefs : nullptr;
}

// Walks all the lists, including list 0, so callers need not know which grouping is in force.
template <class F>
void ForEachLesson(const std::array<tTutorGroupList, kTutorAreaCount>& lists, F&& f)
{
    for (const tTutorGroupList& list : lists)
        for (int g = 0; g < list.Count(); ++g)
            for (int l = 0; l < list.GetGroup(g)->Count(); ++l)
                f(*list.GetGroup(g)->GetLesson(l));
}

}  // namespace

bool tTutorGroupLists::IsEmpty() const
{
    return std::all_of(Lists.begin(), Lists.end(), [](const tTutorGroupList& list) { return list.IsEmpty(); });
}

void tTutorGroupLists::Clear()
{
    for (tTutorGroupList& list : Lists)
        list.Clear();
}

void tTutorGroupLists::SetGrouping(std::uint8_t grouping, const tAreaNames& areaNames)
{
    // An unchanged grouping must not convert again; Regroup itself does not check for that.
    if (grouping == Grouping)
        return;
    Grouping = grouping;
    Regroup(areaNames);
}

void tTutorGroupLists::Regroup(const tAreaNames& areaNames)
{
    // Keeps area 0 for the plan alone; leaving the plan selects area 1.
    if (Grouping == 2)
        CurrentArea = 0;
    else if (CurrentArea == 0)
        CurrentArea = 1;
    if (IsEmpty()) {
        if (Grouping == 1) {
            Clear();
        } else if (Grouping == 2) {
            Clear();
            // An empty plan still gets one unnamed group, while empty area lists get none.
            Lists[0].Add(std::make_unique<tLessonGroup>("", 0, 0));
        }
        return;
    }
    if (Grouping == 1)
        ConvertToAreaGrouping(areaNames);
    else if (Grouping == 2)
        ConvertToLessonPlan(areaNames);
}

// Splits each plan group by exercise type. "Week 1" with lessons of areas 3, 5 and 3 becomes a
// "Week 1" in list 3 with two lessons and another in list 5 with one. Lessons keep their order.
void tTutorGroupLists::ConvertToAreaGrouping(const tAreaNames& areaNames)
{
    tTutorGroupList& plan = Lists[0];
    for (int g = 0; g < plan.Count(); ++g) {
        tLessonGroup& group = *plan.GetGroup(g);
        const std::string shown = group.GetName();
        std::vector<std::unique_ptr<tTutorLesson>> lessons = group.TakeLessons();
        // A set gives each area once, so no area gets two groups from the same plan group.
        std::set<int> areas;
        for (const auto& lesson : lessons)
            areas.insert(lesson->GetExerciseType());
        for (const int area : areas) {
            if (area < 1 || area >= kTutorAreaCount)
                continue;   // a lesson without an area has no list to go to
            auto copy = std::make_unique<tLessonGroup>(shown, group.Number, static_cast<std::uint8_t>(area));
            // A group shown under its area's name needs no name of its own; this undoes the naming
            // done by ConvertToLessonPlan.
            if (copy->GetName() == areaNames[static_cast<std::size_t>(area)])
                copy->Name.clear();
            // Lessons moved out for an earlier area leave null pointers behind, hence the test
            // before the call.
            for (auto& lesson : lessons)
                if (lesson && lesson->GetExerciseType() == area)
                    (void)copy->AddLesson(std::move(lesson));
            Lists[static_cast<std::size_t>(area)].Add(std::move(copy));
        }
    }
    plan.Clear();
    // The new groups still carry their plan numbers, which may have gaps within an area.
    for (int area = 1; area < kTutorAreaCount; ++area)
        GetGroupList(area).Renumber();
}

// Appends the areas' groups to the plan in area order. Groups with the same shown name are joined,
// so "Week 1" from areas 3 and 5 becomes one group again.
void tTutorGroupLists::ConvertToLessonPlan(const tAreaNames& areaNames)
{
    tTutorGroupList& plan = Lists[0];
    for (int area = 1; area < kTutorAreaCount; ++area) {
        tTutorGroupList& list = GetGroupList(area);
        // Counted before the groups are taken out of the list.
        const bool alone = list.Count() == 1;
        tTutorGroupList moving;
        moving.TakeGroupsFrom(list);
        for (int g = 0; g < moving.Count(); ++g) {
            tLessonGroup& group = *moving.GetGroup(g);
            group.SetArea(0);
            // A lone group takes the area's name, replacing any name it had.
            if (alone)
                group.Name = areaNames[static_cast<std::size_t>(area)];
            // Read after the area and name are set, so the comparison uses the name as the plan
            // shows it.
            const std::string shown = group.GetName();
            tLessonGroup* same = nullptr;
            for (int p = 0; p < plan.Count() && !same; ++p)
                if (plan.GetGroup(p)->GetName() == shown)
                    same = plan.GetGroup(p);
            if (same) {
                for (auto& lesson : group.TakeLessons())
                    (void)same->AddLesson(std::move(lesson));
            } else {
                auto keep = std::make_unique<tLessonGroup>(group.Name, group.Number, 0);
                for (auto& lesson : group.TakeLessons())
                    (void)keep->AddLesson(std::move(lesson));
                plan.Add(std::move(keep));
            }
        }
    }
    plan.Renumber();
}

void tTutorGroupLists::UpdateHeaderGroups(tTutorHeaderV6& header) const
{
    for (int area = 0; area < kTutorAreaCount; ++area) {
        tGroupHeaderList& table = header.Groups[static_cast<std::size_t>(area)];
        // Cleared for every area, so a list without groups leaves no old records in the header.
        table.clear();
        const tTutorGroupList& list = GetGroupList(area);
        for (int g = 0; g < list.Count(); ++g)
            table.push_back(list.GetGroup(g)->GetHeaderRecord());
    }
}

void tTutorGroupLists::BuildGroupsFromHeader(const tTutorHeaderV6& header)
{
    Clear();
    // A group is numbered by its place, whatever the file says: lessons find
    // their group by that place, and the writer stores the group's number.
    for (int area = 0; area < kTutorAreaCount; ++area) {
        // Starts again for each area: records numbered 3 and 7 in the file become groups 0 and 1.
        int index = 0;
        for (const tTutorGroupHeaderV6& record : header.Groups[static_cast<std::size_t>(area)])
            GetGroupList(area).Add(std::make_unique<tLessonGroup>(record.Name, index++, record.Area));
    }
    Grouping = header.Grouping;
    if (Grouping == 2)
        CurrentArea = 0;
}

// Adds to ids without clearing it first.
void tTutorGroupLists::CollectSongIDs(std::vector<std::int64_t>& ids) const
{
    ForEachLesson(Lists, [&](const tTutorLesson& lesson) {
        if (const tLessonSongRefList* refs = SongRefsOf(lesson))
            refs->CollectSongIDs(ids);
    });
}

// Counts lessons, not references: a song listed twice in one lesson adds 1.
int tTutorGroupLists::CountSongReferences(std::int64_t songId) const
{
    int count = 0;
    ForEachLesson(Lists, [&](const tTutorLesson& lesson) {
        if (const tLessonSongRefList* refs = SongRefsOf(lesson); refs && refs->FindByID(songId))
            ++count;
    });
    return count;
}

// Can be const because the references changed belong to the lessons' setups, not to the lists
// themselves.
void tTutorGroupLists::AttachSongs(const tCXSongList& songs)
{
    ForEachLesson(Lists, [&](const tTutorLesson& lesson) {
        if (tLessonSongRefList* refs = SongRefsOf(lesson))
            SongRefs::AttachSongs(*refs, songs);
    });
}

tTutorGroupLists::tAreaNames tTutorGroupLists::CurrentAreaNames()
{
    return GlobalTexts::Tables().ExerciseNames;
}
