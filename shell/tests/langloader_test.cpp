/*
 * Runs the language file loader over real files in a temporary folder and checks what it offers,
 * in which order, and which message boxes it raises. The first tests hand LoadLanguageFile a
 * recorder that turns its calls into strings. The later ones hand it the real assigner over an
 * empty set of forms and read the results back through LangText and the text tables. Boxes land in
 * a fake dialog host that the shared fixture installs before the test body runs.
 */
#include "shell/langloader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/globaltexts.h"
#include "core/tests/fake_dialog_host.h"
#include "platform/langtexts.h"
#include "shell/langassign.h"
#include "shell/tests/fake_langforms.h"

namespace {

namespace fs = std::filesystem;
using namespace Language;

// Records what the loader offers; an id in failOn throws.
class RecordingTargets final : public ILanguageTargets {
public:
    bool settings = false, wizard = false, teacher = false;
    // No file written here has a negative id, so -1 means that no entry fails.
    int failOn = -1;
    bool failRefresh = false;
    // An entry reads "group:id=text", so comparing the whole vector checks group, id, text and
    // order at once.
    std::vector<std::string> calls;

    bool SettingsFormCreated() const override { return settings; }
    bool MicWizardCreated() const override { return wizard; }
    bool TeacherFormsCreated() const override { return teacher; }
    void AssignMainText(int id, const std::string& text) override { Record("1", id, text); }
    void AssignProgramSettingsText(int id, const std::string& text) override { Record("2", id, text); }
    void AssignMicWizardText(int id, const std::string& text) override { Record("4", id, text); }
    void AssignTeacherFormsText(int id, const std::string& text) override { Record("8", id, text); }
    void RefreshDerivedTexts() override
    {
        // Recorded before the throw, so a failing refresh still counts as attempted.
        calls.push_back("refresh");
        if (failRefresh)
            throw std::runtime_error("refresh failed");
    }

private:
    void Record(const char* group, int id, const std::string& text)
    {
        // Throws before anything is recorded: the failing id leaves no trace in calls, unlike a
        // failing refresh.
        if (id == failOn)
            throw std::out_of_range("List index (3) out of bounds");
        calls.push_back(std::string(group) + ":" + std::to_string(id) + "=" + text);
    }
};

class LangLoader : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name keep tests that run at the same time out of each
        // other's folder.
        folder = fs::temp_directory_path() / ("langloader_" + std::to_string(::getpid()) + "_" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    // Binary mode keeps the bytes as given. The stream is a temporary that closes at the end of
    // its statement, so the file is complete before the path is returned.
    std::string Write(const std::string& name, const std::string& bytes)
    {
        const std::string path = (folder / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // The slash is part of the result because the expected paths are made by appending a file name
    // directly.
    std::string Folder() const { return folder.string() + "/"; }

    fs::path folder;
    FakeDialogHost dialogs;
    // Must stay below dialogs: members are built in declaration order and destroyed in reverse, so
    // the scope ends while the host it refers to still exists.
    DialogHelpers::ScopedDialogHost hostScope{dialogs};
    LangTexts::ScopedLangTexts texts;
};

TEST_F(LangLoader, MissingFileShowsTheBoxAndRunsNoRefresh)
{
    RecordingTargets targets;
    const std::string path = Folder() + "Nowhere.lan";
    EXPECT_FALSE(LoadLanguageFile(path, kGroupAll, targets));
    // ASSERT rather than EXPECT, since indexing an empty vector in the next lines would be
    // undefined.
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].message, "File does not exist:");
    EXPECT_EQ(dialogs.boxes[0].details, path);
    EXPECT_EQ(dialogs.boxes[0].flags, DialogHelpers::mbIconError);
    EXPECT_TRUE(targets.calls.empty());
}

TEST_F(LangLoader, GroupsAreOfferedInOrderOnlyWhileTheirDialogsExist)
{
    // The file starts with a comment line, which must not show up as an entry in any row below.
    const std::string path = Write("A.lan", "; A\n7=seven\n");
    struct Case {
        std::uint8_t mask;
        bool settings, wizard, teacher;
        std::vector<std::string> expected;
    };
    // The refresh comes with the main group only: masks without it record none, even when a
    // dialog's entry was assigned. 0xF0 has none of the four low bits, so it offers nothing and
    // still counts as success.
    const Case cases[] = {
        {kGroupAll, false, false, false, {"1:7=seven", "refresh"}},
        {kGroupAll, true, true, true, {"1:7=seven", "2:7=seven", "4:7=seven", "8:7=seven", "refresh"}},
        {kGroupProgramSettings, false, false, false, {}},
        {kGroupProgramSettings, true, false, false, {"2:7=seven"}},
        {kGroupTeacherForms, false, false, false, {}},
        {0xF0, true, true, true, {}},
    };
    for (const Case& c : cases) {
        RecordingTargets targets;
        targets.settings = c.settings;
        targets.wizard = c.wizard;
        targets.teacher = c.teacher;
        // The mask is cast because a uint8_t would be printed as a character.
        EXPECT_TRUE(LoadLanguageFile(path, c.mask, targets)) << int(c.mask);
        EXPECT_EQ(targets.calls, c.expected) << int(c.mask);
    }
    EXPECT_TRUE(dialogs.boxes.empty());
}

// Entry 7 is assigned, 12 throws, and 13 is not offered any more. The result is still true, as the
// file itself was found. The box message ends in the bare id, without a space before it.
TEST_F(LangLoader, FailingEntryEndsTheFileNamesItsIdAndStillRefreshes)
{
    const std::string path = Write("A.lan", "7=a\n12=b\n13=c\n");
    RecordingTargets targets;
    targets.failOn = 12;
    EXPECT_TRUE(LoadLanguageFile(path, kGroupMain, targets));
    EXPECT_EQ(targets.calls, (std::vector<std::string>{"1:7=a", "refresh"}));
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].message, "Error loading language file12");
    EXPECT_EQ(dialogs.boxes[0].details, "List index (3) out of bounds");
}

