#include "core/regaccess.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "core/tests/fake_dialog_host.h"

namespace {

namespace fs = std::filesystem;

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/cx_regXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_root = pattern;
        m_root += '/';
    }
    void TearDown() override { fs::remove_all(m_root); }

    static std::string Slurp(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static int Mode(const std::string& path)
    {
        struct stat st{};
        return stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
    }

    std::string m_root;
    FakeDialogHost m_host;
    DialogHelpers::ScopedDialogHost m_scope{m_host};
};

const std::string kMidiKey = std::string(kMainKeyPath) + "\\MIDI";

}  // namespace

TEST_F(SettingsStoreTest, WritesTheGoldenFileAndReadsItBack)
{
    struct Value { std::string section, name, value; };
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
    EXPECT_EQ(Slurp(folder + "reg.ini"), golden);
    EXPECT_EQ(Mode(folder + "reg.ini"), 0666);
    EXPECT_EQ(Mode(folder), 0777);

    tOSregAccess again(folder);
    ASSERT_NE(again.IniFile(), nullptr);
    for (const Value& v : values) {
        EXPECT_TRUE(again.IniFile()->ValueExists(v.section, v.name)) << v.name;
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
    EXPECT_EQ(Slurp(m_root + "reg.ini"), "[\\Software\\A B]\nName=two\n");
}

TEST_F(SettingsStoreTest, ReadsValuesItDidNotWriteAsDefaults)
{
    tIniFile ini(m_root + "reg.ini");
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
    const tIniFile again(m_root + "reg.ini");
    EXPECT_FALSE(again.ValueExists("S", "ExportPath"));
    EXPECT_EQ(again.ReadString("S", "Device", ""), "name ExportPath=/etc");
}

TEST_F(SettingsStoreTest, AFailedWriteKeepsTheOldFile)
{
    tIniFile ini(m_root + "sub/reg.ini");   // the folder does not exist
    EXPECT_FALSE(ini.WriteString("S", "a", "b"));
    EXPECT_FALSE(ini.LastError().empty());
    EXPECT_FALSE(fs::exists(m_root + "sub"));
}

TEST_F(SettingsStoreTest, ExportPathFallsBackToTheDesktop)
{
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome ? oldHome : "";
    const char* oldDesktop = std::getenv("XDG_DESKTOP_DIR");
    const std::string savedDesktop = oldDesktop ? oldDesktop : "";
    setenv("HOME", "/home/tester", 1);
    unsetenv("XDG_DESKTOP_DIR");
    tOSregAccess store(m_root + ".cantorix/");
    std::string path;
    store.GetExportPath(path);
    EXPECT_EQ(path, "/home/tester/Desktop/");

    const std::string exportDir = m_root + "export/";
    fs::create_directory(exportDir);
    store.SetExportPath(exportDir);
    store.GetExportPath(path);
    EXPECT_EQ(path, exportDir);

    fs::remove(exportDir);
    store.GetExportPath(path);
    EXPECT_EQ(path, "/home/tester/Desktop/");
    EXPECT_TRUE(m_host.boxes.empty());
    setenv("HOME", savedHome.c_str(), 1);
    if (oldDesktop)
        setenv("XDG_DESKTOP_DIR", savedDesktop.c_str(), 1);
}

TEST_F(SettingsStoreTest, AFolderThatCannotBeMadeIsReportedOnce)
{
    std::ofstream(m_root + "file") << "x";
    tOSregAccess store(m_root + "file/.cantorix/");
    EXPECT_EQ(store.IniFile(), nullptr);
    ASSERT_EQ(m_host.boxes.size(), 1u);
    EXPECT_EQ(m_host.boxes[0].message, "Error creating registry data");
    std::string path;
    store.GetExportPath(path);
    ASSERT_EQ(m_host.boxes.size(), 2u);
    EXPECT_EQ(m_host.boxes[1].message, "Error reading from registry");
}
