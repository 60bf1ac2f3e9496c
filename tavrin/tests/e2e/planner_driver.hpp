// `Planner`: one run of the planner as `tavrin` starts it (`run_planner`), over the
// in-memory toolkit, acted on only as a user acts and read only as the toolkit
// shows it.
//
// A turn runs on a fresh UI thread (the runtimes are per thread) with its own
// `ManualLoop`: the planner starts on the files of `PlannerHome` (a per-test
// `YAT_DATA_DIR`) in a 1220 x 800 main window, the steps run inside the toolkit's
// message-loop turn, and the turn ends as the user ends it: the fake's invariants
// are checked, the app quits (WillTerminate), the tree is uninstalled and the
// thread's runtimes go. The next turn on the same home is a restart.
//
// Every step reaches the planner through `FakeBackend::emit` (or a native list's
// driver) and then runs the loop until idle; nothing calls a handler, a `Scene`
// operation or the store. Texts come back with their isolation marks stripped.
//
// The one trap: the steps run inside the backend's `run`, so a failed ASSERT only
// leaves the steps; the turn still quits and tears down.
//
//     PlannerHome home;
//     run_turn(home, [](Planner& p) { p.press_key("n"); EXPECT_TRUE(p.find("item_title")); });
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "tavrin/model/document.hpp"
#include "tavrin/sync/account_services.hpp"
#include "yat/core/events/native_event.hpp"
#include "yat/core/testing/fake_backend.hpp"
#include "yat/core/tree/tree_types.hpp"
#include "yat/reactive/testing/manual_loop.hpp"
#include "yat/spec/menu_entry.hpp"
#include "yat/testing/temp_dir.hpp"

namespace tavrin::e2e {

using yat::NodeId;
using yat::core::testing::FakeBackend;
using yat::core::testing::ListDriver;
using yat::reactive::testing::ManualLoop;

// The per-test data directory the planner keeps its files in.
class PlannerHome {
public:
    const std::filesystem::path& path() const { return dir_.path(); }
    std::filesystem::path planner_file() const;
    // Every document of the planner file, read through a second store opened on it
    // with the planner's own configuration folder (so the device stays the same).
    Documents stored_documents() const;

private:
    yat::testing::TempDir dir_;
};

struct TurnOptions;

class Planner {
public:
    Planner(FakeBackend& fake, ManualLoop& loop) : fake_(&fake), loop_(&loop) {}

    FakeBackend& fake() { return *fake_; }
    // When the turn handed the new toolkit to the start-up.
    std::chrono::steady_clock::time_point launched_at() const { return launched_at_; }
    ManualLoop& loop() { return *loop_; }
    // Runs the loop until nothing is queued: dispatch, effects, drains.
    void settle();

    // ---- What the toolkit shows ---------------------------------------------------------
    std::optional<NodeId> find(std::string_view element_id) const;
    // The node with the element id; fails the test (and the step) when there is none.
    NodeId need(std::string_view element_id) const;
    // The texts of the main window's nodes in node order; with `under`, only of that
    // node and the nodes below it.
    std::vector<std::string> texts(std::optional<NodeId> under = std::nullopt) const;
    bool shows(std::string_view text) const;
    std::optional<std::string> text_of(NodeId node) const;
    // The native list of the node with the element id, as the tree configured it.
    ListDriver& list(std::string_view element_id);
    // The cell node of the realised row showing the item at `index` of the list's
    // mirror, and its texts (none while the row is not realised).
    std::optional<NodeId> row_cell(ListDriver& list, std::uint64_t index) const;
    std::vector<std::string> row_texts(ListDriver& list, std::uint64_t index) const;
    // The first node at or below `under` whose element id is `name`, keyed or not
    // ("row_done" finds "row_done:<key>").
    std::optional<NodeId> find_under(NodeId under, std::string_view name) const;
    // The application's menu items by key equivalent, as the native bar holds them.
    std::optional<std::uint64_t> menu_action(std::string_view key, bool shift = false) const;
    // The ids of the items on the main window's toolbar, in bar order.
    std::vector<std::string> toolbar_item_ids() const;
    // The window's search field (the one Find focuses), if it has one.
    std::optional<NodeId> search_field() const;
    // Whether the keyboard focus is in the window's search, as the toolkit holds it:
    // the toolbar's search item when the bar has one, else the window's search field.
    bool search_focused() const;
    // The options the picker with the element id offers, in order.
    std::vector<std::string> picker_options(std::string_view element_id) const;
    // The context menu a right click on the node's view opens: the view's own
    // provider, else what the tree answers for the node.
    std::vector<yat::spec::MenuEntry> context_menu(NodeId node) const;
    // The titles that menu offers, in order.
    std::vector<std::string> context_menu_titles(NodeId node) const;
    // The sidebar's rows as the native menu shows them (the window's live nav menu).
    const FakeBackend::NavMenu& sidebar() const;
    // The sidebar row titled `title` (isolation marks stripped), if any.
    std::optional<std::uint64_t> sidebar_row(std::string_view title) const;
    // The invariant checker's findings; empty when the native views match the tree.
    std::vector<std::string> problems() const;

