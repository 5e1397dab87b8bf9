// The chooser's cloud entry through the program's own online-service client
// against the loopback test service: the logged-in teacher's listing, a
// download into the cloud cache, and a refused listing.

#include "setup/filechooser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <span>
#include <string>

#include "core/base64.h"
#include "setup/tests/filechooser_fakes.h"
#include "users/tests/cloudfixture.h"

namespace {

// Views the text as bytes in place, since the encoder takes a span of uint8_t; the span is used
// only within this call.
std::string Base64(const std::string& text)
{
    return OSCommon::EncodeBase64Bytes(
        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

class ChooserOnTheService : public CloudStoreTest {
protected:
    ChooserOnTheService()
    {
        std::filesystem::create_directories(DataAxs::Folders().CloudCacheDir);
        // The service is given its course contents in Base64, while the first test expects plain
        // text in the cache file, so the decoding is covered too.
        cloud.tutors["b.tut"] = {"Bravo", "Tina", Base64("bravo bytes"), 12};
        cloud.tutors["a.tut"] = {"Alpha", "Tina", Base64("alpha bytes"), 11};
    }
    // The factory is global and would otherwise keep a script whose captured fixture is gone.
    ~ChooserOnTheService() override { SetFileChooserFormFactory(nullptr); }

    void Script(std::function<void(tCXfileChooser&)> script)
    {
        SetFileChooserFormFactory([script](tCXfileChooser& c) { return std::make_unique<ScriptedForm>(c, script); });
    }
};

TEST_F(ChooserOnTheService, ListsTheCoursesAndDownloadsTheChosenOne)
{
    Script([this](tCXfileChooser& c) {
        c.SelectorChanged(1);
        // The reply comes asynchronously, and HasFileColumn tells real courses from a placeholder
        // row. A failed ASSERT leaves only this lambda, and the run then ends as Cancel.
        ASSERT_TRUE(WaitUntil([&] { return c.Entries().size() == 2 && c.Entries()[0].HasFileColumn; }));
        EXPECT_EQ(c.Entries()[0].Caption, "Alpha");
        c.SelectEntry(IndexOf(c, "b.tut"));
        c.ConfirmChoice();
        // The script has to wait here: ShowModal reports Cancel if the script returns before the
        // download has closed the chooser.
        ASSERT_TRUE(WaitUntil([&] { return c.ModalResult() == kMrOk; }));
    });
    std::string path;
    ASSERT_TRUE(FileChList::ChooseCourseToOpen(path));
    EXPECT_EQ(path, "$$CLOUDCACHE$$/b.tut");
    EXPECT_EQ(ChooserWorld::Read(DataAxs::Folders().CloudCacheDir + "b.tut"), "bravo bytes");
    EXPECT_TRUE(host.boxes.empty());
}

TEST_F(ChooserOnTheService, RefusedListingClearsTheListAndShowsTheErrorBox)
{
    cloud.forcedErrors["listtutors"] = "403";
    Script([this](tCXfileChooser& c) {
        c.SelectorChanged(1);
        // The box marks the end of the refused request, so the list is checked only after it.
        ASSERT_TRUE(WaitUntil([&] { return !host.boxes.empty(); }));
        EXPECT_TRUE(c.Entries().empty());
    });
    std::string path;
    EXPECT_FALSE(FileChList::ChooseCourseToOpen(path));
    EXPECT_EQ(host.boxes.size(), 1u);
}

}  // namespace
