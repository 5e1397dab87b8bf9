/*
 * Exports a small course as text to a clipboard held in memory, edits that text and imports it
 * again, checking what reaches the course and what is refused. The fixture supplies the course,
 * the clipboard and a dialog host whose queued answers stand for the user's reply. An import that
 * succeeds changes names and texts but keeps the group and lesson structure; a declined or
 * mismatching one returns false and leaves the course as it was. The last test also follows custom
 * names to the setup host.
 */
#include "courses/coursetextio.h"

#include <gtest/gtest.h>

#include "core/tests/fake_dialog_host.h"
#include "music/tonedata.h"
#include "platform/langtexts.h"

namespace {

// The text is a public field, so a test can read an export, change it and offer it to the next
// import without a real clipboard.
class FakeClipboard final : public ICourseClipboard {
public:
    std::string text;
    std::string GetText() override { return text; }
    void SetText(const std::string& t) override { text = t; }
};

// Records the order of the calls and ignores the tone data passed, so a test can check the
// sequence but not the values.
class RecordingSetupHost final : public ISetupToneDataHost {
public:
    std::vector<std::string> calls;
    void StoreCurrentPage() override { calls.push_back("store"); }
    void GetToneData(tToneDataV6&) override { calls.push_back("get"); }
    void SetToneData(const tToneDataV6&) override { calls.push_back("set"); }
};

tTutorGroupLists::tAreaNames Names()
{
    tTutorGroupLists::tAreaNames names;
    // The names are lower case, which makes the upper-casing of the export visible: "area 2" must
    // appear there as "AREA 2".
    for (int a = 0; a < kTutorAreaCount; ++a)
        names[static_cast<std::size_t>(a)] = "area " + std::to_string(a);
    return names;
}

void AddGroup(tTutorGroupLists& course, int area, const std::string& name, int lessons)
{
    // The number of groups before the insertion becomes the new group's number, so groups are
    // numbered from 0 in the order they are added.
    tLessonGroup& group = course.Lists[static_cast<std::size_t>(area)].Add(
        std::make_unique<tLessonGroup>(name, course.Lists[static_cast<std::size_t>(area)].Count(),
                                       static_cast<std::uint8_t>(area)));
    for (int l = 0; l < lessons; ++l) {
        auto lesson = std::make_unique<tTutorLesson>(area, group.Number);
        lesson->Name = name + " lesson " + std::to_string(l + 1);
        // The line feed inside the text comes back from an import as a carriage return and line
        // feed, which the round trip test expects.
        lesson->IntroText = "Text of " + lesson->Name + "\nsecond line";
        (void)group.AddLesson(std::move(lesson));
    }
}

struct Fixture {
    Fixture()
    {
        scope = std::make_unique<DialogHelpers::ScopedDialogHost>(host);
        header.Title = "Basics";
        header.Description = "About\nthe course";
        groups.Grouping = 1;
        AddGroup(groups, 2, "Seconds", 2);
        // A group without a name must be exported with its empty name and still be empty after the
        // import, not filled with a substitute.
        AddGroup(groups, 2, "", 1);
        AddGroup(groups, 4, "Claps", 1);
    }
    FakeDialogHost host;
    // Declared after host, so it is destroyed before it: members go in reverse order, and the
    // scope refers to the host.
    std::unique_ptr<DialogHelpers::ScopedDialogHost> scope;
    const LangTexts::ScopedLangTexts texts;
    tTutorHeaderV6 header;
    tTutorGroupLists groups;
    tToneDataV6 definitions;
    FakeClipboard clipboard;
};

}  // namespace

TEST(CourseTextIO, ExportImportRoundTrip)
{
    Fixture f;
    CourseTextIO::ExportCourseText(f.header, f.groups, f.definitions, Names(), "en_US", f.clipboard);
    EXPECT_NE(f.clipboard.text.find("[*2*] AREA 2\n"), std::string::npos);
    EXPECT_NE(f.clipboard.text.find("[<<<2>>>] \n"), std::string::npos);   // the stored (empty) name

    // Edited names come back; the structure stays.
    std::string edited = f.clipboard.text;
    // The first match is the lesson's heading, since its text comes after it; the text keeps the
    // old wording. The 16 characters replaced are the whole of "Seconds lesson 1".
    edited.replace(edited.find("Seconds lesson 1"), 16, "Sekunden 1");
    f.clipboard.text = edited;
    // The import asks before it writes, so the answer has to be queued before the call.
    f.host.answers.push_back(DialogHelpers::idYes);
    ASSERT_TRUE(CourseTextIO::ImportCourseText(f.header, f.groups, false, Names(), f.clipboard, nullptr, nullptr));
    EXPECT_EQ(f.header.Title, "Basics");
    EXPECT_EQ(f.header.Description, "About\r\nthe course");
    const tLessonGroup& seconds = *f.groups.Lists[2].GetGroup(0);
    EXPECT_EQ(seconds.Name, "Seconds");
    EXPECT_EQ(seconds.GetLesson(0)->Name, "Sekunden 1");
    EXPECT_EQ(seconds.GetLesson(1)->IntroText, "Text of Seconds lesson 2\r\nsecond line");
    EXPECT_EQ(f.groups.Lists[2].GetGroup(1)->Name, "");
    EXPECT_EQ(f.groups.Lists[2].Count(), 2);
}

