/*
 * Checks how a user profile moves between a tUserInfo and its stored or sent forms: plain XML
 * text, the encoded compact form, cloud replies and requests, and an entry of a zip archive.
 * Several tests fill a user with FillFixture, write it with WriteXml into a memory stream and then
 * compare the text or read the stream into a fresh user. FillFixture and kGolden depend on each
 * other: a value changed in one has to be changed in the other, because two tests compare the
 * whole output.
 */
#include "core/userprofile.h"

#include <gtest/gtest.h>

#include "core/streams.h"
#include "core/tests/user_fixtures.h"
#include "core/users.h"

namespace {

std::string Text(const tMemoryStream& s)
{
    return std::string(s.Bytes().begin(), s.Bytes().end());
}

tMemoryStream FromText(const std::string& text)
{
    return tMemoryStream(std::vector<std::uint8_t>(text.begin(), text.end()));
}

// The fixture user of the golden text.
void FillFixture(tUserInfo& u)
{
    u.userID = 42;
    u.access = 2;
    u.cloudaccess = 1;
    u.username = "ANNA";
    u.firstname = "Anna";
    u.lastname = "Berg";
    u.email = "anna@example.org";
    u.cloudAccount = "school";
    u.cloudUsername = "anna.b";
    u.cloudLastSyncLocaltime = 45000.25;
    u.cloudLastSyncServertime = 1700000000;
    // A negative stamp is written as 0, as the golden text shows.
    u.cloudLastTeacherSyncServertime = -5;
    u.cloudProfileLastModified = 99;
    u.SetOption(uoCloudSetupShown, true);
    u.LocalClasses.Add(3);
    u.LocalClasses.Add(8);
    // Kind 3 is the user's own choice, and -1 is the class argument of a state that belongs to no
    // class. This adds a third state behind the two a new user has.
    u.CurrentMode.SetCourseFileOf("$$COMMON$$/own.tut", 3, -1);
    // The text may name just some exercises: the golden state shows ex2=1/4 and cu=2, with zeros
    // for the rest.
    u.CurrentMode.OwnChoice->SetAsText("ex2=1/4;cu=2");
    u.CurrentMode.AddState(std::make_unique<tCXClassCourseState>(3, false));
    // The 3 given to GetState is a list position, not the class id above: positions 0 and 1 are
    // the built-in states and 2 is the own choice. The two additions must keep their order, or the
    // static_cast would be applied to the wrong object.
    static_cast<tCXClassCourseState*>(u.CurrentMode.GetState(3))->CourseFile = "$$COMMON$$/class.tut";
    u.CurrentMode.TeacherQueuePath = "$$COMMON$$/queued.tut";
    u.CurrentMode.SelectState(3, -1);
    u.CurrentMode.SetupType = ceCourse;
    u.CurrentMode.SetupPath = "/s/setup.tal";
    u.CurrentMode.FreeExercise = 9;
    u.staffzoom.SetAsText("0;150");
    u.SetExtraPref("futurePref", "kept <as> is");
}

// The comparison is exact, so the tabs and line ends count. Values that FillFixture leaves alone
// come from a new user: build 656, the custom range 60 to 74, and the options uoAllowEditChords,
// uoAllowDeleteTutorResults and uoAutoCheckForUpdates. The state of class 3 has only zeros because
// the fixture gives it a file but no results.
const char* const kGolden = R"XML(<?xml version="1.0"?>
<user>
	<userID>42</userID>
	<access>2</access>
	<cloudaccess>1</cloudaccess>
	<username>ANNA</username>
	<password></password>
	<firstname>Anna</firstname>
	<lastname>Berg</lastname>
	<cloudAccount>school</cloudAccount>
	<cloudUsername>anna.b</cloudUsername>
	<cloudLastSyncLocaltime>45000.25</cloudLastSyncLocaltime>
	<cloudLastSyncServertime>1700000000</cloudLastSyncServertime>
	<cloudLastTeacherSyncServertime>0</cloudLastTeacherSyncServertime>
	<cloudProfileLastModified>99</cloudProfileLastModified>
	<lastNotifiedUpdateBuild>656</lastNotifiedUpdateBuild>
	<userOptions>
		<option name="uoXXXAllowExerciseSetup">0</option>
		<option name="uoXXXAllowTutorChange">0</option>
		<option name="uoAllowEditChords">1</option>
		<option name="uoXXXAllowPrivateSettings">0</option>
		<option name="uoAllowDeleteTutorResults">1</option>
		<option name="uoEnableCloudSync">0</option>
		<option name="uoCloudAccountApproved">0</option>
		<option name="uoCloudSetupShown">1</option>
		<option name="uoNotUsed02">0</option>
		<option name="uoNotUsed03">0</option>
		<option name="uoNotUsed04">0</option>
		<option name="uoAutoCheckForUpdates">1</option>
		<option name="uoNotUsed12">0</option>
		<option name="uoNotUsed13">0</option>
		<option name="uoNotUsed14">0</option>
	</userOptions>
	<email>anna@example.org</email>
	<classes type="local">
		<class>3</class>
		<class>8</class>
	</classes>
	<classData type="local">
		<class id="3">
			<courseState>ex0=0/0;ex1=0/0;ex2=0/0;ex3=0/0;ex4=0/0;ex5=0/0;ex6=0/0;ex7=0/0;ex8=0/0;ex9=0/0;ex10=0/0;ex11=0/0;ex12=0/0;ex13=0/0;ex14=0/0;cu=0</courseState>
			<path>$$COMMON$$/class.tut</path>
		</class>
	</classData>
	<teacherData>
		<pref name="courseTeacherQueue">$$COMMON$$/queued.tut</pref>
	</teacherData>
	<userData>
		<pref name="courseOwnChoice">$$COMMON$$/own.tut</pref>
		<pref name="courseStateOwnChoice">ex0=0/0;ex1=0/0;ex2=1/4;ex3=0/0;ex4=0/0;ex5=0/0;ex6=0/0;ex7=0/0;ex8=0/0;ex9=0/0;ex10=0/0;ex11=0/0;ex12=0/0;ex13=0/0;ex14=0/0;cu=2</pref>
		<pref name="courseStateStandard">ex0=0/0;ex1=0/0;ex2=0/0;ex3=0/0;ex4=0/0;ex5=0/0;ex6=0/0;ex7=0/0;ex8=0/0;ex9=0/0;ex10=0/0;ex11=0/0;ex12=0/0;ex13=0/0;ex14=0/0;cu=0</pref>
		<pref name="courseStateJazz">ex0=0/0;ex1=0/0;ex2=0/0;ex3=0/0;ex4=0/0;ex5=0/0;ex6=0/0;ex7=0/0;ex8=0/0;ex9=0/0;ex10=0/0;ex11=0/0;ex12=0/0;ex13=0/0;ex14=0/0;cu=0</pref>
		<pref name="voiceRange">Custom</pref>
		<pref name="customRangeLow">60</pref>
		<pref name="customRangeHigh">74</pref>
		<pref name="staffzoom">0;150</pref>
		<pref name="selectedCourseIndex">2</pref>
		<pref name="exerciseSetupType">ceCourse</pref>
		<pref name="exerciseSetupPath">/s/setup.tal</pref>
		<pref name="customExerciseID">ex9MeloDict</pref>
		<pref name="futurePref">kept &lt;as&gt; is</pref>
	</userData>
</user>
)XML";

