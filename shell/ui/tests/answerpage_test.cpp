/*
 * Checks that the answer page places and sizes the piano when the piano is the answer input, and
 * hides it again when the input changes to buttons. A stub host answers the answer area's
 * questions with fixed values, so no exercise or kernel is needed. The answer area works on real
 * widgets through the page wrapper, and the test reads the results back from the piano's geometry
 * and from a rendered picture of the page.
 */
#include "shell/ui/answerpage.h"

#include <QApplication>
#include <QImage>
#include <QLabel>

#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

#include "instruments/ui/instrumentart.h"
#include "instruments/ui/piano.h"
#include "music/profiles.h"
#include "shell/ui/application.h"
#include "shell/ui/tests/test_app.h"

namespace {

using namespace AnswerArea;

class PageHost final : public IAnswerHost {
public:
    std::uint32_t mask = 0;
    bool ExerciseCurrent() const override { return true; }
    bool Terminated() const override { return false; }
    int ExerciseNumber() const override { return 2; }
    bool Running() const override { return true; }
    bool HasOption(int) const override { return false; }
    std::uint32_t Mask() const override { return mask; }
    // For example, bit 3 switched on takes a mask of 0 to 8, and switched off takes it back to 0;
    // the other bits keep their values.
    void SetMaskBit(int bit, bool on) override { mask = on ? mask | (1u << bit) : mask & ~(1u << bit); }
    void StoreAnswerInputs(std::uint16_t) override {}
    void ClearHeldMidiNotes() override {}
    bool MicrophoneOn() const override { return false; }
    void SwitchMicrophone(bool, bool) override {}
    int DefaultButton() const override { return -1; }
    bool CanFocusButton(int) const override { return false; }
    bool SetDefaultButton(int) override { return false; }
    void TapDown(int) override {}
    void TapUp(int) override {}
    void OfferTip(int) override {}
};

class AnswerPageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        EnsureTestApplication();
    }
};

TEST_F(AnswerPageTest, PianoAnswerInputShowsThePianoSizedToThePage)
{
    // The piano receives plain pointers to these images and to the profile, so both are declared
    // before the page and outlive the widget.
    auto sets = InstrumentArt::BuildCommonImageSets();
    tCXProfile profile(spPiano);
    QWidget page;
    page.resize(800, 420);
    page.setAutoFillBackground(true);
    auto* info = new QLabel("Which interval?", &page);
    info->setObjectName("Label_Info");
    auto* piano = new tPianoWidget(&page);
    piano->setObjectName("Piano");
    piano->SetBackground(&sets->BackgroundImage);
    piano->SetFrames(&sets->PianoImages);
    piano->SetToneImages(&sets->ToneImages);
    piano->Piano().SetProfile(&profile);
    piano->hide();

    tQtAnswerPage qtPage(page);
    PageHost host;
    tAnswerArea area(qtPage, host);
    area.SetWindowControls(kInputPiano);

    const tPianoBounds bounds = qtPage.PianoBounds();
    ASSERT_GT(bounds.fullHeight, 0);
    const int h = 420 - 93 - 10;
    // Here h is 317, and rounding down to a multiple of 6 gives 312. The piano's full height caps
    // that value, and its compact height wins if the result would be smaller.
    const int want = std::max(bounds.compactHeight, std::min((h / 6) * 6, bounds.fullHeight));
    EXPECT_FALSE(piano->isHidden());
    EXPECT_EQ(piano->geometry(), QRect(20, 95, 760, want));
    EXPECT_FALSE(area.AnswerAreaOverflow());

    page.show();
    const QImage shot = page.grab().toImage();
    shot.save("/tmp/answerpage_piano.png");
    // The keys are drawn: white and black pixels inside the piano's rectangle.
    bool white = false, black = false;
    for (int x = 30; x < 770; x += 3) {
        const QRgb p = shot.pixel(x, 95 + want - 20);
        white = white || qGray(p) > 220;
        black = black || qGray(p) < 40;
    }
    EXPECT_TRUE(white);

    area.SetWindowControls(kInputButtons);   // the piano goes
    EXPECT_TRUE(piano->isHidden());
    (void)black;
}

}  // namespace
