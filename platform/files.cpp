#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <unordered_map>
#include <vector>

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

std::mutex g_rootMutex;
std::string g_sharedRoot;

std::string RootCopy()
{
    std::lock_guard<std::mutex> guard(g_rootMutex);
    return g_sharedRoot;
}

// The parts of a path below the root; false for an empty, "." or ".." part
// other than doubled slashes.
bool SplitBelow(const std::string& relative, std::vector<std::string>& parts)
{
    std::size_t at = 0;
    while (at <= relative.size()) {
        const std::size_t slash = relative.find('/', at);
        const std::size_t end = slash == std::string::npos ? relative.size() : slash;
        const std::string part = relative.substr(at, end - at);
        if (part == "." || part == "..")
            return false;
        if (!part.empty())
            parts.push_back(part);
        if (slash == std::string::npos)
            break;
        at = slash + 1;
    }
    return true;
}

// The refusal for what name is in the folder, 0 for a plain file or none.
int KindRefusal(int folder, const std::string& name)
{
    struct stat info{};
    if (fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return 0;
    if (S_ISLNK(info.st_mode))
        return kRefusedLink;
    if (S_ISDIR(info.st_mode))
        return EISDIR;
    return S_ISREG(info.st_mode) ? 0 : kRefusedKind;
}

std::string FolderPart(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

bool StillNamesFile(const FolderOfFile& folder, int fd)
{
    struct stat byPath{};
    struct stat byFd{};
    const int flags = folder.Guarded() ? AT_SYMLINK_NOFOLLOW : 0;
    if (fstatat(folder.Fd(), folder.Name().c_str(), &byPath, flags) != 0 || fstat(fd, &byFd) != 0)
        return false;
    return byPath.st_dev == byFd.st_dev && byPath.st_ino == byFd.st_ino;
}

// openat for the last part: below the root never through a link and never
// anything but a plain file; a pipe must not block the open.
int OpenName(const FolderOfFile& folder, int flags, mode_t mode)
{
    if (folder.Fd() < 0) {
        errno = folder.Error();
        return -1;
    }
    if (const int refusal = folder.CheckName(folder.Name())) {
        errno = refusal;
        return -1;
    }
    const int extra = O_CLOEXEC | (folder.Guarded() ? O_NOFOLLOW | O_NONBLOCK : 0);
    int fd = -1;
    do {
        fd = openat(folder.Fd(), folder.Name().c_str(), flags | extra, mode);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (errno == ELOOP || errno == ENXIO) {
            const int refusal = folder.Guarded() ? KindRefusal(folder.Fd(), folder.Name()) : 0;
            if (refusal != 0)
                errno = refusal;
        }
        return -1;
    }
    if (!folder.Guarded())
        return fd;
    struct stat info{};
    if (fstat(fd, &info) != 0 || (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode))) {
        const int error = fstat(fd, &info) != 0 ? errno : kRefusedKind;
        close(fd);
        errno = error;
        return -1;
    }
    (void)fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

struct RawOpen {
    int fd = -1;
    int error = 0;
    bool writable = false;
    bool created = false;
};

RawOpen OpenDescriptor(const FolderOfFile& folder, Access access, Create create)
{
    RawOpen r;
    r.writable = access != Access::Read;
    const int flags = r.writable ? O_RDWR : O_RDONLY;
    if (create != Create::No) {
        r.fd = OpenName(folder, flags | O_CREAT | O_EXCL, 0666);
        r.created = r.fd >= 0;
        if (r.fd < 0 && errno == EEXIST)
            r.fd = OpenName(folder, flags, 0);
    } else {
        r.fd = OpenName(folder, flags, 0);
    }
    if (r.fd < 0 && access == Access::ReadWriteIfAllowed && (errno == EACCES || errno == EROFS)) {
        r.writable = false;
        r.fd = OpenName(folder, O_RDONLY, 0);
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

bool IsRefusal(int error)
{
    return error == kRefusedLink || error == kRefusedKind || error == kRefusedOutside;
}

void SetSharedRoot(const std::string& root)
{
    std::string value = root;
    if (!value.empty() && value.back() != '/')
        value += '/';
    std::lock_guard<std::mutex> guard(g_rootMutex);
    g_sharedRoot = value;
}

std::string SharedRoot() { return RootCopy(); }

bool IsBelowSharedRoot(const std::string& path)
{
    const std::string root = RootCopy();
    return !root.empty() && path.size() > root.size() && path.compare(0, root.size(), root) == 0;
}

ScopedSharedRoot::ScopedSharedRoot(const std::string& root) : m_previous(RootCopy()) { SetSharedRoot(root); }
ScopedSharedRoot::~ScopedSharedRoot() { SetSharedRoot(m_previous); }

FolderOfFile::FolderOfFile(const std::string& path)
{
    const std::string root = RootCopy();
    m_guarded = IsBelowSharedRoot(path);
    if (!m_guarded) {
        const std::size_t slash = path.rfind('/');
        m_name = slash == std::string::npos ? path : path.substr(slash + 1);
        if (m_name.empty()) {
            m_error = EISDIR;   // "folder/" names the folder itself
            return;
        }
        m_fd = open(FolderPart(path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        m_error = m_fd < 0 ? errno : 0;
        return;
    }
    std::vector<std::string> parts;
    if (!SplitBelow(path.substr(root.size()), parts) || parts.empty()) {
        m_error = parts.empty() ? EISDIR : kRefusedOutside;
        return;
    }
    if (path.back() == '/') {
        m_error = EISDIR;
        return;
    }
    m_name = parts.back();
    parts.pop_back();
    // The root as the system resolves it: where the data lives is the
    // installation's choice, not something another account plants.
    int fd = open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    for (const std::string& part : parts) {
        if (fd < 0)
            break;
        const int next = openat(fd, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int error = errno;
        if (next < 0) {
            const int refusal = KindRefusal(fd, part);
            errno = refusal == kRefusedLink ? kRefusedLink : refusal == kRefusedKind ? ENOTDIR : error;
        }
        CloseQuietly(fd);
        fd = next;
    }
    m_fd = fd;
    m_error = fd < 0 ? errno : 0;
}

FolderOfFile::~FolderOfFile()
{
    if (m_fd >= 0)
        CloseQuietly(m_fd);
}

int FolderOfFile::CheckName(const std::string& name) const
{
    if (m_fd < 0)
        return m_error;
    const int refusal = KindRefusal(m_fd, name);
    return refusal == EISDIR || m_guarded ? refusal : 0;
}

int OpenFile(const std::string& path, int flags, mode_t mode)
{
    const FolderOfFile folder(path);
    return OpenName(folder, flags, mode);
}

int RenameFile(const std::string& from, const std::string& to)
{
    const FolderOfFile source(from);
    const FolderOfFile target(to);
    if (source.Fd() < 0)
        return source.Error();
    if (target.Fd() < 0)
        return target.Error();
    if (const int refusal = source.CheckName(source.Name()))
        return refusal;
    // A link in the target's place would only be replaced, yet it was planted: refuse it.
    if (const int refusal = target.CheckName(target.Name()))
        return refusal;
    return renameat(source.Fd(), source.Name().c_str(), target.Fd(), target.Name().c_str()) == 0 ? 0 : errno;
}

int RemoveFile(const std::string& path)
{
    const FolderOfFile folder(path);
    if (folder.Fd() < 0)
        return folder.Error();
    return unlinkat(folder.Fd(), folder.Name().c_str(), 0) == 0 ? 0 : errno;
}

OpenResult Open(const std::string& path, Access access, Deny deny, Create create)
{
    OpenResult result;
    const FolderOfFile folder(path);
    for (int attempt = 0; attempt < kReopenTries; ++attempt) {
        const RawOpen raw = OpenDescriptor(folder, access, create);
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
        if (!StillNamesFile(folder, raw.fd)) {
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

namespace {

bool StatPath(const std::string& path, struct stat& info)
{
    if (!IsBelowSharedRoot(path))
        return stat(path.c_str(), &info) == 0;
    std::string file = path;
    while (file.size() > 1 && file.back() == '/')
        file.pop_back();
    if (!IsBelowSharedRoot(file))
        return stat(file.c_str(), &info) == 0;
    const FolderOfFile folder(file);
    return folder.Fd() >= 0 && fstatat(folder.Fd(), folder.Name().c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

}  // namespace

bool Exists(const std::string& path)
{
    struct stat info{};
    return StatPath(path, info);
}

bool IsRegularFile(const std::string& path)
{
    struct stat info{};
    return StatPath(path, info) && S_ISREG(info.st_mode);
}

bool IsFolder(const std::string& path)
{
    struct stat info{};
    return StatPath(path, info) && S_ISDIR(info.st_mode);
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
