/*
 * Gives a course's song database a private file and moves that file as raw bytes into and out of a
 * course stream. If the constructor cannot make the folder, it sets no Path, and loading and
 * saving give up on an empty one. Both close the database before they touch the file, and neither
 * opens it again.
 */
#include "courses/streamsongdb.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "core/streams.h"
#include "platform/files.h"
#include "platform/tempdir.h"

namespace {

std::string MakeOwnFolder()
{
    const std::string& base = Paths::PrivateTempDir();
    if (base.empty())
        return {};
    // mkdtemp writes the real name over the six X characters, so it needs a string it may change.
    std::string pattern = base + "songdb-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr)
        return {};
    return pattern + "/";
}

}  // namespace

tStreamSongDatabase::tStreamSongDatabase(bool uniqueName) : m_folder(MakeOwnFolder())
{
    if (!m_folder.empty())
        Path = m_folder + (uniqueName ? "tmp" : "") + "CXTsongdatabase.db";
}

tStreamSongDatabase::~tStreamSongDatabase()
{
    // The handlers are cleared first so that this Close does not call them during destruction.
    OnSongDelete = nullptr;
    OnDatabaseClose = nullptr;
    Close(false);
    // rmdir takes only an empty folder, so the database and its lock file have to go first.
    if (m_folder.empty())
        return;
    (void)std::remove(Path.c_str());
    (void)std::remove(tSongDatabaseLock::LockPath(Path).c_str());
    (void)::rmdir(m_folder.c_str());
}

bool tStreamSongDatabase::LoadFromStream(tStream& stream, std::int32_t size)
{
    Close(false);
    if (Path.empty() || size < 0)
        return false;
    const Files::OpenResult opened =
        Files::Open(Path, Files::Access::ReadWrite, Files::Deny::All, Files::Create::Truncate);
    if (opened.fd < 0)
        return false;
    bool ok = true;
    {
        tFileStream file(opened.fd);
        // CopyFrom takes 0 as "the whole stream": an empty body copies nothing.
        if (size > 0)
            ok = file.CopyFrom(stream, size) == size;
    }
    (void)::chmod(Path.c_str(), 0666);
    return ok;
}

std::int32_t tStreamSongDatabase::SaveToStream(tStream& stream)
{
    Close(true);
    if (Path.empty())
        return 0;
    const Files::OpenResult opened = Files::Open(Path, Files::Access::Read, Files::Deny::Write, Files::Create::No);
    if (opened.fd < 0)
        return 0;
    tFileStream file(opened.fd);
    const std::int64_t size = file.Size();
    // The limit leaves room for the 8 added to the result: 0x7FFFFFF7 + 8 is 0x7FFFFFFF, the
    // largest std::int32_t. Returning here also leaves the stream untouched.
    if (size < 0 || size > 0x7FFFFFF7)
        return 0;
    OSCommon::WriteLongwordValue(stream, OSCommon::ChunkId("CXMD"));
    // The size is settled only after copying, so BeginChunk notes the place and PatchChunkSize
    // fills in what was really copied.
    std::int64_t position = 0;
    OSCommon::BeginChunk(stream, position);
    std::int64_t copied = 0;
    if (size > 0) {
        file.Seek(0, tSeekOrigin::soBeginning);
        copied = stream.CopyFrom(file, size);
    }
    (void)OSCommon::PatchChunkSize(stream, position, static_cast<std::uint32_t>(copied));
    return static_cast<std::int32_t>(copied + 8);
}
