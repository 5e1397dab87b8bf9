#pragma once

// A test's own folder below the process's private temporary folder, named
// after the running test, made empty when the object is made and removed
// with its contents when it goes; and the small file probes that tests of
// stored files share.

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "platform/tempdir.h"

class TempFolder {
public:
    explicit TempFolder(std::string_view prefix)
    {
        std::string name(prefix);
        if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info())
            name += std::string("_") + info->test_suite_name() + "_" + info->name();
        for (char& c : name)
            if (c == '/')
                c = '_';   // parameterised tests have "/" in their names
        m_path = Paths::PrivateTempDir() + name + "/";
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
        std::filesystem::create_directories(m_path);
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder, ending in '/'.
    const std::string& Path() const { return m_path; }
    std::string Path(std::string_view name) const { return m_path + std::string(name); }

private:
    std::string m_path;
};

// The whole file; empty when it cannot be read.
inline std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Creates or empties the file and writes the bytes.
inline void WriteText(const std::string& path, std::string_view bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The size of a file, -1 when it is missing.
inline std::int64_t FileSize(const std::string& path)
{
    struct stat st{};
    return stat(path.c_str(), &st) == 0 ? static_cast<std::int64_t>(st.st_size) : -1;
}

// The permission bits of a file or folder, -1 when it is missing.
inline int FileMode(const std::string& path)
{
    struct stat st{};
    return stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}
