// Song database browser: showing the window on a file of 10,000 songs (open,
// the list filled and sorted, the filter boxes), and one switch into edit
// mode, which closes, reopens and refills it.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <sqlite3.h>

#include <QApplication>

#include "courses/songdb.h"
#include "courses/ui/songbrowserform.h"
#include "platform/tempdir.h"

namespace {

// Builds the song file in two stages: the database class creates it with its tables, then plain
// SQLite fills it. The inner block ends first, so the class has let go of the file before a second
// connection writes to it. An empty path comes back if the class cannot open the file.
std::string MakeFile(const std::string& name, int count)
{
    const std::string path = Paths::PrivateTempDir() + name;
    std::filesystem::remove(path);
    {
        tCXSongDatabase db;
        db.Path = path;
        if (!db.Open(false))
            return {};
    }
    sqlite3* handle = nullptr;
    sqlite3_open(path.c_str(), &handle);
    // The recursive query counts from 0 to count - 1, so 10000 gives Song 0 to Song 9999. Row 345
    // gets Genre 25 (345 % 40) and Composer 45 (345 % 300), which gives the browser 40 categories
    // and 300 composers to work with.
    const std::string sql = "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                            std::to_string(count - 1) +
                            ") INSERT INTO Songs (ModTime, Author, Title, Category, Composer, BarCount, VoiceList, "
                            "BlobHash) SELECT 45000 + i, 'bench', 'Song ' || i, 'Genre ' || (i % 40), "
                            "'Composer ' || (i % 300), 8, zeroblob(400), 1 + i FROM n;";
    sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(handle);
    return path;
}

void BM_ShowBrowser10000(benchmark::State& state)
{
    const std::string path = MakeFile("bench_browser.db", 10000);
    tSongDatabaseForm form(nullptr, nullptr, nullptr);
    form.Browser().Database.Path = path;
    form.Prepare(false);
    for (auto _ : state) {
        form.Browser().Shown();
        state.PauseTiming();
        // Hiding runs with the clock stopped, so every pass times a fresh showing and not the
        // teardown.
        form.Browser().Hidden();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ShowBrowser10000)->Unit(benchmark::kMillisecond);

void BM_EditModeSwitch10000(benchmark::State& state)
{
    const std::string path = MakeFile("bench_browser_edit.db", 10000);
    tSongDatabaseForm form(nullptr, nullptr, nullptr);
    form.Browser().Database.Path = path;
    form.Prepare(false);
    for (auto _ : state) {
        state.PauseTiming();
        form.Browser().Hidden();   // read-only again
        form.Browser().Shown();
        state.ResumeTiming();
        benchmark::DoNotOptimize(form.Browser().SetEditable(true));
    }
    form.Browser().Hidden();
}
BENCHMARK(BM_EditModeSwitch10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // The final 0 keeps a platform already set in the environment. This has to come before
    // QApplication, which reads the variable when it is constructed.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
