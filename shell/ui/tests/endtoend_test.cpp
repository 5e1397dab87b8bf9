// The exercise areas answered end to end in the real program: the area
// chosen on the home screen, Begin, New Question, one answer right and one
// wrong through the input the area takes, as a user gives it; then the score,
// the feedback, the marks on the staff and the user's results file.

#include <QDir>
#include <QDirIterator>
#include <QEnterEvent>
#include <QLabel>
#include <QMenu>
#include <QToolBar>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/results.h"
#include "core/userstore.h"
#include "exercises/chordprogid.h"
#include "exercises/exbase.h"
#include "exercises/intervalsam.h"
#include "exercises/kernel.h"
#include "exercises/melodicdict.h"
#include "exercises/rhythmnotation.h"
#include "exercises/tonesid.h"
#include "instruments/ui/answerbuttons.h"
#include "instruments/ui/piano.h"
#include "instruments/ui/staff.h"
#include "music/answeroptions.h"
#include "music/chordvoices.h"
#include "music/editvoice.h"
#include "music/voicelists.h"
#include "shell/ui/tests/program_run.h"

namespace {

using namespace ProgramRun;

enum class tInput { Choices, AbButtons, MidiKeys, Piano, RhythmStaff };

// Where the answer is marked right or wrong: on each tone of the staff, on
// the answer buttons (tones written as one chord carry no marks of their
// own), or only by the solution the staff shows.
enum class tMarks { Tones, Buttons, Solution };

struct tArea {
    const char* name;
    int area;
    tInput input;
    tMarks marks;
    // The start of the feedback to a right answer.
    const char* rightFeedback;
};

std::ostream& operator<<(std::ostream& out, const tArea& area) { return out << area.name; }

// What one answered question showed.
struct tOutcome {
    bool answered = false;
    int lastScore = -1;
    std::string score;      // the status strip's score
    std::string feedback;   // the info line
    std::vector<int> marks; // every mark shown: 5 right, 4 wrong
    bool solutionShown = false;
    bool noteToolbar = false;
    std::vector<std::string> greyedTicks;   // clef entries ticked but not to be chosen
    std::vector<std::string> pitchEntries;  // tonic and guitar entries shown
    int overlaps = 0;                       // heads of two voices drawn over each other
    bool fullChords = false;                // a progression's solution drawn as its chords
    bool answerChords = false;              // a progression's answer drawn as its chords
    int labelsOutside = 0;                  // note names past the end of their line
    int labelsOverlapping = 0;              // note names drawn over one another
    int wideLabels = 0;                     // note names far wider than their text
    int labelsPastBar = 0;                  // note names reaching past their note's bar
};

void PrintTo(const tOutcome& o, std::ostream* out)
{
    *out << "score " << o.lastScore << " \"" << o.score << "\" feedback \"" << o.feedback << "\" marks";
    for (int mark : o.marks)
        *out << ' ' << mark;
    *out << (o.solutionShown ? " solution shown" : "");
}

struct tRun {
    int status = -1;
    int exercise = -1;
    bool began = false;
    bool inputReached = false;   // the answer went in through the input
    std::vector<tOutcome> outcomes;
    int savedAsked = 0;
    int savedPercent = -1;
    std::vector<std::string> windows;   // the windows the watcher answered
    std::vector<std::string> unexpected;
    std::vector<std::string> boxes;
    std::string stuck;   // the step the program never got past
    std::string homeStrip;   // the strip's score texts on the home screen afterwards
};

tExerciseBaseClass* Exercise() { return TalKernel != nullptr ? TalKernel->CurrentExercise() : nullptr; }

QWidget* Page(tCantorixMain& main) { return main.PageArea(); }

template <typename W>
W* Shown(tCantorixMain& main, const char* name)
{
    W* widget = Page(main)->findChild<W*>(name);
    return widget != nullptr && widget->isVisible() ? widget : nullptr;
}

std::string InfoLine(tCantorixMain& main)
{
    if (QWidget* info = Page(main)->findChild<QWidget*>("Info_Panel"))
        if (auto* label = info->findChild<QLabel*>("Label_Info"))
            return label->text().toStdString();
    return {};
}

std::vector<int> Pitches(const tCXVoice* voice)
{
    std::vector<int> pitches;
    if (voice != nullptr)
        for (int i = 0; i < voice->Count(); ++i)
            if (const int pitch = voice->Item(i)->GetPitch(); pitch > 0)
                pitches.push_back(pitch);
    return pitches;
}

// The marks of the notes the answer staff shows: too high, too low and
// wrong all count as wrong.
// Pairs of notes of two shown voices on one staff, less than a head apart.
int Overlaps(const tCXQuestionVoiceList* list)
{
    int overlaps = 0;
    if (list == nullptr)
        return 0;
    for (int a = 0; a < list->Count(); ++a)
        for (int b = a + 1; b < list->Count(); ++b) {
            const tCXStaffVoice* first = list->Item(a);
            const tCXStaffVoice* second = list->Item(b);
            // A hidden voice draws no heads (a chord voice shown by its chords).
            if (!first || !second || !first->Visible() || !second->Visible() || first->Hidden || second->Hidden ||
                first->StaffIndex() != second->StaffIndex())
                continue;
            for (int i = 0; i < first->Count(); ++i)
                for (int k = 0; k < second->Count(); ++k)
                    if (first->Item(i)->BarNumber == second->Item(k)->BarNumber &&
                        std::abs(first->Item(i)->BasePoint.x - second->Item(k)->BasePoint.x) < 24)
                        ++overlaps;
        }
    return overlaps;
}

// Note names of the shown voices: each inside its line, none over another,
// none much wider than a few characters (a chord's name, a tone's name).
void CountLabelFaults(const tCXQuestionVoiceList* list, tOutcome& outcome)
{
    if (list == nullptr)
        return;
    const auto& lines = list->Sheet().LineRects;
    std::vector<const tCXLabelNote*> labels;
    for (int v = 0; v < list->Count(); ++v) {
        const tCXStaffVoice* voice = list->Item(v);
        if (voice == nullptr || !voice->Visible())
            continue;
        for (int i = 0; i < voice->Count(); ++i)
            if (const tCXLabelNote* label = voice->Item(i)->GetLabel(); label != nullptr && !label->Text.empty()) {
                labels.push_back(label);
                const tStaffBar* bar = list->Sheet().Bars().GetBar(voice->Item(i)->BarNumber);
                const int line = bar ? bar->LineIndex : 0;
                if (line >= 0 && line < static_cast<int>(lines.size()) &&
                    label->Bounds.right > lines[static_cast<std::size_t>(line)].right)
                    ++outcome.labelsOutside;
                if (bar != nullptr && label->Bounds.right > bar->Rect.right)
                    ++outcome.labelsPastBar;
                if (label->Bounds.right - label->Bounds.left > 60 && label->Text.size() <= 4)
                    ++outcome.wideLabels;
            }
    }
    for (std::size_t a = 0; a < labels.size(); ++a)
        for (std::size_t b = a + 1; b < labels.size(); ++b)
            if (labels[a]->Bounds.left < labels[b]->Bounds.right && labels[b]->Bounds.left < labels[a]->Bounds.right &&
                labels[a]->Bounds.top < labels[b]->Bounds.bottom && labels[b]->Bounds.top < labels[a]->Bounds.bottom)
                ++outcome.labelsOverlapping;
}

std::vector<int> StaffMarks(const tCXQuestionVoiceList* list)
{
    std::vector<int> marks;
    if (list == nullptr)
        return marks;
    for (int v = 0; v < list->Count(); ++v) {
        const tCXStaffVoice* voice = list->Item(v);
        if (voice == nullptr || !voice->Visible())
            continue;
        for (int i = 0; i < voice->Count(); ++i)
            if (const int colour = voice->Item(i)->ColourIndex; colour >= 2 && colour <= 5)
                marks.push_back(colour == 5 ? 5 : 4);
    }
    return marks;
}

// The frames of the answer buttons, or the shapes beside A and B.
std::vector<int> ButtonMarks(tCantorixMain& main, tExerciseBaseClass& exercise)
{
    std::vector<int> marks;
    if (auto* comparison = dynamic_cast<tIntervalSam*>(&exercise)) {
        for (const bool a : {true, false}) {
            const int state = comparison->AnswerButtonState(a);
            if (state == kAbWrong || state == kAbRight)
                marks.push_back(state == kAbRight ? 5 : 4);
        }
        return marks;
    }
    auto* choices = main.PageArea()->findChild<tMultipleChoiceWidget*>("MultipleChoice");
    if (choices == nullptr || !choices->isVisible())
        return marks;
    for (int i = 0; i < choices->Panel().GetButtonCount(); ++i)
        if (const tFramedButton* button = choices->Panel().GetButton(i)) {
            if (button->QuestionRelation() == qrWrong)
                marks.push_back(4);
            else if (button->QuestionRelation() == qrCorrect)
                marks.push_back(5);
        }
    return marks;
}

void ClickAt(QWidget* widget, QPoint at)
{
    // As a hand does it: the pointer comes onto the widget, then clicks.
    QEnterEvent enter(at, widget->mapTo(widget->window(), at), widget->mapToGlobal(at));
    QCoreApplication::sendEvent(widget, &enter);
    QTest::mouseMove(widget, at);
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
}

void ClickPianoKey(tPianoWidget& piano, int pitch)
{
    const tRect key = piano.Piano().KeyRectOf(pitch);
    ClickAt(&piano, QPoint((key.Left + key.Right) / 2, key.Bottom - 10));
}

// The tones a right answer enters: the question's, less a given first tone.
// A wrong answer moves the last tone a semitone.
std::vector<int> TonesToEnter(const tExTonesID& exercise, bool right)
{
    std::vector<int> tones = Pitches(exercise.QuestionVoice());
    if (!right && !tones.empty())
        tones.back() += tones.back() < 100 ? 1 : -1;
    const std::vector<int> given = Pitches(exercise.EditVoice());
    if (!given.empty() && !tones.empty() && given.front() == tones.front())
        tones.erase(tones.begin());
    return tones;
}

class tAreaDriver {
public:
    tAreaDriver(const tArea& area, tProgramRun& run) : m_area(area), m_run(run) {}

