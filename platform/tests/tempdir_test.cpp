/*
 * Checks that the process's private temporary folder is a directory open to its owner alone, and
 * that a forked child's exit leaves it in place.
 */
#include "platform/tempdir.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include <gtest/gtest.h>

TEST(PrivateTempDir, IsAPrivateFolderMadeOnce)
{
    const std::string& folder = Paths::PrivateTempDir();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    struct stat info{};
    ASSERT_EQ(stat(folder.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);   // other users can neither list nor plant files
    // Equal addresses prove one shared string, not an equal copy.
    EXPECT_EQ(&Paths::PrivateTempDir(), &folder);
}

TEST(PrivateTempDir, ForkedChildLeavesTheParentsFolder)
{
    const std::string folder = Paths::PrivateTempDir();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        std::exit(0);   // runs the exit-time clean-up of the child
    int status = 0;
    // The child's clean-up must be over before the folder is probed.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    struct stat info{};
    EXPECT_EQ(stat(folder.c_str(), &info), 0);
}
