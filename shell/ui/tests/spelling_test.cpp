// How the running program writes the chords it asks: what a reader of the
// staff sees after an answer.
#include <QImage>

#include <cstdlib>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "exercises/chordprogid.h"
#include "instruments/ui/staff.h"
#include "music/chordvoices.h"
#include "music/keys.h"
#include "music/voicelists.h"
#include "setups/exsetups.h"
#include "setups/setuprecords.h"
#include "shell/ui/tests/listener_run.h"

namespace {

using namespace ListenerRun;

// "V  i" and "V7  i".
constexpr int kFifthToMinor = 2;
constexpr int kSeventhToMinor = 4;

// One shown chord tone that reads wrong against the key signature.
struct tMisread {
    int signature;
    std::string tone;
    int shown;
};

std::string Written(tCXNoteEx& note)
{
    static const char* const kLetters = "CDEFGAB";
    const int staff = note.GetStaffPitch();
    std::string text(1, kLetters[NoteDef::SharpStep(staff)]);
    switch (note.GetAccidental().GetType()) {
    case atSharp: text += "#"; break;
    case atDoubleSharp: text += "x"; break;
    case atFlat: text += "b"; break;
    case atDoubleFlat: text += "bb"; break;
    default: break;
    }
    return text + std::to_string(staff / 12 - 1);
}

// Each chord stands in a bar of its own, so a tone shows its accidental
// exactly when it differs from the key signature's at its letter.
void CollectMisreadTones(const tCXVoiceListEdit& list, const tCXStaffVoice& voice, std::vector<tMisread>& out)
{
    const tKey& key = list.Key();
    for (int i = 0; i < voice.Count(); ++i) {
        tCXNoteEx& note = *voice.Item(i);
        if (note.Rest || note.GetPitch() < 0)
            continue;
        const tAccidentalType spelled = note.GetAccidental().GetType();
        const tAccidentalType signature = key.GetKeyAccidentalAtStep(NoteDef::SharpStep(note.GetStaffPitch()));
        const tAccidentalType expected = spelled == signature ? atNoAccidental
                                         : spelled == atNoAccidental ? atNatural
                                                                     : spelled;
        if (note.GetDisplayAccidental().GetType() != expected)
            out.push_back({key.Signature(), Written(note), note.GetDisplayAccidental().GetType()});
    }
}

// Chord progressions in every minor key, answered right and wrong: the
// dominant's raised seventh carries its accidental, the tones the key
// signature already holds (F# and C# of F#-A#-C# in B minor) carry none, on
// the answer's chords and on the question's chords of the solution.
TEST(Spelling, AMinorKeysDominantShowsOnlyItsRaisedSeventh)
{
    ListenerRun::tRun run{"spelling_dominant"};
    std::vector<int> signatures;
    std::vector<tMisread> misread;
    int shownChords = 0;
    int asked = 0;
    const int status = run.Drive([&](tCantorixMain& main, int step) -> int {
        if (QApplication::activeModalWidget() != nullptr)
            return step;
        auto* ex = TalKernel ? dynamic_cast<tExChordProgID*>(TalKernel->CurrentExercise()) : nullptr;
        switch (step) {
        case 0:
            if (TalKernel == nullptr || TalKernel->CurrentExerciseNumber() != 0)
                return 0;
            if (QAction* area = ListenerRun::FindAction("Action_Ex10_ChordProg"))
                area->trigger();
            return 1;
        case 1: {
            auto* setup = ex != nullptr ? dynamic_cast<tChordExSetupV6*>(ex->Setup()) : nullptr;
            if (setup == nullptr || ex->State() != 2)
                return 1;
            // As the setup window stores it: the two cadences to the minor
            // tonic, every key in ascending order.
            setup->Selected.fill(0);
            setup->Select(kFifthToMinor - 1, true);
            setup->Select(kSeventhToMinor - 1, true);
            setup->RootMode = 1;
            setup->Record[kChRootMode] = 1;
            for (int k = 0; k < 12; ++k)
                setup->Record[static_cast<std::size_t>(kChRootKey + k)] = 1;
            setup->Record[kChRootKey + 13] = 1;
            setup->Record[kChRootKey + 14] = 0;
            setup->Record[kChRootKey + 15] = 4;
            ex->SetExerciseSetup(setup);
            PressKey(main, Qt::Key_F5);
            return 2;
        }
        case 2: {
            if (ex == nullptr || !ex->QuestionPosed() || ex->Answered())
                return 2;
            // Right and wrong in turn: the answer's chords, then the question's.
            const bool right = asked % 2 == 0;
            const int item = right ? ex->CurrentItem : (ex->CurrentItem == kFifthToMinor ? kSeventhToMinor : kFifthToMinor);
            tFramedButtonWidget* button = ChoiceButton(main, ex->Item(item).Name);
            if (button == nullptr)
                return 2;
            HandClick(button, button->rect().center());
            return 3;
        }
        case 3:
            // The choice entered, the check hands it in.
            if (ex != nullptr && !ex->Answered())
                PressKey(main, Qt::Key_F8);
            return 4;
        default: {
            if (ex == nullptr || !ex->Answered())
                return 4;
            // Painted, the staff lays the score out as it is shown.
            for (tStaffWidget* staff : main.findChildren<tStaffWidget*>())
                if (staff->isVisible())
                    staff->repaint();
            signatures.push_back(ex->EditList()->Key().Signature());
            // With CANTORIX_TEST_SHOTS naming a folder, the window as it was answered.
            if (const char* shots = std::getenv("CANTORIX_TEST_SHOTS"); shots != nullptr && *shots != 0)
                (void)main.grab().save(QString("%1/progression-%2-%3.png")
                                           .arg(shots)
                                           .arg(signatures.back())
                                           .arg(asked % 2 == 0 ? "right" : "wrong"));
            for (tChordProgVoice* chords : {ex->AnswerChords(), ex->QuestionChords()})
                if (const tCXStaffVoice* harmony = chords->HarmonyVoice(); harmony != nullptr && harmony->Visible()) {
                    ++shownChords;
                    CollectMisreadTones(*ex->EditList(), *harmony, misread);
                }
            if (++asked < 24) {
                PressKey(main, Qt::Key_F5);
                return 2;
            }
            return -1;
        }
        }
    });
    EXPECT_EQ(status, 0);
    ASSERT_EQ(asked, 24);
    EXPECT_GE(shownChords, 24 + 12) << "the answer's chords each time, the question's after a wrong answer";
    std::vector<int> keys = signatures;
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    EXPECT_EQ(keys.size(), 12u) << "every key was asked";
    for (const tMisread& m : misread)
        ADD_FAILURE() << "signature " << m.signature << ": " << m.tone << " shows accidental " << m.shown;
}

}  // namespace
