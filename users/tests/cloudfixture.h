#pragma once

// Shared set-up of the online-service client tests: the loopback service
// with its CA trusted through the environment, the client pointed at it,
// a message pump that drains the posted-message queue, recorded boxes and
// language texts that name their own numbers.

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/langtexts.h"
#include "platform/messages.h"
#include "platform/shellcmd.h"
#include "core/dialoghelpers.h"
#include "core/tests/fake_dialog_host.h"
#include "core/tests/user_fixtures.h"
#include "courses/tutorheader.h"
#include "users/asynchttp.h"
#include "users/cloudprogress.h"
#include "users/cloudapi.h"
#include "users/tests/fakecloud.h"
#include "users/tests/fakecloudstate.h"
#include "users/webconnector.h"

// Drains the queue until the condition holds; a test may act on each round
// (press a button once the service holds a request, ...). Bounded, so a
// fault fails the test instead of hanging it.
class TestPump final : public IMessagePump {
public:
    std::function<void()> onRound;
    int rounds = 0;

    void RunUntil(const std::function<bool()>& done) override
    {
        for (int i = 0; i < 6000 && !done(); ++i) {
            ++rounds;
            if (onRound)
                onRound();
            if (done())
                break;
            if (Messages::DefaultQueue().Deliver() == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        timedOut = timedOut || !done();
    }
    void Wake() override {}
    bool timedOut = false;
};

// The windowless progress with a hook on every round of its modal wait.
class ProbeProgress final : public tHeadlessProgress {
public:
    explicit ProbeProgress(std::function<void(ProbeProgress&)>& hook) : m_hook(hook) {}

    void SetRequest(tAsyncHTTPSend* request) override
    {
        m_request = request;
        tHeadlessProgress::SetRequest(request);
    }
    // The window's button: aborts the request it was given and closes, else Cancel.
    void ClickButton()
    {
        const int result = CloudProgress::ButtonResult(m_request);
        if (result == CloudProgress::mrNone)
            Close();
        else
            SetModalResult(result);
    }

protected:
    void OnWaiting() override
    {
        if (m_hook)
            m_hook(*this);
    }

private:
    std::function<void(ProbeProgress&)>& m_hook;
    tAsyncHTTPSend* m_request = nullptr;
};

class CloudServiceTest : public ::testing::Test {
protected:
    CloudServiceTest()
    {
        ::setenv("CANTORIX_CA_FILE", certificates.caFile.c_str(), 1);
        ::setenv("CANTORIX_CLOUD_URL", service.Url().c_str(), 1);
        ::unsetenv("https_proxy");
        ::unsetenv("HTTPS_PROXY");
        CloudApi::SelectAlternative(false);
        AsyncHTTP::SetTerminating(false);
        Webconnect::SetPump(&pump);
        for (int id : {93, 5032, 6158, 7001, 7002, 7003, 7006, 7007, 7009, 7010, 7011, 7012, 7015, 7016, 7017,
                       7025, 7029, 7040, 7048, 7051, 7052, 7053, 7055, 7056, 7057, 7058, 7061, 7062, 7070})
            texts.Texts().Set(id, "T" + std::to_string(id));
        for (int id : {9260, 9261, 9262, 9263, 9264, 9265, 9266})
            texts.Texts().Set(id, "T" + std::to_string(id));
        texts.Texts().Set(9267, "T9267 %s");
        texts.Texts().Set(9268, "T9268 %s");
        texts.Texts().Set(7008, "code %s");
        texts.Texts().Set(7041, "%d of %d");
    }
    ~CloudServiceTest() override
    {
        // Completions still on their way reach nobody once the test ends.
        WaitUntil([] { return AsyncHTTP::LiveCount() == 0; });
        Messages::DefaultQueue().Deliver();
        Webconnect::SetPump(nullptr);
        ::unsetenv("CANTORIX_CA_FILE");
        ::unsetenv("CANTORIX_CLOUD_URL");
        CloudApi::SelectAlternative(false);
    }

    // Delivers posted messages until the condition holds (bounded).
    template <typename Condition>
    bool WaitUntil(Condition condition)
    {
        for (int i = 0; i < 6000 && !condition(); ++i) {
            if (Messages::DefaultQueue().Deliver() == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        Messages::DefaultQueue().Deliver();
        return condition();
    }

    FakeCloud::tCertificates certificates;
    FakeCloud::tService service{certificates, FakeCloud::tLeaf::Good};
    LangTexts::ScopedLangTexts texts;
    FakeDialogHost host;
    DialogHelpers::ScopedDialogHost dialogs{host};
    // A reply naming an outdated program opens the update page: never the machine's browser.
    ShellCmd::RecordingRunner runner;
    ShellCmd::ScopedRunner scopedRunner{runner};
    TestPump pump;
};

// A course file with just its header: enough for the header reader and an upload.
inline bool WriteCourseFile(const std::string& path, const std::string& title, std::uint32_t courseId = 7)
{
    tTutorHeaderV6 header;
    header.Title = title;
    header.Author = "Ida";
    header.CourseID = courseId;
    header.CreationTime = 45000.5;
    header.InitAreaGroups(true);
    tMemoryStream stream;
    OSCommon::WriteLongwordValue(stream, OSCommon::ChunkId("CC61"));
    std::int64_t position = 0;
    OSCommon::BeginChunk(stream, position);
    const int size = header.WriteChunk(stream);
    (void)OSCommon::PatchChunkSize(stream, position, static_cast<std::uint32_t>(size));
    return stream.SaveToFile(path);
}

inline std::string OkReply(const std::string& children = {}, const std::string& datetime = "77")
{
    return "<reply status=\"ok\" datetime=\"" + datetime + "\">" + children + "</reply>";
}

inline std::string ErrorReply(const std::string& code)
{
    return "<reply status=\"error\" code=\"" + code + "\" message=\"m\"/>";
}

// The service with its state, and a user store in a scratch data folder whose
// current user is the cloud teacher "teach" of the service's account.
class CloudStoreTest : public CloudServiceTest {
protected:
    CloudStoreTest()
    {
        store.Services = &services;
        service.SetHandler(cloud.Handler());
        teacher = AddCloud("teach", "Tina", 2);
        store.SetCurrentUser(teacher);
    }
    // The service outlives the state its handler writes into.
    ~CloudStoreTest() override { service.DropHandler(); }

    tUserInfo* AddCloud(const std::string& cloudName, const std::string& first, std::uint8_t access = 1,
                        const std::string& account = "school")
    {
        auto made = tUserInfo::CreateWithDetails(true);
        made->firstname = first;
        made->access = access;
        made->SetCloudAccount(account);
        made->SetCloudUsername(cloudName);
        made->SetCloudPassword("pw");
        made->SetOption(uoEnableCloudSync, true);
        tUserInfo* user = store.AddUser(std::move(made));
        EXPECT_TRUE(store.SaveUser(*user));
        return user;
    }

    FakeCloud::tCloudState cloud;
    ScratchDataFolder folder;
    FakeStoreServices services;
    Passwords::ScopedIterations fast{20};
    tUserFileListV61 store{folder.data};
    ScopedUserFileList scoped{store};
    RecordingSleeper sleeper;
    ScopedSleeper sleeping{sleeper};
    tUserInfo* teacher = nullptr;
};
