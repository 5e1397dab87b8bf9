#pragma once

// Unpacking zip archives for the user-data import, compressed MusicXML and
// user copies. Entries are matched and written under their bare file names:
// every folder part (before "/" or "\") is dropped, so all files land
// directly in the target folder. Main thread.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class tStream;

namespace ZipUtils {

// The entry name without its folder parts: "a/b\\c.txt" gives "c.txt".
std::string BareEntryName(std::string_view name);
// True for a bare name that may become a file name: not empty, no leading "."
// (which also rules out "." and ".."), no NUL.
bool IsUsableBareName(std::string_view bareName);

// The most one entry may unpack to by default, as much as the user-data
// import allows for a results file.
inline constexpr std::uint64_t kMaxEntryBytes = 256u << 20;

// Extracts every file entry into folder (which must exist) under its bare
// name; a later entry of the same name replaces an earlier one; unusable
// names are skipped. False when the archive cannot be read or an entry is
// damaged or cannot be written; error (if given) then tells why.
bool UnzipAll(const std::string& archivePath, const std::string& folder, std::string* error = nullptr);

// Unpacks the entry whose bare name equals the bare form of entryName (the
// last one when several match) through the process's private temporary
// folder and writes its bytes to the stream at its position. False when no
// entry matches (the stream is untouched), the archive cannot be read or the
// entry unpacks to more than maxBytes (error tells why).
bool UnzipEntryToStream(const std::string& archivePath, const std::string& entryName, tStream& stream,
                        std::string* error = nullptr, std::uint64_t maxBytes = kMaxEntryBytes);

// As UnzipEntryToStream into a fresh buffer: size and data on success; size 0
// and no data on failure.
bool UnzipEntryToMemory(const std::string& archivePath, const std::string& entryName, std::uint32_t& size,
                        std::vector<std::uint8_t>& data, std::string* error = nullptr,
                        std::uint64_t maxBytes = kMaxEntryBytes);

// Does nothing; the data import calls it after taking over a block.
inline void EmptyHook() {}

}   // namespace ZipUtils
