// A folder only this user may enter: the one home for sockets, locks and keys
// that another user must not plant, read or replace.
#pragma once

#include <filesystem>

namespace yat::platform {

// Creates `folder` with mode 0700 when missing (its parent must exist), then
// answers whether it is a real directory (not a symbolic link) owned by the
// effective user with no group or other permission bits. An existing folder
// that fails the check is left as it is and refused.
bool private_folder(const std::filesystem::path& folder);

}  // namespace yat::platform
