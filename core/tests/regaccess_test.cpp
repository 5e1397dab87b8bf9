/*
 * Tests the settings store, which keeps registry-like keys as sections of a text file named
 * reg.ini. tIniFile parses, looks up and rewrites the file, while tOSregAccess makes the folder,
 * owns the file object and adds the export path with its fallbacks. Each test works in its own
 * temporary folder, and a fake dialog host collects the message boxes so that errors can be
 * counted.
 */
#include "core/regaccess.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/atomicfile.h"
#include "platform/clock.h"
#include "platform/tests/scoped_env.h"
#include "platform/tests/temp_folder.h"
#include "core/tests/fake_dialog_host.h"

namespace {

namespace fs = std::filesystem;

// Member order matters: the root is taken from the folder, and the scope refers to the host, so
// each must be built after the one it needs and destroyed before it.
class SettingsStoreTest : public ::testing::Test {
protected:
    TempFolder m_folder{"regaccess"};
    const std::string m_root = m_folder.Path();
    FakeDialogHost m_host;
    DialogHelpers::ScopedDialogHost m_scope{m_host};
};

const std::string kMidiKey = std::string(kMainKeyPath) + "\\MIDI";

}  // namespace

TEST_F(SettingsStoreTest, WritesTheGoldenFileAndReadsItBack)
{
    struct Value { std::string section, name, value; };
    // The values carry what a careless parser would lose: double and trailing spaces, a minus
    // sign, an equals sign after the first, a backslash and an empty text. ExportPath is written
    // after two MIDI values, yet must land in the first section.
    const Value values[] = {
        {std::string(kMainKeyPath), "LastRunbuild", "656"},
        {kMidiKey, "InputDevice", "USB MIDI Interface  (port 1) "},
        {kMidiKey, "SyncrodelayPitch", "-25"},
        {std::string(kMainKeyPath), "ExportPath", "/home/a b/Export\\old=1/"},
        {kMidiKey, "AudioOutputDevice", ""},
    };
    const std::string folder = m_root + ".cantorix/";
    {
        tOSregAccess store(folder);
        ASSERT_NE(store.IniFile(), nullptr);
        for (const Value& v : values)
            ASSERT_TRUE(store.IniFile()->WriteString(v.section, v.name, v.value));
    }
    const std::string golden =
        "[\\SOFTWARE\\Cantorix Labs\\Cantorix Studio\\6.0]\n"
        "LastRunbuild=656\n"
        "ExportPath=/home/a b/Export\\old=1/\n"
        "\n"
        "[\\SOFTWARE\\Cantorix Labs\\Cantorix Studio\\6.0\\MIDI]\n"
        "InputDevice=USB MIDI Interface  (port 1) \n"
        "SyncrodelayPitch=-25\n"
        "AudioOutputDevice=\n";
    EXPECT_EQ(ReadText(folder + "reg.ini"), golden);
    // Plain creation under a umask of 022 would give 0644 and 0755, so these modes require the
    // full bits to be set regardless of it.
    EXPECT_EQ(FileMode(folder + "reg.ini"), 0666);
    EXPECT_EQ(FileMode(folder), 0777);

    // A second store has to load from disk, so nothing here can come from the first one's memory.
    tOSregAccess again(folder);
    ASSERT_NE(again.IniFile(), nullptr);
    for (const Value& v : values) {
        EXPECT_TRUE(again.IniFile()->ValueExists(v.section, v.name)) << v.name;
        // The passed default tells a stored empty value from an absent one: AudioOutputDevice must
        // return an empty text, not "default".
        EXPECT_EQ(again.IniFile()->ReadString(v.section, v.name, "default"), v.value) << v.name;
    }
    EXPECT_EQ(again.IniFile()->ReadInteger(kMidiKey, "SyncrodelayPitch", 0), -25);
    EXPECT_TRUE(m_host.boxes.empty());
}

TEST_F(SettingsStoreTest, FindsKeysWithoutRegardToCaseAndOverwritesInPlace)
{
    tIniFile ini(m_root + "reg.ini");
    ASSERT_TRUE(ini.WriteString("\\Software\\A B", "Name", "one"));
    ASSERT_TRUE(ini.WriteString("\\SOFTWARE\\a b", "NAME", "two"));
    EXPECT_EQ(ini.ReadString("\\software\\A B", "name", ""), "two");
    // The first spelling of section and key stays in the file; the second write replaces just the
    // value and adds no line.
    EXPECT_EQ(ReadText(m_root + "reg.ini"), "[\\Software\\A B]\nName=two\n");
}

