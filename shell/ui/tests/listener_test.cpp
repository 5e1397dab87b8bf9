// What a listener meets in the running program: the listening areas
// answered as a user does, results kept and shown, help and sound.
#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QScreen>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "exercises/chordprogid.h"
#include "exercises/exbases.h"
#include "exercises/intervalsam.h"
#include "exercises/rhythmnotation.h"
#include "music/rhythm.h"
#include "exercises/ui/controlbutton.h"
#include "audio/soundfont.h"
#include "core/programsettings.h"
#include "platform/audiodevice.h"
#include "platform/shellcmd.h"
#include "music/voicelists.h"
#include "users/resultsgrid.h"
#include "users/ui/resultsgrid.h"
#include "exercises/tonesid.h"
#include "instruments/chordquality.h"
#include "instruments/ui/answerbuttons.h"
#include "instruments/ui/solfege.h"
#include "music/answeroptions.h"
#include "music/chordvoices.h"
#include "music/keys.h"
#include "shell/ui/tests/listener_run.h"

namespace {

using namespace ListenerRun;

// For a person to look at: with LISTENER_SHOTS set, the widget as a PNG there.
void Shot(QWidget& widget, const char* name)
{
    // The result of save is ignored, so a folder that cannot be written gives no picture and
    // leaves the test's verdict alone.
    if (const char* folder = getenv("LISTENER_SHOTS"))
        widget.grab().save(QString::fromLatin1(folder) + "/" + name + ".png");
}

// Null until the kernel exists and also while another kind of exercise is current. The drivers ask
// anew on each tick and take null as "not there yet", so the pointer is not carried from one tick
// to the next.
tExChordProgID* ChordProgExercise()
{
    return TalKernel != nullptr ? dynamic_cast<tExChordProgID*>(TalKernel->CurrentExercise()) : nullptr;
}

// The chord-quality button of the quality, visible and enabled.
tFramedButtonWidget* QualityButton(tCantorixMain& main, int quality)
{
    // The match is made on the panel's button, which knows its quality, but the result is the
    // widget at the same index, because the mouse click has to go to a widget.
    for (QWidget* widget : main.PageArea()->findChildren<QWidget*>()) {
        // Hidden widgets are passed over, so a quality panel that is not on show cannot supply the
        // button.
        auto* qualities = dynamic_cast<tChordQualityWidget*>(widget);
        if (qualities == nullptr || !qualities->isVisible())
            continue;
        for (int i = 0; i < qualities->Panel().GetButtonCount(); ++i)
            if (auto* button = dynamic_cast<tChordQualityButton*>(qualities->Panel().GetButton(i));
                button != nullptr && button->ChordQuality == quality && button->Enabled())
                return qualities->ButtonWidget(i);
    }
    // Null means not ready as well as not present. The callers stay in their step and look again
    // on the next tick.
    return nullptr;
}

// The add-interval entry of the menu that enters the scale degree.
QAction* DegreeEntry(tCantorixMain& main, int degree)
{
    // Invalid data converts to 0, so without the isValid test an entry that carries no degree
    // would match a search for degree 0. The first entry that fits is returned.
    for (QAction* action : main.findChildren<QAction*>())
        if (action->objectName().startsWith("Menu_AddInterval") && !action->isSeparator() && action->data().isValid()
            && action->data().toInt() == degree)
            return action;
    // Null keeps the caller waiting in its step, the same as a missing quality button does.
    return nullptr;
}

// What one round left behind, copied out as plain values so that the expectations can run after
// the program has ended. The defaults are those of a failed round: one that was not reached shows
// up as not chosen, not answered, not right and score -1.
struct tProgressionAnswer {
    bool chosen = false;
    bool answered = false;
    bool right = false;
    int score = -1;
    std::string result;
    std::vector<int> answerQualities;
    // Scale degree and accidental of each chord root, as the staff spells them.
    std::vector<std::pair<int, int>> answerSpelling;
    // Built the same way as answerSpelling, so the two lists compare directly. Equal pitches under
    // different names, such as a raised fourth and a lowered fifth, would differ here.
    std::vector<std::pair<int, int>> questionSpelling;
    // Pitch classes of each question chord's root and of its lowest sounding tone.
    std::vector<int> roots;
    // One entry for each closed group of the harmony voice. It equals roots exactly when each
    // chord has its root at the bottom and both voices hold the same number of chords.
    std::vector<int> basses;
};

// Copies the state of the exercise after judging. The chosen flag belongs to the driver and comes
// back false, so the caller has to carry its own value over.
tProgressionAnswer ReadAnswer(const tExChordProgID& exercise)
{
    tProgressionAnswer seen;
    seen.answered = exercise.Answered();
    seen.right = exercise.LastAnswerRight;
    seen.score = exercise.LastScore;
    seen.result = exercise.ResultText;
    // Answer and question are read separately: a missing answer voice leaves its lists empty and
    // the question's lists are still filled.
    if (const tChordProgVoice* answer = exercise.AnswerChords())
        for (int i = 0; i < answer->Count(); ++i) {
            tCXNoteEx* chord = answer->Item(i);
            seen.answerQualities.push_back(chord->GetChordQuality());
            seen.answerSpelling.emplace_back(chord->Degree, chord->GetAccidental().GetType());
        }
    if (const tChordProgVoice* question = exercise.QuestionChords()) {
        for (int i = 0; i < question->Count(); ++i) {
            // Reduced to the pitch class, so the octave of the root does not matter: 48 and 60
            // both give 0, 67 gives 7.
            seen.roots.push_back(question->Item(i)->GetPitch() % 12);
            seen.questionSpelling.emplace_back(question->Item(i)->Degree, question->Item(i)->GetAccidental().GetType());
        }
        if (const tCXHarmonyVoice* harmony = question->HarmonyVoice()) {
            // One above the highest MIDI pitch, 127, so the first tone of a chord replaces it
            // whatever its pitch.
            int lowest = 128;
            for (int i = 0; i < harmony->Count(); ++i) {
                lowest = std::min(lowest, harmony->Item(i)->GetPitch());
                // The harmony voice is one flat row of tones in which GroupEnd marks the last tone
                // of a chord. Tones 48, 64, 67 with the mark on 67 give the lowest tone 48 and the
                // entry 0; then the search starts afresh for the next chord.
                if (harmony->Item(i)->GroupEnd) {
                    seen.basses.push_back(lowest % 12);
                    lowest = 128;
                }
            }
        }
    }
    return seen;
}

// Chord-progression identification answered as a listener does: first with
// the button of the progression that was played, then chord by chord, the
// quality on its button and the root by its scale degree. Both are right,
// score 100, and the answer holds the chords entered.
TEST(Listener, AChordProgressionIsAnsweredRightByItsButtonAndChordByChord)
{
    // The variables below live outside the driver and are captured by reference, because the
    // driver is called once a tick and keeps nothing of its own between calls.
    tRun run{"listener_progression"};
    std::vector<tProgressionAnswer> seen(2);
    // Noted from the question before anything is entered, so the later comparison does not depend
    // on what the exercise holds after judging.
    std::vector<std::vector<int>> questionQualities(2);
    // Index into both vectors above: 0 is the round answered by the button, 1 the round answered
    // chord by chord.
    std::size_t round = 0;
    int chord = 0;
    const int status = run.Drive([&](tCantorixMain& main, int step) -> int {
        // A modal window runs an event loop of its own inside the click or trigger that opened it,
        // so ticks go on arriving meanwhile. Returning the step unchanged holds the walk still
        // until the window is gone.
        if (QApplication::activeModalWidget() != nullptr)
            return step;
        tExChordProgID* exercise = ChordProgExercise();
        const tChordProgVoice* question = exercise != nullptr ? exercise->QuestionChords() : nullptr;
        switch (step) {
        case 0:
            // The kernel may not exist yet in the first ticks, so it is tested before its exercise
            // number is read.
            if (TalKernel == nullptr || TalKernel->CurrentExerciseNumber() != 0)
                return 0;   // the home screen first
            main.resize(1440, 900);
            // A missing action is not reported here. The next step then waits for an exercise that
            // does not come, and the tick limit of the run closes the window.
            if (QAction* area = FindAction("Action_Ex10_ChordProg"))
                area->trigger();
            return 1;
        case 1:
            // Opening the area can take more than one tick; the key for a new question is held
            // back until the exercise is the current one.
            if (exercise == nullptr)
                return 1;
            PressKey(main, Qt::Key_F5);
            return 2;
        case 2: {
            if (exercise == nullptr || !exercise->QuestionPosed() || question == nullptr)
                return 2;
            // This step is repeated when the answer button is not found yet. Without the clear,
            // each repeat would append the same qualities again and the comparison at the end
            // would fail.
            questionQualities[round].clear();
            for (int i = 0; i < question->Count(); ++i)
                questionQualities[round].push_back(question->Item(i)->GetChordQuality());
            if (round == 0) {
                // The caption looked for is the name of the item being asked, which makes this the
                // right answer.
                tFramedButtonWidget* button = ChoiceButton(main, exercise->Item(exercise->CurrentItem).Name);
                if (button == nullptr)
                    return 2;
                seen[round].chosen = true;
                QTest::mouseClick(button, Qt::LeftButton);
                // The button enters the whole progression at once, so the step that enters single
                // chords is skipped.
                return 4;
            }
            // The count starts again for this question; step 3 uses it as the index of the chord
            // to enter next.
            chord = 0;
            return 3;
        }
        // Enters one chord a tick and comes back to itself until chord reaches the question's
        // count, which lets the program handle its events between two chords.
        case 3: {
            // One chord: its quality, then its root by scale degree.
            if (chord >= question->Count())
                return 4;
            const tCXNoteEx* wanted = question->Item(chord);
            tFramedButtonWidget* quality = QualityButton(main, wanted->GetChordQuality());
            QAction* degree = DegreeEntry(main, wanted->Degree);
            // Both controls are looked up before either is used. If one is missing the tick ends
            // with nothing entered, so a retry cannot enter half a chord twice.
            if (quality == nullptr || degree == nullptr)
                return 3;
            // Quality first and root second. The next test enters them the other way round, so the
            // two together cover both orders.
            QTest::mouseClick(quality, Qt::LeftButton);
            degree->trigger();
            seen[round].chosen = true;
            ++chord;
            return 3;
        }
        case 4:
            // The key is pressed only while the question is still open, so an answer that is
            // already judged is not sent for judging again.
            if (exercise != nullptr && !exercise->Answered())
                PressKey(main, Qt::Key_F8);
            return 5;
        default: {
            if (exercise != nullptr) {
                // ReadAnswer returns a fresh record with chosen false, so the flag set in the
                // earlier step is kept aside and put back.
                const bool chosen = seen[round].chosen;
                seen[round] = ReadAnswer(*exercise);
                seen[round].chosen = chosen;
            }
            Shot(main, round == 0 ? "progression_button" : "progression_chords");
            // Raised before it is compared: after the first round it is 1, below 2, so a new
            // question is asked and step 2 runs again; after the second it is 2 and the window is
            // closed.
            if (++round < seen.size()) {
                PressKey(main, Qt::Key_F5);
                return 2;
            }
            return -1;
        }
        }
    });
    EXPECT_EQ(status, 0);
    // The trace names the round, since the same expectations run for both ways of answering.
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(i == 0 ? "by its button" : "chord by chord");
        EXPECT_TRUE(seen[i].chosen);
        EXPECT_TRUE(seen[i].answered);
        EXPECT_TRUE(seen[i].right) << seen[i].result;
        EXPECT_EQ(seen[i].score, 100);
        EXPECT_EQ(seen[i].answerQualities, questionQualities[i]);
        // Only pitch classes are compared, so a bass an octave or two below the root still counts
        // as the root.
        EXPECT_EQ(seen[i].basses, seen[i].roots) << "every chord sounds over its own root";
        EXPECT_EQ(seen[i].answerSpelling, seen[i].questionSpelling) << "the answer's chords are spelled as the question's";
    }
    // The watcher notes the windows nobody expected. An empty list shows that the steps above ran
    // without an extra window coming up.
    EXPECT_EQ(run.watcher.unexpected, std::vector<std::string>{});
}


