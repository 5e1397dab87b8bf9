/*
 * Tests the cloud synchroniser end to end: its requests go over the loopback service to a state
 * object that logs them, and the replies are merged into a user store, class list, result files
 * and course cache in a scratch folder. A test prepares both sides, calls the sync and compares
 * the log, the files and the recorded boxes. Windows come from a factory that hands out probes,
 * whose onWaiting hook runs during the modal wait and can release held replies or press the
 * button. Uploads that return early need a wait until PendingCount is 0.
 */
#include "users/cloudsync.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "core/base64.h"
#include "core/classes.h"
#include "core/results.h"
#include "platform/atomicfile.h"
#include "users/tests/cloudfixture.h"

namespace {

namespace fs = std::filesystem;

// A result entry as the service keeps it: header and items, Base64.
tResultInfo MakeResult(double start, int area = 1, int items = 1)
{
    tResultInfo result;
    result.Header.ExerciseType = static_cast<std::uint8_t>(area);
    result.Header.StartTime = start;
    result.Header.Score = 7;
    for (int i = 0; i < items; ++i)
        result.Items.push_back({1, 2, "item" + std::to_string(i)});
    result.Header.ItemCount = static_cast<std::uint16_t>(items);
    // Computed last, over the finished entry. A test that changes the header afterwards has to
    // compute it again, as the ones that set a user ID do.
    result.Header.Check = result.ComputeCheck();
    return result;
}

std::string EntryBase64(const tResultInfo& result)
{
    const tFileResultExtV6 items = result.GetStoredItems();
    // The header comes first and the items follow without gaps: item i starts at kResultHeaderSize
    // + i * kResultItemSize.
    std::vector<std::uint8_t> bytes(kResultHeaderSize + items.size() * kResultItemSize);
    result.Header.ToBytes(bytes.data());
    for (std::size_t i = 0; i < items.size(); ++i)
        items[i].ToBytes(bytes.data() + kResultHeaderSize + i * kResultItemSize);
    return OSCommon::EncodeBase64Bytes(bytes);
}

std::string ResultElement(const tResultInfo& result, bool inactive = false)
{
    // The local time is derived from the same start time as the entry's header, and the state
    // element is added for removed results alone.
    return "<result><localtime>" + std::to_string(Webconnect::EncodeLocalTime(result.Header.StartTime)) +
           "</localtime><data>" + EntryBase64(result) + "</data>" + (inactive ? "<state>inactive</state>" : "") +
           "</result>";
}

std::string ResultsReply(const std::string& user, const std::string& results)
{
    return "<results><username>" + user + "</username>" + results + "</results>";
}

int Count(const std::string& text, const std::string& part)
{
    int count = 0;
    // The search goes on one character after each hit, so overlapping hits count too: aa is found
    // twice in aaa.
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

class RecordingReceiver final : public Messages::IMessageReceiver {
public:
    std::vector<unsigned> messages;
    // Keeps the message number and drops both parameters.
    void HandleMessage(unsigned message, std::intptr_t, std::intptr_t) override { messages.push_back(message); }
};

class CloudSyncTest : public CloudStoreTest {
protected:
    CloudSyncTest()
    {
        CloudProgress::SetFactory([this](CloudProgress::tKind) {
            // The probe refers to onWaiting itself, so a hook assigned after the window was made
            // still runs.
            auto made = std::make_unique<ProbeProgress>(onWaiting);
            // The window itself goes to the caller, so a pointer kept here is valid as long as the
            // synchroniser keeps its window.
            windows.push_back(made.get());
            return made;
        });
        sync = std::make_unique<tCloudSync>();
        sync->SetCredentials(teacher);   // as the first full sync does
        std::ofstream(folder.data + "Class.da6");   // start-up makes the empty data files
        classes.LoadFromFile();
        SetClassList(&classes);
    }
    ~CloudSyncTest() override
    {
        // The synchroniser goes first, while the class list, the factory and the hook its windows
        // refer to still exist.
        sync.reset();
        SetClassList(nullptr);
        CloudProgress::SetFactory(nullptr);
    }

    // Answers one method with a fixed reply; the state answers the rest.
    void Answer(const std::string& method, const std::string& reply)
    {
        service.SetHandler([this, method, reply](const std::string& head, const std::string& body) {
            // The state handles the request first, so it is logged and takes effect as usual; just
            // the body of the matching reply is replaced.
            FakeCloud::tBehaviour behaviour = cloud.Handle(head, body);
            if (body.find("method=\"" + method + "\"") != std::string::npos)
                behaviour.body = reply;
            return behaviour;
        });
    }

    std::vector<tResultPtr> ResultsOf(const tUserInfo& user)
    {
        tResultFileList file;
        // Reads the file afresh, which shows what was saved and leaves the shared result list
        // alone.
        file.LoadUser(user.userID);
        std::vector<tResultPtr> results;
        for (int i = 0; i < file.Count(); ++i)
            results.push_back(file.GetResult(i));
        return results;
    }

    // Declared before sync, so it is destroyed after the windows that refer to it.
    std::function<void(ProbeProgress&)> onWaiting;
    std::vector<ProbeProgress*> windows;
    tClassList classes{folder.data};
    std::unique_ptr<tCloudSync> sync;
};

}   // namespace

TEST_F(CloudSyncTest, NothingHappensWithSyncOff)
{
    teacher->SetOption(uoEnableCloudSync, false);
    sync->SyncAll();
    sync->UploadResults();
    sync->SyncResultsOfUsers({"teach"});
    EXPECT_FALSE(sync->DeleteResultsOfUsers({"teach"}, true, 5));
    EXPECT_FALSE(sync->PublishCourse(folder.root + "x.tut", true));
    EXPECT_EQ(cloud.log.size(), 0u);
    // A window may have been made, but it must not have been shown.
    EXPECT_TRUE(windows.empty() || windows[0]->Shown == 0);
    ASSERT_EQ(host.boxes.size(), 1u);   // publishing says why
    EXPECT_EQ(host.boxes[0].message, "T7029");

    // With no current user there is no profile to sync, and the calls must send nothing either.
    store.SetCurrentUser(nullptr);
    sync->SyncAll();
    sync->UploadResults();
    EXPECT_EQ(cloud.log.size(), 0u);
}

TEST_F(CloudSyncTest, DeferredSyncPostsToTheCommonForm)
{
    RecordingReceiver common;
    sync->Hooks.MainCommon = &common;
    sync->PostDeferredSync();
    // The second call comes while working offline and must post nothing, so one message arrives
    // for two calls.
    sync->WorkingOffline = true;
    sync->PostDeferredSync();
    Messages::DefaultQueue().Deliver();
    EXPECT_EQ(common.messages, std::vector<unsigned>{WM_STARTCLOUDSYNC});
}

TEST_F(CloudSyncTest, SeventyNamesGoOutAsThirtyOneThirtyOneAndEight)
{
    std::vector<std::string> names;
    for (int i = 0; i < 70; ++i) {
        names.push_back("s" + std::to_string(100 + i));
        AddCloud(names.back(), "S");
    }
    cloud.heldMethods = {"getresults"};
    std::vector<int> sizes;
    onWaiting = [&](ProbeProgress&) {
        // Waits until all three requests are held at once, which shows that they go out without
        // waiting for one another's replies. The sizes are taken from the elements in the bodies:
        // 70 = 31 + 31 + 8.
        if (sizes.empty() && service.Held() == 3) {
            for (const FakeCloud::tLoggedRequest& r : cloud.Logged("getresults"))
                sizes.push_back(Count(r.body, "<results>"));
            service.ReleaseHeld();
        }
    };
    sync->SyncResultsOfUsers(names);
    // The order in which the service logs parallel requests is not fixed.
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (std::vector<int>{8, 31, 31}));
    EXPECT_EQ(cloud.Count("getresults"), 3);
    EXPECT_EQ(sync->PendingCount(), 0);
    EXPECT_TRUE(host.boxes.empty());
}

