#include "setup/ui/pitchrangeform.h"

#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

#include "instruments/ui/tests/offscreen_app.h"

using namespace PitchRangeEdit;

namespace {

bool Dark(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 128; }

}  // namespace

// Two ends a third apart on the grand staff (C sharp 4 on its ledger line,
// E flat 4 on the bottom line, heads at y 68 and 60) stay two heads: only
// where the slanted heads meet does ink run unbroken from one centre to the
// other, never down a whole head's width as with two stacked ellipses.
TEST(PitchRangePicture, HeadsAThirdApartStayTwoHeads)
{
    TPitchRangeForm form;
    form.Prepare(61, 63, "Range", kStaff, 0);
    form.State().Notes[0] = {61, -1, 0, 0};
    form.State().Notes[1] = {63, 1, 0, 0};
    form.State().LayoutStaff();
    form.show();
    QApplication::processEvents();
    auto* picture = form.findChild<QWidget*>("PaintBox_Instrument");
    ASSERT_NE(picture, nullptr);
    const QImage shot = picture->grab().toImage();
    int joined = 0;
    int upper = 0;
    int lower = 0;
    for (int x = 64; x <= 82; ++x) {
        bool all = true;
        for (int y = 60; y <= 68; ++y)
            all = all && Dark(shot, x, y);
        joined += all ? 1 : 0;
        upper += Dark(shot, x, 62) ? 1 : 0;   // rows inside each head, off the lines
        lower += Dark(shot, x, 66) ? 1 : 0;
    }
    EXPECT_GE(upper, 5);
    EXPECT_GE(lower, 5);
    EXPECT_LE(joined, 2);
}
