// What reading a user's stored results costs: the results file read into
// the program's list, and the result statistics the start-up computed (the
// summary filter and the per-area figures of LoadUserResults), for a file
// of N results beside the anchor, the same user with an empty file, in the
// same run. Minimum and median over the runs, of the wall time and of the
// process's CPU time (on a busy machine the second is the steadier).
//   results_load_bench [results] [runs]
#include <algorithm>
#include <chrono>
#include <ctime>
#include <utility>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/datafolder.h"
#include "core/results.h"
#include "core/resultsummary.h"
#include "core/users.h"
#include "core/userstore.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double CpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

constexpr std::int32_t kUser = 7;

// One result a minute, of every area in turn, as the start-up bench writes them.
void WriteResults(const std::string& path, int count)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(count) * kResultHeaderSize);
    for (int i = 0; i < count; ++i) {
        tFileResultV6 header;
        DataAxs::SetResultUserId(header, kUser);
        header.ExerciseType = static_cast<std::uint8_t>(1 + i % kExerciseCount);
        header.StartTime = 45000.0 + i / 1440.0;
        header.TrainingTime = 1.0 / 1440.0;
        header.Asked = 10;
        header.Score = 7;
        header.Check = tResultInfo::CalcCheck(header, {});
        const auto entry = header.Bytes();
        bytes.insert(bytes.end(), entry.begin(), entry.end());
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

struct tTimes {
    std::vector<double> read;
    std::vector<double> statistics;
    std::vector<double> readCpu;
    std::vector<double> statisticsCpu;
};

void Print(const char* what, std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    std::printf("  %-40s min %8.2f ms  median %8.2f ms\n", what, ms.front(), ms[ms.size() / 2]);
}

}  // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 11;
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("cantorix_results_load_" + std::to_string(getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "Data/Results");
    DataAxs::tFolders folders = DataAxs::Folders();
    folders.SharedDataDir = root.string() + "/";
    DataAxs::ScopedFolders scoped(folders);
    tUserFileListV61 store(folders.SharedDataDir + "Data/");
    SetUserFileList(&store);
    auto made = std::make_unique<tUserInfo>(kUser);
    made->access = 1;
    tUserInfo* user = store.AddUser(std::move(made));
    store.SetCurrentUser(user);
    const std::string path = DataAxs::GetResultFilePath(kUser);

    tTimes with;
    tTimes anchor;
    for (int run = 0; run < runs; ++run)
        for (const bool full : {true, false}) {
            WriteResults(path, full ? count : 0);
            tTimes& times = full ? with : anchor;
            ResultFileList().Clear();
            Clock::time_point start = Clock::now();
            double cpu = CpuMs();
            (void)ResultFileList().LoadUser(kUser);
            times.read.push_back(Ms(Clock::now() - start));
            times.readCpu.push_back(CpuMs() - cpu);
            user->ResultSummary.Loaded = false;
            start = Clock::now();
            cpu = CpuMs();
            store.LoadUserResults(user, true);   // finds the list loaded
            times.statistics.push_back(Ms(Clock::now() - start));
            times.statisticsCpu.push_back(CpuMs() - cpu);
        }
    std::printf("%d results (%d runs), file %.1f MB\n", count, runs, count * kResultHeaderSize / 1e6);
    for (const auto& [title, times] : {std::pair<const char*, const tTimes*>{"with the results", &with},
                                       std::pair<const char*, const tTimes*>{"anchor, the same user without results", &anchor}}) {
        std::printf("%s\n", title);
        Print("read into the list, wall", times->read);
        Print("read into the list, CPU", times->readCpu);
        Print("statistics (filter and figures), wall", times->statistics);
        Print("statistics (filter and figures), CPU", times->statisticsCpu);
    }
    SetUserFileList(nullptr);
    std::filesystem::remove_all(root);
    return 0;
}