TEST_F(CloudSyncTest, OneLoginBoxPerBatch)
{
    std::vector<std::string> names;
    for (int i = 0; i < 70; ++i) {
        names.push_back("s" + std::to_string(100 + i));
        AddCloud(names.back(), "S");
    }
    // The service now expects another password, so each of the three requests of this batch would
    // fail its login.
    cloud.password = "changed";
    sync->SetCredentials(teacher);
    sync->SyncResultsOfUsers(names);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].message, "T7015");
    EXPECT_EQ(windows.at(0)->ModalResult(), CloudProgress::mrNo);
    // The first failure ends the wait, while other requests of the batch may still be on their
    // way.
    EXPECT_TRUE(WaitUntil([&] { return sync->PendingCount() == 0; }));
}

TEST_F(CloudSyncTest, MergeAddsNewSkipsKnownDeletesInactiveAndStopsAtAnUnknownUser)
{
    tUserInfo* stud = AddCloud("stud", "S");
    tUserInfo* later = AddCloud("later", "L");
    // Two different starting times, so that it shows afterwards whose time was moved on.
    stud->cloudLastSyncServertime = 10;
    later->cloudLastSyncServertime = 20;
    ASSERT_TRUE(store.SaveUser(*stud));
    ASSERT_TRUE(store.SaveUser(*later));
    tResultInfo known = MakeResult(45000.25);
    tResultInfo removed = MakeResult(45001.5, 2);
    for (tResultInfo* r : {&known, &removed}) {
        // The user ID is part of the header, so the check is computed anew after it is set.
        DataAxs::SetResultUserId(r->Header, stud->userID);
        r->Header.Check = r->ComputeCheck();
        ASSERT_TRUE(tResultFileList::AppendToFile(*r));
    }
    const tResultInfo fresh = MakeResult(45002.75, 3, 2);
    tResultInfo badCheck = MakeResult(45003.5, 4);
    // Flipping some bits makes sure the check no longer fits the content.
    badCheck.Header.Check ^= 0x5a5a;
    const tResultInfo inactiveNew = MakeResult(45004.5, 5);
    const tResultInfo tooShort = MakeResult(45005.5, 6);
    std::string shortData = EntryBase64(tooShort);
    std::vector<std::uint8_t> cut = OSCommon::DecodeBase64Text(shortData);
    // The header still announces one item, but the data ends ten bytes behind it; such an entry is
    // dropped.
    cut.resize(kResultHeaderSize + 10);

    // An entry in the shared list, to show at the end that the merge works on the files without
    // touching the loaded list.
    ResultFileList().AddResult(std::make_shared<tResultInfo>(MakeResult(1)));
    // The reply mixes known, new, doubled, wrongly checked, removed and cut entries for stud, then
    // names an unknown user, and ends with later, whose new result must not be reached.
    Answer("getresults", OkReply(ResultsReply("stud", ResultElement(known) + ResultElement(fresh) + ResultElement(fresh) +
                                                       ResultElement(badCheck) + ResultElement(removed, true) +
                                                       ResultElement(inactiveNew, true) +
                                                       "<result><localtime>9</localtime><data>" +
                                                       OSCommon::EncodeBase64Bytes(cut) + "</data></result>") +
                                         ResultsReply("nobody", ResultElement(fresh)) +
                                         ResultsReply("later", ResultElement(fresh)),
                                     "4242"));
    sync->SyncResultsOfUsers({"stud", "later"});

    const std::vector<tResultPtr> results = ResultsOf(*stud);
    // known stays, fresh is added once although it came twice, and badCheck is added. removed
    // goes, inactiveNew is not added and the cut entry is skipped, which leaves 3.
    ASSERT_EQ(results.size(), 3u);
    std::vector<double> starts;
    for (const tResultPtr& r : results) {
        starts.push_back(r->Header.StartTime);
        EXPECT_EQ(DataAxs::GetResultUserId(r->Header), stud->userID);
        // Bit 0 marks a result still to be uploaded; a downloaded one must not carry it.
        EXPECT_EQ(r->Header.Flags & 1, 0);
    }
    std::sort(starts.begin(), starts.end());
    EXPECT_EQ(starts, (std::vector<double>{45000.25, 45002.75, 45003.5}));
    for (const tResultPtr& r : results)
        if (r->Header.StartTime == 45003.5) {
            EXPECT_EQ(r->Header.Check, badCheck.Header.Check);   // kept as it came
        }
    EXPECT_EQ(stud->cloudLastSyncServertime, 4242);
    // The list after the unknown user is not merged, and the views keep theirs.
    EXPECT_TRUE(ResultsOf(*later).empty());
    EXPECT_EQ(later->cloudLastSyncServertime, 20);
    EXPECT_EQ(ResultFileList().Count(), 1);
    // The list is shared by the whole program, so the entry must not stay for later tests.
    ResultFileList().Clear();
}

