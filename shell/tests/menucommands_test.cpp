/*
 * Checks the commands behind the main menu by the calls they make. Each host interface has a fake
 * that answers questions from its fields and writes the actions it is asked for into a list of
 * strings. A test sets the fields, runs one command and compares the whole list, so a missing,
 * extra or reordered step fails. The toolbar, interval and help topic tests need no such fake and
 * compare returned values or the pitches entered into a voice.
 */
#include "shell/menucommands.h"

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "instruments/cursormanagers.h"
#include "music/voicelists.h"
#include "platform/langtexts.h"

namespace {

using namespace MenuCommands;
using ActionHandlers::tReply;
using Calls = std::vector<std::string>;

class FakeExportHost final : public IExportHost {
public:
    Calls calls;
    bool course = false;
    std::uint16_t unsaved = 0;
    tReply reply = tReply::Yes;
    std::string folder = "/home/u/Export";
    // Left empty, this plays a save dialog that the user cancelled.
    std::string chosen;

    bool CourseMode() const override { return course; }
    // The caller's mask filters the answer, as in a real query. In the course mode row 5 is set
    // and only 4 is saved, so bit 0 is not among the exercises this command settles.
    std::uint16_t UnsavedExercises(std::uint16_t mask) const override { return unsaved & mask; }
    tReply AskSaveResults() override
    {
        calls.push_back("ask");
        return reply;
    }
    void SaveResults(std::uint16_t exercises, bool c) override
    {
        // The suffix tells a save in course mode from an ordinary one in the expected lists.
        calls.push_back("save " + std::to_string(exercises) + (c ? " course" : ""));
    }
    void ResetAllExercises() override { calls.push_back("reset"); }
    void PauseExercise(bool pause) override { calls.push_back(pause ? "pause" : "resume"); }
    void ShowExportDialog(bool toMail) override { calls.push_back(toMail ? "dialog mail" : "dialog"); }
    void ExportByMail() override { calls.push_back("mail"); }
    std::string ExportFolder() override { return folder; }
    std::string DefaultExportName() override { return "Ann Smith.cxz"; }
    std::string ChooseExportFile(const std::string& proposed) override
    {
        calls.push_back("choose " + proposed);
        return chosen;
    }
    void ExportToFile(const std::string& f, const std::string& name) override { calls.push_back("file " + f + " " + name); }
    void SetExportFolder(const std::string& f) override { calls.push_back("folder " + f); }
};

// Unsaved results are settled before anything pauses; Cancel ends the
// command there. The tag picks the dialog, the mail or the save dialog.
TEST(ExportCommand, SettlesUnsavedResultsThenExportsByTag)
{
    struct Case {
        const char* what;
        bool course;
        std::uint16_t unsaved;
        tReply reply;
        int tag;
        std::string chosen;
        Calls calls;
    };
    // An answer other than Cancel leads to a reset, after a save for Yes and without one for No.
    // Tag 7 mails, 14 opens the dialog without mail, and 6 asks for a file. The stored folder has
    // no final slash, so one is put in before the default name. The chosen path is split after its
    // last slash, and the folder is remembered only after the export. A pause is always paired
    // with a resume, even when the save dialog is cancelled.
    const Case cases[] = {
        {"nothing unsaved asks nothing", false, 0, tReply::Yes, 7, "", {"pause", "mail", "resume"}},
        {"cancel ends before the pause", false, 4, tReply::Cancel, 7, "", {"ask"}},
        {"no keeps the results but resets", false, 4, tReply::No, 7, "", {"ask", "reset", "pause", "mail", "resume"}},
        {"course mode saves without asking", true, 4 | 1, tReply::Cancel, 7, "",
         {"save 4 course", "reset", "pause", "mail", "resume"}},
        {"advanced opens the window without mail", false, 0, tReply::Yes, 14, "", {"pause", "dialog", "resume"}},
        {"folder export proposes the default name", false, 8, tReply::Yes, 6, "/media/stick/a.cxz",
         {"ask", "save 8", "reset", "pause", "choose /home/u/Export/Ann Smith.cxz", "file /media/stick/ a.cxz",
          "folder /media/stick/", "resume"}},
        {"a cancelled save dialog exports nothing", false, 0, tReply::Yes, 6, "",
         {"pause", "choose /home/u/Export/Ann Smith.cxz", "resume"}},
    };
    for (const Case& c : cases) {
        // A fresh host for each row, since the call list only grows.
        FakeExportHost host;
        host.course = c.course;
        host.unsaved = c.unsaved;
        host.reply = c.reply;
        host.chosen = c.chosen;
        ExportCurrentUser(host, c.tag);
        EXPECT_EQ(host.calls, c.calls) << c.what;
    }
}

class FakeCloudHost final : public ICloudCourseHost {
public:
    Calls calls;
    bool active = true;
    std::string choice = "Jazz 1.tut";
    // Left at its defaults it describes a course that nobody uses.
    tCourseUse use;
    bool confirm = true;
    std::string question;

