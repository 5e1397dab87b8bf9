/*
 * Finds the built-in course for a language and reads course titles for the user store. The search
 * goes from the exact language to its base language and then to looser matches, and the first
 * candidate found in the Common folder or copied into it ends the search. In both cases the result
 * is a macro path, not an expanded one. tCourseLookup passes its language to that search and takes
 * titles from the cache or straight from the course header.
 */
#include "courses/standardcourse.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "core/datafolder.h"
#include "core/dialoghelpers.h"
#include "core/osfiles.h"
#include "courses/titlecache.h"
#include "courses/tutorheader.h"
#include "platform/files.h"

namespace {

// The first (by name) file of folder whose name starts with prefix and ends
// in ".tut"; empty when none. A missing folder holds none; other errors raise.
std::string FirstCourseIn(const std::string& folder, const std::string& prefix)
{
    // The error_code form keeps a missing folder from throwing; other errors are thrown below and
    // end in the catch of TutorAxs::FindStandardCourse.
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    if (error == std::errc::no_such_file_or_directory)
        return {};
    if (error)
        throw std::filesystem::filesystem_error("directory search", folder, error);
    std::vector<std::string> names;
    for (const auto& entry : it) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(prefix) && name.ends_with(".tut") && entry.is_regular_file(error))
            names.push_back(name);
    }
    // Directory order is unspecified, so the smallest name is taken to get the same course each
    // time.
    return names.empty() ? std::string() : *std::min_element(names.begin(), names.end());
}

}  // namespace

bool TutorAxs::FindStandardCourse(std::string& path, std::uint8_t kind, const std::string& language)
{
    const std::string prefix = kind == kJazzCourse ? "Jzztut_" : "Stdtut_";
    // "de_DE" gives the base "de"; a language without an underscore leaves it empty, and the base
    // step is skipped.
    const std::size_t underscore = language.find('_');
    const std::string base = underscore == std::string::npos ? std::string() : language.substr(0, underscore);
    const std::string& commonDir = DataAxs::Folders().CommonDir;
    const std::string& languageDir = DataAxs::Folders().LanguageDir;
    const auto inCommon = [&](const std::string& name) {
        if (!Files::IsRegularFile(commonDir + name))
            return false;
        path = std::string(DataAxs::kCommonMacro) + name;
        return true;
    };
    // 1 found, 0 not there, -1 the copy was refused.
    const auto fromLanguage = [&](const std::string& name) {
        // The empty name is what FirstCourseIn returns for no match; without the check the folder
        // path itself would be tested.
        if (name.empty() || !Files::IsRegularFile(languageDir + name))
            return 0;
        if (!OSCommon::CopyFileFork(languageDir + name, DataAxs::ExpandPathMacros(std::string(DataAxs::kCommonMacro) + name), true))
            return -1;
        path = std::string(DataAxs::kCommonMacro) + name;
        return 1;
    };
    try {
        const std::string own = prefix + language + ".tut";
        if (inCommon(own))
            return true;
        // Both 1 and -1 count as true here, so a refused copy ends the search with false instead
        // of trying the next candidate.
        if (const int copied = fromLanguage(own))
            return copied > 0;
        if (!base.empty()) {
            if (inCommon(prefix + base + ".tut"))
                return true;
            if (const int copied = fromLanguage(prefix + base + ".tut"))
                return copied > 0;
        }
        if (const std::string any = FirstCourseIn(commonDir, prefix); !any.empty())
            return inCommon(any);
        if (const int copied = fromLanguage(prefix + "English_US.tut"))
            return copied > 0;
        if (const int copied = fromLanguage(FirstCourseIn(languageDir, prefix)))
            return copied > 0;
        return false;
    } catch (const std::exception& e) {
        DialogHelpers::ShowInfoMessage("Error finding a valid tutor", e.what());
        return false;
    }
}

std::string tCourseLookup::FindStandardCourse(bool jazz)
{
    std::string path;
    // Without a language getter the search runs with an empty language and can still reach the
    // looser matches.
    if (!TutorAxs::FindStandardCourse(path, jazz ? TutorAxs::kJazzCourse : 0, m_language ? m_language() : ""))
        return {};
    return path;
}

std::string tCourseLookup::GetCourseTitle(const std::string& path)
{
    if (m_titles)
        return m_titles->GetTitle(path);
    const std::unique_ptr<tTutorHeaderV6> header = TutorAxs::ReadCourseHeader(path);
    return header ? header->GetTitle() : std::string();
}

bool tCourseLookup::ReadCourseHeader(const std::string& path, std::string& title)
{
    // title keeps its old value when the header cannot be read.
    const std::unique_ptr<tTutorHeaderV6> header = TutorAxs::ReadCourseHeader(path);
    if (!header)
        return false;
    title = header->GetTitle();
    return true;
}
