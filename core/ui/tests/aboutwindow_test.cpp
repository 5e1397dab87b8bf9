/*
 * Checks the about window at two levels: the SplashScreen text functions as plain string
 * conversions, and TSplashForm as a real widget that receives mouse presses. The fixture replaces
 * the language texts and the command runner, so a pressed link is recorded in m_runner instead of
 * being opened. The edition is global state that the tests change, so TearDown puts it back to 0
 * for the next one.
 */
#include "core/ui/aboutwindow.h"

#include <cstdlib>

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include "core/adminrights.h"
#include "core/ui/pictures.h"
#include "platform/langtexts.h"
#include "platform/shellcmd.h"

namespace {

// Delivers the event straight to the widget, without hit testing, and sends no release: the window
// has to react to the press alone.
void Press(QWidget* widget)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}

class AboutWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The folder's Qt environment normally made the application already.
        if (QApplication::instance() == nullptr) {
            // The platform plugin is chosen when QApplication is constructed, so the variable must
            // be set first.
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
            // QApplication keeps references to argc and argv for its whole life, so they are
            // static like the application itself.
            static int argc = 1;
            static char name[] = "core_ui_tests";
            static char* argv[] = {name, nullptr};
            static QApplication app(argc, argv);
        }
    }
    void TearDown() override { Editions::SetEdition(0); }

    LangTexts::ScopedLangTexts m_texts;
    ShellCmd::RecordingRunner m_runner;
    // Declared after m_runner because it is built from it; members are destroyed in reverse order,
    // so the runner outlives its scope.
    ShellCmd::ScopedRunner m_scopedRunner{m_runner};
};

TEST(SplashScreenText, VersionCaptionOfEachEdition)
{
    EXPECT_EQ(SplashScreen::VersionCaption(1, 6, 2, 656), "Cantorix Studio 6.2 (build 656SX)");
    EXPECT_EQ(SplashScreen::VersionCaption(0, 6, 2, 656), "Cantorix 6.2 (build 656SX)");
    EXPECT_EQ(SplashScreen::VersionCaption(2, 6, 2, 656), "Cantorix Mentor 6.2 (build 656MX)");
}

TEST(SplashScreenText, SchemeRemovedOnceWithoutRegardToCase)
{
    struct Case { const char* in; const char* out; };
    // The third row holds a second "http" inside the query, which must stay; the last has no
    // scheme and comes back unchanged.
    const Case cases[] = {
        {"http://cantorix.example/faq", "cantorix.example/faq"},
        {"HTTPS://Cantorix.example/faq", "Cantorix.example/faq"},
        {"Https://a.example/?x=http", "a.example/?x=http"},
        {"www.cantorix.example", "www.cantorix.example"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplashScreen::AddressWithoutScheme(c.in), c.out) << c.in;
}

TEST(SplashScreenText, DoubledAmpersandShowsAsOne)
{
    // A doubled ampersand stands for a literal one, while a single one only marks a shortcut and
    // vanishes.
    EXPECT_EQ(SplashScreen::ShownCaption("FAQ && Support: %s"), "FAQ & Support: %s");
    EXPECT_EQ(SplashScreen::ShownCaption("&Help"), "Help");
}

TEST_F(AboutWindowTest, AboutViewShowsVersionAndSupportLink)
{
    Editions::SetEdition(1);
    // An upper-case scheme and a single ampersand in one address: the label must drop the scheme
    // yet keep "a=1&b=2" whole, so the ampersand rule may not be applied to the address.
    m_texts.Texts().Set(LangTexts::kTxtSupportAddress, "HTTPS://www.cantorix.example/faq?a=1&b=2");
    TSplashForm form;
    EXPECT_TRUE(form.Label_Build()->isHidden());   // the start-up view
    form.PrepareAboutView();
    ASSERT_TRUE(form.isVisible());

    EXPECT_FALSE(form.Label_Build()->isHidden());
    EXPECT_FALSE(form.Label_Support()->isHidden());
    EXPECT_EQ(form.Label_Build()->text().toStdString(), "Cantorix Studio 6.2 (build 656SX)");
    EXPECT_EQ(form.Label_Support()->text().toStdString(), "FAQ & Support: www.cantorix.example/faq?a=1&b=2");
    EXPECT_EQ(form.Label2()->text().toStdString(), SplashScreen::kFontCredit);

    Press(form.Label_Support());
    Press(form.Label2());
    ASSERT_EQ(m_runner.commands.size(), 2u);
    // The last argument of the command is the address as stored, scheme included, not the
    // shortened text of the label.
    EXPECT_EQ(m_runner.commands[0].back(), "HTTPS://www.cantorix.example/faq?a=1&b=2");
    EXPECT_EQ(m_runner.commands[1].back(), SplashScreen::kFontMakerAddress);
    // A press on a link leaves the window open, unlike one on the version label or the picture in
    // the next test.
    EXPECT_TRUE(form.isVisible());
}

TEST_F(AboutWindowTest, ReadsTheEditionEachTimeAndClosesOnAClick)
{
    TSplashForm form;
    form.PrepareAboutView();
    EXPECT_EQ(form.Label_Build()->text().toStdString(), "Cantorix 6.2 (build 656SX)");
    Press(form.Label_Build());
    EXPECT_FALSE(form.isVisible());

    // Access level 3 yields the edition with the Mentor caption. The same form is prepared again,
    // so a caption fixed at construction would fail here.
    Editions::ApplyAccessLevel(3);
    form.PrepareAboutView();
    EXPECT_EQ(form.Label_Build()->text().toStdString(), "Cantorix Mentor 6.2 (build 656MX)");
    Press(form.Image1());
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(m_runner.commands.empty());
}

}  // namespace

// Both links show the program's hand picture with its hot spot, not the
// platform's pointing hand.
TEST_F(AboutWindowTest, LinksShowTheProgramsHand)
{
    // Loaded as the reference to compare with; without it the checks below would have nothing to
    // hold the links against.
    QCursor hand;
    ASSERT_TRUE(Pictures::LoadCursor(SplashScreen::kHandCursorName, hand)) << "the cursor pictures are built";
    TSplashForm form;
    for (QLabel* link : {form.Label_Support(), form.Label2()}) {
        const QCursor shown = link->cursor();
        // Qt reports BitmapCursor for a cursor made from a pixmap, while its own pointing hand has
        // another shape.
        EXPECT_EQ(shown.shape(), Qt::BitmapCursor) << link->objectName().toStdString();
        EXPECT_EQ(shown.hotSpot(), hand.hotSpot()) << link->objectName().toStdString();
        // Compared as images because QImage compares pixel contents.
        EXPECT_EQ(shown.pixmap().toImage(), hand.pixmap().toImage()) << link->objectName().toStdString();
    }
}
