/*
 * Turns test steps into toolkit events and reads their outcome back from the fake's views and the
 * tree. `run_turn` builds the loop, the fake and the `Planner` on a fresh thread and hangs the
 * steps on the fake's message loop. A step resolves an id, text or title to a node or an action,
 * emits the event and settles, so the next read sees the effects. Queries that may miss return an
 * empty optional, while a step that cannot go on panics, and `run_turn` catches that so the turn
 * can still quit and tear down.
 */
#include "planner_driver.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <variant>

#include "tavrin/app.hpp"
#include "tavrin/store/planner_store.hpp"
#include "yat/base/panic.hpp"
#include "yat/base/utf8.hpp"
#include "yat/core/element_id/element_id.hpp"
#include "yat/core/menu/menu.hpp"
#include "yat/core/run/run.hpp"
#include "yat/core/search/search_fields.hpp"
#include "yat/core/tree/tree.hpp"
#include "yat/core/tree_access/tree_operations.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/core/windows/windows.hpp"
#include "yat/localization/translate.hpp"
#include "yat/persistence/store_options.hpp"
#include "yat/pieces/menus/app_menu.hpp"
#include "yat/spec/app_paths.hpp"
#include "yat/testing/env_guard.hpp"
#include "yat/testing/fresh_thread.hpp"

