// What the running program finds of sound and of the desktop: its default
// SoundFont output and the services over it, and a help page nothing could
// show, said in a box while the window goes on answering.

#include <QAction>
#include <QApplication>
#include <QTimer>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/midiout.h"
#include "audio/soundfont.h"
#include "core/languages.h"
#include "exercises/kernel.h"
#include "music/midiservices.h"
#include "platform/format.h"
#include "platform/langtexts.h"
#include "platform/shellcmd.h"
#include "shell/ui/tests/program_run.h"

namespace {

using namespace ProgramRun;

// The home screen is up and the start-up's windows are done with.
bool HomeScreenReady(tCantorixMain*& main)
{
    main = FindMainWindow();
    return main != nullptr && QApplication::activeModalWidget() == nullptr && !WindowLoopReturning() &&
           TalKernel != nullptr && TalKernel->CurrentExerciseNumber() == 0;
}

struct tSoundSeen {
    std::string defaultName;
    std::string defaultPath;
    bool defaultOpen = false;
    bool pitchOutputSelected = false;   // the profiles' program changes reach an output
    bool soundCache = false;            // the clap sample has somewhere to go
    std::uint16_t profileChannels = 0;  // silenced note by note when asked to
};

// The program started on the tests' SoundFont alone lists it as the built-in
// GM output, and the services the instruments and the profiles use are in place.
TEST(ProgramSound, TheDefaultOutputIsTheFoundFontAndTheMusicServicesReachIt)
{
    ASSERT_TRUE(HasTestSoundOutput());
    tProgramRun run{"program_sound"};
    tSoundSeen seen;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        tCantorixMain* main = nullptr;
        if (!HomeScreenReady(main))
            return;
        if (tMIDIOutList* outputs = MIDIOutList(); outputs != nullptr && outputs->Count() > 0) {
            const tMIDIOut* first = outputs->Device(0);
            seen.defaultName = first->Name();
            seen.defaultOpen = first->IsOpen();
            if (const auto* font = dynamic_cast<const TSF2MIDIOut*>(first))
                seen.defaultPath = font->Path();
        }
        seen.pitchOutputSelected = MidiServices::SelectedPitchOutput() != nullptr;
        seen.soundCache = MidiServices::SoundCache() != nullptr;
        seen.profileChannels = Midi::ProfileChannels();
        main->close();
    });
    driver.start(50);
    EXPECT_EQ(RunCantorixProgram({}), 0);
    EXPECT_EQ(seen.defaultName, "FluidR3 GM Cantorix");
    EXPECT_EQ(seen.defaultPath, TestSoundFont());
    EXPECT_TRUE(seen.defaultOpen);
    EXPECT_TRUE(seen.pitchOutputSelected);
    EXPECT_TRUE(seen.soundCache);
    EXPECT_NE(seen.profileChannels, 0);
    EXPECT_EQ(MidiServices::SoundCache(), nullptr) << "removed at shutdown";
    for (const auto& box : run.host.boxes)
        EXPECT_NE(box.message, LangText(Midi::kTxtNoMidiOutput));
}

// Help with a browser that fails (xdg-open's 3), with none on the machine,
// and with one that is still coming up while the user goes on.
TEST(ProgramSound, AHelpPageNothingShowsIsNamedAndALongOpenerLeavesTheWindowAnswering)
{
    tProgramRun run{"program_help"};
    ShellCmd::RecordingRunner opener;
    const ShellCmd::ScopedRunner scopedOpener(opener);
    struct Case {
        ShellCmd::RunResult result;
        bool held;
        bool box;
    };
    const std::vector<Case> cases = {{{true, 3}, false, true}, {{false, -1}, false, true}, {{true, 0}, true, false}};
    std::size_t index = 0;
    bool waiting = false;
    std::vector<std::size_t> boxesAfter;
    bool answeredMeanwhile = false;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        tCantorixMain* main = nullptr;
        if (!HomeScreenReady(main) || OSCommon::HelpFolder.empty())
            return;
        if (waiting) {
            // The opener still runs: the window took this tick; it now ends.
            answeredMeanwhile = main->isVisible() && opener.held.size() == 1;
            opener.AnswerHeld();
            boxesAfter.push_back(run.host.boxes.size());
            waiting = false;
            ++index;
            return;
        }
        if (index == cases.size()) {
            main->close();
            return;
        }
        QAction* help = main->Entry("Menub_HelpContents");
        if (help == nullptr)
            return;
        run.host.boxes.clear();
        opener.result = cases[index].result;
        opener.holdStarted = cases[index].held;
        help->trigger();
        if (cases[index].held) {
            waiting = true;
            return;
        }
        boxesAfter.push_back(run.host.boxes.size());
        ++index;
    });
    driver.start(50);
    EXPECT_EQ(RunCantorixProgram({}), 0);
    ASSERT_EQ(boxesAfter.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(boxesAfter[i], cases[i].box ? 1u : 0u) << i;
    EXPECT_TRUE(answeredMeanwhile);
    ASSERT_EQ(opener.commands.size(), cases.size());
    EXPECT_EQ(opener.commands[0][0], "xdg-open");
    const std::string page = opener.commands[0][1];
    EXPECT_EQ(page.rfind(OSCommon::HelpFolder, 0), 0u) << page;
    EXPECT_EQ(run.watcher.unexpected, std::vector<std::string>{});
}

}  // namespace
