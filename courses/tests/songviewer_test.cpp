/*
 * Checks the rules behind the song viewer's bar range without opening a window. Show turns the
 * stored bars, which count from 0, into From and To, which count from 1; the exit and click
 * methods change them, and CloseQuery writes them back to a reference. Show has to come first,
 * since it also supplies the number of bars that limits the input.
 */
#include "courses/songviewer.h"

#include <gtest/gtest.h>

TEST(SongViewerRules, ShowAndClose)
{
    struct Case {
        const char* what;
        int first, last, bars;
        int from, to;
        bool custom;
    };
    const Case cases[] = {
        {"whole song", -1, -1, 12, 1, 12, false},
        {"a range", 2, 4, 12, 3, 5, true},
        {"first bar only", 0, 0, 5, 1, 1, true},
    };
    for (const Case& c : cases) {
        tSongViewerRules rules;
        // Bars 2 and 4 become 3 and 5; bars -1 and -1 become 1 to 12 with Custom off.
        rules.Show(tLessonSongReference(1, 1, 0, c.first, c.last), c.bars);
        EXPECT_EQ(rules.From, c.from) << c.what;
        EXPECT_EQ(rules.To, c.to) << c.what;
        EXPECT_EQ(rules.Custom, c.custom) << c.what;
        tLessonSongReference ref(1, 1, 0, c.first, c.last);
        rules.CloseQuery(1, true, ref);   // OK untouched keeps the reference
        EXPECT_EQ(ref.FirstBar, c.first) << c.what;
        EXPECT_EQ(ref.LastBar, c.last) << c.what;
    }
}

TEST(SongViewerRules, Exits)
{
    struct Case {
        const char* what;
        bool fromBox;
        const char* text;
        int from, to;
        bool custom;
    };
    // Start: from 2, to 5 over 10 bars, whole song checked.
    const Case cases[] = {
        {"0 into the first box gives 1", true, "0", 1, 5, true},
        {"8 into the first box moves the last", true, "8", 8, 8, true},
        {"past the end stops at the last bar", true, "30", 10, 10, true},
        {"3 into the first box", true, "3", 3, 5, true},
        {"not a number", true, "x", 2, 5, false},
        {"0 into the last box gives 1", false, "0", 2, 1, true},
        {"1 into the last box moves the first", false, "1", 1, 1, true},
        {"past the end in the last box", false, "40", 2, 10, true},
        {"empty", false, "", 2, 5, false},
    };
    for (const Case& c : cases) {
        tSongViewerRules rules;
        rules.Show(tLessonSongReference(1, 1, 0, -1, -1), 10);
        // Set directly, so Custom stays off as Show left it. A row that expects custom false thus
        // shows that its input changed nothing.
        rules.From = 2;
        rules.To = 5;
        if (c.fromBox)
            rules.FromExit(c.text);
        else
            rules.ToExit(c.text);
        EXPECT_EQ(rules.From, c.from) << c.what;
        EXPECT_EQ(rules.To, c.to) << c.what;
        EXPECT_EQ(rules.Custom, c.custom) << c.what;
    }
}

TEST(SongViewerRules, ArrowsAndWriting)
{
    tSongViewerRules rules;
    rules.Show(tLessonSongReference(1, 1, 0, -1, -1), 12);
    rules.ToClicked(4);
    // From 6 would pass To 4, so To is moved along to 6. The click on 3 below then pulls From down
    // in the same way.
    rules.FromClicked(6);
    EXPECT_EQ(rules.To, 6);
    rules.ToClicked(3);
    EXPECT_EQ(rules.From, 3);
    rules.FromClicked(3);
    rules.ToClicked(5);
    tLessonSongReference ref(1, 1, 0, -1, -1);
    rules.CloseQuery(2, true, ref);   // Cancel stores nothing
    EXPECT_EQ(ref.FirstBar, -1);
    rules.CloseQuery(1, false, ref);  // no time signature: never written
    EXPECT_EQ(ref.FirstBar, -1);
    // From 3 and To 5 are stored as 2 and 4, one less each.
    rules.CloseQuery(1, true, ref);
    EXPECT_EQ(ref.FirstBar, 2);
    EXPECT_EQ(ref.LastBar, 4);
    rules.Custom = false;             // back to the whole song
    rules.CloseQuery(1, true, ref);
    EXPECT_EQ(ref.FirstBar, -1);
    EXPECT_EQ(ref.LastBar, -1);
}
