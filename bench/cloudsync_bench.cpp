// Cloud synchronisation at a full class's size: a first results download of
// about 20 MB merged into one user's results file (through the real client
// and the loopback test service, with time and the process's peak memory),
// and 1,000 listed students applied to the store over 10 pages.

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/base64.h"
#include "core/datafolder.h"
#include "core/results.h"
#include "core/userstore.h"
#include "platform/tempdir.h"
#include "users/cloudapi.h"
#include "users/cloudsync.h"
#include "users/tests/fakecloud.h"

namespace {

namespace fs = std::filesystem;

constexpr int kItemsPerResult = 8;
// 20,971,520 bytes of reply text. The results inside are smaller, since Base64 turns every 3 bytes
// into 4 characters and the tags add more.
constexpr std::size_t kReplyBytes = 20u << 20;

// Gives out user ids 1, 2, 3 and so on, and reports success for deletions without touching a file.
class NoServices : public IUserStoreServices {
public:
    std::int32_t NextUserId() override { return m_next++; }
    bool DeleteUserSettings(std::int32_t) override { return true; }
    bool DeleteResultFile(std::int32_t) override { return true; }
    bool HasResultsSinceSync(tUserInfo&) override { return false; }

private:
    std::int32_t m_next = 1;
};

// A data folder with a cloud teacher (current) and one student.
class Store {
public:
    Store()
    {
        root = Paths::PrivateTempDir() + "cloudsync_bench/";
        // Clears what an interrupted run may have left, so that the store starts without users or
        // results.
        fs::remove_all(root);
        fs::create_directories(root + "Data/Users");
        fs::create_directories(root + "Data/Results");
        fs::create_directories(root + "Cloud");
        // Starts from the folders in force and changes two of them; the rest keep their values.
        DataAxs::tFolders folders = DataAxs::Folders();
        folders.SharedDataDir = root;
        folders.CloudCacheDir = root + "Cloud/";
        scoped = std::make_unique<DataAxs::ScopedFolders>(folders);
        list = std::make_unique<tUserFileListV61>(root + "Data/");
        // A plain pointer to a member of this object, so the list must not outlive services.
        list->Services = &services;
        SetUserFileList(list.get());
        teacher = Add("teach", 2);
        student = Add("stud", 1);
        list->SetCurrentUser(teacher);
    }
    ~Store()
    {
        // The global pointer is cleared first, as the list it refers to is destroyed right after
        // this body.
        SetUserFileList(nullptr);
        fs::remove_all(root);
    }

    tUserInfo* Add(const std::string& name, std::uint8_t access)
    {
        auto made = tUserInfo::CreateWithDetails(true);
        made->access = access;
        made->SetCloudAccount("school");
        made->SetCloudUsername(name);
        made->SetCloudPassword("pw");
        made->SetOption(uoEnableCloudSync, true);
        // The list takes over the user; the pointer it returns is used from here on, because made
        // is empty after the move.
        tUserInfo* user = list->AddUser(std::move(made));
        (void)list->SaveUser(*user);
        return user;
    }