    // ---- What the user does ---------------------------------------------------------------
    void emit(NodeId node, yat::core::NativeEvent event);
    void click(std::string_view element_id);
    // One `TextChanged` per keystroke, each with the text typed so far after `before`.
    void type(std::string_view element_id, std::string_view text, std::string_view before = {});
    void submit(std::string_view element_id);
    void leave(std::string_view element_id);  // focus moves away
    void toggle(std::string_view element_id, bool on);
    void pick(std::string_view element_id, std::int64_t index);
    // Picks a day in the date picker with the element id: the `Custom` event the
    // native calendar sends with the date's text ("2027-03-05").
    void pick_date(std::string_view element_id, std::string_view date);
    // A key equivalent of the menu bar (Ctrl+key), sent as the menu's untargeted
    // `ActionInvoked`, as the native menu does.
    void press_key(std::string_view key, bool shift = false);
    // Clicks the toolbar item with the id: its native key comes back as the
    // untargeted `ActionInvoked` a toolbar button sends.
    void click_toolbar_item(std::string_view id);
    // Typing in the window's search: one search-text change per keystroke on the
    // toolbar's search item when the bar has one, else one `SearchChanged` on the
    // window's search field.
    void type_search(std::string_view text, std::string_view before = {});
    // Chooses the sidebar row titled `title`: the menu's `Selected` with its index.
    void choose_in_sidebar(std::string_view title);
    // Opens the context menu of a node's view and chooses the entry titled `title`.
    void choose_in_context_menu(NodeId node, std::string_view title);

    // ---- Time and plain buttons -------------------------------------------------------------
    // Time passing: the virtual clock moves `ms` forward, running what falls due (the
    // sync loop's ticks), then the turn settles. A pass a tick starts runs in the
    // settling, so a span of one tick at a time lets each tick start its own.
    void wait(std::uint32_t ms);
    // Clicks the first node showing `text` (a button without an element id) after the
    // node showing `after`, in window order; "" looks from the start.
    void click_text(std::string_view text, std::string_view after = {});

private:
    std::vector<NodeId> nodes_in_order(std::optional<NodeId> under) const;

    friend void run_turn(const PlannerHome&, const std::function<void(Planner&)>&);
    friend void run_turn(const PlannerHome&, const TurnOptions&, const std::function<void(Planner&)>&);

    FakeBackend* fake_;
    ManualLoop* loop_;
    std::chrono::steady_clock::time_point launched_at_;
    std::function<void(ManualLoop&)> settle_with_;
};

// Types each title into the quick capture field and submits it, in order.
void capture(Planner& p, std::initializer_list<std::string_view> titles);
// The titles of the item list's rows, every row realised; a task's row leads with
// its done button, and a detail line may follow.
std::vector<std::string> list_titles(Planner& p);
// The index of the row titled `title`; fails the step when no row shows it.
std::uint64_t row_titled(Planner& p, std::string_view title);
// Selects the row titled `title`; fails the step when no row shows it.
void select_title(Planner& p, std::string_view title);

// Starts the planner on `home` in a turn of its own and runs `steps` in it; see above.
void run_turn(const PlannerHome& home, const std::function<void(Planner&)>& steps);

// How a turn reaches the world beyond the window.
struct TurnOptions {
    // The scene's account services; none: the WebDAV client's over the user's
    // credential store, as `tavrin` starts.
    std::shared_ptr<AccountServices> services;
    // "Until idle" when work also completes outside the loop (a remote's turns, a
    // server's answers): runs the loop and that work until neither has anything
    // left. None: the loop's queue alone.
    std::function<void(ManualLoop&)> settle;
    // A desktop toolkit's content column for the item list; off: the toolkit has
    // none, and the row's page holds the list and the editor side by side.
    bool split_view = true;
};

// `run_turn` with the test's account services and settling.
void run_turn(const PlannerHome& home, const TurnOptions& options, const std::function<void(Planner&)>& steps);

}  // namespace tavrin::e2e
