// cx_course_windows --out DIR
// Renders the lesson introduction (with and without its examples panel), the
// end-of-lesson dialog, the course properties, the copy-lessons dialog, the
// course editor and the lesson properties from a fixture course, with the
// English texts, into PNG files of DIR.

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QPixmap>

#include "core/coursestates.h"
#include "core/globaltexts.h"
#include "core/programsettings.h"
#include "core/users.h"
#include "courses/song.h"
#include "courses/tutor.h"
#include "courses/ui/courseeditor.h"
#include "courses/ui/courseheaderedit.h"
#include "courses/ui/endlessondialog.h"
#include "courses/ui/lessonpropertiesdialog.h"
#include "courses/ui/lessonintrowindow.h"
#include "music/builtintones.h"
#include "music/tonedata.h"
#include "music/voicelists.h"
#include "platform/langtexts.h"
#include "setup/exsetup.h"
#include "setup/ui/exsetupform.h"
#include "setup/ui/setupdialog_common.h"

namespace {

// The rows of the English table: id, format, text, where.
void LoadEnglish()
{
    // If the table cannot be opened, the loop body never runs and the pictures are made without
    // its texts.
    std::ifstream in(CX_ENGLISH_TABLE);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string id, format, text;
        // The text must be the third field; later columns are ignored. A row ending right after
        // its second tab leaves nothing to extract and is skipped, not stored as an empty text.
        if (std::getline(fields, id, '\t') && std::getline(fields, format, '\t') && std::getline(fields, text, '\t'))
            SetLangText(std::atoi(id.c_str()), text);
    }
    // Needs the table loaded first. Areas 1 to 14 take texts 4381 to 4394; entry 0 is left as it
    // was.
    auto& names = GlobalTexts::Tables().ExerciseNames;
    for (int area = 1; area <= 14; ++area)
        names[static_cast<std::size_t>(area)] = LangText(4380 + area);
    BuiltinTones::ApplyLanguageTexts();
}

// The editor's host with the real setup window in lesson mode, as the
// program wires it; the other windows are not needed for the pictures.
class NoEditorHost final : public ICourseEditorHost {
public:
    void StoreLessonSetup(tExSetupBase& setup) override
    {
        // The pointer is null until main sets it and null again before the setup object is
        // destroyed, so a call outside that span does nothing.
        if (setupObject)
            setupObject->StoreLessonSetup(setup);
    }
    bool TakeSetupWindowChanges() override { return false; }
    void GetToneData(tToneDataV6&) override {}
    void SetToneData(const tToneDataV6&) override {}
    bool EditCourseProperties(tTutorHeaderV6&) override { return false; }
    bool ChooseCourseToSave(std::string&) override { return false; }
    bool PublishCourse(const std::string&, bool) override { return false; }
    void CourseFileUsed(const std::string&) override {}
    bool ChooseCourseToOpen(std::string&) override { return false; }
    bool ChooseSetupFile(std::string&) override { return false; }
    void CourseClosed() override {}
    void LoadLessonSetup(tTutorLesson* lesson) override
    {
        if (setupObject)
            setupObject->LoadLessonSetup(lesson);
    }
    void TryLesson(tTutorLesson&) override {}
    std::vector<std::pair<std::string, std::string>> RecentCourseFiles() override
    {
        return {{"Ear Training Basics.tut", "/tmp/Ear Training Basics.tut"}};
    }
    void EditorShown(bool) override {}

    // Not owned. The host is built before the setup object, so the link can only be made
    // afterwards.
    tExSetupParentObject* setupObject = nullptr;
};

// The setup window's lesson mode puts its page into the editor's panel.
class EditorPanel final : public ILessonPageHost {
public:
    // Keeps a reference, so the editor must outlive the panel.
    explicit EditorPanel(tTutorEditor& editor) : m_editor(editor) {}
    void TakePage(QWidget& page) override { m_editor.TakeSetupPage(page); }
    void ShowPanel(bool visible) override { m_editor.ShowSetupPanel(visible); }
    void ShowInstrumentToolbar(bool visible) override { m_editor.ShowInstrumentToolbar(visible); }
    int CountSongUsage(const tCXSong& song) override { return m_editor.Course().CountSongReferences(song.GetID()); }
    void CopySongs(const std::vector<std::int64_t>& ids, const tCXSongDatabase& source) override
    {
        tCXSongList songs;   // refers to the course's copies, owns none
        // The list only receives the result and is dropped on return; the imported songs stay with
        // the course.
        m_editor.Course().ImportSongs(ids, source, songs);
    }

private:
    tTutorEditor& m_editor;
};

