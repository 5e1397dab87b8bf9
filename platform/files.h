#pragma once

// Files opened with deny modes, and small numbered handles for them.
//
// Deny modes are open-file-description locks (fcntl F_OFD_SETLK) on marker
// bytes far past any data: an opener announces its own access and its deny
// mode with shared locks, then checks that no other opener denies that
// access or holds an access it denies. Because the locks belong to the open
// file description, two opens conflict whether they come from two processes
// or from one, and closing the descriptor ends the exclusion. The locks are
// advisory: only openers that go through this layer are kept out.
//
// Every descriptor is opened close-on-exec, so a started command never keeps
// a file's exclusion alive.
//
// Below the shared root (SetSharedRoot), a folder every account of the
// machine may write into, a path is walked from the root's descriptor one
// part at a time without following a link: any account could have put a
// link there to make us write elsewhere. A link, a file of another kind
// (a pipe, a device) or a ".." part is refused there with the errors below,
// never followed. Other paths are opened as the system resolves them.

#include <sys/types.h>

#include <cerrno>
#include <cstdint>
#include <string>

namespace Files {

enum class Access {
    Read,
    ReadWrite,
    ReadWriteIfAllowed,   // read and write, or read only when the file cannot be written
};

enum class Deny {
    None,    // others may read and write
    Write,   // others may only read
    All,     // nobody else may open the file
};

enum class Create {
    No,          // a missing file is an error (ENOENT)
    IfMissing,   // created when missing, never emptied
    Truncate,    // created when missing, emptied once the deny mode is held
};

// errno value reported when another opener's deny mode, or ours, conflicts.
constexpr int kBusy = EBUSY;

// Refusals below the shared root: a link, a file that is not a plain file,
// a path that leads out of the root.
constexpr int kRefusedLink = ELOOP;
constexpr int kRefusedKind = EMEDIUMTYPE;
constexpr int kRefusedOutside = EXDEV;
bool IsRefusal(int error);

// The shared root, ending in '/'; empty (the default) guards nothing. The
// root itself may be a link. Any thread, but set before files are opened.
void SetSharedRoot(const std::string& root);
std::string SharedRoot();
bool IsBelowSharedRoot(const std::string& path);

// Installs another shared root for the object's lifetime (tests).
class ScopedSharedRoot {
public:
    explicit ScopedSharedRoot(const std::string& root);
    ~ScopedSharedRoot();
    ScopedSharedRoot(const ScopedSharedRoot&) = delete;
    ScopedSharedRoot& operator=(const ScopedSharedRoot&) = delete;

private:
    std::string m_previous;
};

// The folder that holds a path's last part, open (O_PATH) for the *at calls,
// reached as described above; fd -1 and error on failure. Guarded: the path
// lies below the shared root, so its last part must not be followed either.
class FolderOfFile {
public:
    explicit FolderOfFile(const std::string& path);
    ~FolderOfFile();
    FolderOfFile(const FolderOfFile&) = delete;
    FolderOfFile& operator=(const FolderOfFile&) = delete;
    int Fd() const { return m_fd; }
    int Error() const { return m_error; }
    const std::string& Name() const { return m_name; }
    bool Guarded() const { return m_guarded; }
    // 0 when the last part is missing or a plain file; a guarded folder
    // refuses a link or another kind of file; a folder gives EISDIR.
    int CheckName(const std::string& name) const;

private:
    int m_fd = -1;
    int m_error = 0;
    std::string m_name;
    bool m_guarded = false;
};

// open(2) for a plain file through the same walk; O_CLOEXEC is added, and
// below the root O_NOFOLLOW. A descriptor, or -1 with errno set.
int OpenFile(const std::string& path, int flags, mode_t mode = 0666);
// rename(2) and unlink(2) through the same walk; 0 or an errno.
int RenameFile(const std::string& from, const std::string& to);
int RemoveFile(const std::string& path);

struct OpenResult {
    int fd = -1;     // owned by the caller; -1 on failure
    int error = 0;   // errno of the failure; kBusy for a conflicting opener
    bool created = false;
};

// Opens path. A file this call creates gets mode 0666 whatever the umask.
// A path that names a folder fails with EISDIR; below the shared root a link
// or a file of another kind is refused. Any thread.
[[nodiscard]] OpenResult Open(const std::string& path, Access access, Deny deny, Create create);

// What a path names now, links followed (below the shared root: not
// followed, a link exists but is neither a file nor a folder); false when
// it cannot be looked at. Any thread.
bool Exists(const std::string& path);   // a file, a folder or anything else
bool IsRegularFile(const std::string& path);
bool IsFolder(const std::string& path);

// Whole reads and writes at the current offset, retried after signals;
// the result is the count moved (short only at the end or on an error).
std::int64_t ReadFully(int fd, void* buffer, std::int64_t count);
std::int64_t WriteFully(int fd, const void* buffer, std::int64_t count);

// Handles 1 .. kMaxHandle for descriptors, so that callers can test "> 0".
// A number is not handed out again until the others have been used. Any thread.
constexpr std::int32_t kMaxHandle = 32767;
// The new handle, or -1 when all numbers are in use (the fd is left open).
std::int32_t AddHandle(int fd);
// The descriptor of a handle, or -1.
int HandleFd(std::int32_t handle);
// Forgets the handle and returns its descriptor (not closed), or -1.
int RemoveHandle(std::int32_t handle);

}  // namespace Files