TEST_F(CloudSyncTest, UnwritableResultsFileKeepsTheServerTime)
{
    tUserInfo* stud = AddCloud("stud", "S");
    stud->cloudLastSyncServertime = 10;
    ASSERT_TRUE(store.SaveUser(*stud));
    // A folder where the file belongs: nothing can replace it.
    fs::create_directories(DataAxs::GetResultFilePath(stud->userID));
    Answer("getresults", OkReply(ResultsReply("stud", ResultElement(MakeResult(45002.75))), "4242"));
    sync->SyncResultsOfUsers({"stud"});
    EXPECT_EQ(cloud.Count("getresults"), 1);
    // Moving the time on to 4242 would count the unsaved result as received, so 10 has to stay.
    EXPECT_EQ(stud->cloudLastSyncServertime, 10);
}

TEST_F(CloudSyncTest, ListingPagesStoreTheTimeOnlyAtTheEnd)
{
    cloud.pageSize = 2;
    for (const char* name : {"a", "b", "c", "d", "e"})
        cloud.AddUser(name);
    EXPECT_TRUE(sync->RequestUserList());
    const auto pages = cloud.Logged("listusers");
    // Five users in pages of two make 2 + 2 + 1, so three requests. The first has no cursor, the
    // next two go on at 2 and 4.
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(Count(pages[0].body, "<cursor>"), 0);
    EXPECT_NE(pages[1].body.find("<cursor>2</cursor>"), std::string::npos);
    EXPECT_NE(pages[2].body.find("<cursor>4</cursor>"), std::string::npos);
    // The old time goes out with all pages: a new one stored after page one would change the
    // question half-way.
    for (const auto& page : pages)
        EXPECT_NE(page.body.find("<timestamp>0</timestamp>"), std::string::npos);
    EXPECT_EQ(teacher->cloudLastTeacherSyncServertime, cloud.clock);
    EXPECT_TRUE(sync->UserListComplete());
    EXPECT_EQ(store.Count(), 6);   // the five listed students arrived
    EXPECT_FALSE(sync->RequestUserList());   // complete: nothing sent
    EXPECT_EQ(cloud.Count("listusers"), 3);
}

