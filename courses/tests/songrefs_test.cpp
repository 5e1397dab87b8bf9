/*
 * Checks how song references are stored, compared, resolved against a database and built from
 * songs, and how the voice reader copes with damaged bytes. RoundTrip and Stored both save a list
 * of one reference to a memory stream: the first loads it back, the second returns the raw record.
 * On the stream a list is a 4-byte count followed by records of fixed size. The tests with a
 * database use songs it owns, and the references only point to them.
 */
#include "courses/songrefs.h"

#include <gtest/gtest.h>

#include "core/streams.h"
#include "core/tests/fake_dialog_host.h"
#include "courses/tests/song_fixtures.h"
#include "platform/langtexts.h"

namespace {

// Gives back a default reference when the list doesn't hold exactly one, so the caller's
// comparisons fail instead of an index running out of range.
tLessonSongReference RoundTrip(const tLessonSongReference& reference)
{
    tLessonSongRefList list;
    list.Add(reference);
    tMemoryStream stream;
    EXPECT_EQ(list.SaveToStream(stream), 4 + kSongReferenceSize);
    // Saving leaves the stream position at the end; without the rewind there would be nothing to
    // load.
    stream.Seek(0, tSeekOrigin::soBeginning);
    tLessonSongRefList back;
    EXPECT_TRUE(back.LoadFromStream(stream));
    return back.Count() == 1 ? back.GetReference(0) : tLessonSongReference{};
}

std::vector<std::uint8_t> Stored(const tLessonSongReference& reference)
{
    tLessonSongRefList list;
    list.Add(reference);
    tMemoryStream stream;
    (void)list.SaveToStream(stream);
    // The first four bytes are the count. Without them, index 8 of the result is the mask of used
    // voices.
    return {stream.Bytes().begin() + 4, stream.Bytes().end()};
}

}  // namespace

TEST(LessonSongReference, EdgeCases)
{
    // Evaluated voice 2, used only voice 0: stored with mask 5.
    tLessonSongReference r;
    r.SongID = 7;
    r.UsedVoices[0] = true;
    r.EvalVoice = 2;
    // Voice 0 is bit 1 and voice 2 is bit 4, together 5: saving adds the evaluated voice to the
    // mask even though its flag is off.
    EXPECT_EQ(Stored(r)[8], 5);

    // Mask 0 with evaluated voice 3 reads back with voice 3 unused; the next
    // save or SetVoiceFlags counts it used.
    std::vector<std::uint8_t> bytes = {1, 0, 0, 0, 0, 0, 0, 0, 0x00, 3, 0, 0, 0, 0};
    tMemoryStream stream;
    // The count 1 comes first, then the record of 14 bytes: eight for the ID, the mask at index 8,
    // the evaluated voice at index 9 and two bytes for each bar.
    OSCommon::WriteLongwordValue(stream, 1);
    stream.Write(bytes.data(), bytes.size());
    stream.Seek(0, tSeekOrigin::soBeginning);
    tLessonSongRefList list;
    ASSERT_TRUE(list.LoadFromStream(stream));
    EXPECT_FALSE(list.GetReference(0).UsedVoices[3]);
    // 0x08 is the bit of voice 3, added by the save alone; the loaded reference still has it off.
    EXPECT_EQ(Stored(list.GetReference(0))[8], 0x08);
    tLessonSongReference flagged = list.GetReference(0);
    // Even with all flags passed as off, the evaluated voice is switched on.
    flagged.SetVoiceFlags(tSongVoiceFlags{});
    EXPECT_TRUE(flagged.UsedVoices[3]);

    // An evaluated voice above 7 (a damaged file) reads as 0.
    bytes[9] = 9;
    tMemoryStream damaged;
    OSCommon::WriteLongwordValue(damaged, 1);
    damaged.Write(bytes.data(), bytes.size());
    damaged.Seek(0, tSeekOrigin::soBeginning);
    // Loading replaces what the list held, so reference 0 is now the damaged one and not the one
    // read above.
    ASSERT_TRUE(list.LoadFromStream(damaged));
    EXPECT_EQ(list.GetReference(0).EvalVoice, 0);

    // Bars -1 and -1 (the whole song) survive, as do other signed values.
    struct Bars { int first; int last; };
    // The last pair is the full range of the signed 16-bit bars in the record.
    for (const Bars b : {Bars{-1, -1}, Bars{0, 1}, Bars{-32768, 32767}}) {
        tLessonSongReference bars(9, 1, 0, b.first, b.last);
        const tLessonSongReference back = RoundTrip(bars);
        EXPECT_EQ(back.FirstBar, b.first);
        EXPECT_EQ(back.LastBar, b.last);
        EXPECT_TRUE(back.SameAs(bars));
    }

    // Same references, other order: not SameAs. The song pointer is not compared.
    tLessonSongRefList ab;
    tLessonSongRefList ba;
    ab.Add({1, 1, 0, 0, 0});
    ab.Add({2, 1, 0, 0, 0});
    ba.Add({2, 1, 0, 0, 0});
    ba.Add({1, 1, 0, 0, 0});
    // Both lists hold IDs 1 and 2, so only the order can make the difference.
    EXPECT_FALSE(ab.SameAs(ba));
    tLessonSongRefList withSong;
    withSong.Assign(ab);
    tCXSong song("", "", "", "", 120, 4, false, 0, 0);
    withSong.GetReference(0).Song = &song;
    EXPECT_TRUE(withSong.SameAs(ab));

    // An empty list is 4 zero bytes.
    tLessonSongRefList empty;
    tMemoryStream out;
    EXPECT_EQ(empty.SaveToStream(out), 4);
    EXPECT_EQ(out.Bytes(), std::vector<std::uint8_t>(4, 0));
}

