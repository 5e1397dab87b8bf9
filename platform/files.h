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

struct OpenResult {
    int fd = -1;     // owned by the caller; -1 on failure
    int error = 0;   // errno of the failure; kBusy for a conflicting opener
    bool created = false;
};

// Opens path. A file this call creates gets mode 0666 whatever the umask.
// A path that names a folder fails with EISDIR. Any thread.
[[nodiscard]] OpenResult Open(const std::string& path, Access access, Deny deny, Create create);

// What a path names now, links followed; false when it cannot be looked
// at. Any thread.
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
