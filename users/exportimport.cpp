/*
 * Packs one user's profile and results into a zip archive and reads such an archive back to merge
 * its results into a user. On export, ExportUser has WriteExportFiles put the entries into a
 * temporary folder, then zips and removes them; ExportUserToMail builds on it. On import, the
 * order is ReadImportArchive, ImportedUser, ImportIntoUser, and nothing is written before the
 * last. The data record links both directions: its parts flag says whether results belong to the
 * archive, and its checksum must match them before they are merged.
 */
#include "users/exportimport.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <pugixml.hpp>
#include <zip.h>

#include "core/archivehelper.h"
#include "core/crc32.h"
#include "core/textconv.h"
#include "core/mailcomposer.h"
#include "core/dialoghelpers.h"
#include "core/results.h"
#include "core/streams.h"
#include "core/usercase.h"
#include "core/users.h"
#include "platform/format.h"
#include "platform/langtexts.h"
#include "platform/tempdir.h"

namespace ExpImp {

namespace {

constexpr const char* kUserEntry = "ExpUser.cx6";
constexpr const char* kResultEntry = "ExpResult.cx6";
constexpr const char* kDataEntry = "ExpData.cx6";

// Writes the lowest byte first whatever the machine's byte order, so 0x01020304 becomes 04 03 02
// 01. GetU32 is the inverse.
void PutU32(std::uint8_t* at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t GetU32(const std::uint8_t* at)
{
    // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more shifted by
    // 24 would run into the sign bit.
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

bool WriteBytes(const std::string& path, const void* data, std::size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Closing comes before the test because buffered bytes may only reach the disk here, and a
    // failure then shows in the stream state. A file that could not be opened also ends as false.
    out.close();
    return static_cast<bool>(out);
}

struct ZipCloser {
    // Discarding closes the archive without writing anything back, which suits an import that only
    // reads.
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// A name that could lead anywhere but into memory.
bool HostileName(const std::string& name, std::size_t rawLength)
{
    if (name.size() != rawLength || name.empty() || name.front() == '/' || name.front() == '\\')
        return true;
    // Walks the name part by part, with both slash kinds as separators. Only a whole part ".."
    // counts: "a/../b" is refused, "a..b" is not. For "a/" the last start equals the size, which
    // substr still accepts, and the empty part ends the loop.
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t end = name.find_first_of("/\\", start);
        const std::string part = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part == "..")
            return true;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return false;
}

// Cuts everything up to the last slash of either kind, so "backup/ExpUser.cx6" is matched as
// "ExpUser.cx6".
std::string BareName(const std::string& name)
{
    const auto slash = name.find_last_of("/\\");
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// Reads at most cap bytes; false when the entry holds more.
bool ReadCapped(zip_t* z, zip_uint64_t index, std::uint64_t cap, std::vector<std::uint8_t>& out)
{
    std::unique_ptr<zip_file_t, ZipFileCloser> file(zip_fopen_index(z, index, 0));
    if (!file)
        return false;
    out.clear();
    std::vector<std::uint8_t> buffer(64 * 1024);
    for (;;) {
        const zip_int64_t n = zip_fread(file.get(), buffer.data(), buffer.size());
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        // Tested before the append, so out never grows beyond cap. An entry of exactly cap bytes
        // passes: with cap 20, 0 + 20 is not above 20, and the next read returns 0 and ends the
        // loop with true.
        if (out.size() + static_cast<std::uint64_t>(n) > cap)
            return false;
        out.insert(out.end(), buffer.begin(), buffer.begin() + n);
    }
}

void RemoveSecrets(pugi::xml_node node)
{
    // The inner loop removes repeated elements of the same name too, since child() finds just the
    // first one.
    for (const char* secret : {"password", "cloudPassword"})
        while (pugi::xml_node child = node.child(secret))
            node.remove_child(child);
    // The recursion removes children of the visited node but not the node itself, so
    // next_sibling() stays valid here.
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling())
        RemoveSecrets(child);
}

}  // namespace

std::array<std::uint8_t, kExportDataSize> tExportData::Bytes() const
{
    // The braces zero the whole record, so bytes 2 to 11 and 16 to 19, which no field uses, are
    // written as 0.
    std::array<std::uint8_t, kExportDataSize> bytes{};
    bytes[0] = exporterIsTeacher;
    bytes[1] = parts;
    PutU32(&bytes[12], resultsCrc);
    return bytes;
}

bool tExportData::FromBytes(const std::vector<std::uint8_t>& bytes, tExportData& data)
{
    // The fixed offsets below rely on this exact size check. On false, data keeps its former
    // values.
    if (bytes.size() != static_cast<std::size_t>(kExportDataSize))
        return false;
    data.exporterIsTeacher = bytes[0];
    data.parts = bytes[1];
    data.resultsCrc = GetU32(&bytes[12]);
    return true;
}

std::string ProfileText(tUserInfo& user)
{
    // The profile is written to memory first and then edited as an XML tree, so the elements to be
    // removed are found by name at any depth and the user object itself is not changed.
    tMemoryStream stream;
    (void)user.WriteXml(kSectionsAll, false, false, stream, false);
    const std::vector<std::uint8_t>& bytes = stream.Bytes();
    pugi::xml_document doc;
    if (!doc.load_buffer(bytes.data(), bytes.size()))
        return std::string(bytes.begin(), bytes.end());
    // The hash and the cloud password stay on this computer.
    RemoveSecrets(doc);
    std::ostringstream text;
    doc.save(text, "  ");
    return text.str();
}

bool WriteExportFiles(tUserInfo& user, bool exporterIsTeacher, const std::string& folder, std::uint8_t& parts)
{
    tExportData data;
    const std::string profile = ProfileText(user);
    // The folder and the entry name are simply joined, so folder has to end with a separator.
    if (!WriteBytes(folder + kUserEntry, profile.data(), profile.size()))
        return false;
    const std::string results = DataAxs::GetResultFilePath(user.userID);
    std::error_code ignored;
    if (!results.empty() && std::filesystem::exists(results)) {
        std::uint32_t crc = 0;
        // The checksum is taken first, and a file that cannot be summed is not copied. On failure
        // the entry is removed, so that no partial copy stays in the folder.
        if (!Progress::FileCRC32(results, crc) ||
            !std::filesystem::copy_file(results, folder + kResultEntry,
                                        std::filesystem::copy_options::overwrite_existing, ignored)) {
            std::filesystem::remove(folder + kResultEntry, ignored);
            DialogHelpers::ShowInfoMessage(LangText(kTxtResultsNotCopied), "");
            return false;
        }
        data.resultsCrc = crc;
    } else {
        // Clears the results bit: parts starts as 4 and becomes 0. ExportUser then leaves the
        // results entry out, and ImportIntoUser answers NothingNew for such an archive.
        data.parts &= static_cast<std::uint8_t>(~kPartResults);
    }
    data.exporterIsTeacher = exporterIsTeacher ? 1 : 0;
    // The record is written last because its parts and checksum are known only after the results
    // step.
    const auto bytes = data.Bytes();
    if (!WriteBytes(folder + kDataEntry, bytes.data(), bytes.size())) {
        DialogHelpers::ShowInfoMessage("Extra data could not be saved", "");
        return false;
    }
    // Set only on success; after a failure the caller's parts is unchanged.
    parts = data.parts;
    return true;
}

bool ExportUser(tUserInfo& user, bool exporterIsTeacher, const std::string& archivePath, std::uint8_t& parts)
{
    const std::string folder = Paths::PrivateTempDir();
    if (folder.empty())
        return false;
    // Entries left by an interrupted export go first. Errors are ignored because usually there is
    // nothing to remove.
    std::error_code ignored;
    for (const char* entry : {kUserEntry, kResultEntry, kDataEntry})
        std::filesystem::remove(folder + entry, ignored);
    bool ok = WriteExportFiles(user, exporterIsTeacher, folder, parts);
    if (ok) {
        // An archive already there stays until the new one is complete: the
        // archive is written to a temporary file beside it and renamed.
        std::vector<std::string> files = {folder + kUserEntry, folder + kDataEntry};
        // Uses the parts that WriteExportFiles has just set, so the file list and the record
        // inside the archive agree.
        if (parts & kPartResults)
            files.push_back(folder + kResultEntry);
        ok = ArchiveHelper::ZipFilesToArchive(archivePath, files);
        if (!ok)
            DialogHelpers::ShowInfoMessage(LangText(kTxtNotZipped), "");
    }
    // Runs after success and failure alike, so the unpacked profile and results do not stay in the
    // folder.
    for (const char* entry : {kUserEntry, kResultEntry, kDataEntry})
        std::filesystem::remove(folder + entry, ignored);
    return ok;
}

bool ExportUserToMail(tUserInfo& user, bool exporterIsTeacher, const std::string& archiveName, std::uint8_t& parts)
{
    const std::string folder = Paths::PrivateTempDir();
    if (folder.empty() || !ExportUser(user, exporterIsTeacher, folder + archiveName, parts))
        return false;
    // The archive stays for the mail program, which may take it long after this returns.
    MailComposer::ComposeMailMessage("Cantorix", "", folder + archiveName, "", user.email, [](int status) {
        if (status != 0)
            DialogHelpers::ShowInfoMessage(LangText(kTxtMailFailed), "");
    });
    return true;
}

std::string DefaultExportName(const tUserInfo& user)
{
    // The full name always holds the blank between its parts: a user with
    // one name only would get "name .cxz".
    std::string name = OSCommon::TrimBlanks(user.GetFullName());
    if (name.empty())
        name = user.username;
    if (name.empty())
        name = "Export";
    // A bare name: the archive lands in the chosen folder.
    std::replace(name.begin(), name.end(), '/', '_');
    return name + ".cxz";
}

bool ReadImportArchive(const std::string& path, tImportArchive& archive, const tImportLimits& limits)
{
    // Clears what an earlier read left, so hasResults and results cannot come from another
    // archive.
    archive = {};
    int error = 0;
    std::unique_ptr<zip_t, ZipCloser> z(zip_open(path.c_str(), ZIP_RDONLY, &error));
    if (!z)
        return false;
    const zip_int64_t count = zip_get_num_entries(z.get(), 0);
    std::map<std::string, zip_uint64_t> found;
    // The first pass looks only at the directory. One bad name refuses the whole archive, even if
    // it belongs to an entry that would not be read; other unknown entries are skipped.
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            return false;
        const char* raw = zip_get_name(z.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        const std::string name = raw ? raw : "";
        if (HostileName(name, name.size()))
            return false;
        const std::string bare = BareName(name);
        if (bare != kUserEntry && bare != kResultEntry && bare != kDataEntry)
            continue;
        // The key is the bare name, so "a/ExpUser.cx6" and "ExpUser.cx6" count as the same entry
        // and the archive is refused.
        if (!found.emplace(bare, static_cast<zip_uint64_t>(i)).second)
            return false;   // one of the three twice
        const std::uint64_t cap = bare == kDataEntry   ? kExportDataSize
                                  : bare == kUserEntry ? limits.profileBytes
                                                       : limits.resultsBytes;
        // The directory may not state a size, or may state a wrong one. This is an early refusal;
        // ReadCapped enforces the same cap on the bytes actually read.
        if ((st.valid & ZIP_STAT_SIZE) && st.size > cap)
            return false;
        if (bare == kDataEntry && (st.valid & ZIP_STAT_SIZE) && st.size != kExportDataSize)
            return false;
    }
    if (!found.count(kDataEntry) || !found.count(kUserEntry))
        return false;
    std::vector<std::uint8_t> data, profile;
    if (!ReadCapped(z.get(), found[kDataEntry], kExportDataSize, data) || !tExportData::FromBytes(data, archive.data))
        return false;
    if (!ReadCapped(z.get(), found[kUserEntry], limits.profileBytes, profile))
        return false;
    archive.profile.assign(profile.begin(), profile.end());
    // The results entry is optional. hasResults separates a missing entry from an empty one, which
    // the vector alone could not.
    if (found.count(kResultEntry)) {
        if (!ReadCapped(z.get(), found[kResultEntry], limits.resultsBytes, archive.results))
            return false;
        archive.hasResults = true;
    }
    return true;
}

std::unique_ptr<tUserInfo> ImportedUser(const tImportArchive& archive)
{
    auto user = std::make_unique<tUserInfo>(-1);
    tMemoryStream stream(std::vector<std::uint8_t>(archive.profile.begin(), archive.profile.end()));
    if (!user->ReadXml(false, stream, true))
        return nullptr;
    // Credentials never come over with an archive.
    user->password.clear();
    user->SetCloudPassword("");
    // Set again after reading, so the returned object carries -1 whatever ReadXml did to the
    // field.
    user->userID = -1;
    return user;
}

tImportResult ImportIntoUser(const tImportArchive& archive, const tUserInfo& imported, tUserInfo& target)
{
    if (!target.DetailsLoaded)
        (void)target.LoadDetails();
    // Compared in lower case, so "Ann Lee" and "ann lee" raise no question. The question comes
    // before the results are looked at, so Declined leaves the target's results file untouched.
    if (UserCase::Lower(imported.GetFullName()) != UserCase::Lower(target.GetFullName())) {
        const std::string question = SafeFormat(LangText(kTxtNamesDiffer), {"\"" + imported.GetFullName() + "\"",
                                                                            "\"" + target.GetFullName() + "\""});
        if (DialogHelpers::ShowAppMessageBox(question, "", DialogHelpers::mbYesNo) != DialogHelpers::idYes)
            return tImportResult::Declined;
    }
    // Both are needed: the flag in the record and the entry itself.
    if (!(archive.data.parts & kPartResults) || !archive.hasResults)
        return tImportResult::NothingNew;
    // The record holds the complement of the standard CRC-32.
    const std::uint32_t crc = ~Progress::CRC32Buffer(archive.results.data(), archive.results.size());
    if (crc != archive.data.resultsCrc) {
        DialogHelpers::ShowInfoMessage(LangText(kTxtResultsDamaged), "");
        return tImportResult::Damaged;
    }
    tResultImportList incoming;
    ParseResultEntries(archive.results, -10, true, incoming);
    // The target's own results are loaded and the incoming ones merged into them; saving the
    // incoming list alone would lose what the target already has.
    tResultFileList results;
    (void)results.LoadUser(target.userID);
    if (!incoming.MergeInto(results))
        return tImportResult::NothingNew;
    if (!results.SaveWithBackup(true))
        return tImportResult::Failed;
    // The summary was built from the old file; marking it as not loaded makes it be read again.
    target.ResultSummary.Loaded = false;
    return tImportResult::Merged;
}

}  // namespace ExpImp
