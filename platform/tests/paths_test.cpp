/*
 * Checks how environment variables decide the folders the program uses. The tests of the roots,
 * the mapping and the resources set the variables through ScopedEnv, ask Paths and compare the
 * strings while the guard is still alive. Folder results end in a slash, because names are
 * appended to them directly, as the last test does.
 */
#include "platform/paths.h"

#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/tests/scoped_env.h"

TEST(Paths, SharedRootFollowsTheEnvironment)
{
    struct Case {
        const char* shared;
        const char* dataHome;
        const char* home;
        std::string root;
    };
    // The first variable outranks the second, and HOME plus .local/share comes last. An empty
    // value counts as unset just like a relative one, so the last two rows fall through to HOME. A
    // slash already present is not doubled.
    const Case cases[] = {
        {"/srv/cx", "/x/data", "/home/u", "/srv/cx/"},
        {"/srv/cx/", nullptr, "/home/u", "/srv/cx/"},
        {nullptr, "/x/data", "/home/u", "/x/data/"},
        {"", "", "/home/u", "/home/u/.local/share/"},
        {"relative", "also/relative", "/home/u/", "/home/u/.local/share/"},   // not absolute: unset
    };
    for (const auto& c : cases) {
        // A null value clears the variable, so a setting of the machine running the test cannot
        // decide a row.
        ScopedEnv env{{"CANTORIX_SHARED_DIR", c.shared}, {"XDG_DATA_HOME", c.dataHome}, {"HOME", c.home}};
        EXPECT_EQ(Paths::SharedRoot(), c.root) << (c.shared ? c.shared : "-");
        EXPECT_EQ(Paths::SharedDataDir(), c.root + "Cantorix/6.0/");
        EXPECT_EQ(Paths::SettingsStoreFile(), c.root + ".cantorix/reg.ini");
    }
}

TEST(Paths, MapPathReplacesTheOriginalFolders)
{
    ScopedEnv env{{"CANTORIX_SHARED_DIR", "/srv/cx"},
                  {"XDG_DATA_HOME", "/home/u/data"},
                  {"XDG_DOCUMENTS_DIR", nullptr},
                  {"HOME", "/home/u"}};
    struct Case {
        std::string in;
        std::string out;
    };
    // A prefix is replaced only at a folder boundary: /Users/Shared/ maps to the shared root,
    // while /Users/SharedStuff and /home/u/LibraryX stay as they are.
    const Case cases[] = {
        {"/Users/Shared/Cantorix/6.0/Data/Setting.da6", "/srv/cx/Cantorix/6.0/Data/Setting.da6"},
        {"/home/u/Library/Cantorix/", "/home/u/data/Cantorix/"},
        {"/home/u/Documents/Cantorix/CustomAutosave.tal", "/home/u/Documents/Cantorix/CustomAutosave.tal"},
        {"/Users/SharedStuff/x", "/Users/SharedStuff/x"},
        {"/home/u/LibraryX/a", "/home/u/LibraryX/a"},
        {"/etc/hosts", "/etc/hosts"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Paths::MapPath(c.in), c.out) << c.in;

    // Adds one variable on top of env, whose other values still hold. It is destroyed first, which
    // puts back the cleared state before env restores the outer one.
    ScopedEnv documents{{"XDG_DOCUMENTS_DIR", "/home/u/Docs"}};
    EXPECT_EQ(Paths::MapPath("/home/u/Documents/Cantorix/"), "/home/u/Docs/Cantorix/");
}

TEST(Paths, ResourcesComeFromTheEnvironmentFirst)
{
    {
        ScopedEnv env{{"CANTORIX_RESOURCES", "/opt/cx/res"}};
        EXPECT_EQ(Paths::ResourcesDir(), "/opt/cx/res/");
    }
    ScopedEnv env{{"CANTORIX_RESOURCES", nullptr}};
    const std::string dir = Paths::ResourcesDir();
    // Stops here on failure, since back() on an empty string is undefined.
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
}

TEST(Paths, ExeDirHoldsTheRunningProgram)
{
    const std::string dir = Paths::ExeDir();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
    // Ties the test to the program's file name: a renamed test binary fails here.
    EXPECT_EQ(access((dir + "platform_tests").c_str(), X_OK), 0) << dir;
}