    tRun Drive()
    {
        if (m_area.input == tInput::MidiKeys)
            m_keyboard = m_run.Loopback()->AddSource("Keyboard");
        BuildSteps();
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [this] { Tick(); });
        driver.start(40);
        m_result.status = RunCantorixProgram({});
        ReadResults();
        m_result.unexpected = m_run.watcher.unexpected;
        m_result.windows = m_run.watcher.answered;
        for (const FakeDialogHost::Box& box : m_run.host.boxes)
            m_result.boxes.push_back(box.message);
        return m_result;
    }

private:
    using tStepFn = std::function<bool(tCantorixMain&)>;

    void Add(const char* name, tStepFn step) { m_steps.push_back({name, std::move(step)}); }

    void Tick()
    {
        tCantorixMain* main = FindMainWindow();
        if (main == nullptr || QApplication::activeModalWidget() != nullptr || m_next >= m_steps.size())
            return;
        if (m_steps[m_next].second(*main)) {
            ++m_next;
            m_waits = 0;
        } else if (++m_waits > 400) {
            m_result.stuck = m_steps[m_next].first;
            main->close();
            m_next = m_steps.size();
        }
    }

    void BuildSteps()
    {
        Add("roomy", [](tCantorixMain& main) {
            MakeRoomy(main);
            return true;
        });
        Add("area", [this](tCantorixMain& main) {
            for (QAbstractButton* button : Page(main)->findChildren<QAbstractButton*>())
                if (button->property("Tag").toInt() == m_area.area && button->isVisible()) {
                    QTest::mouseClick(button, Qt::LeftButton);
                    return true;
                }
            return false;
        });
        Add("begin", [this](tCantorixMain& main) {
            auto* begin = Page(main)->findChild<QAbstractButton*>("Button_Begin");
            if (begin == nullptr || !begin->isVisible() || !begin->isEnabled())
                return false;
            m_result.began = true;
            QTest::mouseClick(begin, Qt::LeftButton);
            return true;
        });
        Add("exercise", [this](tCantorixMain&) {
            m_result.exercise = TalKernel != nullptr ? TalKernel->CurrentExerciseNumber() : -1;
            return m_result.exercise == m_area.area && Exercise() != nullptr && Exercise()->State() == 2;
        });
        if (m_area.input == tInput::MidiKeys) {
            // A keyboard player switches the MIDI input on, then names the
            // keyboard in the program settings.
            Add("midi on", [](tCantorixMain&) {
                QAction* midi = FindAction("Action_AnswerInput_MidiIn");
                if (midi == nullptr || !midi->isEnabled())
                    return false;
                if (!midi->isChecked())
                    midi->trigger();
                return midi->isChecked();
            });
            Add("settings", [](tCantorixMain& main) {
                QAction* settings = main.Entry("Menub_Programsettings");
                if (settings == nullptr)
                    return false;
                settings->trigger();
                return true;
            });
        }
        for (const bool right : {true, false}) {
            Add("new question", [](tCantorixMain& main) {
                PressKey(main, Qt::Key_F5);
                return true;
            });
            Add("posed", [this](tCantorixMain& main) { return Posed(main); });
            if (m_area.input == tInput::RhythmStaff)
                Add("space", [](tCantorixMain& main) {
                    // The clapping key of the rhythm areas: here it only taps.
                    PressKey(main, Qt::Key_Space);
                    return true;
                });
            Add("answer", [this, right](tCantorixMain& main) { return Answer(main, right); });
            Add("entered", [this](tCantorixMain& main) { return Entered(main); });
            Add("check", [](tCantorixMain& main) {
                tExerciseBaseClass* exercise = Exercise();
                if (exercise == nullptr || exercise->Answered())
                    return true;
                // An exercise that takes the answer only after its playback: stopped first.
                const QAction* check = FindAction("Action_ExCtrl_Button4");
                const QAction* stop = FindAction("Action_ExCtrl_Stop");
                if (check != nullptr && !check->isEnabled() && stop != nullptr && stop->isEnabled()) {
                    PressKey(main, Qt::Key_F9);
                    return false;
                }
                PressKey(main, Qt::Key_F8);
                return true;
            });
            Add("outcome", [this](tCantorixMain& main) {
                tExerciseBaseClass* exercise = Exercise();
                if (exercise == nullptr || !exercise->Answered())
                    return false;
                tOutcome outcome;
                outcome.answered = true;
                outcome.lastScore = exercise->LastScore;
                if (auto* label = main.findChild<QLabel*>("Label_Score"))
                    outcome.score = label->text().toStdString();
                outcome.feedback = InfoLine(main);
                if (auto* bar = main.findChild<QToolBar*>("Toolwin_Noteinput"))
                    outcome.noteToolbar = bar->isVisible();
                if (QMenu* notation = main.Menu("Menu_Notation"))
                    for (const QAction* entry : notation->actions())
                        if (entry->objectName().startsWith("Menub_Clef") && entry->isVisible() && entry->isChecked() &&
                            !entry->isEnabled())
                            outcome.greyedTicks.push_back(entry->objectName().toStdString());
                if (QMenu* settings = main.Menu("Menub_ExerciseSettings"))
                    for (const QAction* entry : settings->actions())
                        if (entry->isVisible() && (entry->objectName() == "Menu_PlayTonic" ||
                                                   entry->objectName().startsWith("Menub_Guitar")))
                            outcome.pitchEntries.push_back(entry->objectName().toStdString());
                outcome.marks = m_area.marks == tMarks::Tones     ? StaffMarks(exercise->AnswerList())
                                : m_area.marks == tMarks::Buttons ? ButtonMarks(main, *exercise)
                                                                  : std::vector<int>{};
                if (auto* tones = dynamic_cast<tExTonesID*>(exercise))
                    outcome.solutionShown = !Pitches(tones->ResultVoice()).empty();
                outcome.overlaps = Overlaps(exercise->AnswerList());
                if (auto* progression = dynamic_cast<tExChordProgID*>(exercise))
                    if (const tCXStaffVoice* chords = progression->QuestionChords()->HarmonyVoice())
                        outcome.fullChords = chords->Visible() && !progression->QuestionChords()->Visible() &&
                                             chords->Count() > progression->QuestionChords()->Count() &&
                                             chords->StaffIndex() != progression->AnswerChords()->StaffIndex();
                if (auto* progression = dynamic_cast<tExChordProgID*>(exercise))
                    if (const tCXStaffVoice* chords = progression->AnswerChords()->HarmonyVoice())
                        outcome.answerChords = chords->Visible() && progression->AnswerChords()->Hidden &&
                                               chords->Count() > progression->AnswerChords()->Count() &&
                                               chords->StaffIndex() == progression->AnswerChords()->StaffIndex();
                CountLabelFaults(exercise->AnswerList(), outcome);
                // For a person to look at: the window as the answer was scored.
                if (const char* shots = std::getenv("CX_E2E_SHOTS"); shots != nullptr && *shots != '\0')
                    (void)main.grab().save(QString("%1/%2-%3.png").arg(shots, m_area.name,
                                                                       m_result.outcomes.empty() ? "right" : "wrong"));
                m_result.outcomes.push_back(outcome);
                return true;
            });
        }
        // Back on the home screen the strip shows no exercise's score.
        Add("home", [](tCantorixMain&) {
            QAction* overview = FindAction("Action_Overview");
            if (overview == nullptr)
                return false;
            overview->trigger();
            return true;
        });
        Add("home strip", [this](tCantorixMain& main) {
            if (TalKernel == nullptr || TalKernel->CurrentExerciseNumber() != 0)
                return false;
            for (const char* name : {"Label_QuestionXis", "Label_Score", "Label_CorrectTotal"})
                if (auto* label = main.findChild<QLabel*>(name); label != nullptr && label->isVisible())
                    m_result.homeStrip += label->text().toStdString();
            return true;
        });
        Add("close", [](tCantorixMain& main) {
            main.close();
            return true;
        });
    }

