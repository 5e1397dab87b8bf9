#pragma once

// The user store of the version-6.0 layout: "Users.da6" of 1,652-byte
// records with a mirror "Results/Users.re6". The program reads it once to
// convert it into the current store (tUserFileListV61::ImportV6Users).

#include <cstdint>
#include <string>

#include "core/userrecord60.h"
#include "core/userstore.h"

class tUserFileListV6 : public tUserFileList {
public:
    // folder: the "Data/" folder, ending in '/'.
    explicit tUserFileListV6(const std::string& folder);

    const std::string& RecordPath() const { return m_recordPath; }
    // Every valid record becomes a user; damaged ones are reported and skipped.
    void ReadAllUsers();

    tUserInfo* FindUser(const std::string& account, const std::string& name, tUserInfo* target,
                        std::unique_ptr<tUserInfo>* created) override;
    bool ReloadUser(tUserInfo& user) override;
    bool DeleteUser(tUserInfo& user) override;
    // The old layout is never written from a user.
    bool SaveUser(tUserInfo&) override { return false; }
    bool WriteUserFile(tUserInfo&, const std::string&) override { return false; }

    bool SearchRecord(const std::string& path, std::uint16_t id, tV6UserRecord& record, const std::string& name,
                      const std::string& account) const;
    bool WriteUserRecord(const tV6UserRecord& record, bool inMirror) const;
    bool MarkRecordDeleted(const std::string& path, std::uint16_t id) const;

private:
    bool ReadUserRecord(std::uint16_t id, const std::string& name, const std::string& account, tV6UserRecord& record);

    std::string m_recordPath;
    std::string m_mirrorPath;
};