// The entries are through by the time the refresh throws, so the exception becomes a box with a
// different heading and the load still returns true.
TEST_F(LangLoader, FailingRefreshShowsItsOwnBox)
{
    const std::string path = Write("A.lan", "7=a\n");
    RecordingTargets targets;
    targets.failRefresh = true;
    EXPECT_TRUE(LoadLanguageFile(path, kGroupMain, targets));
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].message, "Error assigning language");
    EXPECT_EQ(dialogs.boxes[0].details, "refresh failed");
}

TEST_F(LangLoader, ConfiguredLanguageFallsBackToEnglishAndRefusesUnsafeNames)
{
    std::string used;
    // Neither file: the English path is the one the loader will report.
    EXPECT_EQ(ConfiguredLanguageFile(Folder(), "Deutsch", used), Folder() + "English_US.lan");
    // Written in lower case on purpose: the fallback has to find it and return the spelling on
    // disk, not the default "English_US".
    Write("english_us.lan", "1=a");
    Write("Deutsch.lan", "1=b");
    // The match ignores case. "deutsch" finds Deutsch.lan, and both the path and the name handed
    // back take the file's own spelling.
    EXPECT_EQ(ConfiguredLanguageFile(Folder(), "deutsch", used), Folder() + "Deutsch.lan");
    EXPECT_EQ(used, "Deutsch");
    EXPECT_EQ(ConfiguredLanguageFile(Folder(), "Francais", used), Folder() + "english_us.lan");
    EXPECT_EQ(used, "english_us");
    // A name that would leave the folder never becomes a path.
    fs::create_directories(folder / "sub");
    // This file does exist, so a refusal of "sub/Evil" below comes from the name and not from a
    // missing file.
    Write("sub/Evil.lan", "1=c");
    for (const char* name : {"sub/Evil", "../Deutsch", "..", ".hidden"}) {
        // Starts non-empty to show that a refused name clears the output instead of leaving the
        // caller's old path in it.
        std::string path = "kept";
        EXPECT_FALSE(FindLanguageFilePath(Folder(), name, path)) << name;
        EXPECT_TRUE(path.empty()) << name;
        EXPECT_EQ(ConfiguredLanguageFile(Folder(), name, used), Folder() + "english_us.lan") << name;
    }
}

// Joins the two halves: with an empty folder the chosen path is the English one, and the loader's
// box then shows that path rather than the configured language's.
TEST_F(LangLoader, MissingEnglishFileBoxNamesTheEnglishPath)
{
    std::string used;
    const std::string path = ConfiguredLanguageFile(Folder(), "Deutsch", used);
    RecordingTargets targets;
    EXPECT_FALSE(LoadLanguageFile(path, kGroupAll, targets));
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].details, Folder() + "English_US.lan");
}

