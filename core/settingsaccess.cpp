/*
 * Offers small shared services: duration texts, safe and shortened names, window fitting, and
 * typed access to fields of the settings record and its device block. The accessors keep no data;
 * they turn a slot or index into a byte offset and let the record store the value. The time
 * functions share one clock that can be fixed, and the filter dates and summary reset follow it.
 * Changing the language can reach further, saving a common option and calling the hook set at
 * start-up.
 */
#include "core/settingsaccess.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <unicode/unistr.h>

#include "core/commonoptions.h"
#include "core/coursestates.h"
#include "core/datelocale.h"
#include "core/globaltexts.h"
#include "core/results.h"
#include "core/resultsummary.h"
#include "core/sysinfo.h"
#include "core/textconv.h"

namespace DataAxs {
namespace {

bool g_nowFixed = false;
double g_fixedNow = 0.0;
std::function<void()> g_alternativeCloudHook;

// Each area from 1 to 14 stands here once. The row differs from the area number: the first row is
// area 3.
constexpr int kDisplayOrder[14] = {3, 2, 12, 1, 7, 10, 8, 5, 4, 11, 6, 13, 14, 9};
constexpr double kMsPerDay = 86400000.0;

std::string TwoDigits(long long v)
{
    return (v < 10 ? "0" : "") + std::to_string(v);
}

// Rounds to milliseconds before any whole-number division. A minute held as a fraction of a day
// may come out just below 60000 ms, and cutting it off would lose a minute.
long long WholeMs(double duration) { return std::llround(duration * kMsPerDay); }

std::string LowerText(std::string_view text)
{
    std::string out;
    icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())))
        .toLower()
        .toUTF8String(out);
    return out;
}

std::size_t CharCount(std::string_view text)
{
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(),
                                                  [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// With the option already set, in memory or in the store, neither the save nor the hook runs.
// Otherwise the hook runs even after a failed save, so the running program still switches.
void UseAlternativeServerForChinese()
{
    if (HasCommonOption(CommonSettingsRec, kCommonOptionAlternativeCloud))
        return;
    (void)LoadCommonSettings(CommonSettingsRec);
    if (HasCommonOption(CommonSettingsRec, kCommonOptionAlternativeCloud))
        return;
    SetCommonOption(CommonSettingsRec, kCommonOptionAlternativeCloud, true);
    (void)SaveCommonSettings(CommonSettingsRec, false);   // a failure was shown by the open
    if (g_alternativeCloudHook)
        g_alternativeCloudHook();
}

// Built-in SoundFont preset of the instrument part: block offsets 50..89, then 110..121.
constexpr std::uint16_t kPreset1Profiles[20] = {0, 0, 95, 60, 0, 1, 1, 95, 60, 0,
                                                9, 0, 110, 77, 128, 9, 0, 125, 76, 128};
constexpr std::uint16_t kPreset1Strings[6] = {1, 1, 1, 1, 1, 1};

}  // namespace

double NowDateTime() { return g_nowFixed ? g_fixedNow : DateLocale::Now(); }

// Keeps the earlier flag and value so that objects can be nested. Each must end before the one
// around it; the outermost brings the real clock back.
ScopedNow::ScopedNow(double dateTime) : m_hadFixed(g_nowFixed), m_previous(g_fixedNow)
{
    g_nowFixed = true;
    g_fixedNow = dateTime;
}

ScopedNow::~ScopedNow()
{
    g_nowFixed = m_hadFixed;
    g_fixedNow = m_previous;
}

double Today() { return std::floor(NowDateTime()); }

void FillExerciseTypeList(std::vector<std::pair<std::string, int>>& list)
{
    list.clear();
    const auto& names = GlobalTexts::Tables().ExerciseNames;
    for (const int area : kDisplayOrder)
        list.emplace_back(names[static_cast<std::size_t>(area)], area);
}

// Negative spans count as zero and seconds are cut off: 65 minutes 59 seconds gives "1h 05m", a
// day and a half "36h 00m".
std::string FormatHoursMinutes(double duration)
{
    const long long minutes = std::max(0LL, WholeMs(duration)) / 60000;
    return std::to_string(minutes / 60) + "h " + TwoDigits(minutes % 60) + "m";
}

// The hour form needs more than an hour, so exactly one hour reads "60m 00s". Parts of a second
// are dropped: half a second gives "0m 00s".
std::string FormatDuration(double duration)
{
    const long long seconds = WholeMs(duration) / 1000;
    if (duration > 1.0L / 24.0L)
        return std::to_string(seconds / 3600) + "h " + TwoDigits(seconds / 60 % 60) + "m " + TwoDigits(seconds % 60) + "s";
    if (duration > 0)
        return std::to_string(seconds / 60) + "m " + TwoDigits(seconds % 60) + "s";
    return "0s";
}

std::string FormatSeconds(double duration)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%1.1f", duration * 86400.0);
    return std::string(buffer) + "s";
}