// The text of a label of the main window.
std::string LabelOf(tCantorixMain& main, const char* name)
{
    // A missing label gives an empty text instead of a crash, and the comparison with the expected
    // wording then reports it.
    auto* label = main.findChild<QLabel*>(name);
    return label != nullptr ? label->text().toStdString() : std::string();
}

// The defaults are picked so that a step not reached fails: right starts true because the wrong
// answer is expected to make it false, and the marks start at -1, which stands for "no button
// found".
struct tOwnChords {
    bool answered = false;
    bool right = true;
    int score = -1;
    int chosen = -1;
    int identified = -1;
    int chosenMark = -1;
    int askedMark = -1;
    std::string result;
    std::string correctTotal;
    // The answer's chords as (distance of the root above the tonic, quality),
    // and the chosen progression's.
    std::vector<std::pair<int, int>> entered;
    // Filled from the progression's own definition before the click, while entered is read from
    // the exercise afterwards. Both use the distance from the tonic, so they compare in whatever
    // key the question is asked.
    std::vector<std::pair<int, int>> named;
};

// Chord-progression identification as a listener meets it: a wrong
// progression chosen by its button enters, and is marked as, the chords it
// names; then the next question answered chord by chord, each root before
// its quality. The status counts the right answers.
TEST(Listener, AChordProgressionChoiceIsItsOwnChordsAndChordsGoOneAfterTheOther)
{
    tRun run{"listener_progression_own"};
    tOwnChords wrong;
    tOwnChords byChord;
    int chord = 0;
    // Remembers between ticks that the root of the current chord is in and its quality is still to
    // come.
    bool rootGiven = false;
    const int status = run.Drive([&](tCantorixMain& main, int step) -> int {
        if (QApplication::activeModalWidget() != nullptr)
            return step;
        tExChordProgID* exercise = ChordProgExercise();
        const tChordProgVoice* question = exercise != nullptr ? exercise->QuestionChords() : nullptr;
        // Needs a current exercise with answer chords and an answer list, so it is called once the
        // answer is judged. seen.chosen has to be set before, as the mark of the chosen button is
        // found by that number; in the second round it stays -1 and no chosen mark is looked for.
        auto read = [&](tOwnChords& seen) {
            seen.answered = exercise->Answered();
            seen.right = exercise->LastAnswerRight;
            seen.score = exercise->LastScore;
            seen.identified = exercise->IdentifiedItem;
            seen.result = exercise->ResultText;
            // The status label is read in the same tick as the score, before the next question is
            // asked.
            seen.correctTotal = LabelOf(main, "Label_CorrectTotal");
            const tKey& key = exercise->EditList()->Key();
            seen.entered.clear();
            for (int i = 0; i < exercise->AnswerChords()->Count(); ++i) {
                const tCXNoteEx* c = exercise->AnswerChords()->Item(i);
                // A chord with no pitch is stored as -1. The distances in named lie between 0 and
                // 11, so such a chord cannot pass for a correct one.
                seen.entered.emplace_back(c->GetPitch() >= 0 ? key.IntervalFromTonic(c->GetPitch()) : -1,
                                          c->GetChordQuality());
            }
            if (const tCXMultiChoiceOptionsList* options = exercise->EditList()->AnswerOptions())
                for (int i = 0; i < options->Count(); ++i) {
                    const tCXMultiChoiceOption* option = options->Item(i);
                    // ChoiceButton returns visible and enabled buttons, so this also relies on the
                    // buttons staying enabled after the answer is judged; otherwise the marks keep
                    // their -1.
                    if (tFramedButtonWidget* button = ChoiceButton(main, option->Name); button != nullptr) {
                        // Two buttons matter here: the one that was clicked and the one of the
                        // progression that was asked. Options are told apart by ItemIndex, not by
                        // their place in the list.
                        if (option->ItemIndex == seen.chosen)
                            seen.chosenMark = button->Button().QuestionRelation();
                        if (option->ItemIndex == exercise->CurrentItem)
                            seen.askedMark = button->Button().QuestionRelation();
                    }
                }
        };
        switch (step) {
        case 0:
            if (TalKernel == nullptr || TalKernel->CurrentExerciseNumber() != 0)
                return 0;
            main.resize(1440, 900);
            if (QAction* area = FindAction("Action_Ex10_ChordProg"))
                area->trigger();
            return 1;
        case 1:
            if (exercise == nullptr)
                return 1;
            PressKey(main, Qt::Key_F5);
            return 2;
        case 2: {
            // The exercise, its question and the voice have to be there together before an option
            // is picked, because the choice depends on which item is being asked.
            if (exercise == nullptr || !exercise->QuestionPosed() || question == nullptr)
                return 2;
            // Another progression than the one asked, whose chords differ from it.
            const tCXMultiChoiceOptionsList* options = exercise->EditList()->AnswerOptions();
            // A null list ends the loop at once, and the step is then tried again on the next
            // tick.
            for (int i = 0; options != nullptr && i < options->Count(); ++i) {
                const tCXMultiChoiceOption* option = options->Item(i);
                // The item being asked is skipped, so whichever button is taken from here on is a
                // wrong answer.
                if (option->ItemIndex == exercise->CurrentItem)
                    continue;
                tFramedButtonWidget* button = ChoiceButton(main, option->Name);
                if (button == nullptr)
                    continue;
                // Recorded before the click, since the later reading needs it to find the button
                // that was chosen.
                wrong.chosen = option->ItemIndex;
                const tChordItem& chords = exercise->Item(option->ItemIndex).Variants[0];
                // The remainder of a negative number is negative in C++, so 12 is added and the
                // remainder taken again: -5 gives -5, then 7; 14 gives 2, then 14, then 2. The
                // result lies between 0 and 11.
                for (int k = 0; k < chords.count; ++k)
                    wrong.named.emplace_back(((chords.tones[static_cast<std::size_t>(k)].pitch % 12) + 12) % 12,
                                             chords.tones[static_cast<std::size_t>(k)].code3);
                QTest::mouseClick(button, Qt::LeftButton);
                return 3;
            }
            return 2;
        }
        case 3:
            // Judges the answer if the click alone has not done so.
            if (!exercise->Answered())
                PressKey(main, Qt::Key_F8);
            return 4;
        case 4:
            // The score, the marks and the status text belong to a judged answer, so nothing is
            // read until the exercise says it is answered.
            if (!exercise->Answered())
                return 4;
            read(wrong);
            PressKey(main, Qt::Key_F5);
            // Both counters are set back for the second question before its first chord is
            // entered.
            chord = 0;
            rootGiven = false;
            return 5;
        // Right after the key the old, answered question may still be the current one. Waiting
        // until Answered is false keeps the first chord from going into it.
        case 5: {
            // One chord a tick: its root by scale degree, then its quality.
            if (exercise->Answered() || !exercise->QuestionPosed() || question == nullptr)
                return 5;
            if (chord >= question->Count())
                return 6;
            const tCXNoteEx* wanted = question->Item(chord);
            // Root and quality go in on separate ticks, so a chord takes two of them. The early
            // return after the root lets the program take it in before the quality button is
            // looked up.
            if (!rootGiven) {
                QAction* degree = DegreeEntry(main, wanted->Degree);
                if (degree == nullptr)
                    return 5;
                degree->trigger();
                rootGiven = true;
                return 5;
            }
            tFramedButtonWidget* quality = QualityButton(main, wanted->GetChordQuality());
            if (quality == nullptr)
                return 5;
            QTest::mouseClick(quality, Qt::LeftButton);
            // The flag drops only when the quality has been clicked. If the button is not there
            // yet, the root stays marked as given and is not entered a second time.
            rootGiven = false;
            ++chord;
            return 5;
        }
        case 6:
            if (!exercise->Answered())
                PressKey(main, Qt::Key_F8);
            return 7;
        default:
            // The same wait as for the first answer: the reading is put off until the judging is
            // done.
            if (!exercise->Answered())
                return 7;
            read(byChord);
            return -1;
        }
    });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(wrong.answered);
    EXPECT_FALSE(wrong.right) << wrong.result;
    EXPECT_EQ(wrong.score, 0);
    // Compares roots as well as qualities, in order. A program that entered the asked chords, or
    // left the answer empty, would fail here.
    EXPECT_EQ(wrong.entered, wrong.named) << "the chosen progression's own chords on the tonic";
    EXPECT_EQ(wrong.identified, wrong.chosen);
    // Both marks are checked together: the clicked button is shown as wrong and the button of the
    // asked progression as correct.
    EXPECT_EQ(wrong.chosenMark, qrWrong);
    EXPECT_EQ(wrong.askedMark, qrCorrect);
    // The total runs over both questions: 0 of 1 after the wrong answer, then 1 of 2 after the
    // right one.
    EXPECT_EQ(wrong.correctTotal, "Correct: 0 of 1");
    EXPECT_TRUE(byChord.answered);
    EXPECT_TRUE(byChord.right) << byChord.result;
    EXPECT_EQ(byChord.score, 100);
    EXPECT_EQ(byChord.correctTotal, "Correct: 1 of 2");
    EXPECT_EQ(run.watcher.unexpected, std::vector<std::string>{});
}

