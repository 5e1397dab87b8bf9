/*
 * Checks the guitar control: how it lays out frets and strings, where it places a note, how it
 * shifts by octaves to fit a manager's range, and which marks, labels and string choices it
 * derives from an answer voice. One fixture fixes the geometry so that the expected pixels can be
 * worked out by hand; another supplies a voice list behind a recording manager. Notes are written
 * an octave above their sound, so 12 comes off before a pitch is compared with a string. Managers
 * declared after the guitar are destroyed before it, so the tests detach the guitar at the end.
 */
#include "instruments/guitar.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "instruments/editmanager.h"
#include "instruments/tests/recording_manager.h"
#include "music/editvoice.h"
#include "music/voicelists.h"
#include "platform/langtexts.h"

namespace {

// Guitar images: without a picture no bands; with one, bands of 5 left and
// right and 10 top and bottom.
class tFixedGuitarImages : public tCXFrameImagesBase, public IGuitarImages {
public:
    explicit tFixedGuitarImages(bool bands = false)
    {
        if (!bands)
            return;
        // A 30 by 60 picture whose marker area covers x 5 to 24 and y 10 to 49. What is left
        // around it are the bands: 30 - 25 = 5 on the right and 60 - 50 = 10 at the bottom.
        class tPicture : public IPixelView {
        public:
            int Width() const override { return 30; }
            int Height() const override { return 60; }
            tColor Pixel(int x, int y) const override
            {
                return x >= 5 && x < 25 && y >= 10 && y < 50 ? InstrumentImages::kMarkerColor : 0x404040;
            }
        } picture;
        SetFramePicture(&picture);
    }
    tCXGuitarFretInlayScheme FretsVisible() const override { return m_scheme; }
    void SetFretsVisible(tCXGuitarFretInlayScheme value) override { m_scheme = value; }

private:
    tCXGuitarFretInlayScheme m_scheme = fsAllFretsVisible;
};

// 12 frets with the width limits off, NutLeft 42, FretRightSpace 8.
struct tGuitarFixture {
    // Declared before the guitar, so the images still exist when the guitar is destroyed.
    tFixedGuitarImages images;
    tCXGuitarControl guitar;
    explicit tGuitarFixture(int width = 1000, bool bands = false) : images(bands)
    {
        guitar.SetFrames(&images);
        guitar.SetFretWidthMaximum(0);
        guitar.SetFretWidthMinimum(0);
        guitar.SetNutLeft(42);
        guitar.SetFretRightSpace(8);
        guitar.SetFretCount(12);
        guitar.SetBounds(0, 0, width, 100);
    }
};

// An answer list with a current edit voice behind a recording manager.
struct tAnswerScene {
    // The list owns the voice, and the voice owns its notes. The raw pointers kept here and
    // returned by Add are valid only as long as the list keeps them.
    tCXVoiceListEdit list{true, 0, false};
    tCXEditVoice* voice = nullptr;
    tRecordingManager manager;
    tAnswerScene()
    {
        auto owned = std::make_unique<tCXEditVoice>(true, "answer");
        voice = owned.get();
        list.Add(std::move(owned));
        (void)list.SetCurrentVoice(voice);
        manager.VoiceList = &list;
    }
    // A string of -1 leaves the choice of string to the guitar.
    tCXNoteEx* Add(int pitch, int string = -1)
    {
        auto note = std::make_unique<tCXNoteEx>(pitch, atNoAccidental, string, 7);
        tCXNoteEx* raw = note.get();
        voice->AddNote(std::move(note));
        return raw;
    }
};

}  // namespace