// One object fills both roles the introduction window asks for, with fixed answers and no sound,
// so the window can be drawn without the real exercise engine.
class NoKernel final : public ILessonIntroKernel, public ILessonExamples {
public:
    // The same area that MakeCourse fills with lessons; the two must agree.
    int CurrentExerciseNumber() override { return 9; }
    void InitExercise(int) override {}
    void SavePendingResults() override {}
    void ResetCurrentExercise() override {}
    void ApplyTutorLesson() override {}
    std::pair<std::string, std::string> RhythmCorrectionPlayCaptions() override { return {"Play", "Play 2"}; }
    std::vector<std::string> Prepare(tTutorLesson&, int) override { return {}; }
    void Play(int, int, int) override {}
    void Stop() override {}
    // A free example of two bars: the melody a dictation lesson could ask.
    tCXVoiceListBase* NewExample(int, int) override
    {
        // The same member is rebuilt on each call, so the old voices and staves go first;
        // otherwise a second call would add another staff and melody.
        example.ClearVoices(nullptr, nullptr);
        example.System().Clear();
        example.TimeSignature().SetPreset(4);
        example.System().AddStave(kClefTreble, false);
        auto voice = std::make_unique<tCXStaffVoice>(true);
        // Taken before the pointer is moved into the list, because voice is null after that and
        // the melody is still to be set up.
        tCXStaffVoice& melody = *voice;
        example.Add(std::move(voice));
        example.SetMainVoice(&melody);
        melody.SetStaffIndex(0);
        melody.SetVisible(true);
        // Lives until the function returns, so all seven notes are added while it is in force.
        tLayoutSuspender suspend(melody);
        const int pitches[] = {60, 62, 64, 62, 64, 65, 67};
        const int values[] = {4, 4, 4, 4, 4, 4, 5};
        for (int i = 0; i < 7; ++i) {
            auto note = std::make_unique<tCXNoteEx>(pitches[i], atNoAccidental, -1, 7);
            note->SetNoteValue(values[i], 0, false);
            melody.AddNote(std::move(note));
        }
        // The caller gets a pointer to a member, not ownership; the next call replaces what it
        // points to.
        return &example;
    }

    tCXQuestionVoiceList example{true, 0};
};

// Fills area 9 with two groups of four lessons, named from "Stepwise melodies 1" to "Leaps 4". It
// is used for two separate courses in main, whose selections rely on these positions.
void MakeCourse(tFileTutor& course)
{
    course.Header.Title = "Ear Training Basics";
    course.Header.Grouping = course.Groups.Grouping = 1;
    tTutorGroupList& list = course.GetGroupList(9);
    const char* const modules[] = {"Stepwise melodies", "Leaps"};
    for (int g = 0; g < 2; ++g) {
        // Add returns the stored group, so lessons can still be added after ownership has passed
        // to the list.
        tLessonGroup& group = list.Add(std::make_unique<tLessonGroup>(modules[g], g, 9));
        for (int l = 0; l < 4; ++l) {
            auto lesson = std::make_unique<tTutorLesson>(9, g);
            lesson->Name = std::string(modules[g]) + " " + std::to_string(l + 1);
            lesson->IntroText = "Listen to the melody and write it down on the staff.\n"
                                "Start with the first note; the melodies move <b>stepwise</b> within one octave.\n"
                                "More about dictation: <link>https://example.org/dictation[the dictation guide]</link>.";
            lesson->PassScore = 80;
            lesson->GradingScale = 50;
            lesson->RequiredCount = 10;
            // Only the lesson at index 1 of each group has examples; main picks index 1 or 2 to
            // get the introduction with or without the panel.
            lesson->SetFlag(kLessonFlagExamples, l == 1);
            (void)group.AddLesson(std::move(lesson));
        }
    }
}

