/*
 * Brings the lessons and songs of one course into another. The merge first gives both courses the
 * same grouping, then renumbers the incoming custom items, then rebinds song references, and moves
 * the groups last. That order keeps the rewriting on the incoming lessons, since after the move
 * they share lists with the receiving course's own.
 */
#include "courses/coursemerge.h"

#include "setups/exsetups.h"
#include "courses/song.h"
#include "courses/songdb.h"
#include "music/tonedata.h"

void CourseMerge::ImportSongs(const tTutorFileParts& course, const std::vector<std::int64_t>& ids,
                              const tCXSongDatabase& source, tCXSongList& songs)
{
    // course is const, but its members refer to the caller's objects, so a database made here
    // stays with the caller.
    if (!course.Songs) {
        course.Songs = std::make_unique<tStreamSongDatabase>(!course.IsCurrentCourse);
        course.Songs->SetReadOnly(false);
        (void)course.Songs->Open(false);
    } else if (!course.Songs->IsOpen()) {
        (void)course.Songs->Open(true);
    }
    songs.Clear();
    for (const std::int64_t id : ids)
        if (const tCXSong* song = source.FindSongByID(id))
            if (tCXSong* imported = course.Songs->ImportSong(*song))
                songs.AddRef(*imported);
}

void CourseMerge::RemapCustomItems(tTutorGroupLists& groups, const tToneDataV6* definitions, tToneDataRemap& remap)
{
    if (!definitions)
        return;
    for (tTutorGroupList& list : groups.Lists)
        for (int g = 0; g < list.Count(); ++g)
            for (int l = 0; l < list.GetGroup(g)->Count(); ++l) {
                tTutorLesson& lesson = *list.GetGroup(g)->GetLesson(l);
                tChordExSetupV6* chord = DataAxs::AsChordExSetup(lesson.Setup.get());
                const tToneDefinitionList* used = definitions->GetListForExercise(lesson.GetExerciseType());
                // The renumbering is looked up per definition kind; lessons without a chord setup
                // or a customizable list keep their selection.
                if (chord && used && used->IsCustomizable())
                    chord->RemapSelectedItems(remap.GetRemap(used->Kind()));
            }
}

void CourseMerge::MergeFrom(const tTutorFileParts& course, const tTutorFileParts& other,
                            const tTutorGroupLists::tAreaNames& areaNames)
{
    if (other.Groups.Grouping != course.Groups.Grouping)
        other.Groups.SetGrouping(course.Groups.Grouping, areaNames);
    if (other.Definitions) {
        if (!course.Definitions)
            course.Definitions = std::make_unique<tToneDataV6>();
        tToneDataRemap remap;
        // Runs before RemapCustomItems, which reads the renumbering that this call leaves in
        // remap.
        course.Definitions->MergeCustomFrom(*other.Definitions, remap);
        RemapCustomItems(other.Groups, other.Definitions.get(), remap);
    }
    std::vector<std::int64_t> ids;
    other.Groups.CollectSongIDs(ids);
    if (!ids.empty() && other.Songs) {
        tCXSongList songs;   // refers to the course's songs, owns none
        ImportSongs(course, ids, *other.Songs, songs);
        other.Groups.AttachSongs(songs);
    }
    for (int area = 0; area < kTutorAreaCount; ++area)
        course.Groups.GetGroupList(area).TakeGroupsFrom(other.Groups.GetGroupList(area));
}
