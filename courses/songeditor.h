#pragma once

// The song editor without its window: the rules (the chord root and bass
// table and its reverse lookup, the chord slot of a meter, the tempo the
// player takes and the one OK stores, the key row, the note values the
// toolbar allows) and the model that owns the edit voice list. Main thread.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace SongEditRules {

struct tRootEntry {
    const char* Name;
    int Pitch;        // in the octave of middle C
    int Accidental;   // spelling: written letter minus sounding pitch (sharp -1, flat +1)
};
// Entries 1 to 17 of the root and bass boxes (entry 0 is "no chord").
const std::array<tRootEntry, 17>& RootTable();
// The table entry minus one for a written letter's pitch class (0..11) and
// accidental (-1, 0, +1); -1 (entry 0) for spellings the table lacks.
int RootToneIndex(int letterPitchClass, int accidental);

constexpr int kTicksPerQuarter = 840;
struct tChordSlot {
    int Ticks;
    int NoteValue;   // 0 unmeasured .. 6 whole
    bool Dotted;
};
// One beat of the meter: none → an unmeasured note (3,360 ticks); an eighth
// beat → a dotted quarter when the numerator divides by 3, else an eighth;
// every other meter → a quarter.
tChordSlot ChordSlot(int preset);
// Slots the chord line needs over the longest melody voice (truncated).
int ChordSlotCount(int longestVoiceTicks, int preset);

constexpr int kMinTempo = 30;
constexpr int kMaxTempo = 300;
// The playback tempo for the tempo box's text (digits only): empty → 30,
// else clamped to 30..300.
int PlaybackTempo(std::string_view text);
// What OK stores: the typed number as it is (999 stays 999); an empty box
// stores the playback tempo. Decided before anything is written.
int StoredTempo(std::string_view text);
// Keeps at most four digits of a typed text.
std::string TempoText(std::string_view typed);

// Key rows 0..11 are signatures -6..+5; any other signature shows row 6.
int KeyRow(int signature);
int RowSignature(int row);
// Toolbar mask (bit n = note value n, bit 7 = eraser).
int AllowedNoteValues(int preset);
// Rows 1..max(4, melody voices) of the voice-count box, so that songs with
// more voices keep them.
int VoiceRowCount(int melodyVoices);

}  // namespace SongEditRules

// ---------------------------------------------------------------------------
// The song editor's model: it owns the edit voice list the song-edit manager
// edits, keeps the voice order (chord voice and its harmony voice in front
// while the chord line exists, then the melody voices) and the stave layout
// in step with the controls, and writes everything back into the song on
// OK. The window mirrors the control fields after each call and forwards
// the user's choices; what needs the staff control, the manager or the
// toolbar goes through ISongEditorView.

class ISongPlayback;
class tCXEditVoice;
class tCXNoteEx;
class tCXSong;
class tCXStaffVoice;
class tCXVoiceListEdit;
class tChordProgVoice;

class ISongEditorView {
public:
    virtual ~ISongEditorView() = default;
    // Relayout from level (0 in full) and repaint the staff.
    virtual void Relayout(int level) = 0;
    // The staff control's grand-staff rules on the voice list.
    virtual void AdjustStavesToRange() = 0;
    virtual void AssignStemDirections() = 0;
    virtual void SetClickSelectsStaff(bool on) = 0;
    // The manager's edit mode (on while the chord line is edited).
    virtual void SetManagerEditMode(bool on) = 0;
    virtual int SelectedNoteValue() const = 0;
    virtual void SelectNoteValue(int value) = 0;
    virtual void SetAllowedNoteValues(int mask) = 0;
};

class tSongEditorModel {
public:
    static constexpr int kClefRows = 3;   // treble, bass, alto (alto with individual staves only)

    tSongEditorModel(ISongEditorView& view, ISongPlayback* player);
    ~tSongEditorModel();
    tSongEditorModel(const tSongEditorModel&) = delete;
    tSongEditorModel& operator=(const tSongEditorModel&) = delete;

