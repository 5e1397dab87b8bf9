#pragma once

// Question generators. Every exercise owns one: it reads the exercise's
// setup and makes what a new question needs (its key, a rhythm or a melody).
//   tBasicVoiceGenerator   the base: setup, staff kind, intro flag
//   tVGItemSelection       a shuffle bag: every item once before any repeats
//   tVGPitchExSetup        key and root choice from the root-and-key block
//   tVGQuestionList        identification exercises (key only)
//   tVGMelody, tVGRhythm   front ends choosing a generated source or the
//                          song database (sources in exercises/sources.h)
// Main thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class tExSetupBase;
class tPitchExSetup;
class tMelodyExSetupV6;
class tRhythmExSetupV6;
class tCXStaffVoice;
class tCXVoiceListStaff;
class tVGMelodyDatabase;
class tVGMelodyGenerator;
class tVGRhythmGenerator;

class tBasicVoiceGenerator {
public:
    tBasicVoiceGenerator() = default;
    virtual ~tBasicVoiceGenerator() = default;
    tBasicVoiceGenerator(const tBasicVoiceGenerator&) = delete;
    tBasicVoiceGenerator& operator=(const tBasicVoiceGenerator&) = delete;

    // Staff layout modes 3, 4, 5 and 8 (a fixed clef) are kept, others become 0.
    virtual void SetKind(int mode);
    // The generator works for the lesson introduction.
    virtual void SetFlag(bool intro);
    // Not owned; the subclasses prepare their state from it.
    virtual void SetSetup(tExSetupBase* setup);
    // Fills the question voice and the voice list; false when no question
    // could be made (the exercise then refuses the question).
    [[nodiscard]] virtual bool Generate(tCXStaffVoice& voice, tCXVoiceListStaff& list) = 0;
    // True for song-database setups: the question tempo comes from GetTempo.
    virtual bool HasTempo() const;
    // Beats per minute.
    virtual int GetTempo() const = 0;

    tExSetupBase* Setup() const { return m_setup; }
    int StaffKind() const { return m_staffKind; }
    bool Intro() const { return m_intro; }

private:
    tExSetupBase* m_setup = nullptr;
    std::uint8_t m_staffKind = 0;
    bool m_intro = false;
};

class tVGItemSelection : public tBasicVoiceGenerator {
public:
    // Empties the bag; Fill puts the items in.
    void SetItemCount(int count);
    int ItemCount() const { return m_itemCount; }
    int Remaining() const { return m_remaining; }
    // Appends every item 0..count-1, times times each.
    void Fill(int times);
    // The next item: drawn at random, or in order; the bag refills itself
    // when it runs empty. -1 when there are no items.
    int Next(bool random);
    int DrawRandom();

private:
    int m_itemCount = 0;
    std::vector<std::int32_t> m_items;
    int m_remaining = 0;
};

class tVGPitchExSetup : public tBasicVoiceGenerator {
public:
    void SetSetup(tExSetupBase* setup) override;
    bool Generate(tCXStaffVoice& voice, tCXVoiceListStaff& list) override;
    int GetTempo() const override { return 0; }
    // The next key into the list's key (major); signature 0 when the setup
    // builds no questions in a key.
    virtual void ChooseKey(tCXVoiceListStaff& list);
    // 12-bit set of the allowed root pitch classes, shifted down by shift.
    std::uint16_t NextRootSet(int shift);
    tPitchExSetup* GetPitchSetup() const;

    int KeyCount() const { return m_keyCount; }
    int Key(int index) const { return m_keys[static_cast<std::size_t>(index)]; }
    int OrderMode() const { return m_orderMode; }
    int CurrentKeyIndex() const { return m_currentKey; }

    // Major tonic pitch class of a signature -6..5.
    static int TonicOfSignature(int signature);

private:
    std::array<std::int32_t, 13> m_keys{};
    int m_keyCount = 0;
    std::uint8_t m_orderMode = 0;   // 0 random, 1 ascending, 2 descending
    int m_currentKey = 0;
};

class tVGQuestionList : public tVGPitchExSetup {};

class tVGMelody : public tVGPitchExSetup {
public:
    tVGMelody();
    ~tVGMelody() override;

    void SetKind(int mode) override;
    void SetFlag(bool intro) override;
    void SetSetup(tExSetupBase* setup) override;
    // Nothing when the song's key stays (transposition modes 2 and 3).
    void ChooseKey(tCXVoiceListStaff& list) override;
    bool Generate(tCXStaffVoice& voice, tCXVoiceListStaff& list) override;
    int GetTempo() const override;
    int GetBarCount() const;
    tMelodyExSetupV6* GetMelodySetup() const;

    // After a melody was made: an unmetered one gets the free time signature
    // and explicit durations; a metered one shows bars and time signature.
    static void PostProcess(tCXStaffVoice& voice, tCXVoiceListStaff& list);

protected:
    // The sources, made on first use.
    virtual std::unique_ptr<tVGMelodyDatabase> MakeDatabaseSource();
    virtual std::unique_ptr<tVGMelodyGenerator> MakeMelodyMaker();

private:
    bool UsesDatabase() const;

    std::unique_ptr<tVGMelodyDatabase> m_database;
    std::unique_ptr<tVGMelodyGenerator> m_maker;
};

class tVGRhythm : public tBasicVoiceGenerator {
public:
    tVGRhythm();
    ~tVGRhythm() override;

    void SetFlag(bool intro) override;
    void SetSetup(tExSetupBase* setup) override;
    bool Generate(tCXStaffVoice& voice, tCXVoiceListStaff& list) override;
    int GetTempo() const override;
    int GetBarCount() const;
    int GetShortestNoteValue() const;
    // Songs from the database bring their accompanying voices while set.
    void SetClapMode(bool on);
    bool ClapMode() const { return m_clapMode; }
    tRhythmExSetupV6* GetRhythmSetup() const;

protected:
    virtual std::unique_ptr<tVGMelodyDatabase> MakeDatabaseSource();
    virtual std::unique_ptr<tVGRhythmGenerator> MakeRhythmGenerator();

private:
    bool UsesDatabase() const;
    bool GenerateFromDatabase(tCXStaffVoice& voice, tCXVoiceListStaff& list);

    std::unique_ptr<tVGMelodyDatabase> m_database;
    std::unique_ptr<tVGRhythmGenerator> m_generator;
    bool m_clapMode = false;
};
