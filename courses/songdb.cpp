#include "courses/songdb.h"

bool tCXSongDatabase::Open(bool keepSongList)
{
    (void)keepSongList;
    m_open = true;
    return true;
}

void tCXSongDatabase::Close(bool keepSongList)
{
    (void)keepSongList;
    m_open = false;
}

bool tCXSongDatabase::ResolveSong(tLessonSongReference& reference)
{
    (void)reference;
    return false;
}

void tCXSongDatabase::ReportMissingSongs(int count) { (void)count; }

int tCXSongDatabase::DeleteSongs(const std::vector<std::int64_t>& rowIds)
{
    (void)rowIds;
    return 0;
}

bool tCXSongDatabase::ImportDatabase(const std::string& fileName)
{
    (void)fileName;
    return false;
}