TEST(UserProfile, FixtureUserMatchesGoldenText)
{
    tUserInfo u;
    FillFixture(u);
    u.SetCloudPassword("cloud-secret");
    tMemoryStream s;
    // After the sections come two switches, cloud form and compact form, both off here; the last
    // argument shows up as allowoverride in the cloud form.
    ASSERT_TRUE(u.WriteXml(kSectionsAll, false, false, s, false));
    EXPECT_EQ(Text(s), kGolden);   // the cloud password stays out of the text form
    EXPECT_FALSE(u.LocalClasses.Modified);
}

TEST(UserProfile, CompactFormRoundTripsEverything)
{
    tUserInfo u;
    FillFixture(u);
    u.SetCloudPassword("cloud-secret");
    tMemoryStream sealed;
    ASSERT_TRUE(u.WriteXml(kSectionsAll, false, true, sealed, false));
    ASSERT_GT(sealed.Size(), 20);
    EXPECT_NE(sealed.Bytes()[0], '<');
    EXPECT_EQ(Text(sealed).find("Anna"), std::string::npos);
    EXPECT_EQ(Text(sealed).find("cloud-secret"), std::string::npos);

    tUserInfo r;
    // ReadXml gets the stream straight after writing, with no Seek to the start. Its last argument
    // permits the compact form; the same data is refused below when it is false.
    ASSERT_TRUE(r.ReadXml(false, sealed, true));
    EXPECT_EQ(r.GetCloudPassword(), "cloud-secret");
    tMemoryStream again;
    ASSERT_TRUE(r.WriteXml(kSectionsAll, false, false, again, false));
    EXPECT_EQ(Text(again), kGolden);   // unknown preference and all states survive

    // The compact form is never read where only text is allowed.
    tUserInfo t;
    EXPECT_FALSE(t.ReadXml(false, sealed, false));
}

