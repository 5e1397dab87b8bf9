/*
 * Gives callers numbered file handles and negative Mac-style error codes on top of Linux
 * descriptors and the Files helpers. The open and create functions register a descriptor as a
 * handle and leave their outcome in LastFileError, LastMacFileError and LastFileErrno, which the
 * next such call overwrites. Reading, writing and seeking look the descriptor up again, and
 * FileCloseFork ends both. The remaining functions take paths: they copy, list, delete and measure
 * files, create folders and set permissions, with stricter handling of links below the shared
 * root.
 */
#include "core/osfiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <functional>
#include <set>
#include <string_view>

#include "platform/files.h"
#include "platform/format.h"
#include "platform/langtexts.h"
#include "core/dialoghelpers.h"

namespace OSCommon {
namespace {

// One row of the error table. The view points at a string literal, so it stays valid for the whole
// run.
struct ErrorText {
    std::int16_t code;
    std::string_view text;
};

// The file-system and file-sharing errors of the original platform.
constexpr ErrorText kErrorTexts[] = {
    {-33, "File directory full"},
    {-34, "Disk or volume full"},
    {-35, "Volume not found"},
    {-36, "I/O error"},
    {-37, "Bad filename or volume name"},
    {-38, "File not open"},
    {-39, "Logical end-of-file reached"},
    {-40, "Attempt to position mark before the start of the file"},
    {-41, "Memory full (open) or file won't fit (load)"},
    {-42, "Too many files open"},
    {-43, "File or directory not found; incomplete pathname"},
    {-44, "Volume is locked through hardware"},
    {-45, "File is locked"},
    {-46, "Volume is locked through software"},
    {-47, "File is busy"},
    {-48, "Destination file already exists"},
    {-49, "File already open for writing"},
    {-50, "Invalid value passed in a parameter. Your application passed an invalid parameter for dialog options"},
    {-51, "Invalid reference number"},
    {-52, "Error during GetFPos, PBGetFPosSync or PBGetFPosAsync"},
    {-53, "Volume is offline"},
    {-54, "Attempt to open locked file for writing or Permissions error"},
    {-55, "Volume already online"},
    {-56, "No such drive"},
    {-57, "Not a Macintosh disk"},
    {-58, "Volume belongs to an external file system"},
    {-59, "Problem during rename"},
    {-60, "Bad master directory block"},
    {-61, "Read/write permission doesn't allow writing"},
    {-64, "Drive not installed"},
    {-120, "Directory not found or incomplete pathname"},
    {-121, "Too many working directories open"},
    {-122, "Attempt to move"},
    {-123, "Not an HFS volume"},
    {-124, "Server volume has been disconnected"},
    {-127, "non-hardware internal file system error"},
    {-431, "Foreign file system does not exist"},
    {-432, "File system is busy, cannot be removed"},
    {-433, "Name length not 1 <= length <= 31"},
    {-434, "FSD size incompatible with current FSM vers"},
    {-435, "FSID already exists"},
    {-436, "FSM version incompatible with FSD"},
    {-437, "no alternate stack for HFS CI"},
    {-438, "unknown message passed to FSM"},
    {-503, "disk driver's hardware was disconnected"},
    {-1300, "File ID not found"},
    {-1301, "File ID already exists"},
    {-1302, "Specified file is a directory"},
    {-1303, "Files on different volumes"},
    {-1304, "Catalog has changed and catalog position record may be invalid"},
    {-1306, "Can't exchange a file with itself"},
    {-1307, "File ID is dangling or doesn't match with the file number"},
    {-1308, "_Mount allows only remounts and doesn't get one"},
    {-1309, "File's EOF, offset, mark or size is too big"},
    {-1310, "File or volume is too big for system"},
    {-1311, "Can't eject because volume is in use by VM"},
    {-1327, "FCBRecPtr is not valid"},
    {-1400, "Selector is not recognized by this file system"},
    {-1401, "An FSRef parameter was invalid"},
    {-1402, "A supplied fork name was invalid (i.e., was syntactically illegal for the given volume)"},
    {-1403, "A non-optional buffer pointer was NULL , or its size was invalid for the type of data it was expected to contain"},
    {-1404, "A file reference number does not correspond to a fork opened with the FSOpenFork, PBOpenForkSync , or PBOpenForkAsync functions"},
    {-1405, "A FSCatalogInfoBitmap or FSVolumeInfoBitmap has one or more reserved or undefined bits set"},
    {-1406, "A FSCatalogInfo pointer is NULL , but is not optional"},
    {-1407, "A parameter was expected to identify a folder, but it identified some other kind of object (e.g., a file) instead"},
    {-1409, "An attempt to specify a fork of a given file or directory, but that particular fork does not exist"},
    {-1410, "A file or fork name was too long. This means that the given name could never exist; this is different from a “file not found” or errFSForkNotFound error"},
    {-1411, "A required file or fork name parameter was a NULL pointer, or the length of a filename was zero"},
    {-1412, "Reserved or invalid bits in a positionMode field were set"},
    {-1413, "Reserved or invalid bits were set in an FSAllocationFlags parameter"},
    {-1417, "There are no more items to return when enumerating a directory or searching a volume"},
    {-1418, "The maximumObjects parameter to FSGetCatalogInfoBulk or FSCatalogSearch was zero"},
    {-1419, "The search criteria to FSCatalogSearch are invalid or inconsistent"},
    {-1420, "The two FSRef structures passed to FSCompareFSRefs are for different files or directories"},
    {-1421, "An attempt to create a fork, but that fork already exists"},
    {-1422, "The flags passed to FSOpenIterator are invalid"},
    {-1423, "The value of an FSIterator parameter does not correspond to any currently open iterator"},
    {-1424, "The iterator flags or container of an FSIterator are not supported by that call"},
    {-1425, "The user's quota of disk blocks has been exhausted"},
    {-5000, "User does not have the correct access to the file or Directory cannot be shared"},
    {-5001, "Further information required to complete AFPLogin call"},
    {-5002, "User authentication method is unknown"},
    {-5003, "Workstation is using an AFP version that the server doesn't recognize"},
    {-5004, "Bitmap contained bits undefined for call"},
    {-5005, "Move destination is offspring of source or root was specified"},
    {-5006, "Requested user permission not possible"},
    {-5007, "Cannot delete non-empty directory"},
    {-5008, "Insufficient free space on volume for operation"},
    {-5009, "Read beyond logical end-of-file"},
    {-5010, "Cannot delete an open file"},
    {-5011, "Cannot create directory on specified volume"},
    {-5012, "Unknown user name/ user ID or missing comment / APPL entry"},
    {-5013, "Some or all of requested range is locked by another user"},
    {-5014, "Unexpected error encountered during execution"},
    {-5015, "No more ranges can be locked"},
    {-5016, "Server is not responding"},
    {-5017, "Specified destination file or directory already exists"},
    {-5018, "Specified file or directory does not exist"},
    {-5019, "A specified parameter was out of allowable range"},
    {-5020, "Specified range was not locked"},
    {-5021, "Part of range is already locked"},
    {-5022, "Session closed"},
    {-5023, "User authentication failed (usually, password is not correct)"},
    {-5024, "Unsupported AFP call was made"},
    {-5025, "A directory exists with that name or Directory not found or Folder locking not supported by volume or Object was a file, not a directory"},
    {-5026, "Maximum open file count reached"},
    {-5027, "Server is shutting down"},
    {-5028, "AFPRename cannot rename volume"},
    {-5029, "Unknown directory specified"},
    {-5030, "Icon size specified is different from existing icon size"},
    {-5031, "Volume is read-only"},
    {-5032, "Object is M/R/D/W inhibited."},
    {-5033, "The directory contains a share point"},
    {-5034, "File ID not found"},
    {-5035, "File ID already exists"},
    {-5037, "Catalog has changed and search cannot be resumed"},
    {-5038, "Source and destination files are the same"},
    {-5039, "File ID not found"},
    {-5040, "Someone tried to change their password to the same password on a mandatory password change"},
    {-5041, "The password being set is too short: there is a minimum length that must be met or exceeded"},
    {-5042, "Password has expired on server"},
    {-5043, "The directory is inside a shared directory"},
    {-5044, "The folder being shared is inside the trash folder OR the shared folder is being moved into the trash folder"},
    {-5045, "The password needs to be changed"},
    {-5046, "Password does not conform to server’s password policy"},
    {-5047, "User has been authenticated but is already logged in from another machine (and that's not allowed on this server)"},
    {-5060, "Not a fixed directory ID volume"},
    {-5061, "Maximum number of volumes has been mounted"},
    {-5062, "Volume already mounted"},
    {-5063, "Attempt to log on to a server running on the same machine"},
};

// Reduces a Mac code to the few values of LastFileError. A code without a case of its own, such as
// -54, also becomes kFileNotFound, so a caller that needs the real reason has to read
// LastMacFileError or LastFileErrno.
std::int32_t LastFileErrorFor(std::int16_t macError)
{
    switch (macError) {
    case 0: return kFileOpened;
    case kErrFileBusy: return kFileBusy;
    case kErrFileNotFound: return kFileNotFound;
    case kErrEndOfFile: return kFileEndOfFile;
    default: return kFileNotFound;
    }
}

// The access and the sharing that a Delphi-style mode number stands for, as Files::Open wants
// them.
struct ForkMode {
    Files::Access access;
    Files::Deny deny;
};

// Which modes share and which deny, as the data files have always been
// opened: only 0x0022 keeps other writers out; every mode not listed,
// 0x0000, 0x0002 and the deny-all combinations included, opens shared.
ForkMode ForkModeFor(int mode)
{
    // The sums are compared whole, so one extra bit in mode sends it to the default. The second
    // case is the only one that asks for read access alone.
    switch (mode) {
    case fmOpenReadWrite + fmShareDenyWrite: return {Files::Access::ReadWriteIfAllowed, Files::Deny::Write};
    case fmOpenRead + fmShareDenyNone: return {Files::Access::Read, Files::Deny::None};
    default: return {Files::Access::ReadWrite, Files::Deny::None};
    }
}

// Registers an open descriptor; -1 (descriptor closed) when no number is free.
std::int32_t HandleFor(int fd, int& error)
{
    // From here on the handle table holds the descriptor, until FileCloseFork takes it out again.
    const std::int32_t handle = Files::AddHandle(fd);
    if (handle < 0) {
        close(fd);
        // MacErrorFromErrno turns this into -42, so the user reads "Too many files open".
        error = EMFILE;
    }
    return handle;
}

// Looks for the characters that start a pattern in fnmatch. GetFileSize searches the folder only
// when the name has one of them.
bool HasWildcard(std::string_view name)
{
    return name.find_first_of("*?[") != std::string_view::npos;
}

// Entries of the folder part of pattern whose names match its name part;
// accept decides on each entry from its stat data.
std::vector<std::string> MatchingEntries(const std::string& pattern,
                                         const std::function<bool(const std::string&, const struct stat&)>& accept)
{
    std::vector<std::string> names;
    const auto slash = pattern.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : pattern.substr(0, slash + 1);
    std::string namePattern = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
    // fnmatch would insist on a dot for "*.*" and skip a name such as "README".
    if (namePattern == "*.*")
        namePattern = "*";   // "all files", as on the original platform
    // An empty folder part means the current directory. A folder that cannot be opened gives the
    // same empty list as one without matches.
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return names;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        // With no flags the match is case-sensitive and "*" also matches names with a leading dot,
        // so hiding those is up to accept.
        if (fnmatch(namePattern.c_str(), name.c_str(), 0) != 0)
            continue;
        struct stat info{};
        // stat looks through a link, so a link to a file is judged as that file. lstat catches
        // links whose target is gone; when both fail, the entry has most likely vanished since
        // readdir, and it is skipped.
        if (stat((folder + name).c_str(), &info) != 0 && lstat((folder + name).c_str(), &info) != 0)
            continue;
        if (accept(name, info))
            names.push_back(name);
    }
    closedir(dir);
    // The names come in the order readdir gave them, which is not sorted.
    return names;
}

// Days from 1970-01-01 of a proleptic Gregorian date.
long DaysFromCivil(long year, unsigned month, unsigned day)
{
    // Years are counted from March, so January and February belong to the year before and a leap
    // day falls at the very end of a year.
    year -= month <= 2;
    // Subtracting 399 first makes the division round down for negative years, which keeps the year
    // within the era at 0 to 399.
    const long era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(year - era * 400);
    // Day of the March-based year: 1 March gives 0 and 1 January gives 306.
    const unsigned doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days, and 719468 moves the zero point to 1970. For 1970-01-01
    // the year is 1969, era 4, year of era 369 and day 306, so doe is 135080; 584388 + 135080 -
    // 719468 = 0.
    return era * 146097 + static_cast<long>(doe) - 719468;
}

// The number of 1970-01-01 in a day count whose day 0 is 1899-12-30. GetFileDateTime adds it to
// the result of DaysFromCivil.
constexpr long kDaysFrom1899To1970 = 25569;

bool IsNetworkFileSystem(long type)
{
    // Magic numbers of statfs for the network file systems Linux mounts.
    constexpr long kNetwork[] = {
        0x6969,              // NFS
        0x517B,              // SMB
        0xFF534D42,          // CIFS
        0xFE534D42,          // SMB2
        0x564C,              // NCP
        0x5346414F,          // AFS
        0x73757245,          // Coda
        0x01021997,          // 9P
        0x00C36400,          // Ceph
        0x47504653,          // GPFS
        0x013111A8,          // IBRIX
        0x6B414653,          // kAFS
        0x0BD00BD0,          // Lustre
    };
    // A type that is not in the list counts as local.
    return std::find(std::begin(kNetwork), std::end(kNetwork), type) != std::end(kNetwork);
}

// 1 + the number of '/' after the first character.
int PathLevels(const std::string& path)
{
    // Needed because begin() + 1 would step past the end of an empty string. "/Volumes" has 1
    // level, "/Volumes/Server" has 2.
    if (path.empty())
        return 0;
    return 1 + static_cast<int>(std::count(path.begin() + 1, path.end(), '/'));
}

}  // namespace

