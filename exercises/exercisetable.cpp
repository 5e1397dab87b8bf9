// The classes of the exercise numbers. An exercise type that is not built
// yet stands here as a placeholder on the base it will derive from: it has
// the base's behaviour, an answer list with one voice, and no question.
// A built type replaces its placeholder's entry in ExerciseFactories.

#include "exercises/chordprogid.h"
#include "exercises/exbases.h"
#include "exercises/identification.h"
#include "exercises/intervalsam.h"
#include "exercises/intervalsing.h"
#include "exercises/kernel.h"
#include "exercises/melodicdict.h"
#include "exercises/meloimit.h"
#include "exercises/meloread.h"
#include "exercises/rhythmcorrection.h"
#include "exercises/rhythmimitation.h"
#include "exercises/rhythmnotation.h"
#include "exercises/rhythmreading.h"
#include "exercises/selection.h"
#include "music/voicelists.h"

namespace {

// One answer voice on staff 0, the list's main voice.
void AddMainVoice(tCXQuestionVoiceList& list)
{
    if (list.System().Count() == 0)
        list.System().AddStave(kClefTreble, false);
    auto voice = std::make_unique<tCXStaffVoice>(true, "Answer voice");
    tCXStaffVoice* main = voice.get();
    list.Add(std::move(voice));
    list.SetMainVoice(main);
}

// The abstract question cycle of a type that is not built yet.
template <class Base>
class tPlaceholder : public Base, public tPlaceholderMark {
public:
    void OnAutoNewQuestion(TMainTimer& sender) override { (void)sender; }
    void RepeatQuestion() override {}
    void Button3() override {}
    void Button4() override {}
};

template <class Base>
class tPlaceholderWithList : public tPlaceholder<Base> {
public:
    std::unique_ptr<tCXQuestionVoiceList> CreateAnswerVoiceList() override
    {
        return std::make_unique<tCXQuestionVoiceList>(true, 0);
    }
    void CreateVoices() override
    {
        Base::CreateVoices();
        if (this->AnswerList())
            AddMainVoice(*this->AnswerList());
    }
};

class tInstrumentPlaceholder : public tPlaceholderWithList<tInstrumentExercise> {
public:
    explicit tInstrumentPlaceholder(std::uint8_t managerKind) { AnswerManagerKind = managerKind; }
    void UpdateActiveVoice() override {}
};

template <class T, auto... Args>
std::unique_ptr<tExerciseBaseClass> Make()
{
    auto exercise = std::make_unique<T>(Args...);
    exercise->CreateParts();
    return exercise;
}

}  // namespace

const tExerciseFactoryTable& ExerciseFactories()
{
    static const tExerciseFactoryTable table = {
        nullptr,
        &Make<tExChordID>,                       // 1 tExChordID
        &Make<tExIntervalID>,                    // 2 tExIntervalID
        &Make<tIntervalSam>,                     // 3 tIntervalSam
        &Make<tRhythmImitation>,                 // 4 tRhythmImitation
        &Make<tRhythmReading>,                   // 5 tRhythmReading
        &Make<tRhythmCorrection>,                // 6 tRhythmCorrection
        &Make<tExChordInvID>,                    // 7 tExChordInvID
        &Make<tExScaleID>,                       // 8 tExScaleID
        &Make<tExMelodicDict>,                   // 9 tExMelodicDict
        &Make<tExChordProgID>,                   // 10 tExChordProgID
        &Make<tRhythmNotation>,                  // 11 tRhythmNotation
        &Make<tExIntervalSing>,                  // 12 tExIntervalSing
        &Make<tExMeloRead>,                      // 13 tExMeloRead
        &Make<tExMeloImit>,                      // 14 tExMeloImit
    };
    return table;
}