// Calls the encoder and decoder directly, without a user. The undamaged round trip comes first, so
// the refusals that follow can be put down to the change in the input and not to a failing
// encoder.
TEST(UserProfile, DamagedOrForeignCompactFormIsRefused)
{
    std::vector<std::uint8_t> sealed;
    ASSERT_TRUE(UserProfile::EncodeCompact("<user/>", DataAxs::kDefaultUserFileKey, sealed));
    std::string text;
    ASSERT_TRUE(UserProfile::DecodeCompact(sealed, DataAxs::kDefaultUserFileKey, text));
    EXPECT_EQ(text, "<user/>");
    EXPECT_FALSE(UserProfile::DecodeCompact(sealed, "00000000000000000000000000000000", text));
    std::vector<std::uint8_t> cut(sealed.begin(), sealed.end() - 5);
    EXPECT_FALSE(UserProfile::DecodeCompact(cut, DataAxs::kDefaultUserFileKey, text));
    std::vector<std::uint8_t> flipped = sealed;
    // Changes a single bit of the last byte, so the check has to cover the data up to its very
    // end.
    flipped.back() ^= 0x40;
    EXPECT_FALSE(UserProfile::DecodeCompact(flipped, DataAxs::kDefaultUserFileKey, text));
    EXPECT_FALSE(UserProfile::DecodeCompact({'C', 'X'}, DataAxs::kDefaultUserFileKey, text));
}

TEST(UserProfile, ClearPasswordOfOlderProfileIsHashedOnRead)
{
    Passwords::ScopedIterations fast(20);
    tUserInfo u;
    tMemoryStream s = FromText("<user><username>eva</username><password>Pw1</password></user>");
    ASSERT_TRUE(u.ReadXml(false, s, true));
    EXPECT_EQ(u.username, "EVA");
    EXPECT_TRUE(Passwords::IsHash(u.password));
    EXPECT_TRUE(u.CheckPassword("Pw1"));
    // Hashing this value a second time would make the hash text itself the password, and Pw1 would
    // stop working after the next load.
    const std::string hash = u.password;
    tMemoryStream out;
    ASSERT_TRUE(u.WriteXml(kSectionsAll, false, false, out, false));
    EXPECT_EQ(Text(out).find("Pw1"), std::string::npos);
    tUserInfo r;
    ASSERT_TRUE(r.ReadXml(false, out, true));
    EXPECT_EQ(r.password, hash);   // a stored hash is kept as it is
}

TEST(UserProfile, LocalReadingRules)
{
    tUserInfo u;
    // Differs from the default of 74, so the check below can tell a kept value from one reset to
    // the default.
    u.customRangeHigh = 70;
    tMemoryStream s = FromText(
        "<user><userID>x</userID><userData>"
        "<pref name=\"voiceRange\">INVALID</pref>"
        "<pref name=\"customRangeLow\">-3</pref>"
        "<pref name=\"customRangeHigh\">high</pref>"
        "<pref name=\"courseStateOwnChoice\">ex1=1/1</pref>"
        "<pref name=\"exerciseSetupType\">ceNothing</pref>"
        "<pref name=\"selectedCourseIndex\">9</pref>"
        "</userData><userOptions><option name=\"uoEnableCloudSync\">256</option>"
        "<option name=\"uoCloudAccountApproved\">3</option></userOptions></user>");
    ASSERT_TRUE(u.ReadXml(false, s, true));
    EXPECT_EQ(u.userID, -1);
    EXPECT_EQ(u.voiceRange, 13);
    // A readable number is taken without a range check, even a negative one, while the text "high"
    // leaves the former 70 in place.
    EXPECT_EQ(u.customRangeLow, -3);
    EXPECT_EQ(u.customRangeHigh, 70);
    EXPECT_EQ(u.CurrentMode.OwnChoice, nullptr);   // state text without its course
    EXPECT_EQ(u.CurrentMode.SetupType, ceCustomized);
    // Index 9 lies beyond the two states this user has, so state 0 becomes the current one.
    EXPECT_EQ(u.CurrentMode.Current, u.CurrentMode.GetState(0));
    EXPECT_FALSE(u.HasOption(uoEnableCloudSync));   // low 8 bits of 256 are 0
    EXPECT_TRUE(u.HasOption(uoCloudAccountApproved));
    tMemoryStream bad = FromText("<user><firstname>A</first");
    EXPECT_FALSE(u.ReadXml(false, bad, true));
}

