// The root of the planner's window: the switch over `root_rebuild`, the body that
// opens the planner database, and what the body shows.
#include <memory>
#include <utility>

#include "tavrin/app.hpp"
#include "tavrin/catalog.hpp"
#include "tavrin/editor/item_editor.hpp"
#include "tavrin/element_ids.hpp"
#include "tavrin/navigation/app_text.hpp"
#include "tavrin/navigation/item_list.hpp"
#include "tavrin/navigation/workspace.hpp"
#include "tavrin/organize/organize_view.hpp"
#include "tavrin/servers/servers_view.hpp"
#include "tavrin/store/database_claim.hpp"
#include "tavrin/sync/account_services.hpp"
#include "tavrin/sync/sync_loop.hpp"
#include "tavrin/sync/sync_pass.hpp"
#include "tavrin/sync/webdav_accounts.hpp"
#include "yat/base/env.hpp"
#include "yat/base/try.hpp"
#include "yat/core/element_id/element_id.hpp"
#include "yat/core/piece/descriptor.hpp"
#include "yat/core/search/search_fields.hpp"
#include "yat/core/task/executor.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/localization_ui/localized_text.hpp"
#include "yat/persistence/store_options.hpp"
#include "yat/pieces/containers/boxed_stack.hpp"
#include "yat/pieces/leaves/button.hpp"
#include "yat/pieces/leaves/label.hpp"
#include "yat/pieces/menus/app_menu.hpp"
#include "yat/pieces/structure/switch.hpp"
#include "yat/reactive/signal.hpp"
#include "yat/reactive/scope.hpp"

