/*
 * Drives the song browser without a window: a fake row list stands for the grid, a fake editor for
 * the edit dialog, and a fake dialog host records message boxes and supplies answers and file
 * names. BrowserFixture first writes five songs to a file, then points the browser at it. A test
 * calls Prepare, sets options, calls Shown, acts as the user would, and may end with CloseQuery
 * and Hidden. Results are read from the rows, the recorded boxes, the change events and, through
 * separate SQLite connections, the files themselves.
 */
#include "courses/songbrowser.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "core/settingsaccess.h"
#include "core/tests/fake_dialog_host.h"
#include "courses/songguard.h"
#include "courses/songrefedit.h"
#include "courses/tests/song_fixtures.h"
#include "platform/format.h"
#include "platform/langtexts.h"

namespace {

// A plain vector in place of the grid. It keeps pointers to songs it does not own, so a row must
// be removed before its song is freed. Setting a check here does not tell the browser; UserChecks
// does both.
struct FakeRows final : ISongBrowserRows {
    struct Row {
        tCXSong* song;
        bool checked;
    };
    std::vector<Row> rows;
    int selected = -1;
    void Clear() override
    {
        rows.clear();
        selected = -1;
    }
    int AddSong(tCXSong& song) override
    {
        rows.push_back({&song, false});
        return RowCount() - 1;
    }
    int RowCount() const override { return static_cast<int>(rows.size()); }
    tCXSong* SongAt(int row) const override
    {
        return row >= 0 && row < RowCount() ? rows[static_cast<std::size_t>(row)].song : nullptr;
    }
    int FindSongItem(const tCXSong& song) const override
    {
        // The search starts at the selected row and wraps. With none selected, selected is -1 and
        // the search runs from the top.
        return SongListSearch::FindWrapping(RowCount(), selected, [&](int r) { return SongAt(r) == &song; });
    }
    void RemoveRow(int row) override
    {
        rows.erase(rows.begin() + row);
        // The index is kept, so the selection passes to the row that moved up. Removing the last
        // row while it is selected leaves no row there, and the selection becomes -1.
        if (selected >= RowCount())
            selected = -1;
    }
    void RefreshRow(int) override {}
    void SetChecked(int row, bool checked) override { rows[static_cast<std::size_t>(row)].checked = checked; }
    bool Checked(int row) const override { return rows[static_cast<std::size_t>(row)].checked; }
    int SelectedRow() const override { return selected; }
    void SelectRow(int row) override { selected = row >= 0 && row < RowCount() ? row : -1; }
    void SortByTitle() override
    {
        // The selection follows the song, not the index, so the song is noted before the sort. The
        // old index still serves as the start of the search afterwards, since the search wraps and
        // reaches each row from anywhere.
        tCXSong* keep = SongAt(selected);
        std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.song->Title < b.song->Title; });
        selected = keep ? FindSongItem(*keep) : -1;
    }
    void ScrollTo(int) override {}
    int RowOf(const std::string& title) const
    {
        for (int r = 0; r < RowCount(); ++r)
            if (SongAt(r)->Title == title)
                return r;
        return -1;
    }
    // Imitates a click on a check box: the row's state changes first, then the browser hears of
    // it. An unknown title fails the test before any row is touched.
    void UserChecks(tSongBrowser& browser, const std::string& title, bool on)
    {
        const int r = RowOf(title);
        ASSERT_GE(r, 0) << title;
        SetChecked(r, on);
        browser.ItemChecked(r, on);
    }
};

// Answers at once in place of the edit dialog: 1 stands for OK, 2 for Cancel. The title is written
// into the song whichever result is returned, and runs shows whether the editor was opened at all.
struct FakeEditor final : ISongEditorHost {
    int result = 1;
    std::string title;   // written into the song when set
    int runs = 0;
    std::string lastCaption;
    int EditSong(tCXSong& song, const std::string& caption, const std::vector<std::string>&,
                 const std::vector<std::string>&) override
    {
        ++runs;
        lastCaption = caption;
        if (!title.empty())
            song.Title = title;
        return result;
    }
};

