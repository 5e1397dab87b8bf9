/*
 * Checks the fixed-size class records, the file that holds them and the list loaded from it.
 * Saving and marking as deleted work on the file, while lookups and names use the list, so the
 * tests load again before they look at the result. A class has a local and a cloud ID, and the
 * fake cloud mode decides which of the two a lookup compares.
 */
#include "core/classes.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "core/streams.h"
#include "core/tests/fake_dialog_host.h"
#include "core/tests/user_fixtures.h"

namespace {

tClassInfo MakeClass(const std::string& name, std::int32_t localId, std::int32_t cloudId, const std::string& path = "")
{
    tClassInfo c;
    c.SetName(name);
    c.SetIds(localId, cloudId);
    EXPECT_TRUE(c.SetCoursePath(path));
    return c;
}

class ClassesTest : public ::testing::Test {
protected:
    ClassesTest() : classes(folder.data), dialogs(host), services(&mode, nullptr) {}
    // Throws when the class file does not exist, so a record has to be saved first.
    std::int64_t FileSize() const { return std::filesystem::file_size(classes.FileName()); }

    // The order of the members matters: classes takes the path from folder, dialogs takes host and
    // services takes the address of mode, so each must be built before its user and outlive it.
    ScratchDataFolder folder;
    tClassList classes;
    FakeDialogHost host;
    DialogHelpers::ScopedDialogHost dialogs;
    FakeCloudMode mode;
    ScopedCourseServices services;
};

TEST(ClassInfo, RecordFieldsAndNameCut)
{
    EXPECT_EQ(sizeof(tClassInfo::Record), static_cast<std::size_t>(kClassRecordSize));
    tClassInfo c;
    c.SetName(std::string(45, 'N'));
    // The name field has 40 bytes and the last one stays zero, so 39 of the 45 letters fit.
    EXPECT_EQ(c.GetName(), std::string(39, 'N'));
    EXPECT_EQ(c.Record[39], 0);
    // 38 ASCII bytes and a two-byte character that would end at byte 40.
    c.SetName(std::string(38, 'a') + "\xc3\xa9");
    // 38 + 2 bytes would need the place of the closing zero. The whole character is dropped,
    // because half of it would leave invalid UTF-8.
    EXPECT_EQ(c.GetName(), std::string(38, 'a'));
    c.SetIds(-1, 0x01020304);
    // IDs are stored with the low byte first: 0x01020304 starts with 0x04 and ends with 0x01, and
    // -1 is 0xFF in its first byte.
    EXPECT_EQ(c.Record[kClassLocalIdOffset], 0xFF);
    EXPECT_EQ(c.Record[kClassCloudIdOffset], 0x04);
    EXPECT_EQ(c.Record[kClassCloudIdOffset + 3], 0x01);
}

TEST_F(ClassesTest, TooLongCoursePathIsRefusedNotCut)
{
    tClassInfo c = MakeClass("A", 1, 0, "$$COMMON$$/short.tut");
    // 127 bytes is the longest path accepted. One more shows a box and leaves the earlier path in
    // place, since a shortened path would name another file.
    EXPECT_FALSE(c.SetCoursePath(std::string(128, 'p')));
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(c.GetCoursePath(), "$$COMMON$$/short.tut");
    EXPECT_TRUE(c.SetCoursePath(std::string(127, 'p')));
    EXPECT_EQ(c.GetCoursePath().size(), 127u);
}

TEST_F(ClassesTest, SaveLoadDuplicatesAndSorting)
{
    ASSERT_TRUE(classes.SaveClassRecord(MakeClass("beta", 2, 0)));
    ASSERT_TRUE(classes.SaveClassRecord(MakeClass("Alpha", 3, 0)));
    ASSERT_TRUE(classes.SaveClassRecord(MakeClass("alpha", 1, 0)));
    ASSERT_TRUE(classes.SaveClassRecord(MakeClass("Cloud", 0, 5, "$$CLOUDCACHE$$/c.tut")));
    ASSERT_TRUE(classes.SaveClassRecord(MakeClass("beta2", 2, 0)));   // same ids: rewritten in place
    // Five saves make four records, because "beta2" has the IDs (2, 0) of "beta" and takes its
    // place.
    EXPECT_EQ(FileSize(), 4 * kClassRecordSize);
    ASSERT_TRUE(classes.LoadFromFile());
    ASSERT_EQ(classes.Count(), 4);
    // Names are sorted without regard to case, so "alpha" and "Alpha" tie and the local IDs 1 and
    // 3 decide.
    EXPECT_EQ(classes.Name(0), "alpha");   // same name: by id
    EXPECT_EQ(classes.Name(1), "Alpha");
    EXPECT_EQ(classes.Name(2), "beta2");
    std::vector<std::pair<std::string, tClassInfo*>> names;
    classes.FillClassNames(names);
    // "Cloud" is left out: it has no local ID and cloud mode is off.
    EXPECT_EQ(names.size(), 3u);
    EXPECT_EQ(classes.JoinClassNames({3, 2}), "Alpha, beta2");
}

TEST_F(ClassesTest, AppendAfterPartialRecordStaysAligned)
{
    ASSERT_TRUE(classes.SaveClassRecord(MakeClass("A", 1, 0)));
    // Leaves 100 bytes of an unfinished second record. The next save has to start at the record
    // boundary and write over them; appended at the end of the file, "B" would be misaligned and
    // could not be read back.
    std::filesystem::resize_file(classes.FileName(), kClassRecordSize + 100);
    ASSERT_TRUE(classes.SaveClassRecord(MakeClass("B", 2, 0)));
    EXPECT_EQ(FileSize(), 2 * kClassRecordSize);
    ASSERT_TRUE(classes.LoadFromFile());
    EXPECT_EQ(classes.Count(), 2);
}

TEST_F(ClassesTest, CloudModeDecidesWhichIdsMatch)
{
    // Both classes carry the number 5, one as local and one as cloud ID, so the name returned
    // shows which field was compared.
    ASSERT_TRUE(classes.SaveClassRecord(MakeClass("Local", 5, 0, "l.tut")));
    ASSERT_TRUE(classes.SaveClassRecord(MakeClass("Cloud", 0, 5, "$$CLOUDCACHE$$/c.tut")));
    ASSERT_TRUE(classes.LoadFromFile());
    EXPECT_EQ(classes.GetClassNameById(5), "Local");
    mode.active = true;
    EXPECT_EQ(classes.GetClassNameById(5), "Cloud");
    EXPECT_EQ(classes.GetClassIDsForCourse("$$CLOUDCACHE$$/c.tut"), tClassIDArrayD{5});
    std::vector<std::string> files;
    classes.ListCloudCourseFiles(files, {5, 9});
    // The file is listed without its folder prefix, and ID 9, which no class has, adds nothing.
    EXPECT_EQ(files, std::vector<std::string>{"c.tut"});
}

// Class administration gives a class made here no cloud ID (-1): it is found
// by its ID as one stored with 0 is, and never in cloud mode.
TEST_F(ClassesTest, AClassMadeHereIsFoundByItsId)
{
    ASSERT_TRUE(classes.SaveClassRecord(MakeClass("Choir", 3, -1, "$$COMMON$$/Own.tut")));
    ASSERT_TRUE(classes.SaveClassRecord(MakeClass("Older", 4, 0)));
    ASSERT_TRUE(classes.LoadFromFile());
    ASSERT_NE(classes.FindByID(3), nullptr);
    EXPECT_EQ(classes.GetClassNameById(3), "Choir");
    EXPECT_EQ(classes.GetCoursePathById(3), "$$COMMON$$/Own.tut");
    EXPECT_EQ(classes.GetClassNameById(4), "Older");
    // 0 and -1 both occur here as cloud IDs, so finding a class by them would mean that the wrong
    // field was compared.
    EXPECT_EQ(classes.FindByID(0), nullptr);
    EXPECT_EQ(classes.FindByID(-1), nullptr);
    mode.active = true;
    EXPECT_EQ(classes.FindByID(3), nullptr);
}

TEST_F(ClassesTest, DeleteMarksRecordAndDropsItFromUsers)
{
    tUserFileListV61 store(folder.data);
    // Makes this store the current user list, through which deleting a class reaches the users.
    ScopedUserFileList scoped(store);
    FakeStoreServices ids;
    store.Services = &ids;
    Passwords::ScopedIterations fast(20);
    tUserInfo* u = store.AddUser(tUserInfo::CreateWithDetails(true));
    u->SetUserName("anna");
    u->LocalClasses.Add(4);
    ASSERT_TRUE(u->Save());
    ASSERT_TRUE(classes.SaveClassRecord(MakeClass("Gone", 4, 0)));
    ASSERT_TRUE(classes.SaveClassRecord(MakeClass("Kept", 6, 0)));
    ASSERT_TRUE(classes.LoadFromFile());
    ASSERT_TRUE(classes.DeleteClass(classes.FindByID(4)));
    EXPECT_EQ(classes.Count(), 1);
    EXPECT_FALSE(u->LocalClasses.Contains(4));
    // A deleted record is only marked and keeps its space in the file; loading then skips it.
    EXPECT_EQ(FileSize(), 2 * kClassRecordSize);
    ASSERT_TRUE(classes.LoadFromFile());
    EXPECT_EQ(classes.Count(), 1);
    EXPECT_FALSE(classes.MarkClassDeleted(4, 0));   // already gone
}

}  // namespace
