/*
 * Checks the note model: its stored byte form, the rules of its setters and copies, accidentals,
 * and the tick and chord helpers. For storage, a note is saved to a memory stream and compared
 * with bytes written by hand, then read back and its fields compared. Damaged, cut and random
 * input goes through the same reader. The remaining tests work on notes in memory, where one
 * setter often changes several fields, as when a slash bass moves the old pitch into the chord
 * root.
 */
#include "music/notes.h"

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/streams.h"

namespace {

// Collects two hex digits per byte and skips spaces: "3C" gives 3, then 3 x 16 + 12 = 60. Setting
// bit 20 hex folds capitals to small letters. A leftover single digit is dropped without notice,
// and other characters are not rejected, so the literals must be well formed.
std::vector<std::uint8_t> Hex(const std::string& text)
{
    std::vector<std::uint8_t> out;
    unsigned value = 0;
    int digits = 0;
    for (const char c : text) {
        if (c == ' ')
            continue;
        value = value * 16 + static_cast<unsigned>(std::isdigit(c) ? c - '0' : (c | 0x20) - 'a' + 10);
        if (++digits == 2) {
            out.push_back(static_cast<std::uint8_t>(value));
            value = 0;
            digits = 0;
        }
    }
    return out;
}

// Also checks that the byte count reported by SaveToStream agrees with what reached the stream,
// since the caller sees the bytes alone.
std::vector<std::uint8_t> Saved(tCXNoteEx& note)
{
    tMemoryStream stream;
    const int written = note.SaveToStream(stream);
    EXPECT_EQ(written, stream.Size());
    return stream.Bytes();
}

// Expects the reader to use up the whole input, so pass the bytes of exactly one note, including
// its label. The result may be null and needs a check before use.
std::unique_ptr<tCXNoteEx> Loaded(const std::vector<std::uint8_t>& bytes)
{
    tMemoryStream stream(bytes);
    auto note = tCXNoteEx::CreateFromStream(stream);
    EXPECT_EQ(stream.Position(), stream.Size());
    return note;
}

// Builds a slash chord in the order the setters need: the note is made with the root's pitch and
// spelling, and SetBassPitch then moves both to the root fields and puts the bass in their place.
std::unique_ptr<tCXNoteEx> Symbol(int pitch, tAccidentalType accidental, tChordQuality quality, int bass)
{
    auto note = std::make_unique<tCXNoteEx>(pitch, accidental, 1, 7);
    note->SetNoteValue(4, 0, false);
    note->ChordQuality = quality;
    note->SetBassPitch(bass);
    // Clears the spelling of the bass; doing this before SetBassPitch would lose the root's
    // accidental instead.
    note->GetAccidental().SetType(atNoAccidental);
    return note;
}

}  // namespace

TEST(StoredNote, SizesOfPackedRecords)
{
    EXPECT_EQ(kStoredNoteSize, 16);
    EXPECT_EQ(kToneItemSize, 4);
    EXPECT_EQ(kChordItemSize, 49);
}

TEST(StoredNote, NewNoteDefaults)
{
    const tCXNoteEx note(60, atNoAccidental, 1, 7);
    EXPECT_EQ(note.GetPitch(), 60);
    EXPECT_EQ(note.GetStringIndex(), 1);
    EXPECT_EQ(note.ColourIndex, 7);
    EXPECT_EQ(note.Relation, qrSelected);
    EXPECT_EQ(note.FlagWord, 4);
    // -1 means no explicit duration, so the 3360 ticks below come from the note value: four
    // quarters of 840.
    EXPECT_EQ(note.ExplicitDuration, -1);
    EXPECT_EQ(note.ChordRoot, -1);
    EXPECT_EQ(note.Degree, -1);
    EXPECT_EQ(note.GetDurationTicks(), 3360);
}

