// The cloud progress windows offscreen: layout and texts, the bar's styles,
// and the buttons and close box against the loopback service.

#include <functional>
#include <memory>
#include <string>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include "instruments/ui/tests/offscreen_app.h"
#include "users/queuedcloudupdate.h"
#include "users/tests/cloudfixture.h"
#include "users/tutorupload.h"
#include "users/ui/cloudprogress.h"
#include "users/ui/tutoruploadprogress.h"

namespace {

// The rectangle is in the parent's coordinates, ordered left, top, width, height, so it compares
// directly with the four-number arrays of the window layouts.
std::array<int, 4> Box(const QWidget* widget)
{
    const QRect r = widget->geometry();
    return {r.x(), r.y(), r.width(), r.height()};
}

// Runs the Qt side of a test: the Qt windows and pump, a timer that hands
// posted completions over, and one that acts while a window is modal.
class CloudWindowsTest : public CloudStoreTest {
protected:
    CloudWindowsTest()
    {
        CloudProgressUi::Install();
        // Qt timers also fire in nested event loops, so posted completions are handed over about
        // every 5 ms while a window is being shown modally.
        QObject::connect(&deliver, &QTimer::timeout, [] { Messages::DefaultQueue().Deliver(); });
        deliver.start(5);
        // Polls every 10 ms for the active modal window, so onModal can run many times during one
        // showing. A handler therefore needs a condition of its own for when to act. Modal widgets
        // of other classes are passed over by the cast.
        QObject::connect(&act, &QTimer::timeout, [this] {
            if (auto* window = qobject_cast<tCloudProgressWindow*>(QApplication::activeModalWidget()))
                if (onModal)
                    onModal(*window);
        });
        act.start(10);
    }
    ~CloudWindowsTest() override
    {
        // The factory and the pump are set for the whole process, not for this object, so they are
        // reset here and the next test does not inherit the Qt ones.
        CloudProgress::SetFactory(nullptr);
        Webconnect::SetPump(&pump);
    }

    QTimer deliver;
    QTimer act;
    // Empty until a test sets it, which leaves the modal window alone. Handlers capture locals of
    // the test body by reference, so those locals must outlive the showing.
    std::function<void(tCloudProgressWindow&)> onModal;
};

}   // namespace

TEST_F(CloudWindowsTest, WindowsTakeTheirSizesTextsAndFont)
{
    struct Case {
        std::unique_ptr<tCloudProgressWindow> window;
        const CloudProgressUi::tWindowLayout& layout;
        const char *name, *caption, *label, *button;
    };
    Case cases[] = {
        {std::make_unique<TSyncProgress>(), CloudProgressUi::kSyncLayout, "SyncProgress", "T7001", "T7002", "T7003"},
        {std::make_unique<TTutorUploadProgress>(), CloudProgressUi::kUploadLayout, "TutorUploadProgress", "T7009",
         "T7010", "T93"},
    };
    // Taken by reference because a Case owns its window through a unique_ptr and cannot be copied.
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        tCloudProgressWindow& w = *c.window;
        EXPECT_EQ(w.objectName().toStdString(), c.name);
        EXPECT_EQ(w.size(), QSize(c.layout.clientWidth, c.layout.clientHeight));
        EXPECT_EQ(Box(w.Label_InProgress), c.layout.label);
        EXPECT_EQ(Box(w.ProgressBar1), c.layout.bar);
        EXPECT_EQ(Box(w.Button_Cancel), c.layout.button);
        EXPECT_EQ(w.windowTitle().toStdString(), c.caption);
        EXPECT_EQ(w.Label(), c.label);
        EXPECT_EQ(w.ButtonCaption(), c.button);
        EXPECT_EQ(w.font().pixelSize(), 11);
        EXPECT_EQ(w.font().family().toStdString(), "DejaVu Sans");
        // Designed as a marquee: a bar with no range.
        EXPECT_EQ(w.ProgressBar1->maximum(), 0);
        // A range set in the normal style must not survive the return to the marquee: the maximum
        // goes from 31 back to 0, which Qt draws as a busy bar.
        w.SetBarStyle(CloudProgress::tBarStyle::Normal);
        w.SetMaximum(31);
        w.SetPosition(4);
        EXPECT_EQ(w.ProgressBar1->maximum(), 31);
        EXPECT_EQ(w.ProgressBar1->value(), 4);
        w.SetBarStyle(CloudProgress::tBarStyle::Marquee);
        EXPECT_EQ(w.ProgressBar1->maximum(), 0);
    }
    // Left edge plus width gives the button's right edge, 422, which leaves 14 pixels in the
    // 436-pixel window.
    EXPECT_EQ(CloudProgressUi::kSyncLayout.button[0] + CloudProgressUi::kSyncLayout.button[2], 422);
}