TEST_F(CloudSyncTest, SkipDuringTheListingStartsAgainFromTheStoredTime)
{
    cloud.pageSize = 2;
    for (const char* name : {"a", "b", "c", "d", "e"})
        cloud.AddUser(name);
    teacher->cloudLastTeacherSyncServertime = 3;
    service.SetHandler([this](const std::string& head, const std::string& body) {
        FakeCloud::tBehaviour behaviour = cloud.Handle(head, body);
        // Holds back the second page alone, so the first one has already been answered when the
        // button is pressed.
        behaviour.hold = body.find("<cursor>2</cursor>") != std::string::npos;
        return behaviour;
    });
    onWaiting = [this](ProbeProgress& window) {
        if (service.Held() == 1)
            window.ClickButton();
    };
    EXPECT_FALSE(sync->RequestUserList());
    EXPECT_FALSE(sync->UserListRunning());
    EXPECT_FALSE(sync->UserListComplete());
    // One page arrived, but the listing did not reach its end, so the time is not moved on.
    EXPECT_EQ(teacher->cloudLastTeacherSyncServertime, 3);
    service.ReleaseHeld();

    service.SetHandler(cloud.Handler());
    onWaiting = nullptr;
    cloud.log.clear();
    EXPECT_TRUE(sync->RequestUserList());
    const auto pages = cloud.Logged("listusers");
    ASSERT_FALSE(pages.empty());
    // The new listing begins at the first page with the stored time 3; the cursor of the broken
    // one is forgotten.
    EXPECT_NE(pages[0].body.find("<timestamp>3</timestamp>"), std::string::npos);
    EXPECT_EQ(Count(pages[0].body, "<cursor>"), 0);
}

// Unlisted profiles go only after a listing that reached its end, and only this account's.
TEST_F(CloudSyncTest, RefreshDeletesOnlyAfterACompleteListing)
{
    for (const char* name : {"a", "b"})
        cloud.AddUser(name);
    AddCloud("a", "A");
    AddCloud("gone", "G");
    // Same user name under another account, which this account's listing says nothing about.
    AddCloud("gone", "Other school", 1, "elsewhere");
    const auto names = [this] {
        std::vector<std::string> found;
        for (int i = 0; i < store.Count(); ++i)
            found.push_back(store.GetUser(i)->cloudAccount + "/" + store.GetUser(i)->cloudUsername);
        std::sort(found.begin(), found.end());
        return found;
    };
    const std::vector<std::string> before = names();

    // First a listing that the service refuses: no profile may go, and one box tells the user.
    cloud.forcedErrors["listusers"] = "100";
    sync->RefreshUserList();
    EXPECT_EQ(names(), before);
    EXPECT_EQ(host.boxes.size(), 1u);

    cloud.forcedErrors.clear();
    cloud.heldMethods = {"listusers"};
    // Next a listing that the user breaks off while its reply is held; that must not delete
    // anything either.
    onWaiting = [this](ProbeProgress& window) {
        if (service.Held() == 1)
            window.ClickButton();
    };
    sync->RefreshUserList();
    EXPECT_EQ(names(), before);
    service.ReleaseHeld();

    cloud.heldMethods.clear();
    onWaiting = nullptr;
    sync->RefreshUserList();
    // school/gone is deleted as unlisted, school/b arrives from the listing, and the profile of
    // the same name elsewhere stays, as does the current user.
    EXPECT_EQ(names(), (std::vector<std::string>{"elsewhere/gone", "school/a", "school/b", "school/teach"}));
}

