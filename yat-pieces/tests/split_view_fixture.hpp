// The split view tests' fixture: a tree with the split view's capabilities, the
// updates its nav and menu nodes are sent, described as text, and a store of saved
// selections.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "pieces_fixture.hpp"
#include "yat/base/overloaded.hpp"
#include "yat/base/siphash.hpp"
#include "yat/core/ambient/ambient.hpp"
#include "yat/core/events/native_event.hpp"
#include "yat/core/nav/navigation.hpp"
#include "yat/core/toolbar/toolbar.hpp"
#include "yat/core/tree_access/tree_operations.hpp"
#include "yat/core/windows/windows.hpp"
#include "yat/pieces/element_ids.hpp"
#include "yat/pieces/leaves/canvas_commands.hpp"
#include "yat/pieces/leaves/empty_piece.hpp"
#include "yat/pieces/nav/nav_menu.hpp"
#include "yat/pieces/nav/nav_page_builds.hpp"
#include "yat/pieces/nav/nav_row_fraction.hpp"
#include "yat/pieces/nav/nav_row_pieces.hpp"
#include "yat/pieces/nav/split_view.hpp"
#include "yat/reactive/binding_effect.hpp"
#include "yat/reactive/scope.hpp"
#include "yat/testing/env_guard.hpp"

// Named: the tests of the three files use it, each from its own unnamed namespace.
namespace yat::pieces::split_testing {

using core::Cap;
using core::SupportLevel;
constexpr SupportLevel full = SupportLevel::Supported;
constexpr SupportLevel part = SupportLevel::Partial;
constexpr SupportLevel none = SupportLevel::Unsupported;

// Turns one update into a short line that tests can compare whole. Booleans, the page kind and the
// display mode are printed as integers, so a shown gate reads "Gate(1)". There is no catch-all
// lambda: std::visit needs a match for each alternative, so one added to the variant without a
// line here stops the build instead of going unlogged.
inline std::string split_describe_update(const core::NavPageUpdate& update) {
    namespace u = core::nav_page_update;
    return std::visit(Overloaded{[](const u::Push& p) { return fmt::format("Push({},{})", p.title, int(p.page)); },
                                 [](const u::Pop&) { return std::string("Pop"); },
                                 [](const u::SetTitle& t) { return fmt::format("SetTitle({})", t.title); },
                                 [](const u::BackAvailable& b) { return fmt::format("BackAvailable({})", int(b.available)); },
                                 [](const u::DisplayMode& d) { return fmt::format("DisplayMode({})", int(d.mode)); },
                                 [](const u::ShowPage& s) { return fmt::format("ShowPage({})", s.index); },
                                 [](const u::ReorderPages& r) { return fmt::format("ReorderPages({})", fmt::join(r.order, ",")); },
                                 [](const u::ContentColumnShown& c) { return fmt::format("Column({})", int(c.shown)); },
                                 [](const u::Gate& g) { return fmt::format("Gate({})", int(g.shown)); }},
                      update);
}

// A missing row prints as "-", which keeps "menu:Selected(-)" apart from row 0,
// "menu:Selected(0)".
inline std::string split_describe_row(std::optional<std::uint64_t> row) { return row ? std::to_string(*row) : std::string("-"); }

// A row style as text, so that styles holding a NaN can be told apart.
inline std::string split_style(const std::optional<spec::Color>& style) {
    // NaN compares unequal even to itself, so two such styles would never match as values, while
    // their printed forms do. An adaptive colour is reduced to "pair", so two different pairs read
    // the same here.
    if (!style) return "none";
    return std::visit(Overloaded{[](const spec::Rgba& c) { return fmt::format("{} {} {} {}", c.red, c.green, c.blue, c.alpha); },
                                 [](const spec::AdaptiveColor&) { return std::string("pair"); },
                                 [](const spec::ThemedColor& t) {
                                     // A themed colour with no alpha of its own prints minus one,
                                     // outside the usual 0 to 1 range, which keeps it apart from
                                     // an explicit alpha of 1.
                                     return fmt::format("slot {} {}", int(t.slot), t.alpha.value_or(-1.0));
                                 }},
                      style->value());
}

// An in-memory store that keeps two views of the same writes: `saved` has the latest state for a
// key and can be filled beforehand to play an earlier session, while `saves` shows how often and
// in what order the view wrote.
class SplitNavStore final : public core::NavStateStore {
public:
    std::map<std::string, std::string> saved;
    std::vector<std::pair<std::string, std::string>> saves;
    std::optional<std::string> load(const std::string& key) override {
        auto found = saved.find(key);
        // An absent key gives nullopt, but a key saved with an empty string gives an engaged
        // optional holding "". The restoring test relies on that difference between nothing saved
        // and an empty selection saved.
        return found == saved.end() ? std::nullopt : std::optional(found->second);
    }
    void save(const std::string& key, const std::string& state) override {
        saved[key] = state;
        // Appended even when the state equals the one already held, so a redundant save shows up
        // as an extra entry that the map alone would hide.
        saves.emplace_back(key, state);
    }
};

// Records what the split view sends to the toolkit. A test calls start_split inside run(), adjusts
// `caps` if it needs to, builds a view, and then lets the loop run its pending work before reading
// the records. The hooks capture `this`, so the fixture has to outlive the tree's use of them.
class SplitViewTest : public testing::PiecesTest {
public:
    // Updates to the nav and menu nodes, pages created ("page:Title") and nodes removed, in order.
    std::vector<std::string> log;
    // Whole Rows updates sent after the menu exists. The rows it was created with are in
    // `menu_props` instead.
    std::vector<core::nav_menu_update::Rows> menu_rows;
    std::vector<core::NavMenuProps> menu_props;
    std::vector<core::NavNodeProps> nav_props;
    std::vector<std::string> built;  // page contents, by key
    std::vector<std::string> element_ids;
    NodeId list_node;  // the last "yat.list" created
    std::vector<core::ImageProps> images;
    std::vector<std::string> image_patches;  // "tint" or "source"
    std::vector<std::pair<NodeId, std::optional<spec::Color>>> row_styles;
    // Overrides for single capabilities. They are looked up at each query, so a test sets them
    // after start_split, which clears them, and before the build that asks for them.
    std::map<Cap, SupportLevel> caps;

