#pragma once

// A temporary folder private to this process: made with mkdtemp (mode 0700)
// below $TMPDIR or /tmp on first use, and removed with its contents when the
// process exits. Files unpacked or staged there cannot be read or replaced
// by other users, and two running copies never share a name.

#include <string>

namespace Paths {

// The folder, ending in '/'; empty when it could not be made. Any thread.
const std::string& PrivateTempDir();

}  // namespace Paths