// Four songs with two bars each and one without voices, stored through a database object of its
// own. The browser itself is not opened here, so each test chooses how to prepare and show it.
struct BrowserFixture {
    BrowserFixture()
    {
        tCXSongDatabase seed;
        seed.Path = folder.Path("songs.db");
        EXPECT_TRUE(seed.Open(false));
        // Songs stored within the same tenth of a second share the low half of their ID, so the
        // voice hash has to tell them apart.
        int pitch = 60;   // distinct voices: distinct IDs
        for (const char* title : {"Carol", "Anthem", "Ballad", "Dirge"})
            ids.push_back(StoreSong(seed, title, 8, pitch++)->GetID());
        auto empty = tCXSong::CreateNew("");
        empty->Title = "Empty";
        EXPECT_TRUE(seed.SaveSong(empty, false));
        // The seeding object holds the file for writing. Closing it releases the lock, without
        // which the browser's own open would be refused.
        seed.Close(false);
        browser.Database.Path = folder.Path("songs.db");
    }
    std::vector<std::string> Titles() const
    {
        std::vector<std::string> t;
        for (const auto& row : rows.rows)
            t.push_back(row.song->Title);
        return t;
    }
    std::vector<std::string> SelectedTitles()
    {
        std::vector<std::string> t;
        for (int i = 0; i < browser.SelectedSongs.Count(); ++i)
            t.push_back(browser.SelectedSongs.Items(i)->Title);
        return t;
    }
    // Declaration order matters here. The browser refers to rows and editor, and scoped refers to
    // dialogs, so each follows what it uses and is destroyed before it. The folder comes first and
    // outlives the open database.
    TempFolder folder{"songbrowser"};
    FakeDialogHost dialogs;
    DialogHelpers::ScopedDialogHost scoped{dialogs};
    FakeRows rows;
    FakeEditor editor;
    tSongBrowser browser{rows, &editor, nullptr};
    std::vector<std::int64_t> ids;   // Carol, Anthem, Ballad, Dirge
};

}  // namespace

TEST(SongListSearch, WrapsFromTheStartRow)
{
    const std::vector<int> data = {5, 7, 5, 9};
    // The returned lambda outlives the call that made it, so v is copied into it; data belongs to
    // the test and can be referred to.
    const auto is = [&](int v) { return [&, v](int row) { return data[static_cast<std::size_t>(row)] == v; }; };
    EXPECT_EQ(SongListSearch::FindWrapping(4, 3, is(7)), 1);    // above the selected row, by wrapping
    EXPECT_EQ(SongListSearch::FindWrapping(4, 1, is(5)), 2);    // the start row onwards first
    EXPECT_EQ(SongListSearch::FindWrapping(4, 2, is(5)), 2);    // the start row itself counts
    EXPECT_EQ(SongListSearch::FindWrapping(4, -1, is(9)), 3);   // none selected: from the top
    // A full round without a match gives -1, as does a list without rows.
    EXPECT_EQ(SongListSearch::FindWrapping(4, 0, is(4)), -1);
    EXPECT_EQ(SongListSearch::FindWrapping(0, 0, is(5)), -1);
}

TEST(SongBrowser, PickOrderAndSongsWithoutBars)
{
    BrowserFixture f;
    std::vector<std::int64_t> picked = {f.ids[2]};   // Ballad starts checked
    f.browser.Prepare(true);
    f.browser.PickedSongIDs = &picked;
    f.browser.Shown();
    EXPECT_EQ(f.browser.TotalCount, 5);
    EXPECT_EQ(f.Titles(), (std::vector<std::string>{"Anthem", "Ballad", "Carol", "Dirge", "Empty"}));
    EXPECT_TRUE(f.rows.Checked(f.rows.RowOf("Ballad")));
    f.rows.UserChecks(f.browser, "Dirge", true);
    f.rows.UserChecks(f.browser, "Anthem", true);
    f.rows.UserChecks(f.browser, "Empty", true);
    f.rows.UserChecks(f.browser, "Dirge", false);
    f.rows.UserChecks(f.browser, "Dirge", true);   // checked again: last
    // Unchecking Dirge took it out of the order and checking it again put it at the end, behind
    // Empty. Ballad leads because it was preselected before the first click.
    EXPECT_EQ(f.SelectedTitles(), (std::vector<std::string>{"Ballad", "Anthem", "Empty", "Dirge"}));
    f.browser.CloseQuery(1);
    // OK writes the IDs back in pick order. Empty has no bars, so it is left out and the one box
    // reports a count of 1.
    EXPECT_EQ(picked, (std::vector<std::int64_t>{f.ids[2], f.ids[1], f.ids[3]}));
    ASSERT_EQ(f.dialogs.boxes.size(), 1u);
    EXPECT_EQ(f.dialogs.boxes[0].message, SafeFormat(LangText(1997), {1}));
    f.browser.Hidden();
    EXPECT_TRUE(f.browser.Database.ReadOnly());
}

