/*
 * Runs a course upload against a fake cloud service and checks the result code, the started flag,
 * the requests sent and the boxes shown. The fixture writes a course file and puts a probe in
 * place of the progress window, so an upload runs to its end with nobody at the screen. A test
 * first prepares the fake service, the box answers or the onWaiting hook, then starts the upload,
 * then reads the logs.
 */
#include "users/tutorupload.h"

#include <string>

#include <gtest/gtest.h>

#include "users/tests/cloudfixture.h"

namespace {

class TutorUploadTest : public CloudStoreTest {
protected:
    TutorUploadTest()
    {
        // The lambda captures this and stays installed after the constructor, so the destructor
        // has to take it out again. onWaiting is read when the window is made, so a test must set
        // it before Run.
        CloudProgress::SetFactory([this](CloudProgress::tKind kind) {
            EXPECT_EQ(kind, CloudProgress::tKind::TutorUpload);
            return std::make_unique<ProbeProgress>(onWaiting);
        });
        EXPECT_TRUE(WriteCourseFile(path, "Ear basics"));
    }
    ~TutorUploadTest() override { CloudProgress::SetFactory(nullptr); }

    int Run(bool overwrite = false)
    {
        started = false;
        return CloudUpload::RunTutorUpload(path, overwrite, started);
    }

    std::function<void(ProbeProgress&)> onWaiting;
    const std::string path = folder.root + "song.tut";
    bool started = false;
};

}   // namespace

TEST_F(TutorUploadTest, NewCourseGoesUpWhole)
{
    EXPECT_EQ(Run(), CloudProgress::mrYes);
    EXPECT_TRUE(started);
    ASSERT_EQ(cloud.tutors.count("song.tut"), 1u);
    const FakeCloud::tStoredTutor& stored = cloud.tutors["song.tut"];
    EXPECT_EQ(stored.title, "Ear basics");
    EXPECT_EQ(stored.author, "Ida");
    EXPECT_NE(stored.id, 0);
    tMemoryStream file;
    ASSERT_TRUE(file.LoadFromFile(path));
    std::vector<std::uint8_t> data;
    ASSERT_TRUE(Webconnect::DecodeBase64Strict(stored.data, data));
    EXPECT_EQ(data, file.Bytes());
    EXPECT_NE(cloud.Logged("posttutor").at(0).body.find("allowoverwrite=\"false\""), std::string::npos);
}

// A course of the same name on the service is replaced only after Yes.
TEST_F(TutorUploadTest, ExistingCourseIsReplacedOnlyAfterYes)
{
    struct Case {
        int answer;
        int result;
        std::size_t posts;
    };
    // With Yes the first post is refused, the box asks, and a second post carries allowoverwrite
    // true, which makes two. With No the first post stays the only one and the stored title is
    // still Old.
    const Case cases[] = {{DialogHelpers::idYes, CloudProgress::mrYes, 2}, {DialogHelpers::idNo, CloudProgress::mrNo, 1}};
    for (const Case& c : cases) {
        cloud.tutors["song.tut"] = {"Old", "Someone", "QUJD", 1};
        cloud.log.clear();
        host.boxes.clear();
        host.answers = {c.answer};
        EXPECT_EQ(Run(), c.result);
        ASSERT_EQ(host.boxes.size(), 1u);
        EXPECT_EQ(host.boxes[0].message, "T7025");
        EXPECT_EQ(host.boxes[0].flags, 36);
        const auto posts = cloud.Logged("posttutor");
        ASSERT_EQ(posts.size(), c.posts);
        EXPECT_NE(posts[0].body.find("allowoverwrite=\"false\""), std::string::npos);
        if (c.posts == 2) {
            EXPECT_NE(posts[1].body.find("allowoverwrite=\"true\""), std::string::npos);
        }
        EXPECT_EQ(cloud.tutors["song.tut"].title, c.posts == 2 ? "Ear basics" : "Old");
    }
}

TEST_F(TutorUploadTest, UnreadableCourseSendsNothing)
{
    for (const std::string& bad : {folder.root + "missing.tut", folder.data + "Users/"}) {
        // Preset to true so that the check below proves that the upload itself clears the flag.
        started = true;
        EXPECT_EQ(CloudUpload::RunTutorUpload(bad, false, started), CloudProgress::mrNo) << bad;
        EXPECT_FALSE(started);
    }
    tMemoryStream text;
    text.Write("plain text", 10);
    ASSERT_TRUE(text.SaveToFile(folder.root + "text.tut"));
    EXPECT_EQ(CloudUpload::RunTutorUpload(folder.root + "text.tut", false, started), CloudProgress::mrNo);
    EXPECT_FALSE(started);
    EXPECT_EQ(cloud.log.size(), 0u);
}

TEST_F(TutorUploadTest, OtherFailureShowsTheUploadBox)
{
    cloud.forcedErrors["posttutor"] = "120";
    EXPECT_EQ(Run(), CloudProgress::mrNo);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].message, "T7012");
    EXPECT_EQ(host.boxes[0].details, "code posttutor - weNotAuthorized");
}

TEST_F(TutorUploadTest, CancelStopsTheUploadWhenTheWindowCloses)
{
    cloud.heldMethods = {"posttutor"};
    onWaiting = [this](ProbeProgress& dialog) {
        // Clicking only once the service holds the request makes the cancel hit an upload in
        // flight, not one that has yet to be sent.
        if (service.Held() == 1)
            dialog.ClickButton();
    };
    EXPECT_EQ(Run(), CloudProgress::mrCancel);
    // Aborted while the service still holds its reply.
    EXPECT_TRUE(WaitUntil([] { return AsyncHTTP::LiveCount() == 0; }));
    EXPECT_EQ(service.Held(), 1);
    service.ReleaseHeld();
    EXPECT_TRUE(host.boxes.empty());
}
