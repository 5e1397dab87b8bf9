// Course headers: 50 ReadCourseHeader calls on a course file whose header is
// followed by a 2 MB song database chunk (the reader stops after the header).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/streams.h"
#include "courses/tutorheader.h"
#include "platform/tempdir.h"

namespace {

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
    size += static_cast<std::uint32_t>(8 + songs.size());
    (void)OSCommon::PatchChunkSize(stream, position, size);
    const std::string path = Paths::PrivateTempDir() + "bench_course.tut";
    stream.SaveToFile(path);
    return path;
}

void BM_ReadCourseHeader50(benchmark::State& state)
{
    const std::string path = MakeCourseFile();
    for (auto _ : state)
        for (int i = 0; i < 50; ++i)
            benchmark::DoNotOptimize(TutorAxs::ReadCourseHeader(path));
}
BENCHMARK(BM_ReadCourseHeader50)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
