#include "users/cloudsync.h"

void tCloudSync::UploadResults() {}

void tCloudSync::SyncBeforeExit() {}
