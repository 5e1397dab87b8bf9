#pragma once

// The store services of the running program: user ids from the common
// options file, the program-settings records and the results files.

#include "core/userstore.h"

class tDataUserStoreServices : public IUserStoreServices {
public:
    // store: ids it already uses are skipped; not owned, may be nullptr.
    explicit tDataUserStoreServices(const tUserFileListV61* store) : m_store(store) {}

    std::int32_t NextUserId() override;
    bool DeleteUserSettings(std::int32_t userId) override;
    bool DeleteResultFile(std::int32_t userId) override;
    bool HasResultsSinceSync(tUserInfo& user) override;

private:
    const tUserFileListV61* m_store;
};