TEST(CourseTextIO, RefusalsLeaveTheCourse)
{
    Fixture f;
    // Short patterns of the test's own make the messages predictable: the first takes an area
    // name, the second a lesson number and a group name.
    SetLangText(6163, "differs: %s");
    SetLangText(6165, "lesson %d in %s");
    CourseTextIO::ExportCourseText(f.header, f.groups, f.definitions, Names(), "en_US", f.clipboard);
    const std::string good = f.clipboard.text;

    // Declined: nothing changes.
    f.clipboard.text = good;
    f.clipboard.text.replace(f.clipboard.text.find("Basics"), 6, "Other!");
    f.host.answers.push_back(DialogHelpers::idNo);
    EXPECT_FALSE(CourseTextIO::ImportCourseText(f.header, f.groups, false, Names(), f.clipboard, nullptr, nullptr));
    EXPECT_EQ(f.header.Title, "Basics");

    // One group too many in area 2: only area 2 is listed.
    f.host.boxes.clear();
    std::string extra = good;
    // The new group takes number 2, so the old, unnamed group 2 has to become 3. Without that step
    // the numbering would be broken and the refusal would not be about the number of groups.
    extra.insert(extra.find("[<<<2>>>]"), "[<<<2>>>] New\n[-1-] x\n");
    const std::size_t second = extra.find("[<<<2>>>] \n");
    // Ten characters cover the marker and the blank after it; the line feed, used just to tell
    // this heading from the new one, stays.
    extra.replace(second, 10, "[<<<3>>>] ");
    f.clipboard.text = extra;
    EXPECT_FALSE(CourseTextIO::ImportCourseText(f.header, f.groups, false, Names(), f.clipboard, nullptr, nullptr));
    ASSERT_EQ(f.host.boxes.size(), 1u);
    EXPECT_EQ(f.host.boxes[0].message, "differs: area 2");

    // Lessons 1, 2, 2: the expected number and the course's group name.
    f.host.boxes.clear();
    std::string twice = good;
    // The second heading now reads 1 where 2 is due, hence "lesson 2" in the message. Five
    // characters are replaced, so the lesson's name stays.
    twice.replace(twice.find("[-2-] Seconds lesson 2"), 5, "[-1-]");
    f.clipboard.text = twice;
    EXPECT_FALSE(CourseTextIO::ImportCourseText(f.header, f.groups, false, Names(), f.clipboard, nullptr, nullptr));
    ASSERT_EQ(f.host.boxes.size(), 1u);
    EXPECT_EQ(f.host.boxes[0].message, "lesson 2 in Seconds");
    EXPECT_EQ(f.groups.Lists[2].GetGroup(0)->GetLesson(0)->Name, "Seconds lesson 1");
}

TEST(CourseTextIO, StandardCourseLayoutAndCustomNames)
{
    Fixture f;
    // A standard course whose rhythm areas repeat area 4 and whose melody areas repeat 13.
    tTutorGroupLists standard;
    // The group counts must equal those the text gets once its layout is filled in: one group in
    // 4, 5, 6 and 11, four in 13 and 9, three in 14.
    standard.Grouping = 1;
    for (int area : {4, 5, 6, 11})
        AddGroup(standard, area, "R", 1);
    for (int area : {13, 9})
        for (int g = 0; g < 4; ++g)
            AddGroup(standard, area, "M" + std::to_string(g), 1);
    for (int g = 0; g < 3; ++g)
        AddGroup(standard, 14, "M" + std::to_string(g), 1);
    // The text names just areas 4 and 13. The names checked below in 11, 9 and 14 can therefore
    // come from the standard layout alone.
    f.clipboard.text = std::string(31, '*') + "\n[****] S\n" + std::string(31, '*') + "\nD\n"
                       + std::string(31, '*') + "\n[+3+] \"Maj9\"\n"
                       + std::string(31, '*') + "\n[*4*] X\n" + std::string(31, '*') + "\n[<<<1>>>] Rhythm\n[-1-] r\n"
                       + std::string(31, '*') + "\n[*13*] Y\n" + std::string(31, '*')
                       + "\n[<<<1>>>] a\n[-1-] 1\n[<<<2>>>] b\n[-1-] 2\n[<<<3>>>] c\n[-1-] 3\n[<<<4>>>] d\n[-1-] 4\n";
    f.host.answers.push_back(DialogHelpers::idYes);
    RecordingSetupHost setup;
    tToneDataV6 toneData;
    ASSERT_TRUE(CourseTextIO::ImportCourseText(f.header, standard, true, Names(), f.clipboard, &setup, &toneData));
    EXPECT_EQ(standard.Lists[11].GetGroup(0)->Name, "Rhythm");
    EXPECT_EQ(standard.Lists[9].GetGroup(3)->Name, "d");
    EXPECT_EQ(standard.Lists[14].GetGroup(2)->Name, "c");
    // The current page is stored before the tone data is read, and the data is set last, after the
    // custom name has come in.
    EXPECT_EQ(setup.calls, (std::vector<std::string>{"store", "get", "set"}));
}
