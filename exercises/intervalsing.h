#pragma once

// Interval singing (exercise 12): only the reference tone of an interval is
// played, the user sings or plays the other tone, and the exercise judges
// the sung tone against the expected one. Items 26 to 49 are the intervals
// of items 2 to 25 sung downwards: their reference is the upper tone. Main
// thread only.

#include "exercises/questionlist.h"

namespace IntervalSing {
// The octave k that puts a reference tone closest to a sung tone that lies
// d semitones from the target: 0 within a tritone, else whole octaves.
int ReferenceOctave(int d);
// Whether the sung pitches a are right against question q with target
// index target under comparison mode (0 absolute, 1 any octave, 2 relative);
// firstToneState as the family keeps it.
bool SungTonesRight(const std::vector<int>& q, const std::vector<int>& a, int target, int mode, int firstToneState);
}  // namespace IntervalSing

class tExIntervalSing : public tExQuestionList {
public:
    tExIntervalSing();

    void CreateVoices() override;
    void ApplySetup() override;
    void CheckAnswer() override;
    void FillQuestionBag(int copies) override;
    // 2 when the sung tones are right, else 0; marks no tones.
    int CheckToneAnswer(bool mark) override;
    int IdentifyAnswer() override;
    void GetStatusText(std::string& text) override;
    void ScheduleVoices(int reason) override;
    int GetReferenceToneIndex(int item, int variant, bool descending) const override;
    int GetRootOffset(int item, bool descending) const override;
    // At least an octave, kept at the low end for a descending question and
    // at the high end otherwise.
    void WidenRootWindow(int& low, int& high) const override;

    // The index of the question tone to be sung.
    int TargetToneIndex() const { return ReferenceToneIndex <= 0 ? 1 : 0; }

private:
    bool Descending() const;
    void InsertReferenceTone();
};