    // Empties the records first, because some tests call run() several times in a loop on one
    // fixture, and entries left from an earlier pass would spoil exact comparisons. The hooks go
    // in after start() has returned.
    void start_split(double width = 800.0, double height = 600.0) {
        log.clear();
        menu_rows.clear();
        menu_props.clear();
        nav_props.clear();
        built.clear();
        caps.clear();
        element_ids.clear();
        images.clear();
        image_patches.clear();
        row_styles.clear();
        start(width, height);
        auto& answers = recording->answers;
        // The init capture copies the present handler before the assignment replaces it, so `next`
        // is the earlier handler and not this lambda. Calling it is what creates the node; without
        // that call there would be no id to return.
        answers.create_node = [this, next = answers.create_node](std::string_view kind, core::PropsRef props,
                                                                 std::shared_ptr<core::Layout> layout,
                                                                 core::LayoutParams params, bool native, bool boundary,
                                                                 ScopeKey owner) {
            const NodeId id = next(kind, props, std::move(layout), params, native, boundary, owner);
            // Pages outside column 2, such as one with another column number, are not logged. In
            // the log a "page:A" entry therefore stands for a detail page being created.
            if (const auto* page = props.get<core::NavPageProps>(); page && page->column == 2)
                log.push_back("page:" + page->title);
            if (const auto* menu = props.get<core::NavMenuProps>()) menu_props.push_back(*menu);
            if (const auto* nav = props.get<core::NavNodeProps>()) nav_props.push_back(*nav);
            if (kind == "yat.list") list_node = id;
            if (const auto* image = props.get<core::ImageProps>()) images.push_back(*image);
            return id;
        };
        // All the looking at `props` has to come before the last line, which moves the box on to
        // the earlier handler. The pointers from get() point into that box.
        answers.update_props = [this, next = answers.update_props](NodeId node, core::BoxedProps props, bool relayout) {
            if (const auto* update = props.get<core::NavPageUpdate>()) log.push_back(split_describe_update(*update));
            if (const auto* style = props.get<core::NavRowStyle>()) row_styles.emplace_back(node, style->entry);
            if (const auto* patch = props.get<core::ImagePatch>())
                image_patches.push_back(std::holds_alternative<core::image_patch::Tint>(*patch) ? "tint" : "source");
            if (const auto* update = props.get<core::NavMenuUpdate>()) {
                namespace m = core::nav_menu_update;
                std::visit(Overloaded{[&](const m::Rows& rows) {
                                          // Kept whole for tests that look at the rows themselves;
                                          // the log line carries just the selected index so that
                                          // sequences stay short.
                                          menu_rows.push_back(rows);
                                          log.push_back("menu:Rows(" + split_describe_row(rows.selected) + ")");
                                      },
                                      [&](const m::Progress& p) { log.push_back(fmt::format("menu:Progress({})", p.entries.size())); },
                                      [&](const m::Selected& s) { log.push_back("menu:Selected(" + split_describe_row(s.index) + ")"); },
                                      [&](const m::Flag& f) { log.push_back(fmt::format("menu:Flag({})", int(f.on))); }},
                           *update);
            }
            next(node, std::move(props), relayout);
        };
        // The id is copied into the record before it is moved on to the real tree; swapping the
        // two lines would record a moved-from string.
        answers.set_element_id = [this](NodeId node, std::string id) {
            element_ids.push_back(id);
            real->set_element_id(node, std::move(id));
        };
        answers.remove_node = [this](NodeId node) {
            // Logged without the node's id and before the removal is carried out. Closing a pushed
            // page thus reads as "Pop" followed by "remove".
            log.push_back("remove");
            real->remove_node(node);
        };
        // A test's override wins. Otherwise reordering is partial, three navigation capabilities
        // are absent and the remaining ones are fully supported, so a test of native row moves has
        // to raise Cap::NavReorder itself.
        fake->answers.supports = [this](Cap cap) {
            if (auto found = caps.find(cap); found != caps.end()) return found->second;
            switch (cap) {
                case Cap::NavTabsAdaptive: case Cap::NavRepresent: case Cap::NavContentList: return none;
                case Cap::NavReorder: return part;
                default: return full;
            }
        };
    }

