#pragma once

// The ".tut" course file in its chunk form: "CC61" (or "CXTF") around one
// CXTH header, one CXTD of custom definitions, at most one CXMD song
// database and one CXTL per lesson. Every chunk body is read inside its own
// bounds; song references are resolved once the whole file is read. Main thread.

#include <cstdint>
#include <memory>

#include "courses/coursegroups.h"
#include "courses/streamsongdb.h"

class tStream;
class tToneDataV6;

// What a course file holds.
struct tTutorFileParts {
    tTutorHeaderV6& Header;
    tTutorGroupLists& Groups;
    std::unique_ptr<tToneDataV6>& Definitions;       // kept only when a lesson selects a custom item
    std::unique_ptr<tStreamSongDatabase>& Songs;     // the course's own song database, or none
    bool IsCurrentCourse;                            // names the database file "CXTsongdatabase.db"
};

namespace TutorFile {

// One CXTL chunk; returns its bytes with the chunk header.
int WriteLessonChunk(tStream& stream, const tTutorLesson& lesson);
// A CXTL body: the lesson, or null for an area above 14 or a short field.
std::unique_ptr<tTutorLesson> ReadLessonBody(tStream& body, bool& areaAbove14);

// Prunes the song database to the songs the lessons use (none: the database
// goes), renews course ID and creation time, and writes the file. More than
// 65,535 group records refuse the save (false, nothing written).
bool SaveToStream(tStream& stream, const tTutorFileParts& course, const tToneDataV6& definitions);
// Reads into the parts (which the caller has cleared). False for a damaged
// chunk, a short field or a header that does not match the lessons.
bool LoadFromStream(tStream& stream, const tTutorFileParts& course);

// Writes the file (path macros expanded) as a whole-file rewrite under its
// lock; any failure shows text 6158, keeps the old file and gives false. On
// success the header's file name is the macro form.
bool SaveToFile(const std::string& fileName, const tTutorFileParts& course, const tToneDataV6& definitions);
// Reads the whole file; false when it cannot be read or is no course. On
// success the header's file name is the macro form.
bool LoadFromFile(const std::string& fileName, const tTutorFileParts& course);

}  // namespace TutorFile