bool Save(QWidget& window, const std::string& path)
{
    window.show();
    // Lets the pending show, layout and paint events run before the grab.
    QApplication::processEvents();
    const bool ok = window.grab().save(QString::fromStdString(path));
    window.hide();
    std::cout << (ok ? "wrote " : "could not write ") << path << '\n';
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string out = ".";
    // Stopping one short of argc guarantees a value after the option; a trailing --out is ignored,
    // and with several the last one wins.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--out")
            out = argv[i + 1];
    // Must precede QApplication, which reads the variable when constructed. The final 0 keeps a
    // platform already set in the environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    LoadEnglish();

    tFileTutor course;
    MakeCourse(course);
    tUserInfo user(1);
    user.CurrentMode.SetupType = ceCourse;
    user.CurrentMode.SelectState(0, 0);
    user.CurrentMode.SetCurrentExercise(ex9MeloDict);
    // A reference into the user, so changes to Progress below are seen by each following Prepare.
    // The mode must be selected first.
    tCXCourseState& state = *user.CurrentMode.CurrentOrFirst();
    NoKernel kernel;
    // Save stands on the left of each "&& ok" below, so one failed picture is remembered but does
    // not stop the rest.
    bool ok = true;

    tTutorLessonIntro intro(course, kernel, &kernel);
    state.Progress[9] = {0, 2};
    intro.Prepare(&user);
    ok = Save(intro, out + "/lesson_intro.png") && ok;
    // Moves from the lesson at index 2 to the one at index 1, which has the examples flag.
    state.Progress[9] = {0, 1};
    intro.Prepare(&user);
    ok = Save(intro, out + "/lesson_intro_examples.png") && ok;

    tEndTutorLesson end;
    state.Progress[9] = {0, 2};
    // The lessons' pass score is 80, so 85 lies above it and the 40 used next lies below.
    end.Prepare(course, &user, 85, 9);
    ok = Save(end, out + "/end_of_lesson_next.png") && ok;
    end.Prepare(course, &user, 40, 9);
    ok = Save(end, out + "/end_of_lesson_back.png") && ok;

    tTutorheaderEdit properties;
    tTutorHeaderV6 header;
    header.Author = "Ann Lee";
    header.Grouping = 1;
    properties.LoadHeader(header);
    ok = Save(properties, out + "/course_properties.png") && ok;

    tTutorEdit_CopyRhythms copy;
    copy.Prepare(4, "Copy Lessons");
    ok = Save(copy, out + "/copy_lessons.png") && ok;

    tToneDataV6 toneData;
    // Publishes a pointer to a local variable, which is why it is reset before main returns.
    SetToneData(&toneData);
    NoEditorHost editorHost;
    tTutorEditor editor(toneData, editorHost);
    tExSetupParentObject setupObject(nullptr, ProgramSettingsRec);
    setupObject.SetToneData(toneData);
    tQtSetupDialogs setupDialogs;
    tExSetupParentForm setupForm(setupObject, setupDialogs);
    EditorPanel panel(editor);
    // Set before lesson mode starts, so the setup page has the editor's panel to go to.
    setupForm.SetLessonHost(&panel);
    for (const char* name : {"Action_Answerinput_guitar", "Action_Answerinput_piano", "Action_Answerinput_staff",
                             "Action_Chord_ShowToneDef"})
        if (QAction* action = setupForm.findChild<QAction*>(name))
            editor.InstrumentToolbar().addAction(action);
    setupObject.EditLessonSetup(9);
    // Linked only after lesson mode has started; from here on the editor's load and store calls
    // reach the setup object.
    editorHost.setupObject = &setupObject;
    MakeCourse(editor.Course());
    editor.Course().Header.Author = "Ann Lee";
    editor.OpenCourseEditor(9);
    editor.resize(1180, 700);   // after the stored placement the opening applies
    editor.SetSplitterPercent(26);
    // Area 9, group 0, lesson 1: "Stepwise melodies 2", the same lesson the properties dialog
    // shows below.
    editor.Select({9, 0, 1});
    ok = Save(editor, out + "/course_editor.png") && ok;
    tEditTutorLevel lessonDialog;
    const tLessonGroup& module = *editor.Course().GetGroupList(9).GetGroup(0);
    lessonDialog.LoadLesson(module.GetLesson(1), &module);
    ok = Save(lessonDialog, out + "/lesson_properties.png") && ok;
    editor.Course().SetGrouping(2);
    // The tree is refilled after the grouping changes and before selecting, since the next
    // selection is meant for the new arrangement.
    editor.FillTree();
    editor.Select({0, 1, 2});
    ok = Save(editor, out + "/course_editor_plan.png") && ok;

    tToneDataV6 emptyToneData;
    // Its setupObject stays null, so this editor's setup calls do nothing and cannot disturb the
    // first editor's setup.
    NoEditorHost emptyHost;
    tTutorEditor emptyEditor(emptyToneData, emptyHost);
    emptyEditor.OpenCourseEditor(1);
    emptyEditor.resize(900, 560);
    emptyEditor.SetSplitterPercent(34);
    ok = Save(emptyEditor, out + "/course_editor_empty.png") && ok;

    // Locals are destroyed in reverse order, the setup object before the editor. Clearing the link
    // keeps a late call from the editor from reaching a destroyed object.
    editorHost.setupObject = nullptr;
    SetToneData(nullptr);
    return ok ? 0 : 1;
}