    // The question is there to be answered: its tones, its intervals, its rhythm.
    bool Posed(tCantorixMain& main)
    {
        tExerciseBaseClass* exercise = Exercise();
        if (exercise == nullptr || exercise->Answered())
            return false;
        if (auto* tones = dynamic_cast<tExTonesID*>(exercise)) {
            const std::vector<int> question = Pitches(tones->QuestionVoice());
            // A prime is one key twice, which a keyboard cannot hold: another question.
            if (m_area.input == tInput::MidiKeys && question.size() == 2 && question[0] == question[1] && ++m_primes < 20) {
                PressKey(main, Qt::Key_F5);
                return false;
            }
            return tones->QuestionPosed() && !question.empty();
        }
        if (auto* comparison = dynamic_cast<tIntervalSam*>(exercise))
            return comparison->GetAnswerVoice() != nullptr && comparison->GetAnswerVoice()->Count() >= 4;
        if (auto* rhythm = dynamic_cast<tRhythmNotation*>(exercise))
            return rhythm->QuestionVoice() != nullptr && rhythm->QuestionVoice()->Count() > 0;
        return true;
    }

    bool Answer(tCantorixMain& main, bool right)
    {
        m_expected.clear();
        switch (m_area.input) {
        case tInput::Choices:
            return AnswerByChoice(main, right);
        case tInput::AbButtons:
            return AnswerByAb(main, right);
        case tInput::MidiKeys:
        case tInput::Piano:
            return AnswerByTones(main, right);
        case tInput::RhythmStaff:
            return AnswerByRhythm(main, right);
        }
        return false;
    }

