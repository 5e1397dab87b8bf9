#include "platform/tempdir.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>
#include <vector>

namespace Paths {
namespace {

class PrivateTemp {
public:
    const std::string& Folder()
    {
        std::call_once(m_once, [this] { Make(); });
        return m_folder;
    }

    ~PrivateTemp()
    {
        // A forked child shares the name but must not remove its parent's folder.
        if (m_folder.empty() || getpid() != m_owner)
            return;
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

private:
    void Make()
    {
        const char* base = getenv("TMPDIR");
        std::string folder = (base && *base == '/') ? base : "/tmp";
        if (folder.back() != '/')
            folder += '/';
        folder += "cantorix-XXXXXX";
        std::vector<char> name(folder.begin(), folder.end());
        name.push_back('\0');
        if (!mkdtemp(name.data()))
            return;
        m_folder = std::string(name.data()) + "/";
        m_owner = getpid();
    }

    std::once_flag m_once;
    std::string m_folder;
    pid_t m_owner = 0;
};

// Static, so the destructor runs at normal process exit.
PrivateTemp g_privateTemp;

}  // namespace

const std::string& PrivateTempDir() { return g_privateTemp.Folder(); }

}  // namespace Paths
