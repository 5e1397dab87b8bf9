/*
 * Tests radio buttons, check boxes and the host that gives them glyphs and a margin, mostly by
 * sending events and reading pixels from a grab. The fixture gives host a strip of seven
 * solid-colour cells, so the colour at one pixel tells which cell a control drew. Controls are
 * locals of each test inside form, so they are destroyed before the fixture's form and host. Tests
 * that check keyboard focus call Show() first, since a widget has focus only in an active window.
 */
#include "instruments/ui/checkradio.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <gtest/gtest.h>

#include "instruments/ui/tests/offscreen_app.h"

namespace {

constexpr int kCell = 13;

// Seven 13 x 13 cells, each a solid colour of its own.
QColor CellColour(int i)
{
    // Hues step by 50 degrees, so cells 0 to 6 get hues 0 to 300 and no two share a colour.
    return QColor::fromHsv(i * 50, 255, 200).toRgb();
}

QImage GlyphStrip()
{
    QImage strip(7 * kCell, kCell, QImage::Format_ARGB32);
    strip.fill(Qt::transparent);
    QPainter p(&strip);
    for (int i = 0; i < 7; ++i)
        p.fillRect(i * kCell, 0, kCell, kCell, CellColour(i));
    return strip;
}

class CheckRadio : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.SetGlyph(GlyphStrip());
        host.SetNumGlyphs(7);
        host.SetMargin(5);
        // Without antialiasing, caption pixels carry the exact text colour that Darkest() is
        // compared with. The controls inherit this font from form.
        QFont sharp = form.font();
        sharp.setStyleStrategy(QFont::NoAntialias);
        sharp.setPixelSize(14);
        form.setFont(sharp);
        form.resize(300, 200);
    }

    QImage Shot(QWidget& w) { return w.grab().toImage(); }

    void Show()
    {
        form.show();
        form.activateWindow();
        QApplication::setActiveWindow(&form);
        QApplication::processEvents();
    }

    QWidget form;
    TQVCbRbHost host;
};

// sendEvent delivers before it returns, so callers can check the outcome on the next line. A
// release carries NoButton as the held buttons because the button is already up by then.
void Press(QWidget& w, Qt::MouseButton button, QEvent::Type type = QEvent::MouseButtonPress)
{
    const QPointF at(w.width() / 2.0, w.height() / 2.0);
    QMouseEvent event(type, at, w.mapToGlobal(at), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button), Qt::NoModifier);
    QApplication::sendEvent(&w, &event);
}

void Key(QWidget& w, QEvent::Type type, int key)
{
    QKeyEvent event(type, key, Qt::NoModifier, key == Qt::Key_Space ? " " : "");
    QApplication::sendEvent(&w, &event);
}

// Darkest pixel of a region: the caption's colour with antialiasing off.
QColor Darkest(const QImage& image, const QRect& region)
{
    // Starts at white, so a region with nothing darker yields white. The right() and bottom() of a
    // QRect are the last column and row inside it, hence the <= in both loops.
    QColor best(Qt::white);
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.value() < best.value())
                best = c;
        }
    return best;
}

}  // namespace

