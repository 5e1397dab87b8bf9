/*
 * Tests the user objects in memory: class lists, zoom settings, names, voice ranges, cloud account
 * data, course upkeep and the exercise setup. The tests build their own objects, change them
 * through setters or fields, and check the values and, where it matters, the Modified flags.
 * Things the code reaches globally, such as the class list, the user store, the course lookup, the
 * dialog host and the setup maker, are put in place before the call under test. SetClassList has
 * to be undone by hand; the others go with a scoped object.
 */
#include "core/users.h"

#include <gtest/gtest.h>

#include "core/streams.h"
#include "core/classes.h"
#include "core/tests/fake_dialog_host.h"
#include "core/tests/user_fixtures.h"
#include "platform/langtexts.h"

namespace {

TEST(EnrolledClasses, AddOnceRemoveAllOccurrences)
{
    tEnrolledClasses c;
    c.Add(3);
    c.Modified = false;
    c.Add(3);
    EXPECT_FALSE(c.Modified);
    EXPECT_EQ(c.Count(), 1);
    // A stored list may hold duplicates; Remove takes every one.
    tMemoryStream s;
    OSCommon::WriteLongwordValue(s, 5);
    for (std::uint32_t v : {7u, 9u, 7u, 0u, 5u})
        OSCommon::WriteLongwordValue(s, v);
    s.Seek(0, tSeekOrigin::soBeginning);
    ASSERT_TRUE(c.LoadFromStream(s));
    EXPECT_FALSE(c.Modified);
    EXPECT_TRUE(c.Remove(7));
    EXPECT_TRUE(c.Modified);
    // Three entries remain once both 7s are gone: 9, 0 and 5. The earlier 3 is missing because
    // loading replaces the list, and the 0 counts here although GetClassIDs skips it.
    EXPECT_EQ(c.Count(), 3);
    EXPECT_EQ(c.GetClassIDs(), (std::vector<std::int32_t>{5, 9}));   // order changed, 0 left out
    EXPECT_FALSE(c.Remove(42));
}

TEST(EnrolledClasses, DamagedCountIsRefused)
{
    tMemoryStream s;
    // The count promises far more ids than the single one that follows, so it has to be checked
    // against the data that is there; the list stays empty.
    OSCommon::WriteLongwordValue(s, 0x7FFFFFFF);
    OSCommon::WriteLongwordValue(s, 1);
    s.Seek(0, tSeekOrigin::soBeginning);
    tEnrolledClasses c;
    EXPECT_FALSE(c.LoadFromStream(s));
    EXPECT_EQ(c.Count(), 0);
}

TEST(UserProgramSettings, DefaultsAndText)
{
    tUserProgramSettings z;
    // An entry that is 0, unreadable or missing means not set, and GetValue then gives the default
    // of that position: 90 at 0, 130 at 1, 120 at 4.
    z.SetAsText("0;150");
    EXPECT_EQ(z.GetValue(0), 90);
    EXPECT_EQ(z.GetValue(1), 150);
    EXPECT_EQ(z.GetValue(4), 120);
    z.SetAsText("");
    EXPECT_EQ(z.GetValue(1), 130);
    EXPECT_EQ(z.GetAsText(), "");
    // Positions 0 to 2 are filled with 0 so that the 80 keeps its place in the text.
    z.SetValue(3, 80);
    EXPECT_EQ(z.GetAsText(), "0;0;0;80");
    z.SetAsText("x;95");
    EXPECT_EQ(z.GetValue(0), 90);
    EXPECT_EQ(z.GetValue(1), 95);
}

TEST(BaseUser, NewUserDefaults)
{
    tUserInfo u;
    EXPECT_EQ(u.userID, -1);
    EXPECT_EQ(u.userOptions, 0x0814);
    EXPECT_EQ(u.voiceRange, 3);
    EXPECT_EQ(u.customRangeLow, 60);
    EXPECT_EQ(u.customRangeHigh, 74);
    EXPECT_EQ(u.access, 1);
    EXPECT_EQ(u.lastNotifiedUpdateBuild, 656);
    EXPECT_EQ(u.CurrentMode.Count(), 2);
    EXPECT_FALSE(u.IsModified());
}

TEST(BaseUser, VoiceRanges)
{
    tUserInfo u;
    // Kind 13 is not stored as such: it becomes the custom kind 3 with the pair 24 to 108, and
    // GetVoiceRangeKind recognizes that pair and reports 13 again.
    u.SetVoiceRangeKind(13);
    EXPECT_EQ(u.voiceRange, 3);
    EXPECT_EQ(u.customRangeLow, 24);
    EXPECT_EQ(u.customRangeHigh, 108);
    EXPECT_EQ(u.GetVoiceRangeKind(), 13);
    u.SetVoiceRangeKind(5);
    EXPECT_EQ(u.GetVoiceRangeKind(), 5);
    EXPECT_EQ(u.customRangeLow, 24);   // custom pair kept
    // Both notes share one number, low + 256 * high: 41 + 256 * 60 = 15401.
    EXPECT_EQ(DataAxs::RangeKindNotes(8), 41 + 256 * 60);
}

// Kind 4 stands for the range of the current user in the global store. If that user's own kind is
// 4 as well, following it would lead back to the same question without end, so the custom pair is
// used.
TEST(BaseUser, UserKindFollowsCurrentUserAndNeverLoops)
{
    ScratchDataFolder folder;
    tUserFileListV61 store(folder.data);
    ScopedUserFileList scoped(store);
    tUserInfo* u = store.AddUser(std::make_unique<tUserInfo>(1));
    store.SetCurrentUser(u);
    u->customRangeLow = 50;
    u->customRangeHigh = 70;
    EXPECT_EQ(DataAxs::RangeKindNotes(4), 50 + 256 * 70);
    u->voiceRange = 6;
    EXPECT_EQ(DataAxs::RangeKindNotes(4), 53 + 256 * 72);
    u->voiceRange = 4;   // a stored "User" kind reads as the custom pair
    EXPECT_EQ(DataAxs::RangeKindNotes(4), 50 + 256 * 70);
}

TEST(BaseUser, VoiceRangeListForUsers)
{
    std::vector<std::pair<std::string, int>> list;
    DataAxs::FillVoiceRangeList(list, true);
    ASSERT_EQ(list.size(), 12u);
    EXPECT_EQ(list[0], (std::pair<std::string, int>{"xCustom range", 3}));
    EXPECT_EQ(list[2].second, 9);
    DataAxs::FillVoiceRangeList(list, false);
    EXPECT_EQ(list.size(), 16u);
}

TEST(BaseUser, NamesAndModifiedRules)
{
    tUserInfo u;
    u.SetUserName("anna");
    EXPECT_EQ(u.username, "ANNA");
    EXPECT_TRUE(u.Modified);
    u.Modified = false;
    // Names are compared after conversion to capitals, so Anna equals the stored ANNA and nothing
    // counts as changed.
    u.SetUserName("Anna");
    EXPECT_FALSE(u.Modified);
    // The literal is split because the hex escape would otherwise take the e as another digit. The
    // one sharp s becomes SS in capitals.
    u.SetUserName("stra\xc3\x9f" "e");
    EXPECT_EQ(u.username, "STRASSE");

    u.SetFullName("  Eva Maria Berg ");
    EXPECT_EQ(u.firstname, "Eva");
    EXPECT_EQ(u.lastname, "Maria Berg");
    u.SetFullName("Solo");
    EXPECT_EQ(u.lastname, "");
    u.firstname = "";
    u.lastname = "Berg";
    EXPECT_EQ(u.GetLastFirstName(), "Berg");
    u.firstname = "Eva";
    EXPECT_EQ(u.GetLastFirstName(), "Berg, Eva");
    EXPECT_EQ(u.GetFullName(), "Eva Berg");
}

TEST(BaseUser, FullNameIsTrimmedOfEveryBlankAndControlCharacter)
{
    struct Case {
        const char* text;
        const char* first;
        const char* last;
    };
    const Case cases[] = {
        {"\tEva Berg\r\n", "Eva", "Berg"},
        {"\n\n Solo \t", "Solo", ""},
        {"Eva Maria\tBerg\n", "Eva", "Maria\tBerg"},   // only a space splits
        {" \t\r\n", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        tUserInfo u;
        u.Modified = false;
        u.SetFullName(c.text);
        EXPECT_EQ(u.firstname, c.first);
        EXPECT_EQ(u.lastname, c.last);
        // Unlike SetUserName, SetFullName does not raise Modified; a caller that needs the flag
        // must set it.
        EXPECT_FALSE(u.Modified);
    }
}

TEST(CloudUser, AccountChangeResetsSyncTimes)
{
    tUserInfo u;
    u.SetCloudAccount("School");
    u.cloudLastSyncServertime = 5;
    u.cloudLastTeacherSyncServertime = 6;
    u.Modified = false;
    // Accounts are compared without regard to case, so this is no change and the sync times stay.
    // A different account must clear both, as they belong to the former one.
    u.SetCloudAccount("SCHOOL");
    EXPECT_FALSE(u.Modified);
    EXPECT_EQ(u.cloudLastSyncServertime, 5);
    u.SetCloudAccount("other");
    EXPECT_TRUE(u.Modified);
    EXPECT_EQ(u.cloudLastSyncServertime, 0);
    EXPECT_EQ(u.cloudLastTeacherSyncServertime, 0);
    u.cloudLastTeacherSyncServertime = -4;
    EXPECT_EQ(u.GetSyncStamp(), 0);
    u.SetCloudPassword("pw");
    EXPECT_EQ(u.GetCloudPassword(), "pw");
}

TEST(UserInfo, NameTextCheckAndExtraPrefs)
{
    EXPECT_TRUE(tUserInfo::IsValidNameText("Anna M\xc3\xbcller-2"));
    for (const char* bad : {"a/b", "a:b", "a\tb", "x|", "[x", "a=b", "q?"})
        EXPECT_FALSE(tUserInfo::IsValidNameText(bad)) << bad;
    tUserInfo u;
    u.SetExtraPref("a", "1");
    u.SetExtraPref("b", "2");
    // A known name gets its new value at its old position; names and values are parallel lists, so
    // an index must mean the same entry in both.
    u.SetExtraPref("a", "3");
    EXPECT_EQ(u.ExtraPrefNames, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(u.ExtraPrefValues, (std::vector<std::string>{"3", "2"}));
}

TEST(UserInfo, IndexDataRoundTripHidesCloudNamesWithoutCloudOption)
{
    tUserInfo u(12);
    u.access = 2;
    u.username = "ANNA";
    u.cloudAccount = "school";
    u.cloudUsername = "anna1";
    u.LocalClasses.Add(4);
    u.CloudClasses.Add(8);
    u.firstname = "Anna";
    u.lastname = "Berg";
    u.cloudaccess = 3;
    u.Modified = true;
    tMemoryStream s;
    // Returns the number of bytes written and clears the modified state of the user.
    const int written = u.WriteIndexData(s);
    EXPECT_EQ(written, s.Size());
    EXPECT_FALSE(u.IsModified());
    s.Seek(0, tSeekOrigin::soBeginning);
    tUserInfo r;
    ASSERT_TRUE(r.ReadIndexData(s));
    EXPECT_EQ(r.userID, 12);
    EXPECT_EQ(r.username, "ANNA");
    EXPECT_EQ(r.cloudAccount, "");   // not written without the cloud option
    EXPECT_TRUE(r.LocalClasses.Contains(4));
    EXPECT_TRUE(r.CloudClasses.Contains(8));
    EXPECT_EQ(r.lastname, "Berg");
    EXPECT_EQ(r.cloudaccess, 3);
    u.SetOption(uoEnableCloudSync, true);
    tMemoryStream s2;
    u.WriteIndexData(s2);
    s2.Seek(0, tSeekOrigin::soBeginning);
    ASSERT_TRUE(r.ReadIndexData(s2));
    EXPECT_EQ(r.cloudUsername, "anna1");
}

TEST(UserUpkeep, CourseStatesFollowFilesAndClasses)
{
    ScratchDataFolder folder;
    tClassList classes(folder.data);
    SetClassList(&classes);
    const std::string queued = folder.root + "queued.tut";
    const std::string classCourse = folder.root + "class.tut";
    for (const std::string& f : {queued, classCourse})
        tMemoryStream().SaveToFile(f);
    tClassInfo info;
    info.SetName("A");
    info.SetIds(5, 0);
    ASSERT_TRUE(info.SetCoursePath(classCourse));
    ASSERT_TRUE(classes.SaveClassRecord(info));
    ASSERT_TRUE(classes.LoadFromFile());

    tUserInfo u;
    // Sets up one case per rule. The teacher's missing course gives way to the queued one, the
    // missing own choice is dropped, class 5 gets the course of its class record, and class 6 is
    // removed because the user is not enrolled in it.
    u.CurrentMode.SetCourseFileOf(folder.root + "gone.tut", 2, -1);
    u.CurrentMode.TeacherQueuePath = queued;
    u.CurrentMode.SetCourseFileOf("$$CLOUDCACHE$$/gone.tut", 3, -1);
    u.CurrentMode.SetCourseFileOf(folder.root + "gone2.tut", 4, 5);
    u.CurrentMode.SetCourseFileOf(folder.root + "x.tut", 4, 6);   // class left
    u.LocalClasses.Add(5);
    u.CheckCourseStates(true);
    EXPECT_EQ(u.CurrentMode.OwnChoice, nullptr);
    EXPECT_EQ(u.CurrentMode.GetCourseFileOf(2, -1), queued);
    EXPECT_EQ(u.CurrentMode.TeacherQueuePath, queued);
    EXPECT_EQ(u.CurrentMode.GetCourseFileOf(4, 5), classCourse);
    EXPECT_EQ(u.CurrentMode.IndexOfState(4, 6), -1);
    // classes is a local object, so the global pointer to it must be cleared before it goes out of
    // scope.
    SetClassList(nullptr);
}

TEST(UserUpkeep, ConfirmAssignedCourse)
{
    FakeCourseLookup lookup;
    lookup.titles = {{"/c/new.tut", "New"}, {"/c/old.tut", "Old"}};
    ScopedCourseServices services(nullptr, &lookup);
    FakeDialogHost host;
    DialogHelpers::ScopedDialogHost scoped(host);
    LangTexts::ScopedLangTexts texts;
    SetLangText(7049, "Take %s instead of %s?");
    SetLangText(7050, "Missing: %s");
    tUserInfo u;
    u.CurrentMode.SetCourseFileOf("/c/old.tut", 2, -1);
    // Moves the old course off its start, so the position 0 below shows that taking the new course
    // resets it. List position 2 is the teacher's choice, the first state added behind the two
    // built-in ones.
    u.CurrentMode.GetState(2)->SetPosition(3, 3, false);
    u.CurrentMode.TeacherQueuePath = "/c/new.tut";
    // Answers are used up in order: No keeps the old course and leaves the queued one for the next
    // call, Yes takes it.
    host.answers = {DialogHelpers::idNo, DialogHelpers::idYes};
    u.ConfirmAssignedCourseChange(*u.CurrentMode.TeacherChosen);
    EXPECT_EQ(u.CurrentMode.TeacherChosen->GetCourseFile(), "/c/old.tut");
    u.ConfirmAssignedCourseChange(*u.CurrentMode.TeacherChosen);
    EXPECT_EQ(u.CurrentMode.TeacherChosen->GetCourseFile(), "/c/new.tut");
    EXPECT_EQ(u.CurrentMode.TeacherChosen->GetCurrentPosition(), 0u);
    ASSERT_EQ(host.boxes.size(), 2u);
    EXPECT_EQ(host.boxes[0].message, "Take New instead of Old?");
    EXPECT_EQ(host.boxes[0].flags, 0x24);
    // The lookup has no title for this path, so the message names the path itself and the answers
    // are not needed.
    u.CurrentMode.TeacherQueuePath = "/c/none.tut";
    u.ConfirmAssignedCourseChange(*u.CurrentMode.TeacherChosen);
    EXPECT_EQ(host.boxes.back().message, "Missing: /c/none.tut");
    EXPECT_EQ(host.boxes.back().flags, 0x30);
}

// A setup whose whole state is one word, "S:<word>" in its text form.
class WordSetup : public IUserExerciseSetup {
public:
    void SaveToBase64(std::string& text) override { text = "S:" + word; }
    bool LoadFromBase64(const std::string& text) override
    {
        // Text without the prefix is refused before word is touched, so a failed load leaves the
        // former word.
        if (text.rfind("S:", 0) != 0)
            return false;
        word = text.substr(2);
        return true;
    }
    std::string word = "default";
};

std::unique_ptr<IUserExerciseSetup> MakeWordSetup(ISongDatabase*) { return std::make_unique<WordSetup>(); }

std::string SetupWord(const tBaseUser& user)
{
    const auto* setup = dynamic_cast<const WordSetup*>(user.ExerciseSetup.get());
    return setup ? setup->word : "<none>";
}

// The user written as a full profile and read into a fresh one.
void CopyThroughProfile(tUserInfo& from, tUserInfo& to)
{
    tMemoryStream stream;
    // ASSERT_TRUE returns from this helper only; after a failure the calling test goes on with an
    // incomplete user.
    ASSERT_TRUE(from.WriteXml(kSectionsAll, false, false, stream, false));
    ASSERT_TRUE(to.ReadXml(false, stream, false));
}

TEST(ExerciseSetup, PendingTextRoundTripsWithoutAMaker)
{
    const ExSetupBridge::ScopedMaker none(nullptr);
    tUserInfo user(5);
    user.customExSetupData = "S:mine";
    user.EnsureExerciseSetup(nullptr);
    // Without a maker no object can be built, so the text must stay pending; clearing it here
    // would lose the setup at the next write.
    EXPECT_EQ(user.ExerciseSetup, nullptr);
    EXPECT_EQ(user.customExSetupData, "S:mine");
    tUserInfo read(5);
    CopyThroughProfile(user, read);
    EXPECT_EQ(read.customExSetupData, "S:mine");
}

TEST(ExerciseSetup, EnsureLoadsThePendingTextOnce)
{
    const ExSetupBridge::ScopedMaker maker(&MakeWordSetup);
    struct Case {
        const char* pending;
        const char* word;
    };
    const Case cases[] = {{"S:mine", "mine"}, {"", "default"}, {"damaged", "default"}};
    for (const auto& c : cases) {
        tUserInfo user(5);
        user.customExSetupData = c.pending;
        user.EnsureExerciseSetup(nullptr);
        EXPECT_EQ(SetupWord(user), c.word) << c.pending;
        // The text is cleared even when it could not be loaded, and the setup then stays at its
        // default.
        EXPECT_EQ(user.customExSetupData, "") << c.pending;
        // A second call keeps the object and what it holds.
        auto* before = user.ExerciseSetup.get();
        // Text that arrives while an object exists is loaded into that object: the pointer stays
        // the same and the word becomes "later".
        user.customExSetupData = "S:later";
        user.EnsureExerciseSetup(nullptr);
        EXPECT_EQ(user.ExerciseSetup.get(), before);
        EXPECT_EQ(SetupWord(user), "later");
    }
}

TEST(ExerciseSetup, ProfileCarriesTheSetupObject)
{
    const ExSetupBridge::ScopedMaker maker(&MakeWordSetup);
    tUserInfo user(5);
    user.EnsureExerciseSetup(nullptr);
    dynamic_cast<WordSetup&>(*user.ExerciseSetup).word = "chords";

    tUserInfo pending(5);   // no object yet: the text waits
    // The written profile takes the text from the live object. Reading puts it into the target's
    // object if there is one, otherwise into customExSetupData.
    CopyThroughProfile(user, pending);
    EXPECT_EQ(pending.customExSetupData, "S:chords");
    tUserInfo withObject(5);
    withObject.EnsureExerciseSetup(nullptr);
    CopyThroughProfile(user, withObject);
    EXPECT_EQ(SetupWord(withObject), "chords");
    EXPECT_EQ(withObject.customExSetupData, "");
}

}  // namespace
