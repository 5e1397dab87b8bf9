#pragma once

// Voice lists: one piece of music as the program shows and plays it, its
// voices with the sheet, key, time signature, beat unit, swing mode and play
// type they share. Questions, answers and songs are voice lists. The stored
// song form is in songstream.h; the real-time lists in realtimelists.h.
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "music/answeroptions.h"
#include "music/editvoice.h"
#include "music/keys.h"
#include "music/objlist.h"
#include "music/playorder.h"
#include "music/sheetlayout.h"
#include "music/songstream.h"
#include "music/timesig.h"
#include "music/voices.h"

class tStream;

class tCXVoiceListBase : public tObjectList<tCXStaffVoice> {
public:
    explicit tCXVoiceListBase(bool ownsVoices = true) : tObjectList<tCXStaffVoice>(ownsVoices) {}

    // Empties the list and appends plain staff-voice copies of the source's voices.
    virtual void Assign(const tCXVoiceListBase& source);

    // The note an exercise highlights while it steps through an answer; -1 none.
    std::int32_t CurrentNoteIndex = -1;
};

// What the voices on one stave need from it at drawing time, found by AssignStaves.
struct tStaveMarks {
    std::int16_t HighestPitch = -1;
    std::int16_t LowestPitch = -1;
    std::int16_t HighestStemPitch = -1;
    std::int16_t LowestStemDownPitch = -1;
    bool RhythmStaff = false;
    bool ChordSymbols = false;
    bool LabelMarks[2] = {false, false};   // by the label's option (place below)
    bool Coloured = false;
    bool Tuplets = false;
};

class tCXVoiceListStaff : public tCXVoiceListBase {
public:
    tCXVoiceListStaff(bool ownsVoices, int keySignature);
    // A list that owns its voices; a stream with bytes is read as a song.
    static std::unique_ptr<tCXVoiceListStaff> CreateFromStream(tStream& stream);
    ~tCXVoiceListStaff() override;

    void Assign(const tCXVoiceListBase& source) override;

    tCXSheetParams& Sheet() { return *m_sheet; }
    const tCXSheetParams& Sheet() const { return *m_sheet; }
    tSystem& System() { return m_sheet->Staves(); }
    const tSystem& System() const { return m_sheet->Staves(); }
    tKey& Key() { return *m_key; }
    const tKey& Key() const { return *m_key; }
    tTimeSignature& TimeSignature() { return *m_timeSignature; }
    const tTimeSignature& TimeSignature() const { return *m_timeSignature; }
    tPlayType& PlayType() { return *m_playType; }
    const tPlayType& PlayType() const { return *m_playType; }

    // nullptr outside the list.
    tCXStaffVoice* GetVoice(int index) const { return index >= 0 && index < Count() ? Item(index) : nullptr; }
    tCXStaffVoice* FirstVoice() const { return First(); }
    tCXStaffVoice* LastStaffVoice() const { return Last(); }
    // Voices that are not harmony voices and, unless included, not chord voices.
    int MelodyVoiceCount(bool includeChordVoices) const;
    // The n-th (from 0) voice that is not a harmony voice; the first voice
    // when there are not that many.
    tCXStaffVoice* GetMelodyVoice(int n) const;
    bool HasNotes() const;
    int MaxBarCount() const;
    // Rebuilt on every call, in list order.
    const tCXVoiceListBase& GetVisibleVoices();
    // Smallest note value above 0 of the visible voices; 0 when none.
    int LowestVisibleNoteValue(bool& found);

    virtual tCXStaffVoice* GetActiveVoice() const { return m_activeVoice; }
    // The new active voice gets the list's beat unit.
    void SetActiveVoice(tCXStaffVoice* voice);
    tCXStaffVoice* ChordSymbolVoice() const { return m_chordSymbolVoice; }

    int BeatUnit() const { return m_beatUnit; }
    void SetBeatUnit(int code);
    // Choice 0 (harmonic) sets the half-note beat unit, 1..3 the quarter.
    void SetPlayType(tPlayChoice choice);
    std::uint8_t SwingMode() const { return m_swingMode; }
    void SetSwingMode(std::uint8_t mode);
    bool FillerRestDisplay() const { return m_fillerRestDisplay; }
    void SetVoicesDisplayFlag(bool on);
    void SetVoicesStaffFlag(bool on);
    bool InputRestDisplay() const { return m_inputRestDisplay; }
    virtual void SetInputRestDisplay(bool on);
    // staff < 0: every unbraced stave chooses its clef for the instrument code
    // clef. Otherwise the other staves get the rhythm clef and that stave the
    // fixed clef (5: chosen from clef).
    void SetClefs(int clef, int fixedClef, int staff);