TEST_F(CloudWindowsTest, CloseBoxOfABatchCancelsItsRequests)
{
    for (int i = 0; i < 3; ++i)
        AddCloud("s" + std::to_string(i), "S");
    // Held requests get no answer, so the batch cannot finish by itself before the window is
    // closed.
    cloud.heldMethods = {"edituser"};
    tQueuedCloudUserUpdate batch(kSectionTimestamp | kSectionTeacherData);
    for (int i = 0; i < 3; ++i)
        batch.AddUser("s" + std::to_string(i));
    // Fatal on failure, because the act timer only reaches windows of the Qt class; with another
    // dialog nothing would close it.
    ASSERT_NE(dynamic_cast<TSyncProgress*>(&batch.ProgressDialog()), nullptr);
    onModal = [this](tCloudProgressWindow& window) {
        // Closing only once all three requests have reached the service makes the cancel cover the
        // whole batch.
        if (service.Held() == 3)
            window.close();
    };
    EXPECT_FALSE(batch.RunUploads());
    EXPECT_EQ(batch.ProgressDialog().ModalResult(), CloudProgress::mrCancel);
    EXPECT_TRUE(batch.Connector().PendingRequests().empty());
    // Aborted requests may end a little later. They are waited for before the held answers are
    // released, so no answer can reach a request that is still alive.
    EXPECT_TRUE(WaitUntil([] { return AsyncHTTP::LiveCount() == 0; }));
    service.ReleaseHeld();
    EXPECT_TRUE(host.boxes.empty());
}

// Skip with a blocking request aborts that request and closes the window.
TEST_F(CloudWindowsTest, SkipAbortsTheBlockingRequest)
{
    cloud.heldMethods = {"getuser"};
    TSyncProgress window;
    tWebConnector connector;
    tAsyncHTTPSend* request = nullptr;
    tWebConnectResult result = weNoError;
    tMemoryStream target;
    bool skipped = false;
    onModal = [&](tCloudProgressWindow& shown) {
        // The timer calls this repeatedly; the flag keeps the click to one, and Held() == 1 makes
        // sure the request is really open at the service.
        if (request && service.Held() == 1 && !skipped) {
            skipped = true;
            shown.Button_Cancel->click();
        }
    };
    // Started from the modal loop, so the blocking wait runs nested inside ShowModal, which can
    // return only after the wait has unwound.
    QTimer::singleShot(0, [&] {
        result = connector.GetUserBlocking("school", "teach", "pw", request, target);
    });
    // The login gives the window its request while the wait runs.
    QTimer give;
    // The variable is read again at each tick, so the window first gets null, then the request
    // once it exists, then null after the blocking call has cleared it.
    QObject::connect(&give, &QTimer::timeout, [&] { window.SetRequest(request); });
    give.start(5);
    EXPECT_EQ(window.ShowModal(), CloudProgress::mrCancel);
    ASSERT_TRUE(WaitUntil([&] { return request == nullptr; }));
    give.stop();
    EXPECT_TRUE(skipped);
    EXPECT_EQ(result, weUserCancel);
    EXPECT_EQ(target.Size(), 0);
    service.ReleaseHeld();
}

