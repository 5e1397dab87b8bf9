#pragma once

// The song-stream reader's fuzz entry, shared by the libFuzzer target
// (songstream_fuzz.cpp) and the plain CTest driver in songstream_test.cpp.
// A stream that loads must save, and what it saves must load and save again
// to the same bytes; anything else aborts.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "core/streams.h"
#include "music/songstream.h"
#include "music/voicelists.h"

namespace SongStreamFuzz {

inline std::vector<std::uint8_t> SaveBytes(const tCXVoiceListStaff& list)
{
    tMemoryStream out;
    if (list.SaveToStream(out) != tSongStreamStatus::Ok)
        std::abort();
    return out.Bytes();
}

inline int FuzzOne(const std::uint8_t* data, std::size_t size)
{
    tMemoryStream in(std::vector<std::uint8_t>(data, data + size));
    tCXVoiceListStaff list(true, 0);
    const tSongStreamStatus status = list.LoadFromStream(in);
    if (status == tSongStreamStatus::Damaged || status == tSongStreamStatus::NotASong) {
        if (!list.IsEmpty())   // a refused stream must leave the list as it was
            std::abort();
        return 0;
    }
    const std::vector<std::uint8_t> first = SaveBytes(list);
    tMemoryStream again(first);
    tCXVoiceListStaff reloaded(true, 0);
    if (reloaded.LoadFromStream(again) != tSongStreamStatus::Ok)
        std::abort();
    if (SaveBytes(reloaded) != first)
        std::abort();
    return 0;
}

}  // namespace SongStreamFuzz
