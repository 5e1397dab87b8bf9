/*
 * Checks how the piano control lays out its keys, finds them again and marks answers on them,
 * using images of fixed sizes so that rectangles can be worked out by hand. A fixture turns a
 * number of white keys into a control width; from that width and an octave offset come the pitch
 * range and the lists of white and black keys. The last two tests join a manager, which supplies
 * the voice list to mark or a pitch range that moves the keyboard.
 */
#include "instruments/piano.h"

#include <vector>

#include <gtest/gtest.h>

#include "instruments/editmanager.h"
#include "instruments/tests/recording_manager.h"
#include "music/voicelists.h"

namespace {

constexpr int kBands = 10;   // left + right band of the fixed piano images

struct tPianoFixture {
    // Declared ahead of the control, so the images are destroyed after the control that was given
    // their address.
    tFixedPianoImages images;
    tCXPianoControl piano;
    tPianoFixture(int whiteKeys, int octaveOffset = 0)
    {
        piano.SetFrames(&images);
        piano.SetOctaveOffset(octaveOffset);
        piano.SetBounds(0, 0, whiteKeys * 20 + kBands, 150);
    }
};

std::vector<int> Pitches(const tRectList& keys)
{
    std::vector<int> pitches;
    for (const tRectObject* key : keys)
        pitches.push_back(key->Pitch);
    return pitches;
}

}  // namespace

TEST(Piano, WidthHoldsEightToFiftyTwoWhiteKeys)
{
    struct Case { int requestedKeys; int keys; };
    // 3 keys ask for 70 pixels and come out as 8 keys, 170 wide; 60 ask for 1210 and are cut to 52
    // keys, 1050 wide.
    for (const Case c : {Case{3, 8}, Case{8, 8}, Case{30, 30}, Case{60, 52}}) {
        tPianoFixture f(c.requestedKeys);
        EXPECT_EQ(f.piano.Width(), c.keys * 20 + kBands) << c.requestedKeys;
        EXPECT_EQ(f.piano.WhiteKeyCount(), c.keys) << c.requestedKeys;
    }
    tPianoFixture f(8);
    f.piano.SetBounds(0, 0, 170, 10);
    EXPECT_EQ(f.piano.Height(), 95);   // the compact height
    EXPECT_EQ(f.piano.GetFullWidth(), 52 * 20 + kBands);
}

TEST(Piano, KeyRangesByWidthAndOffset)
{
    struct Case { int keys; int offset; int low; int high; };
    const Case cases[] = {
        {52, 0, 21, 108}, {8, 0, 60, 72}, {8, -1, 48, 60}, {14, 0, 50, 72}, {15, 0, 48, 72},
        {8, -4, 24, 36},   // folds up above 21
        {8, 4, 96, 108},   // folds down below 108
    };
    for (const Case& c : cases) {
        tPianoFixture f(c.keys, c.offset);
        EXPECT_EQ(f.piano.GetLowestPitch(), c.low) << c.keys << " " << c.offset;
        EXPECT_EQ(f.piano.GetHighestPitch(), c.high) << c.keys << " " << c.offset;
        EXPECT_EQ(f.piano.WhiteKeys().First()->Pitch, c.low);
        EXPECT_EQ(f.piano.WhiteKeys().Last()->Pitch, c.high);
    }
}

TEST(Piano, BuildKeysFromTheWhiteKeyCount)
{
    tCXPianoControl piano;   // no images: keys are built, not laid out
    // Seven white keys down from 72 are 71, 69, 67, 65, 64 and 62, so 61 lies below the lowest key
    // and gets no black key.
    piano.BuildKeys(7);
    EXPECT_EQ(piano.GetLowestPitch(), 62);
    EXPECT_EQ(piano.GetHighestPitch(), 72);
    EXPECT_EQ(Pitches(piano.BlackKeys()), (std::vector<int>{63, 66, 68, 70}));
    piano.BuildKeys(0);
    EXPECT_EQ(piano.WhiteKeys().Count(), 0);
    EXPECT_EQ(piano.BlackKeyCount(), 0);
}

TEST(Piano, FourteenKeysFromD3HaveNineBlackKeys)
{
    tPianoFixture f(14);
    EXPECT_EQ(Pitches(f.piano.WhiteKeys()),
              (std::vector<int>{50, 52, 53, 55, 57, 59, 60, 62, 64, 65, 67, 69, 71, 72}));
    // The 14 white keys have 13 gaps; E-F and B-C occur twice each and hold no black key, which
    // leaves 9.
    EXPECT_EQ(Pitches(f.piano.BlackKeys()), (std::vector<int>{51, 54, 56, 58, 61, 63, 66, 68, 70}));
    EXPECT_EQ(f.piano.BlackKeyCount(), 9);
}

