/*
 * Extracts zip archives with libzip, either all entries into one folder or a single entry into a
 * stream or memory. Folder parts of entry names are dropped, so the output is flat and entries
 * with the same bare name replace each other in archive order. The single-entry path runs from
 * UnzipEntryToMemory through UnzipEntryToStream to ExtractEntry, which writes a file in the
 * private temporary folder; the stream receives data just after that extraction has succeeded.
 * Names pass through BareEntryName and IsUsableBareName before they become part of a target path.
 */
#include "core/ziputils.h"

#include <algorithm>
#include <limits>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

#include <zip.h>

#include "core/streams.h"
#include "platform/tempdir.h"

namespace ZipUtils {

namespace {

struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }   // read only: nothing to save
};
using ArchivePtr = std::unique_ptr<zip_t, ArchiveCloser>;

struct EntryCloser {
    void operator()(zip_file_t* entry) const { zip_fclose(entry); }
};
using EntryPtr = std::unique_ptr<zip_file_t, EntryCloser>;

// Callers may pass nullptr when they do not want the text.
void SetError(std::string* error, std::string text)
{
    if (error != nullptr)
        *error = std::move(text);
}

ArchivePtr OpenArchive(const std::string& path, std::string* error)
{
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (archive == nullptr) {
        // zip_open reports a bare code, as there is no archive to ask; the zip_error_t turns it
        // into text and must be released after the text is copied.
        zip_error_t zipError;
        zip_error_init_with_code(&zipError, code);
        SetError(error, path + ": " + zip_error_strerror(&zipError));
        zip_error_fini(&zipError);
    }
    // A null archive gives an empty pointer, for which the closer is not called.
    return ArchivePtr(archive);
}

// The bare name of entry index, empty for folders and unusable names.
std::string UsableName(zip_t* archive, zip_uint64_t index)
{
    // The returned name belongs to the archive, so it is copied before use. A folder entry such as
    // "docs/" has an empty bare name and is thereby dropped.
    const char* name = zip_get_name(archive, index, ZIP_FL_ENC_GUESS);
    if (name == nullptr)
        return {};
    std::string bare = BareEntryName(name);
    return IsUsableBareName(bare) ? bare : std::string();
}

// Writes one entry to target. O_NOFOLLOW: a planted link must not redirect
// the write. A damaged entry, or one that inflates beyond maxBytes (its
// stored size may lie), leaves no partial file behind.
bool ExtractEntry(zip_t* archive, zip_uint64_t index, const std::string& target, std::string* error,
                  std::uint64_t maxBytes = std::numeric_limits<std::uint64_t>::max())
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    // An early refusal by the declared size, before the target is created or truncated. A missing
    // size is no error, since the loop below counts the real bytes.
    if (zip_stat_index(archive, index, 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE) && stat.size > maxBytes) {
        SetError(error, target + ": the entry is too large");
        return false;
    }
    const EntryPtr entry(zip_fopen_index(archive, index, 0));
    if (!entry) {
        SetError(error, zip_strerror(archive));
        return false;
    }
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        SetError(error, target + ": cannot be written");
        return false;
    }
    tFileStream out(fd);
    std::vector<std::uint8_t> piece(64 * 1024);
    bool ok = true;
    std::uint64_t total = 0;
    for (;;) {
        const zip_int64_t got = zip_fread(entry.get(), piece.data(), piece.size());
        if (got < 0) {
            SetError(error, zip_file_strerror(entry.get()));
            ok = false;
            break;
        }
        if (got == 0)
            break;
        total += static_cast<std::uint64_t>(got);
        // Checked before the write, so the file never grows beyond the limit. With maxBytes 100000
        // and full pieces of 65536, the first is written and the second, making 131072, is
        // refused.
        if (total > maxBytes) {
            SetError(error, target + ": the entry is too large");
            ok = false;
            break;
        }
        if (out.Write(piece.data(), static_cast<std::size_t>(got)) != static_cast<std::size_t>(got)) {
            SetError(error, target + ": cannot be written");
            ok = false;
            break;
        }
    }
    if (!ok)
        ::unlink(target.c_str());
    return ok;
}

