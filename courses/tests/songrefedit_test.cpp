/*
 * Drives tSongRefEditor without a window: fakes stand in for the row list, buttons, popup menu,
 * song browser, viewer and player, while EditorFixture fills a tCXSongDatabase with songs. A test
 * puts references in a list, hands it to the editor, selects a row in the fake view and calls the
 * editor's click handlers. A menu choice is an index into the items last shown, so a menu must be
 * opened before an item is clicked. Outcomes are read from the list, the fake rows and what the
 * fakes recorded. The editor works on the caller's list through a pointer, so the list must live
 * as long as it is set.
 */
#include "courses/songrefedit.h"

#include <map>

#include <gtest/gtest.h>

#include "setups/exsetups.h"
#include "core/streams.h"
#include "core/tests/fake_dialog_host.h"
#include "courses/songrefs.h"
#include "courses/tests/song_fixtures.h"
#include "music/songstream.h"
#include "platform/format.h"
#include "platform/langtexts.h"

namespace {

// A song of `voiceCount` voices of four quarters each, in the preset (0: none).
std::unique_ptr<tCXSong> MakeVoicesSong(const std::string& title, int voiceCount, int preset = 4)
{
    // The 100 is the tempo that PlayMutesUnusedVoices later expects to reach the player.
    auto song = std::make_unique<tCXSong>("", "", title, "", 100, static_cast<std::uint8_t>(preset), false, 0, 0);
    tCXVoiceListEdit voices(true, 0, false);
    voices.TimeSignature().SetPreset(preset);
    voices.System().AddStave(kClefTreble, false);
    for (int v = 0; v < voiceCount; ++v) {
        auto voice = std::make_unique<tCXStaffVoice>(true);
        // Voice v gets four notes of 60 + v, so the ten voices run from 60 to 69 and no two are
        // alike.
        for (int i = 0; i < 4; ++i)
            voice->AddNote(MakeNote(60 + v, 4));
        voices.Add(std::move(voice));
    }
    // EXPECT rather than ASSERT, because an ASSERT can't be used in a function that returns a
    // value.
    EXPECT_TRUE(song->SetVoices(voices));
    return song;
}

// An in-memory table. It calls nothing on the editor, so a test that selects a row and wants the
// buttons updated must call SelectionChanged itself. Insertions leave the selected index alone;
// moving the selection is up to the editor.
struct FakeView final : ISongRefListView {
    struct Row {
        tSongRefRowTexts texts;
        std::int64_t id;
    };
    std::vector<Row> rows;
    int selected = -1;
    int RowCount() const override { return static_cast<int>(rows.size()); }
    int SelectedRow() const override { return selected; }
    // A row outside the table clears the selection: with two rows, SelectRow(2) gives -1.
    void SelectRow(int row) override { selected = row >= 0 && row < RowCount() ? row : -1; }
    void InsertRow(int row, const tSongRefRowTexts& texts, std::int64_t id) override
    {
        // A row equal to the row count appends; a larger one would be undefined behaviour.
        rows.insert(rows.begin() + row, Row{texts, id});
    }
    void SetCell(int row, int column, const std::string& text) override
    {
        rows[static_cast<std::size_t>(row)].texts[static_cast<std::size_t>(column)] = text;
    }
    void DeleteRow(int row) override
    {
        rows.erase(rows.begin() + row);
        // Only an index past the new end is cleared. With four rows and row 3 selected, deleting
        // row 3 leaves three rows and gives -1; deleting an earlier row keeps the index, which
        // then names the following row.
        if (selected >= RowCount())
            selected = -1;
    }
    void Clear() override
    {
        rows.clear();
        selected = -1;
    }
    int ColumnWidth(int) const override { return 100; }   // column c spans 100c..100c+99
    std::string Cell(int row, int column) const
    {
        return rows[static_cast<std::size_t>(row)].texts[static_cast<std::size_t>(column)];
    }
};

struct FakeButtons final : ISongRefButtons {
    // A button the editor has not reported yet reads as false, since operator[] inserts a default
    // value.
    std::map<tSongRefButton, bool> enabled;
    void SetEnabled(tSongRefButton button, bool on) override { enabled[button] = on; }
};

// Items stay in shown until the next popup, so the popups count is what tells whether a click
// opened a menu.
struct FakeMenu final : ISongRefMenu {
    std::vector<tSongRefMenuItem> shown;
    int popups = 0;
    void Popup(const std::vector<tSongRefMenuItem>& items, int, int) override
    {
        shown = items;
        ++popups;
    }
};

// Picks what the test says; records what it was given.
struct FakeBrowser final : ISongPickHost {
    std::vector<std::int64_t> pick;
    int result = 1;
    std::string path, author;
    // Starts at a value other than 0, so a recorded 0 proves that the browser was really called
    // with an empty list.
    std::size_t idsGiven = 99;
    // Runs inside PickSongs, to change the database file or the pick while the browser counts as
    // open. Left empty when a test has no need of it; calling an empty std::function would throw,
    // hence the check below.
    std::function<void(tCXSongDatabase&)> whileOpen;
    tCXSongDatabase* database = nullptr;
    int PickSongs(const std::string& p, const std::string& a, std::vector<std::int64_t>& ids,
                  const std::function<void(bool, std::int64_t, std::int64_t)>&) override
    {
        path = p;
        author = a;
        idsGiven = ids.size();
        ids = pick;
        if (whileOpen)
            whileOpen(*database);
        // Assigned again because whileOpen may have replaced pick after the first assignment.
        ids = pick;
        // The IDs are filled in whatever the result is, so a cancelled pick still carries songs
        // that the editor has to ignore.
        return result;
    }
};

// Counts the calls and plays the user's part: it writes firstBar and lastBar into the reference
// only when it is accepted and the range may be edited. With the defaults, an editable reference
// comes back with bars 0 and 0.
struct FakeViewer final : ISongViewerHost {
    int shows = 0;
    bool lastEditable = false;
    bool ok = true;
    int firstBar = 0, lastBar = 0;
    bool ShowReference(tLessonSongReference& reference, bool rangeEditable) override
    {
        ++shows;
        lastEditable = rangeEditable;
        if (ok && rangeEditable) {
            reference.FirstBar = firstBar;
            reference.LastBar = lastBar;
        }
        return ok;
    }
};

// Keeps the order of the calls as names and the arguments of the latest ones as values.
struct RecordingPlayer final : ISongPlayback {
    std::vector<std::string> calls;
    std::vector<bool> muted;
    int first = 0, last = 0, tempo = 0, tag = 0;
    void Stop() override { calls.push_back("Stop"); }
    void PrepareForSongs(int playTag) override
    {
        tag = playTag;
        calls.push_back("Prepare");
    }
    void SetTempo(int bpm, int) override
    {
        tempo = bpm;
        calls.push_back("Tempo");
    }
    void PlayVoiceList(tCXVoiceListEdit& voices, int f, int l) override
    {
        // The flags are copied at the moment of playing, because the editor unmutes the voices
        // again afterwards and the songs themselves would no longer show them.
        muted.clear();
        for (int i = 0; i < voices.Count(); ++i)
            muted.push_back(voices.GetVoice(i)->Muted);
        first = f;
        last = l;
        calls.push_back("Play");
    }
};

// Wires the fakes into the services and stores five songs: three plain ones, one without a time
// signature and one with ten voices. The services and the browser hold pointers to sibling
// members, so a fixture must not be copied or moved.
struct EditorFixture {
    EditorFixture()
    {
        EXPECT_TRUE(store.db.Open(false));
        a = StoreSong(store.db, "Alpha", 8);
        b = StoreSong(store.db, "Beta", 12);
        c = StoreSong(store.db, "Gamma", 4);
        auto free = MakeVoicesSong("Free", 1, 0);
        // The raw pointer is taken before SaveSong receives the unique_ptr by reference, since
        // free may no longer hold the song after the call.
        noMeter = free.get();
        EXPECT_TRUE(store.db.SaveSong(free, false));
        auto many = MakeVoicesSong("Ten", 10);
        ten = many.get();
        EXPECT_TRUE(store.db.SaveSong(many, false));
        services.SongDatabase = &store.db;
        services.Browser = &browser;
        services.Viewer = &viewer;
        services.Player = &player;
        services.AuthorName = [] { return std::string("Ann Teacher"); };
        browser.database = &store.db;
    }
    // Makes a reference with its song already attached, as a resolved one would be. The default
    // bars -1 and -1 mean the whole song.
    tLessonSongReference Ref(tCXSong* song, int first = -1, int last = -1)
    {
        tLessonSongReference r(song->GetID(), 1, 0, first, last);
        r.Song = song;
        return r;
    }
    SongDbFixture store{"songrefedit"};
    FakeDialogHost dialogs;
    // Declared after dialogs because it is built from it; members are initialised in declaration
    // order and destroyed in reverse.
    DialogHelpers::ScopedDialogHost scoped{dialogs};
    FakeView view;
    FakeButtons buttons;
    FakeMenu menu;
    FakeBrowser browser;
    FakeViewer viewer;
    RecordingPlayer player;
    tSongRefServices services;
    // Not owned. They point into the database and dangle once it frees its songs, for example when
    // it is opened again.
    tCXSong *a = nullptr, *b = nullptr, *c = nullptr, *noMeter = nullptr, *ten = nullptr;
    tLessonSongRefList list;
};

}  // namespace