    // A toolbar button as the hand presses it.
    static bool PressTool(tCantorixMain& main, const char* actionName)
    {
        auto* bar = main.findChild<QToolBar*>("Toolwin_Noteinput");
        QAction* action = FindAction(actionName);
        QWidget* button = bar != nullptr && action != nullptr ? bar->widgetForAction(action) : nullptr;
        if (button == nullptr || !button->isVisible() || !button->isEnabled())
            return false;
        ClickAt(button, button->rect().center());
        return true;
    }

    // Each note of the rhythm: its value, dot and rest on the note-entry
    // toolbar, then a click on the staff where the next note goes. A wrong
    // answer writes the first note as a rest, or a rest as a note.
    bool AnswerByRhythm(tCantorixMain& main, bool right)
    {
        auto* rhythm = dynamic_cast<tRhythmNotation*>(Exercise());
        auto* staff = Shown<tStaffWidget>(main, "Staff");
        if (rhythm == nullptr || staff == nullptr || rhythm->EditVoice() == nullptr)
            return false;
        static const char* const kValues[] = {"", "Action_Note_32th", "Action_Note_Sixteenth", "Action_Note_eighth",
                                              "Action_Note_quarter", "Action_Note_half", "Action_Note_whole"};
        const tCXStaffVoice& question = *rhythm->QuestionVoice();
        m_rhythm.clear();
        for (int i = 0; i < question.Count(); ++i) {
            const tCXNoteEx& note = *question.Item(i);
            const int value = note.NoteValue == 0 ? 6 : note.NoteValue;
            const bool writeRest = note.Rest != (!right && i == 0);
            if (!PressTool(main, kValues[std::clamp(value, 1, 6)]))
                return false;
            const bool dotted = note.Modifier == 1;
            const QAction* dot = FindAction("Action_Note_DotToggle");
            if (dot != nullptr && dot->isChecked() != dotted && !PressTool(main, "Action_Note_DotToggle"))
                return false;
            const QAction* rest = FindAction("Action_Note_RestToggle");
            if (rest != nullptr && rest->isChecked() != writeRest && !PressTool(main, "Action_Note_RestToggle"))
                return false;
            tCXStaffControl& control = staff->Staff();
            const tCXEditVoice& answer = *rhythm->EditVoice();
            // The bars stand filled with rests to be written over: the click
            // goes on the rest that the next note takes, where the staff
            // drew it.
            (void)staff->grab();
            int target = 0;
            while (target < answer.Count() && !answer.GetNote(target)->GetFlag(kNoteFlagInputRest))
                ++target;
            if (target >= answer.Count())
                break;   // a wrong answer may fill its bars early
            const tLabelRect& at = answer.GetNote(target)->ClickRect();
            const tRect interior = control.InteriorRect();
            const QPoint click((at.left + at.right) / 2 + interior.Left,
                               (at.top + at.bottom) / 2 - control.ViewRect().Top + interior.Top);
            ClickAt(staff, click);
            m_rhythm.push_back(value);
        }
        return true;
    }