TEST(Guitar, FretRuleLaysOutTheColumns)
{
    tGuitarFixture f(1000);
    const tRectList& frets = f.guitar.Frets();
    ASSERT_EQ(frets.Count(), 13);
    EXPECT_EQ(frets.Item(0)->Rect, (tRect{0, 0, 43, 72}));   // the nut area, six strings high
    EXPECT_EQ(frets.Item(1)->Rect.Left, 43);
    // Fret 12 halves the string, so 948 to that fret means a string of 1896. The first fret takes
    // 1 - 2^(-1/12) of it, about 106, which gives 43 + 106 = 149.
    EXPECT_EQ(frets.Item(1)->Rect.Right, 149);
    // Fret 12 lands at the available width 948 right of the nut line.
    EXPECT_EQ(frets.Item(12)->Rect.Right, 43 + 948);
    for (int i = 1; i <= 12; ++i)
        EXPECT_EQ(frets.Item(i)->Rect.Left, frets.Item(i - 1)->Rect.Right) << i;
}

TEST(Guitar, FirstFretWidthLimitsWalkTheFretCount)
{
    struct Case { int width; int frets; int firstWidth; };
    // At width 1000 twelve frets give a first fret of 106 and thirteen about 101, both above 96;
    // fourteen give 96. At width 700 the first fret is 73 with twelve frets, already within 64 to
    // 96, so the count stays.
    for (const Case c : {Case{1000, 14, 96}, Case{700, 12, 73}}) {
        tGuitarFixture f(c.width);
        f.guitar.SetFretWidthMinimum(64);
        f.guitar.SetFretWidthMaximum(96);
        EXPECT_EQ(f.guitar.FretCount(), c.frets) << c.width;
        EXPECT_EQ(f.guitar.Frets().Count(), c.frets + 1) << c.width;
        EXPECT_EQ(f.guitar.Frets().Item(1)->Rect.Width(), c.firstWidth) << c.width;
    }
}

TEST(Guitar, CloseLimitsEndTheWalkInsteadOfFlipping)
{
    // One count step changes the first fret by about 5 percent: between 90
    // and 92 most widths have no count that fits.
    tGuitarFixture f(1000);
    f.guitar.SetFretWidthMinimum(90);
    f.guitar.SetFretWidthMaximum(92);
    int flips = 0;
    for (int width = 600; width <= 1600; width += 10) {
        f.guitar.SetBounds(0, 0, width, 100);
        const int n = f.guitar.FretCount();
        ASSERT_GE(n, 12);
        ASSERT_LE(n, 24);
        const int first = f.guitar.Frets().Item(1)->Rect.Width();
        // Counts only widths that stop strictly between 12 and 24 frets. At either end the limit
        // of the count alone would explain a first fret that does not fit.
        if (n > 12 && n < 24 && (first < 90 || first > 92))
            ++flips;
    }
    EXPECT_GT(flips, 0);   // widths where the old walk never ended
}

TEST(Guitar, FretCountIsClamped)
{
    tGuitarFixture f;
    f.guitar.SetFretCount(30);
    EXPECT_EQ(f.guitar.FretCount(), 24);
    // One more than the frets, because item 0 is the nut area.
    EXPECT_EQ(f.guitar.Frets().Count(), 25);
    f.guitar.SetFretCount(5);
    EXPECT_EQ(f.guitar.FretCount(), 12);
}

TEST(Guitar, LeftHandedPutsTheNutAreaRightmost)
{
    tGuitarFixture f;
    f.guitar.SetOptions(f.guitar.Options() | (1u << gtLeftHanded));
    const tRectList& frets = f.guitar.Frets();
    const tRect nut = frets.Item(0)->Rect;
    EXPECT_EQ(nut.Width(), 43);
    for (int i = 1; i < frets.Count(); ++i)
        EXPECT_LT(frets.Item(i)->Rect.Right, nut.Right) << i;
    // The layout is mirrored: the nut area covers 956 to 999, and the frets fill the same 948
    // pixels from there down to 8.
    EXPECT_EQ(frets.Item(12)->Rect.Left, 8);   // the free space is on the left now
    EXPECT_EQ(nut.Right, 1000 - 1);
}