TEST(SongRefEditor, AddHandsTheBrowserAFreshListAndDropsVanishedSongs)
{
    EditorFixture f;
    f.list.Add(f.Ref(f.a));
    tSongRefEditor editor(f.view, f.buttons, f.menu, f.services);
    editor.SetSongRefList(&f.list);
    // Close(true) keeps the loaded songs in memory: further down, the closed database still finds
    // Alpha at the same address.
    f.store.db.Close(true);
    // The browser works on its own database object: it adds Delta, which the
    // pick names with an ID no song has.
    std::int64_t deltaId = 0;
    f.browser.whileOpen = [&](tCXSongDatabase& kernel) {
        tCXSongDatabase other;
        other.Path = kernel.Path;
        // A failed ASSERT leaves only this lambda; the test body would go on with the pick still
        // empty.
        ASSERT_TRUE(other.Open(false));
        deltaId = StoreSong(other, "Delta", 4, 70)->GetID();   // its own voice: its own ID
        other.Close(false);
        f.browser.pick = {deltaId, 424242};
    };
    editor.AddClick();
    EXPECT_EQ(f.browser.path, f.store.db.Path);
    EXPECT_EQ(f.browser.author, "Ann Teacher");
    // The editor's list already holds Alpha, yet the browser starts with no IDs: it is given a new
    // list, not the current references.
    EXPECT_EQ(f.browser.idsGiven, 0u);
    ASSERT_EQ(f.dialogs.boxes.size(), 1u);
    // Two IDs were picked and only 424242 has no song, so the message counts 1.
    EXPECT_EQ(f.dialogs.boxes[0].message, SafeFormat(LangText(1985), {1}));
    // Alpha plus Delta; the unknown ID left no reference behind.
    ASSERT_EQ(f.list.Count(), 2);
    EXPECT_EQ(f.list.GetReference(1).SongID, deltaId);
    EXPECT_EQ(f.view.RowCount(), 2);
    EXPECT_EQ(f.view.Cell(0, 0), "Alpha");
    EXPECT_EQ(f.view.Cell(1, 0), "Delta");
    // The database was closed before the click and is closed again after it, although Delta had to
    // be read from the file in between.
    EXPECT_FALSE(f.store.db.IsOpen());
    EXPECT_EQ(f.store.db.FindSongByID(f.a->GetID()), f.a);   // the kernel's songs stayed loaded
    EXPECT_EQ(f.viewer.shows, 1);                               // one song left: its viewer opens
    EXPECT_EQ(f.view.SelectedRow(), 1);
    EXPECT_EQ(f.player.calls.front(), "Stop");
}

