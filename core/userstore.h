#pragma once

// The user store: the program-wide list of users in memory with the
// logged-in user, and the store of the current layout: the index
// "Userindx.da6" of 512-byte entries, its mirror in "Results/" and one
// profile file per user in "Users/". Main thread only; files are opened per
// operation (shared for reading, exclusive for writing) and closed at its end.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/coursestates.h"
#include "core/resultfilters.h"
#include "core/users.h"

class tStream;
class tMemoryStream;
class tBasicUserFilterList;
class tClassInfo;
class tFileStream;

inline constexpr int kIndexEntrySize = 512;
inline constexpr int kIndexPayloadSize = 504;

// What the store needs of the settings, results and common-options files.
class IUserStoreServices {
public:
    virtual ~IUserStoreServices() = default;
    // A new user id from the common options' counter; 0 means failure.
    virtual std::int32_t NextUserId() = 0;
    // Frees the user's record of the program-settings file.
    virtual bool DeleteUserSettings(std::int32_t userId) = 0;
    // Removes the user's results file when it exists.
    virtual bool DeleteResultFile(std::int32_t userId) = 0;
    // True when the user has results recorded since its last cloud sync.
    virtual bool HasResultsSinceSync(tUserInfo& user) = 0;   // may load its details
};

class tUserMemoryList : public ICloudModeProvider {
public:
    tUserMemoryList() = default;
    ~tUserMemoryList() override;
    tUserMemoryList(const tUserMemoryList&) = delete;
    tUserMemoryList& operator=(const tUserMemoryList&) = delete;

    bool IsCloudSyncActive() const override;
    int Count() const { return static_cast<int>(m_users.size()); }
    tUserInfo* GetUser(int index) const;
    tUserInfo* AddUser(std::unique_ptr<tUserInfo> user);
    int IndexOf(const tUserInfo* user) const;
    // Frees the user when the list holds it; the current and start users
    // are forgotten when they are that user.
    void RemoveUser(const tUserInfo* user);
    // Takes the user out of the list without freeing it (nullptr when not listed).
    std::unique_ptr<tUserInfo> TakeUser(const tUserInfo* user);
    void ClearUsers();   // frees all but a current user that is not listed
    tUserInfo* CurrentUser() const { return m_current; }
    tUserInfo* StartUser() const { return m_start; }
    void SetCurrentUser(tUserInfo* user);
    // The user the results window, the overview and the export dialog work on
    // (nullptr: none); forgotten when that user leaves the list.
    tUserInfo* SelectedUser() const { return m_selected; }
    void SetSelectedUser(tUserInfo* user) { m_selected = IndexOf(user) >= 0 ? user : nullptr; }

    // ---- searches, login and cloud profiles (userlogin.cpp) ----
    tUserInfo* FindUserByName(const std::string& name, bool anyAccount) const;
    tUserInfo* FindUserByAccountAndName(const std::string& account, const std::string& name, bool localOnly) const;
    bool Login(const std::string& account, const std::string& name, bool checkPassword, const std::string& password);
    tUserInfo* LookupUser(const std::string& name, bool anyAccount, std::unique_ptr<tUserInfo>* created = nullptr);
    bool CheckCloudUserFree(std::int32_t userId, const std::string& account, const std::string& name);
    void DeleteOtherProfilesOfCloudUser();
    bool RemoveClassFromUsers(std::int32_t localClassId, std::int32_t cloudClassId);

    // ---- filtered lists (userlists.cpp) ----
    // accessFilter: 1 students (levels 1 and 5), 2 teachers, 3 administrators,
    // 4 all; sorted case-blind by "last, first" name.
    void GetFilteredUsers(tBasicUserFilterList& target, int accessFilter, bool withoutClassOnly, bool notInClass,
                          const tClassInfo* classInfo) const;
    void GetAllUsers(tBasicUserFilterList& target) const;
    void GetUsersWithQueuedCourse(tBasicUserFilterList& target, const std::string& coursePath) const;