std::int16_t MacErrorFromErrno(int error)
{
    // The codes of Files share this switch with the errno values, so they have to differ from
    // every errno listed here; an equal value would be a duplicate case label. An unlisted error
    // becomes -36, which keeps it from looking like the 0 of success.
    switch (error) {
    case 0: return 0;
    case ENOENT:
    case ENOTDIR: return kErrFileNotFound;
    case Files::kBusy: return kErrFileBusy;
    case EEXIST: return kErrFileExists;
    case EACCES:
    case EPERM: return -54;          // permissions error
    case EROFS: return -46;          // volume locked through software
    case EISDIR: return -1302;       // a directory
    case Files::kRefusedLink:
    case Files::kRefusedKind:
    case Files::kRefusedOutside: return -54;   // not ours to open: a permissions error
    case ENAMETOOLONG: return -37;   // bad file name
    case EMFILE:
    case ENFILE: return -42;         // too many files open
    case ENOSPC: return -34;         // disk full
    case EDQUOT: return -1425;       // quota exhausted
    default: return -36;             // I/O error
    }
}

std::string RefusedFileText(const std::string& path)
{
    const std::string& format = LangText(kTxtFileRefused);
    // Without a text in the current language the built-in English sentence is used, so the message
    // names the path in either case.
    if (format.empty())
        return "Cantorix did not open " + path + ": it is a link or not a plain file.";
    return SafeFormat(format, {path});
}