TEST(LessonSongReference, MadeFromSongs)
{
    struct Case { int bars; bool chords; int voices; int last; int eval; };
    // The range covers at most the first two bars: 5 bars give last bar 1, a single bar gives 0.
    // The evaluated voice is 1 only when the song has chords and at least one voice; chords
    // without a voice give 0.
    const Case cases[] = {{2, false, 1, 1, 0}, {1, false, 1, 0, 0}, {5, true, 1, 1, 1}, {5, true, 0, 1, 0}};
    for (const Case& c : cases) {
        tCXSong song("", "", "", "", 120, 4, c.chords, c.voices, c.bars);
        const tLessonSongReference r = SongRefs::MakeReference(SongRefs::kAllVoices, song);
        EXPECT_EQ(r.FirstBar, 0) << c.bars;
        EXPECT_EQ(r.LastBar, c.last) << c.bars;
        EXPECT_EQ(r.EvalVoice, c.eval) << c.bars;
        EXPECT_EQ(r.Song, &song);
        EXPECT_EQ(r.SongID, song.GetID());
    }
}

TEST(LessonSongReference, ResolveKeepsOrderAndReportsOnce)
{
    FakeDialogHost host;
    const DialogHelpers::ScopedDialogHost scope(host);
    const LangTexts::ScopedLangTexts texts;
    // Replaces the message text so that the expected box, "1 missing", doesn't depend on the
    // installed language.
    SetLangText(1985, "%d missing");
    SongDbFixture f;
    ASSERT_TRUE(f.db.Open(false));
    tCXSong* first = StoreSong(f.db, "First", 4, 60);
    tCXSong* last = StoreSong(f.db, "Last", 4, 70);
    tLessonSongRefList list;
    list.Add({first->GetID(), 1, 0, 0, 1});
    list.Add({12345, 1, 0, 0, 1});
    // The older ID form resolves too and is renewed.
    last->ModTime = 45000.0 + 3.0 / 512;
    // Saved before the old-form ID is composed, so the hash and time in that ID are those the song
    // has after the save.
    ASSERT_TRUE(f.db.SaveSong(*last, false));
    list.Add({SongIds::Compose(last->BlobHash, SongIds::TenthsTiesEven(last->ModTime)), 1, 0, 0, 1});
    // False because ID 12345 has no song. That reference is dropped, and the two around it keep
    // their order.
    EXPECT_FALSE(list.ResolveSongs(f.db));
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetReference(0).Song, first);
    EXPECT_EQ(list.GetReference(1).Song, last);
    EXPECT_EQ(list.GetReference(1).SongID, last->GetID());
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].message, "1 missing");

    // Removing by ID shows one box per removed reference.
    host.boxes.clear();
    list.Add({first->GetID(), 1, 0, 0, 1});
    // First is now in the list twice. With true, both references are removed and counted, which
    // leaves only Last.
    EXPECT_EQ(list.ReplaceSongID(true, first->GetID(), 0), 2);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(host.boxes.size(), 2u);
    // With false, the ID is replaced in place: the reference stays in the list and no further box
    // appears.
    EXPECT_EQ(list.ReplaceSongID(false, last->GetID(), 5), 1);
    EXPECT_EQ(list.GetReference(0).SongID, 5);
    EXPECT_TRUE(host.boxes.size() == 2u);
}

