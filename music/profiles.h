#pragma once

// Instrument profiles: how one kind of sound is played over MIDI (channel,
// program, bank, velocity, key for unpitched sounds), string instruments with
// their tunings and fretboard look, the user-defined string instrument, and
// the program-wide list of all of them. Main thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

enum tSoundProfile : std::uint8_t {
    spPiano, spGuitar, spBass, spViolin, spCello, spMandolin, spBanjo, spCustomString, spChords,
    spMetronome, spMetronomeBeat, spClap, spClapSustained, spNone
};

enum tStringScheme : std::uint8_t {
    stGuitar6Str, stGuitar6StrDropD, stGuitar7Str, stGuitar7StrDropA, stBass4Str, stBass5Str, stBass5StrJazz,
    stBass6Str, stViolin, stCello, stMandolin, stBanjoTenor, stBanjoPlectrum, stCustom, stNone
};

// Options of the on-screen guitar taken from a custom profile.
enum tCXGuitarOption : std::uint8_t { gtShowFrets, gtShowDotInlays, gtLeftHanded, gtStringTuning };

// One profile's stored playback settings: five signed 16-bit values.
struct PlaybackSettingsRecord {
    std::int16_t Channel = 0;    // 0..15
    std::int16_t Program = 0;    // 0..127
    std::int16_t Velocity = 0;   // base velocity
    std::int16_t Note = 0;       // key of an unpitched sound; 60 for the others
    std::int16_t Bank = 0;       // 0, or 128 for percussion
    bool operator==(const PlaybackSettingsRecord&) const = default;
};
constexpr int kPlaybackSettingsRecordSize = 10;
// Little-endian, field by field; the span holds at least the record size.
PlaybackSettingsRecord ReadPlaybackSettings(std::span<const std::uint8_t> bytes);
void WritePlaybackSettings(const PlaybackSettingsRecord& record, std::span<std::uint8_t> bytes);

constexpr int kMaxStrings = 8;
using tFretSet = std::uint32_t;   // bit n: fret n, 0..24

namespace ProfilesUnit {
// The enumeration names, the placeholders of the display texts ("" out of range).
std::string SoundProfileName(int id);
std::string StringSchemeName(int scheme);
// Moves a pitch by whole octaves into 0..127, keeping its pitch class.
int FoldIntoMidiRange(int pitch);
// Format of the string-count part of a display name ("x%d string" until the
// language table replaces it).
std::string& StringCountFormat();
}  // namespace ProfilesUnit

class tCXProfile {
public:
    // Id only: all five values and the transposition 0, no name.
    explicit tCXProfile(tSoundProfile id);
    // Id, placeholder name and the record's values.
    tCXProfile(tSoundProfile id, const PlaybackSettingsRecord& record);
    virtual ~tCXProfile() = default;
    tCXProfile(const tCXProfile&) = delete;
    tCXProfile& operator=(const tCXProfile&) = delete;

    virtual void ApplySettings(const PlaybackSettingsRecord& record);
    virtual void SetSoundProfile(tSoundProfile id);
    // "x" + the enumeration name, until the language table names the profile.
    virtual void UpdateName();
    // Everything but Bank.
    virtual void Assign(const tCXProfile& source);
    virtual int ToSounding(int pitch) const;
    virtual int ToWritten(int pitch) const;
    virtual float FrequencyToWritten(float frequency) const;

    // Metronome, metronome beat and clap (not the sustained clap).
    bool IsRhythmSound() const;
    // accent x 10 + Velocity, limited to 10..127.
    int NoteVelocity(int accent) const;
    // Through the selected pitched output; nothing without one.
    void SendProgramChange() const;
    // The selected output's program names of Bank; names untouched without one.
    void ListPrograms(std::vector<std::string>& names) const;
    PlaybackSettingsRecord GetSettingsRecord() const;

    std::int16_t Channel = 0;
    std::int16_t Program = 0;
    std::int16_t Velocity = 0;
    std::int16_t Note = 0;
    std::int16_t Bank = 0;
    tSoundProfile SoundProfile = spNone;
    std::string Name;
    std::int32_t Transposition = 0;   // semitones
};

class tCXStringProfile : public tCXProfile {
public:
    tCXStringProfile(tSoundProfile id, const PlaybackSettingsRecord& record, tStringScheme scheme, bool dotInlays,
                     bool leftHanded);
    tCXStringProfile(tSoundProfile id, tStringScheme scheme, bool dotInlays, bool leftHanded);

    void SetSoundProfile(tSoundProfile id) override;
    // Also sets SchemeName to the scheme's enumeration name.
    void UpdateName() override;
    // From a string profile also the hand, dot inlays and scheme.
    void Assign(const tCXProfile& source) override;

    // Bowed instruments never show dots.
    virtual void SetShowDotInlays(bool flag);
    virtual void SetStringScheme(tStringScheme scheme);
    virtual int StringCount() const;
    // Open pitch of string i (0 = first); 0 past the last string or outside 0..7.
    virtual int OpenString(int i) const;
    // -12 for guitar and bass (written an octave above the sound), else 0.
    virtual int OctaveTransposition() const;
    virtual bool ShowsStringTuning() const { return true; }
    virtual std::string GetDisplayName() const;
    // 0 no dot, 1 one dot, 2 two dots at the fret.
    virtual int InlayKind(int fret) const;

