// The course and setup file chooser without a window: the routines and the
// paths they return, the listing, the save-mode names, what is remembered
// after any ending, and the cloud entry against a scripted connector.

#include "setup/filechooser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/dialoghelpers.h"
#include "core/tests/fake_dialog_host.h"
#include "setup/tests/filechooser_fakes.h"
#include "users/webprotocol.h"

namespace {

namespace fs = std::filesystem;
using Script = std::function<void(tCXfileChooser&)>;

// Plays a click on the entry and then OK. An unlisted name gives index -1, so nothing is selected
// and the confirmation does not close the chooser.
void Pick(tCXfileChooser& c, const std::string& name)
{
    c.SelectEntry(IndexOf(c, name));
    c.ConfirmChoice();
}

// Each test gets its own world, with fresh folders, settings and logs.
class FileChooser : public ::testing::Test {
protected:
    ChooserWorld world;
};

// Runs each routine once with its own script and compares the returned path: a placeholder prefix
// for Common and the cloud cache, the full path elsewhere, and a bare name from the two routines
// fixed on the cloud. A routine that returns false must leave the proposal as it was.
TEST_F(FileChooser, RoutinesReturnPathsInTheirStoredForm)
{
    world.AddCourse(world.user, "d.tut", {"Delta", "Dan", "", 4});
    // Course ID 9 gives the cached file the key KeyOf(9), which the scripted listings repeat so
    // that no download is needed.
    world.AddCourse(world.cache, "x.tut", {"Ex", "Xi", "", 9});
    enum class R { Open, OpenNoCloud, Save, Assign, CloudCourse, CloudName };
    struct Case {
        const char* what;
        R routine;
        bool cloud;
        // Passed in as the path and expected back unchanged when the routine returns false.
        std::string proposal;
        Script script;
        bool result;
        std::string path;
    };
    const std::string user = world.user;
    const std::vector<Case> cases = {
        {"a course of the Common folder", R::Open, false, "", [](auto& c) { Pick(c, "a.tut"); }, true,
         "$$COMMON$$/a.tut"},
        {"a proposed course elsewhere is preselected", R::Open, false, user + "d.tut",
         [](auto& c) { c.ConfirmChoice(); }, true, user + "d.tut"},
        {"a cached cloud course with its listed key", R::Open, true, "$$CLOUDCACHE$$/x.tut",
         [](auto& c) {
             // The proposal already put the chooser on the cloud, and the arriving list selects
             // x.tut by itself, so confirming is enough.
             c.Events().CourseListReceived({{"Ex", "x.tut", "Xi", KeyOf(9), ""}});
             c.ConfirmChoice();
         },
         true, "$$CLOUDCACHE$$/x.tut"},
        {"fixed on the cloud: the bare name", R::CloudCourse, true, "",
         [](auto& c) {
             // The key matches the cached copy here too, so Pick closes the chooser at once
             // without a download.
             c.Events().CourseListReceived({{"Ex", "x.tut", "Xi", KeyOf(9), ""}});
             Pick(c, "x.tut");
         },
         true, "x.tut"},
        {"publishing name, fixed on the cloud", R::CloudName, true, "", [](auto& c) { c.EditChanged("Pub"); c.ConfirmChoice(); },
         true, "Pub.tut"},
        {"assigning a course", R::Assign, false, "", [](auto& c) { Pick(c, "b.tut"); }, true, "$$COMMON$$/b.tut"},
        {"the unreadable course cannot be picked", R::Open, false, "", [](auto& c) { Pick(c, "c.tut"); }, false,
         ""},
        {"save under a new name", R::Save, false, "", [](auto& c) { c.EditChanged("Lesson"); c.ConfirmChoice(); },
         true, "$$COMMON$$/Lesson.tut"},
        {"cancel", R::OpenNoCloud, true, "", [](auto& c) { c.SelectEntry(0); }, false, ""},
    };
    // The cloud flag and the script must be set before the routine is called, because the chooser
    // is created and run inside it.
    for (const Case& k : cases) {
        world.cloudActive = k.cloud;
        world.Script(k.script);
        // Needed because a run remembers its last folder: after the d.tut case the next listing
        // could otherwise start in Mine and miss a.tut.
        DataAxs::SetCourseFolder(ProgramSettingsRec, world.common);   // each case starts in Common
        std::string path = k.proposal;
        bool ok = false;
        switch (k.routine) {
        case R::Open: ok = FileChList::ChooseCourseToOpen(path); break;
        case R::OpenNoCloud: ok = FileChList::ChooseCourseToOpen(path, true); break;
        case R::Save: ok = FileChList::ChooseCourseToSave(path); break;
        case R::Assign: ok = FileChList::ChooseCourseToAssign(path); break;
        case R::CloudCourse: ok = FileChList::ChooseCloudCourse(path); break;
        case R::CloudName: ok = FileChList::ChooseCloudCourseName(path); break;
        }
        EXPECT_EQ(ok, k.result) << k.what;
        EXPECT_EQ(path, k.result ? k.path : k.proposal) << k.what;
    }
    // The listed keys matched the cached file, so no case asked for a download.
    EXPECT_TRUE(world.connector.downloads.empty());
    EXPECT_FALSE(world.connector.alive) << "each routine frees its chooser";
}

// Checks the listing and the cloud offer together. The cloud entry appears only when syncing is
// active and the caller has not ruled it out, and even then the chooser starts on entry 0.
TEST_F(FileChooser, ListsReadableCoursesByTitleAndOffersTheCloudOnlyWhenAllowed)
{
    struct Case {
        bool cloudActive;
        bool noCloud;
        bool offered;
    };
    for (const Case k : {Case{false, false, false}, Case{true, false, true}, Case{true, true, false}}) {
        world.cloudActive = k.cloudActive;
        // Starts as the opposite of the expected value, so a script that never ran would fail the
        // check.
        bool offered = !k.offered;
        std::vector<std::string> captions;
        world.Script([&](tCXfileChooser& c) {
            offered = c.CloudOffered();
            for (const tChooserEntry& e : c.Entries())
                captions.push_back(e.Caption + "|" + e.FileName + "|" + e.Author);
            EXPECT_EQ(c.SelectorIndex(), 0);
        });
        std::string path;
        EXPECT_FALSE(FileChList::ChooseCourseToOpen(path, k.noCloud));
        EXPECT_EQ(offered, k.offered) << k.cloudActive << k.noCloud;
        // The course c.tut is missing because it has no readable header. The blank title of b.tut
        // is replaced by its file name, which also takes part in the sorting: Alpha comes before
        // b.tut.
        EXPECT_EQ(captions, (std::vector<std::string>{"Alpha|a.tut|Ann", "b.tut|b.tut|Bob"}));
    }
    EXPECT_EQ(world.connector.listings, 0) << "no cloud listing unless the cloud entry is chosen";
}

// Covers both file kinds: .TAL and .TUT files are listed like their lower-case forms, while
// selecting by name needs the exact letters.
TEST_F(FileChooser, ListingIgnoresTheExtensionsLetterCaseButSelectionIsExact)
{
    world.AddCourse(world.common, "Mac.TUT", {"From a Mac", "", "", 5});
    ChooserWorld::Write(world.user + "one.tal", "");
    ChooserWorld::Write(world.user + "TWO.TAL", "");
    ChooserWorld::Write(world.user + "notes.txt", "");
    // A folder with a matching extension must not be listed, and neither must notes.txt, which
    // leaves two entries.
    fs::create_directories(world.user + "folder.tal");
    world.Script([](tCXfileChooser& c) {
        ASSERT_EQ(c.Entries().size(), 2u);
        // The order ignores case as well: by byte value the capital T of TWO.TAL would come before
        // the small o of one.tal.
        EXPECT_EQ(c.Entries()[0].Caption, "one.tal");
        EXPECT_EQ(c.Entries()[1].Caption, "TWO.TAL");
        EXPECT_FALSE(c.SelectItemByName("two.tal"));
        EXPECT_TRUE(c.SelectItemByName("TWO.TAL"));
        c.ConfirmChoice();
    });
    std::string path;
    ASSERT_TRUE(FileChList::ChooseExSetupFile(path));
    EXPECT_EQ(path, world.user + "TWO.TAL");

    // The course keeps the letter case of its file name in the returned path.
    world.Script([](tCXfileChooser& c) { Pick(c, "Mac.TUT"); });
    path.clear();
    ASSERT_TRUE(FileChList::ChooseCourseToOpen(path));
    EXPECT_EQ(path, "$$COMMON$$/Mac.TUT");
}

// Each typed name is confirmed in save mode and the end of the returned path compared. OK must
// stay disabled while the name is empty or only blanks.
TEST_F(FileChooser, SaveModeNamesAndTheOkButton)
{
    struct Case {
        bool course;
        const char* typed;
        const char* ending;
    };
    // Lesson and Drill gain the extension of their kind, while my.tutorial stays as typed. The
    // last name loses its outer blanks and keeps .TAL, with no second extension added.
    for (const Case k : {Case{true, "Lesson", "/Lesson.tut"}, Case{true, "my.tutorial", "/my.tutorial"},
                         Case{false, "Drill", "/Drill.tal"}, Case{false, " Drill.TAL ", "/Drill.TAL"}}) {
        world.Script([&](tCXfileChooser& c) {
            EXPECT_FALSE(c.OkEnabled());
            EXPECT_TRUE(c.EditVisible() && c.HelpVisible());
            c.EditChanged("  ");
            EXPECT_FALSE(c.OkEnabled());
            c.EditChanged(k.typed);
            EXPECT_TRUE(c.OkEnabled());
            c.ConfirmChoice();
        });
        std::string path;
        // The second argument puts the setup chooser into save mode; the course side has a routine
        // of its own for that.
        const bool ok = k.course ? FileChList::ChooseCourseToSave(path) : FileChList::ChooseExSetupFile(path, true);
        ASSERT_TRUE(ok) << k.typed;
        EXPECT_TRUE(path.ends_with(k.ending)) << path;
    }
}

// Covers both directions between edit field and list in save mode, then open mode, where there is
// no edit field and OK depends on the selection alone.
TEST_F(FileChooser, TypingANameSelectsItsEntryAndOpenModeWaitsForASelection)
{
    world.Script([](tCXfileChooser& c) {
        // The single letter a is enough to select a.tut, and the edit field then shows the full
        // name because the fake window reports no focus.
        c.EditChanged("a");
        EXPECT_EQ(c.SelectedIndex(), IndexOf(c, "a.tut"));
        EXPECT_EQ(c.EditText(), "a.tut") << "the edit follows the selection when it has no focus";
        // No entry fits zz, so the earlier selection must go; otherwise the list would point to a
        // file other than the one typed.
        c.EditChanged("zz");
        EXPECT_EQ(c.SelectedIndex(), -1);
        c.Close(kMrCancel);
    });
    std::string path = "$$COMMON$$/b.tut";
    EXPECT_FALSE(FileChList::ChooseCourseToSave(path));

    world.Script([](tCXfileChooser& c) {
        EXPECT_FALSE(c.OkEnabled());
        EXPECT_FALSE(c.EditVisible());
        c.ConfirmChoice();
        EXPECT_EQ(c.ModalResult(), kMrNone) << "nothing selected, nothing chosen";
        c.SelectEntry(IndexOf(c, "a.tut"));
        EXPECT_TRUE(c.OkEnabled());
        EXPECT_TRUE(c.DescriptionEnabled());
        // The line break in the stored text becomes a br tag, and the author follows in a new
        // paragraph after the bold label from the language texts.
        EXPECT_EQ(c.DescriptionText(), "First steps<br>and more<p><b>" + LangText(4361) + ":</b> Ann");
        // Ends up in the ShowTipText service, which is why one tip is counted after the run.
        c.ShowDescription();
        c.SelectEntry(IndexOf(c, "b.tut"));
        EXPECT_FALSE(c.DescriptionEnabled()) << "b has no description";
    });
    path.clear();
    // The script selects a course but does not confirm it, so the run counts as cancelled.
    EXPECT_FALSE(FileChList::ChooseCourseToOpen(path));
    ASSERT_EQ(world.tips.size(), 1u);
}

// The script changes folder, column widths and window size and then simply returns, which means
// Cancel. All of it must still be stored, while the caller's path stays untouched.
TEST_F(FileChooser, EveryEndingRemembersFolderColumnsAndSize)
{
    world.Script([](tCXfileChooser& c) {
        // These come from the rectangle ChooserWorld stored: 510 - 10 = 500 and 320 - 20 = 300.
        EXPECT_EQ(c.WindowWidth(), 500);
        EXPECT_EQ(c.WindowHeight(), 300);
        c.SelectorChanged(0);
        // The folder is stored as given, with the .. still in it, so the expected value below is
        // Common/../Mine/ and not the shortened path.
        c.SetFolder(c.Folder() + "../Mine/", false);
        c.SetColumnWidth(0, 150);
        c.SetColumnWidth(1, 90);
        c.SetColumnWidth(2, 70);
        c.SetWindowSize(640, 400);
    });
    std::string path = "keep";
    EXPECT_FALSE(FileChList::ChooseCourseToOpen(path));
    EXPECT_EQ(path, "keep");
    const tProgramSettingsRec& rec = ProgramSettingsRec;
    // The three columns are kept as small integers two positions apart, at 844, 846 and 848.
    EXPECT_EQ(rec.SmallInt(844), 150);
    EXPECT_EQ(rec.SmallInt(846), 90);
    EXPECT_EQ(rec.SmallInt(848), 70);
    const tWindowRect rect = rec.WindowRect(kFileChooserRectSlot);
    // Resizing moves only the right and bottom edges: the corner stays at 10, 20 while the size
    // becomes 640 by 400.
    EXPECT_EQ(rect.Left, 10);
    EXPECT_EQ(rect.Top, 20);
    EXPECT_EQ(rect.Width(), 640);
    EXPECT_EQ(rect.Height(), 400);
    EXPECT_EQ(DataAxs::GetCourseFolder(rec), world.common + "../Mine/");
    EXPECT_EQ(DataAxs::GetSetupFolder(rec), world.user) << "the setup folder is the other one";
}

// Without the cloud, Browse is shown even at access 1. With it, levels 2 and 3 show the button and
// levels 0 and 1 hide it.
TEST_F(FileChooser, BrowseIsShownByCloudStateAndAccess)
{
    struct Case {
        bool cloud;
        int access;
        bool shown;
    };
    for (const Case k : {Case{false, 1, true}, Case{true, 1, false}, Case{true, 2, true}, Case{true, 3, true},
                         Case{true, 0, false}}) {
        world.cloudActive = k.cloud;
        world.access = k.access;
        // Set to the wrong value first, so the check fails if the script did not run.
        bool shown = !k.shown;
        world.Script([&](tCXfileChooser& c) { shown = c.BrowseVisible(); });
        std::string path;
        (void)FileChList::ChooseCourseToSave(path);   // cancelled
        EXPECT_EQ(shown, k.shown) << k.cloud << " " << k.access;
    }
}

// The system dialogs are replaced by a host that hands out prepared answers. A file picked there
// closes the chooser by itself, with no ConfirmChoice, first for opening a course and then for
// saving a setup.
TEST_F(FileChooser, BrowseOpensThroughTheSystemDialogs)
{
    FakeDialogHost host;
    // Installed for this scope only; host is declared first so that it outlives the installation.
    DialogHelpers::ScopedDialogHost installed(host);
    world.AddCourse(world.user, "d.tut", {"Delta", "Dan", "", 4});
    host.fileAnswers.push_back({world.user + "d.tut"});
    world.Script([](tCXfileChooser& c) { c.Browse(); });
    std::string path;
    ASSERT_TRUE(FileChList::ChooseCourseToOpen(path));
    EXPECT_EQ(path, world.user + "d.tut");
    ASSERT_EQ(host.fileRequests.size(), 1u);
    EXPECT_EQ(host.fileRequests[0].filter, "Cantorix 6.1/6.0/5.0|*.tut");
    // The system dialog opens in the folder the chooser is showing, here the stored course folder.
    EXPECT_EQ(host.fileRequests[0].initialFolder, world.common);

    host.fileAnswers.push_back({world.user + "Saved.tal"});
    world.Script([](tCXfileChooser& c) {
        c.EditChanged("Saved");
        c.Browse();
    });
    path.clear();
    ASSERT_TRUE(FileChList::ChooseExSetupFile(path, true));
    EXPECT_EQ(path, world.user + "Saved.tal");
}

// ---- the cloud entry ----------------------------------------------------------

class CloudChooser : public FileChooser {
protected:
    // The base class has already built the world, but the setting still counts because the service
    // reads the flag when the chooser asks.
    CloudChooser() { world.cloudActive = true; }
    // Selector entry 0 is the local folder and entry 1 the cloud; this starts a listing.
    static void ChooseCloud(tCXfileChooser& c) { c.SelectorChanged(1); }
};

// The connector gives no reply here, so the chooser is seen while it waits: one row without a file
// column, which can be clicked but not confirmed, and Browse disabled.
TEST_F(CloudChooser, ConnectorGetsTheCredentialsAndAPlaceholderShowsUntilTheListArrives)
{
    world.Script([this](tCXfileChooser& c) {
        ChooseCloud(c);
        EXPECT_EQ(world.connector.listings, 1);
        ASSERT_EQ(c.Entries().size(), 1u);
        EXPECT_FALSE(c.Entries()[0].HasFileColumn);
        EXPECT_FALSE(c.BrowseEnabled());
        c.SelectEntry(0);
        c.ConfirmChoice();
        EXPECT_EQ(c.ModalResult(), kMrNone) << "the placeholder is no choice";
    });
    std::string path;
    EXPECT_FALSE(FileChList::ChooseCourseToOpen(path));
    // These are the values of the Credentials service in ChooserWorld, handed on through
    // SetCredentials.
    EXPECT_EQ(world.connector.account, "school");
    EXPECT_EQ(world.connector.password, "secret");
    EXPECT_GE(world.connector.cancels, 1) << "a new listing cancels what is pending";
}

// Runs the same listing twice, once through the open routine and once fixed on the cloud. Only the
// first run may delete cached files that the service no longer lists.
TEST_F(CloudChooser, ListingPrunesStaleCacheFilesUnlessFixedOnTheCloud)
{
    for (const bool fixed : {false, true}) {
        // Written anew for each pass, because the first one removes z.tut.
        for (const char* name : {"p.tut", "Q.tut", "z.tut"})
            ChooserWorld::Write(world.cache + name, "old");
        world.Script([](tCXfileChooser& c) {
            // The routine fixed on the cloud has it selected from the start, so the selector is
            // touched only for the other one.
            if (!c.CloudSelected())
                c.SelectorChanged(1);
            // The service lists q.tut in lower case while the cache holds Q.tut; an exact
            // comparison would delete that file.
            c.Events().CourseListReceived({{"P", "p.tut", "", 1, ""}, {"Q", "q.tut", "", 2, ""}});
            EXPECT_EQ(c.Entries().size(), 2u);
        });
        std::string path;
        (void)(fixed ? FileChList::ChooseCloudCourse(path) : FileChList::ChooseCourseToOpen(path));
        EXPECT_TRUE(fs::exists(world.cache + "p.tut"));
        EXPECT_TRUE(fs::exists(world.cache + "Q.tut")) << "names compare without case";
        // The listing does not name z.tut, so it is gone after the open routine and still there
        // after the fixed one.
        EXPECT_EQ(fs::exists(world.cache + "z.tut"), fixed) << fixed;
    }
}

// The cached file has course ID 7. A listing with KeyOf(7) returns it at once, while KeyOf(8)
// marks it as outdated, so the chooser fetches the course and replaces the file before it returns
// the same path.
TEST_F(CloudChooser, CachedCourseIsReturnedOnlyWithTheListedKey)
{
    struct Case {
        std::uint64_t listedKey;
        bool downloaded;
    };
    for (const Case k : {Case{KeyOf(7), false}, Case{KeyOf(8), true}}) {
        // Puts the old contents and header back, so both passes start from the same cached copy.
        world.AddCourse(world.cache, "k.tut", {"Kay", "", "", 7});
        world.connector.downloads.clear();
        world.Script([&](tCXfileChooser& c) {
            ChooseCloud(c);
            c.Events().CourseListReceived({{"Kay", "k.tut", "", k.listedKey, ""}});
            Pick(c, "k.tut");
            // Still open after the confirmation means that a download is under way. OK is disabled
            // meanwhile and the caption says so.
            if (c.ModalResult() == kMrNone) {
                EXPECT_FALSE(c.OkEnabled());
                EXPECT_EQ(c.FolderCaption(), LangText(FileChooserText::kTxtDownloading));
                c.Events().CourseReceived({"Kay", "k.tut", "", k.listedKey, "new bytes"});
                // The course itself has already closed the chooser, so this closing event must not
                // disturb the result.
                c.Events().RequestDone(weNoError, kMethodGetTutor);
            }
        });
        std::string path;
        ASSERT_TRUE(FileChList::ChooseCourseToOpen(path));
        EXPECT_EQ(path, "$$CLOUDCACHE$$/k.tut");
        EXPECT_EQ(world.connector.downloads.size(), k.downloaded ? 1u : 0u);
        // The text written by AddCourse shows that the cached copy was left alone; the other text
        // shows that it was replaced.
        EXPECT_EQ(ChooserWorld::Read(world.cache + "k.tut"), k.downloaded ? "new bytes" : "course k.tut");
    }
}

// A proposal in the cloud cache makes the chooser start on the cloud and request the list by
// itself. The proposed course is remembered until the list arrives, since there is nothing to
// select before that.
TEST_F(CloudChooser, ProposedCloudPathStartsOnTheCloudAndSelectsItsCourse)
{
    world.Script([this](tCXfileChooser& c) {
        EXPECT_TRUE(c.CloudSelected());
        EXPECT_EQ(world.connector.listings, 1);
        EXPECT_EQ(c.SelectedIndex(), -1);
        c.Events().CourseListReceived({{"A", "a.tut", "", 1, ""}, {"C", "c.tut", "", 3, ""}});
        // The list holds two courses, so this shows that the proposed name decides and not the
        // first row.
        EXPECT_EQ(c.SelectedIndex(), IndexOf(c, "c.tut"));
    });
    std::string path = "$$CLOUDCACHE$$/c.tut";
    EXPECT_FALSE(FileChList::ChooseCourseToOpen(path));
}

// Feeds names from the service that would lead out of the cache folder, into a subfolder or to a
// dot file. Such a course is not written, and the chooser stays open with no file name; an
// ordinary name with an unusual extension goes through.
TEST_F(CloudChooser, DownloadedNamesStayInsideTheCache)
{
    struct Case {
        const char* name;
        bool written;
    };
    // Joined to the cache folder, ../x.tut would land in the shared root and a/b.tut in a
    // subfolder a, which are the two places checked at the end.
    for (const Case k : {Case{"../x.tut", false}, Case{"a/b.tut", false}, Case{"..", false}, Case{".hidden.tut", false},
                         Case{"my.tutorial", true}}) {
        world.Script([&](tCXfileChooser& c) {
            ChooseCloud(c);
            c.Events().CourseListReceived({{"T", k.name, "", 1, ""}});
            Pick(c, k.name);
            // For the accepted name this event alone writes the file and closes the chooser; no
            // RequestDone follows.
            c.Events().CourseReceived({"T", k.name, "", 1, "data"});
            if (!k.written) {
                EXPECT_EQ(c.ModalResult(), kMrNone) << "the dialog stays open";
                EXPECT_TRUE(c.FileName().empty());
                c.Close(kMrCancel);
            }
        });
        std::string path;
        EXPECT_EQ(FileChList::ChooseCourseToOpen(path), k.written) << k.name;
        if (k.written) {
            EXPECT_EQ(path, std::string("$$CLOUDCACHE$$/") + k.name);
        }
    }
    EXPECT_FALSE(fs::exists(world.root + "x.tut"));
    EXPECT_FALSE(fs::exists(world.cache + "a"));
    EXPECT_EQ(ChooserWorld::Read(world.cache + "my.tutorial"), "data");
}

// The new contents go through a temporary file beside the target, so when that cannot be made the
// cached copy must survive whole and the chooser must not report a choice.
TEST_F(CloudChooser, FailedWriteKeepsTheOldCopy)
{
    world.AddCourse(world.cache, "w.tut", {"W", "", "", 1});
    // The inner folder matters: a plain remove would delete an empty folder of that name but fails
    // on one with contents.
    fs::create_directories(world.cache + "w.tut.tmp/blocker");   // the rewrite cannot make its temporary file
    world.Script([](tCXfileChooser& c) {
        ChooseCloud(c);
        // Key 99 differs from that of the cached course ID 1, which forces the download.
        c.Events().CourseListReceived({{"W", "w.tut", "", 99, ""}});
        Pick(c, "w.tut");
        c.Events().CourseReceived({"W", "w.tut", "", 99, "replacement"});
        EXPECT_EQ(c.ModalResult(), kMrNone);
        EXPECT_TRUE(c.FileName().empty());
    });
    std::string path;
    EXPECT_FALSE(FileChList::ChooseCourseToOpen(path));
    EXPECT_EQ(ChooserWorld::Read(world.cache + "w.tut"), "course w.tut");
}

// The two kinds of failure are told apart by the method number. A failed listing empties the list
// and shows the full error; a failed download keeps the list, clears the caption and shows the
// brief one.
TEST_F(CloudChooser, FailedRequestsShowTheirErrorBoxes)
{
    world.Script([this](tCXfileChooser& c) {
        ChooseCloud(c);
        c.Events().RequestDone(weNoConnection, kMethodListTutors);
        EXPECT_TRUE(c.Entries().empty()) << "a failed listing clears the list";
        // Choosing the cloud again after the failure starts over, and the chooser must accept the
        // new list.
        ChooseCloud(c);
        c.Events().CourseListReceived({{"G", "g.tut", "", 1, ""}});
        // There is no g.tut in the cache, so confirming it has to request a download.
        Pick(c, "g.tut");
        c.Events().RequestDone(weAppServerError, kMethodGetTutor);
        EXPECT_EQ(c.Entries().size(), 1u) << "a failed download keeps the list";
        EXPECT_TRUE(c.FolderCaption().empty());
        EXPECT_EQ(world.connector.downloads, std::vector<std::string>{"g.tut"});
    });
    std::string path;
    EXPECT_FALSE(FileChList::ChooseCourseToOpen(path));
    EXPECT_EQ(world.fullErrors, (std::vector<std::pair<int, int>>{{kMethodListTutors, weNoConnection}}));
    EXPECT_EQ(world.briefErrors, (std::vector<std::pair<int, int>>{{kMethodGetTutor, weAppServerError}}));
}

// Picking a local course for an assignment asks whether to publish it. Yes with a successful
// upload returns the path in the cloud cache; No, or an upload that fails, returns false.
TEST_F(CloudChooser, AssignmentPublishesLocalCoursesFirst)
{
    FakeDialogHost host;
    DialogHelpers::ScopedDialogHost installed(host);
    struct Case {
        int answer;
        bool publishes;
        bool result;
        std::string path;
    };
    for (const Case& k : {Case{DialogHelpers::idYes, true, true, "$$CLOUDCACHE$$/a.tut"},
                         Case{DialogHelpers::idNo, false, false, ""}, Case{DialogHelpers::idYes, false, false, ""}}) {
        world.published.clear();
        world.publishResult = k.publishes;
        host.answers = {k.answer};
        world.Script([](tCXfileChooser& c) {
            // Goes to the local folder, Common, where a.tut lies.
            c.SelectorChanged(0);
            Pick(c, "a.tut");
        });
        std::string path;
        EXPECT_EQ(FileChList::ChooseCourseForAssignment(path), k.result);
        if (k.result) {
            EXPECT_EQ(path, k.path);
        }
        // Counts attempts and not successes: the fake records the path before it returns its
        // result, so the third case has one entry although it fails.
        EXPECT_EQ(world.published.size(), k.answer == DialogHelpers::idYes ? 1u : 0u);
    }
    ASSERT_FALSE(host.boxes.empty());
    // An exact comparison, so an extra flag on the question box would fail as well.
    EXPECT_EQ(host.boxes[0].flags, DialogHelpers::mbYesNo | DialogHelpers::mbIconQuestion);
}

// The header reader throws while the chooser is running. The exception must not reach the caller:
// the routine returns false and the proposed path stays as it was.
TEST_F(FileChooser, ErrorsInsideTheRunEndWithFalse)
{
    tFileChooserServices s = world.Services();
    s.ReadCourseHeader = [](const std::string&) -> std::unique_ptr<tTutorHeaderV6> { throw std::runtime_error("x"); };
    // Takes the place of the services installed by the world until the end of this test, and is
    // destroyed before the world is.
    ScopedFileChooserServices throwing(s);
    world.Script([](tCXfileChooser& c) { c.ConfirmChoice(); });
    std::string path = "$$COMMON$$/a.tut";
    EXPECT_FALSE(FileChList::ChooseCourseToOpen(path));
    EXPECT_EQ(path, "$$COMMON$$/a.tut");
}

}  // namespace
