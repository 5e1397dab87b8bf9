#pragma once

// The file layer of the shared data folder: numbered file handles opened
// with the deny modes of the mode values below, Mac OS style error codes and
// texts, and the small file operations every file-handling module uses
// (permissions open to all users, folder chains, copies, listings, sizes and
// times). Main thread only, except where noted.

#include <cstdint>
#include <string>
#include <vector>

namespace OSCommon {

// File-mode values, combined by adding.
constexpr int fmOpenRead = 0x0000;
constexpr int fmOpenReadWrite = 0x0002;
constexpr int fmShareExclusive = 0x0010;
constexpr int fmShareDenyWrite = 0x0020;
constexpr int fmShareDenyNone = 0x0040;
constexpr int fmCreate = 0xFF00;

// Values of LastFileError.
constexpr std::int32_t kFileOpened = 0;
constexpr std::int32_t kFileNotFound = 2;   // also any failure without a code of its own
constexpr std::int32_t kFileBusy = 32;
constexpr std::int32_t kFileEndOfFile = 38;

// Result of the last FileOpenFork (and FileCreateFork); 0 at start-up.
inline std::int32_t LastFileError = 0;
// The Mac OS error code behind LastFileError (0 opened), so that a failure
// can be reported in words.
inline std::int16_t LastMacFileError = 0;
// The errno behind it, so that a refused file (Files::IsRefusal) can be told.
inline int LastFileErrno = 0;

// Language text of a file the shared data folder refuses (a link, not a
// plain file, or a path out of the folder).
inline constexpr int kTxtFileRefused = 9140;
// The refusal in words, naming the path.
std::string RefusedFileText(const std::string& path);
// Shows it in an information box, once per path in a session.
void ReportRefusedFile(const std::string& path);

// Attribute bits of ListFiles; 0 lists plain files.
constexpr int faReadOnly = 0x01;
constexpr int faHidden = 0x02;
constexpr int faSysFile = 0x04;
constexpr int faVolumeId = 0x08;
constexpr int faDirectory = 0x10;
constexpr int faArchive = 0x20;
constexpr int faAnyFile = 0x3F;

// Mac OS error codes the layer reports.
constexpr std::int16_t kErrFileNotFound = -43;
constexpr std::int16_t kErrEndOfFile = -39;
constexpr std::int16_t kErrFileBusy = -47;
constexpr std::int16_t kErrFileExists = -48;

// Opens path in mode; a handle greater than 0, or -1. Sets LastFileError;
// errors other than busy, not found and end of file also show an
// information box (a refused file: ReportRefusedFile). In create mode a missing file is created (0666) and the
// file is then opened for shared reading and writing.
std::int32_t FileOpenFork(const std::string& path, int mode);
// Creates or empties the file (0666) and opens it for reading and writing,
// others denied writing; a file held by another opener is left untouched
// and -1 returned with LastFileError 32.
std::int32_t FileCreateFork(const std::string& path);
// Creates the file (0666) only when it does not exist yet, and opens it for
// reading and writing, others denied writing. A file that exists already,
// made by another copy a moment ago and perhaps held by it, is neither
// emptied nor kept open: -1 with LastMacFileError kErrFileExists.
std::int32_t FileCreateNewFork(const std::string& path);
// Bytes moved at the current position (fewer at the end of the file; 0 for
// an unknown handle).
std::int32_t FileReadFork(std::int32_t handle, void* buffer, std::int32_t count);
// The same read; macError tells a failed read (its Mac OS code) from the
// end of the file (0).
std::int32_t FileReadFork(std::int32_t handle, void* buffer, std::int32_t count, std::int16_t& macError);
std::int32_t FileWriteFork(std::int32_t handle, const void* buffer, std::int32_t count);
// origin 0 start, 1 current position, 2 end; 0 on success, -1 on failure.
std::int32_t FileSeekFork(std::int32_t handle, std::int32_t offset, int origin);
// Closes the handle; -1 and unknown handles are ignored.
void FileCloseFork(std::int32_t handle);
// Owns a handle of FileOpenFork (or a DataAxs open) and closes it at scope
// exit; handles of 0 and below are failures and are never closed.
class tForkHandle {
public:
    explicit tForkHandle(std::int32_t handle) : m_handle(handle) {}
    ~tForkHandle() { if (m_handle > 0) FileCloseFork(m_handle); }
    tForkHandle(const tForkHandle&) = delete;
    tForkHandle& operator=(const tForkHandle&) = delete;
    std::int32_t Get() const { return m_handle; }
    bool Ok() const { return m_handle > 0; }

private:
    std::int32_t m_handle;
};
// True when the file now exists, empty, with permissions 0666.
bool CreateEmptyFile(const std::string& path);
// True when the target now holds exactly the source's bytes.
bool CopyFileFork(const std::string& source, const std::string& target, bool failIfExists);
// English text of a Mac OS file-system error; "Unknown error (n)" otherwise.
std::string MacOSErrorText(std::int16_t code);
// Mac OS error code for an errno value of this layer.
std::int16_t MacErrorFromErrno(int error);

// Permissions 0666 (files) and 0777 (folders; one trailing '/' ignored);
// owner and group unchanged. True on success.
bool SetFilePermissionsRW(const std::string& path);
bool SetFolderPermissions(const std::string& path);
// Creates every missing folder of path, each opened to 0777; true when the
// folder exists at the end.
bool ForceFolders(const std::string& path);
// Appends '/' to a non-empty path without one.
void IncludeTrailingSlash(std::string& path);

// Clears list and adds the names (without folder) of the entries matching
// pattern (folder + wildcard name, '*' and '?'), in directory order.
// Directories need faDirectory and names starting with '.' need faHidden in
// mask. True when the list is not empty.
bool ListFiles(const std::string& pattern, std::vector<std::string>& list, int attributeMask);
// Deletes the plain files of folder (ending in '/') matching pattern; true
// when every deletion succeeded or nothing matched.
bool DeleteFiles(const std::string& folder, const std::string& pattern);
// Size of the first entry matching path (wildcards allowed), capped at
// 2^31 - 1; -1 when there is none.
std::int32_t GetFileSize(const std::string& path);
// Last modification as a local date-time (days since 1899-12-30); false
// when it cannot be read.
bool GetFileDateTime(const std::string& path, double& dateTime);
// True when the path (or its nearest existing ancestor of at least two
// levels) lies on a local file system, false for a network one or when
// nothing could be resolved.
bool IsLocalVolume(const std::string& path);

}  // namespace OSCommon
