#pragma once

// The song database a course carries: a song database file moved whole
// between a course stream (chunk "CXMD") and a file of its own. Each object
// keeps that file in a folder of its own inside the process's private
// temporary folder, so live courses never share a file; folder and file go
// with the object. Main thread.

#include <cstdint>
#include <string>

#include "courses/songdb.h"

class tStream;

class tStreamSongDatabase : public tCXSongDatabase {
public:
    // The file is "tmpCXTsongdatabase.db" with a unique name, else
    // "CXTsongdatabase.db" (the current course).
    explicit tStreamSongDatabase(bool uniqueName);
    ~tStreamSongDatabase() override;

    const char* ClassName() const override { return "tStreamSongDatabase"; }

    // Closes, then writes size bytes from the stream's position into the file
    // (0: an empty file, which Open gives the schema). Does not open.
    bool LoadFromStream(tStream& stream, std::int32_t size);
    // Closes keeping the songs, then appends the "CXMD" chunk with the whole
    // file. Returns body + 8, or 0 when the file could not be read.
    std::int32_t SaveToStream(tStream& stream);

private:
    std::string m_folder;   // empty when it could not be made
};