TEST_F(CloudSyncTest, ClassMergeKeepsOtherAccountsAndSafeCoursePaths)
{
    tClassInfo mine;
    mine.SetIds(0, 5);
    mine.SetName("Dropped");
    mine.SetOwnerAccount("school");
    tClassInfo theirs;
    theirs.SetIds(0, 99);
    theirs.SetName("Their class");
    theirs.SetOwnerAccount("elsewhere");
    tClassInfo renamed;
    renamed.SetIds(0, 1);
    renamed.SetName("Old name");
    renamed.SetOwnerAccount("school");
    for (const tClassInfo* c : {&mine, &theirs, &renamed})
        ASSERT_TRUE(classes.SaveClassRecord(*c));
    classes.LoadFromFile();
    // Id 1 matches an existing record and renames it, 2 and 3 are new, and 5 is missing, so
    // Dropped goes. Id 99 belongs to another account and stays. The path that climbs out of the
    // folder is left empty.
    sync->MergeCloudClasses({{"Choir", 1, "song.tut"}, {"Band", 2, "../evil.tut"}, {"Brass", 3, ""}});

    std::vector<std::string> found;
    for (int i = 0; i < classes.Count(); ++i) {
        const tClassInfo* c = classes.GetClass(i);
        found.push_back(c->GetOwnerAccount() + " " + std::to_string(c->CloudId()) + " " + c->GetName() + " [" +
                        c->GetCoursePath() + "]");
    }
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"elsewhere 99 Their class []", "school 1 Choir [$$CLOUDCACHE$$/song.tut]",
                                               "school 2 Band []", "school 3 Brass []"}));
}

TEST_F(CloudSyncTest, DownloadedCoursesStayInsideTheCache)
{
    const std::string cache = DataAxs::Folders().CloudCacheDir;
    cloud.classes = {{1, "Choir", "keep.tut"}};
    // Membership in class 1 makes the sync ask for its course, keep.tut.
    teacher->CloudClasses.Add(1);
    ASSERT_TRUE(store.SaveUser(*teacher));
    std::ofstream(cache + "keep.tut") << "old copy";
    // The service names other files than the one asked for.
    const auto tutor = [](const std::string& name) {
        return "<tutor><filename>" + name + "</filename><id>1</id><data>QUJD</data></tutor>";
    };
    // The two unusable names come first, so new.tut also shows that they do not stop the rest of
    // the reply.
    Answer("gettutor", OkReply(tutor("../outside.tut") + tutor("a/b.tut") + tutor("new.tut")));
    sync->SyncAll();
    // The cache path ends in a slash: the first parent_path strips it, the second steps up to the
    // folder where ../outside.tut would land.
    EXPECT_FALSE(fs::exists(fs::path(cache).parent_path().parent_path() / "outside.tut"));
    EXPECT_FALSE(fs::exists(cache + "a"));
    EXPECT_TRUE(fs::exists(cache + "new.tut"));
    EXPECT_EQ(fs::status(cache + "new.tut").permissions() & fs::perms::all, fs::perms(0666));
    ASSERT_EQ(host.boxes.size(), 2u);
    EXPECT_EQ(host.boxes[0].message, "T6158");
    EXPECT_EQ(host.boxes[0].details, "../outside.tut");

    // A write that cannot take the file's lock keeps the old copy.
    host.boxes.clear();
    Answer("gettutor", OkReply(tutor("keep.tut")));
    const Files::OpenResult lock = Files::LockForReplace(cache + "keep.tut");
    ASSERT_GE(lock.fd, 0);
    sync->SyncAll();
    std::ifstream kept(cache + "keep.tut");
    std::string text((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "old copy");
    ::close(lock.fd);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].details, "keep.tut");
}