// Counterpart of the test above, where a single added song opens the viewer: three added songs
// must not open it.
TEST(SongRefEditor, ThreePicksOpenNoViewerAndCancelAddsNothing)
{
    EditorFixture f;
    tSongRefEditor editor(f.view, f.buttons, f.menu, f.services);
    editor.SetSongRefList(&f.list);
    f.store.db.Close(true);
    f.browser.pick = {f.a->GetID(), f.b->GetID(), f.c->GetID()};
    editor.AddClick();
    EXPECT_EQ(f.list.Count(), 3);
    EXPECT_EQ(f.viewer.shows, 0);
    EXPECT_TRUE(f.dialogs.boxes.empty());
    // A result other than 1 is a cancel. The fake still returns three IDs, so the unchanged count
    // shows that the editor looks at the result first.
    f.browser.result = 2;
    editor.AddClick();
    EXPECT_EQ(f.list.Count(), 3);
}

TEST(SongRefEditor, RowTextsAndTheBarsCell)
{
    EditorFixture f;
    f.list.Add(f.Ref(f.a));
    f.list.Add(f.Ref(f.b, 1, 2));
    f.list.Add(f.Ref(f.noMeter, 0, 0));
    tSongRefEditor editor(f.view, f.buttons, f.menu, f.services);
    editor.SetSongRefList(&f.list);
    // Stored bars count from 0 and shown bars from 1, so bars 1 and 2 read "2-3". A whole-song
    // reference shows the number of bars instead, and a song without a time signature shows a
    // dash.
    EXPECT_EQ(f.view.Cell(0, 1), "2 [...]");
    EXPECT_EQ(f.view.Cell(1, 1), "2-3 [...]");
    EXPECT_EQ(f.view.Cell(2, 1), "- [...]");
    EXPECT_EQ(f.view.Cell(0, 2), f.a->VoiceCountText());
    // A reference to a song the database lacks keeps its ID, bars and voice number.
    const tSongRefRowTexts lost = tSongRefEditor::RowTexts(tLessonSongReference(34, 3, 1, 2, 5));
    // Traced: the ID 34 becomes "#34", bars 2 and 5 become "3-6", and evaluated voice 1 becomes
    // "2." because there is no song to take a voice name from.
    EXPECT_EQ(lost, (tSongRefRowTexts{"#34", "3-6", "", "2.", ""}));
    // A click on the bars cell opens the viewer; without a time signature its range is fixed.
    f.view.SelectRow(2);
    // With columns 100 wide, x 150 falls in column 1. Click takes no position, so MouseDown has to
    // come first; the row is the one selected in the view.
    editor.MouseDown(150, 5, 0, 0);
    editor.Click();
    EXPECT_EQ(f.viewer.shows, 1);
    EXPECT_FALSE(f.viewer.lastEditable);
    EXPECT_EQ(f.list.GetReference(2).FirstBar, 0);
    // The bars menu: whole song and a chosen range.
    f.view.SelectRow(1);
    editor.ContextPopup(5, 5, 0, 0);   // the title column asks for the bars menu
    ASSERT_EQ(f.menu.shown.size(), 2u);
    // Beta has three bars, and the whole-song item names that count. The second item is the
    // checked one because the reference holds the range 1 to 2.
    EXPECT_EQ(f.menu.shown[0].Caption, SafeFormat(LangText(2232), {3}));
    EXPECT_FALSE(f.menu.shown[0].Checked);
    EXPECT_EQ(f.menu.shown[1].Caption, "2-3 [" + LangText(1746) + "...]");
    EXPECT_TRUE(f.menu.shown[1].Checked);
    // Index 0 is the whole-song item, which stores -1 in both bars.
    editor.MenuItemClicked(0);
    EXPECT_EQ(f.list.GetReference(1).FirstBar, -1);
    EXPECT_EQ(f.list.GetReference(1).LastBar, -1);
    EXPECT_EQ(f.view.Cell(1, 1), "3");
}