    // Chord qualities, intervals, scales: the button of the asked item, or another.
    bool AnswerByChoice(tCantorixMain& main, bool right)
    {
        auto* tones = dynamic_cast<tExTonesID*>(Exercise());
        auto* choices = Shown<tMultipleChoiceWidget>(main, "MultipleChoice");
        if (tones == nullptr || choices == nullptr)
            return false;
        for (int i = 0; i < choices->Panel().GetButtonCount(); ++i) {
            tFramedButtonWidget* widget = choices->ButtonWidget(i);
            auto* button = widget != nullptr ? dynamic_cast<tMultiChoiceButton*>(&widget->Button()) : nullptr;
            if (button == nullptr || button->MultiChoiceOption == nullptr || !widget->isVisible())
                continue;
            if ((button->MultiChoiceOption->ItemIndex == tones->CurrentItem) == right) {
                ClickAt(widget, widget->rect().center());
                m_result.inputReached = true;
                return true;
            }
        }
        return false;
    }

    // A or B: the larger interval, or the other.
    bool AnswerByAb(tCantorixMain& main, bool right)
    {
        auto* comparison = dynamic_cast<tIntervalSam*>(Exercise());
        if (comparison == nullptr)
            return false;
        const tCXStaffVoice* voice = comparison->GetAnswerVoice();
        // A pair played downwards is written from its upper tone.
        const int sizeA = std::abs(voice->Item(1)->GetPitch() - voice->Item(0)->GetPitch());
        const int sizeB = std::abs(voice->Item(3)->GetPitch() - voice->Item(2)->GetPitch());
        const bool aLarger = sizeB < sizeA;
        auto* button = Shown<QAbstractButton>(main, (aLarger == right) ? "ButtonA" : "ButtonB");
        if (button == nullptr || !button->isEnabled())
            return false;
        ClickAt(button, button->rect().center());
        m_result.inputReached = true;
        return true;
    }

