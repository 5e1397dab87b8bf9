#pragma once

// Small services that many windows use: the exercise areas in display
// order, duration texts, safe file names, shortening a text to a width, the
// mask of chosen tones, fitting a window to the screen, the system country,
// and the typed accessors of the program settings record. Main thread only.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/programsettings.h"
#include "core/textconv.h"

struct tResultSummary;
struct tResultSummarySlot;

namespace DataAxs {

// The current local date-time (days since 1899-12-30); tests fix it.
double NowDateTime();
class ScopedNow {
public:
    explicit ScopedNow(double dateTime);
    ~ScopedNow();
    ScopedNow(const ScopedNow&) = delete;
    ScopedNow& operator=(const ScopedNow&) = delete;

private:
    bool m_hadFixed;
    double m_previous;
};
double Today();   // the whole day of NowDateTime

// (area name, area number) of the 14 exercise areas in display order.
void FillExerciseTypeList(std::vector<std::pair<std::string, int>>& list);

// Durations are spans in days. Totals over a day show all their hours.
std::string FormatHoursMinutes(double duration);   // "1h 05m"
std::string FormatDuration(double duration);       // "1h 30m 00s", "1m 15s", "0s"
std::string FormatSeconds(double duration);        // "3.0s" (the locale's decimal separator)

// Without ; : * / | \ < > ? " ' ` ^, double blanks halved, at most
// maxChars characters, trimmed.
std::string MakeSafeFileName(std::string_view text, int maxChars);
// The text, or its longest start + "..." narrower than width (a closing
// quote kept after the "...").
std::string ShortenTextToWidth(std::string_view text, const OSCommon::TextWidthFn& textWidth, int width,
                               bool keepQuote);
// Flags along the circle of fifths from pitch class 6 to a pitch-class mask.
std::uint16_t ToneFlagsToMask(std::span<const std::uint8_t, 12> flags);

// A rectangle (Left, Top, Right, Bottom) pulled inside the screen's
// available area: cut to its size, then moved inside it.
struct tScreenArea {
    int Left = 0;
    int Top = 0;
    int Right = 0;    // exclusive
    int Bottom = 0;   // exclusive
};
void FitWindowRect(tWindowRect& rect, const tScreenArea& available);

// The country of the user's locale ("US"); empty when it has none.
std::string GetSystemCountry();

// Record accessors.
std::uint32_t GetRecordUserID(const tProgramSettingsRec& rec);
void SetRecordUserID(tProgramSettingsRec& rec, std::uint32_t userId);
std::string GetLanguageName(const tProgramSettingsRec& rec);
// Stores the name; a changed name may switch the tone naming (Romance
// languages: fixed do) and, for Chinese, the alternative online server.
void SetLanguageName(tProgramSettingsRec& rec, std::string_view name);
std::string GetCorrectSoundName(const tProgramSettingsRec& rec);
void SetCorrectSoundName(tProgramSettingsRec& rec, std::string_view name);
std::string GetWrongSoundName(const tProgramSettingsRec& rec);
void SetWrongSoundName(tProgramSettingsRec& rec, std::string_view name);
std::string GetWaveSoundName(const tProgramSettingsRec& rec, int slot);   // slot 0 or 1
void SetWaveSoundName(tProgramSettingsRec& rec, int slot, std::string_view name);
std::string GetSetupFolder(const tProgramSettingsRec& rec);
void SetSetupFolder(tProgramSettingsRec& rec, std::string_view folder);
std::string GetCourseFolder(const tProgramSettingsRec& rec);
void SetCourseFolder(tProgramSettingsRec& rec, std::string_view folder);
std::string GetDocumentFolder(const tProgramSettingsRec& rec, bool forCourses);
// -1 (or any negative value) stands for today.
double GetStatFilterEndDate(const tProgramSettingsRec& rec);
void SetStatFilterEndDate(tProgramSettingsRec& rec, double date);
std::string GetStatFilterCourseName(const tProgramSettingsRec& rec);
void SetStatFilterCourseName(tProgramSettingsRec& rec, std::string_view name);

// Device block accessors (the block of a record, DeviceBlock()).
int GetSyncroDelay(std::span<std::uint8_t> block, int i);   // i 0 pitch, 1 percussion
void SetSyncroDelay(std::span<std::uint8_t> block, int i, int ms);
int DefaultSyncroDelay(int bufferFrames);
std::string GetSettingsFileName(std::span<std::uint8_t> block, int slot);   // SoundFont slot 0..3
void SetSettingsFileName(std::span<std::uint8_t> block, int slot, std::string_view name);
// Resets the instrument part from the built-in SoundFont's preset (preset1)
// or from the defaults.
void LoadSettingsDefaultsBlock(std::span<std::uint8_t> block, bool preset1);

// The text field of a result item (52 bytes); a text over 51 bytes loses its
// blanks first.
constexpr int kAnswerItemTextHigh = 51 - 1;
void SetAnswerItemText(std::span<std::uint8_t, 52> field, std::string_view text);

// Result-summary resets. A slot gets the exercise type and starts empty, in
// count mode for slot 0 and the count-mode areas.
void ResetSummarySlot(tResultSummarySlot& slot, int type);
// Empties the texts; full also empties the titles and the 15 slots and sets
// the earliest date to today.
void ResetResultSummary(tResultSummary& summary, bool full);
// Appends the title of the course file (through the course lookup) to the
// assigned courses, ", " between titles; an empty title adds nothing.
void AddSummaryCourseTitle(tResultSummary& summary, const std::string& courseFile);

// Makes the alternative online server the current one; set by the cloud
// client at start-up.
void SetAlternativeCloudHook(std::function<void()> hook);

}  // namespace DataAxs