TEST(SongRefEditor, VoiceMenus)
{
    EditorFixture f;
    f.list.Add(f.Ref(f.ten));
    tSongRefEditor editor(f.view, f.buttons, f.menu, f.services);
    editor.SetSongRefList(&f.list);
    f.view.SelectRow(0);
    // A ten-voice song offers eight voices: a reference has eight flags.
    editor.MouseDown(350, 5, 0, 0);
    // x 350 falls in column 3, the evaluated voice; x 450 below falls in column 4, the other
    // voices.
    editor.Click();
    ASSERT_EQ(f.menu.shown.size(), 8u);
    EXPECT_TRUE(f.menu.shown[0].Checked);
    // The other-voices menu has voice 2 off; choosing evaluated voice 2 forces it on.
    editor.MouseDown(450, 5, 0, 0);
    editor.Click();
    // Eight voices less the evaluated voice 0 leave tags 1 to 7, so index 1 stands for voice 2.
    ASSERT_EQ(f.menu.shown.size(), 7u);
    EXPECT_FALSE(f.menu.shown[1].Checked);   // tag 2
    editor.MouseDown(350, 5, 0, 0);
    editor.Click();
    // The evaluated-voice menu leaves no voice out, so here the index equals the voice number.
    editor.MenuItemClicked(2);
    EXPECT_EQ(f.list.GetReference(0).EvalVoice, 2);
    EXPECT_TRUE(f.list.GetReference(0).UsedVoices[2]);
    // The choice also clears the remembered column, so it can't carry over into a later action.
    EXPECT_EQ(editor.ClickedColumn(), -1);
    EXPECT_EQ(f.view.Cell(0, 3), f.ten->VoiceName(2));
    // Toggling voice 4 in the other-voices menu keeps the evaluated one.
    editor.MouseDown(450, 5, 0, 0);
    editor.Click();
    editor.MenuItemClicked(3);   // tags 0,1,3,4...: index 3 is voice 4
    EXPECT_TRUE(f.list.GetReference(0).UsedVoices[4]);
    EXPECT_TRUE(f.list.GetReference(0).UsedVoices[2]);
    EXPECT_EQ(f.view.Cell(0, 4), SongRefs::GetOtherVoiceNames(f.list.GetReference(0)));
    EXPECT_FALSE(editor.EditingAllowed());
}