    // The tones of the question, one after the other, on the piano or the MIDI keyboard.
    bool AnswerByTones(tCantorixMain& main, bool right)
    {
        auto* tones = dynamic_cast<tExTonesID*>(Exercise());
        if (tones == nullptr)
            return false;
        // A keyboard player plays the whole interval; the given tone makes room.
        std::vector<int> enter = TonesToEnter(*tones, right);
        if (m_area.input == tInput::MidiKeys) {
            enter = Pitches(tones->QuestionVoice());
            if (!right && !enter.empty())
                enter.back() += enter.back() < 100 ? 1 : -1;
        }
        if (m_area.input == tInput::Piano) {
            auto* piano = Shown<tPianoWidget>(main, "Piano");
            if (piano == nullptr)
                return false;
            for (int pitch : enter) {
                ClickPianoKey(*piano, pitch);
            }
        } else {
            // The keys of an interval or chord held together, then let go.
            for (int pitch : enter)
                m_run.Loopback()->Inject(m_keyboard, {0x90, static_cast<std::uint8_t>(pitch), 90});
            for (int pitch : enter)
                m_run.Loopback()->Inject(m_keyboard, {0x80, static_cast<std::uint8_t>(pitch), 0});
        }
        m_expected = Pitches(tones->QuestionVoice());
        if (!right && !m_expected.empty())
            m_expected.back() += m_expected.back() < 100 ? 1 : -1;
        return true;
    }

