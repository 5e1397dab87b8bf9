/*
 * Keeps a few secrets in files under one private folder and uses one of them, the rights key, to
 * tag data with an HMAC and check such tags later. The folder path in g_folder is shared by every
 * operation, so SetFolder has to come first; while it is empty, reads and writes fail. Reads go
 * through ReadPrivate, which refuses files that others could read, and writes go through
 * WritePrivate, which replaces a file by renaming. The key is not cached: each tag operation loads
 * it again through ReadKey.
 */
#include "core/accountstore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <vector>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include "platform/files.h"
#include "platform/paths.h"
#include "core/base64.h"
#include "core/datafolder.h"

namespace AccountStore {
namespace {

constexpr const char* kPasswordsFile = "online-passwords";
constexpr const char* kRightsKeyFile = "rights.key";
constexpr std::size_t kKeyBytes = 32;
// Eight digest bytes become the 16 hex characters that stand before the colon of a tag.
constexpr std::size_t kKeyIdBytes = 8;
// ReadPrivate compares the file size with this limit before it allocates memory for the text.
constexpr std::size_t kMaxFileBytes = 1 << 20;

// Either empty or ending in '/', which SetFolder ensures; file names are appended to it directly.
std::string g_folder;   // main thread

std::string ToHex(const unsigned char* bytes, std::size_t count)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

bool EnsureFolder()
{
    if (g_folder.empty())
        return false;
    // The trailing slash has to go: rfind must find the slash before the last level, and lstat on
    // a path ending in '/' would follow a symbolic link instead of reporting it.
    std::string folder = g_folder.substr(0, g_folder.size() - 1);
    // Only the last level is ours to make private; ~/.config is the account's.
    const std::size_t slash = folder.rfind('/');
    if (slash != std::string::npos && slash > 0)
        (void)mkdir(folder.substr(0, slash).c_str(), 0700);
    // An existing entry is no failure here, because the lstat below decides whether it is a real
    // directory owned by this account.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info{};
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid())
        return false;
    // The mask picks the group and other bits: 0755 & 077 gives 055, so such a folder is narrowed
    // to 0700.
    if ((info.st_mode & 077) != 0)
        (void)chmod(folder.c_str(), 0700);
    return true;
}

// The file, when it is ours, a plain file and no one else may read it.
bool ReadPrivate(const std::string& name, std::string& text)
{
    text.clear();
    if (g_folder.empty())
        return false;
    // O_NOFOLLOW refuses a symbolic link as the file itself. The checks that follow use the
    // descriptor, not the path, so they apply to the same file that is then read.
    const int fd = open((g_folder + name).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info{};
    const bool ours = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
                      (info.st_mode & 077) == 0 && static_cast<std::size_t>(info.st_size) <= kMaxFileBytes;
    if (ours) {
        text.resize(static_cast<std::size_t>(info.st_size));
        // Shrinks the text to the count actually read; the clamp keeps a negative count from
        // turning into a huge size.
        text.resize(static_cast<std::size_t>(std::max<std::int64_t>(0, Files::ReadFully(fd, text.data(), info.st_size))));
    }
    close(fd);
    return ours;
}

// Written whole beside the old file and renamed over it, 0600 from the start.
bool WritePrivate(const std::string& name, const std::string& text)
{
    if (!EnsureFolder())
        return false;
    // The temporary file lies in the same folder so that the rename stays within one file system
    // and swaps the files in one step. A leftover from an interrupted write is removed first,
    // since O_EXCL would fail on it.
    const std::string temp = g_folder + name + ".new";
    (void)unlink(temp.c_str());
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const auto size = static_cast<std::int64_t>(text.size());
    // fchmod sets the exact mode whatever the umask took away at open. fsync comes before the
    // rename, so that the final name does not point at data that has not reached the disk.
    bool ok = fchmod(fd, 0600) == 0 && Files::WriteFully(fd, text.data(), size) == size && fsync(fd) == 0;
    // close stands on the left of && so that the descriptor is released even when an earlier step
    // failed.
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temp.c_str(), (g_folder + name).c_str()) == 0;
    if (!ok)
        (void)unlink(temp.c_str());
    return ok;
}

// Turns the 64 hex digits of the key file into 32 bytes. After a false return the vector may hold
// a partial key, so callers use it only on true.
bool ReadKey(std::vector<unsigned char>& key)
{
    std::string text;
    if (!ReadPrivate(kRightsKeyFile, text))
        return false;
    // CreateRightsKey ends the file with a newline, which would otherwise spoil the length check.
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    if (text.size() != 2 * kKeyBytes)
        return false;
    key.clear();
    for (std::size_t i = 0; i < text.size(); i += 2) {
        char* end = nullptr;
        const std::string pair = text.substr(i, 2);
        const long value = std::strtol(pair.c_str(), &end, 16);
        // Both characters must be consumed: for "7g" strtol stops after one, and the key is
        // refused.
        if (end != pair.c_str() + 2)
            return false;
        key.push_back(static_cast<unsigned char>(value));
    }
    return true;
}

// Computes an HMAC of a fixed label under the key, so the same key gives the same id whatever data
// is tagged.
std::string KeyId(const std::vector<unsigned char>& key)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // A value that names the key without giving it away.
    static const char kLabel[] = "cantorix rights key id";
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(kLabel),
              sizeof kLabel - 1, digest, &length))
        return {};
    return ToHex(digest, kKeyIdBytes);
}

