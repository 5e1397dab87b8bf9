#pragma once

// The header of a course: title, description, author, creation time, course
// ID and a summary of every lesson group, so that a course can be shown
// without reading its lessons; its 64-bit course key; its stored form (the
// CXTH chunk, and the header record of the older file format). Main thread.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class tStream;

constexpr int kTutorAreaCount = 15;   // 0 the lesson plan, 1..14 the exercise areas
constexpr std::uint16_t kTutorFormatChunks = 600;
constexpr std::uint16_t kTutorFormatOld = 24234;   // 0x5EAA, also the old file's magic word
constexpr int kOldTutorHeaderSize = 446;

struct tTutorGroupHeaderV6 {
    std::string Name;             // the group's stored name; empty: the default name
    std::uint16_t LessonCount = 0;
    std::uint16_t GroupNumber = 0;
    std::uint8_t Area = 0;        // 0..14
    std::string Spare;            // carried through, never filled
};
using tGroupHeaderList = std::vector<tTutorGroupHeaderV6>;

class tTutorHeaderV6 {
public:
    tTutorHeaderV6() { Clear(); }

    void Clear();
    // Table 0 emptied; areas 1..14 get one empty record each, or none; grouping 1.
    void InitAreaGroups(bool oneGroupEach);
    // The title, or the file name without folder, cut before its first ".".
    std::string GetTitle() const;
    // Course ID in the low half; the creation time in tenths of a second,
    // rounded half up, in the high half (its low 32 bits).
    std::uint64_t GetCourseKey() const;
    // The same with the tenths rounded ties to even (older keys).
    std::uint64_t GetOldCourseKey() const;
    bool MatchesCourseKey(std::uint64_t key) const;

    // The CXTH chunk; returns the bytes written with the chunk header.
    int WriteChunk(tStream& stream) const;
    // A CXTH body; false after the first short read of the fixed fields or
    // the group records (the rest is then not read). Records of areas above
    // 14 are dropped.
    bool ReadBody(tStream& stream);
    // The 446-byte header record of the older format, with the lesson counts
    // of areas 1..12; false on a short read or a negative count.
    bool ReadOldHeader(tStream& stream);

    std::string Title;
    double CreationTime = -1.0;        // days; -1 unset
    std::uint16_t FormatMarker = 0;    // 0 in memory, 600 chunk file, 24234 old file
    std::uint8_t Grouping = 0;         // 0 unset, 1 by exercise area, 2 lesson plan
    std::string FileName;
    std::string Description;
    std::string Author;
    std::uint32_t CourseID = 0;
    std::array<tGroupHeaderList, kTutorAreaCount> Groups;
};

namespace TutorAxs {
// The header of a course file (path macros expanded; its FileName is the
// expanded path), reading only the first chunks; null for a missing file,
// a file of neither format or a damaged header.
std::unique_ptr<tTutorHeaderV6> ReadCourseHeader(const std::string& fileName);
}  // namespace TutorAxs
