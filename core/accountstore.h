#pragma once

// What this system account keeps for itself, out of the shared data folder
// that every account of the machine may read and write: the online
// passwords of the profiles it logs in, and the rights key that confirms
// a teacher's or an administrator's level. Both are files of mode 0600 in
// a 0700 folder ("$XDG_CONFIG_HOME/cantorix/", else "~/.config/cantorix/").
// No other account can read them; root can. Main thread.

#include <string>
#include <string_view>

namespace AccountStore {

// The account's folder as the environment names it, ending in '/'.
std::string DefaultFolder();
// The folder in use; empty (the default) keeps nothing and confirms no
// rights check at all, for tests that run without an account. The real
// program installs DefaultFolder().
void SetFolder(const std::string& folder);
const std::string& Folder();
bool Active();

// The online password kept for a profile (the shared data folder and the
// user id name it); found false when none is kept.
std::string CloudPassword(const std::string& profile, bool& found);
// Keeps it, an empty password removes it; false when the file could not be written.
bool StoreCloudPassword(const std::string& profile, std::string_view password);
// "<data folder>#<user id>".
std::string ProfileName(std::int32_t userId);

// The rights key: 32 random bytes. Made only once the account has been
// granted the administrator right (polkit), so an account that was never
// granted it cannot confirm rights. True when the key exists afterwards.
bool HasRightsKey();
bool CreateRightsKey();
// "<key id>:<HMAC-SHA256 of data>" under this account's key; empty without one.
std::string RightsTag(std::string_view data);
// True when one of the blank-separated tags is this account's key's and
// matches the data.
bool VerifyRightsTags(std::string_view tags, std::string_view data);
// The tags not made with this account's key.
std::string OtherTags(std::string_view tags);

}  // namespace AccountStore