TEST(SongRefEditor, ButtonsMovesAndDeletes)
{
    EditorFixture f;
    for (tCXSong* song : {f.a, f.b, f.c})
        f.list.Add(f.Ref(song));
    tSongRefEditor editor(f.view, f.buttons, f.menu, f.services);
    editor.SetSongRefList(&f.list);
    EXPECT_FALSE(f.buttons.enabled[tSongRefButton::Delete]);
    struct Case {
        int row;
        bool up, down;
    };
    // The first row can't move up, the last can't move down, and the middle one can do both.
    for (const Case& c : {Case{0, false, true}, Case{1, true, true}, Case{2, true, false}}) {
        f.view.SelectRow(c.row);
        editor.SelectionChanged();
        EXPECT_EQ(f.buttons.enabled[tSongRefButton::MoveUp], c.up) << c.row;
        EXPECT_EQ(f.buttons.enabled[tSongRefButton::MoveDown], c.down) << c.row;
        EXPECT_TRUE(f.buttons.enabled[tSongRefButton::Play]);
    }
    // Row 2 is still selected from the last pass of the loop.
    editor.MoveDownClick();   // the last row stays
    EXPECT_EQ(f.list.GetReference(2).Song, f.c);
    f.view.SelectRow(0);
    editor.MoveUpClick();
    EXPECT_EQ(f.list.GetReference(0).Song, f.a);
    editor.MoveDownClick();
    EXPECT_EQ(f.list.GetReference(1).Song, f.a);
    EXPECT_EQ(f.view.Cell(1, 0), "Alpha");
    // The row's ID has to travel with its texts when rows change places.
    EXPECT_EQ(f.view.rows[1].id, f.a->GetID());
    EXPECT_EQ(f.view.SelectedRow(), 1);
    // The copy stands before the reference it copies.
    editor.DuplicateClick();
    ASSERT_EQ(f.list.Count(), 4);
    EXPECT_EQ(f.list.GetReference(1).Song, f.a);
    EXPECT_EQ(f.list.GetReference(2).Song, f.a);
    EXPECT_EQ(f.view.SelectedRow(), 1);
    // Deleting the last row selects the one above; the only row leaves nothing.
    f.view.SelectRow(3);
    editor.DeleteClick();
    // The fake view drops its selection to -1 when the last row goes, so the 2 can only come from
    // the editor selecting a row again.
    EXPECT_EQ(f.view.SelectedRow(), 2);
    EXPECT_EQ(f.list.Count(), 3);
    tLessonSongRefList single;
    single.Add(f.Ref(f.a));
    editor.SetSongRefList(&single);
    f.view.SelectRow(0);
    editor.DeleteClick();
    EXPECT_EQ(f.view.SelectedRow(), -1);
    EXPECT_EQ(single.Count(), 0);
    EXPECT_FALSE(f.buttons.enabled[tSongRefButton::Delete]);
    // single is declared after the editor and so destroyed before it; detaching here leaves the
    // editor without a pointer to it. It also empties the view.
    editor.SetSongRefList(nullptr);
    EXPECT_EQ(f.view.RowCount(), 0);
}

