#pragma once

// The per-user program settings record: a fixed 3,993-byte little-endian
// image, stored byte for byte in "Setting.da6". Most of the program reads and
// writes single fields by their byte offset, so the record is held as its
// image with typed accessors; the offsets that code names live below.
// Main thread only.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

constexpr std::size_t kProgramSettingsSize = 3993;

// Typed little-endian access to a byte image (a record or a block inside it).
// Offsets outside the image read 0 and are not written.
class tByteImageView {
public:
    explicit tByteImageView(std::span<std::uint8_t> bytes) : m_bytes(bytes) {}

    std::uint8_t Byte(std::size_t offset) const;
    std::int8_t SignedByte(std::size_t offset) const { return static_cast<std::int8_t>(Byte(offset)); }
    std::uint16_t Word(std::size_t offset) const;
    std::int16_t SmallInt(std::size_t offset) const { return static_cast<std::int16_t>(Word(offset)); }
    std::uint32_t Longword(std::size_t offset) const;
    std::int32_t Integer(std::size_t offset) const { return static_cast<std::int32_t>(Longword(offset)); }
    double Double(std::size_t offset) const;
    // Fixed character field of highIndex + 1 bytes, read up to its first zero.
    std::string Text(std::size_t offset, int highIndex) const;

    void SetByte(std::size_t offset, std::uint8_t value);
    void SetWord(std::size_t offset, std::uint16_t value);
    void SetLongword(std::size_t offset, std::uint32_t value);
    void SetInteger(std::size_t offset, std::int32_t value) { SetLongword(offset, static_cast<std::uint32_t>(value)); }
    void SetSmallInt(std::size_t offset, std::int16_t value) { SetWord(offset, static_cast<std::uint16_t>(value)); }
    void SetDouble(std::size_t offset, double value);
    // Stores the text cut at a character boundary and zero-fills the field.
    void SetText(std::size_t offset, int highIndex, std::string_view text);

    std::span<std::uint8_t> Bytes() const { return m_bytes; }

private:
    bool Fits(std::size_t offset, std::size_t width) const { return offset + width <= m_bytes.size(); }
    std::span<std::uint8_t> m_bytes;
};

