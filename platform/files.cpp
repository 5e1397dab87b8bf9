#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <unordered_map>

namespace Files {
namespace {

// Marker bytes for the deny-mode locks, far beyond any data the program
// writes, so they never meet a lock on real content.
constexpr off_t kLockBase = static_cast<off_t>(0x7FFFFFFF00000000LL);
enum Marker : off_t { kHasRead = 0, kHasWrite = 1, kDeniesRead = 2, kDeniesWrite = 3 };

// A path replaced by rename between open and lock is opened again this often.
constexpr int kReopenTries = 3;

struct flock MarkerLock(Marker marker, short type)
{
    struct flock lock{};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = kLockBase + marker;
    lock.l_len = 1;
    lock.l_pid = 0;   // required for open-file-description locks
    return lock;
}

// Shared hold on a marker; 0 or an errno (kBusy when someone holds it exclusively).
int Announce(int fd, Marker marker)
{
    struct flock lock = MarkerLock(marker, F_RDLCK);
    if (fcntl(fd, F_OFD_SETLK, &lock) == 0)
        return 0;
    return (errno == EAGAIN || errno == EACCES) ? kBusy : errno;
}

// Whether another open file description holds the marker; our own locks
// never count. Testing rather than locking works on read-only descriptors.
int OthersHold(int fd, Marker marker, bool& held)
{
    struct flock lock = MarkerLock(marker, F_WRLCK);
    if (fcntl(fd, F_OFD_GETLK, &lock) != 0)
        return errno;
    held = lock.l_type != F_UNLCK;
    return 0;
}

// Announce first, then look for conflicts: of two openers racing, at least
// one sees the other, so two conflicting opens can never both succeed.
int TakeDenyLocks(int fd, bool writable, Deny deny)
{
    const bool deniesRead = deny == Deny::All;
    const bool deniesWrite = deny != Deny::None;
    struct Need {
        bool wanted;
        Marker mine;
        Marker conflicting;
    };
    const Need needs[] = {
        {true, kHasRead, kDeniesRead},
        {writable, kHasWrite, kDeniesWrite},
        {deniesRead, kDeniesRead, kHasRead},
        {deniesWrite, kDeniesWrite, kHasWrite},
    };
    for (const auto& n : needs) {
        if (!n.wanted)
            continue;
        if (const int err = Announce(fd, n.mine))
            return err;
    }
    for (const auto& n : needs) {
        if (!n.wanted)
            continue;
        bool held = false;
        if (const int err = OthersHold(fd, n.conflicting, held))
            return err;
        if (held)
            return kBusy;
    }
    return 0;
}

bool StillNamesFile(const std::string& path, int fd)
{
    struct stat byPath{};
    struct stat byFd{};
    if (stat(path.c_str(), &byPath) != 0 || fstat(fd, &byFd) != 0)
        return false;
    return byPath.st_dev == byFd.st_dev && byPath.st_ino == byFd.st_ino;
}

struct RawOpen {
    int fd = -1;
    int error = 0;
    bool writable = false;
    bool created = false;
};

RawOpen OpenDescriptor(const std::string& path, Access access, Create create)
{
    RawOpen r;
    r.writable = access != Access::Read;
    const int flags = O_CLOEXEC | (r.writable ? O_RDWR : O_RDONLY);
    if (create != Create::No) {
        r.fd = open(path.c_str(), flags | O_CREAT | O_EXCL, 0666);
        r.created = r.fd >= 0;
        if (r.fd < 0 && errno == EEXIST)
            r.fd = open(path.c_str(), flags);
    } else {
        r.fd = open(path.c_str(), flags);
    }
    if (r.fd < 0 && access == Access::ReadWriteIfAllowed && (errno == EACCES || errno == EROFS)) {
        r.writable = false;
        r.fd = open(path.c_str(), O_CLOEXEC | O_RDONLY);
    }
    if (r.fd < 0)
        r.error = errno;
    return r;
}

void CloseQuietly(int fd)
{
    const int saved = errno;
    close(fd);
    errno = saved;
}

// Repeats a read or a write until count bytes have moved, the end is met
// or an error comes; a signal only interrupts.
template <typename Byte, typename Call>
std::int64_t MoveFully(int fd, Byte* buffer, std::int64_t count, Call call)
{
    std::int64_t done = 0;
    while (done < count) {
        const ssize_t n = call(fd, buffer + done, static_cast<std::size_t>(count - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}

std::mutex g_handleMutex;
std::unordered_map<std::int32_t, int> g_handles;
std::int32_t g_nextHandle = 1;

}  // namespace

OpenResult Open(const std::string& path, Access access, Deny deny, Create create)
{
    OpenResult result;
    for (int attempt = 0; attempt < kReopenTries; ++attempt) {
        const RawOpen raw = OpenDescriptor(path, access, create);
        if (raw.fd < 0) {
            result.error = raw.error;
            return result;
        }
        struct stat info{};
        if (fstat(raw.fd, &info) != 0 || S_ISDIR(info.st_mode)) {
            result.error = S_ISDIR(info.st_mode) ? EISDIR : errno;
            CloseQuietly(raw.fd);
            return result;
        }
        // Explicit, because the umask would take the shared bits away.
        if (raw.created)
            (void)fchmod(raw.fd, 0666);
        if (const int err = TakeDenyLocks(raw.fd, raw.writable, deny)) {
            result.error = err;
            CloseQuietly(raw.fd);
            return result;
        }
        // The lock holds the file we opened; if the name now leads to a
        // replacement, the lock guards nothing anyone else will open.
        if (!StillNamesFile(path, raw.fd)) {
            CloseQuietly(raw.fd);
            continue;
        }
        // Only now, with the deny mode held, may the old contents go.
        if (create == Create::Truncate && ftruncate(raw.fd, 0) != 0) {
            result.error = errno;
            CloseQuietly(raw.fd);
            return result;
        }
        result.fd = raw.fd;
        result.created = raw.created;
        result.error = 0;
        return result;
    }
    result.error = kBusy;
    return result;
}

bool Exists(const std::string& path)
{
    struct stat info{};
    return stat(path.c_str(), &info) == 0;
}

bool IsRegularFile(const std::string& path)
{
    struct stat info{};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsFolder(const std::string& path)
{
    struct stat info{};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::int64_t ReadFully(int fd, void* buffer, std::int64_t count)
{
    return MoveFully(fd, static_cast<char*>(buffer), count, ::read);
}

std::int64_t WriteFully(int fd, const void* buffer, std::int64_t count)
{
    return MoveFully(fd, static_cast<const char*>(buffer), count, ::write);
}

std::int32_t AddHandle(int fd)
{
    if (fd < 0)
        return -1;
    std::lock_guard<std::mutex> guard(g_handleMutex);
    if (g_handles.size() >= static_cast<std::size_t>(kMaxHandle))
        return -1;
    while (g_handles.count(g_nextHandle))
        g_nextHandle = g_nextHandle % kMaxHandle + 1;
    const std::int32_t handle = g_nextHandle;
    g_nextHandle = g_nextHandle % kMaxHandle + 1;
    g_handles.emplace(handle, fd);
    return handle;
}

int HandleFd(std::int32_t handle)
{
    std::lock_guard<std::mutex> guard(g_handleMutex);
    const auto it = g_handles.find(handle);
    return it == g_handles.end() ? -1 : it->second;
}

int RemoveHandle(std::int32_t handle)
{
    std::lock_guard<std::mutex> guard(g_handleMutex);
    const auto it = g_handles.find(handle);
    if (it == g_handles.end())
        return -1;
    const int fd = it->second;
    g_handles.erase(it);
    return fd;
}

}  // namespace Files
