#pragma once

// The tone-identification family: an exercise whose question is a voice of
// tones and whose answer is a voice of tones entered on an instrument or
// chosen as an option. tExTonesID owns the question, answer and result
// voices, plays the question with a count-in, follows the player's
// notifications, compares, checks and hands in the answer and keeps the
// status line. The question choice is tExQuestionList's
// (exercises/questionlist.h). Main thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "exercises/exbases.h"
#include "exercises/kernel.h"
#include "exercises/selection.h"
#include "music/notes.h"

class tCXEditVoice;
class tCXEditVoiceManager;
class tCXStaffVoice;
class tCXVoiceListEdit;

constexpr int kToneIdItemCount = 120;

// Play reasons.
constexpr std::uint8_t kPlayNewQuestion = 0;
constexpr std::uint8_t kPlayRepeat = 1;
constexpr std::uint8_t kPlayAnswer = 2;
constexpr std::uint8_t kPlayCountIn = 3;
constexpr std::uint8_t kPlayIdle = 4;

// One item of the question list: its variants and its statistics.
struct tToneIdItem {
    std::vector<tChordItem> Variants;
    std::uint16_t Asked = 0;
    std::uint16_t Correct = 0;
    std::string Name;
};

struct tQuestionPair {
    std::uint8_t Item = 0;
    std::uint8_t Choice = 0;   // a tPlayChoice
    bool operator==(const tQuestionPair&) const = default;
};

namespace ToneId {
// The number of right tones of answer a against question q under a
// comparison mode (see CheckToneAnswer); right[i] tells which answer tones
// are right. A single answer tone against a longer question sets single.
int CountRightTones(const std::vector<int>& q, const std::vector<int>& a, int mode, std::vector<bool>& right,
                    bool& single);
// The first item id 1..120 whose variant has a's step structure, or -1.
int IdentifyTones(const std::vector<int>& a, const std::array<tToneIdItem, kToneIdItemCount + 1>& items,
                  bool descending);
}  // namespace ToneId

class tExTonesID : public tInstrumentExercise, public IExerciseItemStatistics {
public:
    tExTonesID();
    ~tExTonesID() override;

    // --- overrides of the bases ---
    void OnAnswerManagerEvent(tCXInstrumentManagerBase& sender, std::uint8_t code) override;
    void OnAnswerChanged() override;
    void SetAnswered(bool value) override;
    void ShowEditStaff(bool show) override;
    void OnAutoNewQuestion(TMainTimer& sender) override;
    std::unique_ptr<tCXQuestionVoiceList> CreateAnswerVoiceList() override;
    void CreateVoices() override;
    void ConfigureMidiPlayer() override;
    void ApplySetup() override;
    void ResetExercise(bool full) override;
    void ResetAnswerInput() override;
    void OnPlayerEvent(int value) override;
    void NewQuestion() override;
    void RestartAnswer() override;
    void RefreshAnswerStaff() override;
    void RepeatQuestion() override;
    void Button3() override;
    void Button4() override;
    void CheckAnswer() override;
    void StopQuestion(bool byUser, bool finished, bool stopPlayer) override;
    void UpdateActiveVoice() override;
    void ApplyInputSettings(const tRootKeyBlock& settings) override;

    // --- operations of the family, in slot order ---
    virtual void FillQuestionBag(int copies);
    virtual void CreateQuestionVoice(tCXVoiceListEdit& list);
    // The number of right tones; with mark the answer tones are coloured.
    virtual int CheckToneAnswer(bool mark);
    // Sets the result text, the last-answer-right flag and the score.
    virtual void EvaluateAnswer() = 0;
    virtual int IdentifyAnswer();
    virtual void GetStatusText(std::string& text);
    virtual void ShowStatusText();
    virtual bool IsAnswerComplete();
    virtual void ScheduleVoices(int reason);
    virtual void PreparePlayer(int reason, bool beforeCountIn);
    virtual void UpdateWideRangeOption();
    // Fills the question voice; false when no question could be posed (the
    // previous one stays as it was).
    virtual bool ChooseQuestion() = 0;

    // The play routine: reason 0 new question, 1 repeat, 2 the entered
    // answer, 3 count-in only.
    void FinishQuestion(int reason);
    void SetShowFirstTone(bool on);
    void RefreshFirstTone();
    // Player stopped on request, group 34, markers cleared, reason idle.
    void ResetCues(bool stopPlayer);

    tCXVoiceListEdit* EditList() const;
    tCXStaffVoice* QuestionVoice() const { return m_questionVoice; }
    tCXEditVoice* EditVoice() const { return m_editVoice; }
    tCXStaffVoice* ResultVoice() const { return m_resultVoice; }
    tCXEditVoiceManager* EditManager() const;
    // The question was posed and may be handed in.
    bool QuestionPosed() const { return m_questionPosed; }
    const std::string& StatusLine() const { return m_statusLine; }

    // The per-item counters the kernel saves with a result.
    int BuiltInItemCount() const override;
    int ItemAsked(int item) const override;
    int ItemRight(int item) const override;
    std::string ItemName(int item) const override;
    const tToneIdItem& Item(int id) const { return Items[static_cast<std::size_t>(id)]; }
    std::string QuestionLabel() const;
    std::string AnswerLabel() const;
    // Chord, inversion and scale labels name the root tone in letter and fixed-do styles.
    bool NamesRootTone() const;

    // --- fields ---
    std::array<std::int32_t, 5> CountInMarkers{-1, -1, -1, -1, -1};
    std::int32_t QuestionStartMarker = -1;
    std::int32_t QuestionEndMarker = -1;
    std::uint8_t PlayReason = kPlayIdle;
    bool ShowFirstTone = false;
    std::int32_t IdentifiedItem = -1;
    std::uint8_t FirstToneState = 0;
    std::vector<tQuestionPair> QuestionBag;
    bool RhythmQuestion = false;
    std::string ResultText;
    std::array<tToneIdItem, kToneIdItemCount + 1> Items;   // [0] unused
    std::vector<std::uint8_t> SelectedItems;
    std::vector<std::uint8_t> PlayChoices{0};
    std::uint8_t RootChoiceMode = 0;
    std::uint8_t VariantMode = 0;
    bool DescendingQuestion = false;
    std::uint8_t CurrentItem = 0;
    std::int32_t CurrentVariant = 0;
    std::uint8_t CurrentRoot = 60;
    std::int32_t ReferenceToneIndex = -1;
    bool ReferenceToneShown = false;
    std::uint8_t AutoAnswerMode = 0;
    // The instruction's language text, read when it is shown: the
    // exercises are made before the language file is read.
    int InstructionTextId = 0;
    // Set by interval identification: the answer buttons form a keyboard.
    std::uint8_t SubclassMode2 = 0;

protected:
    bool AnswerEmpty() const;
    int AnswerCount() const;
    void RebuildResultVoice(bool withLabels);
    // An empty text removes the label of the voice's stave.
    void LabelStave(const tCXStaffVoice* voice, const std::string& text, std::uint8_t relation);
    // For a type whose CreateVoices makes voices of its own kinds; the list holds them.
    void AdoptVoices(tCXEditVoice* edit, tCXStaffVoice* question, tCXStaffVoice* result);
    bool m_questionPosed = false;
    // Whether an answer was handed in since the exercise was reset.
    bool m_handedIn = false;

private:
    void GiveFirstTone();
    void RemoveFirstTone();

    tCXStaffVoice* m_questionVoice = nullptr;
    tCXEditVoice* m_editVoice = nullptr;
    tCXStaffVoice* m_resultVoice = nullptr;
    std::string m_statusLine;
};
