/*
 * Reads and writes numbers and text at byte offsets of the settings image, builds the default
 * record and works out default window rectangles from the screen size. The multi-byte accessors
 * assemble values byte by byte, so the image stays little-endian and fields may lie at unaligned
 * offsets whatever the host. The built-in record starts as all zeros and is filled by one helper
 * per group of fields; a field that no helper writes stays 0. The two global records start as
 * copies of it, with fixed window sizes that ComputeDefaultWindowRects can replace for a given
 * screen.
 */
#include "core/programsettings.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "core/streams.h"

// Both globals are copied during static initialization. Their source is a function-local static
// built on its first call, so it is complete whenever it is first asked for.
tProgramSettingsRec ProgramSettingsRec = BuiltInProgramSettings();
tProgramSettingsRec DefaultProgramSettings = BuiltInProgramSettings();

std::uint8_t tByteImageView::Byte(std::size_t offset) const
{
    return Fits(offset, 1) ? m_bytes[offset] : 0;
}

std::uint16_t tByteImageView::Word(std::size_t offset) const
{
    if (!Fits(offset, 2))
        return 0;
    // The low byte comes first: bytes 0x34, 0x12 give 0x1234.
    return static_cast<std::uint16_t>(m_bytes[offset] | m_bytes[offset + 1] << 8);
}

std::uint32_t tByteImageView::Longword(std::size_t offset) const
{
    if (!Fits(offset, 4))
        return 0;
    std::uint32_t v = 0;
    // Goes from the highest byte down, so that each shift makes room for the next lower one: bytes
    // 01 02 00 00 give 0x201.
    for (int i = 3; i >= 0; --i)
        v = v << 8 | m_bytes[offset + static_cast<std::size_t>(i)];
    return v;
}

