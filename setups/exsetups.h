#pragma once

// The exercise setups: one per exercise, of three kinds (chord, rhythm,
// melody), bundled with the song database they refer to in
// tExerciseSetupV6. A setup holds most options in its stored record; a few
// bytes are mirrored in fields, which are authoritative between a load and
// the next pack (save, comparison). Main thread.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/exsetupbridge.h"
#include "setups/setuprecords.h"
#include "music/notes.h"

class tStream;
class tToneDefinitionList;
class tIntegerRemap;

class tExSetupBase {
public:
    virtual ~tExSetupBase() = default;
    tExSetupBase(const tExSetupBase&) = delete;
    tExSetupBase& operator=(const tExSetupBase&) = delete;

    virtual bool TonicApplies() const { return false; }
    // False when the stream ended before the setup was complete.
    [[nodiscard]] virtual bool LoadFromStream(tStream& stream) = 0;
    // Returns the bytes written, the size word included.
    virtual int SaveToStream(tStream& stream) = 0;
    // other must be of the same class; a setup of another class is ignored.
    virtual void Assign(const tExSetupBase& other) { (void)other; }
    virtual void SetDefaults(bool windowOptionsOnly) = 0;
    // Packs both setups first.
    virtual bool Equals(tExSetupBase& other) = 0;
    virtual std::string GetDescription() const { return {}; }
    virtual std::string GetHtmlDescription() const { return {}; }
    virtual bool HasHtmlDescription() const { return false; }
    virtual bool UsesSongDatabase() const { return false; }
    virtual bool GetFixedTempo(int& tempo) const { (void)tempo; return false; }

    // The window-option block of the record.
    void GetControlFlags(tWindowOptionBlock& block) const;
    void SetControlFlags(const tWindowOptionBlock& block);
    void SetControlFlagA(int option, bool on);
    void SetControlFlagB(int option, bool on);
    // The tonic is played before the question (chord, melody).
    bool HasPlayerOption() const;
    std::uint8_t GetPlayerOptionValue() const;
    void SetPlayerOptionBit(bool on);
    virtual std::uint8_t GetRangeKind() const { return 0; }
    // Low byte lowest note, high byte highest.
    virtual std::uint16_t GetRangeValue() const { return 0; }
    virtual void GetInputSettings(tRootKeyBlock& block) const { block.fill(0); }
    tToneDefinitionList* GetToneDefinitionList() const;

    std::uint8_t SetupKind = 0;   // 1 chord, 2 rhythm, 3 melody
    tExerciseID ExerciseID = exNone;

protected:
    explicit tExSetupBase(tExerciseID id) : ExerciseID(id) {}
    virtual std::uint8_t* WindowBlock() = 0;
    const std::uint8_t* WindowBlock() const { return const_cast<tExSetupBase*>(this)->WindowBlock(); }
    // The tonic byte; nullptr for rhythm setups.
    virtual std::uint8_t* TonicByte() { return nullptr; }
    const std::uint8_t* TonicByte() const { return const_cast<tExSetupBase*>(this)->TonicByte(); }
};

class tPitchExSetup : public tExSetupBase {
public:
    void Assign(const tExSetupBase& other) override;
    void SetDefaults(bool windowOptionsOnly) override;
    // Kind 4 follows the logged-in user's voice range.
    std::uint8_t GetRangeKind() const override;
    std::uint16_t GetRangeValue() const override;
    void GetInputSettings(tRootKeyBlock& block) const override;
    // Bytes 4-19 of the chord or melody record.
    virtual void GetCustomInputSettings(tRootKeyBlock& block) const = 0;

    std::uint8_t RootMode = 0;    // 0 random, 1 own block; melody: 2 its key, 3 as stored
    std::uint8_t RangeKind = 1;   // 3 own range, 4 the user's range

protected:
    using tExSetupBase::tExSetupBase;
    // The setup's own range pair; 0 where it has none.
    virtual std::uint16_t OwnRange() const { return 0; }
};

class tDatabaseExSetup : public tPitchExSetup {
public:
    void Assign(const tExSetupBase& other) override;
    void SetDefaults(bool windowOptionsOnly) override;
    bool UsesSongDatabase() const override { return true; }

    tLessonSongRefList SongRefs;
    bool ShowAllVoices = false;
    bool IncEvalVoiceVolume = false;
    bool RandomOrder = false;
    bool FixedTempo = true;
    std::uint8_t QuestionSource = 1;   // 1 generated, 0 songs

protected:
    using tPitchExSetup::tPitchExSetup;
    bool DatabaseEquals(const tDatabaseExSetup& other) const;
};

class tChordExSetupV6 : public tPitchExSetup {
public:
    explicit tChordExSetupV6(tExerciseID id) : tPitchExSetup(id) { SetupKind = kSetupKindChord; }

    bool TonicApplies() const override;
    [[nodiscard]] bool LoadFromStream(tStream& stream) override;
    int SaveToStream(tStream& stream) override;
    void Assign(const tExSetupBase& other) override;
    void SetDefaults(bool windowOptionsOnly) override;
    bool Equals(tExSetupBase& other) override;
    std::string GetDescription() const override;
    std::string GetHtmlDescription() const override;
    bool HasHtmlDescription() const override;
    void GetCustomInputSettings(tRootKeyBlock& block) const override;

    // Appends the listed custom item numbers not yet in items.
    void CollectSelectedItems(std::vector<std::uint16_t>& items) const;
    void RemapSelectedItems(const tIntegerRemap& remap);
    std::string BuildSelectionText() const;
    // Copies the mirrored fields into the record.
    void Pack();
    void Select(int item, bool on);
    bool IsSelected(int item) const { return item >= 0 && item < kSelectionFlagCount && Selected[static_cast<std::size_t>(item)]; }

