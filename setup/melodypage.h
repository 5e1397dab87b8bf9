#pragma once

// The melody option page's rules: the source of the melodies, their length,
// steps, span and scale, the rhythm choices, keys and roots, pitch range,
// the tonic played before a question and the tempo, loaded from and stored
// into a melody setup. Every control's state lives here; the page only shows
// it. Layout offsets are the page's. No window; main thread only.

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "setups/exsetups.h"
#include "music/tonedata.h"
#include "setup/itemstructure.h"

namespace MelodyPage {

// The six tonic-type items by TonicStyle 1..6 and back.
int TonicItemOfStyle(int style);   // styles outside 2..6 give item 0
int TonicStyleOfItem(int item);    // 0 for no item

// The picture of the custom-scale button: the octave of the keyboard picture
// from x 43 on (C) in 81 x 21, with a 6 x 6 mark on each of the scale's
// first 12 tones that lie in 53..96 (marks outside the picture are clipped).
constexpr int kScalePictureWidth = 81;
constexpr int kScalePictureHeight = 21;
constexpr int kScalePictureKeyboardLeft = 43;
std::vector<ItemStructure::tBox> CustomScaleMarks(const tChordItem& scale);

enum class tRootChoice : std::uint8_t { None, Random, Advanced, MelodyKey, NoTranspose };

struct tScaleItem {
    std::string Name;
    int Id = 0;
};

class tMelodyPageModel {
public:
    // toneData: the lists the scale and progression lists come from; teacher:
    // whether the logged-in user has teacher rights.
    void Load(const tMelodyExSetupV6& setup, int answerInput, const tToneDataV6& toneData, bool teacher);
    // Always false: the page changes no tone definitions.
    bool Store(tMelodyExSetupV6& setup) const;
    // Before the permissions dialog: the page as it stands, with the setup's
    // songs, decides which options the exercise can never offer (option 7
    // with songs from the list).
    void UpdateDatabaseFlag(int exercise, const tLessonSongRefList* songs) const;

    // User changes; the page's rules run after each.
    void SetGenerated(bool generated);
    void SetRhythms(bool on);
    void SelectScaleSource(int item);   // 0 the scale list, 1 the custom scale
    void SelectScale(int item);
    void SetPlayTonic(bool on);
    void SelectTonicType(int item) { if (item >= -1 && item < 6) m_tonicType = item; }
    void SetRootChoice(tRootChoice choice);
    void SelectRangeKind(int kind);
    void SetFixedTempo(bool setTempo);
    void SetTempo(int tempo) { m_tempo = std::clamp(tempo, 30, 300); }
    void SetTones(int n) { m_tones = std::clamp(n, 1, 50); }
    void SetBars(int n) { m_bars = std::clamp(n, 1, 4); }
    void SelectMaxInterval(int item) { m_maxInterval = std::clamp(item, -1, 7); }
    void SelectMaxAmbit(int item) { m_maxAmbit = std::clamp(item, -1, 7); }
    // Note values 0 whole .. 4 sixteenth.
    void ClickNoteValue(int index);
    // The two figures exclude each other: 0 two sixteenths, 1 eighth-quarter-eighth.
    void ClickFigure(int index);
    // Exactly one of 3/4 (false) and 4/4 (true) is down.
    void ChooseFourFour(bool fourFour) { m_fourFour = fourFour; }
    void SetAnswerInput(int kind) { m_answerInput = kind; }
    int AnswerInput() const { return m_answerInput; }
    void SetSwing(bool eighths, bool sixteenths) { m_swing8 = eighths; m_swing16 = sixteenths; }

    tWindowOptionBlock& ControlBlockCopy() { return m_controlBlock; }
    tRootKeyBlock& KeysAndRootsCopy() { return m_keysAndRoots; }
    tChordDefinition& CustomScale() { return m_customScale; }
    int& CustomScaleMode() { return m_customScaleMode; }
    std::array<std::uint8_t, 2>& CustomRange() { return m_customRange; }