TEST(Piano, KeyRectanglesHitTestsAndFindKey)
{
    tPianoFixture f(8);   // C4..C5, left band 5, top band 40, keys 20 x 100
    // White key i starts at 5 + 20 x i, so 72, the eighth, starts at 145. A black key is centred
    // on the right edge of the white key before it, then nudged: for F sharp that edge is 85, and
    // 85 - 6 - 2 = 77.
    EXPECT_EQ(f.piano.KeyRectOf(60), (tRect{5, 40, 25, 140}));
    EXPECT_EQ(f.piano.KeyRectOf(72), (tRect{145, 40, 165, 140}));
    // C sharp: 5 + 20 - 6 = 19, nudged left by 12 / 10 rounded (1); height 100 x 60 / 100.
    EXPECT_EQ(f.piano.KeyRectOf(61), (tRect{18, 40, 30, 100}));
    // F sharp: after the gap at E, nudged left by 12 / 5 rounded (2).
    EXPECT_EQ(f.piano.KeyRectOf(66), (tRect{77, 40, 89, 100}));
    // A sharp: nudged right by 2.
    EXPECT_EQ(f.piano.KeyRectOf(70), (tRect{121, 40, 133, 100}));

    // x = 20 lies within both C (5 to 25) and C sharp (18 to 30); at y = 120 the black key has
    // already ended, so the white one answers.
    EXPECT_EQ(f.piano.PitchAt(20, 50), 61);   // black keys lie over the white ones
    EXPECT_EQ(f.piano.PitchAt(20, 120), 60);
    EXPECT_EQ(f.piano.PitchAt(20, 10), -1);   // the top band
    EXPECT_EQ(f.piano.FindKey(59), nullptr);
    EXPECT_EQ(f.piano.FindKey(73), nullptr);
    // -1 is also what PitchAt gives between keys, and here it finds no key.
    EXPECT_EQ(f.piano.FindKey(-1), nullptr);

    tPianoFixture wide(15);   // C3..C5
    EXPECT_EQ(wide.piano.FindKey(60), wide.piano.WhiteKeys().Item(7));   // an octave up: 7 further
    // The octave from 48 holds five black keys, so 61 has index 5.
    EXPECT_EQ(wide.piano.FindKey(61), wide.piano.BlackKeys().Item(5));
}

TEST(Piano, SamePitchTwiceGivesTwoMarksTheSecondRaisedByHalf)
{
    tPianoFixture f(8);
    tRecordingManager manager;
    tCXVoiceListEdit list(true, 0, false);
    auto voice = std::make_unique<tCXEditVoice>(true);
    // The list takes over the voice below, so its address is kept for the later calls.
    tCXEditVoice* answer = voice.get();
    list.Add(std::move(voice));
    ASSERT_TRUE(list.SetCurrentVoice(answer));
    answer->SetNoteInputMode(false);
    answer->Add(std::make_unique<tCXNoteEx>(64, atNoAccidental, -1, 7));
    answer->Add(std::make_unique<tCXNoteEx>(64, atNoAccidental, -1, 7));
    answer->Add(std::make_unique<tCXNoteEx>(90, atNoAccidental, -1, 7));   // off the keys: no mark
    answer->GetNote(1)->Relation = qrCorrect;
    manager.VoiceList = &list;
    f.piano.SetInstrumentManager(&manager);

    const tAnswerMarks marks = f.piano.AnswerMarks();
    ASSERT_EQ(marks.Icons.size(), 2u);
    const tRect key = f.piano.KeyRectOf(64);
    // The key ends at 140, so the first mark spans 120 to 140 and the second, 10 higher, 110 to
    // 130.
    EXPECT_EQ(marks.Icons[0].Rect, (tRect{key.Left, key.Bottom - 20, key.Right, key.Bottom}));
    EXPECT_EQ(marks.Icons[1].Rect, (tRect{key.Left, key.Bottom - 30, key.Right, key.Bottom - 10}));
    EXPECT_EQ(marks.Icons[0].IconKind, 1);   // selected
    EXPECT_EQ(marks.Icons[1].IconKind, 3);   // correct
    ASSERT_FALSE(marks.Names.empty());
    EXPECT_EQ(marks.Names.back().Rect, marks.Icons[1].Rect);
    // The manager is destroyed before the fixture's control, so the control has to leave it first.
    f.piano.SetInstrumentManager(nullptr);
}

TEST(Piano, DragToneManagerRangeMovesTheKeyboard)
{
    tPianoFixture f(8);
    tCXDragToneManager manager;
    f.piano.SetInstrumentManager(&manager);
    // Compares addresses: the control hands out the manager's own tone, which is why it gives null
    // once the link is cut.
    EXPECT_EQ(f.piano.DragTone(), manager.GetDragTone());
    EXPECT_EQ(f.piano.GetLowestPitch(), 60);   // no range set: not a pitch
    EXPECT_EQ(f.piano.GetHighestPitch(), 72);

    // The keyboard moves by whole octaves: 60 to 72 goes down by 24, which takes in the low limit
    // 40 but not 50.
    manager.SetPitchRange(40, 50);   // broadcast 35 lays the keys out again
    EXPECT_EQ(f.piano.GetLowestPitch(), 36);
    EXPECT_EQ(f.piano.GetHighestPitch(), 48);

    manager.SetPitchRange(255, 84);   // only a high limit: up one octave
    EXPECT_EQ(f.piano.GetLowestPitch(), 72);
    EXPECT_EQ(f.piano.GetHighestPitch(), 84);
    f.piano.SetInstrumentManager(nullptr);
    EXPECT_EQ(f.piano.DragTone(), nullptr);
}