// Interval identification and melodic dictation say what to do when a
// question is asked: the info line holds the area's instruction, in the
// language the program read at its start.
TEST(Listener, IntervalIdentificationAndMelodicDictationShowTheirInstruction)
{
    tRun run{"listener_instruction"};
    // Each area's action with the opening words of its instruction. The steps run through once for
    // each entry, and a further area of the same exercise class needs just another entry.
    const std::vector<std::pair<const char*, std::string>> areas{
        {"Action_Ex2_IntvID", "Listen to the interval and identify it."},
        {"Action_Ex9_MelodyDict", "Listen to the melody and write it down."}};
    std::vector<std::string> seen(areas.size());
    std::size_t area = 0;
    const int status = run.Drive([&](tCantorixMain& main, int step) -> int {
        if (QApplication::activeModalWidget() != nullptr)
            return step;
        // Both areas are exercises of this class, so one cast serves the whole test.
        auto* tones = TalKernel != nullptr ? dynamic_cast<tExTonesID*>(TalKernel->CurrentExercise()) : nullptr;
        switch (step) {
        case 0:
            // The home screen is awaited for the first area only. The second is opened straight
            // from the first, where the exercise number is no longer 0, and waiting for 0 would
            // hold the run until the tick limit.
            if (TalKernel == nullptr || (area == 0 && TalKernel->CurrentExerciseNumber() != 0))
                return 0;
            main.resize(1440, 900);
            if (QAction* action = FindAction(areas[area].first))
                action->trigger();
            return 1;
        case 1:
            // The key for a new question is held back until the exercise reports state 2.
            if (tones == nullptr || tones->State() != 2)
                return 1;
            PressKey(main, Qt::Key_F5);
            return 2;
        default: {
            if (tones == nullptr || !tones->QuestionPosed())
                return 2;
            auto* info = main.PageArea()->findChild<QLabel*>("Label_Info");
            seen[area] = info != nullptr ? info->text().toStdString() : std::string();
            // Looks again on later ticks while the instruction is missing, but gives up at tick
            // 500, before the run is cut off at 600. The text found last then stays in seen and
            // appears in the failure message. The ticks are counted over both areas together.
            if (seen[area].find(areas[area].second) == std::string::npos && run.ticks < 500)
                return 2;   // the question may still be playing
            // The next area begins again at step 0; after the last one the window is closed.
            return ++area < areas.size() ? 0 : -1;
        }
        }
    });
    EXPECT_EQ(status, 0);
    // Searching backwards from position 0 can match at the start only, so the instruction has to
    // open the line. The wait in the driver was satisfied with finding it anywhere.
    for (std::size_t i = 0; i < areas.size(); ++i)
        EXPECT_EQ(seen[i].rfind(areas[i].second, 0), 0u) << areas[i].first << ": " << seen[i];
    EXPECT_EQ(run.watcher.unexpected, std::vector<std::string>{});
}

