#pragma once

// A course in memory with the parts a course file holds.

#include <memory>

#include "courses/tutorfile.h"
#include "music/tonedata.h"

struct Course {
    tTutorHeaderV6 header;
    tTutorGroupLists groups;
    std::unique_ptr<tToneDataV6> definitions;
    std::unique_ptr<tStreamSongDatabase> songs;
    tTutorFileParts Parts() { return {header, groups, definitions, songs, false}; }
};
