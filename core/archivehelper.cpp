#include "core/archivehelper.h"

#include <cstdio>
#include <filesystem>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <zip.h>

#include "core/streams.h"

namespace ArchiveHelper {

namespace {

// libzip writes no file for an archive without entries; an empty export
// still gets a valid archive: the end-of-central-directory record alone.
bool WriteEmptyArchive(const std::string& archivePath)
{
    const std::uint8_t record[22] = {0x50, 0x4B, 0x05, 0x06};
    std::string staged = archivePath + ".XXXXXX";
    const int fd = ::mkstemp(staged.data());
    if (fd < 0)
        return false;
    bool ok;
    {
        tFileStream out(fd);
        ok = out.Write(record, sizeof record) == sizeof record && out.Sync();
    }
    // mkstemp makes 0600; an archive is an ordinary file for its user.
    ok = ok && ::chmod(staged.c_str(), 0644) == 0 && std::rename(staged.c_str(), archivePath.c_str()) == 0;
    if (!ok)
        ::unlink(staged.c_str());
    return ok;
}

}   // namespace

bool ZipFilesToArchive(const std::string& archivePath, const std::vector<std::string>& files)
{
    if (files.empty())
        return WriteEmptyArchive(archivePath);
    int code = 0;
    // libzip stages the archive in a temporary file beside it and renames it
    // on close (ZIP_TRUNCATE never reads the old file), so a failure, a full
    // disk or a kill leaves an existing archive untouched.
    zip_t* archive = zip_open(archivePath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (archive == nullptr)
        return false;
    for (const std::string& file : files) {
        const std::string name = std::filesystem::path(file).filename().string();
        zip_source_t* source = name.empty() ? nullptr : zip_source_file(archive, file.c_str(), 0, 0);
        if (source == nullptr) {
            zip_discard(archive);
            return false;
        }
        if (zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(source);
            zip_discard(archive);
            return false;
        }
    }
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        return false;
    }
    return true;
}

}   // namespace ArchiveHelper
