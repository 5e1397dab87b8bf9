/*
 * Builds small course texts by hand and checks what the parser stores, what it trims and where it
 * stops, then checks the standard layout, upper-casing and line-splitting helpers. Text puts the
 * title and description in front of the areas that Area writes, and Parse splits the result into
 * lines and gathers the parser's verdict, stored text and error place in one value. The layout
 * tests skip the parser and fill the name tables directly.
 */
#include "courses/coursetext.h"

#include <gtest/gtest.h>

namespace {

// Well over the ten asterisks at a line's start that end a description, so the same row can frame
// the title and open the next section.
const std::string kStars(31, '*');

// group and lesson are both -1 when there is no broken numbering to point at, as with a text of
// fewer than three lines.
struct Parsed {
    bool ok;
    tCourseText text;
    std::int32_t group;
    std::int32_t lesson;
    std::uint8_t area;
};

Parsed Parse(const std::string& body)
{
    Parsed p{};
    // 99 lies above 14, the highest area read, so an area the parser never set is easy to tell
    // from a reported one.
    p.area = 99;
    p.ok = TutorAxsTextParser::ParseCourseText(CourseText::SplitLines(body), p.text, p.group, p.lesson, p.area);
    return p;
}

// A course text with a title, a two-line description and the given areas part.
std::string Text(const std::string& areas, const std::string& title = "[****] Basics")
{
    // The blanks after "second" and the empty line before the areas are there to be trimmed: the
    // description must come back ending in "second".
    return kStars + "\n" + title + "\n" + kStars + "\nFirst line\nsecond  \n\n" + areas;
}

std::string Area(int n, const std::string& groups)
{
    return kStars + "\n[*" + std::to_string(n) + "*] AREA\n" + kStars + "\n" + groups;
}

}  // namespace

TEST(CourseTextParser, Cases)
{
    struct Case {
        const char* name;
        std::string text;
        bool ok;
        std::int32_t group;
        std::int32_t lesson;
    };
    // Thirds has no text on purpose: it must still get an empty entry, so that LessonTexts keeps
    // the same indexes as LessonNames.
    const std::string oneGroup = "[<<<1>>>] Intervals\n[-1-] Seconds\nListen.\n\n[-2-] Thirds\n";
    // Lessons 1, 2, 2 fail at the third heading, where 3 was due, and report the zero-based places
    // group 0, lesson 2. A gap between groups reports no lesson, so lesson is -1. A group number
    // that can't be read is no failure: the text is still accepted.
    const Case cases[] = {
        {"a full text", Text(Area(2, oneGroup)), true, -1, -1},
        {"fewer than three lines", "[****] x\nb", false, -1, -1},
        {"no title line", "a\nb\nc\nd", false, -1, -1},
        {"groups 1, 3", Text(Area(2, "[<<<1>>>] A\n[-1-] x\n[<<<3>>>] C\n[-1-] y\n")), false, 2, -1},
        {"lessons 1, 2, 2", Text(Area(2, "[<<<1>>>] A\n[-1-] x\n[-2-] y\n[-2-] z\n")), false, 0, 2},
        {"unreadable group number abandons the group", Text(Area(2, "[<<<x>>>] A\n[-1-] x\n")), true, -1, -1},
        {"area above 14 ends the areas", Text(Area(15, oneGroup) + Area(2, oneGroup)), true, -1, -1},
    };
    for (const Case& c : cases) {
        const Parsed p = Parse(c.text);
        EXPECT_EQ(p.ok, c.ok) << c.name;
        EXPECT_EQ(p.group, c.group) << c.name;
        EXPECT_EQ(p.lesson, c.lesson) << c.name;
        // The area is compared just for numbering errors, the cases that name a group; both of
        // them sit in area 2.
        if (!c.ok && c.group >= 0) {
            EXPECT_EQ(p.area, 2) << c.name;
        }
    }

    const Parsed full = Parse(Text(Area(2, oneGroup)));
    EXPECT_EQ(full.text.Title, "Basics");
    EXPECT_EQ(full.text.Description, "First line\r\nsecond");
    ASSERT_EQ(full.text.GroupNames[2].size(), 1u);
    EXPECT_EQ(full.text.GroupNames[2][0], "Intervals");
    EXPECT_EQ(full.text.LessonNames[2][0], (std::vector<std::string>{"Seconds", "Thirds"}));
    EXPECT_EQ(full.text.LessonTexts[2][0], (std::vector<std::string>{"Listen.", ""}));
    // Area 15 ends the reading, so the valid area 2 behind it is not stored, although the text as
    // a whole is accepted.
    EXPECT_TRUE(Parse(Text(Area(15, oneGroup) + Area(2, oneGroup))).text.GroupNames[2].empty());
}

