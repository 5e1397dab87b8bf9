#pragma once

// Whole-file rewrites. The new contents go to "<path>.tmp" beside the file,
// reach the disk and are renamed over the file, so a reader finds the old
// contents or the new ones, never a mix, and a failure leaves the old file.
// Writers take turns on the deny-mode lock of the file they replace (an open
// with Deny::All); Files::Open checks after locking that the path still names
// the locked file, so a writer that waited on a file renamed away meanwhile
// locks its replacement instead.

#include <cstdint>
#include <span>
#include <string>

#include "platform/files.h"

namespace Files {

constexpr int kReplaceLockAttempts = 10;
constexpr int kReplaceLockDelayMs = 50;

// Replaces the contents of path by bytes. The caller holds path's lock
// (LockForReplace, or an exclusive open of its own). The new file gets mode
// 0666 whatever the umask. Below the shared root the folder is reached
// without links and a link or another kind of file in path's place is
// refused (Files::IsRefusal), never replaced. A "<path>.tmp" left by an interrupted rewrite is
// removed first, never written through. Returns 0, or the errno of the step
// that failed; path is then untouched and no temporary file is left. Any thread.
[[nodiscard]] int ReplaceContents(const std::string& path, std::span<const std::uint8_t> bytes);

// The lock a rewrite holds: path opened read and write with every other
// opener denied, created (0666) when missing. A busy file is tried attempts
// times in all, delayMs apart through Sleeper(). Any thread.
[[nodiscard]] OpenResult LockForReplace(const std::string& path, int attempts = kReplaceLockAttempts,
                                        int delayMs = kReplaceLockDelayMs);

// Takes the lock, replaces the contents and lets the lock go. A file that
// this call created only for its lock is removed again when the rewrite
// fails. Returns 0, kBusy when the lock stayed taken, or the errno.
[[nodiscard]] int ReplaceContentsLocked(const std::string& path, std::span<const std::uint8_t> bytes,
                                        int attempts = kReplaceLockAttempts, int delayMs = kReplaceLockDelayMs);

}  // namespace Files