// Offsets of the fields that code names (record byte offsets).
constexpr std::size_t kPsUserIdLow = 0;            // 16-bit, key bits 0-15
constexpr std::size_t kPsWindowRects = 2;          // 10 x (Left, Top, Right, Bottom, State), 32-bit each
constexpr std::size_t kPsWindowRectSize = 20;
constexpr int kPsWindowRectCount = 10;
constexpr std::size_t kPsToolWindows = 202;        // 18 x 22 bytes; byte 21 = visible
constexpr std::size_t kPsToolWindowSize = 22;
constexpr int kPsToolWindowCount = 18;
constexpr std::size_t kPsToolbarsLocked = 598;
constexpr std::size_t kPsMainToolbar = 602;        // 14 x (visible, 3 unused, width 32-bit)
constexpr std::size_t kPsSecondToolbar = 728;
constexpr std::size_t kPsToolButtonSize = 8;
constexpr int kPsToolButtonCount = 14;
constexpr std::size_t kPsStatFilterBestOnly = 726;
constexpr std::size_t kPsStatFilterCourseType = 727;
constexpr std::size_t kPsStatFilterUserSelector = 842;   // 16-bit
constexpr std::size_t kPsChooserColumns = 844;           // 3 x 16-bit
constexpr std::size_t kPsScreenFontName = 852;           // 78 bytes, 77 of text
constexpr int kPsScreenFontNameHigh = 77 - 1;
constexpr std::size_t kPsScreenFontSize = 934;           // 32-bit; the file holds size - 2
constexpr std::size_t kPsScreenFontStyle = 938;
constexpr std::size_t kPsLanguageName = 939;             // 20 bytes, 19 of text
constexpr int kPsLanguageNameHigh = 19 - 1;
constexpr std::size_t kPsAnswerInputFlags = 957;         // + 2 x area (1..14), 16-bit
constexpr std::size_t kPsAreaDisplayOption = 988;        // + area (1..14)
constexpr std::size_t kPsToneNamingStyle = 1011;
constexpr std::size_t kPsDeviceBlock = 1028;             // MIDI and audio devices
constexpr std::size_t kPsDeviceBlockSize = 1159;
constexpr std::size_t kPsRemoteControl = 1028;           // 10 x 32-bit command assignments
constexpr int kPsRemoteControlCount = 10;
constexpr std::size_t kPsSyncroDelays = 1074;            // 2 x signed 16-bit
constexpr std::size_t kPsBufferFrames = 1157;            // 16-bit
constexpr std::size_t kPsSoundFontNames = 1163;          // 4 x 256 bytes
constexpr std::size_t kPsSoundFontEnabled = 2187;        // + slot
constexpr std::size_t kPsSoundFontVolume = 2191;         // + slot
constexpr std::size_t kPsUserIdHigh = 2198;              // key bits 16-23
constexpr std::size_t kPsSoundBlock = 2210;
constexpr std::size_t kPsWaveVolume = 2212;              // 16-bit
constexpr std::size_t kPsCorrectSound = 2214;            // 32 bytes
constexpr std::size_t kPsWrongSound = 2246;              // 32 bytes
constexpr std::size_t kPsWaveSounds = 2278;              // 2 x 32 bytes
constexpr std::size_t kPsSoundNameSize = 32;
constexpr int kPsSoundNameHigh = 31 - 1;                 // 31 text bytes and a terminator
constexpr std::size_t kPsClapSensitivity = 2346;
constexpr std::size_t kPsPassMark = 2364;
constexpr std::size_t kPsDowngradeLevel = 2365;
constexpr std::size_t kPsTipsMask = 2367;                // 32-bit
constexpr std::size_t kPsStatFilterPeriod = 2373;
constexpr std::size_t kPsCourseEditorSize = 2375;
constexpr std::size_t kPsSetupFolder = 2377;             // 256 bytes
constexpr std::size_t kPsCourseFolder = 2633;            // 256 bytes
constexpr std::size_t kPsRecentFiles = 2889;             // 4 x 256 bytes
constexpr int kPsRecentFileCount = 4;
constexpr std::size_t kPsPathSize = 256;
constexpr int kPsPathHigh = 255 - 1;                     // 255 text bytes and a terminator
constexpr std::size_t kPsOptionBits = 3913;              // 32-bit
constexpr std::size_t kPsStatFilterStartDate = 3917;     // double
constexpr std::size_t kPsStatFilterEndDate = 3925;       // double; -1 = today
constexpr std::size_t kPsStatFilterCourseName = 3933;    // 52 bytes
constexpr int kPsStatFilterCourseNameHigh = 51 - 1;
constexpr std::size_t kPsTodayTrainingTime = 3985;       // double: date + that day's training time

// Offsets inside the device block (record offset = kPsDeviceBlock + these).
constexpr std::size_t kDbSyncroDelays = 46;
constexpr std::size_t kDbInstrumentPart = 50;            // 40 bytes: profile playback settings
constexpr std::size_t kDbInstrumentPartSize = 40;
constexpr std::size_t kDbStringPrograms = 110;           // 12 bytes
constexpr std::size_t kDbStringProgramsSize = 12;
constexpr std::size_t kDbBufferFrames = 129;
constexpr std::size_t kDbSoundFontNames = 135;
constexpr int kSoundFontSlotCount = 4;

struct tWindowRect {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;    // exclusive: width = Right - Left
    std::int32_t Bottom = 0;   // exclusive
    std::int32_t State = 0;
    std::int32_t Width() const { return Right - Left; }
    std::int32_t Height() const { return Bottom - Top; }
};

class tProgramSettingsRec {
public:
    tProgramSettingsRec() { m_bytes.fill(0); }

    tByteImageView View() { return tByteImageView(m_bytes); }
    std::span<std::uint8_t> Bytes() { return m_bytes; }
    std::span<const std::uint8_t> Bytes() const { return m_bytes; }
    std::span<std::uint8_t> DeviceBlock() { return std::span(m_bytes).subspan(kPsDeviceBlock, kPsDeviceBlockSize); }

