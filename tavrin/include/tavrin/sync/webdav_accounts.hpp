// The application's account services: a server account's remote is a
// `WebDavStore` over its own WebDAV client with Basic credentials, and its probe
// is the client's `verify_server`. The passwords stay in this process's memory
// for now, wiped when removed or replaced; nothing is written to disk.
//
// The one trap: the remote's `base_url` is the client's normalised URL, which is
// the server's identity everywhere (its row, its receipts), so callers key the
// account by it rather than by what the user typed.
#pragma once

#include <memory>

#include "tavrin/sync/account_services.hpp"

namespace tavrin {

std::shared_ptr<AccountServices> webdav_account_services();

}  // namespace tavrin
