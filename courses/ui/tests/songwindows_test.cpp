// The song windows offscreen: the property a fault would show.

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <cstdlib>

#include <gtest/gtest.h>

#include "core/programsettings.h"
#include "core/tests/fake_dialog_host.h"
#include "courses/songrefs.h"
#include "courses/tests/song_fixtures.h"
#include "courses/ui/songbrowserform.h"
#include "courses/ui/songeditorform.h"
#include "courses/ui/songlistview.h"
#include "courses/ui/songrefeditwidget.h"
#include "courses/ui/songviewerform.h"
#include "instruments/ui/staff.h"
#include "music/chordvoices.h"
#include "instruments/ui/tests/offscreen_app.h"
#include "platform/langtexts.h"

// Links between rows and songs are checked both ways: ItemSong goes from a row to its song,
// FindSongItem from a song to its row number.
TEST(SongWindows, ListViewRowsCarryTheirSongs)
{
    auto a = MakeSong("Alpha", 8, 60);
    auto b = MakeSong("Beta", 4, 62);
    // Not added to the view, so the lookup further down has nothing to match.
    tCXSong missing("", "", "None", "", 120, 4, false, 0, 0);
    tCXSongDatabaseListView view;
    view.AddSong(*a);
    view.AddSong(*b);
    // The fixture puts four notes in a bar (48 notes make 12 bars in the viewer tests), so 8 notes
    // give the 2 read here.
    EXPECT_EQ(view.topLevelItem(0)->text(2), "2");
    EXPECT_EQ(view.topLevelItem(1)->text(3), QString::fromStdString(b->VoiceCountText()));
    EXPECT_EQ(tCXSongDatabaseListView::ItemSong(view.topLevelItem(1)), b.get());
    EXPECT_NE(view.topLevelItem(0)->flags() & Qt::ItemIsUserCheckable, 0);
    // With Beta in the last row selected, Alpha lies before the selection, so the next lookup has
    // to pass the end of the list to reach it.
    view.SelectRow(1);
    EXPECT_EQ(view.topLevelItem(view.FindSongItem(*a)), view.topLevelItem(0));   // found by wrapping
    // QTreeWidget::topLevelItem returns null for an index out of range, so the check holds for a
    // not-found result such as -1 without fixing its value.
    EXPECT_EQ(view.topLevelItem(view.FindSongItem(missing)), nullptr);
    // The row holds the caller's song and not a copy, as the ItemSong check shows. A changed title
    // therefore needs just RefreshItem to appear, and the song has to stay alive while the view
    // uses it.
    a->Title = "Alpha II";
    view.RefreshItem(0);
    EXPECT_EQ(view.topLevelItem(0)->text(0), "Alpha II");
}

// The same viewer is shown twice, first with the bar range open to editing and then without, and
// at the end the reference must still have no range.
TEST(SongWindows, ViewerHidesTheBarRangeWithoutTimeSignature)
{
    auto song = MakeSong("Alpha", 48);
    // The two -1 values are the first and last bar: the reference names no range, and the viewer
    // then offers the song's full length, up to bar 12.
    tLessonSongReference reference(song->GetID(), 1, 0, -1, -1);
    reference.Song = song.get();
    tSongViewerForm viewer;
    viewer.ShowSongReference(reference);
    auto* box = viewer.findChild<QGroupBox*>("GroupBox_BarRange");
    ASSERT_NE(box, nullptr);
    // isVisible() is true only while the parents are shown too, so the visibility checks come
    // after show().
    viewer.SetRangeEditable(true);
    viewer.show();
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(viewer.Rules().To, 12);
    viewer.hide();
    viewer.SetRangeEditable(false);
    viewer.show();
    EXPECT_FALSE(box->isVisible());
    // 1 is QDialog::Accepted. Even a confirmed viewer must leave the bars at -1 when the range was
    // not editable.
    viewer.done(1);
    EXPECT_EQ(reference.FirstBar, -1);   // never written without a range to choose
    EXPECT_FALSE(viewer.Staff().SheetImage().isNull());
}