TEST(UserProfile, CloudReplyRules)
{
    struct Case {
        int localAccess, replyAccess, wantLocal, wantCloud;
    };
    // A reply may lower the local access but not raise it: local 4 with reply 3 ends at 3, local 1
    // with reply 3 stays 1. The cloud access takes the reply's value in both cases.
    const Case cases[] = {{4, 3, 3, 3}, {1, 3, 1, 3}};
    for (const Case& c : cases) {
        tUserInfo u;
        u.access = static_cast<std::uint8_t>(c.localAccess);
        // The user element is looked up below the root, whose name may differ: users here, r in
        // the inactive reply.
        tMemoryStream s = FromText("<users><user><username>Eva</username><state timestamp=\"77\">active</state>"
                                   "<access>" + std::to_string(c.replyAccess) + "</access></user></users>");
        ASSERT_TRUE(u.ReadXml(true, s, false));
        EXPECT_EQ(u.access, c.wantLocal);
        EXPECT_EQ(u.cloudaccess, c.wantCloud);
        EXPECT_EQ(u.cloudUsername, "eva");
        EXPECT_EQ(u.cloudProfileLastModified, 77);
    }
    tUserInfo v;
    tMemoryStream inactive = FromText("<r><user><username>x</username><state>inactive</state>"
                                      "<firstname>Changed</firstname></user></r>");
    // An inactive state is still a valid reply, so the read succeeds, yet neither the first name
    // nor the cloud user name is taken over.
    ASSERT_TRUE(v.ReadXml(true, inactive, false));
    EXPECT_EQ(v.firstname, "");
    EXPECT_EQ(v.cloudUsername, "");
}

TEST(UserProfile, CloudCoursePathsMustBeBareNames)
{
    struct Case {
        const char* name;
        bool taken;
    };
    // Either kind of slash or a leading dot gets the name refused, since such a name could point
    // outside the cache folder.
    const Case cases[] = {{"course.tut", true}, {"../../etc/passwd", false}, {"sub/c.tut", false},
                          {"..\\c.tut", false}, {".c.tut", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tUserInfo u;
        const std::string n = c.name;
        tMemoryStream s = FromText(
            "<r><user><username>u</username><teacherData><pref name=\"courseTeacherQueue\">" + n +
            "</pref></teacherData><userData><pref name=\"courseTeacherChosen\">" + n +
            "</pref><pref name=\"courseOwnChoice\">" + n + "</pref></userData><classData><class id=\"4\"><path>" +
            n + "</path></class></classData></user></r>");
        ASSERT_TRUE(u.ReadXml(true, s, false));
        const std::string want = c.taken ? "$$CLOUDCACHE$$/" + n : "";
        EXPECT_EQ(u.CurrentMode.TeacherQueuePath, want);
        // Kind 2 is the teacher's choice and kind 3 the own choice; without such a state the path
        // comes back empty.
        EXPECT_EQ(u.CurrentMode.GetCourseFileOf(2, -1), want);
        EXPECT_EQ(u.CurrentMode.GetCourseFileOf(3, -1), want);
        // Two built-in states plus teacher's choice, own choice and class 4 make 5. A refused name
        // creates no state, which leaves 2, and does not fail the read.
        EXPECT_EQ(u.CurrentMode.Count(), c.taken ? 5 : 2);
    }
}

TEST(UserProfile, CloudFormSendsFileNamesOnly)
{
    tUserInfo u;
    FillFixture(u);
    tMemoryStream s;
    ASSERT_TRUE(u.WriteXml(kSectionTimestamp | kSectionUserData | kSectionTeacherData, true, false, s, true));
    const std::string text = Text(s);
    // rfind with start 0 tests for a prefix: the timestamp must come first, with no XML header or
    // root element before it.
    EXPECT_EQ(text.rfind("<timestamp allowoverride=\"true\">99</timestamp>", 0), 0u);
    EXPECT_NE(text.find("<pref name=\"courseOwnChoice\"></pref>"), std::string::npos);   // outside the cloud cache
    EXPECT_NE(text.find(">queued.tut<"), std::string::npos);
    EXPECT_EQ(text.find("$$"), std::string::npos);
    EXPECT_EQ(text.find("userID"), std::string::npos);
}

TEST(UserProfile, AssignFromUserCopiesPasswords)
{
    Passwords::ScopedIterations fast(20);
    tUserInfo a;
    FillFixture(a);
    a.SetPassword("pw");
    a.SetCloudPassword("cpw");
    tUserInfo b;
    b.AssignFromUser(a);
    EXPECT_TRUE(b.CheckPassword("pw"));
    EXPECT_EQ(b.GetCloudPassword(), "cpw");
    EXPECT_EQ(b.CurrentMode.GetCourseFileOf(3, -1), "$$COMMON$$/own.tut");
    EXPECT_EQ(b.ExtraPrefValues, a.ExtraPrefValues);
}

}  // namespace