    // Takes the song (new or stored) and fills the controls from it; false
    // when its voices cannot be read (the editor then shows an empty song).
    bool SetSong(tCXSong& song);
    tCXSong* GetSong() const { return m_song; }
    tCXVoiceListEdit& Voices() const { return *m_voices; }
    void SetCategories(const std::vector<std::string>& list) { Categories = list; }
    void SetComposers(const std::vector<std::string>& list) { Composers = list; }

    // ---- the user's choices (the window forwards them only while shown) ----
    void VoicesChanged(int row);
    void ChordsClicked(bool checked);
    void Swing8Clicked(bool checked);
    void StaffTypeChanged(int row);
    void EditVoiceChanged(int row);
    void ClefChanged(int row);
    void KeyChanged(int row);
    void ModalityChanged(int row);
    void TimeSignatureChanged(int row);
    void TempoTextChanged(const std::string& text);
    void TempoClicked(int position);
    void ChordRootChanged(int rootRow, int bassRow);
    void ChordQualityChanged(int row);
    void StaffMouseUp();
    void ClearStaff();
    void Undo();
    void SplitBar();
    void Play();
    void Stop();
    // The window closes with result; OK writes the edits back. False when
    // the song could not take them (it is then unchanged).
    bool CloseQuery(int modalResult);

    // The chord slot at the chord voice's cursor; nullptr without one.
    tCXNoteEx* CursorChord() const;
    tChordProgVoice* ChordVoice() const;
    int Tempo() const { return m_tempo; }
    int SpecialVoiceCount() const { return m_specialVoiceCount; }
    int ChordVoiceIndex() const { return m_chordVoiceIndex; }
    // Shown rows of the fixed lists.
    static std::vector<std::string> KeyEntries();
    static std::vector<std::string> TimeSignatureEntries();
    static int TimeSignatureRowPreset(int row);
    static std::vector<std::string> QualityEntries();
    static std::vector<std::string> RootEntries();

    // ---- control state the window mirrors ----
    std::string Title, Category, Composer, TempoText;
    std::vector<std::string> Categories, Composers;
    int StaffTypeRow = 0;           // 0 individual staves, 1 grand staff
    int VoicesRow = 0;              // melody voices - 1
    int VoicesRowCount = 4;
    bool ChordsChecked = false;
    bool Swing8Checked = false;
    std::vector<std::string> EditVoiceEntries;
    int EditVoiceRow = 0;
    int ClefRowCount = kClefRows;
    int ClefRow = 0;
    int KeyRow = 6;
    int ModalityRow = 0;
    int TimeSignatureRow = 0;
    bool TimeSignatureEnabled = true;
    bool ToolbarEnabled = true;
    bool ChordControlsEnabled = false;
    bool RootVisible = false, QualityVisible = false, BassVisible = false;
    int RootRow = 0, QualityRow = -1, BassRow = 0;
    std::string ChordEntryText;

private:
    void SetVoiceCount(int kind, bool restaff);
    void InsertChordLine();
    void RemoveChordLine();
    std::unique_ptr<tCXEditVoice> NewMelodyVoice() const;
    void ApplyStaffType();
    void FillEditVoiceList();
    void UpdateChordControls();
    void SyncChordSlots();
    void UpdateMeterEnabled();
    void UpdateAllowedNoteValues();
    void ShowSong();
    void ShowClefOf(const tCXStaffVoice* voice);
    void RebuildChords();
    int MelodyVoiceCount() const;
    int Preset() const;

    ISongEditorView& m_view;
    ISongPlayback* m_player;
    tCXSong* m_song = nullptr;
    std::unique_ptr<tCXVoiceListEdit> m_voices;
    int m_tempo = 120;
    int m_specialVoiceCount = 0;
    int m_chordVoiceIndex = -1;
};
