#pragma once

// The course text: every word of a course as plain lines with markers, which
// translators copy out, edit and paste back. This file holds the parser, the
// parsed form and the changes the import makes to it before comparing it with
// a course. Main thread.
//
//   [****] title             title line (the title from its seventh character)
//   **********...            separator
//   [+k...                   custom names of definition kind k (0..6)
//   [*n*] AREA NAME          heading of exercise area n (0..14)
//   [<<<g>>>] group name     group g of the area, from 1
//   [-l-] lesson name        lesson l of the group, from 1; its text follows

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

constexpr int kCourseTextAreas = 15;
constexpr int kCourseTextKinds = 7;

struct tCourseText {
    using tNames = std::vector<std::string>;
    std::string Title;
    std::string Description;
    std::array<std::string, kCourseTextKinds> CustomNames;   // by definition kind
    std::array<tNames, kCourseTextAreas> GroupNames;            // [area][group]
    std::array<std::vector<tNames>, kCourseTextAreas> LessonNames;   // [area][group][lesson]
    std::array<std::vector<tNames>, kCourseTextAreas> LessonTexts;
};

namespace TutorAxsTextParser {

inline constexpr std::string_view kTitleMarker = "[****]";
inline constexpr std::string_view kSeparator = "**********";

bool IsSeparatorLine(std::string_view line);
bool IsGroupLine(std::string_view line);
bool IsLessonLine(std::string_view line);

// Parses lines into text. False when the lines are no course text (both
// error numbers -1), when a group number is out of sequence (errorGroup the
// number found minus 1) or a lesson number is (errorLesson the lessons read
// of group errorGroup); errorArea is the area being read. Custom-name digits
// 7 to 9 are ignored; an area number above 14 ends the areas like an
// unreadable one. Lengths of names count code points.
bool ParseCourseText(const std::vector<std::string>& lines, tCourseText& text, std::int32_t& errorGroup,
                     std::int32_t& errorLesson, std::uint8_t& errorArea);

}  // namespace TutorAxsTextParser

namespace CourseText {

// Splits a clipboard text into lines at LF, CR LF or CR.
std::vector<std::string> SplitLines(std::string_view text);
// Upper case by the rules of a locale ("tr_TR", "de", "" for the root rules).
std::string UpperCase(std::string_view text, const std::string& locale);

// The target area's groups become copies of the source area's.
void CopyArea(tCourseText& text, int from, int to);
// Removes group index of the area; the later ones move up. Nothing when the
// area has no such group.
void DeleteGroup(tCourseText& text, int area, int index);
// The standard course's layout, for a text without a group in area 5: area
// 4's groups copied to 5, 6 and 11, area 13's to 9 and 14, then area 14's
// fourth group removed when it has one.
void ApplyStandardLayout(tCourseText& text);

}  // namespace CourseText
