// The rights check of a profile and the online password kept per system
// account, both out of reach of the other accounts that share the data folder.
#include "core/accountstore.h"
#include "core/adminrights.h"
#include "core/usercase.h"
#include "core/users.h"

namespace {

constexpr std::uint8_t kStudentLevel = 1;

std::uint8_t Lowered(std::uint8_t level)
{
    return tUserInfo::IsRaisedLevel(level) ? kStudentLevel : level;
}

}  // namespace

std::string tUserInfo::RightsData(std::uint8_t level, std::uint8_t cloudLevel) const
{
    // Everything that makes the profile someone: copying a confirmed check
    // value onto another profile, or a new password onto this one, breaks it.
    std::string data = "cantorix-rights-1\n";
    for (const std::string& field : {std::to_string(userID), UserCase::Lower(username), std::to_string(level),
                                     std::to_string(cloudLevel), password, UserCase::Lower(cloudAccount),
                                     UserCase::Lower(cloudUsername)})
        data += std::to_string(field.size()) + ":" + field + "\n";
    return data;
}

void tUserInfo::NoteReadRights()
{
    m_readAccess = access;
    m_readCloudAccess = cloudaccess;
    m_readRightsData = RightsData(access, cloudaccess);
    m_rightsConfirmed = (!IsRaisedLevel(access) && !IsRaisedLevel(cloudaccess)) ||
                        AccountStore::VerifyRightsTags(rightsCheck, m_readRightsData);
    m_rightsLowered = false;
}

tUserInfo::tRightsAtLogin tUserInfo::ConfirmRightsAtLogin()
{
    if (m_rightsLowered)
        return tRightsAtLogin::Lowered;
    if (!AccountStore::Active() || (!IsRaisedLevel(access) && !IsRaisedLevel(cloudaccess)))
        return tRightsAtLogin::Kept;
    if (AccountStore::VerifyRightsTags(rightsCheck, RightsData(access, cloudaccess))) {
        m_rightsConfirmed = true;
        return tRightsAtLogin::Kept;
    }
    // An administrator of the computer vouches for them: from now on this
    // account confirms the rights it writes.
    if (AdminRights::AskAdminRight() == AdminRights::tAdminAnswer::Granted && AccountStore::CreateRightsKey()) {
        m_rightsConfirmed = true;
        return tRightsAtLogin::ConfirmedNow;
    }
    m_claimedAccess = access;
    m_claimedCloudAccess = cloudaccess;
    access = Lowered(access);
    cloudaccess = Lowered(cloudaccess);
    m_loweredAccess = access;
    m_loweredCloudAccess = cloudaccess;
    m_rightsLowered = true;
    m_rightsConfirmed = false;
    return tRightsAtLogin::Lowered;
}

void tUserInfo::RightsToWrite(std::uint8_t& level, std::uint8_t& cloudLevel, std::string& check) const
{
    // A lowered session writes back what the profile claimed, unchanged:
    // the rights may be real, confirmed on another account.
    if (m_rightsLowered && access == m_loweredAccess && cloudaccess == m_loweredCloudAccess) {
        level = m_claimedAccess;
        cloudLevel = m_claimedCloudAccess;
        check = rightsCheck;
        return;
    }
    level = access;
    cloudLevel = cloudaccess;
    if (!IsRaisedLevel(level) && !IsRaisedLevel(cloudLevel)) {
        check.clear();
        return;
    }
    // Only rights this account confirmed, or that this program set, are
    // confirmed anew; unconfirmed ones stay as they were read.
    const bool changedHere = level != m_readAccess || cloudLevel != m_readCloudAccess;
    const std::string data = RightsData(level, cloudLevel);
    const std::string own = (m_rightsConfirmed || changedHere) ? AccountStore::RightsTag(data) : std::string();
    if (own.empty()) {
        check = rightsCheck;
        return;
    }
    check = own;
    // Other accounts' values still hold while the values they cover are the same.
    if (data == m_readRightsData) {
        const std::string others = AccountStore::OtherTags(rightsCheck);
        if (!others.empty())
            check += " " + others;
    }
}

bool tUserInfo::MoveCloudPasswordToAccount()
{
    if (!m_cloudPasswordInProfile || !AccountStore::Active())
        return false;
    if (!AccountStore::StoreCloudPassword(AccountStore::ProfileName(userID), GetCloudPassword()))
        return false;
    m_cloudPasswordInProfile = false;
    return true;
}

void tUserInfo::LoadCloudPasswordFromAccount()
{
    if (m_cloudPasswordInProfile || !AccountStore::Active())
        return;
    bool found = false;
    const std::string kept = AccountStore::CloudPassword(AccountStore::ProfileName(userID), found);
    SetCloudPassword(found ? kept : std::string());
}

void tUserInfo::KeepCloudPasswordInAccount()
{
    if (m_cloudPasswordInProfile || !AccountStore::Active() || userID < 0)
        return;
    const std::string name = AccountStore::ProfileName(userID);
    bool found = false;
    const std::string kept = AccountStore::CloudPassword(name, found);
    const std::string current = GetCloudPassword();
    if (kept != current)
        (void)AccountStore::StoreCloudPassword(name, current);
}
