/*
 * Tests the logic behind the course dialogs without a window: copy destinations, cutting text,
 * placeholder texts and the header fields. The last test carries headers through Load and Store,
 * so it also covers how the fields use the placeholder texts.
 */
#include "courses/coursedialogs.h"

#include <gtest/gtest.h>

#include "courses/tutorheader.h"
#include "platform/langtexts.h"

TEST(CourseDialogs, CopyDestinationsShareTheSourcesPage)
{
    struct Case {
        int source;
        std::vector<int> destinations;
    };
    // The sources 4, 9 and 1 stand for three groups that together hold 1 to 14, and a source is
    // missing from its own answer: 11 gives 4, 5 and 6. The values 0 and 15 lie outside and give
    // nothing.
    const Case cases[] = {
        {4, {5, 6, 11}}, {9, {13, 14}}, {11, {4, 5, 6}}, {1, {2, 3, 7, 8, 10, 12}}, {0, {}}, {15, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CourseDialogs::CopyDestinations(c.source), c.destinations) << c.source;
}

TEST(CourseDialogs, CuttingNeverSplitsACodePoint)
{
    EXPECT_EQ(CourseDialogs::CutToChars("abc", 5), "abc");
    EXPECT_EQ(CourseDialogs::CutToChars("abc", 2), "ab");
    // The limit counts characters, not bytes: each of these takes two bytes, so a limit of 2 keeps
    // four bytes of six.
    EXPECT_EQ(CourseDialogs::CutToChars("\xC3\xBC\xC3\xBC\xC3\xBC", 2), "\xC3\xBC\xC3\xBC");
    EXPECT_EQ(CourseDialogs::CutToChars("a\xE2\x82\xAC", 1), "a");
    EXPECT_EQ(CourseDialogs::CutToChars("", 0), "");
}

TEST(CourseDialogs, PlaceholdersShowGreyAndAreNeverStored)
{
    tPlaceholderText field;
    field.Load("", "Title of the course");
    EXPECT_TRUE(field.Grey());
    EXPECT_EQ(field.Shown(), "Title of the course");
    EXPECT_EQ(field.Stored(), "");
    field.Enter();
    EXPECT_FALSE(field.Grey());
    EXPECT_EQ(field.Shown(), "");
    field.Leave();
    EXPECT_TRUE(field.Grey());
    field.Enter();
    field.Edit("Mine");
    field.Leave();
    EXPECT_FALSE(field.Grey());
    EXPECT_EQ(field.Stored(), "Mine");
}

TEST(CourseDialogs, CourseHeaderFieldsLoadAndStore)
{
    const LangTexts::ScopedLangTexts texts;
    SetLangText(6146, "Title of the course");
    SetLangText(6147, "What the course teaches");
    struct Case {
        const char* title;
        const char* fileName;
        const char* description;
        std::uint8_t grouping;
        const char* shownTitle;
        bool titleGrey, descriptionGrey, okEnabled, byArea;
    };
    // In the first case the title comes from the file name up to its first dot and counts as a
    // real title: it is not grey and OK is enabled. Grouping 2 clears ByArea; 0 and 1 set it, and
    // 0 is stored back as 1.
    const Case cases[] = {
        {"", "/x/Scales.basic.tut", "", 2, "Scales", false, true, true, false},
        {"", "", "About", 1, "Title of the course", true, false, false, true},
        {"Ear", "", "", 0, "Ear", false, true, true, true},
    };
    for (const Case& c : cases) {
        tTutorHeaderV6 header;
        header.Title = c.title;
        header.FileName = c.fileName;
        header.Description = c.description;
        header.Author = std::string(60, 'a');
        header.Grouping = c.grouping;
        tCourseHeaderFields fields;
        fields.Load(header);
        EXPECT_EQ(fields.Title.Shown(), c.shownTitle) << c.shownTitle;
        EXPECT_EQ(fields.Title.Grey(), c.titleGrey) << c.shownTitle;
        EXPECT_EQ(fields.Description.Grey(), c.descriptionGrey) << c.shownTitle;
        EXPECT_EQ(fields.OkEnabled(), c.okEnabled) << c.shownTitle;
        EXPECT_EQ(fields.ByArea, c.byArea) << c.shownTitle;
        EXPECT_EQ(fields.Author.size(), tCourseHeaderFields::kAuthorChars);
        tTutorHeaderV6 stored;
        fields.Store(stored);
        EXPECT_EQ(stored.Title, c.titleGrey ? "" : c.shownTitle) << "a placeholder is never stored";
        EXPECT_EQ(stored.Description, c.description);
        EXPECT_EQ(stored.Grouping, c.byArea ? 1 : 2);
    }
    tCourseHeaderFields typed;
    // A default header leaves OK disabled until a title is typed; leaving the field is not needed
    // for that.
    typed.Load(tTutorHeaderV6{});
    EXPECT_FALSE(typed.OkEnabled());
    typed.Title.Enter();
    typed.Title.Edit("N");
    EXPECT_TRUE(typed.OkEnabled());
}
