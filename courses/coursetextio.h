#pragma once

// Copying a course's texts out as a course text and pasting edited texts
// back. The clipboard and the exercise setup window are reached through
// small interfaces (a Qt clipboard adapter lives in courses/ui). Main thread.

#include <string>
#include <vector>

#include "courses/coursegroups.h"
#include "courses/coursetext.h"

class tToneDataV6;

class ICourseClipboard {
public:
    virtual ~ICourseClipboard() = default;
    virtual std::string GetText() = 0;
    virtual void SetText(const std::string& text) = 0;
};

// The parts of the exercise setup window the import uses.
class ISetupToneDataHost {
public:
    virtual ~ISetupToneDataHost() = default;
    // Keeps the open page's edits before the definitions are read.
    virtual void StoreCurrentPage() = 0;
    virtual void GetToneData(tToneDataV6& target) = 0;
    virtual void SetToneData(const tToneDataV6& source) = 0;
};

namespace CourseTextIO {

// The course text, one entry per line (area headings upper-cased for locale).
std::vector<std::string> ExportLines(const tTutorHeaderV6& header, const tTutorGroupLists& groups,
                                     const tToneDataV6& activeDefinitions,
                                     const tTutorGroupLists::tAreaNames& areaNames, const std::string& locale);
void ExportCourseText(const tTutorHeaderV6& header, const tTutorGroupLists& groups,
                      const tToneDataV6& activeDefinitions, const tTutorGroupLists::tAreaNames& areaNames,
                      const std::string& locale, ICourseClipboard& clipboard);
// Parses the clipboard, checks it group by group against the course, asks,
// and replaces the texts (never the structure). False, with the course
// unchanged, for a text that does not fit or a declined question.
bool ImportCourseText(tTutorHeaderV6& header, tTutorGroupLists& groups, bool isStandardCourse,
                      const tTutorGroupLists::tAreaNames& areaNames, ICourseClipboard& clipboard,
                      ISetupToneDataHost* setupWindow, tToneDataV6* toneData);

}  // namespace CourseTextIO
