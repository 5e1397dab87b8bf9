#include "core/instancelock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <sstream>

#include "platform/files.h"
#include "core/osfiles.h"

namespace InstanceLock {

namespace {

tProgramInstanceLock* g_programLock = nullptr;   // main thread only

std::string ReadAll(int fd)
{
    std::string text;
    char buffer[256];
    if (lseek(fd, 0, SEEK_SET) < 0)
        return text;
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0 || text.size() > 4096)
            break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

bool ProcessRuns(long pid)
{
    if (pid <= 0 || pid > INT_MAX)
        return false;
    // EPERM: it runs under another account.
    return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

}  // namespace

std::string HostName()
{
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0)
        return {};
    return name;
}

tHolder ParseHolder(const std::string& text)
{
    tHolder holder;
    std::istringstream in(text);
    long pid = 0;
    if (in >> pid && pid > 0) {
        holder.pid = pid;
        in >> holder.host;
    }
    return holder;
}

tProgramInstanceLock::tProgramInstanceLock(const std::string& folder) : m_path(folder + kFileName)
{
    // Not handed on to the programs this one starts (Files::OpenFile adds
    // O_CLOEXEC), which would otherwise keep the lock after it ended; never
    // through a link planted in the shared folder.
    m_fd = Files::OpenFile(m_path, O_RDWR | O_CREAT, 0666);
    // Every account that may use the folder must be able to open the file,
    // or its copy would find no lock to wait for.
    if (m_fd >= 0)
        (void)fchmod(m_fd, 0666);   // works for the owner; the umask took the bits away
    // Left 0644 by an older version under another account: a lock on a
    // read-only descriptor holds as well.
    if (m_fd < 0 && errno == EACCES)
        m_fd = Files::OpenFile(m_path, O_RDONLY);
    if (m_fd < 0) {
        if (Files::IsRefusal(errno))
            OSCommon::ReportRefusedFile(m_path);
        return;
    }
    if (flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
        m_state = tState::Held;
        WriteOwn();
        return;
    }
    if (errno == EWOULDBLOCK || errno == EINTR) {
        m_state = tState::HeldByOther;
        m_holder = ParseHolder(ReadAll(m_fd));
        close(m_fd);
        m_fd = -1;
        return;
    }
    // No file locks here (some network folders): the written process decides.
    if (!TakeByProcessId()) {
        close(m_fd);
        m_fd = -1;
    }
}

bool tProgramInstanceLock::TakeByProcessId()
{
    const tHolder holder = ParseHolder(ReadAll(m_fd));
    const bool otherRuns = holder.pid != 0 && holder.host == HostName() && holder.pid != getpid() &&
                           ProcessRuns(holder.pid);
    // A copy on another computer cannot be looked up; it is taken to run.
    const bool elsewhere = holder.pid != 0 && !holder.host.empty() && holder.host != HostName();
    if (otherRuns || elsewhere) {
        m_state = tState::HeldByOther;
        m_holder = holder;
        return false;
    }
    m_state = tState::Held;
    WriteOwn();
    return true;
}

void tProgramInstanceLock::WriteOwn()
{
    const std::string text = std::to_string(getpid()) + " " + HostName() + "\n";
    if (ftruncate(m_fd, 0) != 0 || lseek(m_fd, 0, SEEK_SET) < 0)
        return;
    (void)!write(m_fd, text.data(), text.size());
}

tProgramInstanceLock::~tProgramInstanceLock()
{
    if (g_programLock == this)
        g_programLock = nullptr;
    if (m_fd < 0)
        return;
    // The file stays, empty: removing it could let a copy that opened it
    // just now lock a file nobody else sees.
    (void)!ftruncate(m_fd, 0);
    close(m_fd);   // drops the lock
}

tProgramInstanceLock* ProgramLock()
{
    return g_programLock;
}

void SetProgramLock(tProgramInstanceLock* lock)
{
    g_programLock = lock;
}

}  // namespace InstanceLock
