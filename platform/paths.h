#pragma once

// Where the program's folders lie on Linux. Each function reads the
// environment when called, so a test can point them elsewhere with setenv.
// Every folder returned ends in '/'. An environment value that is empty or
// not an absolute path counts as unset.
//
//   shared root      $CANTORIX_SHARED_DIR, else $XDG_DATA_HOME, else ~/.local/share
//   resources        $CANTORIX_RESOURCES, else <exe>/../share/cantorix, else the
//                    source tree's resources/
//   home Library/    $XDG_DATA_HOME, else ~/.local/share
//   home Documents/  $XDG_DOCUMENTS_DIR, else ~/Documents

#include <string>
#include <string_view>

namespace Paths {

// $HOME, else the home folder of the password database; no trailing '/'.
std::string HomeDir();

// The folder that stands in for "/Users/Shared/".
std::string SharedRoot();
// The data folder: SharedRoot() + "Cantorix/6.0/".
std::string SharedDataDir();
// The settings store file: SharedRoot() + ".cantorix/reg.ini".
std::string SettingsStoreFile();

// Folder of the running executable.
std::string ExeDir();
// The folder that stands in for the bundle's Contents/Resources/.
std::string ResourcesDir();

// Stand-ins for the home folder's "Library/" and "Documents/".
std::string LibraryDir();
std::string DocumentsDir();

// Rewrites a path of the original layout to its Linux place: a leading
// "/Users/Shared/", "$HOME/Library/" or "$HOME/Documents/" is replaced by the
// folder above; any other path is returned unchanged.
std::string MapPath(std::string_view path);

}  // namespace Paths