TEST(StoredNote, PlainNoteAndRestMatchHandWrittenBytes)
{
    tCXNoteEx plain(60, atNoAccidental, 1, 7);
    plain.SetNoteValue(4, 0, false);
    plain.BeamGroup = 3;
    plain.StartTicks = 840;
    plain.Accent = -1;
    // The start time is stored low byte first: 840 is 348 hex, written 48 03 00 00. The accent -1
    // is the FF at byte 7, and the FF at byte 5 is the unset chord root. The default 4 in FlagWord
    // doesn't appear in the last two bytes.
    EXPECT_EQ(Saved(plain), Hex("3C 00 04 00 00 FF 00 FF 03 00 48 03 00 00 00 00"));

    tCXNoteEx rest(-1, atNoAccidental, -1, 7);
    rest.SetNoteValue(5, 1, true);
    rest.StartTicks = 1680;
    rest.GroupEnd = true;
    rest.SetFlag(kNoteFlagFillerRest, true);
    const auto bytes = Saved(rest);
    EXPECT_EQ(bytes, Hex("FF 00 05 01 00 FF 00 00 00 00 90 06 00 00 49 00"));

    auto back = Loaded(bytes);
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->Rest);
    EXPECT_FALSE(back->Unpitched);   // a rest's negative pitch byte is not "unpitched"
    EXPECT_EQ(back->NoteValue, 5);
    EXPECT_EQ(back->Modifier, 1);
    EXPECT_EQ(back->StartTicks, 1680);
    EXPECT_TRUE(back->GroupEnd);
    EXPECT_TRUE(back->GetFlag(kNoteFlagFillerRest));
    // Saving the loaded note again must give the same bytes, which also covers fields not compared
    // one by one.
    EXPECT_EQ(Saved(*back), bytes);
}

TEST(StoredNote, SlashChordRootsKeepTheirSpelling)
{
    struct Case {
        int root;
        tAccidentalType spelling;
        const char* hex;
    };
    const Case cases[] = {
        {61, atSharp, "40 00 04 00 08 3D 00 00 00 00 00 00 00 00 20 00"},
        {70, atFlat, "40 00 04 00 08 46 00 00 00 00 00 00 00 00 00 00"},
        {60, atNoAccidental, "40 00 04 00 08 3C 00 00 00 00 00 00 00 00 00 00"},
    };
    for (const auto& c : cases) {
        auto note = Symbol(c.root, c.spelling, cqMi7, 64);
        const auto bytes = Saved(*note);
        EXPECT_EQ(bytes, Hex(c.hex)) << c.root;
        auto back = Loaded(bytes);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->GetPitch(), 64);
        EXPECT_EQ(back->GetChordRootPitch(), c.root);
        EXPECT_EQ(back->GetRootAccidental().GetType(), c.spelling) << c.root;
        EXPECT_EQ(back->GetAccidental().GetType(), atNoAccidental);
        EXPECT_EQ(back->GetChordQuality(), cqMi7);
    }
}

TEST(StoredNote, TextLabelFollowsTheRecord)
{
    tCXNoteEx note(67, atNoAccidental, 1, 7);
    note.SetNoteValue(3, 0, false);
    note.SetText("la", false);
    note.Tied = true;
    note.SetFlag(kNoteFlagGenerated, true);
    const auto bytes = Saved(note);
    // Bit 10 hex in byte 14 announces a label. After the 16 bytes follow its length, 02 00 with
    // the low byte first, and its two characters.
    EXPECT_EQ(bytes, Hex("43 00 03 00 00 FF 00 00 00 00 00 00 00 00 16 00 02 00 6C 61"));
    auto back = Loaded(bytes);
    ASSERT_TRUE(back && back->GetLabel());
    EXPECT_EQ(back->GetLabel()->Text, "la");
    EXPECT_TRUE(back->GetLabel()->PlaceBelow);   // reading always places it below
    EXPECT_TRUE(back->Tied);
    // The default 4 plus the generated flag 2. The stored bits for the label and the tie do not
    // show up here; they come back as the label and Tied.
    EXPECT_EQ(back->FlagWord, 4 | 2);
}