std::string WithSlash(std::string folder)
{
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

}   // namespace

// Cuts at the last slash or backslash, as archives may use either: "a/b\c.txt" gives "c.txt", and
// a name without a separator is returned whole.
std::string BareEntryName(std::string_view name)
{
    const std::size_t cut = name.find_last_of("/\\");
    return std::string(cut == std::string_view::npos ? name : name.substr(cut + 1));
}

// The leading-dot rule refuses "." and ".." along with hidden files. An embedded zero byte is
// refused because c_str() would end the path there and another file would be written.
bool IsUsableBareName(std::string_view bareName)
{
    return !bareName.empty() && bareName.front() != '.' && bareName.find('\0') == std::string_view::npos
        && bareName.find_first_of("/\\") == std::string_view::npos;
}

bool UnzipAll(const std::string& archivePath, const std::string& folder, std::string* error)
{
    const ArchivePtr archive = OpenArchive(archivePath, error);
    if (!archive)
        return false;
    const std::string target = WithSlash(folder);
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        const std::string name = UsableName(archive.get(), index);
        // Entries without a usable name are skipped silently, while the first failed extraction
        // ends the run; files extracted before it stay in the folder.
        if (!name.empty() && !ExtractEntry(archive.get(), index, target + name, error))
            return false;
    }
    return true;
}

bool UnzipEntryToStream(const std::string& archivePath, const std::string& entryName, tStream& stream,
                        std::string* error, std::uint64_t maxBytes)
{
    const std::string bare = BareEntryName(entryName);
    // An unusable name, like an entry that is not found below, returns false without setting an
    // error text.
    if (!IsUsableBareName(bare))
        return false;
    const ArchivePtr archive = OpenArchive(archivePath, error);
    if (!archive)
        return false;

    // Entries are written one after another under the same bare name, so the
    // last match is the one that stays.
    zip_int64_t match = -1;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        if (UsableName(archive.get(), static_cast<zip_uint64_t>(i)) == bare)
            match = i;
    }
    if (match < 0)
        return false;

    const std::string& tempDir = Paths::PrivateTempDir();
    if (tempDir.empty()) {
        SetError(error, "no private temporary folder");
        return false;
    }
    // A leftover of the same name is removed first: O_NOFOLLOW would make the open fail on a link,
    // and an existing file would be written into instead of created anew.
    const std::string target = tempDir + bare;
    ::unlink(target.c_str());
    if (!ExtractEntry(archive.get(), static_cast<zip_uint64_t>(match), target, error, maxBytes))
        return false;

    bool ok = false;
    if (const auto file = tFileStream::OpenRead(target)) {
        const std::int64_t size = file->Size();
        // Success needs the full file size copied; on a short copy the stream may already hold
        // part of the data.
        ok = size >= 0 && stream.CopyFrom(*file, size) == size;
    }
    ::unlink(target.c_str());
    return ok;
}

bool UnzipEntryToMemory(const std::string& archivePath, const std::string& entryName, std::uint32_t& size,
                        std::vector<std::uint8_t>& data, std::string* error, std::uint64_t maxBytes)
{
    // Both outputs are emptied first, so a failure leaves no old data behind.
    size = 0;
    data.clear();
    tMemoryStream memory;
    // The limit is capped at 0xFFFFFFFF so that the length fits the 32-bit size.
    if (!UnzipEntryToStream(archivePath, entryName, memory, error, std::min<std::uint64_t>(maxBytes, 0xFFFFFFFFull)))
        return false;
    data = memory.Bytes();
    size = static_cast<std::uint32_t>(data.size());
    return true;
}

}   // namespace ZipUtils