    int SoundingToWritten(int pitch) const;
    int WrittenToSounding(int pitch) const;
    bool IsBowedInstrument() const { return SoundProfile == spViolin || SoundProfile == spCello; }
    bool IsBowed() const { return IsBowedInstrument(); }
    // Frets whose lines the fretboard draws.
    tFretSet DrawnFrets() const;

    tStringScheme StringScheme = stNone;
    bool ShowDotInlays = false;
    bool LeftHanded = false;
    std::string SchemeName;
    bool ShowFrets = true;

protected:
    // The guitar and bass rule; the custom profile uses it too.
    static int GuitarInlayKind(int fret);
};

class tCXCustomStringProfile : public tCXStringProfile {
public:
    // Six guitar strings, dot inlays on, right-handed, frets and tuning shown.
    tCXCustomStringProfile();
    tCXCustomStringProfile(const PlaybackSettingsRecord& record, bool leftHanded, bool dotInlays, bool showFrets,
                           bool showStringTuning, int octaveTransposition, const std::array<int, kMaxStrings>& openStrings);

    // Always spCustomString.
    void SetSoundProfile(tSoundProfile id) override;
    void Assign(const tCXProfile& source) override;
    // Stored unchanged (no bowed test).
    void SetShowDotInlays(bool flag) override;
    int StringCount() const override { return CustomStringCount; }
    int OpenString(int i) const override;
    int OctaveTransposition() const override { return CustomTransposition; }
    std::string GetDisplayName() const override { return Name + "..."; }
    int InlayKind(int fret) const override { return GuitarInlayKind(fret); }

    // i 0..7, otherwise ignored.
    void SetOpenString(int i, std::uint8_t pitch);
    // n clamped to 0..8: new strings take the pitch of the last one, dropped ones become 0.
    void SetStringCount(int n);
    void SetTransposition(int t) { CustomTransposition = t; }
    const std::array<std::int32_t, kMaxStrings>& OpenStrings() const { return m_openStrings; }

    std::int32_t CustomStringCount = 0;   // 0..8
    std::int32_t CustomTransposition = 0;
    bool CustomShowFrets = true;
    tFretSet DrawnFretSet = 0;
    bool ShowStringTuning = true;

private:
    // Copies the pitches; the count is the number of leading pitches above 0.
    void InitOpenStrings(const std::array<int, kMaxStrings>& openStrings);
    std::array<std::int32_t, kMaxStrings> m_openStrings{};
};

class tCXProfiles {
public:
    // The built-in list of twenty profiles.
    tCXProfiles();
    tCXProfiles(const tCXProfiles&) = delete;
    tCXProfiles& operator=(const tCXProfiles&) = delete;

    int Count() const { return static_cast<int>(m_items.size()); }
    // nullptr for an index outside the list.
    tCXProfile* GetProfile(int index) const;
    // 1 piano, 2 string instrument, 3 the alternative (clap) profile, else playback.
    tCXProfile* ProfileForRole(int role) const;
    tCXProfile* GetAlternativeProfile() const;
    // Every profile that is no rhythm sound, and the list itself.
    void SetTranspose(int t);
    // The first string profile of the scheme (nullptr for none), then its program change.
    void SelectStringInstrument(tStringScheme scheme);
    void SetSchemeName(tStringScheme scheme, const std::string& text);
    void SetProfileName(tSoundProfile id, const std::string& text);
    // Channel, program, velocity and bank; Note is not applied to string instruments.
    void SetStringSettings(const PlaybackSettingsRecord& record);
    // Program only on the profiles of the current string instrument's kind.
    void SetStringPlayback(int channel, int program, int velocity, int bank);
    // Lowest channel no profile uses; 0 when all sixteen are used.
    int FirstFreeChannel() const;
    void SetLeftHanded(bool flag);
    void SetShowDotInlays(bool flag);

    // Point into the list, which owns the profiles.
    tCXProfile* PlaybackProfile = nullptr;
    tCXProfile* PianoProfile = nullptr;
    tCXStringProfile* StringInstrument = nullptr;
    tCXCustomStringProfile* CustomStringInstrument = nullptr;
    tCXProfile* ChordsProfile = nullptr;
    tCXProfile* MetronomeBeatProfile = nullptr;
    tCXProfile* MetronomeProfile = nullptr;
    bool EvaluateNoteLength = false;
    tCXProfile* ClapProfile = nullptr;
    tCXProfile* SustainedClapProfile = nullptr;
    bool LeftHanded = false;
    bool ShowDotInlays = false;
    std::int32_t Transposition = 0;

private:
    tCXProfile* Add(std::unique_ptr<tCXProfile> profile);
    std::vector<tCXStringProfile*> StringProfiles() const;

    std::vector<std::unique_ptr<tCXProfile>> m_items;
};

namespace ProfilesUnit {
// The program-wide list; nullptr before start-up creates it. The creator keeps ownership.
tCXProfiles* Profiles();
void SetProfiles(tCXProfiles* profiles);
}  // namespace ProfilesUnit
