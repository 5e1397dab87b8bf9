#pragma once

// The system account's own folder of a program-level test: inside the
// test's folder, never the machine's, with a rights key unless told
// otherwise, as the account of an administrator has one. The folder
// before is back when the object goes.

#include <cstdlib>
#include <string>
#include <vector>

#include "core/accountstore.h"
#include "platform/shellcmd.h"

// Answers pkcheck with one exit status and counts the questions.
class tPolkit final : public ShellCmd::ICommandRunner {
public:
    explicit tPolkit(int status) : m_status(status) {}
    ShellCmd::RunResult Run(const std::vector<std::string>& argv) override
    {
        if (!argv.empty() && argv.front() == "pkcheck")
            ++asked;
        ShellCmd::RunResult result;
        result.started = true;
        result.exitStatus = m_status;
        return result;
    }
    void Start(const std::vector<std::string>& argv, ShellCmd::Finished finished) override
    {
        const ShellCmd::RunResult result = Run(argv);
        if (finished)
            finished(result);
    }
    int asked = 0;

private:
    int m_status;
};

class tTestAccount {
public:
    explicit tTestAccount(const std::string& testFolder, bool confirmsRights = true)
    {
        const char* before = std::getenv("XDG_CONFIG_HOME");
        m_hadBefore = before != nullptr;
        if (m_hadBefore)
            m_before = before;
        setenv("XDG_CONFIG_HOME", (testFolder + "account-config").c_str(), 1);
        const std::string previous = AccountStore::Folder();
        AccountStore::SetFolder(AccountStore::DefaultFolder());
        if (confirmsRights)
            (void)AccountStore::CreateRightsKey();
        AccountStore::SetFolder(previous);
    }
    ~tTestAccount()
    {
        if (m_hadBefore)
            setenv("XDG_CONFIG_HOME", m_before.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }
    tTestAccount(const tTestAccount&) = delete;
    tTestAccount& operator=(const tTestAccount&) = delete;

private:
    bool m_hadBefore = false;
    std::string m_before;
};
