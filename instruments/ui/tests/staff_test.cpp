#include "instruments/ui/staff.h"

#include <QApplication>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "instruments/cursormanagers.h"
#include "instruments/ui/instrumentart.h"
#include "instruments/ui/tests/offscreen_app.h"
#include "music/keys.h"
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

bool Dark(const QImage& image, int x, int y)
{
    return x >= 0 && y >= 0 && x < image.width() && y < image.height() && qGray(image.pixel(x, y)) < 128;
}

// A staff widget showing a list on a 600 x 200 window, laid out and drawn.
struct tShownStaff {
    QWidget window;
    tStaffWidget* staff = nullptr;

    explicit tShownStaff(tCXInstrumentManagerBase& manager, int fontStyle = 1)
    {
        window.resize(640, 200);
        staff = new tStaffWidget(&window);
        EXPECT_TRUE(staff->Staff().SetMusicFont(fontStyle));
        staff->setGeometry(0, 0, 600, 200);
        staff->Staff().SetInstrumentManager(&manager);
        window.show();
        QApplication::processEvents();
        staff->grab();
    }
    ~tShownStaff() { staff->Staff().SetInstrumentManager(nullptr); }
    const QImage& Sheet() const { return staff->SheetImage(); }
    int Step() const { return staff->Staff().Step(); }
};

// Notes that sound together: the voice groups them into one chord.
void AddChord(tCXStaffVoice& voice, std::initializer_list<int> pitches, int value)
{
    voice.ChordGrouping = true;
    int i = 0;
    for (const int p : pitches) {
        auto note = Note(p, value);
        note->GroupEnd = ++i == static_cast<int>(pitches.size());
        voice.AddNote(std::move(note));
    }
}

}  // namespace

TEST(StaffWidget, TheTimeSignatureFillsTheStaffAndTheLinesEndAtTheFinalBarLine)
{
    struct Case {
        const char* what;
        int notes;
        bool barLines;
        bool linesEndAtTheLastBar;
    };
    const Case cases[] = {
        {"two bars, closed by the final bar line", 2, true, true},
        {"no notes: one open bar", 0, true, false},
        {"bar lines not shown", 2, false, false},
    };
    for (const Case& c : cases) {
        tScore score(c.notes);
        score.list.Sheet().SetOption(9, c.barLines);
        tShownStaff shown(score.manager);
        const QImage& sheet = shown.Sheet();
        const int step = shown.Step();
        const tSheetRect row = score.list.System().GetStave(0)->Rows()[0];
        const tStaffBars& bars = score.list.Sheet().Bars();
        const tStaffBar* last = bars.GetBar(bars.Count() - 1);
        ASSERT_NE(last, nullptr) << c.what;
        // One line: the open bar of an empty voice runs to its end, the others leave room.
        const int from = std::min(last->Rect.right, row.right - 6 * step);
        const QRect beyond(from + 3, row.top - 1, row.right - from - 6, 4 * step + 3);
        if (c.linesEndAtTheLastBar)
            EXPECT_EQ(CountDark(sheet, beyond), 0) << c.what;
        else
            EXPECT_GE(CountDark(sheet, beyond), 5 * beyond.width()) << c.what;

        // The digits stand between the top and the bottom line, one in each half.
        const tStaffHeader& header = shown.staff->Staff().Header();
        const int left = header.TimeSigX - 2;
        const int right = header.TimeSigX + step + step / 2;   // the digit's width
        EXPECT_EQ(CountDark(sheet, QRect(left, row.top - 3 * step, right - left, 3 * step - 1)), 0) << c.what;
        EXPECT_EQ(CountDark(sheet, QRect(left, row.top + 4 * step + 2, right - left, 3 * step)), 0) << c.what;
        const int line = right - left;   // dark pixels of one staff line across the column
        EXPECT_GT(CountDark(sheet, QRect(left, row.top + 1, right - left, 2 * step - 1)), line + step) << c.what;
        EXPECT_GT(CountDark(sheet, QRect(left, row.top + 2 * step + 1, right - left, 2 * step - 1)), line + step)
            << c.what;
    }
}