// ShowSongDatabase keeps one form between calls. The test follows that form through its two modes,
// which differ in the Cancel button and in the text on the OK button.
TEST(SongWindows, BrowserModesAndItsFirstPath)
{
    // Message boxes end up in this host's list, which the test later expects to be empty. It is
    // declared before the scope object that refers to it, so it is destroyed after it.
    FakeDialogHost dialogs;
    DialogHelpers::ScopedDialogHost scoped(dialogs);
    SongDbFixture store("songwindows");
    // The song is stored and the database closed again before the browser is given the path,
    // because the form reads it through a Database object of its own.
    ASSERT_TRUE(store.db.Open(false));
    StoreSong(store.db, "Alpha", 8);
    store.db.Close(false);
    tSongDatabaseForm& form = MDDatabase::ShowSongDatabase(nullptr, store.db.Path, false);
    // The second call returns the existing form and leaves its path alone, but its last argument
    // still takes effect: true brings the Cancel button checked below.
    tSongDatabaseForm& again = MDDatabase::ShowSongDatabase(nullptr, "/elsewhere/other.db", true);
    EXPECT_EQ(&form, &again);
    EXPECT_EQ(form.Browser().Database.Path, store.db.Path);
    auto* cancel = form.findChild<QPushButton*>("Button_Cancel");
    auto* ok = form.findChild<QPushButton*>("Button_Ok");
    form.show();
    EXPECT_TRUE(cancel->isVisible());
    EXPECT_EQ(ok->text().toStdString(), LangText(90));
    EXPECT_EQ(form.ListView().topLevelItemCount(), 1);
    form.done(2);
    // The same form is switched to the other mode after it was closed, so the button and its text
    // have to be set on each call and not just at construction.
    MDDatabase::ShowSongDatabase(nullptr, store.db.Path, false);
    form.show();
    EXPECT_FALSE(cancel->isVisible());   // browse mode: one closing button
    EXPECT_EQ(ok->text().toStdString(), LangText(95));
    form.done(1);
    EXPECT_TRUE(dialogs.boxes.empty());
    // The form outlives its window being closed. Left alive, it would be handed to a later test
    // with this store's path still in it.
    delete &form;
}

// The widget edits the caller's list through a pointer, so the checks look at the list and at the
// rows.
TEST(SongWindows, ReferenceEditorWidgetListsTheReferences)
{
    auto song = MakeSong("Alpha", 8);
    tLessonSongRefList list;
    // Bars are stored from 0 and shown from 1: first bar 0 and last bar 1 read as "1-2" in the
    // second column.
    tLessonSongReference reference(song->GetID(), 1, 0, 0, 1);
    reference.Song = song.get();
    list.Add(reference);
    // The same reference is added twice on purpose: duplicates stay separate entries with a row
    // each.
    list.Add(reference);
    tSongRefEditWidget widget;
    widget.SetSongRefList(&list);
    widget.show();
    QTreeWidget& view = widget.View();
    ASSERT_EQ(view.topLevelItemCount(), 2);
    EXPECT_EQ(view.topLevelItem(0)->text(0), "Alpha");
    EXPECT_EQ(view.topLevelItem(0)->text(1), "1-2 [...]");
    EXPECT_EQ(view.topLevelItem(0)->data(0, Qt::UserRole).toLongLong(), song->GetID());
    // Nothing is selected yet, so there is no row for Delete to act on.
    EXPECT_FALSE(widget.Button(tSongRefButton::Delete)->isEnabled());
    // Row 1 is the last of two, so it can move up but not down.
    view.topLevelItem(1)->setSelected(true);
    EXPECT_TRUE(widget.Button(tSongRefButton::Delete)->isEnabled());
    EXPECT_TRUE(widget.Button(tSongRefButton::MoveUp)->isEnabled());
    EXPECT_FALSE(widget.Button(tSongRefButton::MoveDown)->isEnabled());
    // One click has to remove the entry from the caller's list as well as the row from the view.
    widget.Button(tSongRefButton::Delete)->click();
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(view.topLevelItemCount(), 1);
}

