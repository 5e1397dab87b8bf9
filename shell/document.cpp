/*
 * Sorts a file by its extension and enters it as the current user's work: the setup path for one
 * kind, the course file for the other. The setup type is set last, once the file it refers to is
 * in place.
 */
#include "shell/document.h"

#include <filesystem>
#include <system_error>

#include "core/coursestates.h"
#include "core/users.h"
#include "core/userstore.h"

namespace Documents {

tDocumentKind KindOf(const std::string& fileName)
{
    // Just the part from the last dot counts: "a.b.tut" gives ".tut", while a file named merely
    // ".tal" has no extension and is None.
    const std::string ext = std::filesystem::path(fileName).extension().string();
    if (ext == ".tal")
        return tDocumentKind::ExerciseSetup;
    if (ext == ".tut")
        return tDocumentKind::Course;
    return tDocumentKind::None;
}

void OpenDocumentFile(const std::string& fileName)
{
    std::error_code ec;
    // The error_code overload turns a failed file query into false instead of an exception.
    if (fileName.empty() || !std::filesystem::is_regular_file(fileName, ec))
        return;
    tUserFileList* store = UserFileList();
    tUserInfo* user = store ? store->CurrentUser() : nullptr;
    if (user == nullptr)
        return;
    switch (KindOf(fileName)) {
    case tDocumentKind::ExerciseSetup:
        user->CurrentMode.SetupPath = fileName;
        user->CurrentMode.SetupType = ceFile;
        break;
    case tDocumentKind::Course:
        user->CurrentMode.SelectCourseFile(fileName, false);
        user->CurrentMode.SetupType = ceCourse;
        break;
    case tDocumentKind::None:
        break;
    }
}

}  // namespace Documents