TEST(Guitar, StringsComeFromTheProfileHighestOnTop)
{
    tGuitarFixture f;
    const tGuitarStringList& strings = f.guitar.Strings();
    ASSERT_EQ(strings.Count(), 6);
    EXPECT_EQ(strings.Item(0)->Pitch, 64);
    EXPECT_EQ(strings.Item(5)->Pitch, 40);
    EXPECT_EQ(strings.Item(1)->Rect, (tRect{0, 12, 1000, 24}));
    // Written an octave above the sound; the last fret of the top string.
    EXPECT_EQ(f.guitar.GetLowestPitch(), 52);
    // The top string 64 plus 12 frets plus the octave of the notation gives 88; the lowest is 40 +
    // 12 = 52.
    EXPECT_EQ(f.guitar.GetHighestPitch(), 64 + 12 + 12);
}

TEST(Guitar, NotePositionsAndTheirFallback)
{
    tGuitarFixture f;
    struct Case { int written; int ownString; int string; int fret; };
    // Written 57 sounds 45, which is string 4 open or string 5 (40) at fret 5. Written 100 sounds
    // 88, which would need fret 24 on the top string, so no position is found.
    const Case cases[] = {
        {57, 4, 4, 0},    // the open A string it names
        {57, 5, 5, 5},    // the low E string holds it at fret 5
        {57, 0, 4, 0},    // the top string cannot: the first string that can
        {57, 9, 4, 0},    // no such string
        {100, -1, -1, -1},
    };
    for (const Case& c : cases) {
        const tCXNoteEx note(c.written, atNoAccidental, c.ownString, 7);
        // Both start at 0, a valid string and fret, so the -1 of the failing case must come from
        // the call itself.
        int string = 0;
        int fret = 0;
        EXPECT_EQ(f.guitar.FindNotePosition(&note, string, fret, 0), c.string != -1) << c.written << " " << c.ownString;
        EXPECT_EQ(string, c.string) << c.ownString;
        EXPECT_EQ(fret, c.fret) << c.ownString;
    }
    EXPECT_EQ(f.guitar.PositionRect(3, 1), (tRect{f.guitar.Frets().Item(3)->Rect.Left, 12,
                                                   f.guitar.Frets().Item(3)->Rect.Right, 24}));
    EXPECT_EQ(f.guitar.PositionRect(13, 1), tRect{});
    // The arguments are string, then fret, while PositionRect takes fret, then string. Six is one
    // past the last string here, but would be a valid fret.
    EXPECT_EQ(f.guitar.PitchAtPosition(6, 0), -1);
}

TEST(Guitar, HeightFollowsTheStringsWhateverIsAsked)
{
    tGuitarFixture f(1000, true);
    f.guitar.SetStringHeight(18);
    for (const int asked : {10, 128, 400}) {
        f.guitar.SetBounds(0, 0, 1000, asked);
        EXPECT_EQ(f.guitar.FretBoardHeight(), 108);
        // The requested height has no effect: six strings of 18 make 108, and the bands of 10
        // above and below add 20.
        EXPECT_EQ(f.guitar.Height(), 108 + 20) << asked;
    }
    f.guitar.SetFretBoardHeight(72);
    // Setting the board height works back to the strings: 72 / 6 = 12.
    EXPECT_EQ(f.guitar.StringHeight(), 12);
    EXPECT_EQ(f.guitar.Height(), 72 + 20);
}

TEST(Guitar, RangeOfTheManagerShiftsTheFretboard)
{
    // Lowest written pitch 52, highest 88.
    struct Case { int low; int high; int transpose; };
    // The shift is one octave more than the whole octaves in the distance: 52 - 45 = 7 gives 12,
    // 52 - 40 = 12 gives 24, and 101 - 88 = 13 gives -24. A bound of 255 means not set, and one
    // unset bound is enough to prevent the shift.
    const Case cases[] = {
        {45, 70, 12},    // 7 below the lowest string
        {40, 70, 24},    // exactly 12 below: two octaves
        {60, 95, -12},
        {60, 101, -24},
        {255, 255, 0},   // no range set
        {40, 255, 0},
    };
    for (const Case& c : cases) {
        tGuitarFixture f;
        tCXDragToneManager manager;
        f.guitar.SetInstrumentManager(&manager);
        manager.SetPitchRange(static_cast<std::uint8_t>(c.low), static_cast<std::uint8_t>(c.high));
        EXPECT_EQ(f.guitar.Transpose(), c.transpose) << c.low << " " << c.high;
        f.guitar.SetInstrumentManager(nullptr);
    }
}

