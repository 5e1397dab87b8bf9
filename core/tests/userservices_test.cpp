/*
 * Checks that NextUserId skips ids already taken by a profile file or by a listed user.
 */
#include "core/userservices.h"

#include <gtest/gtest.h>

#include "core/commonoptions.h"
#include "core/streams.h"
#include "core/tests/fake_dialog_host.h"
#include "core/tests/user_fixtures.h"

namespace {

TEST(DataUserStoreServices, NewIdsSkipIdsInUse)
{
    ScratchDataFolder folder;
    FakeDialogHost host;
    DialogHelpers::ScopedDialogHost dialogs(host);
    tUserFileListV61 store(folder.data);
    tDataUserStoreServices services(&store);
    const std::int32_t first = services.NextUserId();
    ASSERT_GT(first, 0);
    // The next ids already have a profile file and a listed user.
    tMemoryStream().SaveToFile(store.GetUserFileName(first + 1));
    store.AddUser(std::make_unique<tUserInfo>(first + 2));
    // With first at 1, the file takes 2 and the user 3, which leaves 4; an empty file is enough to
    // block its id.
    EXPECT_EQ(services.NextUserId(), first + 3);
}

}  // namespace
