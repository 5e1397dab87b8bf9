// The fuzz entries of courses_fuzz.h under CTest, with any compiler: each
// runs over its own seeds, their cuts and some flipped bytes. The libFuzzer
// targets (tools/fuzz.sh) search far wider; this keeps the entries and their
// seeds working between fuzz runs.

#include <gtest/gtest.h>

#include <algorithm>

#include "core/tests/fake_dialog_host.h"
#include "courses/tests/courses_fuzz.h"

namespace {

struct Target {
    const char* name;
    FuzzSeeds::tSeeds (*seeds)();
    int (*fuzz)(const std::uint8_t*, std::size_t);
    std::size_t tries;   // cuts and flips per seed, spread over it: a song database is slow to open
};

}  // namespace

TEST(CoursesFuzz, EntriesRunOverTheirSeedsCutsAndFlips)
{
    FakeDialogHost host;
    const DialogHelpers::ScopedDialogHost scope(host);
    const Target targets[] = {
        {"course file", CoursesFuzz::CourseFileSeeds, CoursesFuzz::FuzzCourseFile, 24},
        {"course text", CoursesFuzz::CourseTextSeeds, CoursesFuzz::FuzzCourseText, 60},
        {"MusicXML", CoursesFuzz::MusicXmlSeeds, CoursesFuzz::FuzzMusicXml, 40},
        {"song database", CoursesFuzz::SongDatabaseSeeds, CoursesFuzz::FuzzSongDatabase, 6},
    };
    for (const Target& target : targets) {
        SCOPED_TRACE(target.name);
        const FuzzSeeds::tSeeds seeds = target.seeds();
        ASSERT_FALSE(seeds.empty());
        for (const std::vector<std::uint8_t>& seed : seeds) {
            ASSERT_FALSE(seed.empty());
            EXPECT_EQ(target.fuzz(seed.data(), seed.size()), 0);
            const std::size_t step = std::max<std::size_t>(1, seed.size() / target.tries);
            for (std::size_t cut = 0; cut < seed.size(); cut += step)
                (void)target.fuzz(seed.data(), cut);
            for (std::size_t at = step / 2; at < seed.size(); at += step) {
                std::vector<std::uint8_t> bytes = seed;
                bytes[at] ^= 0x5A;
                (void)target.fuzz(bytes.data(), bytes.size());
            }
        }
    }
}