TEST(StoredNote, ShortStreamFails)
{
    tCXNoteEx note(60, atNoAccidental, 1, 7);
    auto bytes = Saved(note);
    // One byte less than the 16 of a record: the reader returns null instead of a half-filled
    // note.
    bytes.pop_back();
    tMemoryStream stream(bytes);
    EXPECT_FALSE(tCXNoteEx::CreateFromStream(stream));
    // A label whose text was cut short keeps what arrived.
    const auto cut = Hex("43 00 03 00 00 FF 00 00 00 00 00 00 00 00 10 00 05 00 6C 61");
    auto back = Loaded(cut);
    ASSERT_TRUE(back && back->GetLabel());
    EXPECT_EQ(back->GetLabel()->Text, "la");
}

TEST(StoredNote, DamagedBytesAreClampedOnRead)
{
    // note value 9, modifier 7, quality 77, accidental 5, chord root -7, accent 100
    auto back = Loaded(Hex("40 05 09 07 4D F9 00 64 00 00 00 00 00 00 00 00"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->NoteValue, 0);
    EXPECT_EQ(back->Modifier, 0);
    EXPECT_EQ(back->GetChordQuality(), cqNone);
    EXPECT_EQ(back->GetAccidental().GetType(), atDoubleFlat);
    EXPECT_EQ(back->ChordRoot, -1);
    EXPECT_EQ(back->Accent, 2);
    // The duration is that of note value 0, to which the bad value 9 was reset, so a damaged value
    // can't index past the known ones.
    EXPECT_EQ(back->GetDurationTicks(), 3360);
}

TEST(StoredNote, RandomBytesNeverCrashTheReader)
{
    // A fixed seed makes each run use the same bytes, so a failure can be repeated.
    std::uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<std::uint8_t>(seed >> 16);
    };
    for (int round = 0; round < 3000; ++round) {
        // Lengths from 0 to 39 cover an empty stream, a part of a record and up to two whole ones.
        std::vector<std::uint8_t> bytes(next() % 40);
        for (auto& b : bytes)
            b = next();
        tMemoryStream stream(bytes);
        // Ends at the first null. Each note read takes at least 16 bytes, so the loop can't run
        // on. Nothing is compared; reading, measuring and saving just have to finish.
        while (auto note = tCXNoteEx::CreateFromStream(stream)) {
            (void)note->GetDurationTicks();
            (void)note->GetStaffPitch();
            tMemoryStream out;
            note->SaveToStream(out);
        }
    }
}

TEST(Note, UnpitchedAndRestGetters)
{
    tCXNoteEx note(64, atFlat, 2, 7);
    // A pitch below zero on a note that is not a rest makes it unpitched. The getters then ignore
    // the string 2 and the flat given above and answer with fixed values, such as 72 for the
    // staff.
    note.SetPitch(-2);
    EXPECT_TRUE(note.Unpitched);
    EXPECT_EQ(note.GetPitch(), -1);
    EXPECT_EQ(note.GetStaffPitch(), 72);
    EXPECT_EQ(note.GetStringIndex(), -1);
    EXPECT_EQ(note.GetAccidental().GetType(), atNoAccidental);

    tCXNoteEx spelled(61, atFlat, 1, 7);
    EXPECT_EQ(spelled.GetStaffPitch(), 62);   // D flat is written on D
}

