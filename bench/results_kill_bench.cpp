// Kill -9 and torn-write trials of the results store: a child process
// answers sessions as the program does (each answer journalled, the session
// appended to the results file, then the journal cleared) and reports every
// step that returned; the parent kills it at a random moment, in some
// trials leaves a torn piece of an entry at the file's end as a power loss
// would, then does what the next start does (the journal recovery) and
// reads the file. Counted over all trials: sessions with an answer the
// child saw journalled or stored that the file lacks (lost), sessions in
// the file more than once (counted twice), and entries that are no whole
// session at all (garbage).
//   results_kill_bench [trials] [--torn-every N]
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/datafolder.h"
#include "core/results.h"
#include "core/resultsjournal.h"

namespace {

constexpr std::int32_t kUser = 12;

tResultInfo Session(double start, int asked)
{
    tResultInfo r;
    DataAxs::SetResultUserId(r.Header, kUser);
    r.Header.ExerciseType = 2;
    r.Header.StartTime = start;
    r.Header.LessonGroup = -1;
    r.Header.Asked = static_cast<std::uint16_t>(asked);
    r.Header.Score = static_cast<std::uint16_t>(asked);
    r.Items = {{1, 2, "Own interval"}};
    r.Header.ItemCount = 1;
    return r;
}

struct tReport {
    double start;
    int asked;
};

// The child: sessions of three answers from firstStart on, until killed.
[[noreturn]] void Answer(const std::string& results, double firstStart, int out)
{
    tResultsJournal journal(results);
    for (int session = 0;; ++session) {
        const double start = firstStart + session / 1440.0;
        for (int asked = 1; asked <= 3; ++asked) {
            if (!journal.Record(Session(start, asked)))
                _exit(2);
            const tReport report{start, asked};
            (void)!::write(out, &report, sizeof report);
        }
        if (!tResultFileList::AppendToFile(Session(start, 3)))
            _exit(3);
        (void)journal.Clear(2);
    }
}

std::vector<std::uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

int main(int argc, char** argv)
{
    int trials = 200;
    int tornEvery = 2;
    for (int a = 1; a < argc; ++a) {
        if (std::strcmp(argv[a], "--torn-every") == 0 && a + 1 < argc)
            tornEvery = std::max(1, std::atoi(argv[++a]));
        else
            trials = std::max(1, std::atoi(argv[a]));
    }
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("cantorix_results_kill_" + std::to_string(getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "Data/Results");
    DataAxs::tFolders folders = DataAxs::Folders();
    folders.SharedDataDir = root.string() + "/";
    DataAxs::ScopedFolders scoped(folders);
    const std::string results = folders.SharedDataDir + "Data/Results/";
    const std::string file = DataAxs::GetResultFilePath(kUser);

    std::mt19937 random(20261218);
    std::map<double, int> seen;   // session start -> highest answer reported
    int torn = 0;
    int recovered = 0;
    for (int trial = 0; trial < trials; ++trial) {
        int pipe[2];
        if (::pipe(pipe) != 0)
            return 1;
        const double firstStart = 46000 + trial;
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(pipe[0]);
            Answer(results, firstStart, pipe[1]);
        }
        ::close(pipe[1]);
        ::usleep(std::uniform_int_distribution<int>(1000, 60000)(random));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        for (tReport report{}; ::read(pipe[0], &report, sizeof report) == static_cast<ssize_t>(sizeof report);)
            seen[report.start] = std::max(seen[report.start], report.asked);
        ::close(pipe[0]);
        if (WIFEXITED(status)) {
            std::fprintf(stderr, "trial %d: the child failed (%d)\n", trial, WEXITSTATUS(status));
            return 1;
        }
        // A power loss while the next entry was written: some of its bytes
        // reached the disk. An append starts on a file that ends whole (it
        // cuts a torn end off first), so a piece is left only on such a file.
        tResultMemoryList before;
        if (trial % tornEvery == 0 && !ParseResultEntries(ReadBytes(file), -10, false, before).Torn()) {
            tFileResultV6 header = Session(firstStart + 0.999, 3).Header;
            header.ItemCount = 1;
            std::vector<std::uint8_t> entry(kResultHeaderSize + kResultItemSize);
            header.ToBytes(entry.data());
            const auto keep = std::uniform_int_distribution<std::size_t>(1, entry.size() - 1)(random);
            std::ofstream out(file, std::ios::binary | std::ios::app);
            out.write(reinterpret_cast<const char*>(entry.data()), static_cast<std::streamsize>(keep));
            ++torn;
        }
        recovered += tResultsJournal::RecoverAbandoned(results, [](std::int32_t id) { return id == kUser; });
    }

    tResultMemoryList list;
    const tResultFileDamage damage = ParseResultEntries(ReadBytes(file), -10, true, list);
    std::map<double, int> stored;
    int garbage = 0;
    for (int i = 0; i < list.Count(); ++i) {
        const tFileResultV6& h = list.GetResult(i)->Header;
        if (list.GetResult(i)->CheckState != 1 || h.ExerciseType != 2 || h.Asked < 1 || h.Asked > 3) {
            ++garbage;
        }
        ++stored[h.StartTime];
    }
    int lost = 0;
    int twice = 0;
    for (const auto& [start, asked] : seen)
        lost += stored.count(start) == 0 ? 1 : 0;
    for (const auto& [start, count] : stored)
        if (count > 1) {
            ++twice;
            std::printf("counted twice: the session of day %.6f, %d times\n", start, count);
        }
    std::printf("trials %d (a torn piece left in %d), sessions with an answer %zu, entries read %d, "
                "recovered from journals %d\n",
                trials, torn, seen.size(), list.Count(), recovered);
    std::printf("lost %d, counted twice %d, garbage %d; torn pieces still in the file %d (%zu bytes)\n", lost, twice,
                garbage, damage.tornPieces, damage.tornBytes);
    std::filesystem::remove_all(root);
    return lost + twice + garbage == 0 ? 0 : 1;
}