// Exercise Settings > Evaluate note length reaches the rhythm objects that
// score: rhythmic dictation's notation check and rhythm imitation's clap
// score, which then takes no microphone (it hears no lengths).
TEST(Listener, EvaluateNoteLengthReachesTheRhythmScoring)
{
    tRun run{"listener_note_length"};
    // Each default is the opposite of what is expected, so an area that was not reached fails. The
    // microphone flag is filled and checked for rhythm imitation alone.
    struct tSeen {
        bool enabled = false;
        bool before = true;
        bool after = false;
        bool micChoosable = true;
    };
    tSeen dictation;
    tSeen imitation;
    const int status = run.Drive([&](tCantorixMain& main, int step) -> int {
        if (QApplication::activeModalWidget() != nullptr)
            return step;
        tExerciseBaseClass* exercise = TalKernel != nullptr ? TalKernel->CurrentExercise() : nullptr;
        // Looked up on each tick and tested for null in the steps that use it.
        QAction* option = FindAction("Menub_EvaluateNoteLength");
        switch (step) {
        case 0:
            if (TalKernel == nullptr || TalKernel->CurrentExerciseNumber() != 0)
                return 0;
            main.resize(1440, 900);
            if (QAction* area = FindAction("Action_Ex11_RhythmNotate"))
                area->trigger();
            return 1;
        case 1: {
            // While the area is still opening, the current exercise is of another class or
            // missing; the cast gives null and the step waits.
            auto* notation = dynamic_cast<tRhythmNotation*>(exercise);
            if (notation == nullptr || notation->State() != 2 || option == nullptr)
                return 1;
            dictation.enabled = option->isEnabled();
            // Read before the option is touched, so it shows the value the exercise started with.
            dictation.before = notation->Checker().EvaluateNoteLength;
            // A trigger flips the option. Starting from off makes the next trigger switch it on,
            // and after reads the value that belongs to "on".
            if (option->isChecked())
                option->trigger();   // start from off
            option->trigger();
            dictation.after = notation->Checker().EvaluateNoteLength;
            option->trigger();   // off again for the next area
            if (QAction* area = FindAction("Action_Ex4_RhythmImit"))
                area->trigger();
            return 2;
        }
        default: {
            auto* clap = dynamic_cast<tClapExercise*>(exercise);
            if (clap == nullptr || clap->State() != 2 || option == nullptr)
                return 2;
            imitation.enabled = option->isEnabled();
            // Expected to be off again, which depends on the last trigger in rhythmic dictation
            // having switched the option back.
            imitation.before = clap->ClapRhythm().EvaluateNoteLength;
            option->trigger();
            imitation.after = clap->ClapRhythm().EvaluateNoteLength;
            // Asked while the option is on. The trigger below switches it off, so this reading
            // cannot be moved after it.
            imitation.micChoosable = clap->Controls().IsChoosable(5);
            option->trigger();
            return -1;
        }
        }
    });
    EXPECT_EQ(status, 0);
    // One loop checks both areas; the trace tells them apart by the address of the record.
    for (const tSeen* seen : {&dictation, &imitation}) {
        SCOPED_TRACE(seen == &dictation ? "rhythmic dictation" : "rhythm imitation");
        EXPECT_TRUE(seen->enabled);
        EXPECT_FALSE(seen->before);
        EXPECT_TRUE(seen->after);
    }
    EXPECT_FALSE(imitation.micChoosable) << "lengths are scored without the microphone";
    EXPECT_EQ(run.watcher.unexpected, std::vector<std::string>{});
}

// Melodic dictation written with the solfege keys: every click on a key
// enters one note.
TEST(Listener, EverySolfegeKeyClickEntersANote)
{
    tRun run{"listener_solfege"};
    int before = -1;
    int after = -1;
    int clicks = 0;
    int melody = 0;
    const int status = run.Drive([&](tCantorixMain& main, int step) -> int {
        if (QApplication::activeModalWidget() != nullptr)
            return step;
        auto* tones = TalKernel != nullptr ? dynamic_cast<tExTonesID*>(TalKernel->CurrentExercise()) : nullptr;
        // Null until the keyboard is on the page, so step 2 tests it again before the counts are
        // taken.
        auto* keys = main.PageArea()->findChild<tSolfegeWidget*>("SolfegeKeyboard");
        switch (step) {
        case 0:
            if (TalKernel == nullptr || TalKernel->CurrentExerciseNumber() != 0)
                return 0;
            main.resize(1440, 900);
            if (QAction* area = FindAction("Action_Ex9_MelodyDict"))
                area->trigger();
            return 1;
        case 1:
            if (tones == nullptr || tones->State() != 2)
                return 1;
            // A trigger flips a checkable action, so it is left alone when solfege input is
            // already on.
            if (QAction* solfege = FindAction("Action_AnswerInput_Solfege"); solfege != nullptr && !solfege->isChecked())
                solfege->trigger();
            PressKey(main, Qt::Key_F5);
            return 2;
        case 2:
            if (tones == nullptr || !tones->QuestionPosed() || keys == nullptr || !keys->isVisible()
                || tones->QuestionVoice() == nullptr)
                return 2;
            // The counts are taken once, before the first click. The answer may already hold notes
            // at that point, so the result is judged by the difference and not by the total.
            melody = tones->QuestionVoice()->Count();
            before = tones->EditVoice()->Count();
            return 3;
        case 3: {
            // Stops after four clicks, or earlier when the answer would be one note short of the
            // melody. With a melody of 5 and 1 note already there, three clicks are made: 3 + 1
            // reaches 5 - 1. The count is taken a tick after the last click.
            if (clicks >= 4 || clicks + before >= melody - 1) {
                after = tones->EditVoice()->Count();
                return -1;
            }
            // Walks over the first three keys in turn, 0, 1, 2, 0, so neighbouring clicks land on
            // different keys.
            tSolfegeButtonWidget* key = keys->ButtonWidget(clicks % 3);
            if (key == nullptr)
                return 3;
            // The pointer enters and moves onto the key before it clicks, and each click has a
            // tick of its own, as with a hand going from key to key.
            HandClick(key, key->rect().center());
            ++clicks;
            return 3;
        }
        default:
            return -1;
        }
    });
    EXPECT_EQ(status, 0);
    // With no clicks the difference below would be 0 and equal to the count, and the test would
    // pass without having tried a key.
    ASSERT_GT(clicks, 0);
    EXPECT_EQ(after - before, clicks) << "notes before " << before << ", melody of " << melody;
    EXPECT_EQ(run.watcher.unexpected, std::vector<std::string>{});
}

// The pitches of the current exercise's question.
std::vector<int> QuestionPitches()
{
    // Stays empty when there is no kernel, no exercise, no answer list or no main voice. Callers
    // therefore read an empty result as "no question was asked".
    std::vector<int> pitches;
    tExerciseBaseClass* exercise = TalKernel != nullptr ? TalKernel->CurrentExercise() : nullptr;
    const tCXQuestionVoiceList* list = exercise != nullptr ? exercise->AnswerList() : nullptr;
    if (const tCXStaffVoice* question = list != nullptr ? list->MainVoice() : nullptr)
        for (int i = 0; i < question->Count(); ++i)
            pitches.push_back(question->Item(i)->GetPitch());
    return pitches;
}