    bool CloudSyncActive() const override { return active; }
    bool ChooseCloudCourse(std::string& name) override
    {
        // The name is written even when it is empty; the return value is what says that nothing
        // was chosen.
        name = choice;
        return !choice.empty();
    }
    void RequestUserList() override { calls.push_back("list"); }
    tCourseUse FindCourseUse(const std::string& path) override
    {
        calls.push_back("find " + path);
        return use;
    }
    bool ConfirmDelete(const std::string& q) override
    {
        question = q;
        calls.push_back("confirm");
        return confirm;
    }
    void ReleaseClasses(const std::string& path) override { calls.push_back("classes " + path); }
    void ReleaseUsers(const std::string& path) override { calls.push_back("users " + path); }
    void DeleteCourse(const std::string& name) override { calls.push_back("delete " + name); }
};

// Looking up and releasing use the path with the cache prefix, while deleting takes the bare
// course name. Classes and users are released before the delete, so neither still holds the course
// when it goes.
TEST(DeleteCloudCourseCommand, AnUnusedCourseGoesAtOnceAUsedOneOnlyAfterYes)
{
    FakeCloudHost unused;
    DeleteCloudCourse(unused);
    EXPECT_EQ(unused.calls, (Calls{"list", "find $$CLOUDCACHE$$/Jazz 1.tut", "delete Jazz 1.tut"}));

    FakeCloudHost used;
    used.use = {2, 1, "Class A, Class B", "Ann Smith"};
    DeleteCloudCourse(used);
    EXPECT_EQ(used.calls, (Calls{"list", "find $$CLOUDCACHE$$/Jazz 1.tut", "confirm", "classes $$CLOUDCACHE$$/Jazz 1.tut",
                                 "users $$CLOUDCACHE$$/Jazz 1.tut", "delete Jazz 1.tut"}));

    FakeCloudHost refused;
    // A single user and no class is enough to make the command ask.
    refused.use = {0, 1, "", "Ann Smith"};
    refused.confirm = false;
    DeleteCloudCourse(refused);
    // A refusal ends the command at the question: nothing is released and nothing deleted.
    EXPECT_EQ(refused.calls, (Calls{"list", "find $$CLOUDCACHE$$/Jazz 1.tut", "confirm"}));

    FakeCloudHost offline;
    offline.active = false;
    DeleteCloudCourse(offline);
    FakeCloudHost nothingChosen;
    nothingChosen.choice.clear();
    DeleteCloudCourse(nothingChosen);
    // Without cloud sync or without a chosen course the command stops before it even requests the
    // user list.
    EXPECT_TRUE(offline.calls.empty());
    EXPECT_TRUE(nothingChosen.calls.empty());
}

// Class and user names are outside input: a "%s" in a name stays text.
TEST(DeleteCloudCourseCommand, TheQuestionNamesBothClassesAndKeepsNamesAsText)
{
    LangTexts::ScopedLangTexts texts;
    SetLangText(6250, "This course is used by:");
    SetLangText(4544, "Do you want to continue?");
    // The class names follow the first text after a space, the user names start a new line, and an
    // empty line comes before the closing question. The "%s" inside a class name would be replaced
    // or misread if the finished text were used as a format string.
    const std::string q = DeleteQuestion({2, 1, "Class A, 100%s Class", "Ann Smith"});
    EXPECT_EQ(q, "This course is used by: Class A, 100%s Class\nAnn Smith\n\nDo you want to continue?");
}

class FakeSchemeHost final : public IStringSchemeHost {
public:
    Calls calls;
    bool exercise = false;
    int scheme = 0;