    // What the controls show.
    bool Generated() const { return m_generated; }
    bool Rhythms() const { return m_rhythms; }
    bool BarsVisible() const { return m_rhythms; }
    bool TonesVisible() const { return !m_rhythms; }
    bool RhythmButtonsEnabled() const { return m_rhythms; }
    bool NoteDurationVisible() const { return m_generated && !m_rhythms; }
    bool TempoLabelVisible() const { return m_generated; }
    bool TempoRadiosVisible() const { return !m_generated; }
    bool SongOptionsVisible() const { return !m_generated; }   // louder evaluated voice, all voices
    bool TempoEnabled() const { return m_setTempo; }
    bool SetTempoChecked() const { return m_setTempo; }
    bool MelodyKeyVisible() const { return !m_generated; }
    tRootChoice RootChoice() const { return m_root; }
    bool AdvancedEditEnabled() const { return m_root == tRootChoice::Advanced; }
    bool PitchRangeEnabled() const { return m_root != tRootChoice::NoTranspose; }
    bool EditCustomRangeEnabled() const { return PitchRangeEnabled() && m_rangeKind == kVoiceRangeCustom; }
    int ScaleSourceItem() const { return m_scaleSource; }
    bool ScaleListEnabled() const { return m_scaleListEnabled; }
    bool CustomScaleButtonEnabled() const { return m_customScaleEnabled; }
    const std::vector<tScaleItem>& ScaleItems() const { return m_scales; }
    int ScaleItem() const { return m_scaleItem; }
    bool PlayTonic() const { return m_playTonic; }
    bool PlayTonicEnabled() const { return m_playTonicEnabled; }
    int TonicType() const { return m_tonicType; }
    bool TonicTypeEnabled() const { return m_playTonic; }
    int MaxInterval() const { return m_maxInterval; }
    int MaxAmbit() const { return m_maxAmbit; }
    int Tones() const { return m_tones; }
    int Bars() const { return m_bars; }
    int Tempo() const { return m_tempo; }
    int RangeKind() const { return m_rangeKind; }
    bool Swing8() const { return m_swing8; }
    bool Swing16() const { return m_swing16; }
    bool LouderEvaluatedVoice() const { return m_louder; }
    bool ShowAllVoices() const { return m_showAll; }
    bool LastToneIsRoot() const { return m_lastToneIsRoot; }
    void SetLouderEvaluatedVoice(bool on) { m_louder = on; }
    void SetShowAllVoices(bool on) { m_showAll = on; }
    void SetLastToneIsRoot(bool on) { m_lastToneIsRoot = on; }
    bool NoteValueDown(int index) const { return m_noteValues[static_cast<std::size_t>(index)]; }
    bool FigureDown(int index) const { return m_figures[static_cast<std::size_t>(index)]; }
    bool FourFour() const { return m_fourFour; }
    bool PermissionsVisible() const { return m_teacher; }
    // Seconds of one tone of a melody without rhythm at the tempo (0 for none).
    double NoteDurationSeconds() const { return m_tempo > 0 ? 120.0 / m_tempo : 0.0; }

    static constexpr int kVoiceRangeCustom = 3;

private:
    void TonicRule();
    void SourceLayoutRule();

    const tToneDataV6* m_toneData = nullptr;
    bool m_teacher = false;
    int m_answerInput = 3;
    int m_tones = 8;
    int m_bars = 2;
    int m_maxInterval = 2;
    int m_maxAmbit = 7;
    std::vector<tScaleItem> m_scales;
    int m_scaleItem = -1;
    int m_scaleSource = 0;   // -1 none, 0 the list, 1 the custom scale
    bool m_scaleListEnabled = true;
    bool m_customScaleEnabled = false;
    int m_progression = 0;
    bool m_swing8 = false;
    bool m_swing16 = false;
    bool m_playTonic = false;
    bool m_playTonicEnabled = true;
    int m_tonicType = 0;
    tWindowOptionBlock m_controlBlock{};
    tRootKeyBlock m_keysAndRoots{};
    tRootChoice m_root = tRootChoice::Random;
    int m_rangeKind = 1;
    std::array<bool, 5> m_noteValues{};
    std::array<bool, 2> m_figures{};
    bool m_fourFour = true;
    bool m_rhythms = false;
    std::array<std::uint8_t, 2> m_customRange{};
    bool m_random = false;
    bool m_generated = true;
    bool m_setTempo = true;
    int m_tempo = 100;
    bool m_louder = false;
    bool m_showAll = false;
    bool m_lastToneIsRoot = false;
    bool m_expandScale = true;
    tChordDefinition m_customScale;
    int m_customScaleMode = 0;
};

}  // namespace MelodyPage