#include <zip.h>

namespace {

TEST(UserProfile, LoadFromExportArchive)
{
    ScratchDataFolder folder;
    tUserInfo source;
    FillFixture(source);
    tMemoryStream sealed;
    ASSERT_TRUE(source.WriteXml(kSectionsAll, false, true, sealed, false));
    const std::string archive = folder.root + "export.zip";
    int error = 0;
    zip_t* zip = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(zip, nullptr);
    // The final 0 tells libzip not to free the buffer. libzip does not copy it either, so sealed
    // must stay alive and unchanged until zip_close, which reads it and writes the archive.
    zip_source_t* data = zip_source_buffer(zip, sealed.Memory(), static_cast<zip_uint64_t>(sealed.Size()), 0);
    ASSERT_GE(zip_file_add(zip, "User042.da6", data, ZIP_FL_OVERWRITE), 0);
    ASSERT_EQ(zip_close(zip), 0);

    bool parsed = false;
    const auto user = tUserInfo::LoadFromExportArchive(archive, "User042.da6", &parsed);
    ASSERT_NE(user, nullptr);
    EXPECT_TRUE(parsed);
    EXPECT_EQ(user->userID, 42);
    EXPECT_EQ(user->ExtraPrefValues, source.ExtraPrefValues);
    EXPECT_EQ(tUserInfo::LoadFromExportArchive(archive, "User043.da6"), nullptr);
    EXPECT_EQ(tUserInfo::LoadFromExportArchive(folder.root + "none.zip", "User042.da6"), nullptr);
}

TEST(UserProfile, ADamagedProfileInAnArchiveIsReportedNotLost)
{
    ScratchDataFolder folder;
    const std::string archive = folder.root + "export.zip";
    const std::string damaged = "<user><username>eva</username><firstname>Eva";   // cut short
    int error = 0;
    zip_t* zip = zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(zip, nullptr);
    zip_source_t* data = zip_source_buffer(zip, damaged.data(), damaged.size(), 0);
    ASSERT_GE(zip_file_add(zip, "User042.da6", data, ZIP_FL_OVERWRITE), 0);
    ASSERT_EQ(zip_close(zip), 0);

    // Starts as true so that the false below must have been written by the call; it is set again
    // before the missing entry for the same reason.
    bool parsed = true;
    const auto user = tUserInfo::LoadFromExportArchive(archive, "User042.da6", &parsed);
    ASSERT_NE(user, nullptr);   // extracted: not a missing entry
    EXPECT_FALSE(parsed);
    // Damaged content still yields a user, with the id of a new one, so a caller can tell it from
    // a missing entry, which gives null.
    EXPECT_EQ(user->userID, -1);
    parsed = true;
    EXPECT_EQ(tUserInfo::LoadFromExportArchive(archive, "User043.da6", &parsed), nullptr);
    EXPECT_FALSE(parsed);
}

}  // namespace
