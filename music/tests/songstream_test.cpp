/*
 * Checks the binary song format by saving voice lists to memory streams, loading them again and
 * comparing bytes, status codes and the resulting lists. BuildSong makes the reference song and
 * kGolden holds its expected stream; the damaged streams are made by changing single bytes of
 * kGolden, so their offsets depend on its exact layout. Save and Load wrap the streams for the
 * other cases. The last test feeds seeds, truncated streams and random mutations to
 * SongStreamFuzz::FuzzOne, which aborts the process when a rule is broken.
 */
#include "music/songstream.h"

#include <gtest/gtest.h>

#include "music/tests/note_fixtures.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/murmurhash.h"
#include "core/streams.h"
#include "music/tests/songstream_fuzz.h"
#include "music/voicelists.h"
#include "platform/random.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Two unbraced staves, the first labelled "Vl"; F major, 4/4. Voice 1 is
// named "Lead" and holds two quarters on staff 0, voice 2 a half on staff 1.
void BuildSong(tCXVoiceListStaff& list)
{
    list.TimeSignature().SetPreset(4);
    list.Key().SetSignature(-1);
    list.System().AddStave(kClefTreble, false);
    list.System().AddStave(kClefBass, false);
    list.Sheet().SetStaveLabel(0, "Vl");
    auto lead = std::make_unique<tCXStaffVoice>(true);
    lead->NameKind = 1;
    lead->Name = "Lead";
    // The list takes over the voice, and lead is null after the move, so the raw pointer is taken
    // first. The notes are added once the voice belongs to the list.
    tCXStaffVoice* leadVoice = lead.get();
    list.Add(std::move(lead));
    leadVoice->AddNote(MakeNote(60, 4));
    leadVoice->AddNote(MakeNote(62, 4));
    auto bass = std::make_unique<tCXStaffVoice>(true);
    bass->SetStaffIndex(1);
    tCXStaffVoice* bassVoice = bass.get();
    list.Add(std::move(bass));
    bassVoice->AddNote(MakeNote(48, 5));
}

// The song stream of BuildSong, byte for byte.
const Bytes kGolden = {
    60, 2, 2, 4, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0,   // header: 2 voices, 2 staves, 4/4, one flat
    0, 0x02, 2, 0, 'V', 'l',                           // treble, labelled "Vl"
    1, 0x00,                                           // bass
    0,                                                 // staff voice
    2, 0, 0, 0, 0, 255, 0, 2, 255, 1, 0, 0,            // 2 notes, staff 0, automatic stems, own name
    4, 0, 'L', 'e', 'a', 'd',
    60, 0, 4, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                // quarter C, bar start
    62, 0, 4, 0, 0, 0xFF, 0, 0xFF, 0, 0, 0x48, 0x03, 0, 0, 0, 0,       // quarter D at 840, weak
    0,                                                 // staff voice
    1, 0, 0, 0, 1, 255, 0, 2, 255, 0, 0, 0,            // 1 note, staff 1, no name
    48, 0, 5, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                // half C
};

// A failed save is recorded as a test failure, but the bytes written so far are still returned, so
// callers compare or check the size before they index.
Bytes Save(const tCXVoiceListStaff& list)
{
    tMemoryStream out;
    EXPECT_EQ(list.SaveToStream(out), tSongStreamStatus::Ok);
    return out.Bytes();
}

tSongStreamStatus Load(tCXVoiceListStaff& list, const Bytes& bytes)
{
    tMemoryStream in(bytes);
    return list.LoadFromStream(in);
}

}  // namespace

// The sizes are part of the stored format. A stave's label, a voice's name and the kind byte
// before each voice come on top of them.
TEST(SongStream, RecordSizes)
{
    EXPECT_EQ(kSongHeaderSize, 12);
    EXPECT_EQ(kSongStaveRecordSize, 2);
    EXPECT_EQ(kSongVoiceRecordSize, 12);
}

