#pragma once

// The fifteen group lists of a course with its grouping: regrouping between
// exercise areas and a lesson plan, the header's group summary, and the song
// references of the lessons. Lesson objects move; they are never copied.
// Main thread.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "courses/lessongroups.h"

class tCXSongList;

class tTutorGroupLists {
public:
    using tAreaNames = std::array<std::string, kTutorAreaCount>;

    tTutorGroupList& GetGroupList(int area) { return Lists[static_cast<std::size_t>(area)]; }
    const tTutorGroupList& GetGroupList(int area) const { return Lists[static_cast<std::size_t>(area)]; }
    // List 0 for a lesson plan, else the current area's.
    tTutorGroupList& GetCurrentGroupList() { return GetGroupList(Grouping == 2 ? 0 : CurrentArea); }
    bool IsEmpty() const;
    void Clear();

    // Regroups when the grouping changes (area names: the exercise areas'
    // display texts, 0 the mixed area).
    void SetGrouping(std::uint8_t grouping, const tAreaNames& areaNames);
    void Regroup(const tAreaNames& areaNames);
    // Each plan group becomes one group per area of its lessons.
    void ConvertToAreaGrouping(const tAreaNames& areaNames);
    // Area groups become plan groups; groups of one name merge.
    void ConvertToLessonPlan(const tAreaNames& areaNames);

    // The header's tables: one record per group.
    void UpdateHeaderGroups(tTutorHeaderV6& header) const;
    // Every list emptied and refilled with empty groups from the header.
    void BuildGroupsFromHeader(const tTutorHeaderV6& header);

    // Song IDs of the lessons that take songs, each once, in order.
    void CollectSongIDs(std::vector<std::int64_t>& ids) const;
    // Lessons that take songs with a reference to the song.
    int CountSongReferences(std::int64_t songId) const;
    // Every reference points at the list's song with its ID, or none.
    void AttachSongs(const tCXSongList& songs);

    // The exercise areas' display texts from the language tables.
    static tAreaNames CurrentAreaNames();

    std::array<tTutorGroupList, kTutorAreaCount> Lists;
    std::uint8_t Grouping = 0;      // 0 unset, 1 by area, 2 lesson plan
    std::uint8_t CurrentArea = 0;   // the area whose list is used with grouping 1
};
