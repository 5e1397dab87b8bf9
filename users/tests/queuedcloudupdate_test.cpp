/*
 * Tests a batch that uploads or downloads the profiles of many users through the fake online
 * service, with a limited number of requests in flight. Names are queued first; RunUploads and
 * RunDownloads then work through their queues while a progress window waits. The fixture replaces
 * that window with a probe whose waiting hook lets a test look at the running batch, release held
 * replies or close the window. Results are read from the requests the service logged, the queues
 * left over and the boxes shown.
 */
#include "users/queuedcloudupdate.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/userlists.h"
#include "users/tests/cloudfixture.h"

namespace {

class QueuedUpdateTest : public CloudStoreTest {
protected:
    QueuedUpdateTest()
    {
        // Hands the window over to the caller and keeps a plain pointer to it, so entries in
        // dialogs may be used only while their batch is alive.
        CloudProgress::SetFactory([this](CloudProgress::tKind) {
            auto made = std::make_unique<ProbeProgress>(onWaiting);
            dialogs.push_back(made.get());
            return made;
        });
    }
    // The factory captures this and must be gone before the fixture is.
    ~QueuedUpdateTest() override { CloudProgress::SetFactory(nullptr); }

    // Holds the method's replies and lets them go only once every request
    // of the batch has reached the service, so the number in flight shows.
    void ReleaseWhenAllArrived(tQueuedCloudUserUpdate& batch, const std::string& method)
    {
        cloud.heldMethods = {method};
        onWaiting = [this, &batch](ProbeProgress&) {
            const int inFlight = static_cast<int>(batch.Connector().PendingRequests().size());
            maxInFlight = std::max(maxInFlight, inFlight);
            // Releases only when every open request is held at the service. With twelve names,
            // five are sent and held, the peak is noted as 5, and then all five replies go at once
            // to make room for the next.
            if (inFlight > 0 && service.Held() == inFlight)
                service.ReleaseHeld(inFlight);
        };
    }

    // Lists the user names in the logged requests, sorted because the sending order does not
    // matter. Duplicates stay in, so a name sent twice makes the comparison fail.
    std::vector<std::string> SentNames(const std::string& method)
    {
        std::vector<std::string> names;
        for (const FakeCloud::tLoggedRequest& r : cloud.Logged(method)) {
            const std::string tag = "<username>";
            const std::size_t at = r.body.find(tag);
            // Takes the text between the tag and the next '<'. For "<username>s03<" at position 0
            // the tag is 10 long and the next '<' is at 13, so the length is 13 - 0 - 10 = 3.
            names.push_back(r.body.substr(at + tag.size(), r.body.find('<', at + tag.size()) - at - tag.size()));
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    std::function<void(ProbeProgress&)> onWaiting;
    std::vector<ProbeProgress*> dialogs;
    int maxInFlight = 0;
};

}   // namespace

TEST_F(QueuedUpdateTest, EmptyQueueSucceedsWithoutTheWindow)
{
    tQueuedCloudUserUpdate batch(kSectionTimestamp | kSectionTeacherData);
    EXPECT_TRUE(batch.RunUploads());
    EXPECT_TRUE(batch.RunDownloads());
    // The window object exists, but it was never shown.
    EXPECT_EQ(dialogs.at(0)->Shown, 0);
    EXPECT_EQ(cloud.log.size(), 0u);
}

TEST_F(QueuedUpdateTest, TwelveNamesRunFiveAtATimeEachOnce)
{
    std::vector<std::string> names;
    for (int i = 0; i < 12; ++i) {
        // Padded to two digits so that text order equals number order ("s02" before "s10") and
        // names matches the sorted result of SentNames.
        names.push_back("s" + std::string(i < 10 ? "0" : "") + std::to_string(i));
        AddCloud(names.back(), "S");
    }
    tQueuedCloudUserUpdate batch(kSectionTimestamp | kSectionTeacherData);
    for (const std::string& name : names)
        batch.AddUser(name);
    ReleaseWhenAllArrived(batch, "edituser");
    EXPECT_TRUE(batch.RunUploads());
    EXPECT_EQ(maxInFlight, kMaxRequestsInFlight);
    EXPECT_EQ(SentNames("edituser"), names);
    EXPECT_TRUE(batch.UploadQueue().Empty());
    EXPECT_EQ(dialogs.at(0)->Label(), "T7040");
    EXPECT_EQ(dialogs.at(0)->ButtonCaption(), "T93");
    // Every upload overrides a newer profile on the service.
    for (const FakeCloud::tLoggedRequest& r : cloud.Logged("edituser"))
        EXPECT_NE(r.body.find("allowoverride=\"true\""), std::string::npos);
}

TEST_F(QueuedUpdateTest, FirstRefusalCancelsTheRestWithOneLoginBox)
{
    for (int i = 0; i < 8; ++i)
        AddCloud("s" + std::to_string(i), "S");
    // Every request will now be refused. Five of the eight go out before the first refusal is
    // handled; it cancels the others without further boxes, and 8 - 5 = 3 names stay queued.
    cloud.password = "changed";
    tQueuedCloudUserUpdate batch(kSectionTimestamp | kSectionClasses);
    for (int i = 0; i < 8; ++i)
        batch.AddUser("s" + std::to_string(i));
    EXPECT_FALSE(batch.RunUploads());
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].message, "T7015");
    EXPECT_TRUE(batch.Connector().PendingRequests().empty());
    EXPECT_FALSE(batch.KeepGoing());
    EXPECT_EQ(batch.UploadQueue().Count(), 3);   // never sent; kept for another run
}

