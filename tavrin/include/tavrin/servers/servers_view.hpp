// The servers page: connect the planner to a server collection (through the
// connection test), see the connected servers, sync by hand and disconnect.
//
// The page keeps only the three texts being typed; everything else is the scene's.
// While `Scene::syncing` is set (a pass or a connection test runs) the "connect",
// "sync now" and every "disconnect" button are disabled, and `submit_connect` and
// `disconnect_server` refuse to act however they are reached. The status line shows
// the latest of the connect, sync and disconnect texts. UI thread only.
#pragma once

#include <string>
#include <string_view>

#include "tavrin/scene/scene.hpp"
#include "yat/core/piece/piece.hpp"
#include "yat/reactive/signal.hpp"

namespace tavrin {

yat::core::BoxedPiece servers_view(const Scene& scene);

// One connected account: its url, its user name (secondary) and "disconnect".
yat::core::BoxedPiece server_row(const Scene& scene, yat::reactive::Signal<Server> server);

// The "connect" action: checks the texts (user name and password before the url),
// builds the remote and starts the connection test with the password taken out of
// its field. The url and user name are trimmed; the password is used as typed.
void submit_connect(const Scene& scene, std::string_view url, std::string_view user,
                    const yat::reactive::Signal<std::string>& password);

// Forgets the account (its row and receipts, then its stored and cached password);
// the documents stay on the device and on the server.
void disconnect_server(const Scene& scene, const std::string& url, const std::string& user);

}  // namespace tavrin