double tByteImageView::Double(std::size_t offset) const
{
    if (!Fits(offset, 8))
        return 0.0;
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = bits << 8 | m_bytes[offset + static_cast<std::size_t>(i)];
    double v;
    // The bits are copied, not converted: a cast would turn the pattern into a number of that
    // size. This relies on an 8-byte double.
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

std::string tByteImageView::Text(std::size_t offset, int highIndex) const
{
    // highIndex is the last index, so the field is highIndex + 1 bytes wide. The negative test is
    // needed: -1 would make the width 0 and pass the range check.
    if (highIndex < 0 || !Fits(offset, static_cast<std::size_t>(highIndex) + 1))
        return {};
    return OSCommon::CharArrayToString(m_bytes.data() + offset, highIndex);
}

void tByteImageView::SetByte(std::size_t offset, std::uint8_t value)
{
    if (Fits(offset, 1))
        m_bytes[offset] = value;
}

void tByteImageView::SetWord(std::size_t offset, std::uint16_t value)
{
    // A word that would only half fit is not written at all, so no field is left with one new and
    // one old byte.
    if (!Fits(offset, 2))
        return;
    m_bytes[offset] = static_cast<std::uint8_t>(value);
    m_bytes[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

void tByteImageView::SetLongword(std::size_t offset, std::uint32_t value)
{
    if (!Fits(offset, 4))
        return;
    // Lowest byte first, the mirror of Longword: 0x00240030 is stored as 30 00 24 00.
    for (std::size_t i = 0; i < 4; ++i)
        m_bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void tByteImageView::SetDouble(std::size_t offset, double value)
{
    if (!Fits(offset, 8))
        return;
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (std::size_t i = 0; i < 8; ++i)
        m_bytes[offset + i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

void tByteImageView::SetText(std::size_t offset, int highIndex, std::string_view text)
{
    if (highIndex < 0 || !Fits(offset, static_cast<std::size_t>(highIndex) + 1))
        return;
    (void)OSCommon::StringToCharArray(text, m_bytes.data() + offset, highIndex);
}

tWindowRect tProgramSettingsRec::WindowRect(int k) const
{
    if (k < 0 || k >= kPsWindowRectCount)
        return {};
    // Entry 8, for example, starts at 2 + 20 * 8 = 162; its five integers follow in steps of 4,
    // State last.
    const std::size_t at = kPsWindowRects + kPsWindowRectSize * static_cast<std::size_t>(k);
    return {Integer(at), Integer(at + 4), Integer(at + 8), Integer(at + 12), Integer(at + 16)};
}

void tProgramSettingsRec::SetWindowRect(int k, const tWindowRect& rect)
{
    if (k < 0 || k >= kPsWindowRectCount)
        return;
    const std::size_t at = kPsWindowRects + kPsWindowRectSize * static_cast<std::size_t>(k);
    SetInteger(at, rect.Left);
    SetInteger(at + 4, rect.Top);
    SetInteger(at + 8, rect.Right);
    SetInteger(at + 12, rect.Bottom);
    SetInteger(at + 16, rect.State);
}

std::uint32_t tProgramSettingsRec::Key() const
{
    return Word(kPsUserIdLow) | static_cast<std::uint32_t>(Byte(kPsUserIdHigh)) << 16;
}

// User ID 0x012345 is stored as word 0x2345 and byte 0x01. Bits 24 and up are dropped, so IDs that
// differ only there would share a key.
void tProgramSettingsRec::SetKey(std::uint32_t userId)
{
    SetWord(kPsUserIdLow, static_cast<std::uint16_t>(userId & 0xFFFF));
    SetByte(kPsUserIdHigh, static_cast<std::uint8_t>(userId >> 16 & 0xFF));
}

namespace {

void SetBytes(tProgramSettingsRec& r, std::size_t offset, std::initializer_list<int> values)
{
    for (const int v : values)
        r.SetByte(offset++, static_cast<std::uint8_t>(v));
}

// Writes consecutive 16-bit values, two bytes apart. 0xFFFF written this way reads back as -1
// through SmallInt.
void SetWords(tProgramSettingsRec& r, std::size_t offset, std::initializer_list<int> values)
{
    for (const int v : values) {
        r.SetWord(offset, static_cast<std::uint16_t>(v));
        offset += 2;
    }
}

// Remote-control assignment on any channel (bits 4 and 5); kind 0 note, 1 controller.
constexpr std::uint32_t RemoteCode(std::uint32_t kind, std::uint32_t number)
{
    // Note 36 gives 0x00240030 and controller 64 gives 0x00401030.
    return 0x30u | kind << 12 | number << 16;
}

void FillWindowDefaults(tProgramSettingsRec& r)
{
    // Entries 8 and 9 are set again below, so this loop has to run first.
    for (int k = 0; k < kPsWindowRectCount; ++k)
        r.SetWindowRect(k, {0, 0, 640, 480, 0});
    r.SetWindowRect(8, {0, 0, 760, 600, 0});
    r.SetWindowRect(9, {0, 0, 800, 600, 0});

    struct ToolWindow { int v[5]; int byte20; int visible; };
    // Each row holds five integers, then bytes 20 and 21 of the entry. The record has room for 18
    // entries; the last two get no row and stay 0, that is, not visible.
    static constexpr ToolWindow kToolWindows[16] = {
        {{0, 0, 569, 50, 1}, 1, 1},     {{1, 0, 74, 50, 1}, 1, 1},     {{2, 0, 72, 50, 1}, 1, 1},
        {{0, 60, 673, 24, 2}, 1, 1},    {{0, 0, 421, 34, 0}, 3, 1},    {{999, 0, 174, 32, 0}, 3, 1},
        {{1000, 0, 212, 32, 0}, 3, 1},  {{0, 0, 29, 405, 0}, 4, 1},    {{0, 0, -1, 23, 0}, 5, 1},
        {{0, 23, -1, 30, 1}, 5, 1},     {{1, 23, -1, 30, 1}, 5, 1},    {{2, 23, 164, 32, 1}, 6, 1},
        {{0, 55, -1, 23, 2}, 5, 1},     {{0, 55, -1, 23, 2}, 5, 1},    {{3, 23, -1, 30, 1}, 5, 1},
        {{0, 23, -1, 32, 1}, 6, 1},
    };
    for (std::size_t n = 0; n < 16; ++n) {
        const std::size_t at = kPsToolWindows + kPsToolWindowSize * n;
        for (std::size_t i = 0; i < 5; ++i)
            r.SetInteger(at + 4 * i, kToolWindows[n].v[i]);
        r.SetByte(at + 20, static_cast<std::uint8_t>(kToolWindows[n].byte20));
        r.SetByte(at + 21, static_cast<std::uint8_t>(kToolWindows[n].visible));
    }
}

void FillToolbarDefaults(tProgramSettingsRec& r)
{
    static constexpr int kMainWidths[14] = {12, 140, 80, 120, 120, 80, 80, 120, 120, 120, 120, 120, 120, 120};
    static constexpr int kSecondFlags[14] = {1, 1, 0, 1, 1, 0, 0, 1, 0, 1, 1, 1, 1, 1};
    static constexpr int kSecondWidths[14] = {80, 80, 100, 180, 70, 70, 70, 120, 0, 80, 60, 100, 100, 100};
    // Each button takes 8 bytes, with the width at + 4. The first ten main buttons are visible.
    // The main toolbar ends at 602 + 8 * 14 = 714, where the next field begins, so a longer table
    // would overwrite it.
    for (std::size_t i = 0; i < 14; ++i) {
        r.SetByte(kPsMainToolbar + 8 * i, i < 10 ? 1 : 0);
        r.SetInteger(kPsMainToolbar + 8 * i + 4, kMainWidths[i]);
        r.SetByte(kPsSecondToolbar + 8 * i, static_cast<std::uint8_t>(kSecondFlags[i]));
        r.SetInteger(kPsSecondToolbar + 8 * i + 4, kSecondWidths[i]);
    }
}

void FillDisplayDefaults(tProgramSettingsRec& r)
{
    r.SetByte(714, 1);
    r.SetInteger(718, 150);
    r.SetByte(722, 60);
    r.SetByte(725, 2);
    r.SetByte(kPsStatFilterBestOnly, 1);
    r.SetWord(kPsStatFilterUserSelector, 10001);
    SetWords(r, kPsChooserColumns, {180, 120, 175});
    r.SetWord(850, 2);
    r.SetInteger(kPsScreenFontSize, 9);
    // Areas count from 1, so the + 2 skips the slot of area 0. The 14 words fill offsets 959 to
    // 986, right up to the byte set next.
    SetWords(r, kPsAnswerInputFlags + 2, {11, 11, 10, 8, 8, 8, 11, 11, 26, 25, 8, 138, 168, 136});
    r.SetByte(987, 6);
    SetBytes(r, kPsAreaDisplayOption + 1, {1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0});
    r.SetByte(1003, 1);
    // This run also covers a named field: kPsToneNamingStyle, offset 1011, gets the eighth value,
    // 1.
    SetBytes(r, 1004, {1, 1, 1, 2, 2, 1, 0, 1, 6, 1, 0, 0});
    SetBytes(r, 1016, {0, 6, 52, 57, 62, 67, 71, 76, 76, 76, 1, 2});
}

void FillDeviceDefaults(tProgramSettingsRec& r)
{
    // Seven of the ten assignments get a default; the last three stay 0.
    static constexpr std::uint32_t kRemote[7] = {RemoteCode(0, 36), RemoteCode(0, 38), RemoteCode(0, 40),
                                                  RemoteCode(0, 41), RemoteCode(0, 43), RemoteCode(0, 45),
                                                  RemoteCode(1, 64)};
    for (std::size_t i = 0; i < 7; ++i)
        r.SetLongword(kPsRemoteControl + 4 * i, kRemote[i]);
    // These runs join without a gap: 5 words from 1068 end at 1078, 30 words end at 1138, 6 words
    // end at 1150, and 7 bytes end at 1157, the buffer size. Adding or dropping a value shifts the
    // rest of its run.
    SetWords(r, 1068, {0, 94, 94, 0xFFFF, 0xFFFF});   // transposition, volumes, delays -1
    SetWords(r, 1078, {0, 0, 100, 60, 0,  1, 24, 100, 60, 0,  9, 0, 110, 77, 128,
                       9, 0, 125, 76, 128,  9, 0, 110, 39, 128,  8, 0, 110, 60, 0});
    SetWords(r, 1138, {24, 24, 33, 40, 42, 105});
    SetBytes(r, 1150, {0, 1, 0, 1, 0, 1, 1});
    r.SetWord(kPsBufferFrames, 256);
    for (std::size_t i = 0; i < 4; ++i)
        r.SetByte(kPsSoundFontVolume + i, 100);
}

void FillExerciseDefaults(tProgramSettingsRec& r)
{
    SetBytes(r, 2196, {4, 5});
    // Offset 2198 is left out between the two runs: it holds the high byte of the user key, which
    // SetKey has already written.
    SetBytes(r, 2199, {1, 0, 1, 1});
    r.SetWord(2203, 120);
    SetBytes(r, 2205, {0, 1, 1, 1, 0, 1});
    r.SetWord(2212, 85);
    r.SetText(kPsCorrectSound, kPsSoundNameHigh, "Correct.wav");
    r.SetText(kPsWrongSound, kPsSoundNameHigh, "Wrong.wav");
    r.SetText(kPsWaveSounds, kPsSoundNameHigh, "TapClap.wav");
    r.SetText(kPsWaveSounds + kPsSoundNameSize, kPsSoundNameHigh, "TapPiano.wav");
    SetBytes(r, 2346, {2, 20});
    SetWords(r, 2348, {800, 4400});
    // The eighth and ninth values are the pass mark, 90 at 2364, and the downgrade level, 50 at
    // 2365.
    SetBytes(r, 2357, {0, 12, 0, 0, 0, 4, 1, 90, 50, 0});
    r.SetLongword(kPsTipsMask, 0xFFFFFF);
    // Puts 5 into the statistics period at 2373 and 25 into the course editor size at 2375.
    // ComputeDefaultWindowRects replaces the latter with 13 or 30.
    SetBytes(r, 2371, {1, 0, 5, 0, 25, 0});
    r.SetLongword(kPsOptionBits, 0x1C);
    r.SetDouble(kPsStatFilterEndDate, -1.0);
}

tProgramSettingsRec MakeBuiltInProgramSettings()
{
    tProgramSettingsRec r;
    r.SetKey(1);
    FillWindowDefaults(r);
    FillToolbarDefaults(r);
    FillDisplayDefaults(r);
    FillDeviceDefaults(r);
    FillExerciseDefaults(r);
    return r;
}

std::int32_t Centre(std::int32_t space, std::int32_t size)
{
    return (space - size) / 2;   // truncates toward zero, as the layout expects
}

}  // namespace

const tProgramSettingsRec& BuiltInProgramSettings()
{
    static const tProgramSettingsRec defaults = MakeBuiltInProgramSettings();
    return defaults;
}

void ComputeDefaultWindowRects(std::span<tWindowRect, kPsWindowRectCount> rects, std::uint8_t& courseEditorSize,
                               int screenWidth, int screenHeight)
{
    const std::int32_t W = screenWidth;
    // Heights and vertical positions are worked out in a space 128 pixels shorter than the screen,
    // so centred windows sit above the screen's middle.
    const std::int32_t H = screenHeight - 128;
    // Small screens are used in full, larger ones to nine tenths with a cap. A 1920 x 1080 screen
    // has H = 952, so w0 is min(1728, 1050) = 1050 and h0 is min(856, 850) = 850. Entry 0 then
    // spans 435 to 1485 across and 51 to 901 down.
    const std::int32_t w0 = W < 900 ? W : std::min(9 * W / 10, 1050);
    const std::int32_t h0 = H < 700 ? H : std::min(9 * H / 10, 850);
    courseEditorSize = W < 1280 ? 13 : 30;
    for (int k = 0; k < kPsWindowRectCount; ++k) {
        // Entries without a case keep this size, 1010 x 810 in the same example. Entry 4 changes
        // only the width, and entry 7 takes the full height H.
        std::int32_t w = w0 - 40;
        std::int32_t h = h0 - 40;
        switch (k) {
        case 0: w = w0; h = h0; break;
        case 1: w = std::min(W, 880); h = H < 820 ? 574 : 820; break;
        case 4: w = std::min(W, 1280); break;
        case 7: w = std::max(W - 494, 600); h = H; break;
        default: break;
        }
        tWindowRect& r = rects[static_cast<std::size_t>(k)];
        r.Left = Centre(W, w);
        r.Top = Centre(H, h);
        r.Right = r.Left + w;
        r.Bottom = r.Top + h;
    }
}

void ComputeDefaultWindowRects(tProgramSettingsRec& rec, int screenWidth, int screenHeight)
{
    // The record holds its rectangles as packed bytes, not as tWindowRect objects, so they are
    // copied out, changed and written back. Reading them first is what preserves each State.
    std::array<tWindowRect, kPsWindowRectCount> rects;
    for (int k = 0; k < kPsWindowRectCount; ++k)
        rects[static_cast<std::size_t>(k)] = rec.WindowRect(k);
    std::uint8_t size = rec.Byte(kPsCourseEditorSize);
    ComputeDefaultWindowRects(rects, size, screenWidth, screenHeight);
    for (int k = 0; k < kPsWindowRectCount; ++k)
        rec.SetWindowRect(k, rects[static_cast<std::size_t>(k)]);
    rec.SetByte(kPsCourseEditorSize, size);
}

namespace DataAxs {

int GetLanguageCharset(std::string_view languageName)
{
    std::string name(languageName);
    // The unsigned char parameter matters: std::tolower is undefined for negative values other
    // than EOF, which non-ASCII bytes can be where char is signed.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    struct Entry { const char* name; int charset; };
    static constexpr Entry kTable[] = {
        {"russian", 204}, {"chinese", 136}, {"chinese_trad", 136}, {"chinese_simp", 134},
        {"japanese", 128}, {"korean", 129}, {"hebrew", 177}, {"greek", 161}, {"turkish", 162},
        {"magyar", 238}, {"slovak", 238}, {"srpski", 238}, {"polski", 238}, {"czech", 238},
    };
    for (const Entry& e : kTable)
        if (name == e.name)
            return e.charset;
    // Only a whole name matches, so an empty or unlisted one ends here with 1, DEFAULT_CHARSET on
    // Windows.
    return 1;
}

}  // namespace DataAxs