std::string MakeSafeFileName(std::string_view text, int maxChars)
{
    constexpr std::string_view kUnsafe = ";:*/|\\<>?\"'`^";
    std::string kept;
    for (const char c : text)
        if (kUnsafe.find(c) == std::string_view::npos)
            kept += c;
    // Runs after the filter, because a removed sign can bring two blanks together, as in "a / b".
    // Each pair gives one blank, so a run of four leaves two.
    std::string halved;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        halved += kept[i];
        if (kept[i] == ' ' && i + 1 < kept.size() && kept[i + 1] == ' ')
            ++i;
    }
    // The trim comes last, as the cut may end on a blank. The result can be empty.
    return OSCommon::TrimBlanks(OSCommon::CopyUTF8Chars(halved, 1, std::max(0, maxChars)));
}

// Takes off one more character per round until the text is narrower than width. With one unit per
// character and width 6, the text "abcd" including its quotes measures 6 and shrinks to the two
// quotes around the dots, which measure 5.
std::string ShortenTextToWidth(std::string_view text, const OSCommon::TextWidthFn& textWidth, int width,
                               bool keepQuote)
{
    std::string result(text);
    bool quoted = keepQuote;
    if (!text.empty() && text.back() == '"') {
        quoted = true;
        result.pop_back();
    }
    if (quoted)
        result += '"';
    if (!textWidth)
        return result;
    // n counts a closing quote too, so the first cut may remove just that. At n = 0 the loop ends
    // with the dots, even if they are still too wide.
    int n = static_cast<int>(CharCount(text));
    while (n > 0 && textWidth(result) >= width) {
        --n;
        result = OSCommon::CopyUTF8Chars(text, 1, n) + "...";
        if (quoted)
            result += '"';
    }
    return result;
}

// Flag i stands for pitch class 7 * (i + 6) mod 12: flag 0 sets bit 6, flag 1 bit 1, flag 6 bit 0.
// As 7 and 12 share no factor, no two flags meet in one bit.
std::uint16_t ToneFlagsToMask(std::span<const std::uint8_t, 12> flags)
{
    std::uint16_t mask = 0;
    for (int i = 0; i < 12; ++i)
        if (flags[static_cast<std::size_t>(i)] != 0)
            mask = static_cast<std::uint16_t>(mask | 1u << (7 * (i + 6) % 12));
    return mask;
}

// Cuts the size first, so that moving the window cannot push its opposite edge outside. In an area
// from 0 to 800, a window at 100..1000 is cut to 100..900, then moved to 0..800.
void FitWindowRect(tWindowRect& r, const tScreenArea& a)
{
    const int availableHeight = a.Bottom - a.Top;
    const int availableWidth = a.Right - a.Left;
    if (r.Bottom - r.Top > availableHeight)
        r.Bottom = r.Top + availableHeight;
    if (r.Top < a.Top) {
        r.Top = a.Top;   // the bottom edge stays: the window loses its top part
    } else if (r.Bottom > a.Bottom) {
        const int up = r.Bottom - a.Bottom;
        r.Top -= up;
        r.Bottom -= up;
    }
    if (r.Right - r.Left > availableWidth)
        r.Right = r.Left + availableWidth;
    // Unlike at the top edge, the window moves with its width kept: -50..450 becomes 0..500.
    if (r.Left < a.Left) {
        const int right = a.Left - r.Left;
        r.Left += right;
        r.Right += right;
    } else if (r.Right > a.Right) {
        const int left = r.Right - a.Right;
        r.Left -= left;
        r.Right -= left;
    }
}

std::string GetSystemCountry()
{
    std::string locale, country;
    OSCommon::GetAppleLocale(locale);
    OSCommon::CountryFromLocale(locale, country);
    return country;
}

std::uint32_t GetRecordUserID(const tProgramSettingsRec& rec) { return rec.Key(); }
void SetRecordUserID(tProgramSettingsRec& rec, std::uint32_t userId) { rec.SetKey(userId); }

