// The main road through the kernel: interval identification is chosen, a
// question plays, its player events come back through the message queue,
// the right interval is chosen and the program closes with Yes.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "audio/midiplayer.h"
#include "core/dialoghelpers.h"
#include "core/results.h"
#include "exercises/identification.h"
#include "exercises/routing.h"
#include "exercises/tests/kernel_fixture.h"
#include "instruments/editmanager.h"
#include "music/answeroptions.h"
#include "music/editvoice.h"
#include "platform/langtexts.h"
#include "platform/messages.h"

namespace {

class MainRoad : public kfix::KernelFixture {
protected:
    // Results of exercise 2 with one question in the user's results files.
    int SavedIntervalResults() const
    {
        int found = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            if (!entry.is_regular_file() || name.rfind("Res", 0) != 0 || entry.path().extension() != ".da6")
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
            tResultMemoryList list;
            ParseResultEntries(bytes, -10, false, list);
            for (int i = 0; i < list.Count(); ++i)
                if (list.GetResult(i)->Header.ExerciseType == 2 && list.GetResult(i)->Header.Asked == 1)
                    ++found;
        }
        return found;
    }
};

TEST_F(MainRoad, ARightIntervalIsInTheUsersResultsFileAfterClosingWithYes)
{
    MakeKernel(&kfix::MakeStub, 2);   // interval identification is the program's own
    ResultFileList().UserId = user->userID;
    SetLangText(98, "Save results?");
    Messages::MessageQueue queue;
    Messages::ScopedMessagePoster poster(queue);
    FakeReceiver window;
    harness.player.SetNotifyWindow(&window);

    kernel->SelectExercise(2, true, true);
    auto* exercise = dynamic_cast<tExIntervalID*>(kernel->CurrentExercise());
    ASSERT_NE(exercise, nullptr);
    tCXEditVoiceManager manager;
    exercise->SetAnswerManager(&manager);
    exercise->NewQuestion();
    ASSERT_TRUE(exercise->QuestionPosed());

    // The question's player events reach the exercise through the queue.
    const int before = exercise->PlayerEventCount;
    int delivered = 0;
    for (int round = 0; round < 50 && (delivered == 0 || queue.Pending() > 0); ++round)
        for (const Messages::PostedMessage& m : queue.TakeAll())
            if (m.message == WM_PLAYEREVENT) {
                KernelRouting::DispatchPlayerEvent(*kernel, m.lParam, m.wParam);
                ++delivered;
            }
    EXPECT_GT(delivered, 0);
    EXPECT_EQ(exercise->PlayerEventCount - before, delivered);

    // The right option.
    tCXMultiChoiceOptionsList* options = exercise->EditList()->AnswerOptions();
    ASSERT_NE(options, nullptr);
    tCXMultiChoiceOption* right = nullptr;
    for (int i = 0; i < options->Count(); ++i)
        if (options->Item(i)->ItemIndex == exercise->CurrentItem)
            right = options->Item(i);
    ASSERT_NE(right, nullptr);
    exercise->EditVoice()->Clear();
    right->ToVoice(*exercise->EditVoice());
    exercise->OnAnswerManagerEvent(manager, mcAnswerChanged);
    EXPECT_EQ(exercise->LastScore, 100);
    EXPECT_EQ(exercise->AnsweredCount, 1);
    EXPECT_EQ(right->Mark, qrCorrect);

    harness.host.answers = {DialogHelpers::idYes};
    EXPECT_TRUE(kernel->ConfirmProgramClose());
    ASSERT_FALSE(harness.host.boxes.empty());
    EXPECT_EQ(harness.host.boxes[0].message, "Save results?");
    EXPECT_EQ(SavedIntervalResults(), 1);

    // A reset, as a new course makes it, leaves no answer marked: the answer
    // buttons and the staves' labels start plain.
    const auto labelled = [&] {
        int n = 0;
        tCXVoiceListEdit* list = exercise->EditList();
        for (int i = 0; i < list->System().Count(); ++i)
            n += list->System().Item(i)->Label() != nullptr;
        return n;
    };
    exercise->ShowEditStaff(true);
    EXPECT_GT(labelled(), 0);
    exercise->ResetExercise(true);
    for (int i = 0; i < options->Count(); ++i)
        EXPECT_EQ(options->Item(i)->Mark, qrNotSelected) << options->Item(i)->Name;
    EXPECT_EQ(labelled(), 0);
    exercise->SetAnswerManager(nullptr);
    harness.player.SetNotifyWindow(nullptr);
}

}  // namespace