TEST(SongBrowser, DeletingAPreselectedSongDropsItsIdEvenOnCancel)
{
    BrowserFixture f;
    std::vector<std::int64_t> picked = {f.ids[0], f.ids[1]};
    std::vector<std::tuple<bool, std::int64_t, std::int64_t>> changes;
    f.browser.Prepare(true);
    f.browser.PickedSongIDs = &picked;
    f.browser.OnSongChanged = [&](bool d, std::int64_t o, std::int64_t n) { changes.emplace_back(d, o, n); };
    f.browser.Shown();
    const int row = f.rows.RowOf("Carol");
    f.rows.SelectRow(row);
    // The answer must be in place before DeleteSong, which asks for confirmation and takes it from
    // here.
    f.dialogs.answers = {DialogHelpers::idYes};
    f.browser.DeleteSong();
    EXPECT_EQ(f.dialogs.boxes.back().message, LangText(1987));
    EXPECT_EQ(f.dialogs.boxes.back().details, "\"Carol\"");
    EXPECT_EQ(f.rows.RowOf("Carol"), -1);
    // Sorted, the rows are Anthem, Ballad, Carol, Dirge, Empty. Carol was row 2, and after the
    // removal row 2 is Dirge.
    EXPECT_EQ(f.rows.SelectedRow(), row);   // the row that moved up into its place
    EXPECT_EQ(f.browser.TotalCount, 4);
    ASSERT_EQ(changes.size(), 1u);
    // A deletion is reported as true, the old ID, and -1 for the new one.
    EXPECT_EQ(changes[0], std::make_tuple(true, f.ids[0], std::int64_t{-1}));
    f.browser.CloseQuery(2);
    // Cancel discards changes to the picks, but a deleted song cannot be picked any more. Carol's
    // ID therefore goes while Anthem's stays.
    EXPECT_EQ(picked, std::vector<std::int64_t>{f.ids[1]});
}

TEST(SongBrowser, SongChangedOnlyForAChangedId)
{
    BrowserFixture f;
    std::vector<std::tuple<bool, std::int64_t, std::int64_t>> changes;
    f.browser.Prepare(false);
    f.browser.OnSongChanged = [&](bool d, std::int64_t o, std::int64_t n) { changes.emplace_back(d, o, n); };
    f.browser.Shown();
    f.rows.SelectRow(f.rows.RowOf("Anthem"));
    f.editor.result = 2;
    f.browser.EditSong();   // Cancel, nothing changed
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(f.editor.lastCaption, LangText(1975));
    // Selected afresh, so the second edit does not depend on what the first one did to the
    // selection.
    f.rows.SelectRow(f.rows.RowOf("Anthem"));
    f.editor.result = 1;
    f.editor.title = "Anthem II";
    // A day later, so the change time (and with it the ID) surely differs.
    const DataAxs::ScopedNow later(DataAxs::NowDateTime() + 1.0);
    f.browser.EditSong();   // OK stores the song under a new change time
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_FALSE(std::get<0>(changes[0]));
    EXPECT_EQ(std::get<1>(changes[0]), f.ids[1]);
    EXPECT_NE(std::get<2>(changes[0]), f.ids[1]);
    // The row is looked up by its new title, so the edited song must still be shown after the
    // save.
    EXPECT_GE(f.rows.RowOf("Anthem II"), 0);
}