std::string GetLanguageName(const tProgramSettingsRec& rec) { return rec.Text(kPsLanguageName, kPsLanguageNameHigh); }

// The name is read back after storing, so the comparison sees what the field holds; a change of
// case alone does nothing. ApplyLanguage writes the field directly, so loading the settings sets
// off none of these effects.
void SetLanguageName(tProgramSettingsRec& rec, std::string_view name)
{
    const std::string old = LowerText(GetLanguageName(rec));
    rec.SetText(kPsLanguageName, kPsLanguageNameHigh, name);
    const std::string now = LowerText(GetLanguageName(rec));
    if (now == old)
        return;
    if (now == "espanol" || now == "francais" || now == "italiano" || now.find("portugues") != std::string::npos)
        rec.SetByte(kPsToneNamingStyle, 2);   // fixed do
    if (now.find("chinese") != std::string::npos)
        UseAlternativeServerForChinese();
}

std::string GetCorrectSoundName(const tProgramSettingsRec& rec) { return rec.Text(kPsCorrectSound, kPsSoundNameHigh); }
void SetCorrectSoundName(tProgramSettingsRec& rec, std::string_view n) { rec.SetText(kPsCorrectSound, kPsSoundNameHigh, n); }
std::string GetWrongSoundName(const tProgramSettingsRec& rec) { return rec.Text(kPsWrongSound, kPsSoundNameHigh); }
void SetWrongSoundName(tProgramSettingsRec& rec, std::string_view n) { rec.SetText(kPsWrongSound, kPsSoundNameHigh, n); }

// The names lie one after the other, slot 1 starting kPsSoundNameSize bytes after slot 0. Any
// other slot reads as empty, and writing to it is ignored.
std::string GetWaveSoundName(const tProgramSettingsRec& rec, int slot)
{
    if (slot < 0 || slot > 1)
        return {};
    return rec.Text(kPsWaveSounds + kPsSoundNameSize * static_cast<std::size_t>(slot), kPsSoundNameHigh);
}

void SetWaveSoundName(tProgramSettingsRec& rec, int slot, std::string_view name)
{
    if (slot >= 0 && slot <= 1)
        rec.SetText(kPsWaveSounds + kPsSoundNameSize * static_cast<std::size_t>(slot), kPsSoundNameHigh, name);
}

std::string GetSetupFolder(const tProgramSettingsRec& rec) { return rec.Text(kPsSetupFolder, kPsPathHigh); }
void SetSetupFolder(tProgramSettingsRec& rec, std::string_view f) { rec.SetText(kPsSetupFolder, kPsPathHigh, f); }
std::string GetCourseFolder(const tProgramSettingsRec& rec) { return rec.Text(kPsCourseFolder, kPsPathHigh); }
void SetCourseFolder(tProgramSettingsRec& rec, std::string_view f) { rec.SetText(kPsCourseFolder, kPsPathHigh, f); }

std::string GetDocumentFolder(const tProgramSettingsRec& rec, bool forCourses)
{
    return forCourses ? GetCourseFolder(rec) : GetSetupFolder(rec);
}

double GetStatFilterEndDate(const tProgramSettingsRec& rec)
{
    const double stored = rec.Double(kPsStatFilterEndDate);
    return stored >= 0 ? stored : Today();
}

// Today is stored as -1 so that the filter moves on with the calendar: set on day 45000, it reads
// as 45001 a day later. Another date keeps its time of day.
void SetStatFilterEndDate(tProgramSettingsRec& rec, double date)
{
    rec.SetDouble(kPsStatFilterEndDate, std::floor(date) == Today() ? -1.0 : date);
}

std::string GetStatFilterCourseName(const tProgramSettingsRec& rec)
{
    return rec.Text(kPsStatFilterCourseName, kPsStatFilterCourseNameHigh);
}

void SetStatFilterCourseName(tProgramSettingsRec& rec, std::string_view name)
{
    rec.SetText(kPsStatFilterCourseName, kPsStatFilterCourseNameHigh, name);
}

// A negative stored delay means "not set" and gives way to the default for the block's buffer
// size, as does an index other than 0 or 1. An absent delay is loaded as -1 and takes this path.
int GetSyncroDelay(std::span<std::uint8_t> block, int i)
{
    const tByteImageView view(block);
    const int stored = i == 0 || i == 1 ? view.SmallInt(kDbSyncroDelays + 2 * static_cast<std::size_t>(i)) : -1;
    return stored >= 0 ? stored : DefaultSyncroDelay(view.Word(kDbBufferFrames));
}