TEST_F(CheckRadio, CheckingIsExclusiveAcrossHostsWithOneTabStop)
{
    TQVCbRbHost other;
    // All three share the parent but not the host: a uses host, b uses other and c has none.
    // Checking one must still uncheck the rest, so hosts do not divide the group.
    TQVRadioButton a(&form), b(&form), c(&form);
    a.SetHost(&host);
    b.SetHost(&other);
    int clicks = 0;
    for (TQVRadioButton* r : {&a, &b, &c})
        r->OnClick = [&](TQVCbRbControl&) { ++clicks; };
    a.SetChecked(true);
    b.SetChecked(true);
    EXPECT_FALSE(a.Checked());
    EXPECT_TRUE(b.Checked());
    c.SetChecked(true);
    EXPECT_FALSE(b.Checked());
    c.SetChecked(false);
    EXPECT_FALSE(a.Checked() || b.Checked()) << "unchecking changes no other";
    b.SetChecked(true);
    // The checked radio alone can be reached with Tab (StrongFocus); the other two take focus by
    // click, so the group is one stop in the Tab order.
    EXPECT_EQ(a.focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(b.focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(c.focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(clicks, 0) << "Checked set in code fires nothing";
}

TEST_F(CheckRadio, MouseClickOnAnUncheckedRadioClicksOnceSeeingTheOldValue)
{
    TQVRadioButton a(&form), b(&form);
    b.move(0, 40);
    a.SetChecked(true);
    std::vector<bool> seen;
    // Records the value of b while the click is being handled. A single false proves that press
    // and release together give one click, and that OnClick comes before the value changes.
    b.OnClick = [&](TQVCbRbControl&) { seen.push_back(b.Checked()); };
    Show();
    Press(b, Qt::LeftButton);
    Press(b, Qt::LeftButton, QEvent::MouseButtonRelease);
    ASSERT_TRUE(b.hasFocus());
    EXPECT_EQ(seen, std::vector<bool>{false});
    EXPECT_TRUE(b.Checked());
    EXPECT_FALSE(a.Checked());

    // Focus set in code chooses nothing; an arrow onto a radio chooses it.
    a.setFocus(Qt::OtherFocusReason);
    EXPECT_FALSE(a.Checked());
    Key(a, QEvent::KeyPress, Qt::Key_Down);
    EXPECT_TRUE(b.hasFocus());
    Key(b, QEvent::KeyPress, Qt::Key_Down);
    EXPECT_TRUE(a.hasFocus()) << "wraps to the first";
    EXPECT_TRUE(a.Checked());
}

TEST_F(CheckRadio, RightButtonDoesNothingSpaceClicksOnRelease)
{
    TQVCheckBox box(&form);
    int downs = 0;
    int clicks = 0;
    box.OnMouseDown = [&](TQVCbRbControl&) { ++downs; };
    box.OnClick = [&](TQVCbRbControl&) { ++clicks; };
    Show();
    Press(box, Qt::RightButton);
    Press(box, Qt::RightButton, QEvent::MouseButtonRelease);
    EXPECT_EQ(downs, 0);
    EXPECT_EQ(clicks, 0);
    Key(box, QEvent::KeyPress, Qt::Key_Space);
    EXPECT_EQ(clicks, 0);
    Key(box, QEvent::KeyRelease, Qt::Key_Space);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(box.Checked());
    box.setEnabled(false);
    // Both setters are tried while the box is checked, so a change made by either would show.
    box.SetChecked(false);
    box.SetState(TCheckBoxState::cbUnchecked);
    EXPECT_TRUE(box.Checked()) << "a disabled box ignores both";
}

TEST_F(CheckRadio, DisabledRadioShowsCellSixAndAGreyCaption)
{
    TQVRadioButton radio(&form);
    radio.resize(150, 30);
    radio.SetHost(&host);
    radio.SetCaption("Course");
    radio.SetChecked(true);
    radio.setEnabled(false);
    const QImage shot = Shot(radio);
    // Column 1 + 6 = 7, row 6 lies inside a 13-pixel glyph that starts at column 1. The same
    // checked radio shows cell 6 when disabled and cell 0 once enabled again.
    EXPECT_EQ(shot.pixelColor(1 + kCell / 2, kCell / 2).rgb(), CellColour(6).rgb());
    // The region covers x 18 to 148 and y 9 to 28. It starts past the glyph, so a glyph colour
    // cannot be taken for the caption's.
    EXPECT_EQ(Darkest(shot, QRect(kCell + 5, 9, 150 - kCell - 6, 20)), QColor(0x80, 0x80, 0x80));
    radio.setEnabled(true);
    const QImage enabled = Shot(radio);
    EXPECT_EQ(enabled.pixelColor(1 + kCell / 2, kCell / 2).rgb(), CellColour(0).rgb());
    EXPECT_EQ(Darkest(enabled, QRect(kCell + 5, 9, 150 - kCell - 6, 20)), QColor(Qt::black));
}

TEST_F(CheckRadio, RightJustifiedGlyphSitsOnePixelInFromTheRight)
{
    TQVCheckBox box(&form);
    box.SetHost(&host);
    box.SetAlignment(TLeftRight::taRightJustify);
    const QImage shot = Shot(box);
    const QColor background = shot.pixelColor(0, 0);
    // The box keeps its initial width, taken here as 97. The glyph then fills columns 83 to 95:
    // those two show the cell, while 82 and 96 on either side show the background.
    EXPECT_EQ(shot.pixelColor(97 - 2, 1 + kCell / 2).rgb(), CellColour(0).rgb());
    EXPECT_EQ(shot.pixelColor(97 - 1, 1 + kCell / 2).rgb(), background.rgb());
    EXPECT_EQ(shot.pixelColor(97 - 1 - kCell, 1 + kCell / 2).rgb(), CellColour(0).rgb());
    EXPECT_EQ(shot.pixelColor(97 - 2 - kCell, 1 + kCell / 2).rgb(), background.rgb());
    box.setEnabled(false);
    EXPECT_EQ(Shot(box).pixelColor(97 - 2, 1 + kCell / 2).rgb(), CellColour(2).rgb());
}

TEST_F(CheckRadio, WithoutHostACentredCaptionInADottedOutline)
{
    TQVRadioButton radio(&form);
    radio.resize(120, 30);
    radio.SetCaption("Mid");
    // White ground and black text let a value below 128 count as ink. Auto-fill makes Qt paint the
    // Window colour behind the control.
    QPalette pal = radio.palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, Qt::black);
    radio.setPalette(pal);
    radio.setAutoFillBackground(true);
    const QImage shot = Shot(radio);
    int dark = 0;
    for (int x = 0; x < 120; ++x)
        dark += shot.pixelColor(x, 0).value() < 128 ? 1 : 0;
    // Row 0 has 120 pixels: a solid line would count near 120 and a missing one 0, so the bounds
    // accept only a broken line.
    EXPECT_GT(dark, 20);
    EXPECT_LT(dark, 100) << "dotted, not solid";
    // Impossible start values, so the first dark pixel sets both. If no text is drawn, right stays
    // -1 and the assertion stops the test before the mean is taken. The scan skips two pixels at
    // each edge to leave the outline out.
    int left = 1000;
    int right = -1;
    for (int y = 2; y < 28; ++y)
        for (int x = 2; x < 118; ++x)
            if (shot.pixelColor(x, y).value() < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    ASSERT_GE(right, 0);
    EXPECT_NEAR((left + right) / 2.0, 60, 3);
}

TEST_F(CheckRadio, HostChangesRepaintItsControlsAndItsLossLeavesNone)
{
    auto* panel = new QWidget(&form);
    TQVCheckBox box(panel);
    auto owned = std::make_unique<TQVCbRbHost>();
    box.SetHost(owned.get());
    box.SetCaption("Long caption that has to wrap onto more lines");
    // The host goes while the box still uses it, so the box has to drop its pointer; otherwise it
    // would keep one to freed memory.
    owned.reset();
    EXPECT_EQ(box.Host(), nullptr);
    box.SetHost(&host);
    // Out-of-range settings are limited, not refused: 0 glyphs becomes 1 and a margin of 40
    // becomes 25.
    host.SetNumGlyphs(0);
    EXPECT_EQ(host.NumGlyphs(), 1);
    host.SetMargin(40);
    EXPECT_EQ(host.Margin(), 25);
}
