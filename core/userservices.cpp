/*
 * Answers the user store's requests by passing them on: ids come from the counter in the common
 * settings, deletions go to the settings and results modules, and the results check loads the
 * user's results file.
 */
#include "core/userservices.h"

#include <sys/stat.h>

#include "core/commonoptions.h"
#include "core/programsettings.h"
#include "core/results.h"

std::int32_t tDataUserStoreServices::NextUserId()
{
    const tUserFileListV61* store = m_store;
    // The callback returns true for a taken id: one held by a listed user, or one whose profile
    // file still exists, so a new user never inherits a leftover profile.
    const std::uint32_t id = DataAxs::NextCommonId(CommonSettingsRec, kCommonIdUser, [store](std::uint32_t candidate) {
        if (!store)
            return false;
        for (int i = 0; i < store->Count(); ++i)
            if (store->GetUser(i)->userID == static_cast<std::int32_t>(candidate))
                return true;
        struct stat st {};
        return stat(store->GetUserFileName(static_cast<std::int32_t>(candidate)).c_str(), &st) == 0;
    });
    return static_cast<std::int32_t>(id);
}

bool tDataUserStoreServices::DeleteUserSettings(std::int32_t userId)
{
    return DataAxs::DeleteUserSettings(static_cast<std::uint32_t>(userId));
}

bool tDataUserStoreServices::DeleteResultFile(std::int32_t userId)
{
    return tResultFileList::DeleteResultFile(userId);
}

bool tDataUserStoreServices::HasResultsSinceSync(tUserInfo& user)
{
    // A failed load counts as no results.
    tResultFileList results;
    return results.LoadUserFrom(user) && results.Count() > 0;
}
