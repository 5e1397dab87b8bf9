#include "pitchplugin/cachepath.h"

#include <cstdlib>

#include <sys/stat.h>

namespace PitchFiles {

std::string CacheFile(const std::string& name)
{
    std::string folder;
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    if (xdg != nullptr && xdg[0] == '/') {
        folder = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] != '/')
            return {};
        folder = std::string(home) + "/.cache";
    }
    // A missing cache folder is normal on a fresh account.
    ::mkdir(folder.c_str(), 0700);
    return folder + "/" + name;
}

}  // namespace PitchFiles