void ReportRefusedFile(const std::string& path)
{
    static std::set<std::string> reported;   // main thread
    // insert reports false for a path already in the set. Each path therefore brings up one box
    // per run, even when a caller keeps retrying the file.
    if (!reported.insert(path).second)
        return;
    DialogHelpers::ShowInfoMessage(RefusedFileText(path), "");
}

std::string MacOSErrorText(std::int16_t code)
{
    // A plain search from the top; a code without a row, 0 included, is shown by its number.
    for (const auto& e : kErrorTexts) {
        if (e.code == code)
            return std::string(e.text);
    }
    return "Unknown error (" + std::to_string(code) + ")";
}

std::int32_t FileOpenFork(const std::string& path, int mode)
{
    // All bits of fmCreate have to be set; a mode that shares only some of them remains an
    // ordinary open.
    const bool create = (mode & fmCreate) == fmCreate;
    // Sharing bits given along with fmCreate are dropped here: plain fmOpenReadWrite falls to the
    // default of ForkModeFor, which denies nothing to others.
    if (create)
        mode = fmOpenReadWrite;
    const ForkMode fork = ForkModeFor(mode);
    // Created in the same step as the open, so an existing file is never emptied.
    const Files::OpenResult opened =
        Files::Open(path, fork.access, fork.deny, create ? Files::Create::IfMissing : Files::Create::No);
    int error = opened.error;
    std::int32_t handle = -1;
    // HandleFor may replace error with EMFILE, so the codes below are worked out only after it.
    if (opened.fd >= 0)
        handle = HandleFor(opened.fd, error);
    const std::int16_t macError = MacErrorFromErrno(handle > 0 ? 0 : error);
    LastFileError = LastFileErrorFor(macError);
    LastMacFileError = macError;
    LastFileErrno = handle > 0 ? 0 : error;
    // Refusals are tested first because they map to -54 and would otherwise also reach the general
    // box, on each attempt. A busy or missing file shows no box; the caller learns of it from the
    // -1 and the LastFile values.
    if (Files::IsRefusal(LastFileErrno))
        ReportRefusedFile(path);
    else if (macError != 0 && macError != kErrFileBusy && macError != kErrFileNotFound && macError != kErrEndOfFile)
        DialogHelpers::ShowInfoMessage("FSOpenFork error on file: " + path, MacOSErrorText(macError));
    return handle;
}

