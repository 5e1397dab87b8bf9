#pragma once

// A course with everything it holds: header, the fifteen group lists, its
// own definitions and its song database; the moves of a user's position
// along it; merging; reading and writing its file. The program's current
// course is Tutor(). Main thread.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "courses/coursegroups.h"
#include "courses/streamsongdb.h"
#include "courses/tutorfile.h"

class tCXCourseState;
class tCXSongDatabase;
class tCXSongList;
class tToneDataRemap;
class tToneDataV6;
class tUserInfo;

class tFileTutor {
public:
    tFileTutor();
    virtual ~tFileTutor();
    tFileTutor(const tFileTutor&) = delete;
    tFileTutor& operator=(const tFileTutor&) = delete;

    // The parts as the file functions take them.
    tTutorFileParts Parts();

    // Empties the lists and the header and drops the song database; the own
    // definitions stay.
    void Clear();
    std::uint8_t GetGrouping() const { return Header.Grouping; }
    // Regroups the lessons when the grouping changes (1 by area, 2 plan).
    void SetGrouping(std::uint8_t grouping);
    // The area in use with grouping 1 (else 0); returns the grouping.
    std::uint8_t SetCurrentArea(int area);
    std::uint8_t GetCurrentArea() const { return Groups.CurrentArea; }
    tTutorGroupList& GetCurrentGroupList() { return Groups.GetCurrentGroupList(); }
    // List 0..14; the lists of areas outside are never asked for.
    tTutorGroupList& GetGroupList(int area) { return Groups.GetGroupList(area); }
    const tTutorGroupList& GetGroupList(int area) const { return Groups.GetGroupList(area); }
    // The list an area's lessons live in: 0 for a lesson plan.
    int ListOfArea(int area) const { return GetGrouping() == 2 ? 0 : area; }
    const std::string& GetFileName() const { return Header.FileName; }
    void SetFileName(const std::string& name) { Header.FileName = name; }
    bool IsEmpty() const { return Groups.IsEmpty(); }
    // Grouping 1: whether the area's list holds a lesson.
    bool AreaHasLessons(int area) const;
    bool HasOwnDefinitions() const { return OwnDefinitions != nullptr; }
    // Into the list of its area (list 0 for a plan) and the group its group
    // number names; otherwise it stays with the caller. True when added.
    bool AddLesson(std::unique_ptr<tTutorLesson>& lesson);
    // Header and lists: areas 1..14 with one empty group each, or none.
    void ResetAreaGroups(bool oneGroupEach);

    // The user's position (the current state of the user's mode); an area
    // without lessons gives group -1, lesson 0. A null user or one without
    // states has no position.
    void ResolveLessonPosition(tCXCourseState& state, int area, int& group, int& lesson) const;
    bool NextLessonPosition(int& group, int& lesson);
    bool AdvanceUserLesson(tUserInfo* user);
    bool MoveUserLessonBack(tUserInfo* user, int target);
    // The lesson at the user's position for the area; null when there is none.
    tTutorLesson* GetCurrentLesson(tUserInfo* user, int area);
    // ("group nn: lesson", lesson) for the exercise's lessons of list 0 and
    // the exercise's own list.
    std::vector<std::pair<std::string, tTutorLesson*>> ListLessonsOfExercise(int exercise) const;

    void CollectSongIDs(std::vector<std::int64_t>& ids) const { Groups.CollectSongIDs(ids); }
    int CountSongReferences(std::int64_t songId) const { return Groups.CountSongReferences(songId); }
    // The songs of ids in source brought into the course's own database.
    virtual void ImportSongs(const std::vector<std::int64_t>& ids, const tCXSongDatabase& source, tCXSongList& songs);
    void AttachSongs(const tCXSongList& songs) { Groups.AttachSongs(songs); }
    void RemapCustomItems(tToneDataRemap& remap);
    // Moves every group of other here (other ends without groups); own
    // definitions are made when missing.
    void MergeFrom(tFileTutor& other);

    bool LoadFromFile(const std::string& fileName);
    bool SaveToFile(const std::string& fileName, const tToneDataV6& definitions);
    bool LoadFromStream(tStream& stream);
    bool SaveToStream(tStream& stream, const tToneDataV6& definitions);

    tTutorHeaderV6 Header;
    tTutorGroupLists Groups;
    std::unique_ptr<tToneDataV6> OwnDefinitions;     // kept only when a lesson selects a custom item
    std::unique_ptr<tStreamSongDatabase> SongDatabase;

protected:
    // The program's current course names its song file without a unique part.
    virtual bool IsCurrentCourse() const { return false; }
};

// The class of the program's current course and of the edited course.
class tTutor : public tFileTutor {
protected:
    bool IsCurrentCourse() const override;
};

// The program's one current course.
tTutor& Tutor();

// The current course state of the user's mode, or null.
tCXCourseState* UserCourseState(tUserInfo* user);