// A failed course download keeps the user's course states; a course gone
// from the service is dropped.
TEST_F(CloudSyncTest, CourseStatesAreCheckedOnlyAfterACompleteSync)
{
    struct Case {
        const char* name;
        std::string error;
        bool kept;
    };
    const Case cases[] = {{"service failure", "100", true}, {"course removed", "400", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Selected anew in each case, as the choice may be gone after the one before.
        teacher->CurrentMode.SelectCourseFile("$$CLOUDCACHE$$/gone.tut", false);
        ASSERT_NE(teacher->CurrentMode.OwnChoice, nullptr);
        cloud.forcedErrors["gettutor"] = c.error;
        sync->SyncAll();
        // Without a request for the course the check on the next line would prove nothing.
        EXPECT_EQ(cloud.Count("gettutor") > 0, true);
        EXPECT_EQ(teacher->CurrentMode.OwnChoice != nullptr, c.kept);
        cloud.log.clear();
        host.boxes.clear();
    }
}

// A failure's result ends the windowless progress at once, as the window's
// done() hides it: a success that comes in the same round of replies finds
// it hidden and cannot turn the failed sync into a complete one (the course
// states would then be checked against a cache without the course).
TEST_F(CloudSyncTest, AResultEndsTheWindowlessProgressAtOnce)
{
    // Both start with values other than the expected ones, so the test also fails if the hook does
    // not run.
    bool visibleAfter = true;
    int resultAfter = CloudProgress::mrNone;
    onWaiting = [&](ProbeProgress& window) {
        window.SetModalResult(CloudProgress::mrNo);
        visibleAfter = window.Visible();
        // What the sync does for a success right behind the failure.
        if (window.Visible())
            window.SetModalResult(CloudProgress::mrYes);
        resultAfter = window.ModalResult();
    };
    ProbeProgress progress(onWaiting);
    EXPECT_EQ(progress.ShowModal(), CloudProgress::mrNo);
    EXPECT_FALSE(visibleAfter);
    EXPECT_EQ(resultAfter, CloudProgress::mrNo);
    EXPECT_FALSE(progress.Visible());
}

TEST_F(CloudSyncTest, StaleProfileYesUploadsWithOverride)
{
    sync->SetCredentials(teacher);
    cloud.AddUser("teach");
    cloud.users["teach"].timestamp = 999999;   // newer than ours
    host.answers = {DialogHelpers::idYes};
    sync->SyncBeforeExit();
    ASSERT_FALSE(host.boxes.empty());
    EXPECT_EQ(host.boxes[0].message, "T7057");
    EXPECT_EQ(host.boxes[0].details, "T7058");
    EXPECT_EQ(host.boxes[0].flags, 52);
    const auto edits = cloud.Logged("edituser");
    // The first upload is refused because the service's timestamp 999999 is newer. The Yes from
    // the box sends it again, this time with the override.
    ASSERT_EQ(edits.size(), 2u);
    EXPECT_EQ(edits[0].body.find("allowoverride"), std::string::npos);
    EXPECT_NE(edits[1].body.find("allowoverride=\"true\""), std::string::npos);
    EXPECT_EQ(cloud.Count("editassignments"), 1);
    // After the upload the profile takes over the service's timestamp, so the two sides agree.
    EXPECT_EQ(teacher->cloudProfileLastModified, cloud.users["teach"].timestamp);
    EXPECT_EQ(sync->PendingCount(), 0);
}

TEST_F(CloudSyncTest, ExitSyncSendsProfileAndUnsentResultsAndWaits)
{
    tResultInfo result = MakeResult(45010.5);
    DataAxs::SetResultUserId(result.Header, teacher->userID);
    result.Header.Flags = 3;   // to upload, of an assigned course
    result.Header.LessonNumber = 1;
    result.Header.Check = result.ComputeCheck();
    ASSERT_TRUE(tResultFileList::AppendToFile(result));
    sync->SetCredentials(teacher);
    sync->SyncBeforeExit();
    EXPECT_EQ(cloud.Count("edituser"), 1);
    const auto posts = cloud.Logged("postresults");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_NE(posts[0].body.find("<assignedcourseresult>true</assignedcourseresult>"), std::string::npos);
    ASSERT_EQ(cloud.users["teach"].results.size(), 1u);
    EXPECT_EQ(cloud.users["teach"].results[0].localTime, Webconnect::EncodeLocalTime(45010.5));
    EXPECT_EQ(sync->PendingCount(), 0);
    EXPECT_GT(teacher->cloudLastSyncLocaltime, 45010.5);   // sent up to now
    // Nothing is sent twice, also after a results download in between.
    sync->SyncResultsOfUsers({"teach"});
    sync->UploadResults();
    EXPECT_TRUE(WaitUntil([&] { return sync->PendingCount() == 0; }));
    EXPECT_EQ(cloud.Count("postresults"), 1);
}

// The exit sync's two requests both fail: the user reads one box, in words,
// with no internal code.
TEST_F(CloudSyncTest, AFailedExitSyncSaysItOnceInWords)
{
    tResultInfo result = MakeResult(45010.5);
    DataAxs::SetResultUserId(result.Header, teacher->userID);
    result.Header.Flags = 1;   // to upload
    result.Header.Check = result.ComputeCheck();
    ASSERT_TRUE(tResultFileList::AppendToFile(result));
    // Replaces the state with a service that answers everything with status 500, so nothing is
    // logged or stored.
    service.SetHandler([](const std::string&, const std::string&) { return FakeCloud::tBehaviour{500, ""}; });
    sync->SyncBeforeExit();
    EXPECT_EQ(sync->PendingCount(), 0);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].message, "T7006");
    // The text T9267 %s filled with the status 500.
    EXPECT_EQ(host.boxes[0].details, "T9267 500");
}

