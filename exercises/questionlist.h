#pragma once

// The question-list layer of the tone-identification family: questions are
// items of a tone-definition list chosen in the setup. It builds the item
// table with its variants, draws (item, play choice) pairs from a balanced
// bag, chooses a root inside the pitch range and the key rules, writes the
// question voice and evaluates the answer. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "exercises/tonesid.h"

class tChordExSetupV6;
class tCXVoice;
class tKey;
class tToneDefinitionList;

namespace QuestionList {
// Widens [low, high] to at least an octave.
void WidenRootWindow(int& low, int& high);
// The pitch classes (bit c) the root-choice mode allows, with the root
// offset, the reference-tone index and variant 0 of the item; falls back
// from mode 6 to 5 to 3 as the rules ask.
std::uint16_t AllowedRootClasses(int mode, const tKey& key, int rootOffset, int referenceIndex,
                                 const tChordItem& variant);
// Every pitch from low to high (within 0..127) whose class is allowed.
std::vector<int> RootCandidates(std::uint16_t allowed, int low, int high);
// Letter steps of the interval from the first tone of variant to the second
// (0 for a unison, 1 for any second...).
int IntervalSteps(const tChordItem& variant);
// The accidental (letter pitch minus pitch) that writes tonePitch `steps`
// letters above (or below, when lower) a reference written with
// referenceAccidental; kNoSpelling when no single or double accidental does.
constexpr int kNoSpelling = 99;
int SpellFromReference(int referencePitch, int referenceAccidental, int tonePitch, int steps);
}  // namespace QuestionList

class tExQuestionList : public tExTonesID {
public:
    std::unique_ptr<tBasicVoiceGenerator> CreateQuestionGenerator() override;
    void OnAnswerManagerEvent(tCXInstrumentManagerBase& sender, std::uint8_t code) override;
    void RefreshAnswerStaff() override;
    void SetShowSolution(bool intro) override { (void)intro; }
    void ApplySetup() override;
    void PrepareAnswerStaff(tCXQuestionVoiceList& list, int index) override;
    void EvaluateAnswer() override;
    bool ChooseQuestion() override { return ChooseListQuestion(); }

    // --- operations of the layer, in slot order ---
    virtual int GetReferenceToneIndex(int item, int variant, bool descending) const;
    virtual int GetRootOffset(int item, bool descending) const;
    virtual void WidenRootWindow(int& low, int& high) const { QuestionList::WidenRootWindow(low, high); }
    virtual void BuildToneVoice(tCXVoice& voice, int item, bool reversed, int degree, int root, int variant);

    bool ChooseListQuestion();
    void ListItemNames(std::vector<std::string>& names) const;
    // The next pair out of the bag (topped up afterwards); false when empty.
    bool DrawPair(tQuestionPair& pair);
    // The root candidates of an item for the current setup and key.
    std::vector<int> RootCandidatesFor(int item, int variant, bool descending) const;
    tChordExSetupV6* ChordSetup() const;
    // The letter steps of an interval of that many semitones (either way).
    int LetterSteps(int semitones) const;

    bool IntervalSpellingAid = false;
    std::int32_t ReferenceDegree = 0;
    tToneDefinitionList* DefinitionList = nullptr;

protected:
    // Chord-progression identification builds its own question from here.
    virtual bool IsProgression() const { return false; }
    void ApplySpellingAid();
    std::uint8_t m_previousItem = 0;
};