    int PlayPosition() const { return m_playPosition; }
    void SetPlayPosition(int position) { m_playPosition = position; }
    // 0-based bar of the play position within the loop; -1 when not playing.
    int CurrentBarInLoop() const;

    // Completes every voice's last bar with rests and pads all voices to the
    // same number of bars.
    void PadVoicesToBars();
    // Maps the voices onto the staves and marks what each stave holds.
    void AssignStaves(bool includeHidden);
    // Marks of the last AssignStaves; nullptr outside the staves.
    const tStaveMarks* StaveMarks(int stave) const;

    // The song stream. A failed load leaves the list as it was, except that a
    // newer voice kind keeps the voices read before it; LastStreamError tells why.
    [[nodiscard]] virtual tSongStreamStatus LoadFromStream(tStream& stream);
    // Refuses more than 255 voices or staves, writing nothing.
    [[nodiscard]] virtual tSongStreamStatus SaveToStream(tStream& stream) const;
    const std::string& LastStreamError() const { return m_streamError; }

protected:
    void Notify(tCXStaffVoice* voice, tListNotification action) override;

private:
    std::unique_ptr<tCXSheetParams> m_sheet;
    std::unique_ptr<tKey> m_key;
    std::unique_ptr<tTimeSignature> m_timeSignature;
    std::unique_ptr<tPlayType> m_playType;
    tCXVoiceListBase m_visibleVoices{false};
    std::vector<tStaveMarks> m_staveMarks;
    bool m_inputRestDisplay = true;
    bool m_fillerRestDisplay = false;
    std::uint8_t m_swingMode = 0;
    std::int32_t m_playPosition = -1;   // 1-based bar being played
    tCXStaffVoice* m_activeVoice = nullptr;
    tCXStaffVoice* m_chordSymbolVoice = nullptr;
    std::uint8_t m_beatUnit = 4;        // quarter
    mutable std::string m_streamError;
};

class tCXQuestionVoiceList : public tCXVoiceListStaff {
public:
    using tCXVoiceListStaff::tCXVoiceListStaff;

    tCXStaffVoice* MainVoice() const { return m_mainVoice; }
    void SetMainVoice(tCXStaffVoice* voice) { m_mainVoice = voice; }
    // Not 0: the staff marks the staff of the current voice.
    std::uint8_t StaffMark = 0;
    // Empties the main voice and the given ones (put on staff 0) and removes
    // every other voice.
    virtual void ClearVoices(tCXStaffVoice* keep1, tCXStaffVoice* keep2);

protected:
    void ClearVoicesKeeping(std::initializer_list<const tCXStaffVoice*> keep);
    void Notify(tCXStaffVoice* voice, tListNotification action) override;

private:
    tCXStaffVoice* m_mainVoice = nullptr;
};

class tCXVoiceListEdit : public tCXQuestionVoiceList {
public:
    tCXVoiceListEdit(bool ownsVoices, int keySignature, bool withAnswerOptions);
    ~tCXVoiceListEdit() override;

    void Assign(const tCXVoiceListBase& source) override;

    // -1 when there is none.
    virtual int CurrentVoiceIndex() const;
    virtual tCXEditVoice* GetCurrentVoice() const { return m_currentVoice; }
    // A negative index clears the current voice; an index that names an edit
    // voice makes it current and hands it the old current voice's change
    // event. Any other index is refused (false) and changes nothing.
    [[nodiscard]] virtual bool SetCurrentVoiceIndex(int index);
    [[nodiscard]] virtual bool SetCurrentVoice(tCXEditVoice* voice);
    // The current voice's stave has a pitched clef (below 3, or 6).
    bool CurrentStaffHasPitchClef() const;

    std::uint8_t OptionSet() const { return m_optionSet; }
    void SetOptionBit(int option, bool on);   // options 0..7
    tCXMultiChoiceOptionsList* AnswerOptions() const { return m_answerOptions.get(); }
    // The piano and guitar label the scale degrees (and the guitar leaves its
    // open-string labels empty).
    bool DegreeDisplay = false;

    void SetInputRestDisplay(bool on) override;
    // Keeps the current voice as well.
    void ClearVoices(tCXStaffVoice* keep1, tCXStaffVoice* keep2) override;

protected:
    void Notify(tCXStaffVoice* voice, tListNotification action) override;

private:
    tCXEditVoice* m_currentVoice = nullptr;
    std::uint8_t m_optionSet = 0;
    std::unique_ptr<tCXMultiChoiceOptionsList> m_answerOptions;
};

class tCXChordProgVoiceList : public tCXVoiceListEdit {
public:
    tCXChordProgVoiceList(bool ownsVoices, bool withAnswerOptions);

    // Bits 0..20 name the enabled chord options.
    std::uint32_t ChordOptionMask = 0;
    int EnabledCount() const;
};