namespace {

// Records what is played; nothing sounds.
struct SilentPlayer final : ISongPlayback {
    int plays = 0;
    void Stop() override {}
    void PrepareForSongs(int) override {}
    void SetTempo(int, int) override {}
    void PlayVoiceList(tCXVoiceListEdit&, int, int) override { ++plays; }
};

// A user's choice of row in a box, as the window hears it.
void Choose(QComboBox& box, int row)
{
    // Qt does not emit activated for a change made in code, so a window that listens for it would
    // miss setCurrentIndex alone. The index is set first, so that a handler reading the box finds
    // the new row.
    box.setCurrentIndex(row);
    emit box.activated(row);
}

}  // namespace

// Follows three boxes that depend on other choices in the editor, then cancels and checks that the
// song is untouched.
TEST(SongWindows, EditorClefRowsFollowTheStaffTypeAndTempoTakesDigits)
{
    SilentPlayer player;
    auto song = MakeSong("Alpha", 8);
    TMDSongEditorForm editor(nullptr, &player);
    ASSERT_TRUE(editor.SetSong(*song));
    editor.show();
    auto* clef = editor.findChild<QComboBox*>("ComboBox_Clef");
    auto* staffType = editor.findChild<QComboBox*>("ComboBox_StaffType");
    auto* chordRoot = editor.findChild<QComboBox*>("ComboBox_ChordRootTone");
    ASSERT_NE(clef, nullptr);
    EXPECT_EQ(clef->count(), 3);
    // Row 1 turns the single staff into a grand staff: the clef box loses a row and the model's
    // first stave becomes braced.
    Choose(*staffType, 1);
    EXPECT_EQ(clef->count(), 2);   // no alto clef on a grand staff
    EXPECT_TRUE(editor.Model().Voices().System().GetStave(0)->Braced);
    // Going back has to bring the dropped clef row back, so the box must be refilled in both
    // directions.
    Choose(*staffType, 0);
    EXPECT_EQ(clef->count(), 3);
    EXPECT_FALSE(chordRoot->isVisible());
    editor.findChild<QCheckBox*>("CheckBox_Chords")->click();
    // The chords are switched on first, then row 1 of the voice box selects them for editing. The
    // chord root box appears and the note toolbar is disabled.
    Choose(*editor.findChild<QComboBox*>("ComboBox_EditVoiceIndex"), 1);
    EXPECT_TRUE(chordRoot->isVisible());
    EXPECT_FALSE(editor.findChild<QToolBar*>("ToolBar_NoteInput")->isEnabled());
    auto* tempo = editor.findChild<QLineEdit*>("Edit_Tempo");
    // Emptied first, so that the typed digits do not join the tempo already there.
    tempo->clear();
    // The letter is refused and so is the fifth digit, which leaves 1234 of the six characters
    // typed.
    QTest::keyClicks(tempo, "12a345");
    EXPECT_EQ(tempo->text(), "1234");
    // The box keeps the digits as typed while the model limits the value: 1234 becomes 300.
    EXPECT_EQ(editor.Model().Tempo(), 300);
    editor.done(2);
    // The chords were ticked above, so false here shows that the editor works on its own model and
    // leaves the song alone unless confirmed.
    EXPECT_FALSE(song->Chords);   // Cancel: the song as it was
}

