#include "shell/builtinsongs.h"

#include <algorithm>
#include <fstream>

#include <gtest/gtest.h>

#include "courses/tests/song_fixtures.h"

namespace {

// A collection of two songs written the way the build writes it.
struct Collection {
    Collection() : target("builtin")
    {
        source.Path = target.folder.Path("realbook.db");
        EXPECT_TRUE(source.Open(false));
        StoreSong(source, "Autumn", 8, 60);
        StoreSong(source, "Blues", 12, 65);
        source.Close(false);
    }
    SongDbFixture target;
    tCXSongDatabase source;
};

// A second import (a new build, a retry after a failure) gives each song once,
// and the user's own songs stay.
TEST(BuiltInSongs, ImportsTheCollectionOnceAndKeepsTheUsersSongs)
{
    Collection c;
    ASSERT_TRUE(c.target.db.Open(false));
    StoreSong(c.target.db, "Mine", 4, 70);
    c.target.db.Close(false);

    std::string error;
    ASSERT_TRUE(BuiltInSongs::ImportCollection(c.target.db, c.source.Path, error)) << error;
    EXPECT_FALSE(c.target.db.IsOpen());   // closed again, as it was
    ASSERT_TRUE(BuiltInSongs::ImportCollection(c.target.db, c.source.Path, error)) << error;

    ASSERT_TRUE(c.target.db.Open(false));
    std::vector<std::string> titles;
    for (int i = 0; i < c.target.db.SongList.Count(); ++i)
        titles.push_back(c.target.db.SongList.Items(i)->Title);
    std::sort(titles.begin(), titles.end());
    EXPECT_EQ(titles, (std::vector<std::string>{"Autumn", "Blues", "Mine"}));
}

TEST(BuiltInSongs, AMissingOrDamagedCollectionIsAFailureWithItsReason)
{
    SongDbFixture target("builtin");
    const std::string damaged = target.folder.Path("damaged.db");
    std::ofstream(damaged) << "not a database";
    for (const std::string& path : {target.folder.Path("none.db"), damaged}) {
        std::string error;
        EXPECT_FALSE(BuiltInSongs::ImportCollection(target.db, path, error)) << path;
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_FALSE(target.db.IsOpen());
    }
}

}  // namespace
