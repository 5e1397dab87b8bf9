#pragma once

// What every libFuzzer target of the project shares: its seeds are made by
// the target itself (no checked-in corpus) and written into the first corpus
// folder named on the command line while that folder is empty.

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace FuzzSeeds {

using tSeeds = std::vector<std::vector<std::uint8_t>>;

inline std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

inline void WriteIfEmpty(int argc, char** argv, const tSeeds& seeds)
{
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-')
            continue;
        const std::filesystem::path folder(argv[i]);
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (!std::filesystem::is_directory(folder, error) || !std::filesystem::is_empty(folder, error))
            return;
        for (std::size_t n = 0; n < seeds.size(); ++n) {
            std::ofstream out(folder / ("seed-" + std::to_string(n)), std::ios::binary);
            out.write(reinterpret_cast<const char*>(seeds[n].data()), static_cast<std::streamsize>(seeds[n].size()));
        }
        return;
    }
}

}  // namespace FuzzSeeds