std::int32_t FileCreateFork(const std::string& path)
{
    // The lock comes before the truncation: a file that another copy holds
    // is reported busy instead of being emptied under it.
    const Files::OpenResult opened =
        Files::Open(path, Files::Access::ReadWriteIfAllowed, Files::Deny::Write, Files::Create::Truncate);
    int error = opened.error;
    std::int32_t handle = -1;
    // fchmod is not subject to the umask, which may have taken rights from a newly created file.
    // Where it succeeds, all users can read and write the file.
    if (opened.fd >= 0) {
        (void)fchmod(opened.fd, 0666);   // not the owner of an existing file: its mode stays
        handle = HandleFor(opened.fd, error);
    }
    LastFileError = handle > 0 ? kFileOpened : (error == Files::kBusy ? kFileBusy : kFileNotFound);
    // Apart from refusals, this function shows no message, unlike FileOpenFork, so the caller has
    // to look at these values when the handle is -1.
    LastMacFileError = MacErrorFromErrno(handle > 0 ? 0 : error);
    LastFileErrno = handle > 0 ? 0 : error;
    if (Files::IsRefusal(LastFileErrno))
        ReportRefusedFile(path);
    return handle;
}

// Succeeds only for the opener that really created the file. Files::Open also returns an existing
// file under IfMissing, so opened.created decides, and such a descriptor is closed again
// untouched.
std::int32_t FileCreateNewFork(const std::string& path)
{
    const Files::OpenResult opened =
        Files::Open(path, Files::Access::ReadWriteIfAllowed, Files::Deny::Write, Files::Create::IfMissing);
    int error = opened.error;
    std::int32_t handle = -1;
    if (opened.fd >= 0 && !opened.created) {
        // Another copy made it first: its contents are not ours to touch.
        close(opened.fd);
        error = EEXIST;
    } else if (opened.fd < 0 && error == Files::kBusy) {
        // A busy file must exist, so both ways of coming second give the caller the same answer.
        error = EEXIST;   // there, and held by another opener
    } else if (opened.fd >= 0) {
        handle = HandleFor(opened.fd, error);
    }
    LastMacFileError = MacErrorFromErrno(handle > 0 ? 0 : error);
    // LastFileErrorFor has no case for an existing file and yields kFileNotFound;
    // LastMacFileError, set to kErrFileExists, is what tells the two apart.
    LastFileError = LastFileErrorFor(LastMacFileError);
    LastFileErrno = handle > 0 ? 0 : error;
    if (Files::IsRefusal(LastFileErrno))
        ReportRefusedFile(path);
    return handle;
}