TEST(SongRefEditor, PlayMutesUnusedVoices)
{
    EditorFixture f;
    tLessonSongReference r = f.Ref(f.ten, 0, 0);
    // No voice is flagged as used, not even the evaluated voice 0, which must sound all the same.
    r.UsedVoices = {};
    r.EvalVoice = 0;
    f.list.Add(r);
    tSongRefEditor editor(f.view, f.buttons, f.menu, f.services);
    editor.SetSongRefList(&f.list);
    editor.PlayClick();   // nothing selected: the player is only prepared
    EXPECT_EQ(f.player.calls, std::vector<std::string>{"Prepare"});
    f.view.SelectRow(0);
    editor.PlayClick();
    EXPECT_EQ(f.player.tag, tSongRefEditor::kPlayTagSongs);
    // A reference has flags for eight voices only, but the song has ten: voices 8 and 9 have no
    // flag and must be muted too.
    ASSERT_EQ(f.player.muted.size(), 10u);
    EXPECT_FALSE(f.player.muted[0]);
    for (std::size_t i = 1; i < 10; ++i)
        EXPECT_TRUE(f.player.muted[i]) << i;
    EXPECT_EQ(f.player.tempo, 100);
    EXPECT_EQ(f.player.first, 0);
    EXPECT_EQ(f.player.last, 0);
    // The browser and viewer play the same voices afterwards: all of them again.
    for (int i = 0; i < 10; ++i)
        EXPECT_FALSE(f.ten->GetVoices()->GetVoice(i)->Muted) << i;
}

TEST(SongRefEditor, UnreadableSongOpensAndPlaysNothing)
{
    EditorFixture f;
    tCXSong broken("", "", "Newer", "", 120, 4, false, 1, 2);
    // GetVoices can't read these bytes and returns null; the first message box is expected to show
    // kNewerVersionText.
    const std::uint8_t bytes[] = {'C', 'X', 'S', 'L', 0xff, 0xff, 0xff, 0x7f};
    broken.VoiceList.Write(bytes, sizeof bytes);
    tLessonSongReference r(1, 1, 0, -1, -1);
    r.Song = &broken;
    f.list.Add(r);
    tSongRefEditor editor(f.view, f.buttons, f.menu, f.services);
    editor.SetSongRefList(&f.list);
    f.view.SelectRow(0);
    editor.OpenSongViewer();
    editor.PlayClick();
    EXPECT_EQ(f.viewer.shows, 0);
    EXPECT_EQ(f.player.muted.size(), 0u);
    ASSERT_EQ(broken.GetVoices(), nullptr);
    // One box for the viewer and one for the player: each attempt reports the failure for itself.
    ASSERT_EQ(f.dialogs.boxes.size(), 2u);
    EXPECT_EQ(f.dialogs.boxes[0].message, SongStream::kNewerVersionText);
}