TEST(SongBrowser, ChecksSurviveFilteringButNotAnEditModeSwitch)
{
    BrowserFixture f;
    f.browser.Prepare(false);
    f.browser.Shown();   // the first showing opens for writing
    f.browser.Hidden();
    f.browser.Shown();
    // Checked first because the switch at the end has to be a real one from read-only to writable.
    ASSERT_TRUE(f.browser.Database.ReadOnly());
    f.rows.UserChecks(f.browser, "Anthem", true);
    f.rows.UserChecks(f.browser, "Dirge", true);
    const std::string all = f.browser.Database.CategoryAllString;
    // The all-string stands for both category and composer, so the title alone narrows the list.
    // Dirge loses its row here but stays among the selected songs, which is why its check can come
    // back once the filter is cleared.
    f.browser.FilterChanged(all, all, "Ant", 0, 0);
    EXPECT_EQ(f.Titles(), std::vector<std::string>{"Anthem"});
    EXPECT_TRUE(f.rows.Checked(0));
    f.browser.FilterChanged(all, all, "", 0, 0);
    EXPECT_EQ(f.SelectedTitles(), (std::vector<std::string>{"Anthem", "Dirge"}));
    EXPECT_TRUE(f.rows.Checked(f.rows.RowOf("Dirge")));
    ASSERT_TRUE(f.browser.SetEditable(true));
    // Switching the edit mode empties the selection itself, not just the visible checks.
    EXPECT_EQ(f.browser.SelectedSongs.Count(), 0);
    EXPECT_FALSE(f.rows.Checked(f.rows.RowOf("Dirge")));
}

TEST(SongBrowser, LockHeldElsewhereKeepsItReadOnly)
{
    BrowserFixture f;
    f.browser.Prepare(false);
    f.browser.Shown();
    f.browser.Hidden();
    tSongDatabaseLock other;
    // This works because the browser was hidden first. While it was open for writing it held the
    // lock itself, and a second opener would have been turned away.
    ASSERT_TRUE(other.Acquire(f.browser.Database.Path, false));
    f.browser.Shown();
    f.browser.AddSong();
    ASSERT_FALSE(f.dialogs.boxes.empty());
    EXPECT_EQ(f.dialogs.boxes.back().message, LangText(1986));
    EXPECT_TRUE(f.browser.Database.ReadOnly());
    // The refusal comes before the editor opens, so nobody types in a song that could not be
    // stored.
    EXPECT_EQ(f.editor.runs, 0);
}

TEST(SongBrowser, ExportReplacesAFileButNeverTheOpenDatabase)
{
    BrowserFixture f;
    f.browser.Prepare(false);
    f.browser.Shown();
    f.browser.ExportDatabase();   // nothing checked
    EXPECT_EQ(f.dialogs.boxes.back().message, LangText(1993));
    f.rows.UserChecks(f.browser, "Anthem", true);
    f.rows.UserChecks(f.browser, "Ballad", true);
    // The target exists beforehand with text that is no database. The braces close the stream, so
    // the text is on disk before the export replaces it.
    const std::string target = f.folder.Path("out.db");
    { std::ofstream(target) << "old"; }
    // The outer list holds one entry per file dialog, the inner one the files chosen in it.
    f.dialogs.fileAnswers = {{target}};
    f.browser.ExportDatabase();
    EXPECT_EQ(f.dialogs.boxes.back().message, LangText(1992) + " 2");
    EXPECT_EQ(RawQuery(target, "SELECT Title FROM Songs ORDER BY Title"),
              (std::vector<std::string>{"Anthem", "Ballad"}));
    // Onto the collection itself: refused, the collection keeps its songs.
    f.dialogs.fileAnswers = {{f.browser.Database.Path}};
    f.browser.ExportDatabase();
    EXPECT_EQ(f.dialogs.boxes.back().message, LangText(1994) + " " + f.browser.Database.Path);
    // Read through a separate connection, so this counts what is in the file and not what the
    // browser has loaded.
    EXPECT_EQ(RawQuery(f.browser.Database.Path, "SELECT count(*) FROM Songs"), std::vector<std::string>{"5"});
    // A target another opener holds is left alone.
    tSongDatabaseLock holder;
    ASSERT_TRUE(holder.Acquire(target, false));
    f.dialogs.fileAnswers = {{target}};
    f.browser.ExportDatabase();
    EXPECT_EQ(f.dialogs.boxes.back().message, LangText(1994) + " " + target);
    // The export folder is remembered without the separator that ends Path(""), so the last
    // character is cut off before comparing.
    EXPECT_EQ(f.browser.ExportFolder, f.folder.Path(""). substr(0, f.folder.Path("").size() - 1));
}