TEST(Guitar, ShiftTextNamesTheOctavesAndStandsRightOfTheNut)
{
    LangTexts::ScopedLangTexts texts;
    SetLangText(3713, "up %d");
    SetLangText(3714, "down %d");
    tGuitarFixture f;
    EXPECT_EQ(f.guitar.ShiftText(), "");
    tCXDragToneManager manager;
    f.guitar.SetInstrumentManager(&manager);
    manager.SetPitchRange(40, 70);
    // The range 40 to 70 shifts by 24, so the text names 24 / 12 = 2 octaves. The direction in the
    // text is the opposite of the sign of Transpose.
    EXPECT_EQ(f.guitar.ShiftText(), "down 2");   // positions sound lower
    manager.SetPitchRange(60, 95);
    EXPECT_EQ(f.guitar.ShiftText(), "up 1");
    // The text starts 2 pixels right of the nut area, which ends at 43.
    EXPECT_EQ(f.guitar.ShiftTextOrigin(40), (tPoint{45, 72 / 2 + 20}));
    f.guitar.SetOptions(f.guitar.Options() | (1u << gtLeftHanded));
    EXPECT_EQ(f.guitar.ShiftTextOrigin(40).x, f.guitar.Frets().Item(0)->Rect.Right + 2);
    f.guitar.SetInstrumentManager(nullptr);
}

TEST(GuitarMarks, SamePositionMarksLieSideBySide)
{
    for (const bool left : {false, true}) {
        tGuitarFixture f;
        if (left)
            f.guitar.SetOptions(f.guitar.Options() | (1u << gtLeftHanded));
        tAnswerScene scene;
        f.guitar.SetInstrumentManager(&scene.manager);
        for (int i = 0; i < 3; ++i)
            scene.Add(72, 1)->GroupEnd = true;   // sounds 60: fret 1 of the B string
        const tGuitarMarks marks = f.guitar.AnswerMarks();
        ASSERT_EQ(marks.Marks.size(), 3u);
        const tRect first = marks.Marks[0].Rect;
        const int w = first.Width();
        // The second mark moves one width away from the wire, and the third shares its place. In
        // the right-handed layout the cell spans 43 to 149 and a mark is 35 wide: the first covers
        // 109 to 144, the second 74 to 109, and another step would start at 39, outside the cell.
        EXPECT_EQ(marks.Marks[1].Rect, InstrumentGlobals::OffsetRect(first, left ? w : -w, 0)) << left;
        EXPECT_EQ(marks.Marks[2].Rect, marks.Marks[1].Rect) << left;
        // The first lies in the third of the cell next to the wire, 5 pixels off it.
        const tRect cell = f.guitar.PositionRect(1, 1);
        EXPECT_EQ(w, cell.Width() / 3);
        if (left)
            EXPECT_EQ(first.Left, cell.Left + 5);
        else
            EXPECT_EQ(first.Right, cell.Right - 5);
        EXPECT_EQ(marks.OpenStringIcons.size(), 5u);   // every string but the marked one
        f.guitar.SetInstrumentManager(nullptr);
    }
}

