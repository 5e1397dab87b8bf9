#pragma once

// Songs and song database files made by the tests themselves.

#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "courses/song.h"
#include "courses/songdb.h"
#include "music/tests/note_fixtures.h"
#include "music/voicelists.h"
#include "platform/tests/temp_folder.h"

// A song whose single voice holds `quarters` quarter notes from `pitch` up
// (4/4, so four to a bar), stored as its voice bytes.
inline std::unique_ptr<tCXSong> MakeSong(const std::string& title, int quarters, int pitch = 60)
{
    auto song = std::make_unique<tCXSong>("", "", title, "", 120, 4, false, 0, 0);
    tCXVoiceListEdit voices(true, 0, false);
    voices.TimeSignature().SetPreset(4);
    voices.System().AddStave(kClefTreble, false);
    auto voice = std::make_unique<tCXStaffVoice>(true);
    tCXStaffVoice* v = voice.get();
    voices.Add(std::move(voice));
    for (int i = 0; i < quarters; ++i)
        v->AddNote(MakeNote(pitch + i % 12, 4));
    EXPECT_TRUE(song->SetVoices(voices));
    return song;
}

// Stores a new song (title, quarters) and returns the listed object.
inline tCXSong* StoreSong(tCXSongDatabase& db, const std::string& title, int quarters, int pitch = 60)
{
    std::unique_ptr<tCXSong> song = MakeSong(title, quarters, pitch);
    tCXSong* stored = song.get();
    EXPECT_TRUE(db.SaveSong(song, false)) << title;
    return stored;
}

// Runs SQL on a file directly, outside any song database object.
inline void RawExec(const std::string& path, const std::string& sql)
{
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &handle), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "") << " in " << sql;
    sqlite3_free(error);
    sqlite3_close(handle);
}

// The first column of each row of a query on a file, as text.
inline std::vector<std::string> RawQuery(const std::string& path, const std::string& sql)
{
    std::vector<std::string> rows;
    sqlite3* handle = nullptr;
    if (sqlite3_open_v2(path.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(handle);
        return rows;
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(handle, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK)
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const auto* text = sqlite3_column_text(statement, 0);
            rows.push_back(text ? reinterpret_cast<const char*>(text) : "");
        }
    sqlite3_finalize(statement);
    sqlite3_close(handle);
    return rows;
}

// A read-write database on a file of the test's folder.
struct SongDbFixture {
    explicit SongDbFixture(const char* prefix = "songdb") : folder(prefix) { db.Path = folder.Path("songs.db"); }
    TempFolder folder;
    tCXSongDatabase db;
};
