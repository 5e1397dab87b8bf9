// Course files: saving and loading a 300-lesson course with a song database
// of about 2 MB; 50 ReadCourseHeader calls on a file whose header is followed
// by a 2 MB song database chunk (the reader stops after the header).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/streams.h"
#include "setups/exsetups.h"
#include "courses/tutorfile.h"
#include "courses/tutorheader.h"
#include "music/tonedata.h"
#include "platform/tempdir.h"

namespace {

// Writes the outer chunk by hand: its size is known only at the end, so BeginChunk notes the
// position and PatchChunkSize fills in the total afterwards.
std::string MakeCourseFile()
{
    tTutorHeaderV6 header;
    header.Grouping = 2;
    header.CreationTime = 45000.5;
    header.Title = "Bench course";
    for (int g = 0; g < 300; ++g)
        header.Groups[0].push_back({"Module " + std::to_string(g), 1, static_cast<std::uint16_t>(g), 0, ""});
    tMemoryStream stream;
    OSCommon::WriteLongwordValue(stream, OSCommon::ChunkId("CC61"));
    std::int64_t position = 0;
    OSCommon::BeginChunk(stream, position);
    std::uint32_t size = static_cast<std::uint32_t>(header.WriteChunk(stream));
    const std::vector<std::uint8_t> songs(2 * 1024 * 1024, 0x5A);
    OSCommon::WriteLongwordValue(stream, OSCommon::ChunkId("CXMD"));
    OSCommon::WriteLongwordValue(stream, static_cast<std::uint32_t>(songs.size()));
    stream.Write(songs.data(), songs.size());
    // The 8 bytes are the identifier and size of the song chunk. Together with its 2,097,152 bytes
    // of data, they add 2,097,160 to the outer size.
    size += static_cast<std::uint32_t>(8 + songs.size());
    (void)OSCommon::PatchChunkSize(stream, position, size);
    const std::string path = Paths::PrivateTempDir() + "bench_course.tut";
    stream.SaveToFile(path);
    return path;
}

void BM_ReadCourseHeader50(benchmark::State& state)
{
    // Built once outside the loop, so that only reading is timed.
    const std::string path = MakeCourseFile();
    // One pass is 50 reads, so the reported time is for all 50 together.
    for (auto _ : state)
        for (int i = 0; i < 50; ++i)
            benchmark::DoNotOptimize(TutorAxs::ReadCourseHeader(path));
}
BENCHMARK(BM_ReadCourseHeader50)->Unit(benchmark::kMillisecond);

// Owns the parts of a course for as long as a save or load works on them.
struct BenchCourse {
    tTutorHeaderV6 header;
    tTutorGroupLists groups;
    std::unique_ptr<tToneDataV6> definitions;
    std::unique_ptr<tStreamSongDatabase> songs;
    // The two unique_ptr members cannot be copied, so the result refers to this object's own and
    // must not be used after it is gone.
    tTutorFileParts Parts() { return {header, groups, definitions, songs, false}; }
};

// 300 melody lessons in 30 modules, each lesson on one of 100 songs whose
// voice bytes are 20 KB each.
std::vector<std::uint8_t> BigCourseBytes()
{
    BenchCourse course;
    course.groups.Grouping = 2;
    course.songs = std::make_unique<tStreamSongDatabase>(true);
    course.songs->Open(false);
    std::vector<std::int64_t> ids;
    for (int i = 0; i < 100; ++i) {
        auto song = std::make_unique<tCXSong>("", "", "Song " + std::to_string(i), "", 120, 4, false, 1, 8);
        // 20,480 bytes per song, about 2 MB over the 100 songs. The fill value is the song's
        // number, so no two songs have the same voice bytes.
        std::vector<std::uint8_t> voices(20 * 1024, static_cast<std::uint8_t>(i));
        song->VoiceList = tMemoryStream(std::move(voices));
        // Noted before the save, because SaveSong gets the unique_ptr itself and may empty it. The
        // id is read only once the save has succeeded.
        tCXSong* stored = song.get();
        if (course.songs->SaveSong(song, false))
            ids.push_back(stored->GetID());
    }
    for (int g = 0; g < 30; ++g) {
        tLessonGroup& group = course.groups.Lists[0].Add(std::make_unique<tLessonGroup>("", g, 0));
        for (int l = 0; l < 10; ++l) {
            auto lesson = std::make_unique<tTutorLesson>(9, g);
            auto* setup = DataAxs::AsDatabaseExSetup(lesson->Setup.get());
            setup->QuestionSource = 0;
            // Spreads the lessons over the songs: module 12, lesson 3 is number 123 and takes song
            // 23 of 100, so each song serves three lessons. At least one song must have been
            // saved, or the modulo would divide by 0.
            setup->SongRefs.Add({ids[static_cast<std::size_t>((g * 10 + l) % ids.size())], 1, 0, 0, 1});
            (void)group.AddLesson(std::move(lesson));
        }
    }
    tToneDataV6 definitions;
    tMemoryStream stream;
    TutorFile::SaveToStream(stream, course.Parts(), definitions);
    return stream.Bytes();
}

void BM_SaveAndLoad300Lessons(benchmark::State& state)
{
    // The course is built and saved once before timing starts; each pass works from these bytes.
    const std::vector<std::uint8_t> bytes = BigCourseBytes();
    for (auto _ : state) {
        // Starts empty on each pass, so the load does not meet groups or songs from the pass
        // before.
        BenchCourse course;
        // Copies the whole file image, and this copy is included in the measured time.
        tMemoryStream in(bytes);
        benchmark::DoNotOptimize(TutorFile::LoadFromStream(in, course.Parts()));
        tToneDataV6 definitions;
        tMemoryStream out;
        // Saves the course that was just loaded, so this half has its full work only if the load
        // brought in all lessons and songs.
        benchmark::DoNotOptimize(TutorFile::SaveToStream(out, course.Parts(), definitions));
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_SaveAndLoad300Lessons)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
