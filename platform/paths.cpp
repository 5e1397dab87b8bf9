/*
 * Works out the program's folders from environment variables, with fallbacks to the password
 * database, the executable's place and the source tree. HomeDir feeds LibraryDir and DocumentsDir,
 * LibraryDir is the fallback of SharedRoot, and MapPath uses all of them to translate old path
 * prefixes. Nothing is cached and no folder is created here.
 */
#include "platform/paths.h"

#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <vector>

#include "platform/files.h"

namespace Paths {
namespace {

// An absolute path from the environment, or empty.
std::string EnvPath(const char* name)
{
    const char* value = getenv(name);
    if (!value || value[0] != '/')
        return {};
    return value;
}

std::string WithSlash(std::string path)
{
    // An empty path becomes "/".
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

// This file lives in <source>/platform/, so the source tree is two levels up.
std::string SourceTreeResources()
{
    std::string file = __FILE__;
    // "/src/platform/paths.cpp" is cut to "/src/platform", then to "/src". A relative __FILE__
    // such as "platform/paths.cpp" runs out of slashes on the second pass and gives an empty
    // result.
    for (int level = 0; level < 2; ++level) {
        const auto slash = file.rfind('/');
        if (slash == std::string::npos)
            return {};
        file.resize(slash);
    }
    return file + "/resources/";
}

bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::string HomeDir()
{
    std::string home = EnvPath("HOME");
    if (home.empty()) {
        std::vector<char> buffer(16384);
        passwd entry{};
        passwd* found = nullptr;
        // The entry's strings point into buffer, so pw_dir is copied into home before buffer goes.
        // A zero return with found null means that the user has no entry.
        if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
            home = found->pw_dir;
    }
    // "/home/u//" becomes "/home/u"; the size check keeps a bare "/" from turning empty.
    while (home.size() > 1 && home.back() == '/')
        home.pop_back();
    return home;
}

std::string SharedRoot()
{
    std::string root = EnvPath("CANTORIX_SHARED_DIR");
    if (root.empty())
        root = LibraryDir();
    return WithSlash(root);
}

std::string SharedDataDir() { return SharedRoot() + "Cantorix/6.0/"; }

std::string SettingsStoreFile() { return SharedRoot() + ".cantorix/reg.ini"; }

std::string ExeDir()
{
    std::vector<char> buffer(4096);
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0)
        return "./";
    // readlink writes no terminating zero, so the length it returned bounds the string.
    std::string exe(buffer.data(), static_cast<std::size_t>(length));
    const auto slash = exe.rfind('/');
    return exe.substr(0, slash + 1);
}

std::string ResourcesDir()
{
    const std::string fromEnv = EnvPath("CANTORIX_RESOURCES");
    // The environment's folder is taken without checking that it exists, unlike the two candidates
    // below.
    if (!fromEnv.empty())
        return WithSlash(fromEnv);
    const std::string installed = ExeDir() + "../share/cantorix/";
    if (Files::IsFolder(installed))
        return installed;
    const std::string sourceTree = SourceTreeResources();
    if (!sourceTree.empty() && Files::IsFolder(sourceTree))
        return sourceTree;
    // Neither folder exists: the installed path is still returned, so callers must expect it to be
    // missing.
    return installed;
}

std::string LibraryDir()
{
    const std::string data = EnvPath("XDG_DATA_HOME");
    if (!data.empty())
        return WithSlash(data);
    return HomeDir() + "/.local/share/";
}

std::string DocumentsDir()
{
    const std::string documents = EnvPath("XDG_DOCUMENTS_DIR");
    if (!documents.empty())
        return WithSlash(documents);
    return HomeDir() + "/Documents/";
}

std::string MapPath(std::string_view path)
{
    struct Mapping {
        std::string from;
        std::string to;
    };
    const std::string home = HomeDir();
    // The prefixes end in '/', so "/home/u/Library" itself is not rewritten. With home "/home/u"
    // and no variables set, "/home/u/Library/a" becomes "/home/u/.local/share/a".
    const Mapping mappings[] = {
        {"/Users/Shared/", SharedRoot()},
        {home + "/Library/", LibraryDir()},
        {home + "/Documents/", DocumentsDir()},
    };
    for (const auto& m : mappings) {
        if (StartsWith(path, m.from))
            return m.to + std::string(path.substr(m.from.size()));
    }
    return std::string(path);
}

}  // namespace Paths
