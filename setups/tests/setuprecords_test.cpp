/*
 * Pins the stored form of the exercise setups: byte-for-byte streams of the default chord, rhythm
 * and melody setups, then loads of hand-built streams that are old, unusual or too short. The
 * setup tests build a setup or a raw tMemoryStream, run SaveToStream or LoadFromStream, and
 * compare bytes or fields. A stream that was just written has to be rewound with Seek before it is
 * loaded. The last test treats the song reference list the same way, with FakeSongs standing in
 * for the database.
 */
#include "setups/setuprecords.h"

#include <gtest/gtest.h>

#include "setups/exsetups.h"
#include "core/streams.h"

namespace {

// SaveToStream has to return the number of bytes it wrote, so each golden comparison also checks
// that count against the stream.
std::vector<std::uint8_t> StreamOf(tExSetupBase& setup)
{
    tMemoryStream stream;
    const int written = setup.SaveToStream(stream);
    EXPECT_EQ(written, stream.Size());
    return stream.Bytes();
}

std::vector<std::uint8_t> Concat(std::initializer_list<std::vector<std::uint8_t>> parts)
{
    std::vector<std::uint8_t> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// The default 17-byte window option block, which the chord, rhythm and melody records all contain;
// the melody record has it at offset 52.
const std::vector<std::uint8_t> kWindow = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00,
                                           0x03, 0x00, 0x04, 0x0A, 0x00, 0x00, 0x00, 0x04};

class FakeSongs : public ISongDatabase {
public:
    bool Open(bool) override { return true; }
    void Close(bool) override {}
    bool ResolveSong(tLessonSongReference& r) override { return r.SongID != missing; }
    // Adds up over calls, so a test sees the total and not the number of calls.
    void ReportMissingSongs(int count) override { reported += count; }
    std::int64_t missing = -1;
    int reported = 0;
};

}  // namespace

TEST(SetupRecords, Sizes)
{
    EXPECT_EQ(kChordRecordSize, 49);
    EXPECT_EQ(kRhythmRecordSize, 53);
    EXPECT_EQ(kMelodyRecordSize, 130);
    EXPECT_EQ(kRootKeyBlockSize, 16);
    EXPECT_EQ(kWindowOptionBlockSize, 17);
    EXPECT_EQ(kSongReferenceSize, 14);
    EXPECT_EQ(sizeof(tChordRecord), 49u);
}

TEST(SetupRecords, GoldenDefaultChordStream)
{
    auto setup = DataAxs::CreateExSetupForExercise(ex1ChordID);
    // The size 55 leaves out its own four bytes: a count word 2, the item numbers 0 and 1 as
    // words, and the 49-byte record make 2 + 4 + 49.
    const auto expected = Concat({{55, 0, 0, 0, 2, 0, 0, 0, 1, 0},
                                  {6, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 3},
                                  {0x10, 0, 0, 1, 53, 72, 0, 0},
                                  kWindow,
                                  {0, 0, 0, 0}});
    EXPECT_EQ(StreamOf(*setup), expected);
}