TEST(LessonSongReference, ListOperations)
{
    SongDbFixture f;
    ASSERT_TRUE(f.db.Open(false));
    tCXSong* a = StoreSong(f.db, "A", 4, 60);
    tCXSong* b = StoreSong(f.db, "B", 4, 70);
    tLessonSongRefList list;
    SongRefs::AddSongIDs(list, {b->GetID(), a->GetID()}, f.db);
    ASSERT_EQ(list.Count(), 2);
    // References added by ID start with all eight voices in use.
    EXPECT_EQ(list.GetReference(0).UsedVoiceMask(), 0xFF);
    EXPECT_EQ(list.FindByID(a->GetID()), &list.GetReference(1));
    std::vector<std::int64_t> ids = {a->GetID()};
    // Appends only IDs that are not there yet: starting from A, the list B, A adds just B.
    list.CollectSongIDs(ids);
    EXPECT_EQ(ids, (std::vector<std::int64_t>{a->GetID(), b->GetID()}));
    list.ResetVoiceFlags();
    // After the reset only the evaluated voice 0 is left, which is bit 0x01.
    EXPECT_EQ(list.GetReference(0).UsedVoiceMask(), 0x01);
    list.GetReference(0).Song = nullptr;
    // Finds the song by the reference's ID and sets the pointer that was just cleared.
    SongRefs::AttachSongs(list, f.db.SongList);
    EXPECT_EQ(list.GetReference(0).Song, b);
    tLessonSongRefList fromSongs;
    SongRefs::AddSongs(fromSongs, f.db.SongList);
    EXPECT_EQ(fromSongs.Count(), 2);
    EXPECT_EQ(SongRefs::GetOtherVoiceNames(fromSongs.GetReference(0)), "");   // one voice, the evaluated one
}

// Flipped and cut voice bytes of a stored song never crash the reader
// (run under the sanitizers); unreadable bytes give no voices.
TEST(SongVoices, CorruptionSweep)
{
    std::unique_ptr<tCXSong> song = MakeSong("Sweep", 12);
    const std::vector<std::uint8_t> good = song->VoiceList.Bytes();
    ASSERT_GT(good.size(), 20u);
    int unreadable = 0;
    // Cuts at each length from 0 to one byte short of the whole. Not every cut has to be
    // unreadable, but at least one must be.
    for (std::size_t cut = 0; cut < good.size(); ++cut) {
        tCXSong s("", "", "", "", 120, 4, false, 0, 0);
        s.VoiceList = tMemoryStream(std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<long>(cut)));
        if (!s.GetVoices())
            ++unreadable;
        (void)s.VoiceName(0);
    }
    EXPECT_GT(unreadable, 0);
    // Each byte is damaged in three ways, one at a time: lowest bit, highest bit and all bits
    // flipped.
    for (std::size_t at = 0; at < good.size(); ++at)
        for (std::uint8_t flip : {0x01, 0x80, 0xFF}) {
            std::vector<std::uint8_t> bytes = good;
            bytes[at] ^= flip;
            tCXSong s("", "", "", "", 120, 4, false, 0, 0);
            s.VoiceList = tMemoryStream(bytes);
            // A flip may still leave readable voices; those are then passed to UpdateFromVoices,
            // which must cope with odd values. Otherwise an error text has to be set.
            if (tCXVoiceListEdit* voices = s.GetVoices())
                s.UpdateFromVoices(*voices);
            else
                EXPECT_FALSE(s.LastStreamError().empty());
        }
}