namespace tavrin {

namespace {

using yat::core::BoxedPiece;
using yat::core::PieceDescriptor;
using yat::localization::LocalizedText;
using yat::pieces::localized;
using yat::pieces::MenuItemSpec;
using yat::pieces::TextSource;

TextSource text_of(std::string_view id) { return app_text(id); }

// A vertical stack of the children with the given inset on every edge.
BoxedPiece inset_column(std::vector<BoxedPiece> children, yat::core::SpacingStep inset) {
    auto column = std::make_unique<yat::pieces::BoxedStack>();
    column->children = std::move(children);
    // The inset belongs to the wrapper around the stack, so it surrounds the children as a group
    // and adds no space between them.
    return yat::core::box_piece(PieceDescriptor(BoxedPiece(std::move(column))).padding_step(inset));
}

// Picks where the planner's data lives: default-built options for a walkthrough, otherwise the
// planner's file in the app data folder. Finding that place can fail, hence the result type.
yat::persistence::StoreResult<yat::persistence::StoreOptions> planner_database_options() {
    // Exactly "1": "01", "1 " or "true" keep the planner's file.
    if (yat::env_utf8("TAVRIN_WALKTHROUGH") == "1") return yat::persistence::StoreOptions{};
    return yat::persistence::StoreOptions::app_data(planner_database_file);
}

}  // namespace

// Each step needs the one before it, and YAT_TRY returns the first error at once, so no scene is
// ever built over a store that did not open. root_body turns that error into the failure view.
StoreResult<Scene> open_app_state() {
    auto options = YAT_TRY(planner_database_options());
    // Claimed before the open, so a refused claim returns while the database is still untouched.
    // Options without a path have no file to claim and skip this.
    if (options.path) YAT_TRY_VOID(claim_database_file(*options.path));
    auto database = YAT_TRY(Database::open(std::move(options)));
    auto store = YAT_TRY(PlannerStore::open(std::move(database)));
    return build_scene(std::move(store));
}

BoxedPiece build_root() { return build_root(webdav_account_services()); }

BoxedPiece build_root(std::shared_ptr<AccountServices> services) {
    // Kept by the root for as long as the window lives.
    std::shared_ptr<yat::piece_settings::SettingsState> settings = build_settings();
    // The signal's value means nothing in itself; it is the key of the switch below. retry_action
    // changes it, and the new key makes the switch build the body again, which opens the database
    // afresh.
    auto root_rebuild = yat::reactive::create_signal(std::uint32_t{0});
    // The builder captures `settings` without reading it: the capture is what keeps the settings
    // state alive as long as the switch. `services` is copied on each build rather than moved,
    // since a retry needs it again.
    return yat::pieces::Switch<std::uint32_t>::make([root_rebuild] { return std::optional(root_rebuild.get()); },
                                                    [root_rebuild, services, settings](const std::uint32_t&) {
                                                        return root_body(root_rebuild, services);
                                                    });
}

BoxedPiece root_body(yat::reactive::Signal<std::uint32_t> root_rebuild, std::shared_ptr<AccountServices> services) {
    // The error's text is for no one: the failure view says what the user can do.
    StoreResult<Scene> opened = open_app_state();
    // Returns before anything is installed: with no scene there are no account services, no
    // planner menus and no sync loop, only the view with its retry button.
    if (!opened) return storage_failure_view(root_rebuild);
    const Scene scene = std::move(*opened);
    // The services go in before the sync loop is spawned, so the loop cannot start a pass ahead of
    // them.
    install_account_services(scene, std::move(services));
    yat::pieces::install_app_menu(yat::pieces::app_menu_slot(), yat::pieces::MenuSource(app_menus(scene)));
    const std::uint64_t loop = yat::core::spawn_local(sync_loop(scene, [](const Scene& s) { start_sync(s); }));
    // Ties the loop to the reactive scope of this body: when the switch drops the body, the
    // cleanup cancels the task by its id, and no old loop keeps syncing beside the one a new body
    // spawns.
    yat::reactive::on_cleanup([loop] { yat::core::cancel_main_task(loop); });
    return workspace_view(scene);
}

BoxedPiece storage_failure_view(yat::reactive::Signal<std::uint32_t> root_rebuild) {
    auto retry = std::make_unique<yat::pieces::Button>(text_of(key::retry));
    // The action captures the signal by value, so the button can still bump it however long the
    // failure view stays up.
    retry->action = std::make_shared<const std::function<void()>>([root_rebuild] { retry_action(root_rebuild); });
    std::vector<BoxedPiece> children;
    children.push_back(std::make_unique<yat::pieces::Label>(text_of(key::storage_failed)));
    children.push_back(yat::core::box_piece(
        PieceDescriptor(BoxedPiece(std::move(retry))).element_id(app_element_id("retry_storage"))));
    return inset_column(std::move(children), yat::core::SpacingStep::xl);
}

void retry_action(const yat::reactive::Signal<std::uint32_t>& root_rebuild) {
    // Any change of value will do, as the switch only needs a different key: the first retry turns
    // 0 into 1, a second failure and retry 1 into 2. The wrap back to 0 is a change as well.
    root_rebuild.update([](std::uint32_t& key) { ++key; });  // wraps past the largest value
}

BoxedPiece workspace_view(const Scene& scene) {
    // Typed and not yet added, the capture's text outlives the item list's column,
    // which the split view builds again when the window changes its size class.
    const auto capture = yat::reactive::create_signal(std::string());
    // The columns and pages are handed over as builders, not as finished pieces, so the split view
    // can make each one when it needs it. Both builds of the item list get the same `capture`
    // signal.
    WorkspaceColumns columns{[scene, capture] { return item_list_view(scene, capture); },
                             [scene] { return selected_item_detail(scene); }};
    ToolPages pages{[scene] { return organize_view(scene); }, [scene] { return servers_view(scene); }};
    std::vector<BoxedPiece> column;
    // No settings registry offers its item yet: the Tools section holds organize and servers.
    column.push_back(workspace_split_view(scene, std::move(columns), std::move(pages), std::nullopt));
    // Below, where its coming and going moves nothing a person is pointing at:
    // the split view only loses its bottom edge to it.
    column.push_back(notice_line(scene));
    auto outer = std::make_unique<yat::pieces::BoxedStack>();
    outer->children = std::move(column);
    // Flexes along both axes so the workspace takes the whole window rather than the size of its
    // content.
    return yat::core::box_piece(
        PieceDescriptor(BoxedPiece(std::move(outer))).push_flex(yat::core::FlexAxis::both));
}

BoxedPiece notice_line(const Scene& scene) {
    const auto notice = scene.notice;
    return yat::pieces::Switch<bool>::make(
        [notice]() -> std::optional<bool> {
            // No key means no line at all. Each non-empty notice gives the same key, true, so
            // going from one text to another keeps the label and only its computed text changes;
            // the line is built or dropped only when the notice turns from empty to set or back.
            if (notice.get().empty()) return std::nullopt;
            return true;
        },
        [notice](const bool&) {
            auto label = std::make_unique<yat::pieces::Label>(yat::pieces::computed([notice] { return notice.get(); }));
            return yat::core::box_piece(PieceDescriptor(BoxedPiece(std::move(label))).padding_all(8));
        });
}

std::vector<MenuItemSpec> app_menus(const Scene& scene) {
    using yat::pieces::KeyEquivalent;
    using yat::pieces::MenuRole;
    // The menu actions hold their own copies of the scene, because they run long after this
    // function has returned.
    std::vector<MenuItemSpec> file;
    file.push_back(MenuItemSpec::item(text_of(key::new_task), [scene] { menu_new_task(scene); })
                       .with_key_equivalent(KeyEquivalent{.key = "n", .command = true}));
    // Shares its letter with the new task item above; only the shift flag tells the two shortcuts
    // apart.
    file.push_back(MenuItemSpec::item(text_of(key::new_note), [scene] { menu_new_note(scene); })
                       .with_key_equivalent(KeyEquivalent{.key = "n", .command = true, .shift = true}));
    file.push_back(MenuItemSpec::role_item(MenuRole::Close));
    std::vector<MenuItemSpec> edit;
    edit.push_back(MenuItemSpec::item(text_of(key::find), [] { menu_find(); })
                       .with_key_equivalent(KeyEquivalent{.key = "f", .command = true}));
    // Role items name a standard command and carry no action of the planner's own.
    for (MenuRole role : {MenuRole::Cut, MenuRole::Copy, MenuRole::Paste, MenuRole::SelectAll})
        edit.push_back(MenuItemSpec::role_item(role));
    std::vector<MenuItemSpec> bar;
    bar.push_back(MenuItemSpec::submenu(text_of(key::menu_file), std::move(file)));
    bar.push_back(MenuItemSpec::submenu(text_of(key::menu_edit), std::move(edit)));
    return bar;
}

// The result is dropped in both commands: when no item was made, there is nothing further for a
// menu to do.
void menu_new_task(const Scene& scene) { (void)new_item_to_title(scene, Kind::Task); }
void menu_new_note(const Scene& scene) { (void)new_item_to_title(scene, Kind::Note); }

void menu_find() {
    yat::core::activate_window_search();
    // Carries out the pending tree work before the handler returns, so the activated search does
    // not wait for a later turn of the loop.
    yat::core::flush_tree_work();
}

}  // namespace tavrin