std::int32_t FileReadFork(std::int32_t handle, void* buffer, std::int32_t count)
{
    const int fd = Files::HandleFd(handle);
    // A bad handle, a count of 0 or less and a null buffer all give 0, just like an empty read.
    // The overload with macError reports the bad handle separately.
    if (fd < 0 || count <= 0 || !buffer)
        return 0;
    return static_cast<std::int32_t>(Files::ReadFully(fd, buffer, count));
}

std::int32_t FileReadFork(std::int32_t handle, void* buffer, std::int32_t count, std::int16_t& macError)
{
    macError = 0;
    const int fd = Files::HandleFd(handle);
    if (fd < 0) {
        macError = -51;   // invalid reference number
        return 0;
    }
    if (count <= 0 || !buffer)
        return 0;
    auto* bytes = static_cast<char*>(buffer);
    std::int32_t done = 0;
    // read may deliver less than asked, so the loop goes on until count is reached, the file ends
    // or an error comes. A signal that interrupts the call (EINTR) is no error and the read is
    // repeated.
    while (done < count) {
        const ssize_t n = read(fd, bytes + done, static_cast<std::size_t>(count - done));
        if (n < 0 && errno == EINTR)
            continue;
        // Bytes read before the error are still counted in the result. A short result with
        // macError 0 therefore means the end of the file, one with another value a failed read.
        if (n < 0)
            macError = MacErrorFromErrno(errno);
        if (n <= 0)
            break;
        done += static_cast<std::int32_t>(n);
    }
    return done;
}