    // The entered tones reached the answer (MIDI input comes as posted messages).
    bool Entered(tCantorixMain&)
    {
        if (auto* rhythm = dynamic_cast<tRhythmNotation*>(Exercise()); rhythm != nullptr && !m_rhythm.empty()) {
            std::vector<int> values;
            for (int i = 0; i < rhythm->EditVoice()->Count(); ++i)
                if (const tCXNoteEx* note = rhythm->EditVoice()->Item(i); !note->GetFlag(kNoteFlagInputRest))
                    values.push_back(note->NoteValue);
            m_result.inputReached = m_result.inputReached || values == m_rhythm;
            return true;
        }
        if (m_expected.empty())
            return true;
        auto* tones = dynamic_cast<tExTonesID*>(Exercise());
        if (tones == nullptr)
            return false;
        std::vector<int> entered = Pitches(tones->EditVoice());
        std::vector<int> expected = m_expected;
        // Intervals and chords are compared as sets of tones.
        if (m_area.area != 9) {
            std::sort(entered.begin(), entered.end());
            std::sort(expected.begin(), expected.end());
        }
        if (entered != expected && !tones->Answered())
            return false;
        m_result.inputReached = true;
        return true;
    }

    void ReadResults()
    {
        QDirIterator files(QString::fromStdString(m_run.Shared()), {"Res*.da6"}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            std::ifstream in(files.next().toStdString(), std::ios::binary);
            const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
            tResultMemoryList list;
            ParseResultEntries(bytes, -10, false, list);   // no cut-off
            for (int i = 0; i < list.Count(); ++i)
                if (const auto& header = list.GetResult(i)->Header; header.ExerciseType == m_area.area) {
                    m_result.savedAsked += header.Asked;
                    m_result.savedPercent = DataAxs::ResultScorePercent(m_area.area, header.Score, header.Asked);
                }
        }
    }

    const tArea& m_area;
    tProgramRun& m_run;
    tRun m_result;
    std::vector<std::pair<const char*, tStepFn>> m_steps;
    std::size_t m_next = 0;
    int m_waits = 0;
    int m_keyboard = -1;
    int m_primes = 0;
    std::vector<int> m_expected;
    std::vector<int> m_rhythm;   // the note values written
};

class Area : public ::testing::TestWithParam<tArea> {};

