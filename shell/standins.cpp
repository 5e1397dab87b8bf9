/*
 * Tells the user in an information box that a window is not available and answers as if it had
 * been cancelled. The table ties each window to a text id and an English name; Message puts the
 * name into the sentence that Show displays. A flag per window, kept until ResetRun, silences
 * repeats that the program itself causes.
 */
#include "shell/standins.h"

#include <array>
#include <cstddef>

#include "core/dialoghelpers.h"
#include "platform/format.h"
#include "platform/langtexts.h"

namespace StandIns {

namespace {

// Row uses the enum value as the index, so the rows must follow the enum's order. The assertion
// below checks their number only, not the order.
constexpr tStandInRow kRows[] = {
    {tStandIn::LoginDialog, 9001, "The login dialog"},
    {tStandIn::ConfigWizard, 9002, "The configuration wizard"},
    {tStandIn::GuitarTuner, 9003, "The guitar tuner"},
    {tStandIn::UpdatePage, 9004, "The update page"},
    {tStandIn::ExerciseSetup, 9005, "The exercise setup"},
    {tStandIn::SystemSettings, 9006, "The system settings"},
    {tStandIn::StudentOverview, 9007, "The student overview"},
    {tStandIn::Results, 9008, "The results window"},
    {tStandIn::ExportImport, 9009, "Export and import"},
    {tStandIn::LessonIntroduction, 9010, "The lesson introduction"},
    {tStandIn::UserEditor, 9011, "The user editor"},
    {tStandIn::ProgramSettings, 9012, "The program settings"},
    {tStandIn::MidiDevices, 9013, "The MIDI device settings"},
    {tStandIn::MicrophoneWizard, 9014, "The microphone wizard"},
    {tStandIn::SongDatabase, 9015, "The song database"},
    {tStandIn::CourseEditor, 9016, "The course editor"},
    {tStandIn::CourseChooser, 9017, "The course and setup chooser"},
};
static_assert(std::size(kRows) == static_cast<std::size_t>(tStandIn::Count));

constexpr const char* kNotAvailableEnglish = "%s is not available in this version yet.";

std::array<bool, static_cast<std::size_t>(tStandIn::Count)> g_shown{};

const std::string TextOr(int id, const char* english)
{
    // An empty table text counts as untranslated. The result is a copy, since the fallback is a
    // temporary.
    const std::string& text = LangText(id);
    return text.empty() ? std::string(english) : text;
}

}  // namespace

const tStandInRow& Row(tStandIn id)
{
    // Not range-checked: Count is no valid argument.
    return kRows[static_cast<std::size_t>(id)];
}

std::string Name(tStandIn id)
{
    const tStandInRow& row = Row(id);
    return TextOr(row.nameTextId, row.english);
}

std::string Message(tStandIn id)
{
    // A translated sentence must keep the %s, where the name goes in.
    return SafeFormat(TextOr(kTxtNotAvailable, kNotAvailableEnglish), {Name(id)});
}

bool Show(tStandIn id, bool byProgram)
{
    bool& shown = g_shown[static_cast<std::size_t>(id)];
    if (byProgram && shown)
        return false;
    // Set for user requests too: once the user has seen the box, a later call by the program stays
    // silent.
    shown = true;
    DialogHelpers::ShowInfoMessage(Message(id), "");
    return false;
}

void ResetRun()
{
    g_shown.fill(false);
}

}  // namespace StandIns