std::string Mac(const std::vector<unsigned char>& key, std::string_view data)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
              data.size(), digest, &length))
        return {};
    return ToHex(digest, length);
}

std::vector<std::string> Words(std::string_view text)
{
    std::vector<std::string> words;
    std::istringstream in{std::string(text)};
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

}  // namespace

std::string DefaultFolder()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored in favour of the home folder.
    std::string base = config != nullptr && config[0] == '/' ? std::string(config) : Paths::HomeDir() + "/.config";
    if (base.empty() || base.front() != '/')
        return {};
    if (base.back() != '/')
        base += '/';
    return base + "cantorix/";
}

void SetFolder(const std::string& folder)
{
    g_folder = folder;
    if (!g_folder.empty() && g_folder.back() != '/')
        g_folder += '/';
}

const std::string& Folder() { return g_folder; }

bool Active() { return !g_folder.empty(); }

std::string ProfileName(std::int32_t userId)
{
    return DataAxs::Folders().SharedDataDir + "#" + std::to_string(userId);
}

std::string CloudPassword(const std::string& profile, bool& found)
{
    found = false;
    std::string text;
    if (!ReadPrivate(kPasswordsFile, text))
        return {};
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // The last tab separates the profile from the encoded password; the first line whose
        // profile matches is used.
        const std::size_t tab = line.rfind('\t');
        if (tab == std::string::npos || line.compare(0, tab, profile) != 0 || tab != profile.size())
            continue;
        const std::vector<std::uint8_t> bytes = OSCommon::DecodeBase64Text(line.substr(tab + 1));
        found = true;
        return std::string(bytes.begin(), bytes.end());
    }
    return {};
}

bool StoreCloudPassword(const std::string& profile, std::string_view password)
{
    // Tab and newline are the separators of the password file, so a profile containing either is
    // refused.
    if (!Active() || profile.find_first_of("\t\n") != std::string::npos)
        return false;
    // A missing file leaves the text empty, and the first password then starts a new list.
    std::string text;
    (void)ReadPrivate(kPasswordsFile, text);
    std::istringstream in(text);
    std::string kept;
    for (std::string line; std::getline(in, line);) {
        const std::size_t tab = line.rfind('\t');
        if (tab == std::string::npos || (tab == profile.size() && line.compare(0, tab, profile) == 0))
            continue;
        kept += line + "\n";
    }
    // The old entry was left out above, so skipping this step for an empty password is what
    // removes it.
    if (!password.empty())
        kept += profile + "\t" +
                OSCommon::EncodeStringBase64(password) + "\n";
    return WritePrivate(kPasswordsFile, kept);
}

bool HasRightsKey()
{
    std::vector<unsigned char> key;
    return ReadKey(key);
}

bool CreateRightsKey()
{
    // An existing key is kept, because tags made with it would no longer verify under a new one.
    if (HasRightsKey())
        return true;
    unsigned char key[kKeyBytes];
    if (!Active() || RAND_bytes(key, sizeof key) != 1)
        return false;
    const bool written = WritePrivate(kRightsKeyFile, ToHex(key, sizeof key) + "\n");
    // A plain memset of a buffer that is not used again may be dropped by the compiler;
    // OPENSSL_cleanse is not.
    OPENSSL_cleanse(key, sizeof key);
    // Reading the key back applies the same checks as later use, so true means that ReadKey
    // accepts it.
    return written && HasRightsKey();
}

std::string RightsTag(std::string_view data)
{
    std::vector<unsigned char> key;
    if (!ReadKey(key))
        return {};
    return KeyId(key) + ":" + Mac(key, data);
}

bool VerifyRightsTags(std::string_view tags, std::string_view data)
{
    std::vector<unsigned char> key;
    if (!ReadKey(key))
        return false;
    const std::string own = KeyId(key) + ":" + Mac(key, data);
    bool match = false;
    // CRYPTO_memcmp takes the same time wherever the first difference lies, and the size test
    // before it keeps it from reading past a shorter tag.
    for (const std::string& tag : Words(tags))
        match = match || (tag.size() == own.size() && CRYPTO_memcmp(tag.data(), own.data(), own.size()) == 0);
    return match;
}

std::string OtherTags(std::string_view tags)
{
    std::vector<unsigned char> key;
    // Without a key, the id becomes a prefix that no tag from RightsTag starts with, so those tags
    // all count as others.
    const std::string id = ReadKey(key) ? KeyId(key) + ":" : std::string("\x01");
    std::string others;
    for (const std::string& tag : Words(tags))
        if (tag.rfind(id, 0) != 0)
            others += (others.empty() ? "" : " ") + tag;
    return others;
}

}  // namespace AccountStore