TEST(SongStream, GoldenBytesSaveReloadAndHashTheSame)
{
    tCXVoiceListStaff song(true, 0);
    BuildSong(song);
    const Bytes saved = Save(song);
    ASSERT_EQ(saved, kGolden);

    tCXVoiceListStaff reloaded(true, 0);
    ASSERT_EQ(Load(reloaded, saved), tSongStreamStatus::Ok);
    ASSERT_EQ(reloaded.Count(), 2);
    ASSERT_EQ(reloaded.System().Count(), 2);
    ASSERT_NE(reloaded.System().GetStave(0)->Label(), nullptr);
    EXPECT_EQ(reloaded.System().GetStave(0)->Label()->Text, "Vl");
    EXPECT_EQ(reloaded.System().GetStave(1)->Clef, kClefBass);
    EXPECT_EQ(reloaded.Key().Signature(), -1);
    EXPECT_EQ(reloaded.TimeSignature().Preset(), 4);
    std::string name;
    reloaded.GetVoice(0)->GetVoiceName(name);
    EXPECT_EQ(name, "Lead");
    EXPECT_EQ(reloaded.GetVoice(1)->StaffIndex(), 1);
    EXPECT_EQ(reloaded.GetVoice(0)->GetNote(1)->GetPitch(), 62);
    // Degree counts from 0 at the key note: F is 0, G 1, A 2, B flat 3 and C 4.
    EXPECT_EQ(reloaded.GetVoice(0)->GetNote(0)->Degree, 4);   // C is the fifth of F

    // Saving the loaded song again catches whatever the loader drops or changes and the field
    // checks above do not look at.
    const Bytes again = Save(reloaded);
    EXPECT_EQ(again, kGolden);
    std::uint32_t h1 = 0;
    std::uint32_t h2 = 0;
    // Both hashes must use the same seed, since the result depends on the seed as well as on the
    // bytes.
    MurmurHash::MurmurHash3Buffer(saved.data(), static_cast<std::uint32_t>(saved.size()), MurmurHash::kStoredSeed, h1);
    MurmurHash::MurmurHash3Buffer(again.data(), static_cast<std::uint32_t>(again.size()), MurmurHash::kStoredSeed, h2);
    EXPECT_EQ(h1, h2);
}