// Results > Export… with an answered question asks about the results, and
// after No (the results dropped, the counters reset) the exercises still ask
// their questions: interval identification finds a root, interval
// comparison plays pitched tones.
TEST(Listener, ExportAsksAboutTheResultsAndLeavesTheExercisesWorking)
{
    tRun run{"listener_export"};
    // The scripted answer for the box about unsaved results.
    run.host.answers = {DialogHelpers::idNo};
    // Starts at -1, which neither expectation accepts, so an exercise that is missing when the
    // count is read is noticed.
    int answeredBefore = -1;
    int answeredAfter = -1;
    bool intervalPosed = false;
    std::vector<int> comparison;
    const int status = run.Drive([&](tCantorixMain& main, int step) -> int {
        if (QApplication::activeModalWidget() != nullptr)
            return step;
        tExerciseBaseClass* exercise = TalKernel != nullptr ? TalKernel->CurrentExercise() : nullptr;
        switch (step) {
        case 0:
            if (TalKernel == nullptr || TalKernel->CurrentExerciseNumber() != 0)
                return 0;
            main.resize(1280, 1024);
            if (QAction* area = FindAction("Action_Ex2_IntvID"))
                area->trigger();
            return 1;
        case 1:
            if (TalKernel->CurrentExerciseNumber() != 2)
                return 1;
            PressKey(main, Qt::Key_F5);
            return 2;
        case 2:
            // Enters one interval so that there is something to judge. Whether it is right does
            // not matter: the test looks at the number of answered questions, not at the score.
            if (auto* secondUp = main.findChild<QAction*>("Menu_AddInterval10"))
                secondUp->trigger();
            PressKey(main, Qt::Key_F8);
            return 3;
        case 3:
            // Read before the export, because answering No there drops the results and with them
            // the count.
            answeredBefore = exercise != nullptr ? exercise->AnsweredCount : -1;
            if (QAction* exportDisk = main.findChild<QAction*>("Menub_ExportDisk"))
                exportDisk->trigger();
            return 4;
        case 4:
            // Read in the next step, after the box has been answered, and before a new question is
            // asked.
            answeredAfter = exercise != nullptr ? exercise->AnsweredCount : -1;
            PressKey(main, Qt::Key_F5);
            return 5;
        case 5:
            // Both are required: the exercise says a question is posed, and its voice really holds
            // tones.
            if (auto* tones = dynamic_cast<tExTonesID*>(exercise))
                intervalPosed = tones->QuestionPosed() && !QuestionPitches().empty();
            if (QAction* area = FindAction("Action_Ex3_IntvComp"))
                area->trigger();
            return 6;
        case 6:
            if (TalKernel->CurrentExerciseNumber() != 3)
                return 6;
            PressKey(main, Qt::Key_F5);
            return 7;
        default:
            comparison = QuestionPitches();
            return -1;
        }
    });
    EXPECT_EQ(status, 0);
    // The box is searched for by its details instead of by its place, so other boxes may come
    // before it.
    const auto asked = std::find_if(run.host.boxes.begin(), run.host.boxes.end(),
                                    [](const FakeDialogHost::Box& box) { return box.details.find("results") != std::string::npos; });
    // The iterator is used right below, so a missing box has to end the test here.
    ASSERT_NE(asked, run.host.boxes.end());
    EXPECT_EQ(asked->message, "There are exercise results that are not saved yet.");
    EXPECT_EQ(asked->details, "Do you want to save your results?");
    EXPECT_EQ(answeredBefore, 1);
    EXPECT_EQ(answeredAfter, 0) << "No drops the results";
    EXPECT_TRUE(intervalPosed);
    // An empty list would let the loop over the pitches pass without checking one.
    ASSERT_FALSE(comparison.empty());
    for (int pitch : comparison)
        EXPECT_GE(pitch, 24) << "a pitched tone in the setup's range";
    // Looks through the boxes of the whole run, so a complaint about the root tone raised at
    // whatever step is found.
    for (const auto& box : run.host.boxes)
        EXPECT_EQ(box.message.find("root tone"), std::string::npos) << box.message;
    EXPECT_EQ(run.watcher.unexpected, std::vector<std::string>{});
}


// The caption of the exercise window's control button with the tag.
std::string ControlCaption(tCantorixMain& main, int tag)
{
    // A button without the property reads as tag 0, so a search for 0 could hit an untagged
    // button. The tags asked for here are 2 and 3.
    for (auto* button : main.PageArea()->findChildren<tMYzqSkinButton*>())
        if (button->property("Tag").toInt() == tag)
            return button->Caption().toStdString();
    // An empty caption stands for "no such button" and fails the comparison with the expected
    // wording.
    return {};
}