TEST(GuitarMarks, WithoutAVoiceEveryStringShowsTheOpenStringIcon)
{
    tGuitarFixture f;
    // No manager is attached, so there is no answer voice to read; the open strings are still
    // reported.
    const tGuitarMarks marks = f.guitar.AnswerMarks();
    EXPECT_TRUE(marks.Marks.empty());
    ASSERT_EQ(marks.OpenStringIcons.size(), 6u);
    const tRect cell = f.guitar.PositionRect(0, 2);
    // Twice the shift in the nut area.
    EXPECT_EQ(marks.OpenStringIcons[2].Right, cell.Right - 10);
}

TEST(GuitarMarks, BowedInstrumentsCentreMarksOnTheWire)
{
    tGuitarFixture f;
    f.guitar.SetStringProfile(tCXStringProfile(spViolin, stViolin, false, false));
    EXPECT_TRUE(f.images.PlaceOnFret);
    EXPECT_EQ(f.images.FretsVisible(), fsViolinFretsVisible);
    const tRect cell = f.guitar.PositionRect(3, 0);
    const tRect mark = f.guitar.MarkRect(0, 3, -5);
    EXPECT_EQ(mark.Width(), cell.Width() / 3);
    // The shift of -5 is passed in but does not show: the mark is centred 2 pixels left of the
    // cell's edge. Dividing by 2.0 keeps the half pixel of an odd sum.
    EXPECT_NEAR((mark.Left + mark.Right) / 2.0, cell.Right - 2, 1.0);
    f.guitar.SetStringProfile(tCXCustomStringProfile());
    // The guitar writes these settings into the shared images, so a change back to a fretted
    // profile has to reset them too.
    EXPECT_FALSE(f.images.PlaceOnFret);
    EXPECT_EQ(f.images.FretsVisible(), fsAllFretsVisible);
}

TEST(GuitarMarks, NameColourAndItalic)
{
    tGuitarFixture f;
    tAnswerScene scene;
    f.guitar.SetInstrumentManager(&scene.manager);
    tCXNoteEx* preselected = scene.Add(60, 2);
    preselected->Relation = qrPreselected;
    scene.Add(64, 3)->SetFlag(kNoteFlagMarked, true);   // not marked on the instruments
    const tGuitarMarks marks = f.guitar.AnswerMarks();
    // Two notes were added, but only the preselected one gets a mark.
    ASSERT_EQ(marks.Marks.size(), 1u);
    EXPECT_EQ(marks.Marks[0].NameColor, 0x0000FFu);
    EXPECT_FALSE(marks.Marks[0].Italic);
    EXPECT_EQ(marks.Marks[0].IconKind, InstrumentGlobals::RelationToIconKind(qrPreselected));
    f.guitar.SetInstrumentManager(nullptr);
}

TEST(GuitarMarks, StringAssignmentByFingering)
{
    // A chord (first voice grouped): each lower note starts below the
    // string of the note above it.
    {
        tGuitarFixture f;
        tAnswerScene scene;
        scene.voice->ChordGrouping = true;
        f.guitar.SetInstrumentManager(&scene.manager);
        tCXNoteEx* low = scene.Add(64);
        tCXNoteEx* mid = scene.Add(67);
        tCXNoteEx* high = scene.Add(71);
        // Closes the chord on its last note, so the three notes are assigned as one group.
        high->GroupEnd = true;
        f.guitar.AssignStrings(*scene.voice);
        // Sounding 59, 55, 52: B string open, G string open, D string fret 2.
        EXPECT_EQ(high->GetStringIndex(), 1);
        EXPECT_EQ(mid->GetStringIndex(), 2);
        EXPECT_EQ(low->GetStringIndex(), 3);
        f.guitar.SetInstrumentManager(nullptr);
    }
    // A melody stays on the top string until a note lies more than four
    // frets below the last note's fret: then it moves a string down.
    {
        tGuitarFixture f;
        tAnswerScene scene;
        f.guitar.SetInstrumentManager(&scene.manager);
        EXPECT_TRUE(f.guitar.UsesMelodyFingering());
        tCXNoteEx* x = scene.Add(78);   // sounds 66: fret 2 of the top string
        tCXNoteEx* y = scene.Add(86);   // fret 10
        tCXNoteEx* z = scene.Add(88);   // fret 12
        f.guitar.AssignStrings(*scene.voice);
        EXPECT_EQ(z->GetStringIndex(), 0);
        EXPECT_EQ(y->GetStringIndex(), 0);
        // On the top string this note would be at fret 2, far below frets 10 and 12. One string
        // down it lies at fret 66 - 59 = 7. The notes are expected to be worked through from the
        // last to the first.
        EXPECT_EQ(x->GetStringIndex(), 1);
        f.guitar.SetInstrumentManager(nullptr);
    }
}

