/*
 * Exports a user to a zip archive and imports it back, working on real files. The fixture sets up
 * one saved user with both passwords; the tests add results, export, and then look into the
 * archive from outside or read it back. Reading gives a tImportArchive, from which ImportedUser
 * builds a user and ImportIntoUser merges the results into a listed one. Archives with chosen
 * entries are built directly with libzip, and mailing is checked through a runner that records the
 * commands.
 */
#include "users/exportimport.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <zip.h>

#include "core/crc32.h"
#include "core/results.h"
#include "core/tests/user_fixtures.h"
#include "platform/langtexts.h"
#include "platform/shellcmd.h"
#include "platform/tempdir.h"

namespace {

using namespace ExpImp;

// Gives what the command prints to standard output. Standard error and the exit status are not
// reported: a command that cannot run gives an empty string, which the callers notice by comparing
// with the exact text.
std::string RunCommand(const std::string& command)
{
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string out;
    std::array<char, 256> buffer{};
    while (pipe && fgets(buffer.data(), buffer.size(), pipe.get()))
        out += buffer.data();
    return out;
}

// A file that cannot be opened gives an empty vector, not an error, so a caller comparing two
// reads first has to make sure the earlier one is not empty.
std::vector<std::uint8_t> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// An archive of the given entries, each a name and its bytes.
void MakeZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries)
{
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(z, nullptr);
    for (const auto& [name, data] : entries) {
        // libzip reads the buffer only when zip_close writes the archive, and the last argument 1
        // below makes it release the buffer with free. So each entry needs a malloc copy of its
        // own; at least one byte is asked for, since malloc(0) may return null.
        void* copy = std::malloc(data.size() ? data.size() : 1);
        std::memcpy(copy, data.data(), data.size());
        zip_source_t* source = zip_source_buffer(z, copy, data.size(), 1);
        ASSERT_GE(zip_file_add(z, name.c_str(), source, 0), 0) << name;
    }
    ASSERT_EQ(zip_close(z), 0);
}

class ExportImportTest : public UserStoreFixture {
protected:
    ExportImportTest()
    {
        texts.Texts().Set(kTxtResultsDamaged, "Damaged");
        anna = Add("ANNA", "Anna", "Lee");
        anna->SetPassword("secret-pw");
        anna->SetCloudPassword("cloud-pw");
        EXPECT_TRUE(anna->Save());
    }
    tUserInfo* Add(const std::string& name, const std::string& first, const std::string& last)
    {
        auto user = tUserInfo::CreateWithDetails(true);
        user->username = name;
        user->firstname = first;
        user->lastname = last;
        tUserInfo* listed = store.AddUser(std::move(user));
        EXPECT_TRUE(listed->Save());
        return listed;
    }
    void AddResult(const tUserInfo& user, double start)
    {
        tResultInfo r;
        DataAxs::SetResultUserId(r.Header, user.userID);
        r.Header.ExerciseType = 2;
        r.Header.StartTime = start;
        r.Header.Asked = 4;
        r.Header.Score = 3;
        ASSERT_TRUE(tResultFileList::AppendToFile(r));
    }
    std::string ExpData(std::uint8_t parts, std::uint32_t crc)
    {
        tExportData d;
        d.parts = parts;
        d.resultsCrc = crc;
        const auto bytes = d.Bytes();
        return std::string(bytes.begin(), bytes.end());
    }

    LangTexts::ScopedLangTexts texts;
    tUserInfo* anna = nullptr;
    const std::string archive = folder.root + "anna.cxz";
};