std::int32_t FileWriteFork(std::int32_t handle, const void* buffer, std::int32_t count)
{
    const int fd = Files::HandleFd(handle);
    if (fd < 0 || count <= 0 || !buffer)
        return 0;
    // The result is the number of bytes written, so a caller notices a short write by comparing it
    // with count, as CopyFileFork does.
    return static_cast<std::int32_t>(Files::WriteFully(fd, buffer, count));
}

std::int32_t FileSeekFork(std::int32_t handle, std::int32_t offset, int origin)
{
    const int fd = Files::HandleFd(handle);
    if (fd < 0 || origin < 0 || origin > 2)
        return -1;
    // Origin 0 counts from the start, 1 from the current position and 2 from the end; any other
    // value was turned away above.
    const int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : SEEK_END;
    // Success is reported as 0, not as the new position that lseek returns.
    return lseek(fd, static_cast<off_t>(offset), whence) < 0 ? -1 : 0;
}

void FileCloseFork(std::int32_t handle)
{
    // The number leaves the table before the descriptor is closed. Otherwise it could lead to a
    // different file once the system gives the same descriptor out again.
    const int fd = Files::RemoveHandle(handle);
    if (fd >= 0)
        close(fd);
}

bool CreateEmptyFile(const std::string& path)
{
    // A file that already exists loses its contents, because FileCreateFork opens with Truncate.
    // The handle goes to FileCloseFork unchecked, so that function has to accept the -1 of a
    // failed create.
    const std::int32_t handle = FileCreateFork(path);
    FileCloseFork(handle);
    return handle > 0;
}

bool CopyFileFork(const std::string& source, const std::string& target, bool failIfExists)
{
    if (failIfExists && Files::Exists(target))
        return false;
    if (!Files::Exists(source))
        return false;
    const std::int32_t size = GetFileSize(source);
    const std::int32_t in = FileOpenFork(source, fmOpenRead + fmShareDenyNone);
    if (in <= 0)
        return false;
    // GetFileSize answers -1 on failure, which would become an enormous length in the cast without
    // the max.
    std::vector<char> bytes(static_cast<std::size_t>(std::max(size, 0)));
    const std::int32_t got = FileReadFork(in, bytes.data(), size);
    FileCloseFork(in);
    // Opened only after the source was read and closed, so a source that cannot be opened leaves
    // the target as it was. fmCreate does not empty an existing file, which is why the length is
    // cut after writing.
    const std::int32_t out = FileOpenFork(target, fmCreate);
    if (out <= 0)
        return false;
    const std::int32_t written = FileWriteFork(out, bytes.data(), got);
    // Cut an older, longer target so none of its bytes remain.
    const bool cut = ftruncate(Files::HandleFd(out), written) == 0;
    FileCloseFork(out);
    return cut && written == got;
}

