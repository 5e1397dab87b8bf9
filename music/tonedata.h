#pragma once

// Tone-structure definitions: six lists (intervals, interval singing, chords,
// inversions, progressions, scales) of built-in and user entries, their
// "CXTD" chunk (the whole tone-data file "Chord.da6" and a chunk of course
// files) and the merge of a course's definitions into the user's.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "music/builtintones.h"

class tStream;

constexpr int kToneKindInterval = 1;
constexpr int kToneKindIntervalSing = 2;
constexpr int kToneKindChord = 3;
constexpr int kToneKindInversion = 4;
constexpr int kToneKindProgression = 5;
constexpr int kToneKindScale = 6;
constexpr int kCustomIdLimit = 120;
constexpr std::uint32_t kToneDataChunkId = 0x44545843;   // "CXTD"

// Old to new ids, in the order they were added.
class tIntegerRemap {
public:
    void Add(int oldId, int newId);
    bool Find(int oldId, int& newId) const;
    int Count() const { return static_cast<int>(m_old.size()); }

private:
    std::vector<std::int32_t> m_old;
    std::vector<std::int32_t> m_new;
};

class tToneDataRemap {
public:
    // Kinds 1..6; any other kind gives the unused slot 0.
    tIntegerRemap& GetRemap(int kind);

private:
    std::array<tIntegerRemap, 7> m_remaps;
};

class tToneDefinitionList {
public:
    tToneDefinitionList(int kind, int builtInCount, int idLimit, bool customizable);
    virtual ~tToneDefinitionList() = default;

    // Built-in entry 0..builtInCount-1.
    virtual void GetBuiltInDefinition(int index, tChordDefinition& definition) const = 0;
    // Stores a user entry; returns its index, or -1 for a built-in id.
    virtual int SetDefinition(int id, const tChordDefinition& definition);
    // One list block without its kind byte. False with a reason when the
    // stream ends early or an entry is damaged.
    [[nodiscard]] virtual bool LoadFromStream(tStream& stream, std::string& error);
    // Regenerates generated names (inversions, progressions); others keep theirs.
    virtual void UpdateNames() {}

    int Kind() const { return m_kind; }
    int BuiltInCount() const { return m_builtInCount; }
    int IdLimit() const { return m_idLimit; }
    bool IsCustomizable() const { return m_customizable; }

    // An id that is neither built in nor a user entry gives an empty definition.
    void GetDefinition(int id, tChordDefinition& definition) const;
    tChordDefinition Definition(int id) const;
    int StoreDefinition(int id, const tChordDefinition& definition) { return SetDefinition(id, definition); }
    void DeleteDefinition(int id);
    bool FindCustomIndex(int id, int& index) const;
    int GetCustomCount() const { return static_cast<int>(m_ids.size()); }
    int GetTotalCount() const { return m_builtInCount + GetCustomCount(); }
    int CustomId(int index) const { return m_ids[static_cast<std::size_t>(index)]; }
    const tChordDefinition& CustomEntry(int index) const { return m_entries[static_cast<std::size_t>(index)]; }
    void ClearCustom();
    void AssignList(const tToneDefinitionList& source);
    // The list block with its kind byte; returns the bytes written.
    int SaveToStream(tStream& stream) const;
    void MergeDefinitionsFrom(const tToneDefinitionList& source, tIntegerRemap& remap);
    // Course-text form of the names of the entries with more than one tone.
    std::string GetCustomNamesText() const;
    void SetCustomNamesFromText(const std::string& text);

protected:
    tChordDefinition& MutableEntry(int index) { return m_entries[static_cast<std::size_t>(index)]; }

private:
    bool IsFree(int id) const;

    std::uint8_t m_kind;
    std::int32_t m_builtInCount;
    std::int32_t m_idLimit;
    bool m_customizable;
    std::vector<tChordDefinition> m_entries;
    std::vector<std::int32_t> m_ids;
};

class tIntervalDefinitionList : public tToneDefinitionList {
public:
    tIntervalDefinitionList();
    void GetBuiltInDefinition(int index, tChordDefinition& definition) const override;
};

class tIntervalSingDefinitionList : public tToneDefinitionList {
public:
    tIntervalSingDefinitionList();
    // 0 unison; 1..24 the intervals named ascending, 25..48 descending.
    void GetBuiltInDefinition(int index, tChordDefinition& definition) const override;
};

class tChordDefinitionList : public tToneDefinitionList {
public:
    tChordDefinitionList();
    void GetBuiltInDefinition(int index, tChordDefinition& definition) const override;
};

class tChordInvDefinitionList : public tToneDefinitionList {
public:
    tChordInvDefinitionList();
    void GetBuiltInDefinition(int index, tChordDefinition& definition) const override;
    int SetDefinition(int id, const tChordDefinition& definition) override;
    void UpdateNames() override;
    // "chord (inversion)" from the chord list of the global tone data.
    static std::string InversionName(const tChordItem& chord);
};

class tChordProgDefinitionList : public tToneDefinitionList {
public:
    tChordProgDefinitionList();   // with the 35 default progressions as user entries
    void GetBuiltInDefinition(int index, tChordDefinition& definition) const override;
    int SetDefinition(int id, const tChordDefinition& definition) override;
    bool LoadFromStream(tStream& stream, std::string& error) override;
    void UpdateNames() override;
    void LoadDefaults();
};

class tScalesDefinitionList : public tToneDefinitionList {
public:
    tScalesDefinitionList();
    void GetBuiltInDefinition(int index, tChordDefinition& definition) const override;
};

class tToneDataV6 {
public:
    tToneDataV6();
    ~tToneDataV6();
    tToneDataV6(const tToneDataV6&) = delete;
    tToneDataV6& operator=(const tToneDataV6&) = delete;

    // Kinds 1..6; nullptr for others.
    tToneDefinitionList* GetList(int kind) const;
    // Copies kinds 1, 3, 4, 5 and 6 (interval singing is not copied).
    void Assign(const tToneDataV6& source);
    void ClearCustomDefinitions();
    // The list an exercise (1..14) asks from; nullptr when none.
    tToneDefinitionList* GetListForExercise(int exercise) const;
    // Errors are reported in a message box; a damaged file is moved aside
    // to ".bad" and the lists keep only the default progressions.
    void LoadToneDataFile(const std::string& fileName);
    // Written through a temporary file and a rename; on failure the old
    // file stays and a message box tells.
    bool SaveToneDataFile(const std::string& fileName) const;
    // The four list blocks after a chunk header.
    [[nodiscard]] bool ReadLists(tStream& stream, std::string& error);
    // Returns body size + 8.
    int WriteChunk(tStream& stream) const;
    void MergeCustomFrom(const tToneDataV6& source, tToneDataRemap& remap);

private:
    std::array<std::unique_ptr<tToneDefinitionList>, 7> m_lists;   // by kind, 0 unused
};

// The active tone data (the user's, or a course's while a lesson runs), set
// by the exercise kernel; nullptr until then. Main thread.
tToneDataV6* ToneData();
void SetToneData(tToneDataV6* data);

namespace ToneDataTexts {
constexpr const char* kLoadError = "Error loading file with custom chords/scales. Try to delete: ";
constexpr const char* kSaveError = "Error saving tone data:";
constexpr const char* kInvalidFileId = "Invalid file ID";
constexpr const char* kReadError = "Stream read error";
}  // namespace ToneDataTexts