TEST(SongStream, EmptyListWritesHeaderAndStaves)
{
    tCXVoiceListStaff list(true, 0);
    list.System().AddStave(kClefTreble, false);
    const Bytes saved = Save(list);
    // Twelve header bytes, with 0 voices in the second and 1 stave in the third, then the two-byte
    // record of an unlabelled stave.
    EXPECT_EQ(saved, (Bytes{60, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    tCXVoiceListStaff reloaded(true, 0);
    ASSERT_EQ(Load(reloaded, saved), tSongStreamStatus::Ok);
    // IsEmpty looks at the voices only: the list still counts as empty although it has a stave.
    EXPECT_TRUE(reloaded.IsEmpty());
    EXPECT_EQ(reloaded.System().Count(), 1);
}

TEST(SongStream, BracedPairKeepsStoredStemsSingleStaffMakesThemAutomatic)
{
    struct Case {
        bool grandStaff;
        int expectedStemMode;
    };
    // Both lists store the same fixed stem mode 1. With a braced pair it comes back as 1, and with
    // a single stave it comes back as 2, the automatic mode.
    for (const Case c : {Case{true, 1}, Case{false, 2}}) {
        tCXVoiceListStaff list(true, 0);
        if (c.grandStaff)
            list.System().AddGrandStaff();
        else
            list.System().AddStave(kClefTreble, false);
        auto voice = std::make_unique<tCXStaffVoice>(true);
        voice->SetStemMode(1);
        voice->AddNote(MakeNote(67, 4));
        list.Add(std::move(voice));
        tCXVoiceListStaff reloaded(true, 0);
        ASSERT_EQ(Load(reloaded, Save(list)), tSongStreamStatus::Ok);
        EXPECT_EQ(reloaded.GetVoice(0)->StemMode(), c.expectedStemMode) << c.grandStaff;
    }
}

TEST(SongStream, ChordVoiceIsStoredWithoutItsHarmonyVoice)
{
    tCXVoiceListStaff list(true, 0);
    list.System().AddStave(kClefTreble, false);
    auto chord = SongStream::ChordVoiceSupport()->CreateLeadSheetVoice();
    tCXStaffVoice* chordVoice = chord.get();
    list.Add(std::move(chord));
    // The harmony voice belongs to the chord voice and is added as a second entry, so the list
    // counts two voices while the stream holds one record. Loading has to recreate it right after
    // its chord voice.
    list.Add(SongStream::ChordVoiceSupport()->HarmonyVoiceOf(*chordVoice));
    chordVoice->AddNote(MakeNote(60, 4));
    ASSERT_EQ(list.Count(), 2);

    const Bytes saved = Save(list);
    // Keeps the reads at offsets 1 and 14 below inside the buffer.
    ASSERT_GT(saved.size(), 15u);
    EXPECT_EQ(saved[1], 1);    // one voice record
    // Offset 14 is the first voice's kind byte, after 12 header bytes and 2 for the unlabelled
    // stave.
    EXPECT_EQ(saved[14], 1);   // of kind 1
    tCXVoiceListStaff reloaded(true, 0);
    ASSERT_EQ(Load(reloaded, saved), tSongStreamStatus::Ok);
    ASSERT_EQ(reloaded.Count(), 2);
    EXPECT_TRUE(SongStream::IsChordProgVoice(*reloaded.GetVoice(0)));
    EXPECT_TRUE(SongStream::IsHarmonyVoice(*reloaded.GetVoice(1)));
}

TEST(SongStream, RefusedStreamsLeaveTheListAsItWas)
{
    Bytes badClef = kGolden;
    // Offset 12 is the clef of the first stave, the first byte after the header.
    badClef[12] = 9;
    Bytes hugeCount = kGolden;
    // The count is four bytes from offset 21, lowest first. Setting the third turns 2 into
    // 16711682, which the reader has to refuse by comparing it with what is left of the stream.
    hugeCount[23] = 0xFF;   // first voice's note count far beyond the stream
    Bytes badStem = kGolden;
    // Offset 28 is the first voice's stem mode, eighth in the record that starts at 21.
    badStem[28] = 7;
    Bytes badKey = kGolden;
    // The key signature is a signed four-byte number at offsets 4 to 7. Clearing the upper three
    // bytes makes it 112 instead of -1.
    badKey[4] = 0x70;
    badKey[5] = badKey[6] = badKey[7] = 0;
    struct Case {
        const char* what;
        Bytes bytes;
        tSongStreamStatus status;
    };
    const Case cases[] = {
        {"other format", Bytes{61, 0, 0, 0}, tSongStreamStatus::NotASong},
        {"empty", Bytes{}, tSongStreamStatus::NotASong},
        {"short header", Bytes{60, 0, 0}, tSongStreamStatus::Damaged},
        {"cut in a note", Bytes(kGolden.begin(), kGolden.end() - 3), tSongStreamStatus::Damaged},
        {"bad clef", badClef, tSongStreamStatus::Damaged},
        {"note count", hugeCount, tSongStreamStatus::Damaged},
        {"stem mode", badStem, tSongStreamStatus::Damaged},
        {"key signature", badKey, tSongStreamStatus::Damaged},
    };
    for (const Case& c : cases) {
        tCXVoiceListStaff list(true, 0);
        // The list starts with an alto stave and preset 3, while kGolden carries two other staves
        // and preset 4. A loader that applied the header or staves before finding the damage would
        // therefore show up here.
        list.System().AddStave(kClefAlto, false);
        list.TimeSignature().SetPreset(3);
        EXPECT_EQ(Load(list, c.bytes), c.status) << c.what;
        EXPECT_TRUE(list.IsEmpty()) << c.what;
        EXPECT_EQ(list.System().Count(), 1) << c.what;
        EXPECT_EQ(list.System().GetStave(0)->Clef, kClefAlto) << c.what;
        EXPECT_EQ(list.TimeSignature().Preset(), 3) << c.what;
        if (c.status == tSongStreamStatus::Damaged) {
            EXPECT_FALSE(list.LastStreamError().empty()) << c.what;
        }
    }
}

TEST(SongStream, UnknownVoiceKindKeepsEarlierVoicesAndAsksForAnUpdate)
{
    Bytes bytes = kGolden;
    // Offset of the second voice's kind byte: header, labelled stave (2 + 2 + 2), plain stave,
    // first kind byte, voice record, name (2 + 4) and two notes of 16 bytes, 71 in total. The
    // assertion below guards the sum against changes to kGolden.
    const std::size_t secondKind = 12 + 6 + 2 + 1 + 12 + 6 + 32;
    ASSERT_EQ(bytes[secondKind], 0);
    bytes[secondKind] = 2;
    tCXVoiceListStaff list(true, 0);
    EXPECT_EQ(Load(list, bytes), tSongStreamStatus::NewerVersion);
    // Unlike a damaged stream, this one leaves its mark on the list: the voice read before the
    // unknown kind stays.
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.LastStreamError(),
              "Cannot read song. This is newer version. Please use the Check for Update function in Cantorix and "
              "then try again");
}

TEST(SongStream, MoreThan255VoicesOrStavesAreRefused)
{
    struct Case {
        int voices;
        int staves;
        tSongStreamStatus status;
    };
    // The header holds each count in one byte, so 255 is the highest that fits and 256 would wrap
    // to 0.
    const Case cases[] = {{255, 1, tSongStreamStatus::Ok},
                          {256, 1, tSongStreamStatus::TooManyItems},
                          {1, 256, tSongStreamStatus::TooManyItems}};
    for (const Case& c : cases) {
        tCXVoiceListStaff list(true, 0);
        for (int s = 0; s < c.staves; ++s)
            list.System().AddStave(kClefTreble, false);
        for (int v = 0; v < c.voices; ++v)
            list.Add(std::make_unique<tCXStaffVoice>(true));
        tMemoryStream out;
        EXPECT_EQ(list.SaveToStream(out), c.status) << c.voices << " " << c.staves;
        if (c.status != tSongStreamStatus::Ok) {
            // The counts are checked before the first write, so a refused save leaves no partial
            // stream behind.
            EXPECT_EQ(out.Size(), 0) << c.voices;
        } else {
            EXPECT_EQ(out.Bytes()[1], 255);
        }
    }
}

// The fuzz entry over a seed corpus, every truncation of the golden song and
// a few thousand mutations, so that the reader is exercised without clang.
TEST(SongStreamFuzz, SeedsTruncationsAndMutationsNeverCrash)
{
    std::vector<Bytes> seeds = {kGolden, Bytes{60, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}};
    const std::filesystem::path corpus = std::filesystem::path(CX_TEST_DATA_DIR) / "songstream";
    // Iterating over a missing directory would throw, so it is tested first, and the assertion
    // below reports the missing corpus. Two seeds are built in, so a count of three means that at
    // least one file was read.
    if (std::filesystem::is_directory(corpus))
        for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
            std::ifstream file(entry.path(), std::ios::binary);
            seeds.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        }
    ASSERT_GE(seeds.size(), 3u) << "seed corpus missing";
    // The length runs up to and including the full size, so each seed is tried uncut too, starting
    // from an empty stream.
    for (const Bytes& seed : seeds)
        for (std::size_t n = 0; n <= seed.size(); ++n)
            SongStreamFuzz::FuzzOne(seed.data(), n);

    // The fixed seed makes the mutations repeatable, so a failing round turns up again on the next
    // run with the same corpus.
    Rand::ScopedRandom seeded(20260611);
    Rand::IRandom& random = Rand::Random();
    for (int round = 0; round < 4000; ++round) {
        Bytes bytes = seeds[static_cast<std::size_t>(random.below(static_cast<int>(seeds.size())))];
        const int flips = 1 + random.below(4);
        // Overwrites one to four bytes at random places. The check for empty matters because a
        // corpus file may have no bytes, and then there is no index to draw.
        for (int f = 0; f < flips && !bytes.empty(); ++f)
            bytes[static_cast<std::size_t>(random.below(static_cast<int>(bytes.size())))] =
                static_cast<std::uint8_t>(random.below(256));
        // About one round in four is also cut. The added 1 lets the full length come up and keeps
        // the bound above zero for an empty stream.
        if (random.below(4) == 0)
            bytes.resize(static_cast<std::size_t>(random.below(static_cast<int>(bytes.size()) + 1)));
        SongStreamFuzz::FuzzOne(bytes.data(), bytes.size());
    }
    // The loops contain no expectations; since FuzzOne aborts on a violation, getting here is the
    // pass.
    SUCCEED();
}
