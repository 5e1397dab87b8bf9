// The tuner window offscreen: a note below C2 paints only the meter, C2 and
// above the reading; a repaint without a new pitch is the same picture.

#include "setup/ui/tunerform.h"

#include <gtest/gtest.h>

#include <QImage>

#include "instruments/ui/tests/offscreen_app.h"

namespace {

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

    frames[0].cents = 50;
    tuner.ShowPitch(frames);
    const QImage sharp = Shot(form);
    EXPECT_NE(QColor(sharp.pixel(150, 90)), QColor(0, 255, 0));
    EXPECT_EQ(QColor(sharp.pixel(188, 106)), QColor(0, 255, 0)) << "half-way along the sharp needle";
}

}  // namespace