TEST_F(ExportImportTest, ArchiveHoldsTheEntriesAndNoPassword)
{
    std::uint8_t parts = 0;
    ASSERT_TRUE(ExportUser(*anna, true, archive, parts));
    EXPECT_EQ(parts, 0);   // no results file yet
    // zipinfo -1 prints one entry name per line in archive order, so this fixes the order of the
    // entries as well as their names.
    EXPECT_EQ(RunCommand("zipinfo -1 " + archive), "ExpUser.cx6\nExpData.cx6\n");

    AddResult(*anna, 46000.5);
    AddResult(*anna, 46001.5);
    ASSERT_TRUE(ExportUser(*anna, true, archive, parts));
    EXPECT_EQ(parts, kPartResults);
    EXPECT_EQ(RunCommand("zipinfo -1 " + archive), "ExpUser.cx6\nExpData.cx6\nExpResult.cx6\n");

    tImportArchive read;
    ASSERT_TRUE(ReadImportArchive(archive, read));
    std::uint32_t crc = 0;
    ASSERT_TRUE(Progress::FileCRC32(DataAxs::GetResultFilePath(anna->userID), crc));
    // The record is 20 bytes, with the checksum of the results file in bytes 12 to 15, lowest byte
    // first: 0x11223344 would appear as 44 33 22 11.
    const std::array<std::uint8_t, 20> golden = {1, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                 static_cast<std::uint8_t>(crc), static_cast<std::uint8_t>(crc >> 8),
                                                 static_cast<std::uint8_t>(crc >> 16), static_cast<std::uint8_t>(crc >> 24),
                                                 0, 0, 0, 0};
    EXPECT_EQ(read.data.Bytes(), golden);
    EXPECT_EQ(read.profile.find("pbkdf2"), std::string::npos);
    EXPECT_EQ(read.profile.find("cloud-pw"), std::string::npos);
    EXPECT_EQ(read.profile.find("<password"), std::string::npos);
    EXPECT_NE(read.profile.find("Anna"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_empty(std::filesystem::path(Paths::PrivateTempDir())) ||
                !std::filesystem::exists(Paths::PrivateTempDir() + "ExpUser.cx6"));
}

// The old archive was removed before the new one was written: a full disk
// (here a file-size limit the new archive cannot fit under) lost it.
TEST_F(ExportImportTest, AFailedExportKeepsTheArchiveThatWasThere)
{
    texts.Texts().Set(kTxtNotZipped, "not zipped");
    std::uint8_t parts = 0;
    ASSERT_TRUE(ExportUser(*anna, true, archive, parts));
    const std::vector<std::uint8_t> old = ReadAll(archive);
    ASSERT_FALSE(old.empty());
    // A results file of 64 KiB that does not compress: each export file fits
    // under the limit, the archive that holds them all does not.
    constexpr std::size_t kResults = 64u << 10;
    {
        std::vector<char> noise(kResults);
        // A xorshift generator with a fixed seed gives the same noise on each run. The seed must
        // not be zero, as zero would stay zero and compress to almost nothing.
        std::uint32_t x = 2463534242u;
        for (char& c : noise) {
            x ^= x << 13, x ^= x >> 17, x ^= x << 5;
            c = static_cast<char>(x);
        }
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the export reads it.
        std::ofstream(DataAxs::GetResultFilePath(anna->userID), std::ios::binary | std::ios::trunc)
            .write(noise.data(), static_cast<std::streamsize>(noise.size()));
    }
    rlimit previous{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // Going over RLIMIT_FSIZE raises SIGXFSZ, which by default ends the process; when it is
    // ignored, the write fails with an error instead.
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = previous;
    // 65536 + 64 = 65600 bytes: the results file alone fits, but in the archive the same bytes are
    // joined by the headers of three entries and the profile. Only the soft limit is lowered, so
    // it can be raised again.
    limit.rlim_cur = kResults + 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    // Kept in a variable and checked only after the limit and the signal are back, so that a
    // failed check cannot leave the process under the small limit.
    const bool exported = ExportUser(*anna, true, archive, parts);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &previous), 0);
    std::signal(SIGXFSZ, oldSignal);
    EXPECT_FALSE(exported);
    EXPECT_EQ(ReadAll(archive), old);
    // Nothing of the failed attempt stays beside it.
    int files = 0;
    // Counts the names that begin with the archive's own, anna.cxz. A leftover such as
    // anna.cxz.tmp would make it 2.
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(archive).parent_path()))
        files += entry.path().filename().string().rfind(std::filesystem::path(archive).filename().string(), 0) == 0;
    EXPECT_EQ(files, 1);
    ASSERT_TRUE(ExportUser(*anna, true, archive, parts));
    EXPECT_NE(ReadAll(archive), old);
}

TEST_F(ExportImportTest, ImportMergesOnceAndRefusesATamperedEntry)
{
    AddResult(*anna, 46000.5);
    AddResult(*anna, 46001.5);
    std::uint8_t parts = 0;
    ASSERT_TRUE(ExportUser(*anna, false, archive, parts));
    tUserInfo* other = Add("ANNA2", "Anna", "Lee");
    AddResult(*other, 46001.5);   // one of the two is already there

    tImportArchive read;
    ASSERT_TRUE(ReadImportArchive(archive, read));
    const std::unique_ptr<tUserInfo> imported = ImportedUser(read);
    ASSERT_NE(imported, nullptr);
    EXPECT_FALSE(imported->HasPassword());
    EXPECT_EQ(imported->GetCloudPassword(), "");
    // The archive holds starts 46000.5 and 46001.5 and the other user has 46001.5, so one result
    // is added and the count below is 2, not 3.
    EXPECT_EQ(ImportIntoUser(read, *imported, *other), tImportResult::Merged);
    tResultFileList merged;
    ASSERT_TRUE(merged.LoadUser(other->userID));
    EXPECT_EQ(merged.Count(), 2);

    const std::string file = DataAxs::GetResultFilePath(other->userID);
    const auto before = ReadAll(file);
    // Equal bytes alone would not show a rewrite with the same content; the write time does.
    const auto stamp = std::filesystem::last_write_time(file);
    EXPECT_EQ(ImportIntoUser(read, *imported, *other), tImportResult::NothingNew);
    EXPECT_EQ(ReadAll(file), before);
    EXPECT_EQ(std::filesystem::last_write_time(file), stamp);

    tImportArchive tampered = read;
    // One bit is flipped in the results while the record keeps the old checksum. A CRC-32 changes
    // with any single-bit change, so the import must notice it.
    tampered.results[10] ^= 0x01;
    EXPECT_EQ(ImportIntoUser(tampered, *imported, *other), tImportResult::Damaged);
    EXPECT_EQ(host.boxes.back().message, "Damaged");
}

