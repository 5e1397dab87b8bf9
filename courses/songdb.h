#pragma once

// The song database object that the exercise kernel owns. For now it holds
// no songs: it opens and closes without a file, resolves no reference and
// reports nothing, so setups that name songs simply find none. Main thread.

#include <cstdint>
#include <string>
#include <vector>

#include "core/setups/setuprecords.h"

class tCXSongDatabase : public ISongDatabase {
public:
    tCXSongDatabase() = default;
    ~tCXSongDatabase() override = default;
    tCXSongDatabase(const tCXSongDatabase&) = delete;
    tCXSongDatabase& operator=(const tCXSongDatabase&) = delete;

    bool Open(bool keepSongList) override;
    void Close(bool keepSongList) override;
    // No song is ever found.
    bool ResolveSong(tLessonSongReference& reference) override;
    void ReportMissingSongs(int count) override;
    // Deletes songs by row ID; returns how many went (none here).
    virtual int DeleteSongs(const std::vector<std::int64_t>& rowIds);
    // Merges another song database file; false (nothing merged) here.
    virtual bool ImportDatabase(const std::string& fileName);

    bool IsOpen() const { return m_open; }

private:
    bool m_open = false;
};
