#pragma once

// Chord-progression voices: one chord symbol per note (the root, or the bass
// of a slash chord, as pitch; the quality names the chord). The voice voices
// every chord from the chord definitions, optionally leading the top voice
// around a reference pitch, and writes the tones into a companion harmony
// voice. The lead-sheet voice is the form songs store. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "music/editvoice.h"
#include "music/songstream.h"

// One generated chord tone.
struct tVoicedTone {
    int Pitch = 0;
    int LetterStep = 0;   // 0..6 from C
    int Degree = 0;       // 0..6 in the key
    bool operator==(const tVoicedTone&) const = default;
};

class tChordProgVoice : public tCXEditVoice {
public:
    // An owning sequential edit voice on the staff, named name + " - ChordProgVoice",
    // with a new harmony voice on the same staff.
    tChordProgVoice(int staffIndex, const std::string& name);
    ~tChordProgVoice() override;

    const char* ClassName() const override { return "tChordProgVoice"; }

    // Regenerates the harmony voice from the chord symbols.
    void RebuildChords();
    int HarmonyAccent() const { return m_harmonyAccent; }
    // Rebuilds when layout is on.
    void SetHarmonyAccent(int value);

    // The generated voice, also after it was handed over; the list that then
    // owns it must keep it while this voice lives.
    tCXHarmonyVoice* HarmonyVoice() const { return m_harmony; }
    // Hands the harmony voice over to the voice list that will hold it; nullptr
    // once handed over. Until then this voice owns it.
    tCXHarmonyVoice* ReleaseHarmonyVoice() { return m_ownedHarmony.release(); }

    // Voices the chords from the last to the first. firstTones gets, per
    // chord, the index of its first tone and a last entry with the total.
    // voicingMode: 0 root position, 1 leading from the top of the last chord,
    // other values from a random tone of it; a reference above 0 is kept.
    static void BuildChordVoicings(const tCXNoteExList& chords, int referencePitch, std::vector<int>& firstTones,
                                   std::vector<tVoicedTone>& tones, bool omitFifth, bool addBass, int voicingMode);

    void SetLayoutOn(bool on) override;
    void UpdateLayout() override;
    void SetChordSymbolFlag(bool on) override;
    void SetVisible(bool on) override;
    void SetStaffIndex(int index) override;
    void CopyFrom(const tCXNoteExList* source) override;

    bool AddBass = true;
    bool OmitFifth = true;
    std::uint8_t VoicingMode = 1;
    bool ForwardToHarmony = false;   // staff index and visibility go to the harmony voice too
    std::int32_t ReferencePitch = 0;   // 0: chosen by the voicing mode

protected:
    void Notify(tCXNoteEx* note, tListNotification action) override;

private:
    void AppendChordTones(const tCXNoteEx& chord, const tVoicedTone* tones, int count);

    std::int32_t m_harmonyAccent = 0;
    std::unique_ptr<tCXHarmonyVoice> m_ownedHarmony;
    tCXHarmonyVoice* m_harmony = nullptr;
};

// The chord voice of songs: reference pitch 65, lead-sheet display, soft harmony.
class tChordLeadSheetVoice : public tChordProgVoice {
public:
    tChordLeadSheetVoice();
    const char* ClassName() const override { return "tChordLeadSheetVoice"; }
};

namespace ChordVoices {
// What the song stream needs to read chord voices; the start-up installs it
// with SongStream::SetChordVoiceSupport. HarmonyVoiceOf hands the harmony
// voice over to the caller's list.
SongStream::IChordVoiceSupport& SongStreamSupport();
}  // namespace ChordVoices