void SetSyncroDelay(std::span<std::uint8_t> block, int i, int ms)
{
    if (i == 0 || i == 1)
        tByteImageView(block).SetSmallInt(kDbSyncroDelays + 2 * static_cast<std::size_t>(i), static_cast<std::int16_t>(ms));
}

// Multiplies before dividing to keep precision: 512 frames give 4096000 / 48000 = 85, plus 4 makes
// 89.
int DefaultSyncroDelay(int bufferFrames) { return bufferFrames * 8000 / 48000 + 4; }

std::string GetSettingsFileName(std::span<std::uint8_t> block, int slot)
{
    if (slot < 0 || slot >= kSoundFontSlotCount)
        return {};
    return tByteImageView(block).Text(kDbSoundFontNames + kPsPathSize * static_cast<std::size_t>(slot), kPsPathHigh);
}

void SetSettingsFileName(std::span<std::uint8_t> block, int slot, std::string_view name)
{
    if (slot >= 0 && slot < kSoundFontSlotCount)
        tByteImageView(block).SetText(kDbSoundFontNames + kPsPathSize * static_cast<std::size_t>(slot), kPsPathHigh, name);
}

// Both ways write just the instrument part and the string programs, so the delays and SoundFont
// names in the same block stay.
void LoadSettingsDefaultsBlock(std::span<std::uint8_t> block, bool preset1)
{
    tByteImageView view(block);
    if (preset1) {
        for (std::size_t i = 0; i < 20; ++i)
            view.SetWord(kDbInstrumentPart + 2 * i, kPreset1Profiles[i]);
        for (std::size_t i = 0; i < 6; ++i)
            view.SetWord(kDbStringPrograms + 2 * i, kPreset1Strings[i]);
        return;
    }
    const std::span<const std::uint8_t> defaults = BuiltInProgramSettings().Bytes().subspan(kPsDeviceBlock, kPsDeviceBlockSize);
    for (std::size_t i = 0; i < kDbInstrumentPartSize; ++i)
        view.SetByte(kDbInstrumentPart + i, defaults[kDbInstrumentPart + i]);
    for (std::size_t i = 0; i < kDbStringProgramsSize; ++i)
        view.SetByte(kDbStringPrograms + i, defaults[kDbStringPrograms + i]);
}

void SetAnswerItemText(std::span<std::uint8_t, 52> field, std::string_view text)
{
    std::string stored(text);
    // The limit counts bytes, not characters, and all blanks go at once: 60 bytes with 10 blanks
    // become 50 and fit.
    if (stored.size() > 51)
        stored.erase(std::remove(stored.begin(), stored.end(), ' '), stored.end());
    (void)OSCommon::StringToCharArray(stored, field.data(), kAnswerItemTextHigh);
    field[51] = 0;
}

void ResetSummarySlot(tResultSummarySlot& slot, int type)
{
    slot = tResultSummarySlot{};
    slot.Type = static_cast<std::uint8_t>(type);
    slot.CountMode = type == 0 || IsCountModeArea(type);
    slot.LatestIsCount = slot.CountMode;
}

void ResetResultSummary(tResultSummary& summary, bool full)
{
    summary.AssignedCourses.clear();
    summary.ClassNames.clear();
    if (!full)
        return;
    summary.CourseTitles.clear();
    summary.EarliestDate = Today();
    // The index serves as the exercise type, so slot 3 gets type 3.
    for (int i = 0; i < static_cast<int>(summary.Slots.size()); ++i)
        ResetSummarySlot(summary.Slots[static_cast<std::size_t>(i)], i);
}

// The title is tested before the separator goes in, so no stray ", " is left. A file given twice
// appears twice.
void AddSummaryCourseTitle(tResultSummary& summary, const std::string& courseFile)
{
    ICourseLookup* lookup = CourseStates::CourseLookup();
    if (courseFile.empty() || !lookup)
        return;
    const std::string title = lookup->GetCourseTitle(courseFile);
    if (title.empty())
        return;
    if (!summary.AssignedCourses.empty())
        summary.AssignedCourses += ", ";
    summary.AssignedCourses += title;
}

void SetAlternativeCloudHook(std::function<void()> hook) { g_alternativeCloudHook = std::move(hook); }

}  // namespace DataAxs
