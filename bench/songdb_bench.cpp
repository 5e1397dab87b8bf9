// Song database: opening a file of 10,000 songs, a title filter over them,
// and merging a 5,000-song file into another of 5,000.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include <sqlite3.h>

#include "courses/songdb.h"
#include "platform/tempdir.h"

namespace {

// A song database file of count songs whose hashes start at firstHash.
std::string MakeFile(const std::string& name, int count, int firstHash)
{
    const std::string path = Paths::PrivateTempDir() + name;
    std::filesystem::remove(path);
    {
        // The scope destroys this object before the second connection opens the same file for the
        // bulk insert.
        tCXSongDatabase db;
        db.Path = path;
        if (!db.Open(false))
            return {};
    }
    sqlite3* handle = nullptr;
    sqlite3_open(path.c_str(), &handle);
    // Hashes run upwards from firstHash: 5000 songs from 100000 take 100000 to 104999, while 5000
    // songs from 1 take 1 to 5000. The two files of the import benchmark therefore share no hash.
    const std::string sql = "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < "
                            + std::to_string(count - 1)
                            + ") INSERT INTO Songs (ModTime, Author, Title, VoiceList, BlobHash) SELECT 45000 + i, "
                              "'bench', 'Song ' || i, zeroblob(400), "
                            + std::to_string(firstHash) + " + i FROM n;";
    // One INSERT statement is one implicit transaction, so the rows are not committed one by one.
    sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(handle);
    return path;
}

void BM_Open10000(benchmark::State& state)
{
    const std::string path = MakeFile("bench_open.db", 10000, 1);
    for (auto _ : state) {
        // The object is local to the pass, so its construction and destruction count towards the
        // time along with the opening.
        tCXSongDatabase db;
        db.Path = path;
        benchmark::DoNotOptimize(db.Open(false));
    }
}
BENCHMARK(BM_Open10000)->Unit(benchmark::kMillisecond);

void BM_TitleFilter(benchmark::State& state)
{
    const std::string path = MakeFile("bench_filter.db", 10000, 1);
    tCXSongDatabase db;
    db.Path = path;
    db.Open(false);
    tSongFilter filter;
    filter.Title = "99";
    for (auto _ : state) {
        // A fresh list for each pass keeps earlier matches out of the result; building and freeing
        // it is part of the time.
        tCXSongList result;
        benchmark::DoNotOptimize(db.ApplyFilter(result, &filter));
    }
}
BENCHMARK(BM_TitleFilter)->Unit(benchmark::kMillisecond);

void BM_Import5000Into5000(benchmark::State& state)
{
    const std::string source = MakeFile("bench_source.db", 5000, 100000);
    for (auto _ : state) {
        state.PauseTiming();
        // The import changes its target, so each pass needs a new one, made with the clock
        // stopped. The previous pass's database object is already destroyed when MakeFile removes
        // the old file. The source is made once and reused.
        const std::string target = MakeFile("bench_target.db", 5000, 1);
        tCXSongDatabase db;
        db.Path = target;
        db.Open(false);
        state.ResumeTiming();
        benchmark::DoNotOptimize(db.ImportDatabase(source));
    }
}
BENCHMARK(BM_Import5000Into5000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
