#include "setup/ui/itemstructureview.h"

#include <QImage>

#include <gtest/gtest.h>

#include "instruments/ui/tests/offscreen_app.h"

using namespace ItemStructure;

namespace {

QImage Painted(tStructurePicture& picture)
{
    return picture.grab().toImage();
}

tChordItem Chord(std::initializer_list<int> pitches)
{
    tChordItem chord;
    for (const int p : pitches)
        chord.tones[chord.count++] = {static_cast<std::int8_t>(p), 0, 0, 0};
    return chord;
}

}  // namespace

TEST(StructurePicture, KeyboardMarksArePaintedOnTheirKeys)
{
    tStructurePicture picture;
    const tChordItem chord = Chord({54, 60, 64});   // F sharp (black), C and E (white)
    picture.SetStructure(chord, 1, true);
    ASSERT_EQ(picture.size(), QSize(kKeyboardWidth, kKeyboardHeight));
    const QImage image = Painted(picture);
    const QColor mark(0, 255, 0);
    for (const tBox& box : KeyboardMarks(chord.tones.data(), chord.count)) {
        const QPoint centre((box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2);
        EXPECT_EQ(image.pixelColor(centre), mark) << centre.x() << "," << centre.y();
    }
    // D 62 is not asked: its key stays white where a mark would sit.
    const tBox d = KeyboardMarks(Chord({62}).tones.data(), 1).front();
    EXPECT_EQ(image.pixelColor((d.Left + d.Right) / 2, (d.Top + d.Bottom) / 2), QColor(Qt::white));

    picture.Clear();
    EXPECT_NE(Painted(picture).pixelColor(49, 16), mark);
}

TEST(StructurePicture, StaffPictureIsFramedAndHasNotes)
{
    tStructurePicture picture;
    picture.SetStructure(Chord({60, 64, 67}), 3, true);
    ASSERT_EQ(picture.width(), tStructurePicture::kStaffWidth);
    const QImage image = Painted(picture);
    const tStaffDrawing d = DrawStaffStructure({0, 0, picture.width(), picture.height()}, Chord({60, 64, 67}).tones.data(),
                                               3, true, 40);
    ASSERT_EQ(d.Images.size(), 3u);
    for (const tStaffDrawImage& head : d.Images)
        EXPECT_EQ(image.pixelColor(head.X + 3, head.Y + 2), QColor(Qt::black));
    EXPECT_NE(image.pixelColor(1, picture.height() / 2), QColor(Qt::white));   // the frame
}