// A profile whose cloud user name is empty (an offline session's exit, say)
// sends neither its profile nor its results: they would reach the service
// under no name. With the name they go.
TEST_F(CloudSyncTest, ExitSyncSendsNothingWithoutAUserName)
{
    tResultInfo result = MakeResult(45010.5);
    DataAxs::SetResultUserId(result.Header, teacher->userID);
    result.Header.Flags = 1;
    result.Header.LessonNumber = 1;
    result.Header.Check = result.ComputeCheck();
    ASSERT_TRUE(tResultFileList::AppendToFile(result));
    const std::string name = teacher->cloudUsername;
    teacher->cloudUsername.clear();
    // A synchroniser of its own, so that it gets its credentials while the name is empty.
    tCloudSync nameless;
    nameless.SetCredentials(teacher);
    nameless.SyncBeforeExit();
    nameless.UploadResults();
    EXPECT_EQ(cloud.Count("postresults"), 0);
    EXPECT_EQ(cloud.Count("edituser"), 0);

    teacher->cloudUsername = name;
    tCloudSync named;
    named.SetCredentials(teacher);
    named.SyncBeforeExit();
    const auto posts = cloud.Logged("postresults");
    // The result held back before is still waiting and goes out now, once.
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_NE(posts[0].body.find("username=\"teach\""), std::string::npos) << posts[0].body;
}

TEST_F(CloudSyncTest, PublishingACachedCourseCopiesNothing)
{
    const std::string cache = DataAxs::Folders().CloudCacheDir;
    ASSERT_TRUE(WriteCourseFile(cache + "mine.tut", "Mine"));
    EXPECT_TRUE(sync->PublishCourse("$$CLOUDCACHE$$/mine.tut", true));
    EXPECT_EQ(cloud.tutors.count("mine.tut"), 1u);
    // One file in the folder: the published course itself, with no second copy beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(cache), fs::directory_iterator()), 1);

    // From elsewhere: copied into the cache under the chosen name.
    ASSERT_TRUE(WriteCourseFile(folder.root + "draft.tut", "Draft"));
    sync->Hooks.ChooseCloudCourseName = [](std::string& name) {
        // The proposal is the file name without its folder; what the hook leaves in name is used
        // for the cache and the service.
        EXPECT_EQ(name, "draft.tut");
        name = "final.tut";
        return true;
    };
    EXPECT_TRUE(sync->PublishCourse(folder.root + "draft.tut", false));
    EXPECT_TRUE(fs::exists(cache + "final.tut"));
    EXPECT_FALSE(fs::exists(cache + "draft.tut"));
    EXPECT_EQ(cloud.tutors.count("final.tut"), 1u);
    sync->Hooks.ChooseCloudCourseName = [](std::string&) { return false; };
    EXPECT_FALSE(sync->PublishCourse(folder.root + "draft.tut", false));
    // The two successful calls; the cancelled choice of name uploads nothing.
    EXPECT_EQ(cloud.Count("posttutor"), 2);
}

TEST_F(CloudSyncTest, DeletingACourseRemovesTheCachedCopyOnlyOnSuccess)
{
    const std::string cache = DataAxs::Folders().CloudCacheDir;
    std::ofstream(cache + "there.tut") << "x";
    std::ofstream(cache + "missing.tut") << "x";
    // Known to the service, unlike missing.tut, whose deletion therefore fails and leaves the
    // cached copy.
    cloud.tutors["there.tut"] = {"There", "A", "QUJD", 1};
    EXPECT_TRUE(sync->DeleteCloudCourse("there.tut"));
    EXPECT_FALSE(fs::exists(cache + "there.tut"));
    EXPECT_FALSE(sync->DeleteCloudCourse("missing.tut"));
    EXPECT_TRUE(fs::exists(cache + "missing.tut"));
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].message, "T7006");
    EXPECT_EQ(windows.at(0)->Label(), "T7070");
}