// A stem stands on the head's edge, right of the head for stems up and left
// of it for stems down, and touches the head's ink.
TEST(StaffWidget, StemsStandOnTheEdgeOfTheirHeads)
{
    struct Case {
        const char* what;
        int pitch;
        int value;
        int count;
        bool up;
        bool beamed;
        int fontStyle = 1;
    };
    const Case cases[] = {
        {"quarter A4", 69, 4, 1, true, false},
        {"quarter C5", 72, 4, 1, false, false},
        {"half A4", 69, 5, 1, true, false},
        {"eighth C5 with its flag", 72, 3, 1, false, false},
        {"beamed eighths A4", 69, 3, 2, true, true},
        {"beamed eighths C5", 72, 3, 2, false, true},
        {"jazz quarter A4", 69, 4, 1, true, false, 2},
        {"jazz half C5", 72, 5, 1, false, false, 2},
    };
    for (const Case& c : cases) {
        tScore score(0);
        for (int i = 0; i < c.count; ++i)
            score.voice->AddNote(Note(c.pitch, c.value));
        tShownStaff shown(score.manager, c.fontStyle);
        const QImage& sheet = shown.Sheet();
        const int step = shown.Step();
        const tSheetRect row = score.list.System().GetStave(0)->Rows()[0];
        auto onLine = [&](int y) { return (y - row.top) % step == 0 && y >= row.top && y <= row.top + 4 * step; };
        for (int i = 0; i < c.count; ++i) {
            const tCXNoteEx& note = *score.voice->GetNote(i);
            EXPECT_EQ(!note.StemDown, c.up) << c.what;
            EXPECT_EQ(note.BeamGroup != 0, c.beamed) << c.what;
            const int x = note.BasePoint.x;
            const int y = note.BasePoint.y;
            // The stem's column, well away from the head.
            int stem = -1;
            for (int dy = step + step / 2; dy <= 2 * step + step / 2; ++dy) {
                const int sy = c.up ? y - dy : y + dy;
                if (onLine(sy))
                    continue;
                for (int sx = x - step; sx <= x + step; ++sx)
                    if (Dark(sheet, sx, sy) && (stem < 0 || (c.up ? sx > stem : sx < stem)))
                        stem = sx;
            }
            ASSERT_GE(stem, 0) << c.what;
            EXPECT_TRUE(c.up ? stem > x : stem < x) << c.what << ": stem at " << stem - x;
            // The stem touches the head: the head's ink runs into the stem's column.
            bool touches = false;
            for (int r = y - 1; r <= y + 1; ++r)
                touches = touches || Dark(sheet, c.up ? stem - 1 : stem + 1, r);
            EXPECT_TRUE(touches) << c.what << ": stem at " << stem - x;
            // It stands on the head's edge: on rows the stem does not reach, no
            // ink of the head lies beyond it.
            for (int r = c.up ? y + 1 : y - 2; r <= (c.up ? y + 2 : y - 1); ++r)
                for (int sx = c.up ? stem + 2 : stem - 2; std::abs(sx - x) <= step; sx += c.up ? 1 : -1)
                    EXPECT_FALSE(Dark(sheet, sx, r)) << c.what << ": head ink " << sx - x << " beyond the stem " << stem - x;
        }
    }
}

