/*
 * Checks songs in memory: how an ID is made and found again, what a copy carries over, which
 * fields follow from the voices, and when a list reports its changes. Songs come from MakeSong,
 * which encodes real voices and lets SetVoices derive the counts, or are built bare so that a test
 * can set the hash, time or voice bytes itself. Texts and dialogs are replaced for the length of a
 * scope, so no window opens.
 */
#include "courses/song.h"

#include <gtest/gtest.h>

#include "core/settingsaccess.h"
#include "core/tests/fake_dialog_host.h"
#include "courses/tests/song_fixtures.h"
#include "music/voicelists.h"
#include "platform/langtexts.h"

TEST(SongID, WorkedExampleAndTheOlderForm)
{
    tCXSong song("", "", "", "", 120, 4, false, 0, 0);
    song.BlobHash = 305419896;
    song.ModTime = 45000.25;
    // The hash fills the high 32 bits and the time the low 32. 45000.25 days are 38880216000
    // tenths of a second, whose low 32 bits are 225510336; added to 305419896 * 2^32 this gives
    // the number here.
    EXPECT_EQ(song.GetID(), 1311768465093231552);

    // 45000 + 3/512 days is 38880005062.5 tenths exactly: half up gives ...063,
    // ties to even ...062. Both forms find the song; nothing else does.
    song.ModTime = 45000.0 + 3.0 / 512;
    const std::int64_t halfUp = song.GetID();
    const std::int64_t even = SongIds::Compose(song.BlobHash, static_cast<std::uint32_t>(38880005062LL & 0xFFFFFFFF));
    EXPECT_EQ(halfUp, SongIds::Compose(song.BlobHash, static_cast<std::uint32_t>(38880005063LL & 0xFFFFFFFF)));
    EXPECT_NE(halfUp, even);
    tCXSongList list;
    tCXSong& listed = list.Add(tCXSong::CreateCopy(song));
    EXPECT_EQ(list.FindByID(halfUp), &listed);
    EXPECT_EQ(list.FindByID(even), &listed);
    EXPECT_EQ(list.FindByID(even - 1), nullptr);
}

TEST(Song, CopyKeepsTheIDAndIsUnstored)
{
    const DataAxs::ScopedNow now(45000.5);
    std::unique_ptr<tCXSong> song = MakeSong("Tune", 8);
    song->Row = 12;
    song->BlobHash = 0x80000001u;
    song->Composer = "C";
    const std::unique_ptr<tCXSong> copy = tCXSong::CreateCopy(*song);
    // Row is a place in a database, so the copy starts without one, while the hash and time that
    // make up the ID go along.
    EXPECT_EQ(copy->Row, -1);
    EXPECT_EQ(copy->GetID(), song->GetID());
    EXPECT_EQ(copy->Composer, "C");
    EXPECT_EQ(copy->VoiceList.Bytes(), song->VoiceList.Bytes());
    ASSERT_NE(copy->GetVoices(), nullptr);
    EXPECT_EQ(copy->GetVoices()->Count(), 1);
}

TEST(Song, FieldsFromVoices)
{
    std::unique_ptr<tCXSong> eight = MakeSong("Eight", 8);
    EXPECT_EQ(eight->BarCount, 2);
    EXPECT_EQ(eight->VoiceCount, 1);
    EXPECT_EQ(eight->TimeSignature, 4);
    // One empty bar counts as none, so the song is left out of CollectIDs.
    std::unique_ptr<tCXSong> empty = MakeSong("Empty", 0);
    EXPECT_EQ(empty->BarCount, 0);
    FakeDialogHost host;
    const DialogHelpers::ScopedDialogHost scope(host);
    const LangTexts::ScopedLangTexts texts;
    SetLangText(1997, "%d left out");
    tCXSongList list;
    list.AddRef(*eight);
    list.AddRef(*empty);
    std::vector<std::int64_t> ids;
    // The return value counts the songs left out, not those collected, and the same number fills
    // the %d of text 1997.
    EXPECT_EQ(list.CollectIDs(ids), 1);
    EXPECT_EQ(ids, std::vector<std::int64_t>{eight->GetID()});
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].message, "1 left out");
}

TEST(Song, VoiceTexts)
{
    const LangTexts::ScopedLangTexts texts;
    SetLangText(2202, "chords");
    tCXSong song("", "", "", "", 120, 4, false, 1, 1);
    EXPECT_EQ(song.VoiceCountText(), "1");
    song.VoiceCount = 2;
    song.Chords = true;
    EXPECT_EQ(song.VoiceCountText(), "2+chords");
    std::unique_ptr<tCXSong> tune = MakeSong("Tune", 4);
    EXPECT_EQ(tune->VoiceName(0), "1.");
}

TEST(Song, UnreadableVoiceBytesGiveNoVoices)
{
    tCXSong song("", "", "", "", 120, 4, false, 0, 0);
    song.VoiceList = tMemoryStream({60, 1, 1});   // a header cut short
    EXPECT_EQ(song.GetVoices(), nullptr);
    EXPECT_FALSE(song.LastStreamError().empty());
    EXPECT_EQ(song.VoiceName(0), "");
    // The database's marker for a song without voices is an empty list.
    song.VoiceList = tMemoryStream({0});
    ASSERT_NE(song.GetVoices(), nullptr);
    EXPECT_EQ(song.GetVoices()->Count(), 0);
}

TEST(SongList, EventsRunBeforeTheSongGoes)
{
    std::vector<std::string> log;
    {
        tCXSongList list;
        list.OnAdded = [&](tCXSongList&, tCXSong& s) { log.push_back("+" + s.Title); };
        list.OnExtracted = [&](tCXSongList&, tCXSong& s) { log.push_back("x" + s.Title); };
        list.OnDeleted = [&](tCXSongList&, tCXSong& s) { log.push_back("-" + s.Title); };
        tCXSong& a = list.Add(std::make_unique<tCXSong>("", "", "a", "", 120, 4, false, 0, 0));
        tCXSong& b = list.Add(std::make_unique<tCXSong>("", "", "b", "", 120, 4, false, 0, 0));
        std::unique_ptr<tCXSong> taken = list.Extract(b);
        ASSERT_EQ(taken.get(), &b);
        EXPECT_TRUE(list.Remove(a));
        // An extracted song no longer belongs to the list, so Remove returns false and logs
        // nothing.
        EXPECT_FALSE(list.Remove(*taken));
        list.AddRef(*taken);
        // Needed before the block ends: taken is declared after list and is destroyed first, so
        // the list would otherwise still refer to a freed song.
        list.Clear();   // a referred song is not freed
        EXPECT_EQ(taken->Title, "b");
    }
    // Clear reports the referred song through OnDeleted too, hence the last "-b".
    EXPECT_EQ(log, (std::vector<std::string>{"+a", "+b", "xb", "-a", "+b", "-b"}));
}