bool SetFilePermissionsRW(const std::string& path)
{
    if (path.empty())
        return false;
    // Through a descriptor: a link planted in the shared folder must not
    // open some other file of ours to everyone.
    const int fd = Files::OpenFile(path, O_RDONLY);
    if (fd < 0) {
        // errno still belongs to OpenFile here; another call in between could change it.
        if (Files::IsRefusal(errno))
            ReportRefusedFile(path);
        return false;
    }
    // Changing the mode depends on owning the file, not on write access, so a read-only descriptor
    // is enough.
    const bool done = fchmod(fd, 0666) == 0;
    close(fd);
    return done;
}

bool SetFolderPermissions(const std::string& path)
{
    std::string folder = path;
    // FolderOfFile needs the folder's own name as the last part of the path. A lone "/" is kept,
    // since removing it would leave nothing.
    if (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (folder.empty())
        return false;
    // Outside the shared root a plain chmod is used, and it follows links.
    if (!Files::IsBelowSharedRoot(folder))
        return chmod(folder.c_str(), 0777) == 0;
    const Files::FolderOfFile parent(folder);
    // For this function EISDIR is the wanted answer: it says that the name is a folder. Anything
    // else, a plain file included, ends the attempt.
    if (parent.Fd() < 0 || parent.CheckName(parent.Name()) != EISDIR)
        return false;
    // Opened relative to the parent that was just checked, and O_NOFOLLOW refuses a link put in
    // the folder's place since that check. The mode is then set on the folder actually opened,
    // whatever happens to its name.
    const int fd = openat(parent.Fd(), parent.Name().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool done = fchmod(fd, 0777) == 0;
    close(fd);
    return done;
}

bool ForceFolders(const std::string& path)
{
    if (path.empty())
        return false;
    // A folder that already exists keeps its permissions.
    if (Files::IsFolder(path))
        return true;
    std::vector<std::string> missing;
    // Collects the prefixes that do not exist yet, outermost first, since mkdir needs the parent
    // to be there. With only "/a" present, "/a/b/c" gives "/a/b" and then "/a/b/c".
    auto consider = [&](std::string prefix) {
        while (prefix.size() > 1 && prefix.back() == '/')
            prefix.pop_back();
        if (prefix.empty() || prefix == "/" || Files::Exists(prefix))
            return;
        // "/a/b/" yields "/a/b" twice, once at its last slash and once from the call for the whole
        // path; doubled slashes repeat a prefix too. Repeats come one after the other, so
        // comparing with the last entry is enough.
        if (missing.empty() || missing.back() != prefix)
            missing.push_back(prefix);
    };
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] == '/')
            consider(path.substr(0, i + 1));
    }
    consider(path);
    // The results of mkdir are ignored because another process may create the same folder in the
    // meantime. Whether path is a folder at the end is what counts.
    for (const auto& folder : missing) {
        if (!Files::IsBelowSharedRoot(folder)) {
            (void)mkdir(folder.c_str(), 0777);
            continue;
        }
        // Never inside a folder reached through a link.
        const Files::FolderOfFile parent(folder);
        if (parent.Fd() >= 0)
            (void)mkdirat(parent.Fd(), parent.Name().c_str(), 0777);
    }
    const bool exists = Files::IsFolder(path);
    // Explicit, as the umask would keep other users out of the new folders.
    for (const auto& folder : missing)
        (void)SetFolderPermissions(folder);
    return exists;
}

void IncludeTrailingSlash(std::string& path)
{
    // An empty path stays empty; with a slash added it would mean the root folder.
    if (!path.empty() && path.back() != '/')
        path += '/';
}