TEST_F(QueuedUpdateTest, NamesAreQueuedOnceWhateverTheirCase)
{
    tQueuedCloudUserUpdate batch(kSectionTimestamp | kSectionClasses);
    for (const char* name : {"ann", "Ann", "ANN", "bob", "ann"})
        batch.AddUser(name);
    // The first spelling is the one kept, and both queues receive the name.
    EXPECT_EQ(batch.UploadQueue().Names(), (std::vector<std::string>{"ann", "bob"}));
    EXPECT_EQ(batch.DownloadQueue().Count(), 2);
}

TEST_F(QueuedUpdateTest, AddUsersOfListTakesTheRange)
{
    tBasicUserFilterList list;
    for (const char* name : {"c", "a", "b"})
        list.Add(name, AddCloud(name, name));
    struct Case {
        int first, last;
        std::vector<std::string> queued;
    };
    // The list keeps the order c, a, b, so index 0 is "c". -1 leaves that end open, and 9 is cut
    // to the last entry: {2, 9} takes only "b". The queue gives its names back sorted.
    const Case cases[] = {{-1, -1, {"a", "b", "c"}}, {1, -1, {"a", "b"}}, {-1, 0, {"c"}}, {2, 9, {"b"}}};
    for (const Case& c : cases) {
        tQueuedCloudUserUpdate batch(kSectionTimestamp | kSectionClasses);
        batch.AddUsersOfList(list, c.first, c.last);
        EXPECT_EQ(batch.UploadQueue().Names(), c.queued) << c.first << ".." << c.last;
    }
}

// Names without a local profile use no slot, so the names after them still go.
TEST_F(QueuedUpdateTest, NamesWithoutAProfileDoNotEndTheBatch)
{
    AddCloud("z1", "Z");
    AddCloud("z2", "Z");
    tQueuedCloudUserUpdate batch(kSectionTimestamp | kSectionTeacherData);
    // Five unknown names, as many as may be in flight, come first; if each took a slot, z1 and z2
    // would never start.
    for (const char* name : {"a1", "a2", "a3", "a4", "a5", "z1", "z2"})
        batch.AddUser(name);
    EXPECT_TRUE(batch.RunUploads());
    EXPECT_EQ(SentNames("edituser"), (std::vector<std::string>{"z1", "z2"}));
    EXPECT_TRUE(batch.UploadQueue().Empty());
}

TEST_F(QueuedUpdateTest, DownloadsReadEachReplyIntoItsProfile)
{
    tUserInfo* local = AddCloud("stud", "Old");
    cloud.AddUser("stud", "<firstname>New</firstname><lastname>Name</lastname>");
    cloud.AddUser("ghost", "<firstname>Nobody</firstname>");
    for (int i = 0; i < 6; ++i)
        cloud.AddUser("x" + std::to_string(i));
    tQueuedCloudUserUpdate batch(kSectionTimestamp | kSectionTeacherData);
    for (const char* name : {"stud", "ghost", "x0", "x1", "x2", "x3", "x4", "x5"})
        batch.AddUser(name);
    ReleaseWhenAllArrived(batch, "getuser");
    EXPECT_TRUE(batch.RunDownloads());
    EXPECT_EQ(maxInFlight, kMaxRequestsInFlight);
    // All eight are requested, also those without a local profile; their replies must not create
    // one.
    EXPECT_EQ(cloud.Count("getuser"), 8);
    EXPECT_EQ(dialogs.at(0)->Label(), "T7056");

    EXPECT_EQ(local->firstname, "New");
    // A second list on the same folder shows that the new data was saved, not just changed in
    // memory.
    tUserFileListV61 reread(folder.data);
    reread.LoadAllUsers();
    int ghosts = 0;
    for (int i = 0; i < reread.Count(); ++i) {
        tUserInfo* user = reread.GetUser(i);
        ASSERT_TRUE(reread.ReloadUser(*user));
        if (user->cloudUsername == "stud") {
            EXPECT_EQ(user->lastname, "Name");
        }
        ghosts += user->cloudUsername == "ghost" || user->firstname == "Nobody";
    }
    EXPECT_EQ(ghosts, 0);
}

TEST_F(QueuedUpdateTest, CloseBoxCancelsEveryRequest)
{
    for (int i = 0; i < 3; ++i)
        AddCloud("s" + std::to_string(i), "S");
    cloud.heldMethods = {"edituser"};
    tQueuedCloudUserUpdate batch(kSectionTimestamp | kSectionTeacherData);
    for (int i = 0; i < 3; ++i)
        batch.AddUser("s" + std::to_string(i));
    onWaiting = [this](ProbeProgress& dialog) {
        // Three requests are below the limit of five, so all of them are in flight when the window
        // closes.
        if (service.Held() == 3)
            dialog.Close();
    };
    EXPECT_FALSE(batch.RunUploads());
    EXPECT_EQ(dialogs.at(0)->ModalResult(), CloudProgress::mrCancel);
    EXPECT_TRUE(batch.Connector().PendingRequests().empty());
    EXPECT_EQ(batch.PendingCount(), 0);
    // Lets the late replies go after the cancel; they must not raise a box.
    service.ReleaseHeld();
    EXPECT_TRUE(host.boxes.empty());
}