TEST(GuitarDegrees, DegreeModeLabelsAndEmptyOpenStrings)
{
    // Replaces real font measuring with 6 pixels per character and a height of 14, so the
    // positions do not depend on an installed font.
    const auto measure = [](const std::string& text) { return tPoint{static_cast<int>(text.size()) * 6, 14}; };
    for (const bool left : {false, true}) {
        tGuitarFixture f;
        if (left)
            f.guitar.SetOptions(f.guitar.Options() | (1u << gtLeftHanded));
        tAnswerScene scene;
        scene.list.Key().SetSignature(3);   // A major
        scene.list.Key().SetTonicPitch(57, false);
        ASSERT_EQ(scene.list.Key().ReferenceTonic(), 57);
        f.guitar.SetInstrumentManager(&scene.manager);
        EXPECT_FALSE(f.guitar.OpenStringLabel(4).empty());
        EXPECT_TRUE(f.guitar.DegreeLabels(measure).empty());
        scene.list.DegreeDisplay = true;
        // Degree mode empties the labels of the open strings, and the degree labels, absent
        // before, take over.
        EXPECT_EQ(f.guitar.OpenStringLabel(4), "");
        const std::vector<tGuitarDegreeLabel> labels = f.guitar.DegreeLabels(measure);
        ASSERT_EQ(labels.size(), 7u);
        // The tonic sounds 45: the open A string.
        EXPECT_EQ(labels[0].Text, "I");
        // The tonic is written 57 and sounds 45, so its label stands 2 pixels from the left edge
        // of string 4 in both layouts.
        EXPECT_EQ(labels[0].At.x, f.guitar.Strings().Item(4)->Rect.Left + 2) << left;
        EXPECT_EQ(labels[1].Text, "II");
        f.guitar.SetInstrumentManager(nullptr);
    }
}

TEST(Guitar, OpenStringLabelsWithoutAKeyAreThePitches)
{
    tGuitarFixture f;
    EXPECT_EQ(f.guitar.OpenStringLabel(0), "64");
    EXPECT_EQ(f.guitar.OpenStringLabel(5), "40");
    // An index one past the last string gives an empty label.
    EXPECT_EQ(f.guitar.OpenStringLabel(6), "");
}

TEST(Guitar, ProfileFlagsAreTheOptions)
{
    tGuitarFixture f;
    tCXCustomStringProfile profile;
    profile.SetStringCount(4);
    profile.LeftHanded = true;
    profile.ShowStringTuning = false;
    // Setting a profile turns its flags into option bits, so the left-handed layout and the hidden
    // tuning need no separate call to SetOptions.
    f.guitar.SetStringProfile(profile);
    EXPECT_EQ(f.guitar.StringCount(), 4);
    EXPECT_TRUE(f.guitar.HasOption(gtLeftHanded));
    EXPECT_FALSE(f.guitar.HasOption(gtStringTuning));
    EXPECT_TRUE(f.guitar.HasOption(gtShowFrets));
    // Fret 12 carries a double inlay, fret 5 a single one, and fret 4 none.
    EXPECT_EQ(f.guitar.InlayCount(12), 2);
    EXPECT_EQ(f.guitar.InlayCount(5), 1);
    EXPECT_EQ(f.guitar.InlayCount(4), 0);
}