    // The order of the members matters: they are destroyed from last to first, so the list goes
    // before the folders and the services it was set up with. The teacher and student pointers do
    // not own their users.
    std::string root;
    NoServices services;
    std::unique_ptr<DataAxs::ScopedFolders> scoped;
    std::unique_ptr<tUserFileListV61> list;
    tUserInfo* teacher = nullptr;
    tUserInfo* student = nullptr;
};

// A getresults reply for one user of about kReplyBytes.
std::string BigResultsReply(int& results)
{
    // Adds whole results until the text reaches kReplyBytes, so the reply ends slightly above it.
    // The number of results is passed back for comparison with the merged file.
    std::string xml = "<reply status=\"ok\" datetime=\"99\"><results><username>stud</username>";
    results = 0;
    while (xml.size() < kReplyBytes) {
        tResultInfo result;
        // Runs through types 1 to 14: result 13 gets type 14 and result 14 starts again at 1.
        result.Header.ExerciseType = static_cast<std::uint8_t>(1 + results % 14);
        // Gives each result its own start time, so that they are separate results and not repeats
        // of one.
        result.Header.StartTime = 44000.0 + results * 0.001;
        for (int i = 0; i < kItemsPerResult; ++i)
            result.Items.push_back({1, 2, "chord " + std::to_string(i)});
        result.Header.ItemCount = kItemsPerResult;
        // Computed after the items and their count are filled in, and before the header is turned
        // into bytes.
        result.Header.Check = result.ComputeCheck();
        const tFileResultExtV6 items = result.GetStoredItems();
        // Sized by the list that is written, not by kItemsPerResult. The header comes first and
        // item i starts at kResultHeaderSize + i * kResultItemSize.
        std::vector<std::uint8_t> bytes(kResultHeaderSize + items.size() * kResultItemSize);
        result.Header.ToBytes(bytes.data());
        for (std::size_t i = 0; i < items.size(); ++i)
            items[i].ToBytes(bytes.data() + kResultHeaderSize + i * kResultItemSize);
        xml += "<result><localtime>" + std::to_string(Webconnect::EncodeLocalTime(result.Header.StartTime)) +
               "</localtime><data>" + OSCommon::EncodeBase64Bytes(bytes) + "</data></result>";
        ++results;
    }
    return xml + "</results></reply>";
}

void BM_MergeBigResultsDownload(benchmark::State& state)
{
    Store store;
    // Declared before the service that is built from it, so it is also destroyed after it.
    FakeCloud::tCertificates certificates;
    FakeCloud::tService service(certificates, FakeCloud::tLeaf::Good);
    int results = 0;
    service.Set({200, BigResultsReply(results)});
    ::setenv("CANTORIX_CA_FILE", certificates.caFile.c_str(), 1);
    ::setenv("CANTORIX_CLOUD_URL", service.Url().c_str(), 1);
    CloudApi::SelectAlternative(false);
    tCloudSync sync;
    sync.SetCredentials(store.teacher);
    for (auto _ : state) {
        // Untimed preparation that turns each pass into a first download: without the results file
        // and with the last sync time at 0, nothing from the pass before is left to merge with.
        state.PauseTiming();
        std::remove(DataAxs::GetResultFilePath(store.student->userID).c_str());
        store.student->cloudLastSyncServertime = 0;
        state.ResumeTiming();
        sync.SyncResultsOfUsers({"stud"});
    }
    tResultFileList merged;
    // Reads back the file of the last pass. The counters results and merged stand side by side, so
    // a loss in the merge shows up.
    merged.LoadUser(store.student->userID);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["results"] = results;
    state.counters["merged"] = merged.Count();
    // Linux reports ru_maxrss in KiB, so 204800 becomes 200 MB. It is the peak of the whole
    // process so far, including the building of the reply.
    state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    ::unsetenv("CANTORIX_CA_FILE");
    ::unsetenv("CANTORIX_CLOUD_URL");
}
// A fixed count keeps the run short, as each pass handles the full 20 MB.
BENCHMARK(BM_MergeBigResultsDownload)->Unit(benchmark::kMillisecond)->Iterations(3);

// 10 listing pages of 100 new students each, applied to the store.
void BM_ApplyThousandListedUsers(benchmark::State& state)
{
    std::vector<std::string> pages;
    for (int page = 0; page < 10; ++page) {
        std::string xml = "<reply status=\"ok\" datetime=\"5\"><userCount>1000</userCount>";
        // Pages 0 to 8 carry a cursor, 100 up to 900; the tenth has none because no page follows
        // it.
        if (page < 9)
            xml += "<cursor>" + std::to_string((page + 1) * 100) + "</cursor>";
        // The page number is part of the name, so page 3, entry 7 is s307 and no name occurs twice
        // in the 1000.
        for (int i = 0; i < 100; ++i)
            xml += "<user><username>s" + std::to_string(page * 100 + i) + "</username><state timestamp=\"" +
                   std::to_string(10 + i) + "\"/><firstname>F</firstname><lastname>L</lastname></user>";
        pages.push_back(xml + "</reply>");
    }
    for (auto _ : state) {
        state.PauseTiming();
        // A new store for each pass, since on a second run over the same one the students would
        // already be there.
        auto store = std::make_unique<Store>();
        state.ResumeTiming();
        int applied = 0;
        for (const std::string& page : pages) {
            // Copying the page into the stream falls within the timed part.
            tMemoryStream document(std::vector<std::uint8_t>(page.begin(), page.end()));
            applied += store->list->ApplyCloudUserList(document);
        }
        benchmark::DoNotOptimize(applied);
        state.PauseTiming();
        // Done with the clock stopped, because it deletes the folder from disk. The next store
        // uses the same path, so this one has to be gone first.
        store.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ApplyThousandListedUsers)->Unit(benchmark::kMillisecond)->Iterations(3);

}   // namespace

BENCHMARK_MAIN();
