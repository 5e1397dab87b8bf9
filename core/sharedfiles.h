#pragma once

// Whole data files of the shared folder opened as streams that keep other
// openers out for as long as the stream lives: a shared open lets other
// readers in and keeps writers out, an exclusive open keeps everyone out.
// A file held elsewhere is tried 10 times 200 ms apart (the windows keep
// processing events), then the user chooses Retry or Cancel. Main thread.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "core/streams.h"

class tSharedFiles {
public:
    static constexpr int kAttemptsPerCycle = 10;
    static constexpr int kAttemptDelayMs = 200;
    // Interface text of the busy-file question.
    static constexpr int kTxtFileInUse = 5032;

    // Read only, other writers denied. A missing file gives nullptr at once
    // (no box) unless createIfMissing, which creates it empty (0666).
    static std::unique_ptr<tFileStream> OpenShared(const std::string& path, bool createIfMissing);
    // Read and write, all other openers denied. A missing file is created
    // empty first; createNew empties an existing file once it is held.
    // After Cancel an information box gives errorPrefix, the reason and the
    // path, and nullptr is returned.
    static std::unique_ptr<tFileStream> OpenExclusive(const std::string& path, std::string_view errorPrefix,
                                                      bool createNew);
    // Whole-file rewrite (Files::ReplaceContents) while the file is held as
    // OpenExclusive holds it, with the same waiting, question and report.
    // False when the file was not replaced: the old one is kept, and a file
    // that was missing is not left behind empty.
    static bool ReplaceContents(const std::string& path, std::span<const std::uint8_t> bytes,
                                std::string_view errorPrefix);
};