    // ---- result summaries (resultsummary.cpp) ----
    // The one filter list gets the kernel's filter over all areas, every
    // attempt counted by itself.
    void ResetResultFilter();
    // full: statistics too (filter reset first); else only the class names
    // and assigned courses. nullptr: nothing.
    void LoadUserResults(tUserInfo* user, bool full);
    // Every listed user (all: also those already loaded), with the progress
    // window once the run takes longer than kSummaryProgressDelayMs.
    void LoadAllUsersResults(bool all, bool full);
    void ReadUserResults(tUserInfo& user, tResultFilterList& filterList, bool full);
    tResultFilterList* SummaryFilterList() const { return m_summaryFilter.get(); }
    static constexpr int kSummaryProgressDelayMs = 1000;

    // ---- the store (tUserFileList) ----
    virtual tUserInfo* FindUser(const std::string& account, const std::string& name, tUserInfo* target,
                                std::unique_ptr<tUserInfo>* created) = 0;
    virtual bool ReloadUser(tUserInfo& user) = 0;
    virtual bool DeleteUser(tUserInfo& user) = 0;
    virtual bool SaveUser(tUserInfo& user) = 0;
    virtual bool WriteUserFile(tUserInfo& user, const std::string& path) = 0;

    // Cloud mode while no user is current (set by the cloud login).
    bool CloudFlag = false;
    IUserStoreServices* Services = nullptr;   // not owned

protected:
    std::vector<std::unique_ptr<tUserInfo>> m_users;
    tUserInfo* m_current = nullptr;
    tUserInfo* m_start = nullptr;
    tUserInfo* m_selected = nullptr;
    std::unique_ptr<tUserInfo> m_unlistedCurrent;   // a current user the list does not hold
    std::unique_ptr<tResultFilterList> m_summaryFilter;   // made by the first ResetResultFilter
};

// The abstract store: the list with its files.
class tUserFileList : public tUserMemoryList {};

class tUserFileListV61 : public tUserFileList {
public:
    // folder: the "Data/" folder, ending in '/'.
    explicit tUserFileListV61(const std::string& folder);

    const std::string& IndexPath() const { return m_indexPath; }
    const std::string& MirrorPath() const { return m_mirrorPath; }
    std::string GetUserFileName(std::int32_t userId) const;

    // Looks the user up in the index, then the mirror (repairing the index).
    // Fills target, else a new user handed out through created.
    tUserInfo* FindUser(const std::string& account, const std::string& name, tUserInfo* target,
                        std::unique_ptr<tUserInfo>* created) override;
    bool ReloadUser(tUserInfo& user) override;
    bool DeleteUser(tUserInfo& user) override;
    bool SaveUser(tUserInfo& user) override;
    bool WriteUserFile(tUserInfo& user, const std::string& path) override;

    void LoadAllUsers();
    // A fresh index from the whole list, each profile, then the mirror copy.
    bool WriteAllUsers();
    bool WriteIndexEntry(tUserInfo& user, bool inMirror, bool remove);

    // Entry level: the next valid entry of the file into reader (payload read
    // into user); false at the end. damaged is raised for a bad check value.
    static bool ReadIndexRecord(tStream& file, tMemoryStream& entry, tUserInfo& user, bool& damaged);
    // Builds and writes one 512-byte entry; a payload above 504 bytes is
    // refused with a message.
    static bool PackIndexRecord(tStream& file, tMemoryStream& payload, bool remove);

    // Cloud user list (userlists.cpp).
    static bool ReadCloudUserListInfo(tStream& stream, int& userCount, std::string& cursor);
    int ApplyCloudUserList(tStream& stream);

    // One-time conversion of the older store (userconvert.cpp): true when
    // the old file was converted and put aside.
    bool ImportV6Users();

private:
    bool SearchIndex(const std::string& path, const std::string& account, const std::string& name,
                     tMemoryStream& entry) const;
    std::string SaveHeading(const tUserInfo& user) const;

    std::string m_folder;
    std::string m_usersFolder;
    std::string m_indexPath;
    std::string m_mirrorPath;
};

// The program-wide store; nullptr until start-up installs one.
tUserFileList* UserFileList();
void SetUserFileList(tUserFileList* list);   // also the cloud-mode provider; caller owns