    tChordRecord Record{};
    std::array<std::uint8_t, kSelectionFlagCount> Selected{};
    std::vector<std::uint16_t> ItemList;

protected:
    std::uint8_t* WindowBlock() override { return Record.data() + kChWindowOptions; }
    std::uint8_t* TonicByte() override { return Record.data() + kChTonic; }
    std::uint16_t OwnRange() const override { return static_cast<std::uint16_t>(Record[kChRangeLow] | Record[kChRangeHigh] << 8); }
};

class tRhythmExSetupV6 : public tDatabaseExSetup {
public:
    explicit tRhythmExSetupV6(tExerciseID id) : tDatabaseExSetup(id) { SetupKind = kSetupKindRhythm; }

    [[nodiscard]] bool LoadFromStream(tStream& stream) override;
    int SaveToStream(tStream& stream) override;
    void Assign(const tExSetupBase& other) override;
    void SetDefaults(bool windowOptionsOnly) override;
    bool Equals(tExSetupBase& other) override;
    std::string GetDescription() const override;
    bool GetFixedTempo(int& tempo) const override;
    // Rhythm setups have no root-and-key block; nothing asks for it.
    void GetCustomInputSettings(tRootKeyBlock& block) const override { block.fill(0); }

    tRhythmRecord Record{};

protected:
    std::uint8_t* WindowBlock() override { return Record.data() + kRhWindowOptions; }
};

class tMelodyExSetupV6 : public tDatabaseExSetup {
public:
    explicit tMelodyExSetupV6(tExerciseID id);

    bool TonicApplies() const override;
    [[nodiscard]] bool LoadFromStream(tStream& stream) override;
    int SaveToStream(tStream& stream) override;
    void Assign(const tExSetupBase& other) override;
    void SetDefaults(bool windowOptionsOnly) override;
    bool Equals(tExSetupBase& other) override;
    std::string GetDescription() const override;
    bool GetFixedTempo(int& tempo) const override;
    void GetCustomInputSettings(tRootKeyBlock& block) const override;

    // Writes the object fields into the record (before saves and comparisons).
    void Pack();
    // Reads the object fields from the record.
    void Unpack();

    std::uint8_t ScaleSource = 0;   // 0 built-in scale, 1 progression, 2 own scale
    std::int32_t Tempo = 100;
    tChordItem Scale{};
    std::uint8_t ScaleMode = 0;     // 0..6
    bool ExpandScale = true;
    bool LastToneIsRoot = false;
    tMelodyRecord Record{};

protected:
    std::uint8_t* WindowBlock() override { return Record.data() + kMeWindowOptions; }
    std::uint8_t* TonicByte() override { return Record.data() + kMeTonic; }
    std::uint16_t OwnRange() const override { return static_cast<std::uint16_t>(Record[kMeRangeLow] | Record[kMeRangeHigh] << 8); }
};

namespace DataAxs {

// A new setup of the exercise's kind with its defaults; nullptr for none.
// Built in two steps, since the defaults are the derived class's.
std::unique_ptr<tExSetupBase> CreateExSetupForExercise(int exercise);
tPitchExSetup* AsPitchExSetup(tExSetupBase* setup);
tChordExSetupV6* AsChordExSetup(tExSetupBase* setup);
tDatabaseExSetup* AsDatabaseExSetup(tExSetupBase* setup);
tMelodyExSetupV6* AsMelodyExSetup(tExSetupBase* setup);
tRhythmExSetupV6* AsRhythmExSetup(tExSetupBase* setup);
// Copies other into setup including what Assign leaves (the chord item list).
void CopySetup(tExSetupBase& setup, const tExSetupBase& other);

// The note values of the selected rhythm-pattern groups (eight flag bytes),
// provided by the exercise engine at start-up; none until then.
using tPatternSetFunction = std::uint8_t (*)(const std::uint8_t* groupFlags);
void SetPatternSetFunction(tPatternSetFunction function);

}  // namespace DataAxs

class tExerciseSetupV6 : public IUserExerciseSetup {
public:
    explicit tExerciseSetupV6(ISongDatabase* database);
    tExerciseSetupV6(const tExerciseSetupV6&) = delete;
    tExerciseSetupV6& operator=(const tExerciseSetupV6&) = delete;

    void Assign(const tExerciseSetupV6& other);
    // Assign plus the chord item lists: an exact copy.
    void CopyFrom(const tExerciseSetupV6& other);
    tExSetupBase* GetSetup(int exercise) const;
    tChordExSetupV6* GetChordSetup(int exercise) const;
    tMelodyExSetupV6* GetMelodySetup(int exercise) const;
    tRhythmExSetupV6* GetRhythmSetup(int exercise) const;

    // The setup file's stream form (setupfile.cpp).
    int SaveToStream(tStream& stream);
    // On failure the setups are unchanged.
    [[nodiscard]] bool LoadFromStream(tStream& stream);
    [[nodiscard]] bool SaveToFile(const std::string& path);
    [[nodiscard]] bool LoadFromFile(const std::string& path, bool silent);
    void SaveToBase64(std::string& text) override;
    bool LoadFromBase64(const std::string& text) override;
    void ReplaceSongID(bool remove, std::int64_t oldId, std::int64_t newId);

    ISongDatabase* SongDatabase = nullptr;   // not owned
    bool SongsMissing = false;
    std::uint32_t Reserved = 0;

private:
    std::array<std::unique_ptr<tExSetupBase>, kSetupExerciseCount> m_setups;
};
