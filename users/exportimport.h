#pragma once

// Export and import of one user's data (ExpImp): a ".cxz" archive with the
// profile "ExpUser.cx6" (its text form, without local password hash and
// cloud password), the results file "ExpResult.cx6" when there is one, and
// the 20-byte record "ExpData.cx6". The import reads only those three
// entries, into memory, after checking the archive's directory, and merges
// only results. Main thread.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class tUserInfo;

namespace ExpImp {

inline constexpr int kExportDataSize = 20;
inline constexpr std::uint8_t kPartResults = 4;
inline constexpr int kTxtFileProblem = 4033;
inline constexpr int kTxtResultsDamaged = 4035;
inline constexpr int kTxtResultsNotCopied = 4036;
inline constexpr int kTxtNotZipped = 4039;
inline constexpr int kTxtNamesDiffer = 4020;   // "%s", "%s": imported, target

struct tExportData {
    std::uint8_t exporterIsTeacher = 0;
    std::uint8_t parts = kPartResults;
    std::uint32_t resultsCrc = 0;   // the complement of the standard CRC-32, as FileCRC32 gives it
    std::array<std::uint8_t, kExportDataSize> Bytes() const;
    static bool FromBytes(const std::vector<std::uint8_t>& bytes, tExportData& data);
};

// The profile as the archive carries it.
std::string ProfileText(tUserInfo& user);

// Writes the entries into folder; parts := the parts written. A failure is
// reported (4036) and gives false.
bool WriteExportFiles(tUserInfo& user, bool exporterIsTeacher, const std::string& folder, std::uint8_t& parts);
// The archive at archivePath from the entries (in the program's temporary
// folder); the entries are removed afterwards.
bool ExportUser(tUserInfo& user, bool exporterIsTeacher, const std::string& archivePath, std::uint8_t& parts);

// The archive in the program's private temporary folder, attached to a new
// mail to the user's address. The archive stays until the program exits:
// the mail program may read it after the message was handed over. True once
// the archive is written and the mail program started; a failing one is
// named in a box when it ends.
inline constexpr int kTxtMailFailed = 4038;
bool ExportUserToMail(tUserInfo& user, bool exporterIsTeacher, const std::string& archiveName, std::uint8_t& parts);
// The default archive name: the full name, else the user name, else "Export", with ".cxz".
std::string DefaultExportName(const tUserInfo& user);

// Caps of the entries; every read stops at its cap whatever the directory claims.
struct tImportLimits {
    std::uint64_t profileBytes = 4u << 20;
    std::uint64_t resultsBytes = 256u << 20;
};

struct tImportArchive {
    tExportData data;
    std::string profile;
    bool hasResults = false;
    std::vector<std::uint8_t> results;
};
// False (nothing read) for an archive that cannot be read, a name with a ".."
// part, a leading "/" or a NUL, one of the three names twice, an "ExpData.cx6"
// not of 20 bytes, or an entry above its cap.
bool ReadImportArchive(const std::string& path, tImportArchive& archive, const tImportLimits& limits = {});

// The profile of the archive (either form), without any credentials.
std::unique_ptr<tUserInfo> ImportedUser(const tImportArchive& archive);

enum class tImportResult { Merged, NothingNew, Declined, Damaged, Failed };
// Merges the archive's results into target (its results file rewritten with
// a backup only when something is added). A results entry whose CRC differs
// from the record is refused with 4035; differing names ask first (4020).
tImportResult ImportIntoUser(const tImportArchive& archive, const tUserInfo& imported, tUserInfo& target);

}  // namespace ExpImp
