// The student overview at a school's size: a period change in the users'
// statistics (modes 1 and 2) recomputes every listed user's statistics from
// the results files; 300 users with 2,000 results each by default.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/datafolder.h"
#include "core/resultfilters.h"
#include "core/results.h"
#include "core/userstore.h"
#include "platform/tempdir.h"
#include "users/studentoverview.h"

namespace {

namespace fs = std::filesystem;

class NoServices : public IUserStoreServices {
public:
    // Counts up from 2 without handing out an id twice. Each call of PeriodChange makes a new
    // object, so the ids start again at 2 along with the emptied folder.
    std::int32_t NextUserId() override { return m_next++; }
    bool DeleteUserSettings(std::int32_t) override { return true; }
    bool DeleteResultFile(std::int32_t) override { return true; }
    bool HasResultsSinceSync(tUserInfo&) override { return false; }

private:
    std::int32_t m_next = 2;
};

class NullView : public UserListCommon::IOverviewView {
public:
    void SelectPeriodLine(int) override {}
    void ShowPickers(double, double) override {}
    void ShowExerciseName(const std::string&) override {}
    void RepaintUsers() override {}
    void RefreshResultsGrid() override {}
    void ShowCourseFilter(const UserListCommon::tCourseFilter&) override {}
    void SelectUserRow(int) override {}
    void ShowUserCount(bool, const std::string&) override {}
    // The two pickers enclose all generated results: 2,000 of them, half a day apart from 45000,
    // end at 45999.5.
    double PickerFrom() const override { return 45000; }
    double PickerTo() const override { return 46000; }
    void RequestUserList(bool) override {}
    void SyncResultsOfUsers(const std::vector<std::string>&) override {}
    std::string NarrowingMenus() const override { return {}; }
};

// One results file per user, written once per run of the program.
void MakeSchool(tUserFileListV61& store, int users, int results)
{
    for (int u = 0; u < users; ++u) {
        auto made = tUserInfo::CreateWithDetails(true);
        made->username = "U" + std::to_string(u);
        made->firstname = "First" + std::to_string(u);
        made->lastname = "Last";
        // The store takes over the user, so from here on it is reached through the returned
        // pointer.
        tUserInfo* user = store.AddUser(std::move(made));
        (void)user->Save();
        tResultFileList list;
        list.SetUser(user->userID);
        for (int r = 0; r < results; ++r) {
            auto result = std::make_shared<tResultInfo>();
            DataAxs::SetResultUserId(result->Header, user->userID);
            // Cycles through types 1 to 14: result 0 has type 1, result 13 type 14, result 14 type
            // 1 again.
            result->Header.ExerciseType = static_cast<std::uint8_t>(1 + r % 14);
            result->Header.StartTime = 45000.0 + r * 0.5;
            result->Header.Asked = 10;
            // Runs from 0 to 10 and so never exceeds the 10 questions asked.
            result->Header.Score = static_cast<std::uint16_t>(r % 11);
            list.AddResult(result);
        }
        (void)list.SaveWithBackup(false);
    }
}

// Sets up the whole school on disk before the timed loop, so only the FilterChanged calls and the
// period step are measured. The setup is repeated whenever the library calls the function again.
void PeriodChange(benchmark::State& state)
{
    const int users = static_cast<int>(state.range(0));
    const int results = static_cast<int>(state.range(1));
    const std::string root = Paths::PrivateTempDir() + "overview_bench/";
    // Clears what an interrupted run may have left, so that old users and results do not mix with
    // the new ones.
    fs::remove_all(root);
    fs::create_directories(root + "Data/Users");
    fs::create_directories(root + "Data/Results");
    // Works on a copy of the current folders with only the shared one redirected. The scoped
    // object is declared before the store and so outlives it.
    DataAxs::tFolders folders = DataAxs::Folders();
    folders.SharedDataDir = root;
    DataAxs::ScopedFolders scoped(folders);
    NoServices services;
    tUserFileListV61 store(root + "Data/");
    store.Services = &services;
    SetUserFileList(&store);
    MakeSchool(store, users, results);
    // Added after MakeSchool, so the teacher gets no generated results and is not part of the
    // users counter.
    auto teacher = tUserInfo::CreateWithDetails(true);
    teacher->access = 2;
    teacher->username = "TEACH";
    tUserInfo* current = store.AddUser(std::move(teacher));
    store.SetCurrentUser(current);
    NullView view;
    UserListCommon::tUserListCommonObject overview(view);
    overview.Mode = static_cast<std::uint8_t>(state.range(2));
    overview.SelectUserFilter(UserListCommon::kTagAllStudents, false);
    int period = 0;
    for (auto _ : state) {
        overview.FilterChanged(0, period);
        // Steps through periods 0 to 5 and back to 0, so no two calls in a row ask for the same
        // period.
        period = (period + 1) % 6;
    }
    state.counters["users"] = users;
    // Converted to double before the multiplication; 300 users with 2000 results each give 600000.
    state.counters["results"] = static_cast<double>(users) * results;
    // The store is a local, so the global pointer to it must be cleared before this function
    // returns.
    SetUserFileList(nullptr);
    fs::remove_all(root);
}

// The arguments are users, results per user and overview mode, in the order state.range reads
// them.
BENCHMARK(PeriodChange)->Args({300, 2000, 1})->Args({300, 2000, 2})->Args({30, 200, 1})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