TEST_F(SettingsStoreTest, ReadsValuesItDidNotWriteAsDefaults)
{
    tIniFile ini(m_root + "reg.ini");
    // Spaces around a number are accepted, but trailing letters or a value beyond 32 bits give the
    // caller's default. A line without an equals sign is no value at all.
    ini.ParseText("; comment\r\n[S]\r\nnumber= 12 \r\nbad=12x\r\nhuge=99999999999\r\norphan\r\n");
    EXPECT_EQ(ini.ReadInteger("S", "number", -1), 12);
    EXPECT_EQ(ini.ReadInteger("S", "bad", -1), -1);
    EXPECT_EQ(ini.ReadInteger("S", "huge", -1), -1);
    EXPECT_EQ(ini.ReadInteger("S", "missing", 7), 7);
    EXPECT_FALSE(ini.ValueExists("S", "orphan"));
    EXPECT_EQ(ini.ReadString("T", "number", "d"), "d");
}

TEST_F(SettingsStoreTest, ALineBreakCannotPlantAnotherValue)
{
    tIniFile ini(m_root + "reg.ini");
    ASSERT_TRUE(ini.WriteString("S", "Device", "name\nExportPath=/etc"));
    // Read again from disk, because the planted line would take effect at the next load. The break
    // has become a space, so the text stays one value.
    const tIniFile again(m_root + "reg.ini");
    EXPECT_FALSE(again.ValueExists("S", "ExportPath"));
    EXPECT_EQ(again.ReadString("S", "Device", ""), "name ExportPath=/etc");
}

TEST_F(SettingsStoreTest, AFailedWriteKeepsTheOldFile)
{
    tIniFile ini(m_root + "sub/reg.ini");   // the folder does not exist
    // tIniFile does not make missing folders; it reports the failure through the return value and
    // LastError.
    EXPECT_FALSE(ini.WriteString("S", "a", "b"));
    EXPECT_FALSE(ini.LastError().empty());
    EXPECT_FALSE(fs::exists(m_root + "sub"));
}

TEST_F(SettingsStoreTest, AWriterHoldingTheStoreKeepsOthersOut)
{
    tIniFile ini(m_root + "reg.ini");
    ASSERT_TRUE(ini.WriteString("S", "a", "old"));
    // Waits between lock attempts go to this recorder, so a non-empty list shows that the writer
    // tried again before giving up.
    RecordingSleeper sleeper;
    const ScopedSleeper sleeperScope(sleeper);
    const Files::OpenResult held = Files::LockForReplace(m_root + "reg.ini");
    ASSERT_GE(held.fd, 0);
    EXPECT_FALSE(ini.WriteString("S", "a", "new"));
    EXPECT_EQ(ini.LastError().rfind("Cannot lock " + m_root + "reg.ini: ", 0), 0u) << ini.LastError();
    EXPECT_EQ(ReadText(m_root + "reg.ini"), "[S]\na=old\n");
    EXPECT_FALSE(sleeper.sleeps.empty());
    // Closing the descriptor releases the lock, and the same object can then write without being
    // rebuilt.
    close(held.fd);
    EXPECT_TRUE(ini.WriteString("S", "a", "new"));
    EXPECT_EQ(ReadText(m_root + "reg.ini"), "[S]\na=new\n");
}

TEST_F(SettingsStoreTest, ExportPathFallsBackToTheDesktop)
{
    const std::string home = m_root + "home";
    fs::create_directories(home + "/Desktop");
    // HOME points into the temporary folder, so the fallback does not depend on the account that
    // runs the test.
    const ScopedEnv env({{"HOME", home.c_str()}, {"XDG_DESKTOP_DIR", nullptr}});
    tOSregAccess store(m_root + ".cantorix/");
    std::string path;
    store.GetExportPath(path);
    EXPECT_EQ(path, home + "/Desktop/");

    const std::string exportDir = m_root + "export/";
    fs::create_directory(exportDir);
    store.SetExportPath(exportDir);
    store.GetExportPath(path);
    EXPECT_EQ(path, exportDir);

    // A remembered folder is used only while it exists. The order is remembered folder, desktop,
    // then home.
    fs::remove(exportDir);
    store.GetExportPath(path);
    EXPECT_EQ(path, home + "/Desktop/");

    // A fresh account without a desktop folder starts in its home folder.
    fs::remove(home + "/Desktop");
    store.GetExportPath(path);
    EXPECT_EQ(path, home + "/");
    EXPECT_TRUE(m_host.boxes.empty());
}

TEST_F(SettingsStoreTest, AFolderThatCannotBeMadeIsReportedOnce)
{
    // A regular file stands where a parent folder is needed, so creation fails whatever the user's
    // rights.
    std::ofstream(m_root + "file") << "x";
    tOSregAccess store(m_root + "file/.cantorix/");
    EXPECT_EQ(store.IniFile(), nullptr);
    ASSERT_EQ(m_host.boxes.size(), 1u);
    EXPECT_EQ(m_host.boxes[0].message, "Error creating registry data");
    std::string path;
    // Without a file object, reading the path reports its own error instead of using a null
    // pointer.
    store.GetExportPath(path);
    ASSERT_EQ(m_host.boxes.size(), 2u);
    EXPECT_EQ(m_host.boxes[1].message, "Error reading from registry");
}
