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

namespace {

bool Dark(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 128; }

tChordItem Spelled(std::initializer_list<std::pair<int, int>> tones)
{
    tChordItem chord;
    for (const auto& [p, a] : tones)
        chord.tones[chord.count++] = {static_cast<std::int8_t>(p), static_cast<std::int8_t>(a), 0, 0};
    return chord;
}

}  // namespace

// Heads a third apart (4 pixels on this staff) stay two heads: ink runs
// unbroken from one head's centre to the other's in one column at most,
// where the slanted heads meet, not across the heads as with stacked
// ellipses. Each head keeps ink on its own row.
TEST(StructurePicture, StaffHeadsAThirdApartStayTwoHeads)
{
    const std::initializer_list<int> chords[] = {{60, 64, 67}, {64, 67, 71}, {67, 71, 74}};
    for (const auto& pitches : chords) {
        const tChordItem chord = Chord(pitches);
        tStructurePicture picture;
        picture.SetStructure(chord, 3, true);
        const QImage image = Painted(picture);
        const tStaffDrawing d =
            DrawStaffStructure({0, 0, picture.width(), picture.height()}, chord.tones.data(), chord.count, true, 40);
        ASSERT_EQ(d.Images.size(), 3u) << *pitches.begin();
        for (std::size_t i = 0; i < d.Images.size(); ++i) {
            const tStaffDrawImage& head = d.Images[i];
            const int y = head.Y + 2;
            int own = 0;
            for (int x = head.X; x <= head.X + 6; ++x)
                own += Dark(image, x, y) ? 1 : 0;
            EXPECT_GE(own, 3) << *pitches.begin() << " head " << i;
            if (i == 0)
                continue;
            const int above = d.Images[i - 1].Y + 2;
            ASSERT_EQ(std::abs(above - y), 4) << *pitches.begin();
            int joined = 0;
            for (int x = head.X - 1; x <= head.X + 7; ++x) {
                bool all = true;
                for (int r = std::min(y, above); r <= std::max(y, above); ++r)
                    all = all && Dark(image, x, r);
                joined += all ? 1 : 0;
            }
            EXPECT_LE(joined, 1) << *pitches.begin() << " heads " << i - 1 << " and " << i;
        }
    }
}

// A sharp, a flat and a natural stand left of their heads with paper between.
TEST(StructurePicture, StaffAccidentalsStandClearOfTheirHeads)
{
    // C sharp 4, E flat 4, E 4 (a natural after the flat), F sharp 4.
    const tChordItem line = Spelled({{61, -1}, {63, 1}, {64, 0}, {66, -1}});
    tStructurePicture picture;
    picture.SetStructure(line, 3, false);
    const QImage image = Painted(picture);
    const tStaffDrawing d =
        DrawStaffStructure({0, 0, picture.width(), picture.height()}, line.tones.data(), line.count, false, 40);
    int accidentals = 0;
    for (std::size_t i = 0; i < d.Images.size(); ++i) {
        const tStaffDrawImage& image0 = d.Images[i];
        if (image0.Image == tStaffImage::Head)
            continue;
        ++accidentals;
        // The head this accidental belongs to: the last head before it.
        const tStaffDrawImage* head = nullptr;
        for (std::size_t k = 0; k < i; ++k)
            if (d.Images[k].Image == tStaffImage::Head)
                head = &d.Images[k];
        ASSERT_NE(head, nullptr);
        const int y = head->Y + 2;
        int ink = 0;
        for (int x = image0.X - 1; x <= image0.X + 5; ++x)
            for (int r = y - 4; r <= y + 4; ++r)
                ink += Dark(image, x, r) ? 1 : 0;
        EXPECT_GE(ink, 6) << "accidental " << i;
        // One paper column between the accidental's ink and the head's, on
        // the head's rows off the staff and ledger lines.
        const bool onLine = (y - d.TopLine) % 4 == 0;
        auto headRow = [&](int r) { return !(onLine && r == y); };
        int accRight = -1;
        for (int x = image0.X - 1; x < head->X; ++x)
            for (int r = y - 1; r <= y + 1; ++r)
                if (headRow(r) && Dark(image, x, r))
                    accRight = std::max(accRight, x);
        bool gap = false;
        for (int x = accRight + 1; x < head->X + 3 && !gap; ++x) {
            bool paper = true;
            for (int r = y - 1; r <= y + 1; ++r)
                paper = paper && (!headRow(r) || !Dark(image, x, r));
            gap = paper;
            if (!paper)
                break;
        }
        EXPECT_TRUE(gap) << "accidental " << i << " touches its head";
    }
    EXPECT_EQ(accidentals, 4);
}