TEST_P(Area, RightAndWrong)
{
    const tArea& area = GetParam();
    ASSERT_TRUE(HasTestSoundOutput());
    tProgramRun run{(std::string("endtoend_") + area.name).c_str()};
    run.host.defaultAnswer = DialogHelpers::idYes;   // save the results as the program closes
    const tRun seen = tAreaDriver(area, run).Drive();

    EXPECT_EQ(seen.status, 0);
    EXPECT_EQ(seen.stuck, "");
    EXPECT_TRUE(seen.began);
    EXPECT_EQ(seen.exercise, area.area);
    EXPECT_TRUE(seen.inputReached);
    ASSERT_EQ(seen.outcomes.size(), 2u) << "stuck at " << seen.stuck;
    const tOutcome& right = seen.outcomes[0];
    const tOutcome& wrong = seen.outcomes[1];
    SCOPED_TRACE(::testing::PrintToString(right) + " / " + ::testing::PrintToString(wrong));
    EXPECT_EQ(right.lastScore, 100);
    EXPECT_EQ(right.score.rfind("100%", 0), 0u) << right.score;
    EXPECT_EQ(right.feedback.rfind(area.rightFeedback, 0), 0u) << right.feedback;
    EXPECT_EQ(std::count(right.marks.begin(), right.marks.end(), 4), 0) << "a right answer shows no wrong mark";
    EXPECT_GE(wrong.lastScore, 0);
    EXPECT_LT(wrong.lastScore, 100);
    // Areas that count right answers score the half; the others the mean.
    const int percent = DataAxs::IsCountModeArea(area.area) ? 50 : (100 + wrong.lastScore) / 2;
    EXPECT_EQ(wrong.score.rfind(std::to_string(percent) + "%", 0), 0u) << wrong.score;
    EXPECT_NE(wrong.feedback, right.feedback);
    EXPECT_FALSE(wrong.feedback.empty());
    if (area.marks == tMarks::Solution) {
        EXPECT_TRUE(right.solutionShown);
        EXPECT_TRUE(wrong.solutionShown);
    } else {
        EXPECT_GE(std::count(wrong.marks.begin(), wrong.marks.end(), 4), 1) << "a wrong answer is marked";
    }
    EXPECT_EQ(right.greyedTicks, std::vector<std::string>{});
    EXPECT_EQ(right.overlaps, 0) << "no note drawn over another voice's";
    EXPECT_EQ(wrong.overlaps, 0) << "no note drawn over another voice's";
    // After a wrong answer the progression asked is drawn as chords on a staff of its own.
    EXPECT_EQ(wrong.fullChords, area.area == 10);
    // The progression handed in reads as chords too, right or wrong.
    EXPECT_EQ(right.answerChords, area.area == 10);
    EXPECT_EQ(wrong.answerChords, area.area == 10);
    for (const tOutcome* outcome : {&right, &wrong}) {
        EXPECT_EQ(outcome->labelsOutside, 0) << "no name past the end of its line";
        EXPECT_EQ(outcome->labelsOverlapping, 0) << "no name over another";
        EXPECT_EQ(outcome->wideLabels, 0) << "a name's box fits its text";
        // A chord's name stays under its chord, inside the bar.
        if (area.area == 10)
            EXPECT_EQ(outcome->labelsPastBar, 0);
    }
    // A rhythm area has no tonic to play and no guitar to set up.
    if (area.area == 11)
        EXPECT_EQ(right.pitchEntries, std::vector<std::string>{});
    else
        EXPECT_NE(right.pitchEntries, std::vector<std::string>{});
    // The note-entry toolbar is there where the answer is written note by note.
    EXPECT_EQ(right.noteToolbar, area.area == 9 || area.area == 11);
    EXPECT_EQ(seen.homeStrip, "");
    EXPECT_EQ(seen.savedAsked, 2);
    EXPECT_EQ(seen.savedPercent, percent);
    EXPECT_EQ(std::count(seen.windows.begin(), seen.windows.end(), "results"), 0) << "no results window opened";
    EXPECT_EQ(seen.unexpected, std::vector<std::string>{});
    EXPECT_EQ(seen.boxes, std::vector<std::string>{"Do you want to save your results?"});
}

const tArea kAreas[] = {
    {"ChordIdentification", 1, tInput::Choices, tMarks::Buttons, "Correct: "},
    {"IntervalIdentification", 2, tInput::MidiKeys, tMarks::Solution, "Correct: "},
    {"IntervalComparison", 3, tInput::AbButtons, tMarks::Buttons, "Correct"},
    {"ChordInversionIdentification", 7, tInput::Choices, tMarks::Buttons, "Correct: "},
    {"ScaleIdentification", 8, tInput::Choices, tMarks::Tones, "Correct: "},
    {"MelodicDictation", 9, tInput::Piano, tMarks::Tones, "Correct"},
    {"ChordProgressionIdentification", 10, tInput::Choices, tMarks::Buttons, "Correct: "},
    {"RhythmicDictation", 11, tInput::RhythmStaff, tMarks::Tones, ""},
};

std::string AreaName(const ::testing::TestParamInfo<tArea>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(EndToEnd, Area, ::testing::ValuesIn(kAreas), AreaName);

}  // namespace