// What the running program shows and opens for a listener: the control
// buttons say what they do (button 2 plays the entered answer, button 3
// judges it), and F1 and every Help menu topic open the topic's page in the
// help folder of the language.
TEST(Listener, ControlButtonsSayWhatTheyDoAndHelpOpensItsPages)
{
    tRun run{"listener_help"};
    // Takes down the commands the program wants to run, which are read after the run. It is
    // declared before the scope that installs it and so outlives it.
    ShellCmd::RecordingRunner runner;
    ShellCmd::ScopedRunner scoped(runner);
    std::string button2;
    std::string button3;
    // Starts as shown, so the entry has to be found and be hidden for the expectation to hold.
    bool debugShown = true;
    bool remoteEnabled = false;
    bool remoteChecked = false;
    // Each topic is expected to open one page; the length of this list enters the expected number
    // of pages below.
    const std::vector<const char*> topics{"Menub_HelpContents",       "Menub_HelpTheoryIntervals",
                                          "Menub_HelpTheoryIntervalsID", "Menub_HelpTheoryScales",
                                          "Menub_HelpTheoryChords",   "Menub_HelpTheoryChordProg",
                                          "Menub_HelpKbShortcuts"};
    const int status = run.Drive([&](tCantorixMain& main, int step) -> int {
        if (QApplication::activeModalWidget() != nullptr)
            return step;
        switch (step) {
        case 0:
            if (TalKernel == nullptr || TalKernel->CurrentExerciseNumber() != 0)
                return 0;
            main.resize(1280, 1024);
            // Pressed before the area is opened, so the home screen's page is the first one
            // recorded and the exercise's page the second.
            PressKey(main, Qt::Key_F1);   // the home screen's topic
            if (QAction* area = FindAction("Action_Ex2_IntvID"))
                area->trigger();
            return 1;
        case 1:
            if (TalKernel->CurrentExerciseNumber() != 2)
                return 1;
            button2 = ControlCaption(main, 2);
            button3 = ControlCaption(main, 3);
            if (QAction* debug = main.findChild<QAction*>("Menub_DebugInfo"))
                debugShown = debug->isVisible();
            if (QAction* remote = FindAction("Action_MIDIremote")) {
                // The enabled state is read before the trigger, as a disabled action would ignore
                // it and the checked state alone would not tell why.
                remoteEnabled = remote->isEnabled();
                remote->trigger();
                remoteChecked = remote->isChecked();
            }
            PressKey(main, Qt::Key_F1);   // the exercise's topic
            // A topic missing from the menu is passed over here and noticed later, when the number
            // of opened pages falls short.
            for (const char* name : topics)
                if (QAction* topic = main.findChild<QAction*>(name))
                    topic->trigger();
            return -1;
        default:
            return -1;
        }
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(button2, "Hear Your Answer");
    EXPECT_EQ(button3, "Check Answer");
    EXPECT_FALSE(debugShown) << "a hidden entry that does nothing";
    EXPECT_TRUE(remoteEnabled) << "MIDI remote control is there while an exercise runs";
    EXPECT_TRUE(remoteChecked);
    std::vector<std::string> opened;
    // Counts commands made of the opener and one argument, the page. Other commands the program
    // may run are left out.
    for (const auto& command : runner.commands)
        if (command.size() == 2 && command[0] == "xdg-open")
            opened.push_back(command[1]);
    // Two presses of F1 and seven topics make nine pages. The check also has to come before
    // opened[0] and opened[1] are used.
    ASSERT_EQ(opened.size(), 2 + topics.size());
    for (const std::string& page : opened) {
        EXPECT_NE(page.find("/Language/English_US/"), std::string::npos) << page;
        // The page has to exist on disk, so a command with a wrong path does not pass.
        EXPECT_TRUE(QFile::exists(QString::fromStdString(page))) << page;
    }
    EXPECT_NE(opened[0], opened[1]) << "the home screen and the exercise have topics of their own";
}


// An audio system with one output device that counts the output streams
// open at a time and those running.
class tCountingAudio final : public AudioDevice::IAudioBackend {
public:
    // open follows the life of the stream objects and running follows Start and Stop, so a stream
    // that was opened but not started counts as 1 and 0.
    int open = 0;
    int running = 0;
    // Grows with each opening and is not cleared when a stream closes, so it also shows the sizes
    // used before the current one.
    std::vector<int> blockFrames;   // of every stream opened, in order

    std::string Name() const override { return "counting"; }
    std::vector<AudioDevice::tDeviceInfo> ListDevices() override { return {{1, "Speakers", 2, 0}}; }
    // The render callback is dropped, so no sound is produced and the test runs without real audio
    // hardware. The device number is ignored, as there is one device.
    std::unique_ptr<AudioDevice::OutputStream> OpenOutput(int, const AudioDevice::tStreamFormat& format,
                                                          AudioDevice::RenderCallback) override
    {
        blockFrames.push_back(format.framesPerBuffer);
        return std::make_unique<tStream>(*this);
    }

private:
    // Keeps a reference to the backend and changes its counters, so the backend has to outlive its
    // streams.
    class tStream final : public AudioDevice::OutputStream {
    public:
        explicit tStream(tCountingAudio& owner) : m_owner(owner) { ++m_owner.open; }
        ~tStream() override
        {
            // A stream destroyed while running has to leave the running count too; without this,
            // running would stay one too high for each such stream.
            Stop();
            --m_owner.open;
        }
        bool Start() override
        {
            // A second Start on a running stream does not count again, which keeps running equal
            // to the number of streams that run.
            if (!m_running)
                ++m_owner.running;
            m_running = true;
            return true;
        }
        void Stop() override
        {
            // Stop may be called before the destructor calls it again; the flag makes the second
            // call change nothing.
            if (m_running)
                --m_owner.running;
            m_running = false;
        }
        bool IsRunning() const override { return m_running; }

    private:
        tCountingAudio& m_owner;
        bool m_running = false;
    };
};

// A first start has no stored audio device: the output runs on the default
// one from the start, so the wizard's Play and the right and wrong sounds are
// heard; confirming the program settings twice leaves one stream open.
TEST(Listener, TheFirstStartPlaysOnTheDefaultDeviceAndSettingsKeepOneStream)
{
    tRun run{"listener_audio"};
    tCountingAudio audio;
    AudioDevice::ScopedAudioBackend scoped(audio);
    std::vector<std::pair<int, int>> seen;   // open, running
    int confirmed = 0;
    // Returning false leaves a window to the watcher's usual handling. Returning true tells it
    // that the test has dealt with the window itself.
    run.watcher.take = [&](QWidget& modal) {
        if (modal.objectName() != "tProgramSettings")
            return false;
        if (auto* ok = modal.findChild<QAbstractButton*>("Button_Ok")) {
            // Counts the confirmations, so the test can tell that the settings really came up
            // twice and not just that the streams stayed as they were.
            ++confirmed;
            QTest::mouseClick(ok, Qt::LeftButton);
        }
        return true;
    };
    const int status = run.Drive([&](tCantorixMain& main, int step) -> int {
        if (QApplication::activeModalWidget() != nullptr)
            return step;
        if (TalKernel == nullptr || TalKernel->CurrentExerciseNumber() != 0)
            return step;
        // Sampled at the start of each step, before the settings are opened again. Steps 0, 1 and
        // 2 therefore give the state after start-up, after the first OK and after the second.
        seen.emplace_back(audio.open, audio.running);
        if (step < 2) {
            if (QAction* settings = main.findChild<QAction*>("Menub_Programsettings"))
                settings->trigger();
            return step + 1;
        }
        return -1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(confirmed, 2);
    // Three pairs of one open and one running stream. A settings window that opened a new stream
    // without closing the old one would give 2 here.
    const std::vector<std::pair<int, int>> one(3, {1, 1});
    EXPECT_EQ(seen, one) << "after start-up, after the first OK, after the second";
    // Checked after Drive has returned, when the program has ended.
    EXPECT_EQ(audio.open, 0) << "closed at shutdown";
}

// The buffer size chosen in the program settings (a list the page keeps
// hidden) reopens the sound output with blocks of that size and sizes the
// synthesizer's periods; the next start opens the output with it.
TEST(Listener, TheBufferSizeReachesTheSoundOutputWhenChosenAndAtTheNextStart)
{
    tRun run{"listener_buffer"};
    // The synthesizer opens no driver on the machine's sound system.
    std::filesystem::create_directories(run.Shared() + ".cantorix");
    // Written before the program starts, so it is there when the settings are read. The stream is
    // a temporary that closes at the end of the statement, which puts the whole text on disk.
    std::ofstream(run.Shared() + ".cantorix/reg.ini")
        << "[\\SOFTWARE\\Cantorix Labs\\Cantorix Studio\\6.0]\nSoundFontAudioDriver=none\n";
    std::vector<int> afterOk;
    int periods = 0;
    {
        // The inner block ends this sound system before the second run installs its own, so the
        // block sizes of the two runs do not mix.
        tCountingAudio audio;
        AudioDevice::ScopedAudioBackend scoped(audio);
        run.watcher.take = [&](QWidget& modal) {
            if (modal.objectName() != "tProgramSettings")
                return false;
            auto* list = modal.findChild<QComboBox*>("ComboBox_BufferSize");
            auto* ok = modal.findChild<QAbstractButton*>("Button_Ok");
            // Without the list or the button the window is left to the watcher, and the missing
            // reopening shows up in the block sizes.
            if (list == nullptr || ok == nullptr)
                return false;
            // Chosen by its text, so the order of the sizes in the list does not matter.
            list->setCurrentIndex(list->findText("1024"));
            QTest::mouseClick(ok, Qt::LeftButton);
            return true;
        };
        const int status = run.Drive([&](tCantorixMain& main, int step) -> int {
            if (QApplication::activeModalWidget() != nullptr || TalKernel == nullptr
                || TalKernel->CurrentExerciseNumber() != 0)
                return step;
            if (step == 0) {
                if (QAction* settings = main.findChild<QAction*>("Menub_Programsettings"))
                    settings->trigger();
                return 1;
            }
            // Copied while the program still runs, so only openings up to this point count and not
            // those of the shutdown.
            afterOk = audio.blockFrames;
            if (SoundFonts() != nullptr)
                periods = SoundFonts()->GetPeriodSize();
            return -1;
        });
        EXPECT_EQ(status, 0);
    }
    // One opening at the start and one after OK are needed; with a single entry, front and back
    // would be the same stream.
    ASSERT_GE(afterOk.size(), 2u);
    EXPECT_EQ(afterOk.front(), 256) << "the first start has the default";
    EXPECT_EQ(afterOk.back(), 1024) << ::testing::PrintToString(afterOk);
    EXPECT_EQ(periods, 1024);

    // The second run points the program at the first run's folder, where the chosen size was
    // stored. The first run object therefore has to stay alive until this one is done.
    tRun again{"listener_buffer_again", run.Shared()};
    tCountingAudio audio;
    AudioDevice::ScopedAudioBackend scoped(audio);
    const int status = again.Drive([&](tCantorixMain&, int step) -> int {
        if (QApplication::activeModalWidget() != nullptr || TalKernel == nullptr || TalKernel->CurrentExerciseNumber() != 0)
            return step;
        if (SoundFonts() != nullptr)
            periods = SoundFonts()->GetPeriodSize();
        return -1;
    });
    EXPECT_EQ(status, 0);
    ASSERT_FALSE(audio.blockFrames.empty());
    // Each opening of the second run has to use 1024. A start on the default 256 followed by a
    // reopening would give 256, 1024 and fail against 1024, 1024.
    EXPECT_EQ(audio.blockFrames, std::vector<int>(audio.blockFrames.size(), 1024));
    EXPECT_EQ(periods, 1024);
}

// The SoundFont synthesizer's audio driver: the stored driver wins, and
// when no driver opens the program says so in a box instead of staying
// silent with a hint on stderr only.
TEST(Listener, ASynthesizerWithoutAnAudioDriverSaysSo)
{
    tRun run{"listener_driver"};
    tCountingAudio audio;   // a sound system, so the synthesizer opens a driver of its own
    AudioDevice::ScopedAudioBackend scoped(audio);
    std::filesystem::create_directories(run.Shared() + ".cantorix");
    // Names a driver that does not exist, so opening it has to fail on whatever machine the test
    // runs.
    std::ofstream(run.Shared() + ".cantorix/reg.ini")
        << "[\\SOFTWARE\\Cantorix Labs\\Cantorix Studio\\6.0]\nSoundFontAudioDriver=no-such-driver\n";
    // There is nothing to do in the program: the box is expected during start-up, so the run ends
    // as soon as the home screen is reached.
    const int status = run.Drive([&](tCantorixMain&, int step) -> int {
        if (QApplication::activeModalWidget() != nullptr || TalKernel == nullptr || TalKernel->CurrentExerciseNumber() != 0)
            return step;
        return -1;
    });
    EXPECT_EQ(status, 0);
    const auto said = std::find_if(run.host.boxes.begin(), run.host.boxes.end(), [](const FakeDialogHost::Box& box) {
        return box.message == Midi::kNoAudioDriverMessage;
    });
    // The box is used in the next check, so the test stops here when it was not shown.
    ASSERT_NE(said, run.host.boxes.end());
    // The closing bracket is part of the text searched for: the list of drivers tried has to end
    // with the stored one.
    EXPECT_NE(said->details.find("tried: no-such-driver)"), std::string::npos) << said->details;
}


// A fresh account has no Documents folder: the setup folder the program
// proposes for Save Setup As exists after start-up, so the save can succeed.
TEST(Listener, AFreshAccountGetsAFolderToSaveSetupsIn)
{
    tRun run{"listener_documents"};
    // Created empty, without a Documents folder inside. That is the state whose outcome the test
    // looks at.
    const std::string home = run.Shared() + "home";
    std::filesystem::create_directories(home);
    // Copied into a string, because the pointer from getenv may no longer hold the old value after
    // setenv.
    const std::string oldHome = getenv("HOME") != nullptr ? getenv("HOME") : "";
    setenv("HOME", home.c_str(), 1);
    // The expected folder lies under the new home, so a documents folder named in the environment
    // must not take its place.
    unsetenv("XDG_DOCUMENTS_DIR");
    std::string folder;
    const int status = run.Drive([&](tCantorixMain&, int step) -> int {
        if (QApplication::activeModalWidget() != nullptr || TalKernel == nullptr || TalKernel->CurrentExerciseNumber() != 0)
            return step;
        // Read while the program runs and its settings are filled in, and copied out for the
        // checks afterwards.
        folder = ProgramSettingsRec.Text(kPsSetupFolder, kPsPathHigh);
        return -1;
    });
    // The environment belongs to the whole test process, so the home folder is put back before
    // other tests run.
    setenv("HOME", oldHome.c_str(), 1);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(folder, home + "/Documents/");
    // The first check is about the name proposed; this one is about the folder being there, which
    // saving needs.
    EXPECT_TRUE(std::filesystem::is_directory(folder)) << folder;
}


// The results window's footer shows the listed score in its own form: a
// chord-progression result is a percentage, so its bar is the percentage
// over the number of questions, not "percentage/questions".
TEST(Listener, TheResultsFooterShowsAPercentageAsAPercentage)
{
    tRun run{"listener_footer"};
    // Answers the question about unsaved results that the export raises, so the results are kept
    // and can be listed afterwards.
    run.host.answers = {DialogHelpers::idYes};
    bool footerRead = false;
    UserRslt::tBarValues footer;
    run.watcher.take = [&](QWidget& modal) {
        if (modal.objectName() != "tUserListParentForm")
            return false;
        // A missing widget stays null through the cast, and footerRead then remains false. The
        // values are copied, because the window is closed a few lines further on.
        if (auto* box = dynamic_cast<UserRslt::tStatusScore*>(modal.findChild<QWidget*>("PaintBox1"))) {
            footer = box->values;
            footerRead = true;
        }
        Shot(modal, "results");
        // Ends the modal window, without which the driver would hold its step until the tick
        // limit.
        modal.close();
        return true;
    };
    const int status = run.Drive([&](tCantorixMain& main, int step) -> int {
        if (QApplication::activeModalWidget() != nullptr)
            return step;
        tExChordProgID* exercise = ChordProgExercise();
        switch (step) {
        case 0:
            if (TalKernel == nullptr || TalKernel->CurrentExerciseNumber() != 0)
                return 0;
            main.resize(1440, 900);
            if (QAction* area = FindAction("Action_Ex10_ChordProg"))
                area->trigger();
            return 1;
        case 1:
            if (exercise == nullptr)
                return 1;
            PressKey(main, Qt::Key_F5);
            return 2;
        case 2: {
            if (exercise == nullptr || !exercise->QuestionPosed())
                return 2;
            // The button of the progression being asked, hence a right answer and a score of 100
            // for the footer to show.
            tFramedButtonWidget* button = ChoiceButton(main, exercise->Item(exercise->CurrentItem).Name);
            if (button == nullptr)
                return 2;
            QTest::mouseClick(button, Qt::LeftButton);
            return 3;
        }
        case 3:
            if (!exercise->Answered())
                PressKey(main, Qt::Key_F8);
            return 4;
        case 4:
            // Saved first (the export's question answered Yes, its file dialog cancelled).
            if (QAction* exportDisk = main.findChild<QAction*>("Menub_ExportDisk"))
                exportDisk->trigger();
            return 5;
        case 5:
            // Opens the results once the export step has saved them; in the opposite order the
            // answered question could still be unsaved.
            PressKey(main, Qt::Key_R, Qt::ControlModifier);
            return 6;
        default:
            return -1;
        }
    });
    EXPECT_EQ(status, 0);
    // Without this the checks below would judge the default values of a footer that was not read.
    ASSERT_TRUE(footerRead);
    EXPECT_FALSE(footer.fractionForm) << footer.correct << "/" << footer.questions;
    // One question answered right gives 100 over 1 question. Shown as a fraction this would read
    // 100/1, which is what the form check above rules out.
    EXPECT_EQ(footer.correct, 100);
    EXPECT_EQ(footer.questions, 1);
}


// A small screen: the exercise setup window keeps OK and Cancel on the
// screen (its pages scroll), and the home screen's Begin shows whole in a
// main window of a 1366x768 screen.
TEST(Listener, TheWindowsFitASmallScreen)
{
    tRun run{"listener_small"};
    // Stays 0 until the setup window has been seen, which is how the checks at the end tell that
    // it opened.
    int screenHeight = 0;
    int setupBottom = -1;
    int okBottom = -1;
    bool beginInside = false;
    QRect beginRect;
    QSize pageSize;
    std::vector<std::string> setupTexts;
    run.watcher.take = [&](QWidget& modal) {
        if (modal.objectName() != "tExSetupParentForm")
            return false;
        // Gathers the headings and tool texts the window shows, for the check that an interval
        // setup does not speak of chords.
        for (auto* group : modal.findChildren<QGroupBox*>())
            setupTexts.push_back(group->title().toStdString());
        // The & that marks a shortcut letter is taken out, as it could stand inside a word and
        // hide it from the search.
        if (auto* bar = modal.findChild<QWidget*>("Toolbar_ChordItems"))
            for (QAction* action : bar->actions())
                setupTexts.push_back(action->text().remove('&').toStdString());
        // The available area leaves out what panels of the desktop occupy, so it is the height a
        // window can really use.
        screenHeight = modal.screen()->availableGeometry().height();
        // This is the height of the window with its frame and title, not a position on the screen,
        // so it compares directly with the available height.
        setupBottom = modal.frameGeometry().height();
        if (auto* ok = modal.findChild<QAbstractButton*>("Button_Ok")) {
            // The lower edge of the button in the window's own coordinates: a button 30 high whose
            // top is at 560 gives 590.
            okBottom = ok->mapTo(&modal, QPoint(0, ok->height())).y();
            if (getenv("LISTENER_SHOTS"))
                modal.grab().save(QString::fromLatin1(getenv("LISTENER_SHOTS")) + "/setup_small.png");
            QTest::mouseClick(ok, Qt::LeftButton);
        }
        return true;
    };
    const int status = run.Drive([&](tCantorixMain& main, int step) -> int {
        if (QApplication::activeModalWidget() != nullptr)
            return step;
        switch (step) {
        case 0:
            if (TalKernel == nullptr || TalKernel->CurrentExerciseNumber() != 0)
                return 0;
            main.resize(1366, 620);   // a 1366x768 screen less a panel, the title and a second row of tools
            return 1;
        case 1: {
            if (auto* begin = main.PageArea()->findChild<QAbstractButton*>("Button_Begin")) {
                // Position and page have to be in the same coordinates, so the button's corner is
                // mapped to the page area even when it sits in a nested widget.
                beginRect = QRect(begin->mapTo(main.PageArea(), QPoint(0, 0)), begin->size());
                pageSize = main.PageArea()->size();
                // Asks for the whole button. On a page 500 high, a button at 480 that is 40 high
                // ends at 519, past the last row 499, and fails although its top can be seen.
                beginInside = QRect(QPoint(0, 0), pageSize).contains(beginRect);
            }
            if (getenv("LISTENER_SHOTS"))
                main.grab().save(QString::fromLatin1(getenv("LISTENER_SHOTS")) + "/main_1366.png");
            if (QAction* area = FindAction("Action_Ex2_IntvID"))
                area->trigger();   // a new user's free practice opens the setup window
            return 2;
        }
        default:
            return -1;
        }
    });
    EXPECT_EQ(status, 0);
    ASSERT_GT(screenHeight, 0) << "the setup window opened";
    EXPECT_LE(setupBottom, screenHeight);
    EXPECT_GT(okBottom, 0);
    // A button pushed below the window's edge would have a larger value than the window's height.
    EXPECT_LE(okBottom, setupBottom);
    // The interval setup window names no chords.
    for (const std::string& text : setupTexts)
        EXPECT_EQ(text.find("Chord"), std::string::npos) << text;
    EXPECT_TRUE(beginInside) << "Begin at " << beginRect.y() << ".." << beginRect.bottom() << " of " << pageSize.height();
}


// A user with one name only (a first start's system account) is offered an
// export archive named after it, without a blank before the extension.
TEST(Listener, TheExportOffersTheUsersNameWithoutABlank)
{
    tRun run{"listener_export_name"};
    const int status = run.Drive([&](tCantorixMain& main, int step) -> int {
        if (QApplication::activeModalWidget() != nullptr || TalKernel == nullptr || TalKernel->CurrentExerciseNumber() != 0)
            return step;
        // One trigger is enough; the next tick ends the run. Without the step number the export
        // would be opened again on each tick.
        if (step == 0) {
            if (QAction* exportDisk = main.findChild<QAction*>("Menub_ExportDisk"))
                exportDisk->trigger();   // its save dialog is cancelled
            return 1;
        }
        return -1;
    });
    EXPECT_EQ(status, 0);
    // The first request is used next, so an export that did not ask for a file name has to stop
    // the test here.
    ASSERT_FALSE(run.host.fileRequests.empty());
    const std::string& proposed = run.host.fileRequests.front().fileName;
    // The extension has to be there at all; otherwise the next check, that no blank stands before
    // it, would pass for a name without one.
    EXPECT_NE(proposed.find(".cxz"), std::string::npos) << proposed;
    EXPECT_EQ(proposed.find(" .cxz"), std::string::npos) << proposed;
}


// Scale identification asked downwards ("Down" ticked, "Up" not): the
// question's tones go down, from the top.
TEST(Listener, AScaleAskedDownwardsIsPlayedDownwards)
{
    tRun run{"listener_scales"};
    bool ticked = false;
    run.watcher.take = [&](QWidget& modal) {
        if (modal.objectName() != "tExSetupParentForm")
            return false;
        // Goes through the buttons of all pages of the setup window and picks the playing modes by
        // caption, so their place in the window does not matter.
        for (auto* box : modal.findChildren<QAbstractButton*>()) {
            const QString text = box->text().remove('&');
            if (!box->isCheckable())
                continue;
            // The first half is true when a box is not as wanted: Down while unticked, Up or
            // Harmonically while ticked. The second half limits the clicks to these three, so
            // other checkable buttons keep their state.
            if ((text == "Play Melodically Down") != box->isChecked() &&
                (text == "Play Melodically Down" || text == "Play Melodically Up" || text == "Play Harmonically")) {
                QTest::mouseClick(box, Qt::LeftButton);
            }
            // Read after the click, so it shows that the tick really took. Once true it stays true
            // for the rest of the run.
            ticked = ticked || (text == "Play Melodically Down" && box->isChecked());
        }
        // Confirmed after the loop, when the three boxes are set.
        if (auto* ok = modal.findChild<QAbstractButton*>("Button_Ok"))
            QTest::mouseClick(ok, Qt::LeftButton);
        return true;
    };
    std::vector<std::vector<int>> questions;
    const int status = run.Drive([&](tCantorixMain& main, int step) -> int {
        if (QApplication::activeModalWidget() != nullptr)
            return step;
        switch (step) {
        case 0:
            if (TalKernel == nullptr || TalKernel->CurrentExerciseNumber() != 0)
                return 0;
            if (QAction* area = FindAction("Action_Ex8_Scales"))
                area->trigger();
            return 1;
        case 1:
            if (TalKernel->CurrentExerciseNumber() != 8)
                return 1;
            PressKey(main, Qt::Key_F5);
            return 2;
        default:
            // Takes the question asked in the tick before. The first comes from the key pressed in
            // step 1, the other two from the key pressed here, which makes three in all.
            questions.push_back(QuestionPitches());
            if (questions.size() < 3) {
                PressKey(main, Qt::Key_F5);
                return 2;
            }
            return -1;
        }
    });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(ticked);
    ASSERT_EQ(questions.size(), 3u);
    for (const std::vector<int>& pitches : questions) {
        // An empty list or a single tone counts as sorted, so a minimum length is needed for the
        // check of the direction to mean something.
        ASSERT_GE(pitches.size(), 5u);
        // Read from the back, the tones have to rise: 72, 71, 69 becomes 69, 71, 72. Repeated
        // tones would pass this check.
        EXPECT_TRUE(std::is_sorted(pitches.rbegin(), pitches.rend())) << "from the top down";
        // Rules out a row of equal tones, which counts as sorted in both directions.
        EXPECT_GT(pitches.front(), pitches.back());
    }
}

}  // namespace