TEST(Note, AssignCopiesEffectiveValuesButNotTheLabel)
{
    tCXNoteEx source(63, atFlat, 3, 5);
    source.SetNoteValue(4, 2, false);
    source.SetText("x", true);
    source.SetToggled(true);
    source.Degree = 2;
    source.OffsetPoint = {4, 5};
    auto copy = tCXNoteEx::CreateCopy(source);
    EXPECT_EQ(copy->GetPitch(), 63);
    EXPECT_EQ(copy->GetAccidental().GetType(), atFlat);
    EXPECT_EQ(copy->GetStringIndex(), 3);
    // The source has no explicit duration: modifier 2 takes two thirds of the quarter, 840 x 2 / 3
    // = 560, and the copy stores that result as explicit.
    EXPECT_EQ(copy->ExplicitDuration, 560);   // the effective duration
    EXPECT_EQ(copy->Degree, 2);
    EXPECT_EQ(copy->GetLabel(), nullptr);
    EXPECT_FALSE(copy->IsToggled());
    EXPECT_EQ(copy->OffsetPoint, tNotePoint{});

    tCXNoteEx rest(60, atSharp, 1, 7);
    // The pitch 60 and its sharp are still in the source, but the copy takes what the getters
    // report for a rest, so neither is carried over.
    rest.Rest = true;
    auto restCopy = tCXNoteEx::CreateCopy(rest);
    EXPECT_TRUE(restCopy->Rest);
    EXPECT_EQ(restCopy->GetPitch(), -1);
    EXPECT_EQ(restCopy->SpellingAccidental().GetType(), atNoAccidental);
}

TEST(Note, SlashChordBassMovesAndReturns)
{
    tCXNoteEx note(61, atSharp, 1, 7);
    note.Degree = 3;
    // The first bass moves pitch, degree and accidental into the root fields; the later -1 moves
    // them back. With a root already in place, a new bass must not overwrite it.
    note.SetBassPitch(64);
    EXPECT_EQ(note.ChordRoot, 61);
    EXPECT_EQ(note.RootDegree, 3);
    EXPECT_EQ(note.GetRootAccidental().GetType(), atSharp);
    note.SetBassPitch(65);   // only the bass changes
    EXPECT_EQ(note.ChordRoot, 61);
    EXPECT_EQ(note.GetPitch(), 65);
    note.SetBassPitch(-1);
    EXPECT_EQ(note.ChordRoot, -1);
    EXPECT_EQ(note.GetPitch(), 61);
    EXPECT_EQ(note.GetAccidental().GetType(), atSharp);
    EXPECT_EQ(note.Degree, 3);
}

TEST(Note, PreselectionAndFlags)
{
    tCXNoteEx note(60, atNoAccidental, 1, 7);
    note.SetPreselected(true);
    EXPECT_TRUE(note.IsPreselected());
    note.SetPreselected(false);
    EXPECT_FALSE(note.IsPreselected());
    // The relation stays as it was after the withdrawal, so ask IsPreselected rather than
    // comparing Relation.
    EXPECT_EQ(note.Relation, qrPreselected);   // withdrawn through bit 5
    EXPECT_TRUE(note.GetFlag(kNoteFlagInputRest));
    note.SetMarked(true);
    // 4 is the default, 16 the mark and 32 the bit left by the withdrawn preselection.
    EXPECT_EQ(note.FlagWord, 4 | 16 | 32);
}

TEST(Note, ToneItemPacking)
{
    tCXNoteEx note(-1, atNoAccidental, -1, 7);
    // The fourth field depends on the call: here it is the chord quality, while
    // UnpackToneWithString reads a string index from it.
    note.UnpackChordSymbol({62, atFlat, 6, cq7});
    EXPECT_EQ(note.PackChordSymbol(), (tToneItem{62, atFlat, 6, cq7}));
    note.UnpackToneWithString({64, 7, 0, 3});   // the offset is clamped to a double sharp
    EXPECT_EQ(note.GetAccidental().GetType(), atDoubleFlat);
    EXPECT_EQ(note.GetStringIndex(), 3);
}