namespace tavrin::e2e {

namespace {

using yat::core::NativeEvent;
using yat::core::TreeHost;
using yat::core::with_tree;
namespace ev = yat::core::ev;

// Depth first, so a submenu's items follow its title.
const yat::spec::MenuItem* find_menu_item(const std::vector<yat::spec::MenuEntry>& entries,
                                          const std::function<bool(const yat::spec::MenuItem&)>& wanted) {
    // Entries that are neither items nor submenus are passed over. The pointer returned leads into
    // `entries`, so callers must keep that vector alive while they use it.
    for (const auto& entry : entries) {
        if (const auto* item = std::get_if<yat::spec::MenuItem>(&entry.value)) {
            if (wanted(*item)) return item;
        } else if (const auto* submenu = std::get_if<yat::spec::MenuSubmenu>(&entry.value)) {
            if (const auto* found = find_menu_item(submenu->children, wanted)) return found;
        }
    }
    return nullptr;
}

// The field's text after each keystroke: `before`, then one more character of
// `text` each time (a character is a UTF-8 sequence; a stray byte counts as one).
std::vector<std::string> keystrokes(std::string_view text, std::string_view before) {
    std::vector<std::string> out;
    std::string typed(before);
    for (std::size_t at = 0; at < text.size();) {
        // The lower bound of one keeps the loop moving when the decoder reports no length. For the
        // text "né" after "a", `at` goes 0, 1, 3 and the results are "an" and "ané", since é takes
        // two bytes. An empty text gives no keystrokes.
        const std::size_t length = std::max<std::size_t>(yat::decode_utf8_scalar(text, at).length, 1);
        typed.append(text.substr(at, length));
        at += length;
        out.push_back(typed);
    }
    return out;
}

}  // namespace

std::filesystem::path PlannerHome::planner_file() const { return path() / planner_database_file; }

// A failure to open or load is recorded against the test and returned as an empty `Documents`, so
// the caller carries on. An empty result is therefore not proof of an empty planner file unless
// the test is still passing.
Documents PlannerHome::stored_documents() const {
    yat::persistence::StoreOptions options;
    options.path = planner_file();
    auto database = Database::open(std::move(options));
    if (!database) {
        ADD_FAILURE() << "the planner file does not open: " << database.error().display();
        return {};
    }
    // The configuration folder the planner's run found through YAT_DATA_DIR.
    auto store = PlannerStore::open(*database, path() / "config");
    if (!store) {
        ADD_FAILURE() << "the planner store does not open: " << store.error().display();
        return {};
    }
    auto documents = load_documents(store->database());
    if (!documents) {
        ADD_FAILURE() << "the planner's documents do not load: " << documents.error().display();
        return {};
    }
    return std::move(*documents);
}

// The turn's own settling replaces the loop's run and is not added to it, so a function given in
// the options has to run the loop itself.
void Planner::settle() {
    if (settle_with_)
        settle_with_(*loop_);
    else
        loop_->run_pending();
}

std::optional<NodeId> Planner::find(std::string_view element_id) const {
    return with_tree([&](TreeHost& tree) { return tree.find_by_element_id(std::string(element_id)); });
}

// The failure lists the window's texts, so a mistyped id can be told from a wrong page. The panic
// then abandons the remaining steps, as there is no node to return.
NodeId Planner::need(std::string_view element_id) const {
    if (auto node = find(element_id)) return *node;
    ADD_FAILURE() << "nothing shows the element id \"" << element_id << "\"; the window shows:\n"
                  << [&] {
                         std::string all;
                         for (const auto& text : texts()) all += "  " + text + "\n";
                         return all;
                     }();
    yat::panic("a step needs an element the window does not show");
}

std::vector<NodeId> Planner::nodes_in_order(std::optional<NodeId> under) const {
    // Depth first in the tree's child order, which is the order the window shows.
    return with_tree([&](TreeHost& tree) {
        std::vector<NodeId> ordered;
        const yat::core::Tree* structure = yat::core::as_tree(tree);
        // A host that is not a `Tree` gives an empty order here; `problems` is where that case is
        // reported.
        if (!structure) return ordered;
        using Inspector = yat::core::TreeInspector;
        std::vector<NodeId> pending = under ? std::vector<NodeId>{*under} : Inspector::window_roots(*structure);
        // The next node is taken from the back, so roots and children go in reversed. With root A
        // and children B and C, A is popped, C and B are pushed, and B's whole subtree comes out
        // before C.
        std::ranges::reverse(pending);
        while (!pending.empty()) {
            const NodeId node = pending.back();
            pending.pop_back();
            // An id the tree no longer holds is dropped, so a stale `under` gives an empty result.
            if (!Inspector::contains(*structure, node)) continue;
            ordered.push_back(node);
            auto children = Inspector::children(*structure, node);
            pending.insert(pending.end(), children.rbegin(), children.rend());
        }
        return ordered;
    });
}

std::vector<std::string> Planner::texts(std::optional<NodeId> under) const {
    std::vector<std::string> out;
    // The order is gathered in full first, and each text is then read in its own visit to the
    // tree. Nodes with no text or an empty one are left out, so positions in the result count
    // shown texts and not nodes.
    for (NodeId node : nodes_in_order(under))
        if (auto text = text_of(node); text && !text->empty()) out.push_back(std::move(*text));
    return out;
}

bool Planner::shows(std::string_view text) const {
    // The match is on a node's whole text: "Buy" does not match a node showing "Buy milk".
    const auto all = texts();
    return std::ranges::find(all, text) != all.end();
}

std::optional<std::string> Planner::text_of(NodeId node) const {
    auto text = yat::core::try_node_text(node);
    if (!text) return std::nullopt;
    return yat::localization::strip_isolation_marks(*text);
}

ListDriver& Planner::list(std::string_view element_id) {
    const NodeId node = need(element_id);
    auto handle = with_tree([&](TreeHost& tree) { return tree.native_handle(node); });
    // A node can exist in the tree without a native view, and the fake's lists are looked up by
    // handle, so this stops before a missing handle is used.
    if (!handle) yat::panic("the list has no native view");
    return fake_->list(*handle);
}

std::optional<NodeId> Planner::row_cell(ListDriver& list, std::uint64_t index) const {
    if (index >= list.mirror.size()) return std::nullopt;
    const yat::core::NativeHandle container = list.container_of(list.mirror[index]);
    // A container of 0 means that no row is realised for the item, so there is no view to look up.
    const auto* view = container != 0 ? fake_->view(container) : nullptr;
    if (!view) return std::nullopt;
    // The cell the tree bound to that container is the node whose view it holds.
    for (yat::core::NativeHandle child : view->children)
        if (const auto* cell = fake_->view(child); cell && cell->node != 0) return NodeId::from_bits(cell->node);
    return std::nullopt;
}

std::vector<std::string> Planner::row_texts(ListDriver& list, std::uint64_t index) const {
    const auto cell = row_cell(list, index);
    // The check on `cell` matters: an empty optional passed to `texts` means the whole window, so
    // an unrealised row would otherwise seem to show everything in it.
    return cell ? texts(*cell) : std::vector<std::string>{};
}

std::optional<NodeId> Planner::find_under(NodeId under, std::string_view name) const {
    // The walk starts with `under` itself, so a node that bears the name is its own first match.
    // Among several matches below it, the first in window order wins.
    for (NodeId node : nodes_in_order(under))
        if (auto id = with_tree([&](TreeHost& tree) { return tree.node_element_id(node); });
            id && yat::core::element_id_name(*id) == name)
            return node;
    return std::nullopt;
}

std::optional<std::uint64_t> Planner::menu_action(std::string_view key, bool shift) const {
    // `item` points into this local copy of the bar, which is why only the action's number is
    // handed out.
    const std::vector<yat::spec::MenuEntry> bar = yat::core::menu_bar_snapshot();
    const auto* item = find_menu_item(bar, [&](const yat::spec::MenuItem& item) {
        // All modifiers have to agree, so asking for "z" without shift never yields the item on
        // Shift+Z. `command` is the modifier that `press_key` reports as Ctrl; an item that also
        // wants alt or control does not match.
        return item.key_equivalent && item.key_equivalent->key == key && item.key_equivalent->command &&
               item.key_equivalent->shift == shift && !item.key_equivalent->alt && !item.key_equivalent->control;
    });
    // An action of 0 is treated as no action, so `press_key` fails on such an item instead of
    // sending an event with it.
    if (!item || item->action == 0) return std::nullopt;
    return item->action;
}

std::vector<std::string> Planner::toolbar_item_ids() const {
    std::vector<std::string> ids;
    for (const auto& [view, items] : fake_->toolbars) {
        const auto* host = fake_->view(view);
        // Bars whose host view is missing or released are passed over, so what a closed window
        // left behind is not counted.
        if (!host || host->released) continue;
        for (const auto& item : items) ids.push_back(item.id);
    }
    return ids;
}

std::optional<NodeId> Planner::search_field() const { return yat::core::active_search_field(); }

bool Planner::search_focused() const {
    const auto& focused = fake_->focused;
    if (!focused) return false;
    const auto* view = fake_->view(focused->view);
    if (!view || view->released) return false;
    // A focus that names a toolbar item is settled by that view's bar alone. The id must belong to
    // an item of the search kind, so focus on a toolbar button answers false even when the window
    // also has a search field.
    if (!focused->toolbar_item.empty()) {
        const auto bar = fake_->toolbars.find(focused->view);
        if (bar == fake_->toolbars.end()) return false;
        return std::ranges::any_of(bar->second, [&](const yat::spec::ToolbarItem& item) {
            return item.id == focused->toolbar_item &&
                   std::holds_alternative<yat::spec::ToolbarItemKind::SearchField>(item.kind.value);
        });
    }
    const auto field = search_field();
    // With no toolbar item named, the focused view must be the one that shows the search field's
    // node; views store the node as its bits.
    return field && view->node == field->bits();
}

std::vector<std::string> Planner::context_menu_titles(NodeId node) const {
    std::vector<std::string> titles;
    // Only the top level is listed. `choose_in_context_menu` also looks inside submenus, so it can
    // choose a title that is not in this list.
    for (const auto& entry : context_menu(node))
        if (const auto* item = std::get_if<yat::spec::MenuItem>(&entry.value))
            titles.push_back(yat::localization::strip_isolation_marks(item->title));
    return titles;
}

std::vector<yat::spec::MenuEntry> Planner::context_menu(NodeId node) const {
    // A view with a native provider answers itself; else the native view asks the
    // tree for the menu of the node clicked, as a right click does.
    auto handle = with_tree([&](TreeHost& tree) { return tree.native_handle(node); });
    const auto* view = handle ? fake_->view(*handle) : nullptr;
    yat::core::ContextMenuProvider provider =
        view && view->context_menu_provider
            ? view->context_menu_provider->second
            : with_tree([&](TreeHost& tree) { return tree.context_menu_provider_for(node); });
    if (!provider) return {};
    // The provider is asked for the point (0, 0), so a menu that varies with the position clicked
    // is the one for that point.
    return (*provider)(0.0, 0.0);
}

const FakeBackend::NavMenu& Planner::sidebar() const {
    // The first nav menu with a live view counts as the sidebar. The reference leads into the
    // fake's own map, so read it before a step that could change the menus.
    for (const auto& [handle, menu] : fake_->nav_menus)
        if (const auto* view = fake_->view(handle); view && !view->released) return menu;
    yat::panic("the window shows no sidebar");
}

std::optional<std::uint64_t> Planner::sidebar_row(std::string_view title) const {
    const auto& titles = sidebar().rows.titles;
    // The position among the titles is the index `choose_in_sidebar` sends. If two rows share a
    // title, the first one is found.
    for (std::size_t row = 0; row < titles.size(); ++row)
        if (yat::localization::strip_isolation_marks(titles[row]) == title) return row;
    return std::nullopt;
}

void Planner::choose_in_sidebar(std::string_view title) {
    const auto row = sidebar_row(title);
    if (!row) {
        ADD_FAILURE() << "the sidebar has no row \"" << title << "\"";
        yat::panic("a step chooses a sidebar row the sidebar does not show");
    }
    // Repeats the search in `sidebar`, because the event needs the view's node and `sidebar`
    // returns only the menu. Nothing runs in between, so both settle on the same menu and `row`
    // fits it.
    for (const auto& [handle, menu] : fake_->nav_menus) {
        const auto* view = fake_->view(handle);
        if (!view || view->released) continue;
        emit(NodeId::from_bits(view->node), ev::Selected{static_cast<std::int64_t>(*row)});
        return;
    }
}

std::vector<std::string> Planner::problems() const {
    return with_tree([&](TreeHost& tree) {
        const yat::core::Tree* structure = yat::core::as_tree(tree);
        // A host of another kind is returned as a finding, since an empty list would read as a
        // clean check.
        return structure ? fake_->check(*structure) : std::vector<std::string>{"the installed host is no Tree"};
    });
}

// Settling after each event means that the handlers and the work they queue are done before the
// next step looks at the window.
void Planner::emit(NodeId node, NativeEvent event) {
    fake_->emit(node, std::move(event));
    settle();
}

void Planner::click(std::string_view element_id) { emit(need(element_id), ev::Pressed{}); }

void Planner::type(std::string_view element_id, std::string_view text, std::string_view before) {
    const NodeId field = need(element_id);
    // The field is looked up once, so each keystroke goes to the node that had the id when typing
    // began. `before` is not read from the field; the caller passes it. Typing "ab" with `before`
    // "x" sends "xa" and then "xab", since each event carries the full text.
    for (std::string& typed : keystrokes(text, before)) emit(field, ev::TextChanged{std::move(typed)});
}

void Planner::submit(std::string_view element_id) { emit(need(element_id), ev::Submitted{}); }

void Planner::leave(std::string_view element_id) { emit(need(element_id), ev::FocusChanged{false}); }

void Planner::toggle(std::string_view element_id, bool on) { emit(need(element_id), ev::Toggled{on}); }

void Planner::pick(std::string_view element_id, std::int64_t index) { emit(need(element_id), ev::Selected{index}); }

std::vector<std::string> Planner::picker_options(std::string_view element_id) const {
    const NodeId picker = need(element_id);
    auto snapshot = with_tree([&](TreeHost& tree) { return tree.automation_snapshot(picker); });
    std::vector<std::string> options;
    // A picker without a snapshot gives an empty list, not a failure.
    if (snapshot)
        for (const auto& label : snapshot->items) options.push_back(yat::localization::strip_isolation_marks(label));
    return options;
}

void Planner::pick_date(std::string_view element_id, std::string_view date) {
    emit(need(element_id), ev::Custom{std::string(date), "datepicker:value", 0.0});
}

void Planner::press_key(std::string_view key, bool shift) {
    const auto action = menu_action(key, shift);
    if (!action) {
        ADD_FAILURE() << "no menu item has the key equivalent Ctrl+" << (shift ? "Shift+" : "") << key;
        yat::panic("a step presses a key no menu offers");
    }
    // The event has no target node, so it goes to the fake directly and the settling that `emit`
    // would do follows by hand.
    fake_->emit(yat::core::CoreEvent::untargeted, ev::ActionInvoked{*action});
    settle();
}

void Planner::click_toolbar_item(std::string_view id) {
    for (const auto& [view, items] : fake_->toolbars) {
        const auto* host = fake_->view(view);
        if (!host || host->released) continue;
        for (const auto& item : items) {
            if (item.id != id) continue;
            fake_->emit(yat::core::CoreEvent::untargeted, ev::ActionInvoked{item.action});
            settle();
            // Leaves both loops at once, because settling may have changed the toolbars they walk
            // over. It also means that one click presses one item, even if another live bar has
            // the same id.
            return;
        }
    }
    ADD_FAILURE() << "the toolbar has no item \"" << id << "\"";
    yat::panic("a step clicks a toolbar item the bar does not show");
}

void Planner::type_search(std::string_view text, std::string_view before) {
    // A bar with a search item takes the keystrokes there, as the native bar does.
    for (const auto& [view, items] : fake_->toolbars) {
        const auto* host = fake_->view(view);
        if (!host || host->released) continue;
        for (const auto& item : items) {
            if (!std::holds_alternative<yat::spec::ToolbarItemKind::SearchField>(item.kind.value)) continue;
            for (std::string& typed : keystrokes(text, before)) {
                yat::core::ToolbarEvent change;
                change.kind = yat::core::ToolbarEvent::search_text_changed;
                change.text = std::move(typed);
                fake_->emit(yat::core::CoreEvent::untargeted, ev::ToolbarItem{std::move(change), item.action});
                settle();
            }
            // The first search item found takes the whole text, and returning here keeps the
            // window's search field from receiving it as well.
            return;
        }
    }
    const auto field = search_field();
    if (!field) {
        ADD_FAILURE() << "the window has no search field";
        yat::panic("a step types into a search field the window does not show");
    }
    // Reached only when no live toolbar has a search item.
    for (std::string& typed : keystrokes(text, before)) emit(*field, ev::SearchChanged{std::move(typed)});
}

void Planner::choose_in_context_menu(NodeId node, std::string_view title) {
    // Held in a local because `item` points into it until its action has been sent.
    const auto entries = context_menu(node);
    const auto* item = find_menu_item(entries, [&](const yat::spec::MenuItem& item) {
        return yat::localization::strip_isolation_marks(item.title) == title;
    });
    if (!item) {
        ADD_FAILURE() << "the context menu offers no \"" << title << "\"";
        yat::panic("a step chooses what the context menu does not offer");
    }
    fake_->emit(yat::core::CoreEvent::untargeted, ev::ActionInvoked{item->action});
    settle();
}

void run_turn(const PlannerHome& home, const std::function<void(Planner&)>& steps) {
    run_turn(home, TurnOptions{}, steps);
}

void run_turn(const PlannerHome& home, const TurnOptions& options, const std::function<void(Planner&)>& steps) {
    yat::reactive::testing::install_test_posters();
    // The process runs on the fake: the framework registers no exit hook.
    yat::core::set_backend_name("mock");
    // Everything below is built, used and destroyed on this thread, so no runtime state is carried
    // into the next turn.
    yat::testing::on_fresh_thread([&] {
        // Both variables have to be in place before the planner starts and looks for its files.
        // The guards are declared first, so they are destroyed last and cover the teardown too.
        yat::testing::EnvGuard data_dir("YAT_DATA_DIR", home.path().string());
        yat::testing::EnvGuard walkthrough("TAVRIN_WALKTHROUGH", std::nullopt);
        ManualLoop loop;
        auto backend = std::make_unique<FakeBackend>();
        backend->main_window_size = yat::core::Size{1220, 800};
        // A desktop window: sidebar, item list and editor side by side.
        backend->split_view = options.split_view;
        // Taken while the pointer still owns the backend, because ownership moves into
        // `run_planner` below. The steps and the checks after the run go through this reference.
        FakeBackend& fake = *backend;
        Planner planner(fake, loop);
        planner.settle_with_ = options.settle;
        fake.message_loop = [&] {
            // Lets the work queued by the start-up finish, so the first step meets a window that
            // is ready.
            planner.settle();
            try {
                steps(planner);
            } catch (const yat::Panic& stopped) {
                ADD_FAILURE() << "the steps stopped: " << stopped.what();
            }
            // This has to come before the quit, while the window's views and tree can still be
            // compared. It also runs after a step has panicked, and the fake's log is added when
            // something is wrong.
            EXPECT_EQ(planner.problems(), std::vector<std::string>{}) << fake.log_text();
            yat::core::quit_app();
            // Work queued by the quit runs here, while the loop and the planner still exist.
            planner.settle();
        };
        planner.launched_at_ = std::chrono::steady_clock::now();
        if (options.services)
            run_planner(std::move(backend), options.services);
        else
            run_planner(std::move(backend));
        // Without this check, a start-up that returned early and ran no step could pass as a good
        // turn.
        EXPECT_TRUE(fake.launched) << "the planner never launched";
        yat::pieces::withdraw_app_menu(yat::pieces::app_menu_slot());
        // The tree is removed only if the run left one installed, so a turn that never got as far
        // as a tree can end the same way.
        if (yat::core::tree_installed()) yat::core::uninstall_tree();
    });
}

void Planner::wait(std::uint32_t ms) {
    loop_->advance(ms);
    settle();
}

void Planner::click_text(std::string_view text, std::string_view after) {
    bool past = after.empty();
    for (NodeId node : nodes_in_order(std::nullopt)) {
        const auto shown = text_of(node);
        if (!past) {
            // The node showing `after` only opens the search and is never clicked itself. With
            // both arguments "Remove", the second node showing "Remove" is pressed. A node without
            // text equals neither argument.
            past = shown == after;
            continue;
        }
        if (shown == text) {
            emit(node, ev::Pressed{});
            return;
        }
    }
    ADD_FAILURE() << "nothing shows \"" << text << "\"" << (after.empty() ? "" : " after \"") << after
                  << (after.empty() ? "" : "\"");
    yat::panic("a step clicks a text the window does not show");
}

void capture(Planner& p, std::initializer_list<std::string_view> titles) {
    // Each title is typed with an empty `before`, so its first keystroke already replaces whatever
    // the field holds.
    for (const auto title : titles) {
        p.type("quick_capture", title);
        p.submit("quick_capture");
    }
}

std::vector<std::string> list_titles(Planner& p) {
    ListDriver& list = p.list("item_list");
    list.realize(0, 50, 370);
    // The cells of the rows just realised have to be bound and drawn before their texts are read.
    p.settle();
    std::vector<std::string> out;
    for (std::uint64_t row = 0; row < list.mirror.size(); ++row) {
        const auto cell = p.row_cell(list, row);
        const auto texts = p.row_texts(list, row);
        // In a row with a done button the button's text comes first, so the title is at 1: for
        // "Done", "Buy milk", "Friday" the result is "Buy milk". A row without that button has its
        // title at 0.
        const std::size_t at = cell && p.find_under(*cell, "row_done") ? 1 : 0;
        // A row with too few texts still adds an empty string, which keeps positions here equal to
        // positions in the list's mirror. `row_titled` relies on that.
        out.push_back(at < texts.size() ? texts[at] : std::string());
    }
    return out;
}

std::uint64_t row_titled(Planner& p, std::string_view title) {
    const auto titles = list_titles(p);
    const auto found = std::ranges::find(titles, title);
    if (found == titles.end()) {
        ADD_FAILURE() << "no row shows \"" << title << "\": " << ::testing::PrintToString(titles);
        yat::panic("a step looks for a row the list does not show");
    }
    // The offset is the row's index in the mirror, as `select` and `row_texts` expect. With equal
    // titles it is the first row's.
    return static_cast<std::uint64_t>(found - titles.begin());
}

void select_title(Planner& p, std::string_view title) {
    p.list("item_list").select(row_titled(p, title));
    // The selection goes through the list's driver and not through `emit`, so it has to be settled
    // here before the next step reads the window.
    p.settle();
}

}  // namespace tavrin::e2e
