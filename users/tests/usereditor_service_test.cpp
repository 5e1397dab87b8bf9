// The user editor's cloud exchange through the real client against the
// loopback test service.

#include "users/usereditor.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "users/tests/cloudfixture.h"

namespace {

// Stands in for the editor window by counting the calls and keeping the delayed ones in waits.
// After runs nothing itself, so the test decides when a wait is over.
class Window : public UserEditor::IEditorWindow {
public:
    bool busy = false;
    int refills = 0;
    int closed = 0;
    int unchecked = 0;
    std::vector<std::function<void()>> waits;
    void SetBusy(bool b) override { busy = b; }
    void Refill() override { ++refills; }
    void CloseWithOk() override { ++closed; }
    void UncheckCloudSync() override { ++unchecked; }
    void EnableCheckButton() override {}
    void After(int, std::function<void()> call) override { waits.push_back(std::move(call)); }
};

class EditorServiceTest : public CloudStoreTest {
protected:
    EditorServiceTest()
    {
        teacher->ProfileKind = 1;
        // The editor takes link by reference when it is constructed, and Bind gives link the way
        // back to the editor. It must come before the first request, or a reply would have no
        // editor to go to.
        link.Bind(editor);
        editor.Begin(*teacher, teacher);
        input = UserEditor::InputFromUser(*teacher);
        UserEditor::tEditorContext context;
        context.current = teacher;
        layout = UserEditor::PrepareLayout(*teacher, context);
    }
    UserEditor::tEditorConnector link;
    Window window;
    UserEditor::tCloudEditor editor{link, window};
    UserEditor::tEditorInput input;
    UserEditor::tEditorLayout layout;
};

TEST_F(EditorServiceTest, FetchRefillsThenUploadClosesAndStaleAsks)
{
    cloud.AddUser("teach", "<firstname>Tamara</firstname><lastname>Tee</lastname>");
    editor.StartCloudCheck(true, "school", "teach", "pw");
    ASSERT_TRUE(WaitUntil([&] { return window.refills == 1 && !window.busy; }));
    EXPECT_EQ(editor.Edited().firstname, "Tamara");

    input.firstname = "Tamara";
    input.lastname = "Tee";
    editor.UploadUser(false, input, layout);
    ASSERT_TRUE(WaitUntil([&] { return window.closed == 1; }));
    EXPECT_EQ(cloud.Logged("edituser").size(), 1u);

    // Someone else changed the profile meanwhile: the service says 305.
    cloud.forcedErrors["edituser"] = "305";
    host.answers = {DialogHelpers::idYes};
    // The first upload closed the editor, so a new showing has to begin before the next one.
    editor.Begin(*teacher, teacher);
    editor.UploadUser(false, input, layout);
    // One request came from the first upload, then the refused one and, after Yes, its repeat with
    // the override: 1 + 2 = 3. The wait is on the service's log, not on the window closing.
    ASSERT_TRUE(WaitUntil([&] { return cloud.Logged("edituser").size() == 3u; }));
    EXPECT_NE(cloud.Logged("edituser").back().body.find("allowoverride=\"true\""), std::string::npos);
}

TEST_F(EditorServiceTest, WrongPasswordReportsAfterTheWaitAndUnchecks)
{
    cloud.AddUser("teach");
    editor.StartCloudCheck(true, "school", "teach", "bad");
    ASSERT_TRUE(WaitUntil([&] { return window.waits.size() == 1; }));
    EXPECT_EQ(window.unchecked, 0);
    // Ends the wait by hand. The checks around it show that the box is unticked in this call and
    // not when the reply arrives.
    window.waits[0]();
    EXPECT_EQ(window.unchecked, 1);
    EXPECT_FALSE(window.busy);
    ASSERT_FALSE(host.boxes.empty());
    EXPECT_EQ(host.boxes.back().message, "T7015");
}

}  // namespace
