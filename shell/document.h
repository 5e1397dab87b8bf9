#pragma once

// Files the desktop hands to the program (command line, drop, "open with").
// Main thread.

#include <string>

namespace Documents {

enum class tDocumentKind { None, ExerciseSetup, Course };

// ".tal" and ".tut", compared with case; anything else (".TAL" too) is None.
tDocumentKind KindOf(const std::string& fileName);
// Routes the file into the logged-in user's mode of work: a setup file
// becomes the user's setup file, a course its course. Empty or missing
// files and other kinds are ignored.
void OpenDocumentFile(const std::string& fileName);

}  // namespace Documents