TEST(CourseTextParser, TitleAndDescriptionEdges)
{
    EXPECT_EQ(Parse(Text("", "[****]   Basics  ")).text.Title, "Basics");
    // The marker elsewhere in the line: the line from its seventh character.
    EXPECT_EQ(Parse(Text("", "Title [****] X")).text.Title, "[****] X");
    // Asterisks after other characters do not end the description; ten at the start do.
    const Parsed p = Parse(kStars + "\n[****] T\n" + kStars + "\nsee ********** here\n**********\nrest\n");
    EXPECT_EQ(p.text.Description, "see ********** here");
    // At most 255 code points from the seventh character (its blank counts), cut at a code point.
    std::string longTitle;
    for (int i = 0; i < 300; ++i)
        longTitle += "\xC3\xA9";   // é
    const Parsed cut = Parse(Text("", "[****] " + longTitle));
    // "[****]" takes six characters, so the seventh is the blank. 255 code points less that blank
    // leave 254 of the 300 letters, at two bytes each 508 bytes.
    EXPECT_EQ(cut.text.Title.size(), 254u * 2);
}

TEST(CourseTextParser, CustomNamesAndStrayLessonMarkers)
{
    const std::string custom = "[+3]\"Maj9\"\n[+9]\"ignored\"\n[+6]\"Bebop\"\n";
    // The stray line holds "[-" without being a heading. It closes lesson L, so "dropped" belongs
    // to no lesson, and the numbering goes on with lesson 2.
    const std::string body = kStars + "\n[****] T\n" + kStars + "\nD\n" + kStars + "\n" + custom
                             + Area(1, "[<<<1>>>] G\n[-1-] L\nline [- not a heading\ndropped\n[-2-] M\n");
    const Parsed p = Parse(body);
    ASSERT_TRUE(p.ok);
    // The entry keeps the whole line, marker and quotes included, at the index given by the
    // marker's number.
    EXPECT_EQ(p.text.CustomNames[3], "[+3]\"Maj9\"");
    EXPECT_EQ(p.text.CustomNames[6], "[+6]\"Bebop\"");
    ASSERT_EQ(p.text.LessonNames[1][0].size(), 2u);
    EXPECT_EQ(p.text.LessonTexts[1][0][0], "");   // ended by the line holding "[-"
    EXPECT_EQ(p.text.LessonNames[1][0][1], "M");
}

TEST(CourseText, StandardLayout)
{
    tCourseText text;
    text.GroupNames[4] = {"r1", "r2"};
    text.LessonNames[4] = {{"a"}, {"b"}};
    text.LessonTexts[4] = {{""}, {""}};
    text.GroupNames[13] = {"m1", "m2", "m3", "m4"};
    text.LessonNames[13] = {{"1"}, {"2"}, {"3"}, {"4"}};
    text.LessonTexts[13] = {{""}, {""}, {""}, {""}};
    // Area 4 is repeated in 5, 6 and 11, and area 13 in 9; area 14 takes just the first three
    // groups of 13, with its lesson lists cut to match.
    CourseText::ApplyStandardLayout(text);
    for (int area : {5, 6, 11})
        EXPECT_EQ(text.GroupNames[static_cast<std::size_t>(area)], text.GroupNames[4]) << area;
    EXPECT_EQ(text.GroupNames[9], text.GroupNames[13]);
    EXPECT_EQ(text.GroupNames[14], (std::vector<std::string>{"m1", "m2", "m3"}));
    EXPECT_EQ(text.LessonNames[14].size(), 3u);

    // Area 14 with three groups keeps them all; a text with area 5 is left alone.
    tCourseText short13;
    short13.GroupNames[13] = {"a", "b", "c"};
    CourseText::ApplyStandardLayout(short13);
    EXPECT_EQ(short13.GroupNames[14].size(), 3u);
    CourseText::ApplyStandardLayout(short13);   // area 5 is empty still: copies again, same result
    EXPECT_EQ(short13.GroupNames[14].size(), 3u);
    tCourseText has5;
    has5.GroupNames[5] = {"x"};
    has5.GroupNames[4] = {"y"};
    CourseText::ApplyStandardLayout(has5);
    // Area 4 has a group that would otherwise be copied to 6; the filled area 5 stops the whole
    // copy.
    EXPECT_EQ(has5.GroupNames[6].size(), 0u);
}

TEST(CourseText, LocaleUpperCase)
{
    EXPECT_EQ(CourseText::UpperCase("interval identification", "en_US"), "INTERVAL IDENTIFICATION");
    // The literal is in two pieces because a hex escape takes as many hex digits as follow, and
    // "e" is one. The result has three letters from two: a sharp s becomes SS.
    EXPECT_EQ(CourseText::UpperCase("\xC3\x9F" "e", "de_DE"), "SSE");                  // ß
    EXPECT_EQ(CourseText::UpperCase("aral\xC4\xB1k i", "tr_TR"), "ARALIK \xC4\xB0");   // ı i: I İ
    EXPECT_EQ(CourseText::UpperCase("i", "en_US"), "I");
}

TEST(CourseText, SplitLines)
{
    // A carriage return with its line feed is one break, and each of the two alone is one as well;
    // two line feeds in a row keep the empty line between them.
    EXPECT_EQ(CourseText::SplitLines("a\r\nb\rc\n\nd"), (std::vector<std::string>{"a", "b", "c", "", "d"}));
}