// Covers the way from the browser's add button through the editor and back to the stored database.
TEST(SongWindows, BrowserAddsASongThroughTheEditorWindow)
{
    FakeDialogHost dialogs;
    DialogHelpers::ScopedDialogHost scoped(dialogs);
    SongDbFixture store("songeditorhost");
    ASSERT_TRUE(store.db.Open(false));
    StoreSong(store.db, "Alpha", 8);
    store.db.Close(false);
    SilentPlayer player;
    MDSongEdit::tEditorHost host(&player);
    int shown = 0;
    // Takes the place of the modal loop, which would wait for a user. It types a title, confirms
    // and returns the dialog's result, so done() has to come before result().
    host.RunModal = [&shown](TMDSongEditorForm& editor) {
        ++shown;
        editor.show();
        auto* title = editor.findChild<QLineEdit*>("Edit_Title");
        QTest::keyClicks(title, "Brand New");
        editor.done(1);
        return editor.result();
    };
    // The form keeps pointers to the host and the player, so both are declared before it and
    // outlive it.
    tSongDatabaseForm form(nullptr, &host, &player);
    // The path has to be set before Prepare, so that the list is filled from this store.
    form.Browser().Database.Path = store.db.Path;
    form.Prepare(false);
    form.show();
    // click() runs its handlers before it returns, so the editor has been opened and closed by the
    // next line.
    form.findChild<QPushButton*>("Button_AddMelody")->click();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(dialogs.boxes.empty());
    ASSERT_EQ(form.ListView().topLevelItemCount(), 2);
    // Read from the database file and not from the form, which shows that the song was stored and
    // not merely listed. The ORDER BY gives the titles a fixed order to compare.
    EXPECT_EQ(RawQuery(store.db.Path, "SELECT Title FROM Songs ORDER BY Title"),
              (std::vector<std::string>{"Alpha", "Brand New"}));
    EXPECT_GT(ProgramSettingsRec.WindowRect(9).Bottom, 0);   // the editor's rectangle is kept
    form.done(1);
}

// The title filter typed before the browser was closed still stands when it
// opens again, and the list shows only the songs it lets through.
TEST(SongWindows, ABrowserOpenedAgainListsWhatItsTitleFilterShows)
{
    FakeDialogHost dialogs;
    DialogHelpers::ScopedDialogHost scoped(dialogs);
    SongDbFixture store("songwindows");
    ASSERT_TRUE(store.db.Open(false));
    StoreSong(store.db, "Alpha", 8);
    StoreSong(store.db, "Beta", 8);
    StoreSong(store.db, "Alphorn", 8);
    store.db.Close(false);
    SilentPlayer player;
    tSongDatabaseForm form(nullptr, nullptr, &player);
    form.Browser().Database.Path = store.db.Path;
    form.Prepare(false);
    form.show();
    ASSERT_EQ(form.ListView().topLevelItemCount(), 3);
    auto* title = form.findChild<QLineEdit*>("Edit_Title");
    // "Alph" lets Alpha and Alphorn through and holds back Beta, so three rows become two.
    QTest::keyClicks(title, "Alph");
    EXPECT_EQ(form.ListView().topLevelItemCount(), 2);
    form.hide();
    // The same form is prepared again while its title box still holds the text. A refill that
    // ignored the box would list three songs under a filter that admits two.
    form.Prepare(false);
    form.show();
    EXPECT_EQ(title->text(), "Alph");
    EXPECT_EQ(form.ListView().topLevelItemCount(), 2);
    // The label must agree with the filtered list and not with the three songs stored.
    EXPECT_EQ(form.findChild<QLabel*>("Label_MelodiesShownCount")->text(), "2");
    // A picture is saved only when the variable names a folder; no check depends on it.
    if (const char* shots = std::getenv("CANTORIX_SHOTS"))
        form.grab().save(QString(shots) + "/songbrowser.png");
    form.done(1);
}

