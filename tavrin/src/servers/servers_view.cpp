/*
 * Builds the screen with the connect form above the list of known servers, and carries out
 * connecting and disconnecting. The typed texts live in signals made for the view; pressing
 * connect hands them to submit_connect, which checks them and starts a connection test. The server
 * list, the status line and the `syncing` flag belong to the scene, so the form, the rows and the
 * operations share one state. While `syncing` is true the buttons are disabled, and connecting and
 * disconnecting also return early.
 */
#include "tavrin/servers/servers_view.hpp"

#include <memory>
#include <utility>
#include <vector>

#include "tavrin/navigation/app_text.hpp"
#include "tavrin/catalog.hpp"
#include "tavrin/scene/document_reads.hpp"
#include "tavrin/sync/account_services.hpp"
#include "tavrin/sync/connection_test.hpp"
#include "tavrin/sync/sync_pass.hpp"
#include "tavrin/views/view_pieces.hpp"
#include "yat/base/white_space.hpp"
#include "yat/core/piece/descriptor.hpp"
#include "yat/localization/translate.hpp"
#include "yat/pieces/containers/card.hpp"
#include "yat/pieces/containers/scroll.hpp"
#include "yat/pieces/forms/form.hpp"
#include "yat/pieces/leaves/button.hpp"
#include "yat/pieces/leaves/label.hpp"
#include "yat/pieces/leaves/text_field.hpp"
#include "yat/pieces/structure/for_each.hpp"
#include "yat/reactive/value_binding.hpp"