TEST(SongBrowser, MusicXmlImports)
{
    BrowserFixture f;
    // A single 4/4 bar with one whole note. %N takes the title and %H an optional harmony; both
    // marks must be present once, because fill replaces the first match and a missing mark would
    // make replace throw.
    const std::string score =
        "<?xml version=\"1.0\"?><score-partwise version=\"3.1\"><work><work-title>Tune %N</work-title></work>"
        "<part-list><score-part id=\"P1\"><part-name>Voice</part-name></score-part></part-list><part id=\"P1\">"
        "<measure number=\"1\"><attributes><divisions>1</divisions><key><fifths>0</fifths></key><time>"
        "<beats>4</beats><beat-type>4</beat-type></time></attributes>%H<note><pitch><step>C</step><octave>5</octave>"
        "</pitch><duration>4</duration><type>whole</type></note></measure></part></score-partwise>";
    const auto write = [&](const std::string& name, std::string text) {
        const std::string path = f.folder.Path(name);
        std::ofstream(path) << text;
        return path;
    };
    const auto fill = [&](const std::string& n, const std::string& harmony) {
        std::string text = score;
        text.replace(text.find("%N"), 2, n);
        text.replace(text.find("%H"), 2, harmony);
        return text;
    };
    const std::string one = write("one.xml", fill("One", ""));
    const std::string two = write("two.xml", fill("Two", ""));
    const std::string timewise =
        write("time.xml", "<?xml version=\"1.0\"?><score-timewise version=\"3.1\"></score-timewise>");
    f.browser.Prepare(false);
    f.browser.Shown();
    // The bad file stands in the middle to show that a failure does not stop those after it: five
    // seeded songs plus two imported make 7. With several files chosen the editor stays closed.
    f.dialogs.fileAnswers = {{one, timewise, two}};
    f.browser.ImportMusicXML();
    EXPECT_EQ(f.browser.TotalCount, 7);
    ASSERT_FALSE(f.dialogs.boxes.empty());
    EXPECT_EQ(f.dialogs.boxes.back().message, "time.xml: Partwise score expected, ");
    EXPECT_EQ(f.editor.runs, 0);
    // One file with warnings: the warning box, then the editor; the filter's category goes with it.
    const std::string partial =
        write("partial.xml", fill("Partial", "<harmony><root><root-step>C</root-step></root><offset>100</offset></harmony>"));
    f.browser.Filter.Category = "Hymns";
    // Emptied so that the count below covers this import alone.
    f.dialogs.boxes.clear();
    f.dialogs.fileAnswers = {{partial}};
    std::string categorySeen;
    f.editor.result = 1;
    f.browser.ImportMusicXML();
    ASSERT_EQ(f.dialogs.boxes.size(), 1u);
    EXPECT_EQ(f.dialogs.boxes[0].message, SafeFormat(LangText(9250), {std::string("partial.xml")}));
    EXPECT_FALSE(f.dialogs.boxes[0].details.empty());
    EXPECT_EQ(f.editor.runs, 1);
    EXPECT_EQ(f.editor.lastCaption, LangText(1974));
    // The highest Row is the newest song, so this reads what the import stored, with the category
    // taken from the filter.
    EXPECT_EQ(RawQuery(f.browser.Database.Path, "SELECT Category FROM Songs ORDER BY Row DESC LIMIT 1"),
              std::vector<std::string>{"Hymns"});
    EXPECT_EQ(f.browser.TotalCount, 8);

    // A chord alteration the songs cannot hold: the song comes in, and the
    // box says it was imported and names what was dropped.
    const std::string altered = write(
        "altered.xml",
        fill("Altered", "<harmony><root><root-step>C</root-step></root><kind>major</kind><degree><degree-value>9"
                        "</degree-value><degree-alter>1</degree-alter><degree-type>add</degree-type></degree>"
                        "</harmony>"));
    f.dialogs.boxes.clear();
    f.dialogs.fileAnswers = {{altered}};
    f.browser.ImportMusicXML();
    ASSERT_EQ(f.dialogs.boxes.size(), 1u);
    EXPECT_EQ(f.dialogs.boxes[0].message, SafeFormat(LangText(9250), {std::string("altered.xml")}));
    EXPECT_NE(f.dialogs.boxes[0].details.find("Unsupported alteration of chord"), std::string::npos)
        << f.dialogs.boxes[0].details;
    EXPECT_EQ(f.dialogs.boxes[0].details.back(), '9') << f.dialogs.boxes[0].details;   // no trailing ", "
    EXPECT_EQ(f.browser.TotalCount, 9);
}