// The host is run twice on one reference: the first run writes a range, the second has to leave
// that range alone.
TEST(SongWindows, ViewerHostWritesTheChosenBars)
{
    auto song = MakeSong("Alpha", 48);   // 12 bars
    tLessonSongReference reference(song->GetID(), 1, 0, -1, -1);
    reference.Song = song.get();
    MDSongViewer::tViewerHost host;
    host.RunModal = [](tSongViewerForm& viewer) {
        viewer.show();
        auto* from = viewer.findChild<QSpinBox*>("Edit_FromBar");
        auto* to = viewer.findChild<QSpinBox*>("Edit_ToBar");
        // setValue emits valueChanged just as a step with the arrows does, so the viewer reacts as
        // it would to a user.
        to->setValue(5);   // arrows: the range becomes the custom one
        from->setValue(3);
        viewer.done(1);
        return viewer.result();
    };
    EXPECT_TRUE(host.ShowReference(reference, true));
    // The boxes count bars from 1 and the reference from 0, so 3 to 5 is written back as 2 to 4.
    EXPECT_EQ(reference.FirstBar, 2);
    EXPECT_EQ(reference.LastBar, 4);
    host.RunModal = [](tSongViewerForm& viewer) {
        viewer.show();
        EXPECT_FALSE(viewer.findChild<QGroupBox*>("GroupBox_BarRange")->isVisible());
        viewer.done(1);
        return viewer.result();
    };
    // True reports that the viewer was confirmed, not that the bars were changed.
    EXPECT_TRUE(host.ShowReference(reference, false));
    EXPECT_EQ(reference.FirstBar, 2);   // no range to choose: left as it was
}

// Drives the staff with real mouse events. A single click must enter one note, and that note has
// consequences for the meter box and the chord slots.
TEST(SongWindows, AClickOnTheStaffEntersANoteAndLocksTheMeter)
{
    SilentPlayer player;
    std::unique_ptr<tCXSong> song = tCXSong::CreateNew("");
    TMDSongEditorForm editor(nullptr, &player);
    ASSERT_TRUE(editor.SetSong(*song));
    editor.show();
    // The chords are switched on before the note is entered, so that there is a chord voice to
    // count at the end.
    editor.findChild<QCheckBox*>("CheckBox_Chords")->click();
    // Pending layout and paint events are handled now, before the test relies on the size of the
    // staff.
    QApplication::processEvents();
    auto* meter = editor.findChild<QComboBox*>("ComboBox_TimeSignature");
    ASSERT_TRUE(meter->isEnabled());   // an empty song may change its meter
    // The row is looked up by its preset, so the test does not depend on the order of the box's
    // entries.
    for (int row = 0; row < meter->count(); ++row)
        if (tSongEditorModel::TimeSignatureRowPreset(row) == MusicDef::FindTimeSignaturePreset(4, 4))
            Choose(*meter, row);
    ASSERT_EQ(editor.Model().Voices().TimeSignature().Preset(), MusicDef::FindTimeSignaturePreset(4, 4));
    auto* half = editor.findChild<QAction*>("Action_Note_half");
    ASSERT_TRUE(half->isEnabled());   // the meter allows measured values
    half->trigger();
    tStaffWidget& staff = editor.Staff();
    // A reference and not a copy: the loop condition below watches the live voice and stops at the
    // first note entered.
    const tCXStaffVoice& melody = *editor.Model().Voices().GetVoice(2);
    // Down the staff until a press and release land on a pitch.
    for (int y = 20; y < staff.height() - 20 && melody.IsEmpty(); y += 4) {
        // The x stays at 150 and y goes down in steps of 4, so the test needs no knowledge of
        // where the staff lines are drawn.
        const QPoint p(150, y);
        // The move is sent first with no button held, as a real pointer arrives before it presses.
        QMouseEvent move(QEvent::MouseMove, p, staff.mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&staff, &move);
        QTest::mousePress(&staff, Qt::LeftButton, Qt::NoModifier, p);
        QTest::mouseRelease(&staff, Qt::LeftButton, Qt::NoModifier, p);
    }
    // The loop ends as soon as the voice holds something, so a count above 1 would mean that one
    // click entered several notes.
    ASSERT_EQ(melody.Count(), 1);
    EXPECT_EQ(melody.GetNote(0)->NoteValue, 5);   // the value chosen on the toolbar
    EXPECT_FALSE(meter->isEnabled());              // the song holds a note now
    // A half note in 4/4 lasts two beats, hence two slots.
    EXPECT_EQ(editor.Model().ChordVoice()->Count(), 2);   // one chord slot per beat
    editor.done(2);
}

