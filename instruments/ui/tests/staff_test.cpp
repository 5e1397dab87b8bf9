#include "instruments/ui/staff.h"

#include <QApplication>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "instruments/cursormanagers.h"
#include "instruments/ui/tests/offscreen_app.h"
#include "music/voicelists.h"

namespace {

class tClient : public IManagerClient {
public:
    void OnAnswerManagerEvent(tCXInstrumentManagerBase&, std::uint8_t) override {}
};

std::unique_ptr<tCXNoteEx> Note(int pitch, int value)
{
    auto note = std::make_unique<tCXNoteEx>(pitch, atNoAccidental, -1, 7);
    note->SetNoteValue(value, 0, false);
    return note;
}

// A viewer's list of whole notes in 4/4 on a treble staff.
struct tScore {
    tCXVoiceListStaff list{true, 0};
    tCXStaffVoice* voice = nullptr;
    tCXStandaloneManager manager;

    explicit tScore(int bars)
    {
        list.TimeSignature().SetPreset(1);
        list.System().AddStave(kClefTreble, false);
        auto owned = std::make_unique<tCXStaffVoice>(true, "main");
        voice = owned.get();
        voice->SetVisible(true);
        list.Add(std::move(owned));
        for (int i = 0; i < bars; ++i)
            voice->AddNote(Note(71, 6));
        manager.SetVoiceList(&list);
    }
};

int CountPixels(const QImage& image, const QRect& area, QRgb colour)
{
    int n = 0;
    for (int y = std::max(area.top(), 0); y <= std::min(area.bottom(), image.height() - 1); ++y)
        for (int x = std::max(area.left(), 0); x <= std::min(area.right(), image.width() - 1); ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF) ? 1 : 0;
    return n;
}

int CountDark(const QImage& image, const QRect& area)
{
    int n = 0;
    for (int y = std::max(area.top(), 0); y <= std::min(area.bottom(), image.height() - 1); ++y)
        for (int x = std::max(area.left(), 0); x <= std::min(area.right(), image.width() - 1); ++x)
            n += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    return n;
}

}  // namespace

TEST(StaffWidget, ClickingAPositionTwiceEntersANote)
{
    tClient client;
    tCXVoiceListEdit list(true, 0, false);
    list.TimeSignature().SetPreset(1);
    list.System().AddStave(kClefTreble, false);
    auto owned = std::make_unique<tCXEditVoice>(true, "answer");
    tCXEditVoice* voice = owned.get();
    voice->SetVisible(true);
    voice->SetSequential(true);
    voice->CursorShown = true;
    list.Add(std::move(owned));
    ASSERT_TRUE(list.SetCurrentVoice(voice));
    tCXVisibleCursorManager manager;
    manager.Attach(&client, &list);
    manager.SetEditMode(false);

    QWidget window;
    window.resize(640, 200);
    auto* staff = new tStaffWidget(&window);
    staff->setGeometry(0, 0, 600, 200);
    staff->Staff().SetInstrumentManager(&manager);
    window.show();
    QApplication::processEvents();
    staff->grab();   // lays the score out

    const tStave& stave = *list.System().GetStave(0);
    const tStaffBar* bar = list.Sheet().Bars().GetBar(0);
    ASSERT_NE(bar, nullptr);
    const QPoint at(bar->Rect.left + 15, stave.Rows()[0].top + stave.PitchToY(67));
    for (int i = 0; i < 2; ++i) {
        QTest::mouseMove(staff, at);
        QTest::mousePress(staff, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(staff, Qt::LeftButton, Qt::NoModifier, at);
    }
    ASSERT_GE(voice->Count(), 1);
    EXPECT_EQ(voice->GetNote(0)->GetPitch(), 67);
    staff->Staff().SetInstrumentManager(nullptr);
    manager.Detach(&client);
}

TEST(StaffWidget, TieArcsOnBothLinesAndTheCurrentBarStrip)
{
    tScore score(6);
    score.list.Sheet().SetOption(3, true);
    QWidget window;
    window.resize(360, 400);
    auto* staff = new tStaffWidget(&window);
    staff->setGeometry(0, 0, 300, 400);
    staff->Staff().SetInstrumentManager(&score.manager);
    window.show();
    QApplication::processEvents();
    staff->grab();
    const tStaffBars& bars = score.list.Sheet().Bars();
    int broken = -1;
    for (int i = 1; i < bars.Count(); ++i)
        if (bars.GetBar(i)->LineIndex > bars.GetBar(i - 1)->LineIndex)
            broken = i;
    ASSERT_GT(broken, 0);
    const tCXNoteEx& before = *score.voice->GetNote(broken - 1);
    const tCXNoteEx& after = *score.voice->GetNote(broken);
    // Beside the heads: right of the earlier note to its bar's end, and from
    // the later note's bar start to it (the arcs lie above or below the heads).
    const QRect end(before.BasePoint.x + 6, before.BasePoint.y - 14, bars.GetBar(broken - 1)->Rect.right - 8 -
                    before.BasePoint.x, 28);
    const QRect start(bars.GetBar(broken)->Rect.left + 2, after.BasePoint.y - 14,
                      after.BasePoint.x - 8 - bars.GetBar(broken)->Rect.left, 28);
    const int endBefore = CountDark(staff->SheetImage(), end);
    const int startBefore = CountDark(staff->SheetImage(), start);
    score.voice->GetNote(broken)->Tied = true;
    staff->Staff().InvalidateLayout(0);
    staff->Staff().ScrollToBar(0);
    staff->grab();
    const QImage& sheet = staff->SheetImage();
    EXPECT_GT(CountDark(sheet, end), endBefore);
    EXPECT_GT(CountDark(sheet, start), startBefore);
    const QRect strip(bars.GetBar(0)->Rect.left, bars.GetBar(0)->Rect.bottom - 5, bars.GetBar(0)->Rect.right -
                      bars.GetBar(0)->Rect.left, 5);
    EXPECT_GT(CountPixels(sheet, strip, qRgb(0, 128, 0)), strip.width() * 3);
    staff->Staff().SetInstrumentManager(nullptr);
}

TEST(StaffWidget, ATallScoreScrollsOnTheParentWithTheWheel)
{
    tScore score(40);
    QWidget window;
    window.resize(360, 200);
    auto* staff = new tStaffWidget(&window);
    staff->setGeometry(0, 0, 300, 150);
    staff->Staff().SetInstrumentManager(&score.manager);
    window.show();
    QApplication::processEvents();
    staff->grab();
    QScrollBar* bar = staff->ScrollBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->parentWidget(), &window);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_GT(bar->maximum(), 0);
    const QPoint at(100, 50);
    QWheelEvent wheel(at, staff->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(staff, &wheel);
    EXPECT_EQ(bar->value(), 12);
    EXPECT_EQ(staff->Staff().ViewRect().Top, 12);
    staff->Staff().SetInstrumentManager(nullptr);
}