bool ListFiles(const std::string& pattern, std::vector<std::string>& list, int attributeMask)
{
    // Replaces the old contents of list with bare names, without the folder. faDirectory adds
    // folders to the files and does not select folders alone; faHidden adds the names with a
    // leading dot.
    list = MatchingEntries(pattern, [attributeMask](const std::string& name, const struct stat& info) {
        if (S_ISDIR(info.st_mode) && !(attributeMask & faDirectory))
            return false;
        return name[0] != '.' || (attributeMask & faHidden);
    });
    // False covers both no match and a folder that could not be opened.
    return !list.empty();
}

bool DeleteFiles(const std::string& folder, const std::string& pattern)
{
    // The two strings are joined directly, so folder has to end in '/'. Subfolders and dot files
    // are left alone. A link to a plain file passes the test, but unlink removes the link and not
    // the file behind it.
    const auto names = MatchingEntries(folder + pattern, [](const std::string& name, const struct stat& info) {
        return S_ISREG(info.st_mode) && name[0] != '.';
    });
    // One failure does not stop the others from being deleted. With no match at all the result
    // stays true.
    bool ok = true;
    for (const auto& name : names) {
        if (unlink((folder + name).c_str()) != 0)
            ok = false;
    }
    return ok;
}

std::int32_t GetFileSize(const std::string& path)
{
    std::string found = path;
    const auto slash = path.rfind('/');
    // Only the part after the last slash is tested, as MatchingEntries does not expand folders.
    // With a pattern, the first entry in directory order supplies the size.
    if (HasWildcard(slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1))) {
        const auto names = MatchingEntries(path, [](const std::string&, const struct stat&) { return true; });
        if (names.empty())
            return -1;
        found = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + names.front();
    }
    struct stat info{};
    if (stat(found.c_str(), &info) != 0)
        return -1;
    // Sizes above the 32-bit range are reported as 2147483647. A plain cast could turn 3000000000
    // bytes into a negative number, which callers would take for a failure.
    return static_cast<std::int32_t>(std::min<off_t>(info.st_size, INT32_MAX));
}

bool GetFileDateTime(const std::string& path, double& dateTime)
{
    struct stat info{};
    if (path.empty() || stat(path.c_str(), &info) != 0)
        return false;
    tm local{};
    // The value is in local time, so it depends on the time zone of the process.
    if (!localtime_r(&info.st_mtim.tv_sec, &local))
        return false;
    // tm counts years from 1900 and months from 0, while DaysFromCivil wants the full year and
    // months from 1.
    const long days = DaysFromCivil(local.tm_year + 1900L, static_cast<unsigned>(local.tm_mon + 1),
                                    static_cast<unsigned>(local.tm_mday)) + kDaysFrom1899To1970;
    const double seconds = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec
                         + static_cast<double>(info.st_mtim.tv_nsec) / 1e9;
    // Whole days before the point, the time of day after it: 18:00 on 1970-01-01 gives 25569 +
    // 64800 / 86400 = 25569.75. On the failures above dateTime is not changed.
    dateTime = static_cast<double>(days) + seconds / 86400.0;
    return true;
}

bool IsLocalVolume(const std::string& path)
{
    std::string candidate = path;
    struct statfs volume{};
    bool resolved = false;
    // Climbs from the path to the nearest parent that statfs can read, so a file still to be
    // created is judged by its folder: for a missing "/data/x/new" the next attempt is "/data/x".
    while (!candidate.empty()) {
        if (statfs(candidate.c_str(), &volume) == 0) {
            resolved = true;
            break;
        }
        // Give up once a path of two levels was tried: /Volumes/Server/a/b
        // is tried down to /Volumes/Server, never "/".
        if (PathLevels(candidate) <= 2)
            break;
        const auto slash = candidate.rfind('/');
        if (slash == std::string::npos)
            break;
        candidate.resize(slash);
    }
    // A path where no attempt succeeded, such as one on a server that is not mounted, counts as
    // not local.
    return resolved && !IsNetworkFileSystem(static_cast<long>(volume.f_type));
}

}  // namespace OSCommon