// Sends a context menu event at a computed point in the row and picks the one entry that the menu
// then offers.
TEST(SongWindows, ReferenceCellMenuComesFromTheClickedColumn)
{
    auto song = MakeSong("Alpha", 8);
    tLessonSongRefList list;
    tLessonSongReference reference(song->GetID(), 1, 0, -1, -1);
    reference.Song = song.get();
    list.Add(reference);
    tSongRefEditWidget widget;
    widget.resize(640, 240);
    widget.SetSongRefList(&list);
    widget.show();
    // The row and column positions read below are valid only after the view has been laid out.
    QApplication::processEvents();
    QTreeWidget& view = widget.View();
    const QRect row = view.visualItemRect(view.topLevelItem(0));
    // Ten pixels inside column 3. sectionPosition ignores scrolling, so it equals the viewport
    // position only while the view is not scrolled sideways.
    const int x = view.header()->sectionPosition(3) + 10;   // the evaluated-voice column
    const QPoint at(x, row.center().y());
    // The point is in viewport coordinates, as visualItemRect gives them, so the event goes to the
    // viewport and not to the tree widget itself.
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, view.viewport()->mapToGlobal(at));
    QApplication::sendEvent(view.viewport(), &menuEvent);
    // The menu must open without a loop of its own, or sendEvent would not have returned to let
    // the test look for it.
    auto* menu = widget.findChild<QMenu*>("pmEvalVoice");
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);   // one voice
    EXPECT_TRUE(menu->actions()[0]->isChecked());
    menu->actions()[0]->trigger();
    EXPECT_EQ(view.topLevelItem(0)->text(3).toStdString(), song->VoiceName(0));   // without the menu mark
    menu->hide();
}

// Builds the windows on made-up texts, then walks their child widgets in search of a caption that
// was left out.
TEST(SongWindows, EveryCaptionComesFromItsText)
{
    // Every number gets a text of its own: an empty caption is a control without one.
    LangTexts::ScopedLangTexts texts;
    // Filled before the windows are built, so that they find a text under each number from 1 to
    // 9999. The leading T tells such a text from the column numbers that QTreeWidget puts in a
    // header by default.
    for (int id = 1; id < 10000; ++id)
        texts.Texts().Set(id, "T" + std::to_string(id));
    SilentPlayer player;
    tSongDatabaseForm browser(nullptr, nullptr, &player);
    tSongViewerForm viewer;
    auto song = MakeSong("Alpha", 8);
    tLessonSongReference reference(song->GetID(), 1, 0, -1, -1);
    reference.Song = song.get();
    viewer.ShowSongReference(reference);   // the whole-song choice names the bar count
    TMDSongEditorForm editor(nullptr, &player);
    tSongRefEditWidget references;
    for (QWidget* window : std::initializer_list<QWidget*>{&browser, &viewer, &editor, &references}) {
        // The reference widget is a part of other windows and needs no title of its own.
        if (window != &references)
            EXPECT_FALSE(window->windowTitle().isEmpty()) << window->objectName().toStdString();
        // Labels whose name ends in Count show numbers and may be empty here; nameless labels
        // could not be reported usefully.
        for (const QLabel* label : window->findChildren<QLabel*>())
            if (!label->objectName().endsWith("Count") && !label->objectName().isEmpty())
                EXPECT_FALSE(label->text().isEmpty()) << label->objectName().toStdString();
        for (const QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
            const auto* tool = qobject_cast<const QToolButton*>(button);
            if (tool && tool->arrowType() != Qt::NoArrow)
                continue;   // the tempo arrows are pictures
            // Names starting with qt_ belong to buttons that Qt makes itself, such as the
            // extension button of a toolbar. A button with a picture passes on its tool tip alone.
            if (!button->objectName().isEmpty() && !button->objectName().startsWith("qt_"))
                EXPECT_FALSE(button->text().isEmpty() && button->toolTip().isEmpty())
                    << button->objectName().toStdString();
        }
        for (const QGroupBox* box : window->findChildren<QGroupBox*>())
            EXPECT_FALSE(box->title().isEmpty()) << box->objectName().toStdString();
        for (const QTreeWidget* list : window->findChildren<QTreeWidget*>())
            for (int c = 0; c < list->columnCount(); ++c)
                EXPECT_TRUE(list->headerItem()->text(c).startsWith("T")) << list->objectName().toStdString() << c;
    }
}

