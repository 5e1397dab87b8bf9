/*
 * Checks a song database that keeps its songs in a file of its own and travels inside a course as
 * one "CXMD" chunk. CourseStream writes a database's chunk between two marker longwords, and
 * ReadChunk loads such a chunk into another database, which the tests then compare with what was
 * stored. Saving to a stream closes the database but leaves SongList filled, so a test that wants
 * to store more songs must open it again first.
 */
#include "courses/streamsongdb.h"

#include <gtest/gtest.h>

#include "core/streams.h"
#include "courses/tests/song_fixtures.h"
#include "platform/files.h"

namespace {

// A course stream: some bytes before, the "CXMD" chunk of db, some after.
tMemoryStream CourseStream(tStreamSongDatabase& db)
{
    tMemoryStream stream;
    OSCommon::WriteLongwordValue(stream, 0xABCDEF01u);
    // The chunk header alone takes 8 bytes (identifier and size), so a result above 8 shows that a
    // body was written too.
    EXPECT_GT(db.SaveToStream(stream), 8);
    OSCommon::WriteLongwordValue(stream, 0x01020304u);
    return stream;
}

// Reads the chunk at offset 4 of a course stream into db, as the course reader does.
bool ReadChunk(tStreamSongDatabase& db, tMemoryStream& stream)
{
    // Offset 4 skips the longword in front. The 8-byte header then ends at 12, where the body
    // starts, so the position check below needs that lead to be exactly 4 bytes.
    stream.Seek(4, tSeekOrigin::soBeginning);
    std::uint32_t id = 0;
    std::uint32_t size = 0;
    EXPECT_TRUE(OSCommon::ReadChunkHeader(stream, id, size));
    EXPECT_EQ(id, OSCommon::ChunkId("CXMD"));
    if (!db.LoadFromStream(stream, static_cast<std::int32_t>(size)))
        return false;
    EXPECT_EQ(stream.Position(), 12 + static_cast<std::int64_t>(size));   // just past the body
    if (!db.Open(false))
        return false;
    db.Close(true);
    return true;
}

}  // namespace

TEST(StreamSongDatabase, FileNamesAndOwnFolders)
{
    std::string folderA;
    {
        tStreamSongDatabase current(false);
        tStreamSongDatabase other(true);
        EXPECT_TRUE(current.Path.ends_with("/CXTsongdatabase.db"));
        EXPECT_TRUE(other.Path.ends_with("/tmpCXTsongdatabase.db"));
        EXPECT_NE(current.Path.substr(0, current.Path.rfind('/')), other.Path.substr(0, other.Path.rfind('/')));
        ASSERT_TRUE(current.Open(false));
        current.Close(false);
        EXPECT_TRUE(Files::IsRegularFile(current.Path));
        folderA = current.Path.substr(0, current.Path.rfind('/'));
    }
    EXPECT_FALSE(Files::Exists(folderA));   // folder and file go with the object
}

TEST(StreamSongDatabase, TwoLiveCoursesDoNotShareFiles)
{
    tStreamSongDatabase source(true);
    ASSERT_TRUE(source.Open(false));
    (void)StoreSong(source, "One", 4, 60);
    tMemoryStream first = CourseStream(source);
    // CourseStream closed the source, so it is opened again. "One" is still in it, which gives the
    // second stream two songs against one in the first and lets the counts tell the copies apart.
    ASSERT_TRUE(source.Open(true));
    (void)StoreSong(source, "Two", 4, 70);
    tMemoryStream second = CourseStream(source);   // closes keeping the songs

    tStreamSongDatabase a(true);
    tStreamSongDatabase b(true);
    ASSERT_TRUE(ReadChunk(a, first));
    ASSERT_TRUE(ReadChunk(b, second));
    EXPECT_EQ(a.SongList.Count(), 1);
    EXPECT_EQ(b.SongList.Count(), 2);
    // Both can be open at once: each has its own file and lock.
    ASSERT_TRUE(a.Open(true));
    ASSERT_TRUE(b.Open(true));
    EXPECT_EQ(a.SongCount(), 1);
    EXPECT_EQ(b.SongCount(), 2);
}

TEST(StreamSongDatabase, EmptyChunkGivesAnEmptyDatabase)
{
    tMemoryStream stream;
    OSCommon::WriteLongwordValue(stream, 0);
    OSCommon::WriteLongwordValue(stream, OSCommon::ChunkId("CXMD"));
    // Size 0 makes the whole stream 12 bytes long, and ReadChunk's position check then expects 12
    // + 0, the very end.
    OSCommon::WriteLongwordValue(stream, 0);
    tStreamSongDatabase db(true);
    ASSERT_TRUE(ReadChunk(db, stream));
    EXPECT_EQ(db.SongList.Count(), 0);
    EXPECT_FALSE(db.IsOpen());
    ASSERT_TRUE(db.Open(true));
    EXPECT_EQ(db.SongCount(), 0);   // the schema was made
}

TEST(StreamSongDatabase, SaveToStreamWritesEditsMadeWhileOpen)
{
    tStreamSongDatabase db(true);
    ASSERT_TRUE(db.Open(false));
    (void)StoreSong(db, "Kept", 4);
    tCXSong* song = db.SongList.Items(0);
    song->Title = "Edited";
    ASSERT_TRUE(db.SaveSong(*song, false));
    tMemoryStream stream = CourseStream(db);
    EXPECT_FALSE(db.IsOpen());
    EXPECT_EQ(db.SongList.Count(), 1);   // the songs stay in memory

    tStreamSongDatabase back(true);
    ASSERT_TRUE(ReadChunk(back, stream));
    ASSERT_EQ(back.SongList.Count(), 1);
    EXPECT_EQ(back.SongList.Items(0)->Title, "Edited");
    // song still points into db's list here, which works because the save closed db without
    // dropping its songs.
    EXPECT_EQ(back.SongList.Items(0)->GetID(), song->GetID());
}

TEST(StreamSongDatabase, ShortStreamFails)
{
    tMemoryStream stream(std::vector<std::uint8_t>(10, 0));
    tStreamSongDatabase db(true);
    // The caller claims 100 body bytes while the stream holds 10, so the load has to report
    // failure.
    EXPECT_FALSE(db.LoadFromStream(stream, 100));
    tStreamSongDatabase never(true);
    tMemoryStream out;
    EXPECT_EQ(never.SaveToStream(out), 0);   // no file yet
    EXPECT_EQ(out.Size(), 0);
}