    void SelectStringScheme(int s) override
    {
        // Remembered so that CustomStringProfileCurrent answers for the new scheme. A command that
        // asked before selecting would miss the tuner.
        scheme = s;
        calls.push_back("select " + std::to_string(s));
    }
    // 13 is the custom scheme in this fake, which matches the last tag the command accepts.
    bool CustomStringProfileCurrent() const override { return scheme == 13; }
    void ShowCustomStringTuner() override { calls.push_back("tuner"); }
    void ApplyInstrumentProfiles() override { calls.push_back("apply"); }
    bool ExerciseCurrent() const override { return exercise; }
    void LayoutAnswerArea() override { calls.push_back("layout"); }
};

// The custom scheme is tuned first, so the guitar is drawn with the strings
// the user just set; the page is laid out again only under an exercise.
TEST(StringSchemeCommand, TheCustomTunerOpensBeforeTheInstrumentsAreDrawnAgain)
{
    struct Case {
        int tag;
        bool exercise;
        Calls calls;
    };
    // Tags 0 to 13 are accepted. 14 and -1 lie just outside and must not cause a single call, not
    // even the selection.
    const Case cases[] = {
        {13, true, {"select 13", "tuner", "apply", "layout"}},
        {13, false, {"select 13", "tuner", "apply"}},
        {0, true, {"select 0", "apply", "layout"}},
        {12, false, {"select 12", "apply"}},
        {14, true, {}},
        {-1, true, {}},
    };
    for (const Case& c : cases) {
        FakeSchemeHost host;
        host.exercise = c.exercise;
        SelectStringScheme(host, c.tag);
        EXPECT_EQ(host.calls, c.calls) << "tag " << c.tag;
    }
}

// Opening the view menu: the exercise toolbars follow the exercise, the notes
// toolbar the notation menu, whatever the stored bytes say.
TEST(ViewMenuCommand, TheExerciseToolbarsAreOffWithoutAnExercise)
{
    struct Case {
        const char* what;
        bool exercise;
        bool notation;
        std::set<int> shown;
        std::vector<std::pair<bool, bool>> entries;   // enabled, checked: standard, result, speed, extra, notes
    };
    // The standard toolbar stays enabled and follows its stored byte (window 0). In the first row
    // every window is stored as shown, yet the other four come out disabled and unchecked. In the
    // third row 0 and 5 are stored, so standard and speed are checked, while result and extra are
    // enabled but unchecked.
    const Case cases[] = {
        {"no exercise, all stored shown", false, false, {0, 4, 5, 6, 7},
         {{true, true}, {false, false}, {false, false}, {false, false}, {false, false}}},
        {"no exercise, notation on", false, true, {4, 7},
         {{true, false}, {false, false}, {false, false}, {false, false}, {true, true}}},
        {"an exercise checks from the bytes", true, false, {0, 5},
         {{true, true}, {true, false}, {true, true}, {true, false}, {false, false}}},
        {"an exercise, all shown", true, true, {0, 4, 5, 6, 7},
         {{true, true}, {true, true}, {true, true}, {true, true}, {true, true}}},
    };
    for (const Case& c : cases) {
        // The callback stands in for the stored bytes: it says whether a window number is marked
        // as shown.
        const tToolbarEntries entries =
            ToolbarViewEntries(c.exercise, c.notation, [&c](int window) { return c.shown.count(window) != 0; });
        std::vector<std::pair<bool, bool>> got;
        for (const tToolbarEntry& entry : entries)
            got.emplace_back(entry.enabled, entry.checked);
        EXPECT_EQ(got, c.entries) << c.what;
    }
    // No callback is given here, and the fifth entry still carries its action name and window
    // number.
    EXPECT_STREQ(ToolbarViewEntries(false, false, {})[4].action, "Action_ViewToolb_Notes");
    EXPECT_EQ(ToolbarViewEntries(false, false, {})[4].window, 7);
}

// Attaching the manager takes a client. This one ignores the events, as the test reads the voice
// itself.
class tNoClient final : public IManagerClient {
public:
    void OnAnswerManagerEvent(tCXInstrumentManagerBase&, std::uint8_t) override {}
};

// The entries' steps are degrees in the answer's key (C major here): the
// ninth below, the prime and the ninth above reach the voice; a manager
// that edits no voice takes nothing.
TEST(AddIntervalCommand, EntersTheDegreeIntoAnEditedVoiceOnly)
{
    tCXVoiceListEdit list{true, 0, false};
    auto owned = std::make_unique<tCXEditVoice>(true, "answer");
    // Kept because the list takes over ownership in the next line, while the test still needs the
    // voice to select it and to read its notes.
    tCXEditVoice* voice = owned.get();
    list.Add(std::move(owned));
    // The manager edits the current voice, so one has to be selected before anything is entered.
    ASSERT_TRUE(list.SetCurrentVoice(voice));
    tNoClient client;
    tCXInvisibleCursorManager manager;
    manager.Attach(&client, &list);
    manager.SetToneInsertion(tiUnlimited);
    manager.SetEditMode(false);

    for (const int steps : {-8, 0, 2, 8})
        EXPECT_TRUE(AddInterval(&manager, steps)) << steps;
    std::vector<int> pitches;
    for (const tCXNoteEx* note : *voice)
        pitches.push_back(note->GetPitch());
    // Steps count scale degrees and not semitones. From C4 (60), 8 degrees down passes C3 (48) and
    // ends on B2 (47); 2 up is E4 (64), and 8 up passes C5 (72) to D5 (74).
    EXPECT_EQ(pitches, (std::vector<int>{47, 60, 64, 74}));   // B2, C4, E4, D5
    manager.Detach(&client);

    // A manager without voice editing and a null manager are both refused with false, so a caller
    // need not check for either first.
    tCXBasicManager plain;
    EXPECT_FALSE(AddInterval(&plain, 2));
    EXPECT_FALSE(AddInterval(nullptr, 2));
}

// Keyboard shortcuts 0, intervals 1, interval identification 2, chords 3,
// chord progressions 4, scales 5; any other tag the contents.
TEST(TheoryHelpCommand, EachTagOpensItsTopicAndAnyOtherTheContents)
{
    // The topics do not rise with the tags: 5 gives 10044, below the 10045 of tag 3, so the number
    // cannot be had by adding the tag to a base. Topic 0 stands for the contents.
    const std::pair<int, int> cases[] = {{0, 10039}, {1, 10042}, {2, 10043}, {3, 10045}, {4, 10046},
                                         {5, 10044}, {6, 0},     {-1, 0},    {100, 0}};
    for (const auto& [tag, topic] : cases)
        EXPECT_EQ(TheoryHelpTopic(tag), topic) << "tag " << tag;
}

}  // namespace