TEST_F(ExportImportTest, HostileArchivesAreRefusedAndAFolderedOneImports)
{
    const std::string user = "<user><firstname>Eve</firstname><lastname>X</lastname></user>";
    const std::string data = ExpData(0, 0);
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> entries;
        bool ok;
    };
    // The expected answers treat an entry by its last path part: a plain folder is accepted, and
    // b/ExpData.cx6 counts as a second ExpData.cx6.
    const Case cases[] = {
        {"plain", {{"ExpUser.cx6", user}, {"ExpData.cx6", data}}, true},
        {"in a folder", {{"a/ExpUser.cx6", user}, {"a/ExpData.cx6", data}}, true},
        {"parent part", {{"ExpUser.cx6", user}, {"../ExpData.cx6", data}}, false},
        {"absolute", {{"ExpUser.cx6", user}, {"/tmp/ExpData.cx6", data}}, false},
        {"twice", {{"ExpUser.cx6", user}, {"ExpData.cx6", data}, {"b/ExpData.cx6", data}}, false},
        {"21-byte record", {{"ExpUser.cx6", user}, {"ExpData.cx6", data + "x"}}, false},
        {"huge results", {{"ExpUser.cx6", user}, {"ExpData.cx6", data}, {"ExpResult.cx6", std::string(5000, '\0')}},
         false},
        {"no record", {{"ExpUser.cx6", user}}, false},
    };
    // 5000 zero bytes pack down to a few dozen, so the size of the archive says little; the limit
    // of 4096 has to be held against the unpacked entry.
    tImportLimits limits;
    limits.resultsBytes = 4096;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.root + "hostile.cxz";
        MakeZip(path, c.entries);
        std::size_t filesBefore = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.root))
            ++filesBefore;
        tImportArchive read;
        EXPECT_EQ(ReadImportArchive(path, read, limits), c.ok);
        std::size_t filesAfter = 0;
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.root))
            ++filesAfter;
        EXPECT_EQ(filesAfter, filesBefore);   // nothing reaches the disk
        if (c.ok)
            EXPECT_NE(ImportedUser(read), nullptr);
    }
}

TEST_F(ExportImportTest, MailAttachesTheArchiveAndKeepsIt)
{
    anna->email = "anna@school.example";
    ShellCmd::RecordingRunner runner;
    ShellCmd::ScopedRunner scoped(runner);
    std::uint8_t parts = 0;
    EXPECT_EQ(DefaultExportName(*anna), "Anna Lee.cxz");
    ASSERT_TRUE(ExportUserToMail(*anna, false, DefaultExportName(*anna), parts));
    ASSERT_EQ(runner.commands.size(), 1u);
    const std::string archivePath = Paths::PrivateTempDir() + "Anna Lee.cxz";
    bool attached = false;
    // The archive may be passed with its folder or inside a longer option, so a substring is
    // enough; the address must be an argument of its own.
    for (const std::string& arg : runner.commands[0])
        attached = attached || arg.find("Anna Lee.cxz") != std::string::npos;
    EXPECT_TRUE(attached);
    EXPECT_NE(std::find(runner.commands[0].begin(), runner.commands[0].end(), "anna@school.example"),
              runner.commands[0].end());
    EXPECT_TRUE(std::filesystem::exists(archivePath));   // the mail program may read it later
    std::filesystem::remove(archivePath);

    runner.result = {true, 3};   // no mail program: the box comes when xdg-email ends
    runner.holdStarted = true;
    // The call reports success although the mail command fails later; the failure shows when
    // AnswerHeld delivers the held result. The boxes are counted after the call, so that just the
    // one from that answer is measured.
    EXPECT_TRUE(ExportUserToMail(*anna, false, "x.cxz", parts));
    const std::size_t before = host.boxes.size();
    runner.AnswerHeld();
    ASSERT_EQ(host.boxes.size(), before + 1);
    EXPECT_EQ(host.boxes.back().message, LangText(kTxtMailFailed));
    std::filesystem::remove(Paths::PrivateTempDir() + "x.cxz");
}

}  // namespace