namespace tavrin {

namespace {

using yat::core::BoxedPiece;
using yat::pieces::computed;
using yat::reactive::Signal;

// The password field's content kind: the native side offers a password keyboard.
constexpr std::uint8_t password_content_kind = 8;

yat::core::SharedAction action_of(std::function<void()> run) {
    return std::make_shared<const std::function<void()>>(std::move(run));
}

// The binding cell ties the field to `text`, so what is typed can be read from the signal when
// connect is pressed.
BoxedPiece server_text_field(Signal<std::string> text, std::string_view id, bool secure) {
    auto field = std::make_unique<yat::pieces::TextField>(yat::reactive::make_binding_cell(text));
    if (secure) {
        field->secure = true;
        field->content_kind = password_content_kind;
    }
    return with_element_id(std::move(field), id);
}

BoxedPiece connect_section(const Scene& scene, Signal<std::string> url, Signal<std::string> user,
                           Signal<std::string> password) {
    auto intro = std::make_unique<yat::pieces::Label>(app_text(key::server_intro));
    auto connect = std::make_unique<yat::pieces::Button>(app_text(key::connect));
    connect->prominent = true;
    const Signal<bool> syncing = scene.syncing;
    // `get` is tracked, so the button follows each change of the flag. The action below reads with
    // `get_untracked`, as it needs the texts only at the moment of the press.
    connect->enabled = computed([syncing] { return !syncing.get(); });
    connect->action = action_of([scene, url, user, password] {
        // The address and user name are passed as plain text, but the password as its signal,
        // because submit_connect also empties that field.
        submit_connect(scene, url.get_untracked(), user.get_untracked(), password);
    });
    std::vector<BoxedPiece> content;
    content.push_back(std::move(intro));
    content.push_back(std::make_unique<yat::pieces::FormRow>(app_text(key::server_url),
                                                             server_text_field(url, "server_url", false)));
    content.push_back(std::make_unique<yat::pieces::FormRow>(app_text(key::username),
                                                             server_text_field(user, "server_user", false)));
    content.push_back(std::make_unique<yat::pieces::FormRow>(app_text(key::password),
                                                             server_text_field(password, "server_password", true)));
    content.push_back(with_element_id(std::move(connect), "connect"));
    return std::make_unique<yat::pieces::SectionCard>(
        yat::pieces::SectionCard(std::move(content)).header([] {
            return yat::localization::translate(key::connect_server);
        }));
}

BoxedPiece servers_section(const Scene& scene) {
    const Signal<std::vector<Server>> servers = scene.servers;
    // The url is the key that tells the rows apart. Each row gets its server as a signal rather
    // than a fixed value, so server_row reads the details through it.
    auto rows = yat::pieces::ForEach<Server>::make([servers] { return servers.get(); },
                                                   [](const Server& server) { return server.url; },
                                                   [scene](Signal<Server> server, Signal<std::string>) {
                                                       return server_row(scene, server);
                                                   });
    auto sync_now = std::make_unique<yat::pieces::Button>(app_text(key::sync_now));
    // While a sync runs, the `&&` stops before servers_empty. The flag's return to false runs the
    // check again, and the list is looked at then.
    sync_now->enabled = computed([scene] { return !scene.syncing.get() && !servers_empty(scene); });
    sync_now->action = action_of([scene] { start_sync(scene); });
    const Signal<std::string> status = scene.sync_status;
    auto status_line = std::make_unique<yat::pieces::Label>(computed([status] { return status.get(); }));
    std::vector<BoxedPiece> content;
    content.push_back(std::move(rows));
    content.push_back(with_element_id(std::move(sync_now), "sync_now"));
    content.push_back(std::move(status_line));
    return std::make_unique<yat::pieces::SectionCard>(
        yat::pieces::SectionCard(std::move(content)).header([] { return yat::localization::translate(key::servers); }));
}

// Disconnect's database steps: the flush and lease are the store's.
StoreResult<std::vector<Server>> forget_server(const PlannerStore& store, const std::string& url) {
    // Storing no value for the url removes the server. The list is then read anew from the
    // database rather than edited in memory, so the caller shows what is stored.
    if (auto removed = store.set_server(url, std::nullopt); !removed) return std::unexpected(removed.error());
    return load_servers(store.database());
}

}  // namespace

BoxedPiece servers_view(const Scene& scene) {
    // These three are created on each call, so a newly built view starts with empty fields. The
    // scene holds none of the typed text.
    const Signal<std::string> url = yat::reactive::create_signal(std::string());
    const Signal<std::string> user = yat::reactive::create_signal(std::string());
    const Signal<std::string> password = yat::reactive::create_signal(std::string());
    std::vector<BoxedPiece> sections;
    sections.push_back(connect_section(scene, url, user, password));
    sections.push_back(servers_section(scene));
    // One form: the connect section's boxes line up on one column of labels.
    auto form = std::make_unique<yat::pieces::Form>(column_of(std::move(sections), 16.0));
    // The padding is put on the form inside the scroll, so it moves with the content.
    yat::pieces::Scroll scroll{.content = yat::core::box_piece(
                                   yat::core::PieceDescriptor(BoxedPiece(std::move(form)))
                                       .padding_step(yat::core::SpacingStep::l))};
    return yat::core::box_piece(yat::core::PieceDescriptor(std::move(scroll)));
}

BoxedPiece server_row(const Scene& scene, Signal<Server> server) {
    auto address = std::make_unique<yat::pieces::Label>(computed([server] {
        return server.with([](const Server& s) { return s.url; });
    }));
    auto user = std::make_unique<yat::pieces::Label>(computed([server] {
        return server.with([](const Server& s) { return s.username; });
    }));
    user->secondary = true;
    auto disconnect = std::make_unique<yat::pieces::Button>(app_text(key::disconnect));
    const Signal<bool> syncing = scene.syncing;
    disconnect->enabled = computed([syncing] { return !syncing.get(); });
    disconnect->action = action_of([scene, server] {
        // Read at the press, so the row's present server is the one disconnected. The copy also
        // matters: disconnect_server takes references to these strings and still uses them after
        // it has replaced the server list this row was built from.
        const Server current = server.get_untracked();
        disconnect_server(scene, current.url, current.username);
    });
    std::vector<BoxedPiece> children;
    children.push_back(std::move(address));
    children.push_back(std::move(user));
    children.push_back(std::move(disconnect));
    return column_of(std::move(children), 0.0);
}

void submit_connect(const Scene& scene, std::string_view url, std::string_view user,
                    const Signal<std::string>& password) {
    if (scene.syncing.get_untracked()) return;
    SecretText typed(password.get_untracked());
    // Only the user name and address are trimmed: " ann " becomes "ann", and a name of spaces
    // alone is refused. The password is kept exactly as typed, since spaces may be part of it, so
    // one made of two spaces passes the check.
    const std::string trimmed_user(yat::trim_white_space(user));
    if (trimmed_user.empty() || typed.empty()) {
        scene.sync_status.set(yat::localization::translate(key::sync_credentials));
        return;
    }
    const std::string trimmed_url(yat::trim_white_space(url));
    // A failure here returns before the password field is emptied, so the user can correct the
    // address without typing the password again.
    auto remote = account_services(scene)->build_remote(trimmed_url, trimmed_user, typed);
    if (!remote) {
        scene.sync_status.set(yat::localization::translate(key::url_hint));
        return;
    }
    // Copied out beforehand because the call below moves `remote` as well, and the order in which
    // arguments are evaluated is not fixed.
    std::string base_url = remote->base_url;
    // The field's text is the password: overwritten, not only dropped.
    password.update([](std::string& text) { const SecretText wiped(std::move(text)); });
    // Set before the test is spawned, so that a second press meets the check at the top and
    // returns. This function does not set it back to false.
    scene.syncing.set(true);
    scene.sync_status.set(yat::localization::translate(key::checking));
    spawn_connection_test(std::move(base_url), trimmed_user, std::move(typed), std::move(*remote), scene);
}

void disconnect_server(const Scene& scene, const std::string& url, const std::string& user) {
    if (scene.syncing.get_untracked()) return;
    const std::shared_ptr<PlannerStore> store = scene.store.get_untracked();
    // The store goes first: if it fails, the shown list, the saved secret and the cached password
    // are all left alone, and only the status changes.
    auto servers = forget_server(*store, url);
    if (!servers) {
        scene.sync_status.set(failure_message(SyncFailure::StorageFailed));
        return;
    }
    scene.servers.set(std::move(*servers));
    (void)account_services(scene)->remove_secret(credential_key(url, user));
    // The cache key is the pair of url and user, so an entry for another user at the same url
    // stays.
    scene.passwords.update([&](PasswordCache& cache) { cache.erase(std::pair{url, user}); });
    scene.sync_status.set(yat::localization::translate(key::disconnected));
}

}  // namespace tavrin
