#pragma once

// Chord-progression identification (exercise 10): a progression is played
// on the tonic of the key and the user names its chords, one chord symbol
// per chord (root on an instrument, quality on the chord-quality buttons),
// or picks the whole progression among the options. Roots and qualities
// score separately unless the multiple-choice buttons may be used. Main
// thread only.

#include "exercises/multichoice_options.h"

class tChordProgVoice;
class tCXChordProgVoiceList;

namespace ChordProg {
// A chord as the scoring sees it: root pitch (-1 none) and quality.
struct tChord {
    int Root = -1;
    int Quality = 0;
};
// Chords 0 .. min(n, m) - 1 with the same root pitch class and with the
// same quality.
void CountRightChords(const std::vector<tChord>& question, const std::vector<tChord>& answer, int& roots,
                      int& qualities);
// Partial score 0..100 of n question chords; the hint gives away one chord.
int PartialScore(int roots, int qualities, int n, bool hint);
}  // namespace ChordProg

class tExChordProgID : public tExMultipleChoice {
public:
    tExChordProgID();

    std::unique_ptr<tCXQuestionVoiceList> CreateAnswerVoiceList() override;
    void CreateVoices() override;
    // Always a grand staff.
    void SetStaffLayoutMode(int mode) override;
    void ApplySetup() override;
    void GroupChoicesBySize() override;
    bool ChooseQuestion() override;
    void PrepareAnswerStaff(tCXQuestionVoiceList& list, int index) override;
    // One empty chord place per question chord.
    void RefreshAnswerStaff() override;
    void UpdateActiveVoice() override;
    bool IsAnswerComplete() override;
    int IdentifyAnswer() override;
    void EvaluateAnswer() override;
    void BuildToneVoice(tCXVoice& voice, int item, bool reversed, int degree, int root, int variant) override;
    // Each option is its own progression on the question's tonic, so a wrong
    // choice enters, shows and plays the chords it names.
    void BuildOptions(tCXMultiChoiceOption& option, tCXVoice& voice, int item) override;
    // After a wrong answer the progression asked is drawn as full chords on
    // a grand staff of its own below the answer.
    void ShowEditStaff(bool show) override;
    // Only the voiced chords sound: the question's, or the entered answer's.
    void ScheduleVoices(int reason) override;

    void CountRightChords(int& roots, int& qualities) const;
    tCXChordProgVoiceList* ProgressionList() const;
    tChordProgVoice* AnswerChords() const { return m_answer; }
    tChordProgVoice* QuestionChords() const { return m_question; }
    // Whether roots and qualities score separately.
    bool PartialScoring() const;
    // All or nothing, it counts right answers as the identification areas do.
    bool ShowsCorrectTotal() const override { return !PartialScoring(); }

protected:
    bool IsProgression() const override { return true; }

private:
    std::vector<ChordProg::tChord> Chords(const tCXVoice* voice) const;
    void ApplyVoicing(const tChordExSetupV6& setup);
    void ShowSolutionChords(bool show);
    void ShowAnswerChords(bool show);

    tChordProgVoice* m_answer = nullptr;
    tChordProgVoice* m_question = nullptr;
};
