// The tuner window offscreen: a note below C2 paints only the meter, C2 and
// above the reading; a repaint without a new pitch is the same picture.

#include "setup/ui/tunerform.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>
#include <QTimer>

#include <string>
#include <vector>

#include "instruments/ui/tests/offscreen_app.h"
#include "platform/langtexts.h"

namespace {

// Grabbing paints the window into a pixmap without showing it; the fixed pixel format lets == and
// pixel() treat two shots alike.
QImage Shot(QWidget& w) { return w.grab().toImage().convertToFormat(QImage::Format_RGB32); }

TEST(TunerWindow, ReadingAppearsFromC2AndRepaintsTheSame)
{
    tGuitarTuner tuner;
    TGuitarTunerForm form(tuner);
    const QImage bare = Shot(form);
    tPitchFrames frames{};
    frames[0].note = 35;
    frames[0].cents = 0;
    tuner.ShowPitch(frames);
    EXPECT_EQ(Shot(form), bare) << "note 35 paints only the meter";

    frames[0].note = 36;
    tuner.ShowPitch(frames);
    const QImage reading = Shot(form);
    EXPECT_NE(reading, bare);
    EXPECT_EQ(QColor(reading.pixel(150, 90)), QColor(0, 255, 0)) << "the upright needle";
    EXPECT_EQ(Shot(form), reading) << "a repaint without a new pitch is identical";

    // At 50 cents the needle leans to the right, so the pixel straight above the pivot loses its
    // green and one on the slanted line gains it.
    frames[0].cents = 50;
    tuner.ShowPitch(frames);
    const QImage sharp = Shot(form);
    EXPECT_NE(QColor(sharp.pixel(150, 90)), QColor(0, 255, 0));
    EXPECT_EQ(QColor(sharp.pixel(188, 106)), QColor(0, 255, 0)) << "half-way along the sharp needle";
}

TEST(TunerWindow, AClickClosesItAndTheStoredLevelComesBack)
{
    std::vector<std::string> log;
    GuitarTunerUnit::tTunerServices s;
    s.StartMicrophone = [&](std::uint8_t owner, std::uint8_t mode) {
        log.push_back("start " + std::to_string(owner) + "/" + std::to_string(mode));
        return true;
    };
    s.StopMicrophone = [&] { log.push_back("stop"); };
    s.SetLevels = [&](bool, double level) { log.push_back("level " + std::to_string(static_cast<int>(level))); };
    s.StoredLevel = [] { return 30.0; };
    // The services in s have no RunWindow; InstallGuitarTunerForm below adds it, so it has to run
    // while this scope is active.
    GuitarTunerUnit::ScopedTunerServices scoped(s);
    LangTexts::ScopedLangTexts texts;
    texts.Texts().Set(38, "Preferences");
    texts.Texts().Set(139, "Guitar Tuner");
    InstallGuitarTunerForm();
    // Queued before the blocking call below: the timer fires inside the dialog's own event loop,
    // and the click ends that loop. Without it ShowGuitarTuner would not return.
    QTimer::singleShot(0, [&] {
        QWidget* form = QApplication::activeModalWidget();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->objectName(), "tGuitarTuner");
        EXPECT_EQ(form->windowTitle(), "Guitar Tuner");
        log.push_back("open");
        QTest::mouseClick(form, Qt::LeftButton, {}, QPoint(250, 20));
    });
    GuitarTunerUnit::ShowGuitarTuner();
    // The microphone start and the level of -60 come before the window opens; after it closes the
    // microphone stops first, then the stored 30 returns.
    EXPECT_EQ(log, (std::vector<std::string>{"start 22/3", "level -60", "open", "stop", "level 30"}));
}

}  // namespace
