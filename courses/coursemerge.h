#pragma once

// Songs carried into a course and courses merged into one another: the
// merged course's custom items renumbered into this course's definitions,
// its songs copied into this course's song database, its groups moved over.
// Main thread.

#include <cstdint>
#include <vector>

#include "courses/tutorfile.h"

class tCXSongDatabase;
class tCXSongList;
class tToneDataRemap;

namespace CourseMerge {

// The songs of ids in source, brought into the course's own database (made
// and opened when missing, opened when closed); songs lists the course's
// song objects, in the order of ids.
void ImportSongs(const tTutorFileParts& course, const std::vector<std::int64_t>& ids, const tCXSongDatabase& source,
                 tCXSongList& songs);
// Renumbers the custom items the chord lessons select, for the definition
// kinds whose lists in definitions are customizable.
void RemapCustomItems(tTutorGroupLists& groups, const tToneDataV6* definitions, tToneDataRemap& remap);
// Moves every group of other into course (other ends without groups); the
// moved lessons select course's definitions and refer to course's songs.
void MergeFrom(const tTutorFileParts& course, const tTutorFileParts& other,
               const tTutorGroupLists::tAreaNames& areaNames);

}  // namespace CourseMerge