TEST_F(CloudWindowsTest, UploadWindowRepliesAndCancel)
{
    const std::string path = folder.root + "song.tut";
    ASSERT_TRUE(WriteCourseFile(path, "Ear basics"));
    struct Case {
        const char* name;
        bool exists;
        std::deque<int> answers;
        bool cancel;
        int result;
        int posts;
    };
    // Posts counts the uploads sent: with an existing course the first post meets the old one and
    // Yes sends a second, making 2. No stops after the first, and a cancelled upload has sent its
    // single held post.
    const Case cases[] = {
        {"exists, Yes", true, {DialogHelpers::idYes}, false, CloudProgress::mrYes, 2},
        {"exists, No", true, {DialogHelpers::idNo}, false, CloudProgress::mrNo, 1},
        {"cancelled", false, {}, true, CloudProgress::mrCancel, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cloud.tutors.clear();
        if (c.exists)
            cloud.tutors["song.tut"] = {"Old", "Someone", "QUJD", 1};
        cloud.heldMethods.clear();
        if (c.cancel)
            cloud.heldMethods = {"posttutor"};
        // The post count is taken from the log, so without clearing it the second case would see 2
        // + 1 posts instead of 1.
        cloud.log.clear();
        host.answers = c.answers;
        onModal = [&](tCloudProgressWindow& window) {
            EXPECT_NE(dynamic_cast<TTutorUploadProgress*>(&window), nullptr);
            if (c.cancel && service.Held() == 1)
                window.Button_Cancel->click();
        };
        bool started = false;
        EXPECT_EQ(CloudUpload::RunTutorUpload(path, false, started), c.result);
        EXPECT_TRUE(started);
        EXPECT_EQ(cloud.Count("posttutor"), c.posts);
        EXPECT_TRUE(WaitUntil([] { return AsyncHTTP::LiveCount() == 0; }));
        service.ReleaseHeld();
    }
}

// A completion that ends one showing and starts the next before the first
// showing's exec has returned: the second showing waits for its own result.
TEST_F(CloudWindowsTest, AShowingStartedWhileTheLastOneUnwindsWaitsForItsResult)
{
    TSyncProgress window;
    // Starts as mrNone, so the final comparison also proves that the nested showing ran and
    // returned.
    int second = CloudProgress::mrNone;
    QTimer::singleShot(0, [&] {
        window.SetModalResult(CloudProgress::mrYes);
        // The nested showing gets its result 20 ms later, from its own loop. The result set just
        // before belongs to the outer showing and must not end this one.
        QTimer::singleShot(20, [&] { window.SetModalResult(CloudProgress::mrYes); });
        second = window.ShowModal();
    });
    EXPECT_EQ(window.ShowModal(), CloudProgress::mrYes);
    EXPECT_EQ(second, CloudProgress::mrYes);
    EXPECT_FALSE(window.isVisible());
}

// What a person sees: the label is not cut and the bar fills the window.
TEST_F(CloudWindowsTest, SyncWindowPaintsLabelAndBar)
{
    TSyncProgress window;
    window.SetLabel("Sending result 12 of 31");
    window.SetBarStyle(CloudProgress::tBarStyle::Normal);
    window.SetMaximum(31);
    window.SetPosition(12);
    const QImage image = window.grab().toImage();
    ASSERT_EQ(image.size(), QSize(436, 120));
    // The label's text needs less than its width.
    EXPECT_LT(window.Label_InProgress->fontMetrics().horizontalAdvance(window.Label_InProgress->text()), 414);
    // A point near the lower right corner, clear of the label and the bar, serves as the
    // background colour.
    const QColor background = image.pixelColor(430, 115);
    int differing = 0;
    // Samples 52 points, x = 8 to 416. At 12 of 31 the filled part covers only about 20 of them,
    // so more than 40 differing points means the empty part of the bar is drawn too.
    for (int x = 8; x < 424; x += 8)
        differing += image.pixelColor(x, 48) != background;
    EXPECT_GT(differing, 40);   // the bar spans the row
}
