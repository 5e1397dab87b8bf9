#include "platform/atomicfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/clock.h"

namespace Files {
namespace {

// The rename itself reaches the disk only with the folder. A file system
// that cannot sync a folder still has the new file in place, so a failure
// here is no failure of the rewrite.
void SyncFolder(const FolderOfFile& folder)
{
    const int fd = openat(folder.Fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)fsync(fd);
        close(fd);
    }
}

// The shared folder lets every user plant a file or a link under our
// temporary name; removing it first and creating exclusively means we only
// ever write a file this call made.
int CreateTemporary(const FolderOfFile& folder, const std::string& temp, int& fd)
{
    (void)unlinkat(folder.Fd(), temp.c_str(), 0);   // what cannot go makes the exclusive create fail
    fd = openat(folder.Fd(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno;
    // Explicit, because the umask would take the shared bits away.
    if (fchmod(fd, 0666) != 0)
        return errno;
    return 0;
}

int WriteAndSync(int fd, std::span<const std::uint8_t> bytes)
{
    errno = 0;
    const auto size = static_cast<std::int64_t>(bytes.size());
    if (WriteFully(fd, bytes.data(), size) != size)
        return errno != 0 ? errno : EIO;
    return fsync(fd) == 0 ? 0 : errno;
}

}  // namespace

int ReplaceContents(const std::string& path, std::span<const std::uint8_t> bytes)
{
    const FolderOfFile folder(path);
    if (folder.Fd() < 0)
        return folder.Error();
    // Renaming over a planted link would not write through it, but the
    // link says someone meddled: the old name is left as it is.
    if (const int refusal = folder.CheckName(folder.Name()))
        return refusal;
    const std::string temp = folder.Name() + ".tmp";
    int fd = -1;
    int error = CreateTemporary(folder, temp, fd);
    if (error == 0)
        error = WriteAndSync(fd, bytes);
    if (fd >= 0 && close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && renameat(folder.Fd(), temp.c_str(), folder.Fd(), folder.Name().c_str()) != 0)
        error = errno;
    if (error != 0) {
        if (fd >= 0)
            (void)unlinkat(folder.Fd(), temp.c_str(), 0);   // only the file this call made
        return error;
    }
    SyncFolder(folder);
    return 0;
}

OpenResult LockForReplace(const std::string& path, int attempts, int delayMs)
{
    OpenResult result;
    const int tries = attempts < 1 ? 1 : attempts;
    for (int attempt = 0; attempt < tries; ++attempt) {
        if (attempt > 0)
            Sleeper().SleepMs(delayMs);
        result = Open(path, Access::ReadWrite, Deny::All, Create::IfMissing);
        if (result.fd >= 0 || result.error != kBusy)
            return result;
    }
    result.error = kBusy;
    return result;
}

int ReplaceContentsLocked(const std::string& path, std::span<const std::uint8_t> bytes, int attempts, int delayMs)
{
    const OpenResult lock = LockForReplace(path, attempts, delayMs);
    if (lock.fd < 0)
        return lock.error;
    const int error = ReplaceContents(path, bytes);
    // Still ours: nobody else could open it while we deny all.
    if (error != 0 && lock.created)
        (void)RemoveFile(path);
    close(lock.fd);
    return error;
}

}  // namespace Files
