/*
 * Paints a guitar neck with one tone into an image and checks single pixels of neck, nut, string
 * and tone dot. The profiles are reached through a global pointer, which is cleared before the
 * local object behind it ends.
 */
#include "instruments/ui/microguitar.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "instruments/ui/tests/offscreen_app.h"
#include "music/profiles.h"

TEST(ScreenGuitarPaint, NeckStringsAndTonesOnTheHandedInPainter)
{
    tCXProfiles profiles;
    ProfilesUnit::SetProfiles(&profiles);
    profiles.SelectStringInstrument(stGuitar6Str);
    tGuitarBase neck;
    neck.ComputeFretPositions(60, 300, 12);
    const tCXStringProfile& profile = *profiles.StringInstrument;
    // Fret 3 of string 5, converted because the tone carries written pitch. String 5 is drawn on
    // the top line, StringPositions[0].
    const tToneItem tone{static_cast<std::int8_t>(profile.SoundingToWritten(profile.OpenString(5) + 3)), 0, 0, 0};
    QImage image(320, 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // Scoped so that painting has ended before pixels are read.
        QPainter painter(&image);
        ScreenGuitar::Paint(painter, neck, &tone, 10, 10, 1);
    }
    ProfilesUnit::SetProfiles(nullptr);
    EXPECT_EQ(image.pixelColor(15, 12), QColor(94, 58, 13));          // the neck
    EXPECT_EQ(image.pixelColor(5, 12), QColor(Qt::white));            // outside it
    EXPECT_EQ(image.pixelColor(10 + 8, 30), QColor(221, 181, 85));    // the nut's gold line
    EXPECT_EQ(image.pixelColor(60, neck.StringPositions[2]), QColor(176, 176, 176));
    // The tone's dot sits left of fret 3 on the top line.
    const int x = 10 + neck.FretPositions[3] - 4 - 2 + 2;
    EXPECT_EQ(image.pixelColor(x, neck.StringPositions[0]), QColor(Qt::yellow));
}