// The loader over the real routines and an empty set of forms.
class LangLoaderMasks : public LangLoader {
protected:
    class Host final : public tSilentLanguageHost {
    public:
        // Plain flags, so a test can let a dialog come into being between two loads with the same
        // assigner.
        bool teacher = false;
        bool settings = false;
        bool TeacherFormsCreated() const override { return teacher; }
        bool SettingsFormCreated() const override { return settings; }
    };
    FakeLangForms forms;
    Host host;
    // Built from forms and host, so both have to be declared above it.
    tLanguageAssigner assigner{forms, host};
    GlobalTexts::ScopedGlobalTexts tables;
    ScopedShellTexts shellTables;
};

TEST_F(LangLoaderMasks, DialogIdsWithTheMainMaskChangeNothing)
{
    // 199 and 4705 belong to the settings dialog only; 6113 to the teacher forms.
    const std::string path = Write("A.lan", "199=Channel\n4705=Key\n6113=Lesson\n5648=Last\n");
    EXPECT_TRUE(LoadLanguageFile(path, kGroupMain, assigner));
    EXPECT_EQ(LangText(199), "");
    EXPECT_EQ(LangText(6113), "");
    // The table's default text is still there, so the skipped entry did not blank it.
    EXPECT_EQ(ShellTexts().TxtTable4705[1], "xRemote 1");
    EXPECT_EQ(GlobalTexts::Tables().TxtTable5648[38], "");

    // Mask 2 before the dialog exists: nothing, and still a success.
    EXPECT_TRUE(LoadLanguageFile(path, kGroupProgramSettings, assigner));
    EXPECT_EQ(LangText(199), "");

    host.settings = true;
    EXPECT_TRUE(LoadLanguageFile(path, kGroupProgramSettings, assigner));
    EXPECT_EQ(LangText(199), "Channel");
    EXPECT_EQ(ShellTexts().TxtTable4705[1], "Key");
    // The text of id 5648 is expected at index 38 (5686 - 5648), so the id does not translate to
    // index 0 here.
    EXPECT_EQ(GlobalTexts::Tables().TxtTable5648[5686 - 5648], "Last");
}

TEST_F(LangLoaderMasks, OwnNumbersAreKeptForLaterWindows)
{
    // 8999 and 10000 lie just outside the range that is kept, while 9650 and 9999 lie inside it,
    // 9999 being the last.
    const std::string path = Write("A.lan", "8999=Before\n9650=Pitch range\n9999=Last\n10000=After\n");
    EXPECT_TRUE(LoadLanguageFile(path, kGroupProgramSettings, assigner));
    EXPECT_EQ(LangText(9650), "") << "only the main load keeps them";
    EXPECT_TRUE(LoadLanguageFile(path, kGroupMain, assigner));
    EXPECT_EQ(LangText(9650), "Pitch range");
    EXPECT_EQ(LangText(9999), "Last");
    EXPECT_EQ(LangText(8999), "");
    EXPECT_EQ(LangText(10000), "");
}

TEST_F(LangLoaderMasks, StudentsGetTheLessonPlanHeadingWithoutTeacherForms)
{
    const std::string path = Write("A.lan", "6143=Lesson plan\n6113=Lesson\n");
    // The mask covers all groups, but the teacher forms do not exist yet. 6143 must get through
    // all the same, and 6113 must not.
    EXPECT_TRUE(LoadLanguageFile(path, kGroupAll, assigner));
    EXPECT_EQ(LangText(6143), "Lesson plan");
    EXPECT_EQ(LangText(6113), "") << "other teacher texts wait for the teacher forms";
    host.teacher = true;
    EXPECT_TRUE(LoadLanguageFile(path, kGroupAll, assigner));
    EXPECT_EQ(LangText(6113), "Lesson");
}

TEST_F(LangLoaderMasks, LaterLanguageKeepsTextsItLacks)
{
    // Id 21 appears twice and the second text replaces the first. File B has no 21, so loading it
    // must not reset that entry.
    EXPECT_TRUE(LoadLanguageFile(Write("A.lan", "18=Print A\n21=Results A\n21=Results A2\n"), kGroupAll, assigner));
    EXPECT_TRUE(LoadLanguageFile(Write("B.lan", "18=Print B\n"), kGroupAll, assigner));
    EXPECT_EQ(LangText(18), "Print B");
    EXPECT_EQ(LangText(21), "Results A2") << "the later duplicate wins and survives language B";
}

}  // namespace