    // Field access by record offset (see tByteImageView).
    std::uint8_t Byte(std::size_t offset) const { return ConstView().Byte(offset); }
    std::uint16_t Word(std::size_t offset) const { return ConstView().Word(offset); }
    std::int16_t SmallInt(std::size_t offset) const { return ConstView().SmallInt(offset); }
    std::uint32_t Longword(std::size_t offset) const { return ConstView().Longword(offset); }
    std::int32_t Integer(std::size_t offset) const { return ConstView().Integer(offset); }
    double Double(std::size_t offset) const { return ConstView().Double(offset); }
    std::string Text(std::size_t offset, int highIndex) const { return ConstView().Text(offset, highIndex); }
    void SetByte(std::size_t offset, std::uint8_t v) { View().SetByte(offset, v); }
    void SetWord(std::size_t offset, std::uint16_t v) { View().SetWord(offset, v); }
    void SetSmallInt(std::size_t offset, std::int16_t v) { View().SetSmallInt(offset, v); }
    void SetLongword(std::size_t offset, std::uint32_t v) { View().SetLongword(offset, v); }
    void SetInteger(std::size_t offset, std::int32_t v) { View().SetInteger(offset, v); }
    void SetDouble(std::size_t offset, double v) { View().SetDouble(offset, v); }
    void SetText(std::size_t offset, int highIndex, std::string_view t) { View().SetText(offset, highIndex, t); }

    // Window rectangle entry k (0..9): 0 main window, 1 setup window,
    // 4 course editor, 5 file chooser, 6 reports, 8 and 9 song database.
    tWindowRect WindowRect(int k) const;
    void SetWindowRect(int k, const tWindowRect& rect);

    // The record key: the 24-bit user ID split over offsets 0 and 2198.
    std::uint32_t Key() const;
    void SetKey(std::uint32_t userId);

    bool operator==(const tProgramSettingsRec& other) const { return m_bytes == other.m_bytes; }

private:
    tByteImageView ConstView() const
    {
        return tByteImageView(std::span(const_cast<std::uint8_t*>(m_bytes.data()), m_bytes.size()));
    }
    std::array<std::uint8_t, kProgramSettingsSize> m_bytes;
};

// The built-in defaults, before any window rectangle is computed: every
// rectangle 0, 0, 640, 480 (entries 8 and 9: 760 x 600 and 800 x 600).
const tProgramSettingsRec& BuiltInProgramSettings();

// The settings in use, and the defaults with the window rectangles computed
// for this screen at the first load. Main thread only.
extern tProgramSettingsRec ProgramSettingsRec;
extern tProgramSettingsRec DefaultProgramSettings;

// Fills the ten rectangles (State kept) from the screen size and sets the
// course-editor size byte.
void ComputeDefaultWindowRects(std::span<tWindowRect, kPsWindowRectCount> rects, std::uint8_t& courseEditorSize,
                               int screenWidth, int screenHeight);
// Applies ComputeDefaultWindowRects to a record's rectangles and size byte.
void ComputeDefaultWindowRects(tProgramSettingsRec& rec, int screenWidth, int screenHeight);

namespace DataAxs {

// Windows character-set number of an interface language (case-blind name).
int GetLanguageCharset(std::string_view languageName);

// "Setting.da6" in the data folder's "Data/": one record per user, found by
// key; the record with key 1 is the template for users without one.
std::string ProgramSettingsPath();

// Fills ProgramSettingsRec for the user from the file, else from the
// template, else from the defaults (a missing file is created with them as
// its template). Sets the language (chosen from the system when none is
// stored) and LanguageCharset. False when the defaults had to be used with
// an existing file, or when the new file could not be written.
bool LoadProgramSettings(std::uint32_t userId);
// Writes ProgramSettingsRec as the user's record, in place or appended.
bool SaveProgramSettings(std::uint32_t userId);
// Frees the user's record (key 0); true also when the user had none.
bool DeleteUserSettings(std::uint32_t userId);

// False while the language in ProgramSettingsRec was chosen from the system
// rather than by the user; such a name is not saved.
extern bool LanguageKnown;
// Today's training time carried over by the last load (days).
extern double TodaysTrainingTime;
// The screen size the default window rectangles are computed for; set by
// the windows at start-up.
void SetScreenSize(int width, int height);

}  // namespace DataAxs
