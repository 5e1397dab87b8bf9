#pragma once

// Shared fixtures of the user-store tests: a scratch data folder, fakes of
// the services the store and the course states reach through interfaces.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "core/coursestates.h"
#include "core/datafolder.h"
#include "core/passwords.h"
#include "core/userstore.h"
#include "core/tests/fake_dialog_host.h"
#include "platform/clock.h"
#include "platform/tests/temp_folder.h"

// A fresh folder with "Data/", "Data/Users/" and "Data/Results/", made the
// shared data folder for the test.
class ScratchDataFolder {
public:
    ScratchDataFolder()
    {
        std::filesystem::create_directories(data + "Users");
        std::filesystem::create_directories(data + "Results");
        std::filesystem::create_directories(root + "Cloud");
        DataAxs::tFolders f = DataAxs::Folders();
        f.SharedDataDir = root;
        f.CloudCacheDir = root + "Cloud/";
        f.CommonDir = root + "Common/";
        m_folders = std::make_unique<DataAxs::ScopedFolders>(f);
    }

private:
    TempFolder m_temp{"users"};

public:
    const std::string root = m_temp.Path();
    const std::string data = root + "Data/";

private:
    std::unique_ptr<DataAxs::ScopedFolders> m_folders;
};

class FakeStoreServices : public IUserStoreServices {
public:
    std::int32_t nextId = 1;
    std::set<std::int32_t> settingsDeleted, resultsDeleted;
    std::set<std::int32_t> withUnsentResults;
    bool failSettings = false;

    std::int32_t NextUserId() override { return nextId == 0 ? 0 : nextId++; }
    bool DeleteUserSettings(std::int32_t id) override
    {
        if (failSettings)
            return false;
        settingsDeleted.insert(id);
        return true;
    }
    bool DeleteResultFile(std::int32_t id) override
    {
        resultsDeleted.insert(id);
        return true;
    }
    bool HasResultsSinceSync(tUserInfo& user) override { return withUnsentResults.count(user.userID) > 0; }
};

class FakeCourseLookup : public ICourseLookup {
public:
    std::map<std::string, std::string> titles;   // readable course files
    std::string FindStandardCourse(bool jazz) override { return jazz ? "/res/Jzztut_en.tut" : "/res/Stdtut_en.tut"; }
    std::string GetCourseTitle(const std::string& path) override
    {
        const auto it = titles.find(path);
        return it == titles.end() ? std::string() : it->second;
    }
    bool ReadCourseHeader(const std::string& path, std::string& title) override
    {
        const auto it = titles.find(path);
        if (it == titles.end())
            return false;
        title = it->second;
        return true;
    }
};

class FakeCloudMode : public ICloudModeProvider {
public:
    bool active = false;
    bool IsCloudSyncActive() const override { return active; }
};

// Installs a cloud-mode provider and a course lookup for one test.
class ScopedCourseServices {
public:
    ScopedCourseServices(ICloudModeProvider* mode, ICourseLookup* lookup)
        : m_mode(CourseStates::CloudModeProvider()), m_lookup(CourseStates::CourseLookup())
    {
        CourseStates::SetCloudModeProvider(mode);
        CourseStates::SetCourseLookup(lookup);
    }
    ~ScopedCourseServices()
    {
        CourseStates::SetCloudModeProvider(m_mode);
        CourseStates::SetCourseLookup(m_lookup);
    }

private:
    ICloudModeProvider* m_mode;
    ICourseLookup* m_lookup;
};

// Makes a store the program-wide one for one test.
class ScopedUserFileList {
public:
    explicit ScopedUserFileList(tUserFileList& list) : m_previous(UserFileList()) { SetUserFileList(&list); }
    ~ScopedUserFileList() { SetUserFileList(m_previous); }

private:
    tUserFileList* m_previous;
};

// The store of a scratch data folder, made the program-wide one, with fake
// services, dialogs and waits, and cheap password hashing.
class UserStoreFixture : public ::testing::Test {
protected:
    UserStoreFixture() { store.Services = &services; }

    ScratchDataFolder folder;
    FakeStoreServices services;
    Passwords::ScopedIterations fast{20};
    tUserFileListV61 store{folder.data};
    ScopedUserFileList scoped{store};
    FakeDialogHost host;
    DialogHelpers::ScopedDialogHost dialogs{host};
    RecordingSleeper sleeper;
    ScopedSleeper sleeping{sleeper};
};