TEST(Accidental, OffsetsAndClamping)
{
    struct Case {
        int mode;
        int offset;
        int type;
    };
    // Offsets are limited to -2..2, and mode 1 also turns the sign: -3 becomes -2 and then type 2.
    // The value 10 is special and not limited: modes 1 and 2 keep it, mode 0 turns it into 0.
    const Case cases[] = {
        {0, 5, 2}, {0, 10, 0}, {2, 10, 10}, {0, -7, -2}, {1, 1, -1}, {1, 10, 10}, {1, -3, 2}, {0, 9, 2},
    };
    for (const auto& c : cases) {
        const auto a = tCXAccidental::CreateFromOffset(static_cast<std::uint8_t>(c.mode), c.offset);
        EXPECT_EQ(a.GetType(), c.type) << c.mode << "/" << c.offset;
    }
    EXPECT_EQ(tCXAccidental(1, atSharp).GetOffset(), 1);
    struct Step {
        tAccidentalType from, to;
    };
    // Each step goes one toward 0 from either side, while 0 and the special 10 stay as they are.
    for (const auto& s : {Step{-2, -1}, Step{-1, 0}, Step{1, 0}, Step{2, 1}, Step{0, 0}, Step{10, 10}}) {
        tCXAccidental a(2, s.from);
        a.StepTowardNatural();
        EXPECT_EQ(a.GetType(), s.to) << int(s.from);
    }
}

TEST(NoteDef, TicksAndNoteValues)
{
    int value = 0;
    int modifier = 0;
    // 630 is a dotted eighth, 420 + 210, hence value 3 with modifier 1.
    ASSERT_TRUE(NoteDef::FindNoteValueForTicks(630, value, modifier));
    EXPECT_EQ(value, 3);
    EXPECT_EQ(modifier, 1);
    ASSERT_TRUE(NoteDef::FindNoteValueForTicks(1260, value, modifier));
    EXPECT_EQ(value, 4);
    EXPECT_EQ(modifier, 1);
    EXPECT_FALSE(NoteDef::FindNoteValueForTicks(100, value, modifier));
    EXPECT_EQ(NoteDef::DurationTableTicks(1, 1), 1);
    EXPECT_EQ(NoteDef::DurationTableTicks(0, 4), 1920);
    // At 120 beats a minute 500 ms is one beat, 840 ticks. The line below goes the other way: four
    // beats of one second each.
    EXPECT_EQ(NoteDef::MsToTicks(500, 120), 840);
    EXPECT_DOUBLE_EQ(NoteDef::TicksToMs(3360, 60), 4000);
}

TEST(NoteDef, GuessProgressionMode)
{
    // The two progressions differ just in the quality of their last chord: ending on a minor one
    // gives mode 5, on a major one 0.
    const tToneItem minorEnd[] = {{2, 0, 0, cqMi}, {7, 0, 0, cqMaj}, {0, 0, 0, cqMi}};
    EXPECT_EQ(NoteDef::GuessProgressionMode(minorEnd, 3), 5);
    const tToneItem majorEnd[] = {{2, 0, 0, cqMi}, {7, 0, 0, cqMaj}, {0, 0, 0, cqMaj}};
    EXPECT_EQ(NoteDef::GuessProgressionMode(majorEnd, 3), 0);
    // Absolute roots count as degrees above C.
    const tToneItem absolute[] = {{67, 0, 6, cq7}, {60, 0, 1, cqMi}};
    EXPECT_EQ(NoteDef::GuessProgressionMode(absolute, 2), 5);
}

TEST(NoteDef, StepsAndRanges)
{
    EXPECT_EQ(NoteDef::ToneItemStep({61, 0, 0, 0}), 1);             // D flat
    EXPECT_EQ(NoteDef::ToneItemStep({61, atSharp, 0, 0}), 0);       // C sharp
    // A double flat is written two semitones higher: -128 + 2 = -126, which is the same tone as
    // -102 two octaves lower. It checks that the lowest pitch is handled without leaving the
    // range.
    EXPECT_EQ(NoteDef::ToneItemStep({-128, atDoubleFlat, 0, 0}), NoteDef::FlatStep(-102));
    tChordItem item;
    EXPECT_EQ(NoteDef::ChordItemPitchRange(item), 0);
    item.tones[0].pitch = 64;
    item.tones[1].pitch = 55;
    item.tones[2].pitch = 71;
    // The count tells how many tones are in use; while it was 0 the range was 0.
    item.count = 3;
    // The highest pitch is in the upper byte and the lowest in the lower one, whatever the order
    // of the tones.
    EXPECT_EQ(NoteDef::ChordItemPitchRange(item), (71 << 8) | 55);
}