TEST(SetupRecords, GoldenDefaultRhythmStream)
{
    auto setup = DataAxs::CreateExSetupForExercise(ex4RhythmImit);
    const auto expected = Concat({{58, 0, 0, 0},
                                  {0x10, 0, 0x38, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                                  std::vector<std::uint8_t>(16, 0),
                                  {1, 2, 1, 0, 0, 0, 90, 0},
                                  kWindow,
                                  {0x10, 0, 0, 0, 0}});   // generated questions, fixed tempo, no songs
    EXPECT_EQ(StreamOf(*setup), expected);
}

TEST(SetupRecords, GoldenDefaultMelodyStream)
{
    std::vector<std::uint8_t> record(130, 0);
    const std::uint8_t head[] = {5, 2, 3, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 4, 0x38};
    std::copy(std::begin(head), std::end(head), record.begin());
    record[26] = 0x10;
    record[44] = 0x11;
    record[46] = 2;
    std::copy(kWindow.begin(), kWindow.end(), record.begin() + 52);
    record[69] = 100;
    record[71] = 1;    // generated melodies
    record[74] = 4;    // the user's voice range
    record[75] = 53;
    record[76] = 72;
    const int scale[] = {60, 62, 64, 65, 67, 69, 71, 72};
    // Tones take four bytes each from offset 77 with the pitch first, so twelve of them end at
    // 125, where the count 8 stands.
    for (int i = 0; i < 8; ++i)
        record[static_cast<std::size_t>(77 + 4 * i)] = static_cast<std::uint8_t>(scale[i]);
    record[79] = 1;    // scale mode 0 + 1
    record[125] = 8;
    record[126] = 0xD0;   // bits 6-11 and the expanded scale; fixed tempo leaves bit 2 clear
    record[127] = 0x0F;

    auto dictation = DataAxs::CreateExSetupForExercise(ex9MeloDict);
    // 134 is the 130-byte record plus the empty song list, which is only its four-byte count.
    EXPECT_EQ(StreamOf(*dictation), Concat({{134, 0, 0, 0}, record, {0, 0, 0, 0}}));
    // The reading exercise differs in one byte: offset 61 is byte 9 of the window block at 52, 1
    // here instead of 3.
    record[61] = 1;
    auto reading = DataAxs::CreateExSetupForExercise(ex13MeloRead);
    EXPECT_EQ(StreamOf(*reading), Concat({{134, 0, 0, 0}, record, {0, 0, 0, 0}}));
}

TEST(SetupRecords, ChordSelectionForms)
{
    tChordExSetupV6 setup(ex2IntvID);
    setup.SetDefaults(false);
    setup.Selected.fill(0);
    auto bytes = StreamOf(setup);
    ASSERT_EQ(bytes.size(), 55u);
    EXPECT_EQ(bytes[0], 51);   // 2 + 49
    EXPECT_EQ(bytes[4], 0);

    // A stored list naming 5, 119, 120 and 700: only the first two set flags.
    tMemoryStream stream;
    OSCommon::WriteLongwordValue(stream, 0);   // a size word left 0 by a failed patch
    OSCommon::WriteWordValue(stream, 4);
    for (std::uint16_t item : {5, 119, 120, 700})
        OSCommon::WriteWordValue(stream, item);
    tChordRecord record = DefaultChordRecord();
    record[kChRootMode] = 1;
    record[kChRangeKind] = 3;
    stream.Write(record.data(), record.size());
    stream.Seek(0, tSeekOrigin::soBeginning);
    // With the size word 0, only the count word 4 can tell where the record starts: 4 + 2 + 4 * 2
    // = offset 14.
    ASSERT_TRUE(setup.LoadFromStream(stream));
    EXPECT_EQ(setup.ItemList, (std::vector<std::uint16_t>{5, 119, 120, 700}));
    int flags = 0;
    for (auto f : setup.Selected)
        flags += f;
    EXPECT_EQ(flags, 2);
    EXPECT_TRUE(setup.IsSelected(5));
    EXPECT_TRUE(setup.IsSelected(119));
    EXPECT_EQ(setup.RootMode, 1);
    EXPECT_EQ(setup.RangeKind, 3);
    bytes = StreamOf(setup);
    EXPECT_EQ(bytes[4], 2);   // only items 0..119 are written
}

TEST(SetupRecords, ChordCountBeyondTheStreamIsRefused)
{
    tMemoryStream stream;
    OSCommon::WriteLongwordValue(stream, 55);
    // 60000 item words would need 120000 bytes, far more than the 49 that follow, so the load has
    // to fail before it changes the selection.
    OSCommon::WriteWordValue(stream, 60000);
    stream.Write(DefaultChordRecord().data(), kChordRecordSize);
    stream.Seek(0, tSeekOrigin::soBeginning);
    tChordExSetupV6 setup(ex1ChordID);
    setup.SetDefaults(false);
    EXPECT_FALSE(setup.LoadFromStream(stream));
    EXPECT_TRUE(setup.IsSelected(0));   // unchanged
}

TEST(SetupRecords, OldRhythmFormKeepsSongFields)
{
    tRhythmExSetupV6 setup(ex5RhythmRead);
    setup.SetDefaults(false);
    setup.SongRefs.Add({77, 1, 2, 3, 4});
    setup.QuestionSource = 0;
    setup.FixedTempo = false;
    setup.RandomOrder = true;
    tMemoryStream stream;
    // A size of 53 is the bare record without the five trailing bytes of the present form, so the
    // stream has nothing to replace the fields set above.
    OSCommon::WriteLongwordValue(stream, 53);
    tRhythmRecord record = DefaultRhythmRecord();
    record[kRhBars] = 6;
    stream.Write(record.data(), record.size());
    stream.Seek(0, tSeekOrigin::soBeginning);
    ASSERT_TRUE(setup.LoadFromStream(stream));
    EXPECT_EQ(setup.Record[kRhBars], 6);
    EXPECT_EQ(setup.SongRefs.Count(), 1);
    EXPECT_EQ(setup.QuestionSource, 0);
    EXPECT_FALSE(setup.FixedTempo);
    EXPECT_TRUE(setup.RandomOrder);
}

TEST(SetupRecords, MelodyPackAndUnpack)
{
    tMelodyExSetupV6 setup(ex14MeloImit);
    setup.SetDefaults(false);
    setup.RootMode = 3;
    setup.RangeKind = 1;
    setup.FixedTempo = false;
    setup.LastToneIsRoot = true;
    setup.Tempo = -20;
    setup.Pack();
    // RootMode 3 is packed as 2 but loads as 3 below, while RangeKind 1 is packed as 4 and also
    // loads as 4, so the round trip does not keep RangeKind 1.
    EXPECT_EQ(setup.Record[kMeRootMode], 2);
    EXPECT_EQ(setup.Record[kMeRangeKind], 4);
    const std::uint32_t word = RecordLongword(setup.Record.data(), kMeFlagWord);
    // The default word is 0x0FD0, bits 4 and 6 to 11; the fields changed above add bits 2, 5 and
    // 12.
    EXPECT_EQ(word, 0x0FC0u | 1u << 2 | 1u << 4 | 1u << 5 | 1u << 12);

    tMemoryStream stream;
    setup.SaveToStream(stream);
    stream.Seek(0, tSeekOrigin::soBeginning);
    tMelodyExSetupV6 back(ex14MeloImit);
    back.SetDefaults(false);
    ASSERT_TRUE(back.LoadFromStream(stream));
    EXPECT_EQ(back.RootMode, 3);
    EXPECT_EQ(back.RangeKind, 4);
    EXPECT_EQ(back.Tempo, -20);
    EXPECT_FALSE(back.FixedTempo);
    EXPECT_TRUE(back.LastToneIsRoot);

    // Scale mode from byte 2 of the first tone, else from its pitch.
    struct Case { int pitch; int code2; int mode; };
    // A usable byte 2 is the mode plus one: 3 gives 2 and 7 gives 6, whatever the pitch says. With
    // 0 or 9 the pitch decides: 62 gives 1 and 66 gives 4.
    const Case cases[] = {{62, 0, 1}, {62, 3, 2}, {60, 0, 0}, {65, 0, 3}, {-1, 0, 6}, {70, 7, 6}, {66, 9, 4}};
    for (const auto& c : cases) {
        back.Record[kMeScale] = static_cast<std::uint8_t>(c.pitch);
        back.Record[kMeScale + 2] = static_cast<std::uint8_t>(c.code2);
        back.Unpack();
        EXPECT_EQ(back.ScaleMode, c.mode) << c.pitch << " " << c.code2;
    }
}

TEST(SongReferences, StreamResolveAndReplace)
{
    tLessonSongRefList list;
    list.Add({0x0102030405060708, 3, 1, 500, 600});
    list.Add({9, 0, 0, 0, 0});
    list.Add({9, 1, 0, 0, 0});
    tMemoryStream stream;
    // Four bytes of count, then 14 per reference: the eight-byte id with its low byte first at
    // offset 4, followed by one-byte fields at 12 and 13.
    EXPECT_EQ(list.SaveToStream(stream), 4 + 3 * 14);
    EXPECT_EQ(stream.Bytes()[4], 0x08);
    EXPECT_EQ(stream.Bytes()[12], 3);
    EXPECT_EQ(stream.Bytes()[13], 1);
    stream.Seek(0, tSeekOrigin::soBeginning);
    tLessonSongRefList back;
    ASSERT_TRUE(back.LoadFromStream(stream));
    EXPECT_TRUE(back.SameAs(list));

    FakeSongs songs;
    songs.missing = 9;
    EXPECT_FALSE(back.ResolveSongs(songs));
    EXPECT_EQ(back.Count(), 1);
    EXPECT_EQ(songs.reported, 2);

    EXPECT_EQ(list.ReplaceSongID(false, 9, 10), 2);
    EXPECT_EQ(list.GetReference(1).SongID, 10);
    // Replacing by 0 with the first argument true takes the references out: two are changed and
    // one of three remains.
    EXPECT_EQ(list.ReplaceSongID(true, 10, 0), 2);
    EXPECT_EQ(list.Count(), 1);

    // A count larger than the stream holds is refused.
    tMemoryStream bad;
    OSCommon::WriteLongwordValue(bad, 1000000);
    bad.Seek(0, tSeekOrigin::soBeginning);
    EXPECT_FALSE(back.LoadFromStream(bad));
    // A refused list ends up empty, though it held one reference before; the chord setup above
    // keeps its old content instead.
    EXPECT_EQ(back.Count(), 0);
}