    // The content closure holds its own copy of the key and notes it when it runs, not when the
    // item is made. `built` therefore tells which pages had their content created, and in what
    // order.
    NavItem item(const std::string& id, const std::string& title) {
        return NavItem(id, title).with_content([this, id] {
            built.push_back(id);
            return empty_piece();
        });
    }

    reactive::BindingCell<std::string> selection_cell(std::string initial) {
        return reactive::make_binding_cell(reactive::create_signal(std::move(initial)));
    }

    // A split view of rows "a", "b", "c" titled "A", "B", "C".
    NavSplitView three_rows(reactive::BindingCell<std::string> selection) {
        NavSplitView view;
        view.selection = selection;
        // Subtracting 32 turns a lower-case ASCII letter into its capital: 'a' is 97, and 65 is
        // 'A'. The item() builder is called on a moved view, so its result has to be assigned back
        // for the next turn.
        for (const char* id : {"a", "b", "c"}) view = std::move(view).item(item(id, std::string(1, char(id[0] - 32))));
        return view;
    }

    // One row per key the signal holds, titled by its upper-case first letter.
    NavItemsClosure rows_of(reactive::Signal<std::vector<std::string>> ids) {
        // The signal is read with get() inside the closure, not when the closure is made, so a
        // reactive caller depends on it and sees later keys. A key must not be empty, as its first
        // letter becomes the title.
        return [this, ids] {
            std::vector<NavItem> out;
            for (const std::string& id : ids.get()) out.push_back(item(id, std::string(1, char(id[0] - 32))));
            return out;
        };
    }

    // A split view over `rows_of(ids)`, otherwise at the defaults.
    NavSplitView rows_view(reactive::BindingCell<std::string> selection, reactive::Signal<std::vector<std::string>> ids) {
        NavSplitView view;
        view.selection = std::move(selection);
        return std::move(view).item(rows_of(ids));
    }

    // Takes the view by value and moves it into the build, so a test that needs the selection
    // afterwards keeps its own copy of the cell.
    NavSplitHandle build_split(NavSplitView view) {
        return build_nav_split_view(std::move(view), tree->main_root());
    }

    // How many back actions are registered now. The native back runs the last of them, so tests
    // check the number before and after a page closes.
    std::size_t back_actions(const NavSplitHandle& handle) const {
        return handle.selection->context.back_handlers->read()->size();
    }
    // Pages the selection holds open now; zero means that the detail has been closed, whatever the
    // selected key still says.
    std::size_t pages(const NavSplitHandle& handle) const { return handle.selection->pages->read()->size(); }
};

}  // namespace yat::pieces::split_testing