// Seconds in a chord: the head that would touch its neighbour stands on the
// other side of the stem (right for stems up and stemless heads, left for
// stems down), clear of the other heads, and the chord keeps one stem.
TEST(StaffWidget, SecondsInAChordStandOnBothSidesOfTheStem)
{
    struct Case {
        const char* what;
        std::initializer_list<int> pitches;
        int value;
        std::vector<int> side;   // per pitch: 0 the stem's usual side, 1 right, -1 left
    };
    const Case cases[] = {
        {"G4 A4, stem up", {67, 69}, 4, {0, 1}},
        {"C5 D5, stem down", {72, 74}, 4, {-1, 0}},
        {"C4 D4 E4 whole", {60, 62, 64}, 6, {0, 1, 0}},
        {"E4 G4 A4 C5 whole", {64, 67, 69, 72}, 6, {0, 0, 1, 0}},
        {"C4 E4 G4: thirds stay in line", {60, 64, 67}, 4, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        tScore score(0);
        AddChord(*score.voice, c.pitches, c.value);
        tShownStaff shown(score.manager);
        const int step = shown.Step();
        ASSERT_EQ(score.voice->Count(), static_cast<int>(c.pitches.size())) << c.what;
        // The column's x is that of the heads on the usual side.
        int usual = -1;
        for (int i = 0; i < score.voice->Count(); ++i)
            if (c.side[static_cast<std::size_t>(i)] == 0)
                usual = score.voice->GetNote(i)->BasePoint.x;
        for (int i = 0; i < score.voice->Count(); ++i) {
            const tCXNoteEx& note = *score.voice->GetNote(i);
            const int side = c.side[static_cast<std::size_t>(i)];
            const int dx = note.BasePoint.x - usual;
            if (side == 0)
                EXPECT_EQ(dx, 0) << c.what << " note " << i;
            else
                EXPECT_GE(side * dx, step) << c.what << " note " << i;
            if (c.value != 6)
                EXPECT_EQ(note.GetDrawPosition().x, score.voice->GetNote(0)->GetDrawPosition().x)
                    << c.what << ": one stem, note " << i;
            for (int j = 0; j < i; ++j) {
                const tCXNoteEx& other = *score.voice->GetNote(j);
                if (std::abs(note.BasePoint.y - other.BasePoint.y) >= step)
                    continue;
                const bool apart = note.HeadRect().left >= other.HeadRect().right ||
                                   other.HeadRect().left >= note.HeadRect().right;
                EXPECT_TRUE(apart) << c.what << ": notes " << j << " and " << i;
            }
        }
    }
}

// A second voice's head on the same tone moves the first voice's head aside
// only while it is drawn: a hidden solution shows nothing by its place.
TEST(StaffWidget, OnlyADrawnVoiceMovesAHeadAside)
{
    for (const bool hidden : {false, true}) {
        tScore score(0);
        score.voice->AddNote(Note(69, 4));
        auto owned = std::make_unique<tCXStaffVoice>(true, "solution");
        tCXStaffVoice* solution = owned.get();
        solution->SetVisible(true);
        solution->Hidden = hidden;
        score.list.Add(std::move(owned));
        solution->AddNote(Note(69, 4));
        tShownStaff shown(score.manager);
        const int dx = solution->GetNote(0)->BasePoint.x - score.voice->GetNote(0)->BasePoint.x;
        if (hidden)
            EXPECT_EQ(dx, 0);
        else
            EXPECT_GE(std::abs(dx), shown.Step());
    }
}

// A chord's notes share one stem direction and one stem, which runs from the
// far head to the stem's end beyond the other.
TEST(StaffWidget, AChordHasOneStemFromItsFarHead)
{
    struct Case {
        const char* what;
        std::initializer_list<int> pitches;
        bool up;
    };
    const Case cases[] = {
        {"A4 B4 across the middle line", {69, 71}, true},
        {"B4 D5", {71, 74}, false},
        {"C4 E5, far apart", {60, 76}, true},
        {"G4 F5", {67, 77}, false},
    };
    for (const Case& c : cases) {
        tScore score(0);
        AddChord(*score.voice, c.pitches, 4);
        tShownStaff shown(score.manager);
        const QImage& sheet = shown.Sheet();
        const int step = shown.Step();
        int top = 1 << 20;
        int bottom = -1;
        for (int i = 0; i < score.voice->Count(); ++i) {
            const tCXNoteEx& note = *score.voice->GetNote(i);
            EXPECT_EQ(!note.StemDown, c.up) << c.what;
            top = std::min(top, note.BasePoint.y);
            bottom = std::max(bottom, note.BasePoint.y);
        }
        const int x = score.voice->GetNote(0)->GetDrawPosition().x;
        // From the far head's centre (less a pixel of its slanted edge) to the end.
        const int from = c.up ? top - 3 * step : top + 1;
        const int to = c.up ? bottom - 1 : bottom + 3 * step;
        int gaps = 0;
        for (int y = from; y <= to; ++y)
            gaps += Dark(sheet, x, y) ? 0 : 1;
        EXPECT_EQ(gaps, 0) << c.what;
    }
}

// A black key the note does not spell stands on the key's letter with its
// accidental; before a whole note the accidental keeps clear of the head.
TEST(StaffWidget, AnUnspelledBlackKeyShowsTheKeysAccidental)
{
    struct Case {
        int signature;
        int pitch;
        int letterPitch;
        tAccidentalType shown;
    };
    const Case cases[] = {
        {0, 70, 71, atFlat},
        {0, 63, 64, atFlat},
        {2, 61, 60, atNoAccidental},    // C sharp is in the key
        {0, 66, 67, atFlat},
        {-3, 68, 69, atNoAccidental},   // A flat is in the key
    };
    for (const Case& c : cases) {
        tScore score(0);
        score.list.Key().SetSignature(c.signature);
        score.voice->AddNote(Note(c.pitch, 6));
        tShownStaff shown(score.manager);
        const tStave& stave = *score.list.System().GetStave(0);
        tCXNoteEx& note = *score.voice->GetNote(0);
        EXPECT_EQ(note.BasePoint.y, stave.Rows()[0].top + stave.PitchToY(c.letterPitch)) << c.pitch;
        EXPECT_EQ(note.GetDisplayAccidental().GetType(), c.shown) << c.pitch;
        EXPECT_EQ(note.GetAccidental().GetType(), atNoAccidental) << c.pitch;   // the note keeps its own spelling
        if (c.shown == atNoAccidental)
            continue;
        // A column between the accidental and the head stays white (staff lines aside).
        const QImage& sheet = shown.Sheet();
        const int step = shown.Step();
        const int y = note.BasePoint.y;
        auto clearColumn = [&](int x) {
            for (int row = y - step / 2; row <= y + step / 2; ++row)
                if ((row - stave.Rows()[0].top) % step != 0 && Dark(sheet, x, row))
                    return false;
            return true;
        };
        bool gap = false;
        bool inkLeft = false;
        for (int x = note.BasePoint.x - 3 * step; x < note.BasePoint.x; ++x) {
            if (!clearColumn(x))
                inkLeft = true;
            else if (inkLeft)
                gap = true;
        }
        EXPECT_TRUE(gap) << c.pitch;
    }
}

// A sheet shorter than the staff's interior leaves paper, not white, below it.
TEST(StaffWidget, ThePaperGoesOnBelowAShortSheet)
{
    auto sets = InstrumentArt::BuildCommonImageSets();
    ASSERT_FALSE(sets->StaffImages.PictureOf(tCXStaffImages::StaffBackground).isNull());
    tScore score(1);
    QWidget window;
    window.resize(640, 400);
    auto* staff = new tStaffWidget(&window);
    staff->SetFrames(&sets->StaffImages);
    staff->setGeometry(0, 0, 600, 400);
    staff->Staff().SetInstrumentManager(&score.manager);
    window.show();
    QApplication::processEvents();
    const QImage shot = staff->grab().toImage();
    const tRect interior = staff->Staff().InteriorRect();
    const int sheetBottom = interior.Top + staff->SheetImage().height();
    ASSERT_LT(sheetBottom + 20, interior.Bottom);
    const QRect below(interior.Left + 10, sheetBottom + 5, 200, interior.Bottom - sheetBottom - 15);
    EXPECT_EQ(CountPixels(shot, below, qRgb(255, 255, 255)), 0);
    staff->Staff().SetInstrumentManager(nullptr);
}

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

// The key's tonic and octave appear in the header only while a cue selects
// them, and then between the clef and the first note, clear of both.
TEST(StaffWidget, AReferenceToneStandsInTheHeaderOnlyWhileItsCueSelectsIt)
{
    struct Case {
        const char* what;
        int clef;
        int tonic;
        int cue;   // 0 none, else the selection code
        int answer;
    };
    const Case cases[] = {
        {"bass, no cue", kClefBass, 48, 0, 55},
        {"bass, tonic C3 in the staff", kClefBass, 48, 31, 55},
        {"bass, octave C4 on its ledger line", kClefBass, 48, 32, 55},
        {"treble, no cue", kClefTreble, 60, 0, 67},
        {"treble, tonic C4 on its ledger line", kClefTreble, 60, 31, 67},
        {"treble, octave C5 in the staff", kClefTreble, 60, 32, 67},
    };
    for (const Case& c : cases) {
        auto show = [&](int cue, auto&& check) {
            tClient client;
            tCXVoiceListEdit list(true, 0, false);
            list.System().AddStave(c.clef, false);
            list.Key().SetTonicPitch(c.tonic, false);
            auto owned = std::make_unique<tCXEditVoice>(true, "answer");
            tCXEditVoice* voice = owned.get();
            voice->SetVisible(true);
            list.Add(std::move(owned));
            EXPECT_TRUE(list.SetCurrentVoice(voice));
            voice->AddNote(Note(c.answer, 6));
            list.Key().SelectReferenceTones(cue == 0 ? 34 : cue);
            tCXVisibleCursorManager manager;
            manager.Attach(&client, &list);
            {
                tShownStaff shown(manager);
                check(shown, list, *voice->GetNote(0));
            }
            manager.Detach(&client);
        };
        QImage plain;
        show(0, [&](tShownStaff& shown, tCXVoiceListEdit&, const tCXNoteEx&) { plain = shown.Sheet().copy(); });
        show(c.cue, [&](tShownStaff& shown, tCXVoiceListEdit& list, const tCXNoteEx& answer) {
            const QImage& sheet = shown.Sheet();
            ASSERT_EQ(sheet.size(), plain.size()) << c.what;
            const int step = shown.Step();
            const tSheetRect row = list.System().GetStave(0)->Rows()[0];
            auto staffLine = [&](int y) { return y >= row.top && y <= row.top + 4 * step && (y - row.top) % step == 0; };
            // The clef's ink: the rightmost dark column left of the answer off the staff lines.
            int clefRight = -1;
            for (int x = 0; x < answer.BasePoint.x - step; ++x)
                for (int y = 0; y < plain.height(); ++y)
                    if (!staffLine(y) && Dark(plain, x, y))
                        clefRight = x;
            ASSERT_GT(clefRight, 0) << c.what;
            EXPECT_LT(clefRight, shown.staff->Staff().Header().KeyX) << c.what;
            // What the cue adds.
            int added = 0, left = sheet.width(), right = -1;
            for (int y = 0; y < sheet.height(); ++y)
                for (int x = 0; x < sheet.width(); ++x)
                    if (Dark(sheet, x, y) != Dark(plain, x, y)) {
                        ++added;
                        left = std::min(left, x);
                        right = std::max(right, x);
                    }
            if (c.cue == 0) {
                EXPECT_EQ(added, 0) << c.what;
                // Nothing but staff lines between the clef and the answer.
                int ink = 0;
                for (int x = clefRight + 2; x < answer.BasePoint.x - 2 * step; ++x)
                    for (int y = 0; y < sheet.height(); ++y)
                        ink += !staffLine(y) && Dark(sheet, x, y) ? 1 : 0;
                EXPECT_EQ(ink, 0) << c.what;
                return;
            }
            EXPECT_GT(added, step * step / 2) << c.what;
            EXPECT_GT(left, clefRight + 1) << c.what << ": the tone reaches into the clef";
            EXPECT_LT(right, answer.BasePoint.x - step) << c.what << ": the tone reaches the answer";
            const int centre = shown.staff->Staff().Header().TimeSigCentre;
            EXPECT_LT(std::abs((left + right) / 2 - centre), step) << c.what;
        });
    }
}

// A ledger line stands out on both sides of its head, the wide whole head
// too, in both looks.
TEST(StaffWidget, LedgerLinesStandOutOnBothSidesOfTheHead)
{
    struct Case {
        const char* what;
        int pitch;
        int value;
        int fontStyle;
    };
    const Case cases[] = {
        {"classic whole C4", 60, 6, 1},   {"classic whole A5", 81, 6, 1}, {"classic quarter C4", 60, 4, 1},
        {"jazz whole C4", 60, 6, 2},      {"jazz whole A5", 81, 6, 2},    {"classic whole without value", 60, 0, 1},
    };
    for (const Case& c : cases) {
        tScore score(0);
        auto note = std::make_unique<tCXNoteEx>(c.pitch, atNoAccidental, -1, 7);
        if (c.value != 0)
            note->SetNoteValue(c.value, 0, false);
        score.voice->AddNote(std::move(note));
        tShownStaff shown(score.manager, c.fontStyle);
        const QImage& sheet = shown.Sheet();
        const int step = shown.Step();
        const tCXNoteEx& n = *score.voice->GetNote(0);
        const int x = n.BasePoint.x;
        const int y = n.BasePoint.y;   // on its ledger line
        // The head's ink on the rows beside the line.
        int headLeft = x + 2 * step;
        int headRight = x - 2 * step;
        for (int r = y - 3; r <= y + 3; ++r)
            for (int sx = x - 2 * step; sx <= x + 2 * step; ++sx)
                if (r != y && Dark(sheet, sx, r)) {
                    headLeft = std::min(headLeft, sx);
                    headRight = std::max(headRight, sx);
                }
        ASSERT_LT(headLeft, headRight) << c.what;
        int lineLeft = x;
        while (Dark(sheet, lineLeft - 1, y))
            --lineLeft;
        int lineRight = x;
        while (Dark(sheet, lineRight + 1, y))
            ++lineRight;
        EXPECT_GE(headLeft - lineLeft, 2) << c.what << ": line " << lineLeft - x << ".." << lineRight - x << ", head "
                                          << headLeft - x << ".." << headRight - x;
        EXPECT_GE(lineRight - headRight, 2) << c.what << ": line " << lineLeft - x << ".." << lineRight - x
                                            << ", head " << headLeft - x << ".." << headRight - x;
    }
    // Beside an accidental the line stops short of it.
    tScore score(0);
    score.voice->AddNote(std::make_unique<tCXNoteEx>(61, atSharp, -1, 7));
    score.voice->GetNote(0)->SetNoteValue(6, 0, false);
    tShownStaff shown(score.manager);
    const tCXNoteEx& n = *score.voice->GetNote(0);
    const int x = n.BasePoint.x;
    const int y = n.BasePoint.y;
    int lineLeft = x;
    while (Dark(shown.Sheet(), lineLeft - 1, y))
        --lineLeft;
    int sharpRight = -1;   // the sharp's ink beside the line
    for (int r = y - 3; r <= y + 3; ++r)
        for (int sx = x - 3 * shown.Step(); sx < lineLeft; ++sx)
            if (r != y && Dark(shown.Sheet(), sx, r))
                sharpRight = std::max(sharpRight, sx);
    ASSERT_GE(sharpRight, 0);
    EXPECT_GE(lineLeft - sharpRight, 2) << "line from " << lineLeft - x << ", sharp to " << sharpRight - x;
}

// A real-time list's cue stands on its voice's staff, the lower one of a
// grand staff: C4 gets one ledger line above the bass staff and none between
// the staves.
TEST(StaffWidget, ACueOnTheLowerStaffHasItsOwnLedgerLine)
{
    tCXQuestionVoiceList list(true, 0);
    list.System().AddStave(kClefTreble, false);
    list.System().AddStave(kClefBass, false);
    auto owned = std::make_unique<tCXStaffVoice>(true, "melody");
    tCXStaffVoice* voice = owned.get();
    voice->SetVisible(true);
    voice->SetStaffIndex(1);
    list.Add(std::move(owned));
    voice->AddNote(Note(48, 6));
    list.Key().SetTonicPitch(48, false);
    list.Key().SelectReferenceTones(32);   // the octave, C4
    tCXStandaloneManager manager;
    manager.SetVoiceList(&list);
    tShownStaff shown(manager);
    ASSERT_EQ(list.Key().SelectedReferenceTones().Count(), 1);
    const tCXNoteEx& cue = *list.Key().SelectedReferenceTones().GetNote(0);
    const tSheetRect upper = list.System().GetStave(0)->Rows()[0];
    const tSheetRect lower = list.System().GetStave(1)->Rows()[0];
    const int step = shown.Step();
    ASSERT_EQ(cue.BasePoint.y, lower.top - step) << "C4 on the ledger line above the bass staff";
    int lines = 0;   // dark rows across the cue's ledger column between the staves
    for (int y = upper.top + 4 * step + 2; y < lower.top - 1; ++y) {
        bool row = true;
        for (int x = cue.BasePoint.x - step; x <= cue.BasePoint.x + step; x += step / 2)
            row = row && Dark(shown.Sheet(), x, y);
        lines += row ? 1 : 0;
    }
    EXPECT_GE(lines, 1);
    EXPECT_LE(lines, 2);   // one ledger line, one or two pixels thick
}

// A chord's label keeps clear of every head and accidental of the chord,
// whichever note carries it.
TEST(StaffWidget, AChordsLabelKeepsClearOfItsNotes)
{
    struct Case {
        const char* what;
        int clef;
        std::initializer_list<std::pair<int, tAccidentalType>> notes;
        bool below;
    };
    const Case cases[] = {
        {"bass, C4 and E flat 4 above the staff", kClefBass, {{60, atNoAccidental}, {63, atFlat}}, false},
        {"bass, B flat 3 and D4", kClefBass, {{58, atFlat}, {62, atNoAccidental}}, false},
        {"treble, A5 and C sharp 6", kClefTreble, {{81, atNoAccidental}, {85, atSharp}}, false},
        {"bass, G2 and C sharp 2 below the staff", kClefBass, {{43, atNoAccidental}, {37, atSharp}}, true},
    };
    for (const Case& c : cases) {
        auto render = [&](bool withLabel) {
            tCXVoiceListStaff list(true, 0);
            list.System().AddStave(c.clef, false);
            auto owned = std::make_unique<tCXStaffVoice>(true, "result");
            tCXStaffVoice* voice = owned.get();
            voice->SetVisible(true);
            voice->ChordGrouping = true;
            list.Add(std::move(owned));
            int i = 0;
            for (const auto& [pitch, accidental] : c.notes) {
                auto note = std::make_unique<tCXNoteEx>(pitch, accidental, -1, 7);
                note->GroupEnd = ++i == static_cast<int>(c.notes.size());
                voice->AddNote(std::move(note));
            }
            if (withLabel)
                voice->GetNote(0)->SetText("Minor 3rd", c.below);
            tCXStandaloneManager manager;
            manager.SetVoiceList(&list);
            tShownStaff shown(manager);
            return std::make_pair(shown.Sheet().copy(), list.System().GetStave(0)->Rows()[0].top);
        };
        // The label makes room above or below the staff: the plain picture
        // is compared staff to staff.
        const auto [plain, plainTop] = render(false);
        const auto [labelled, labelledTop] = render(true);
        const int shift = labelledTop - plainTop;
        auto note = [&](int x, int y) { return Dark(plain, x, y - shift); };
        int text = 0;
        int touching = 0;
        for (int y = 1; y + 1 < labelled.height(); ++y)
            for (int x = 1; x + 1 < labelled.width(); ++x) {
                if (!Dark(labelled, x, y) || note(x, y))
                    continue;
                ++text;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        touching += note(x + dx, y + dy) ? 1 : 0;
            }
        EXPECT_GT(text, 50) << c.what;
        EXPECT_EQ(touching, 0) << c.what;
    }
}

// A unison stands as two heads side by side with paper between them, the
// wide whole heads too.
TEST(StaffWidget, AUnisonStandsAsTwoHeadsSideBySide)
{
    struct Case {
        const char* what;
        int value;
        int fontStyle;
    };
    const Case cases[] = {{"classic whole", 6, 1}, {"jazz whole", 6, 2}, {"classic half", 5, 1}, {"classic quarter", 4, 1}};
    for (const Case& c : cases) {
        tScore score(0);
        AddChord(*score.voice, {70, 70}, c.value);   // B flat 4 twice
        score.voice->GetNote(0)->GetAccidental().SetType(atFlat);
        score.voice->GetNote(1)->GetAccidental().SetType(atFlat);
        tShownStaff shown(score.manager, c.fontStyle);
        const tCXNoteEx& a = *score.voice->GetNote(0);
        const tCXNoteEx& b = *score.voice->GetNote(1);
        ASSERT_NE(a.BasePoint.x, b.BasePoint.x) << c.what;
        // Just off the middle line, through the heads: each hollow head is
        // two runs of ink (one for a filled head), apart when the heads are.
        const int y = a.BasePoint.y - 1;
        const int step = shown.Step();
        int runs = 0;
        for (int x = a.BasePoint.x - step; x <= b.BasePoint.x + step + step / 2; ++x)
            runs += Dark(shown.Sheet(), x, y) && !Dark(shown.Sheet(), x - 1, y) ? 1 : 0;
        EXPECT_EQ(runs, c.value == 4 ? 2 : 4) << c.what << ": heads " << a.BasePoint.x << " and " << b.BasePoint.x;
    }
}