TEST(SongRefEditor, TitlesCompareIgnoringCase)
{
    EXPECT_TRUE(tSongRefEditor::TitleLess("apple", "Banana"));
    EXPECT_FALSE(tSongRefEditor::TitleLess("Banana", "apple"));
    // Titles that differ only in case are equal, so neither is less than the other, as a sort
    // order requires.
    EXPECT_FALSE(tSongRefEditor::TitleLess("ABC", "abc"));
}

// A setup file read against the program's database attaches that database's
// songs, which it may free afterwards (reopened, or the song deleted). The
// editor then takes the song by its ID again, or shows the reference as
// unresolved; it never uses the freed song.
TEST(SongRefEditor, SetupFileReferencesOutliveTheDatabasesSongs)
{
    // found says whether the song's ID can still be resolved after the database has been changed.
    struct Case {
        const char* what;
        bool deleted;
        bool found;
    };
    for (const Case& c : {Case{"reopened", false, true}, Case{"deleted", true, false}}) {
        EditorFixture f;
        const std::int64_t id = f.ten->GetID();
        // Written without a database, so the setup saves a reference that has an ID but no
        // attached song.
        tExerciseSetupV6 written(nullptr);
        written.GetMelodySetup(9)->SongRefs.Add(tLessonSongReference(id, 1, 0, -1, -1));
        written.GetMelodySetup(9)->QuestionSource = 0;
        tMemoryStream stream;
        written.SaveToStream(stream);
        stream.Seek(0, tSeekOrigin::soBeginning);
        // Loading with a database attaches its songs to the references by ID; the "Ten" in the row
        // below comes from that.
        tExerciseSetupV6 read(&f.store.db);
        ASSERT_TRUE(read.LoadFromStream(stream)) << c.what;
        tLessonSongRefList& refs = read.GetMelodySetup(9)->SongRefs;
        ASSERT_EQ(refs.Count(), 1) << c.what;
        tSongRefEditor editor(f.view, f.buttons, f.menu, f.services);
        editor.SetSongRefList(&refs);
        ASSERT_EQ(f.view.Cell(0, 0), "Ten") << c.what;

        ASSERT_TRUE(f.store.db.Open(false)) << c.what;   // every song freed and read again
        if (c.deleted) {
            tCXSong* gone = f.store.db.FindSongByID(id);
            ASSERT_TRUE(f.store.db.DeleteSong(gone)) << c.what;
        }
        // Closing with true keeps the songs just read, so the editor can look up the ID without an
        // open file.
        f.store.db.Close(true);
        // The rows kept their texts; the cells, the viewer and the player use the reference.
        f.view.SelectRow(0);
        editor.MouseDown(350, 5, 0, 0);
        editor.Click();
        EXPECT_EQ(f.menu.popups, c.found ? 1 : 0) << c.what;
        EXPECT_EQ(f.menu.shown.size(), c.found ? 8u : 0u) << c.what;
        editor.OpenSongViewer();
        EXPECT_EQ(f.viewer.shows, c.found ? 1 : 0) << c.what;
        editor.PlayClick();
        EXPECT_EQ(f.player.muted.size(), c.found ? 10u : 0u) << c.what;
        // Only the refresh rewrites the row texts. In the deleted case "Ten" then gives way to "#"
        // and the ID, and the reference itself keeps its SongID.
        editor.RefreshList();
        EXPECT_EQ(f.view.Cell(0, 0), c.found ? "Ten" : "#" + std::to_string(id)) << c.what;
        EXPECT_EQ(refs.GetReference(0).SongID, id) << c.what;
    }
}
