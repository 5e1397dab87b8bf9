#pragma once

// Where the plug-in's diagnostic files go: the user's cache folder, since
// the plug-in shares no settings store with its host.

#include <string>

namespace PitchFiles {

// <cache>/<name>, the cache folder being $XDG_CACHE_HOME or ~/.cache
// (created when missing); empty when neither is known.
std::string CacheFile(const std::string& name);

}  // namespace PitchFiles