// Runs the whole pick with a scripted browser and a viewer that just records the title it was
// given.
TEST(SongWindows, AddPicksInTheBrowserAndOpensTheViewerForOneSong)
{
    FakeDialogHost dialogs;
    DialogHelpers::ScopedDialogHost scoped(dialogs);
    SongDbFixture store("songpick");
    ASSERT_TRUE(store.db.Open(false));
    StoreSong(store.db, "Beta", 8, 62);
    StoreSong(store.db, "Alpha", 12, 60);
    store.db.Close(true);   // the kernel's database, closed between uses
    struct Viewer final : ISongViewerHost {
        std::string title;
        bool ShowReference(tLessonSongReference& reference, bool) override
        {
            title = reference.Song ? reference.Song->Title : "";
            // False stands for a viewer closed without confirming; the picked song stays in the
            // list all the same, as the count below shows.
            return false;
        }
    } viewer;
    SilentPlayer player;
    MDDatabase::tPickHost browser;
    std::string author;
    browser.RunModal = [&author](tSongDatabaseForm& form) {
        form.show();
        // Copied out while the form is open, to show that the teacher's name from the services has
        // reached the browser's database.
        author = form.Browser().Database.AuthorName;
        tCXSongDatabaseListView& list = form.ListView();
        EXPECT_TRUE(form.findChild<QPushButton*>("Button_Cancel")->isVisible());
        // The row is found by its title, so neither the order of storing nor that of the list
        // matters.
        for (int row = 0; row < list.topLevelItemCount(); ++row)
            if (list.topLevelItem(row)->text(0) == "Alpha")
                list.topLevelItem(row)->setCheckState(0, Qt::Checked);   // as the user ticks it
        form.done(1);
        return form.result();
    };
    tSongRefServices services;
    services.SongDatabase = &store.db;
    services.Browser = &browser;
    services.Viewer = &viewer;
    services.Player = &player;
    services.AuthorName = [] { return std::string("Ann Teacher"); };
    // The shared services hold a player and no database, so the widget starts with nothing to pick
    // from until it is given its own.
    tSongRefEditWidget::InstallServices({nullptr, nullptr, nullptr, &player, nullptr});
    tLessonSongRefList list;
    tSongRefEditWidget widget;
    widget.SetSongRefList(&list);
    EXPECT_FALSE(widget.AddButton()->isEnabled());   // no database to pick from
    widget.SetOwnServices(services);                  // as a course's lesson page has its own
    ASSERT_TRUE(widget.AddButton()->isEnabled());
    widget.AddButton()->click();
    // The shared services point to this test's player, so they are cleared before it goes out of
    // scope.
    tSongRefEditWidget::InstallServices({});
    EXPECT_EQ(author, "Ann Teacher");
    ASSERT_EQ(list.Count(), 1);
    ASSERT_EQ(widget.View().topLevelItemCount(), 1);
    EXPECT_EQ(widget.View().topLevelItem(0)->text(0), "Alpha");
    EXPECT_EQ(widget.View().topLevelItem(0)->text(1), "1-2 [...]");   // a new reference takes two bars
    EXPECT_EQ(viewer.title, "Alpha");   // one pick: its viewer opens at once
    EXPECT_TRUE(dialogs.boxes.empty());
    // Picking opened the database, and it has to be closed again afterwards.
    EXPECT_FALSE(store.db.IsOpen());
    delete &MDDatabase::ShowSongDatabase(nullptr, "", true);   // the single browser goes with the test
}