TEST_F(CloudSyncTest, DeletionQueueRunsFiveAtATime)
{
    std::vector<std::string> names;
    for (int i = 0; i < 7; ++i) {
        names.push_back("s" + std::to_string(i));
        cloud.AddUser(names.back());
        // The limit of 300 lies between the two times, 100 and 500, so one result per user must
        // remain.
        cloud.users[names.back()].results = {{100, "QUJD", false, 1}, {500, "QUJD", false, 2}};
    }
    EXPECT_TRUE(sync->DeleteResultsOfUsers(names, true, 300));
    EXPECT_EQ(cloud.Count("deleteresults"), 7);
    for (const std::string& name : names)
        EXPECT_EQ(cloud.users[name].results.size(), 1u) << name;
    EXPECT_TRUE(sync->DeleteUserQueue().Empty());
}

// A results post whose reply is lost may or may not have been stored. The
// next uploads first ask the service what it holds and send only the rest:
// the service ends with the result once, whether the lost post was stored or
// not, in the same session or after a new start.
TEST_F(CloudSyncTest, ALostPostReplyNeverLeavesASecondCopy)
{
    struct tCase {
        const char* name;
        bool stored;      // the service kept the post whose reply was lost
        bool restart;     // the next uploads come from a new synchroniser
    };
    const tCase cases[] = {
        {"stored, same session", true, false},
        {"not stored, same session", false, false},
        {"stored, after a restart", true, true},
        {"not stored, after a restart", false, true},
    };
    for (const tCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from nothing: new synchroniser, no results or log at the service, no
        // sync times, and a result file with one entry.
        sync = std::make_unique<tCloudSync>();
        sync->SetCredentials(teacher);
        cloud.users["teach"].results.clear();
        cloud.log.clear();
        teacher->cloudLastSyncLocaltime = -1;
        teacher->cloudLastSyncServertime = -1;
        tResultInfo result = MakeResult(45020.25);
        DataAxs::SetResultUserId(result.Header, teacher->userID);
        result.Header.Flags = 1;   // to upload
        result.Header.LessonNumber = 1;
        result.Header.Check = result.ComputeCheck();
        fs::remove(DataAxs::GetResultFilePath(teacher->userID));
        ASSERT_TRUE(tResultFileList::AppendToFile(result));

        int lost = 1;
        service.SetHandler([&](const std::string& head, const std::string& body) {
            const bool post = body.find("method=\"postresults\"") != std::string::npos;
            if (post && lost > 0) {
                --lost;
                FakeCloud::tBehaviour behaviour;
                // An unstored post does not reach the state, so it is not logged either. That is
                // why the log counts one post in both kinds of case.
                if (c.stored)
                    behaviour = cloud.Handle(head, body);
                behaviour.closeMidBody = true;
                return behaviour;
            }
            return cloud.Handle(head, body);
        });
        sync->UploadResults();
        ASSERT_TRUE(WaitUntil([&] { return sync->PendingCount() == 0; }));
        ASSERT_EQ(lost, 0);
        // Checks the set-up: the service holds the result or does not, while the client cannot
        // tell which.
        EXPECT_EQ(cloud.users["teach"].results.size(), c.stored ? 1u : 0u);

        // A new synchroniser knows nothing about the lost reply apart from what the profile and
        // the files hold.
        if (c.restart) {
            sync = std::make_unique<tCloudSync>();
            sync->SetCredentials(teacher);
        } else {
            sync->UploadResults();
            ASSERT_TRUE(WaitUntil([&] { return sync->PendingCount() == 0; }));
        }
        sync->SyncAll();
        sync->SyncBeforeExit();
        ASSERT_EQ(cloud.users["teach"].results.size(), 1u);
        EXPECT_EQ(cloud.users["teach"].results[0].localTime, Webconnect::EncodeLocalTime(45020.25));
        EXPECT_GT(teacher->cloudLastSyncLocaltime, 45020.25);   // counted as sent now
        EXPECT_EQ(cloud.Count("postresults"), 1);   // the stored lost one, or the one after the unstored
        service.DropHandler();   // before the case's locals go
        service.SetHandler(cloud.Handler());
    }
}
