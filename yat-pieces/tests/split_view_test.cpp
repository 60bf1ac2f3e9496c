// The navigation split view: the display mode, the updates a selection sends in
// each mode, mode changes, the rows effect, the menu, progress, routes, back,
// restoring and saving, and the widths the layout gives.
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

namespace yat::pieces {
namespace {

using core::Cap;
using core::SupportLevel;
constexpr SupportLevel full = SupportLevel::Supported;
constexpr SupportLevel part = SupportLevel::Partial;
constexpr SupportLevel none = SupportLevel::Unsupported;

std::string split_describe_update(const core::NavPageUpdate& update) {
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

std::string split_describe_row(std::optional<std::uint64_t> row) { return row ? std::to_string(*row) : std::string("-"); }

// A row style as text, so that styles holding a NaN can be told apart.
std::string split_style(const std::optional<spec::Color>& style) {
    if (!style) return "none";
    return std::visit(Overloaded{[](const spec::Rgba& c) { return fmt::format("{} {} {} {}", c.red, c.green, c.blue, c.alpha); },
                                 [](const spec::AdaptiveColor&) { return std::string("pair"); },
                                 [](const spec::ThemedColor& t) {
                                     return fmt::format("slot {} {}", int(t.slot), t.alpha.value_or(-1.0));
                                 }},
                      style->value());
}

class SplitNavStore final : public core::NavStateStore {
public:
    std::map<std::string, std::string> saved;
    std::vector<std::pair<std::string, std::string>> saves;
    std::optional<std::string> load(const std::string& key) override {
        auto found = saved.find(key);
        return found == saved.end() ? std::nullopt : std::optional(found->second);
    }
    void save(const std::string& key, const std::string& state) override {
        saved[key] = state;
        saves.emplace_back(key, state);
    }
};

class SplitViewTest : public testing::PiecesTest {
public:
    // Updates to the nav and menu nodes, pages created ("page:Title") and nodes removed, in order.
    std::vector<std::string> log;
    std::vector<core::nav_menu_update::Rows> menu_rows;
    std::vector<core::NavMenuProps> menu_props;
    std::vector<core::NavNodeProps> nav_props;
    std::vector<std::string> built;  // page contents, by key
    std::vector<std::string> element_ids;
    NodeId list_node;  // the last "yat.list" created
    std::vector<core::ImageProps> images;
    std::vector<std::string> image_patches;  // "tint" or "source"
    std::vector<std::pair<NodeId, std::optional<spec::Color>>> row_styles;
    std::map<Cap, SupportLevel> caps;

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
        answers.create_node = [this, next = answers.create_node](std::string_view kind, core::PropsRef props,
                                                                 std::shared_ptr<core::Layout> layout,
                                                                 core::LayoutParams params, bool native, bool boundary,
                                                                 ScopeKey owner) {
            const NodeId id = next(kind, props, std::move(layout), params, native, boundary, owner);
            if (const auto* page = props.get<core::NavPageProps>(); page && page->column == 2)
                log.push_back("page:" + page->title);
            if (const auto* menu = props.get<core::NavMenuProps>()) menu_props.push_back(*menu);
            if (const auto* nav = props.get<core::NavNodeProps>()) nav_props.push_back(*nav);
            if (kind == "yat.list") list_node = id;
            if (const auto* image = props.get<core::ImageProps>()) images.push_back(*image);
            return id;
        };
        answers.update_props = [this, next = answers.update_props](NodeId node, core::BoxedProps props, bool relayout) {
            if (const auto* update = props.get<core::NavPageUpdate>()) log.push_back(split_describe_update(*update));
            if (const auto* style = props.get<core::NavRowStyle>()) row_styles.emplace_back(node, style->entry);
            if (const auto* patch = props.get<core::ImagePatch>())
                image_patches.push_back(std::holds_alternative<core::image_patch::Tint>(*patch) ? "tint" : "source");
            if (const auto* update = props.get<core::NavMenuUpdate>()) {
                namespace m = core::nav_menu_update;
                std::visit(Overloaded{[&](const m::Rows& rows) {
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
        answers.set_element_id = [this](NodeId node, std::string id) {
            element_ids.push_back(id);
            real->set_element_id(node, std::move(id));
        };
        answers.remove_node = [this](NodeId node) {
            log.push_back("remove");
            real->remove_node(node);
        };
        fake->answers.supports = [this](Cap cap) {
            if (auto found = caps.find(cap); found != caps.end()) return found->second;
            switch (cap) {
                case Cap::NavTabsAdaptive: case Cap::NavRepresent: case Cap::NavContentList: return none;
                case Cap::NavReorder: return part;
                default: return full;
            }
        };
    }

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
        for (const char* id : {"a", "b", "c"}) view = std::move(view).item(item(id, std::string(1, char(id[0] - 32))));
        return view;
    }

    // One row per key the signal holds, titled by its upper-case first letter.
    NavItemsClosure rows_of(reactive::Signal<std::vector<std::string>> ids) {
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

    NavSplitHandle build_split(NavSplitView view) {
        return build_nav_split_view(std::move(view), tree->main_root());
    }

    std::size_t back_actions(const NavSplitHandle& handle) const {
        return handle.selection->context.back_handlers->read()->size();
    }
    std::size_t pages(const NavSplitHandle& handle) const { return handle.selection->pages->read()->size(); }
};

// ---- Display mode ---------------------------------------------------------------------------

TEST(NavDisplayMode, FollowsTheCapabilitiesTheOptionsAndTheSizeClass) {
    const NavCapabilities winui{full, full, none, none, none};
    const NavCapabilities follows{full, full, full, full, none};
    const NavCapabilities represents{full, full, full, part, none};
    using SC = std::optional<core::SizeClass>;
    const SC unknown;
    const SC compact = core::SizeClass{0, 1};
    const SC medium = core::SizeClass{1, 1};
    const SC wide = core::SizeClass{2, 2};
    struct Row {
        const char* name;
        NavCapabilities caps;
        std::uint8_t policy, override_mode;
        SC size;
        std::uint8_t style, mode;
        bool forced;
    };
    const Row rows[] = {
        {"winui unknown", winui, 2, 255, unknown, 0, 0, false},
        {"winui compact", winui, 2, 255, compact, 0, 0, false},
        {"winui wide", winui, 2, 255, wide, 0, 0, false},
        {"override 1", winui, 2, 1, wide, 1, 1, true},
        {"override 2", winui, 2, 2, wide, 2, 2, true},
        {"override 2 without tabs", {full, none, none, none, none}, 2, 2, wide, 0, 0, true},
        {"override 2 without tabs or split", {part, none, none, none, none}, 2, 2, wide, 1, 1, true},
        {"split partial", {part, full, none, none, none}, 2, 255, wide, 1, 1, false},
        {"split unsupported", {none, full, none, none, none}, 2, 255, wide, 1, 1, false},
        {"following, compact", follows, 2, 255, compact, 1, 1, false},
        {"following, unknown", follows, 2, 255, unknown, 0, 0, false},
        {"following, medium", follows, 2, 255, medium, 0, 0, false},
        {"adaptive, compact", follows, 0, 255, compact, 2, 2, false},
        {"adaptive, medium", follows, 0, 255, medium, 3, 3, false},
        {"adaptive, wide", follows, 0, 255, wide, 0, 0, false},
        {"adaptive, unknown height", follows, 0, 255, core::SizeClass{0, 255}, 0, 0, false},
        {"adaptive without adaptive tabs", {full, full, none, full, none}, 0, 255, compact, 1, 1, false},
        {"adaptive without tabs counts as split", {full, none, full, full, none}, 0, 255, compact, 1, 1, false},
        {"tabs policy", winui, 1, 255, wide, 1 + 1, 2, false},
        {"re-presenting, adaptive", represents, 0, 255, compact, 2, 2, false},
        {"re-presenting, split policy", represents, 2, 255, compact, 0, 1, false},
        {"re-presenting, tabs policy", {full, full, none, part, none}, 1, 255, wide, 2, 2, false},
        {"re-presenting, forced", represents, 0, 3, wide, 3, 3, true},
        {"override 0 without split", {part, full, none, none, none}, 2, 0, wide, 1, 1, true},
        {"adaptive, not re-presenting", winui, 0, 255, compact, 0, 0, false},
        // The width class decides and the height class only has to be known:
        // a narrow tall window and a wide short one are not the other way round.
        {"following, narrow and tall", follows, 2, 255, core::SizeClass{0, 2}, 1, 1, false},
        {"following, wide and short", follows, 2, 255, core::SizeClass{2, 0}, 0, 0, false},
        {"following, narrow, unknown height", follows, 2, 255, core::SizeClass{0, 255}, 0, 0, false},
        {"adaptive, narrow and tall", follows, 0, 255, core::SizeClass{0, 2}, 2, 2, false},
        {"adaptive, medium and short", follows, 0, 255, core::SizeClass{1, 0}, 3, 3, false},
        {"adaptive, wide and medium height", follows, 0, 255, core::SizeClass{2, 1}, 0, 0, false},
    };
    for (const Row& row : rows) {
        const NavModeDecision got = nav_decide_mode(row.caps, row.policy, row.override_mode, row.size);
        EXPECT_EQ(int(got.style), int(row.style)) << row.name;
        EXPECT_EQ(int(got.mode), int(row.mode)) << row.name;
        EXPECT_EQ(got.forced, row.forced) << row.name;
    }
}

// ---- Building ------------------------------------------------------------------------------

TEST_F(SplitViewTest, TheDefaultsShowTheMenuInModeZeroWithNoModeEffectOrHandler) {
    run([&](auto& loop) {
        start_split();
        const auto selection = selection_cell("");
        const NavSplitHandle handle = build_split(three_rows(selection));
        loop.run_pending();
        ASSERT_EQ(nav_props.size(), 1u);
        EXPECT_EQ(nav_props[0].style, 0);
        EXPECT_TRUE(nav_props[0].automatic);
        EXPECT_TRUE(nav_props[0].sidebar_toggle);
        EXPECT_EQ(nav_props[0].content_column, 0u);
        ASSERT_EQ(menu_props.size(), 1u);
        EXPECT_EQ(menu_props[0].move_action, 2);
        EXPECT_EQ(menu_props[0].rows.titles, (std::vector<std::string>{"A", "B", "C"}));
        EXPECT_TRUE(menu_props[0].rows.ids.empty()) << "no header image";
        EXPECT_EQ(reactive::binding_value_untracked(selection), "a") << "the first row is selected";
        EXPECT_EQ(log, (std::vector<std::string>{"page:A", "Push(A,0)", "menu:Selected(0)"}));
        EXPECT_EQ(built, (std::vector<std::string>{"a"}));
        EXPECT_EQ(back_actions(handle), 1u);

        log.clear();
        core::report_size_class(core::current_window(), core::SizeClass{0, 1});
        fake->emit(handle.node, core::ev::PaneVisible{false});
        fake->emit(handle.node, core::ev::Mode{2});
        loop.run_pending();
        EXPECT_TRUE(log.empty()) << "no mode effect and no presentation handler";
        EXPECT_EQ(*handle.selection->mode->read(), 0);
    });
}

// Rows "a" (gated), "b" (gated), "s" (not gated); the update sequence of selecting "b"
// and then "s" after the view was built with "a" selected.
TEST_F(SplitViewTest, SelectingSendsTheUpdatesOfItsMode) {
    struct Row {
        const char* name;
        std::uint8_t mode;
        bool column;  // a content column the backend supports in part
        std::optional<bool> unlock;
        std::vector<std::string> to_b;
        std::vector<std::string> to_s;
        std::size_t back_actions_after;
    };
    const Row rows[] = {
        {"split", 0, false, std::nullopt,
         {"Pop", "remove", "page:B", "Push(B,0)", "menu:Selected(1)"},
         {"Pop", "remove", "page:S", "Push(S,0)", "menu:Selected(2)"}, 1},
        {"stacked", 1, false, std::nullopt,
         {"Pop", "remove", "page:B", "Push(B,0)", "menu:Selected(1)"},
         {"Pop", "remove", "page:S", "Push(S,0)", "menu:Selected(2)"}, 1},
        {"tabs", 2, false, std::nullopt, {"ShowPage(1)", "menu:Selected(1)"}, {"ShowPage(2)", "menu:Selected(2)"}, 0},
        {"medium tabs", 3, false, std::nullopt, {"ShowPage(1)", "menu:Selected(1)"}, {"ShowPage(2)", "menu:Selected(2)"}, 0},
        {"split, gate never active", 0, true, false,
         {"Pop", "remove", "page:B", "Push(B,0)", "menu:Selected(1)"},
         {"Pop", "remove", "Column(0)", "page:S", "Push(S,0)", "menu:Selected(2)"}, 1},
        {"stacked, locked", 1, true, false,
         {"Gate(1)", "menu:Selected(1)"},
         {"Column(0)", "Gate(0)", "page:S", "Push(S,0)", "menu:Selected(2)"}, 1},
        {"stacked, unlocked", 1, true, true,
         {"Pop", "remove", "page:B", "Push(B,0)", "menu:Selected(1)"},
         {"Pop", "remove", "Column(0)", "Gate(0)", "page:S", "Push(S,0)", "menu:Selected(2)"}, 1},
        {"stacked, column without unlock", 1, true, std::nullopt,
         {"Pop", "remove", "page:B", "Push(B,0)", "menu:Selected(1)"},
         {"Pop", "remove", "Column(0)", "page:S", "Push(S,0)", "menu:Selected(2)"}, 1},
    };
    for (const Row& row : rows) {
        run([&](auto& loop) {
            start_split();
            if (row.column) caps[Cap::NavContentList] = part;
            const auto selection = selection_cell("a");
            NavSplitView view{.selection = selection};
            view.mode_override = row.mode;
            view = std::move(view).item(item("a", "A")).item(item("b", "B")).item(item("s", "S"));
            if (row.column) {
                view.gate_content = std::make_shared<const std::function<core::BoxedPiece()>>([] { return empty_piece(); });
                view.gate = std::make_shared<const std::function<bool(const std::string&)>>(
                    [](const std::string& key) { return key != "s"; });
            }
            if (row.unlock) view.unlock = reactive::make_binding_cell(reactive::create_signal(*row.unlock));
            const NavSplitHandle handle = build_split(std::move(view));
            loop.run_pending();
            log.clear();
            reactive::binding_write(selection, std::string("b"));
            loop.run_pending();
            EXPECT_EQ(log, row.to_b) << row.name;
            log.clear();
            reactive::binding_write(selection, std::string("s"));
            loop.run_pending();
            EXPECT_EQ(log, row.to_s) << row.name;
            EXPECT_EQ(back_actions(handle), row.back_actions_after) << row.name;
            log.clear();
            reactive::binding_write(selection, std::string("s"));
            loop.run_pending();
            EXPECT_TRUE(log.empty()) << row.name << ": selecting the selected row again";
        });
    }
}

TEST_F(SplitViewTest, AnUnknownOrEmptyKeyClearsTheSidebarSelection) {
    run([&](auto& loop) {
        start_split();
        const auto selection = selection_cell("b");
        const NavSplitHandle handle = build_split(three_rows(selection));
        loop.run_pending();
        log.clear();
        select_row(*handle.selection, "zzz");
        EXPECT_EQ(log, (std::vector<std::string>{"Pop", "remove", "menu:Selected(-)"}));
        EXPECT_EQ(*handle.selection->selected->read(), std::nullopt);
        EXPECT_EQ(back_actions(handle), 0u);
        log.clear();
        select_row(*handle.selection, "");
        EXPECT_EQ(log, (std::vector<std::string>{"menu:Selected(-)"}));
    });
}

TEST_F(SplitViewTest, AGatedRowBuildsTheGatedPageAndADynamicTitleFollowsItsSource) {
    run([&](auto& loop) {
        start_split();
        const auto title = reactive::create_signal(std::string("Tags"));
        std::vector<std::string> gated;
        const auto selection = selection_cell("a");
        NavSplitView view;
        view.selection = selection;
        view = std::move(view).item(item("a", "A"));
        view = std::move(view).item(NavItem("t", computed([=] { return title.get(); })).with_content([this] {
            built.push_back("t");
            return empty_piece();
        }));
        view.gate = std::make_shared<const std::function<bool(const std::string&)>>(
            [](const std::string& key) { return key == "a"; });
        view.gate_page = std::make_shared<const std::function<core::BoxedPiece(const std::string&)>>(
            [&](const std::string& key) {
                gated.push_back(key);
                return empty_piece();
            });
        build_split(std::move(view));
        loop.run_pending();
        EXPECT_EQ(gated, (std::vector<std::string>{"a"})) << "no content column: the gated page";
        EXPECT_TRUE(built.empty());
        reactive::binding_write(selection, std::string("t"));
        loop.run_pending();
        EXPECT_EQ(built, (std::vector<std::string>{"t"})) << "a row that is not gated builds its own page";
        log.clear();
        title.set("Labels");
        loop.run_pending();
        EXPECT_EQ(log, (std::vector<std::string>{"SetTitle(Labels)", "menu:Rows(1)"}));
        ASSERT_FALSE(menu_rows.empty());
        EXPECT_EQ(menu_rows.back().changed, (std::vector<std::uint64_t>{1}));
    });
}

// ---- Mode changes ---------------------------------------------------------------------------

TEST_F(SplitViewTest, LeavingTheTabsKeepsTheSelectedPageAndOneBackAction) {
    run([&](auto& loop) {
        start_split();
        const auto selection = selection_cell("b");
        NavSplitView view = three_rows(selection);
        view.mode_override = 3;
        const NavSplitHandle handle = build_split(std::move(view));
        loop.run_pending();
        ASSERT_EQ(pages(handle), 3u);
        EXPECT_EQ(built, (std::vector<std::string>{"a", "b", "c"}));

        log.clear();
        nav_apply_presentation(handle.presentation, 2);
        EXPECT_TRUE(log.empty()) << "3 to 2 touches no page";
        EXPECT_EQ(pages(handle), 3u);

        nav_apply_presentation(handle.presentation, 0);
        loop.run_pending();
        EXPECT_EQ(log, (std::vector<std::string>{"remove", "remove"}));
        ASSERT_EQ(pages(handle), 1u);
        EXPECT_EQ(handle.selection->pages->read()->front().row_id, "b");
        EXPECT_EQ(back_actions(handle), 1u);
        EXPECT_EQ(handle.presentation.mode_signal.get_untracked(), 0);
        EXPECT_TRUE(*handle.selection->context.flag->read());

        log.clear();
        nav_apply_presentation(handle.presentation, 2);
        loop.run_pending();
        EXPECT_EQ(log, (std::vector<std::string>{"page:A", "ShowPage(1)", "menu:Selected(0)", "ShowPage(0)",
                                                 "menu:Selected(1)", "page:C", "ShowPage(2)", "menu:Selected(2)",
                                                 "ShowPage(0)", "menu:Selected(1)"}));
        EXPECT_EQ(pages(handle), 3u);
    });
}

TEST_F(SplitViewTest, AWindowThatNarrowsStacksTheViewAndWideningSplitsItAgain) {
    run([&](auto& loop) {
        start_split();
        caps[Cap::NavRepresent] = full;
        const auto selection = selection_cell("");
        const NavSplitHandle handle = build_split(three_rows(selection));
        loop.run_pending();
        log.clear();
        const NodeId window = core::current_window();
        core::report_size_class(window, core::SizeClass{0, 1});
        loop.run_pending();
        EXPECT_EQ(log, (std::vector<std::string>{"DisplayMode(1)"}));
        EXPECT_EQ(*handle.selection->mode->read(), 1);
        log.clear();
        core::report_size_class(window, core::SizeClass{0, 2});
        loop.run_pending();
        EXPECT_TRUE(log.empty()) << "the same mode";
        core::report_size_class(window, core::SizeClass{1, 1});
        loop.run_pending();
        EXPECT_EQ(log, (std::vector<std::string>{"DisplayMode(0)"}));
        EXPECT_EQ(pages(handle), 1u);
        EXPECT_EQ(back_actions(handle), 1u);
    });
}

TEST_F(SplitViewTest, ABackendThatRepresentsReportsTheModeItChose) {
    run([&](auto& loop) {
        start_split();
        caps[Cap::NavRepresent] = part;
        const auto selection = selection_cell("a");
        const NavSplitHandle handle = build_split(three_rows(selection));
        loop.run_pending();
        fake->emit(handle.node, core::ev::Mode{2});
        loop.run_pending();
        EXPECT_EQ(*handle.selection->mode->read(), 2);
        EXPECT_EQ(pages(handle), 3u);
        fake->emit(handle.node, core::ev::PaneVisible{true});
        loop.run_pending();
        EXPECT_EQ(*handle.selection->mode->read(), 0);
        EXPECT_EQ(pages(handle), 1u);
    });
}

// ---- The rows effect ----------------------------------------------------------------------

TEST_F(SplitViewTest, TheMenuHearsOnlyRowsThatShowDifferently) {
    run([&](auto& loop) {
        start_split();
        const auto selection = selection_cell("a");
        const auto same_title = reactive::create_signal(false);
        const auto section_id = reactive::create_signal(std::string("tools"));
        const auto section_title = reactive::create_signal(std::string("Tools"));
        const auto badge = reactive::create_signal(std::string());
        NavSplitView view;
        view.selection = selection;
        view = std::move(view).item(item("a", "A"));
        view = std::move(view).item(NavItem("b", computed([=] { return same_title.get() ? std::string("B") : std::string("B"); })));
        view = std::move(view).item(NavItemsClosure([=] {
            std::vector<NavItem> out;
            out.push_back(NavItem("c", std::string("C")).with_section(section_id.get(), computed([=] { return section_title.get(); })));
            out.push_back(NavItem("d", std::string("D")).with_badge([=] { return badge.get(); }));
            return out;
        }));
        build_split(std::move(view));
        loop.run_pending();
        log.clear();

        same_title.set(true);
        section_id.set("elsewhere");
        loop.run_pending();
        EXPECT_TRUE(log.empty()) << "the same title again, a section id alone";

        badge.set("5");
        loop.run_pending();
        EXPECT_EQ(log, (std::vector<std::string>{"menu:Rows(0)"}));
        ASSERT_EQ(menu_rows.size(), 1u);
        EXPECT_EQ(menu_rows[0].changed, (std::vector<std::uint64_t>{3}));
        EXPECT_EQ(menu_rows[0].rows.badges[3], std::optional<std::string>("5"));

        section_title.set("Tools and more");
        loop.run_pending();
        ASSERT_EQ(menu_rows.size(), 2u);
        EXPECT_EQ(menu_rows[1].changed, std::nullopt) << "a header title changed";
    });
}

TEST_F(SplitViewTest, ASelectedRowThatGoesAwayIsDroppedUnlessKeptAndThePageFollows) {
    struct Row {
        const char* name;
        std::uint8_t mode;
        bool keep;
        std::vector<std::string> expected;
        std::string selection;
        std::size_t pages;
    };
    const Row rows[] = {
        {"split", 0, false, {"remove", "menu:Rows(0)", "page:A", "Push(A,0)", "menu:Selected(0)"}, "a", 1},
        {"stacked", 1, false, {"remove", "menu:Rows(-)", "menu:Selected(-)", "menu:Selected(-)"}, "", 0},
        {"kept", 0, true, {"menu:Rows(-)"}, "c", 1},
        {"kept, stacked", 1, true, {"menu:Rows(-)"}, "c", 1},
    };
    for (const Row& row : rows) {
        run([&](auto& loop) {
            start_split();
            const auto selection = selection_cell("c");
            const auto ids = reactive::create_signal(std::vector<std::string>{"a", "b", "c"});
            NavSplitView view;
            view.selection = selection;
            view.mode_override = row.mode;
            view = std::move(view).item(rows_of(ids));
            if (row.keep)
                view.keep_page = std::make_shared<const std::function<bool(const std::string&)>>(
                    [](const std::string& key) { return key == "c"; });
            const NavSplitHandle handle = build_split(std::move(view));
            loop.run_pending();
            log.clear();
            ids.set({"a", "b"});
            loop.run_pending();
            EXPECT_EQ(log, row.expected) << row.name;
            EXPECT_EQ(reactive::binding_value_untracked(selection), row.selection) << row.name;
            EXPECT_EQ(pages(handle), row.pages) << row.name;
        });
    }
}

TEST_F(SplitViewTest, ARowThatGoesAndReturnsIsBuiltAFreshPageWhenSelectedAgain) {
    run([&](auto& loop) {
        start_split();
        const auto selection = selection_cell("c");
        const auto ids = reactive::create_signal(std::vector<std::string>{"a", "b", "c"});
        const NavSplitHandle handle = build_split(rows_view(selection, ids));
        loop.run_pending();
        ASSERT_EQ(pages(handle), 1u);
        const NodeId first = handle.selection->pages->read()->front().node;
        const ScopeKey first_scope = handle.selection->pages->read()->front().scope;

        ids.set({"a", "b"});
        loop.run_pending();
        EXPECT_FALSE(tree->contains(first));
        EXPECT_FALSE(reactive::scope_is_alive(first_scope));
        ids.set({"a", "b", "c"});
        loop.run_pending();
        built.clear();
        reactive::binding_write(selection, std::string("c"));
        loop.run_pending();
        EXPECT_EQ(built, std::vector<std::string>{"c"});
        ASSERT_EQ(pages(handle), 1u);
        EXPECT_NE(handle.selection->pages->read()->front().node, first);
    });
}

TEST_F(SplitViewTest, ASelectionThatIsNoRowIsCorrectedByTheNextChangeOfTheRowsOnly) {
    run([&](auto& loop) {
        start_split();
        const auto selection = selection_cell("b");
        const auto ids = reactive::create_signal(std::vector<std::string>{"a", "b", "c"});
        const NavSplitHandle handle = build_split(rows_view(selection, ids));
        loop.run_pending();
        reactive::binding_write(selection, std::string("zzz"));
        loop.run_pending();
        EXPECT_EQ(reactive::binding_value_untracked(selection), "zzz") << "a selection alone is not checked";
        EXPECT_EQ(pages(handle), 0u);
        ids.set({"a", "c"});
        loop.run_pending();
        EXPECT_EQ(reactive::binding_value_untracked(selection), "a") << "dropped, then the first row";
        EXPECT_EQ(pages(handle), 1u);
    });
}

TEST_F(SplitViewTest, InTheTabsMovedRowsReorderTheirPagesOnce) {
    run([&](auto& loop) {
        start_split();
        const auto selection = selection_cell("b");
        const auto ids = reactive::create_signal(std::vector<std::string>{"a", "b", "c"});
        NavSplitView view;
        view.selection = selection;
        view.mode_override = 2;
        view = std::move(view).item(rows_of(ids));
        const NavSplitHandle handle = build_split(std::move(view));
        loop.run_pending();
        EXPECT_EQ(built, (std::vector<std::string>{"a", "b", "c"}));
        log.clear();
        ids.set({"b", "c", "a"});
        loop.run_pending();
        EXPECT_EQ(log, (std::vector<std::string>{"menu:Rows(0)", "ReorderPages(1,2,0)", "ShowPage(0)", "menu:Selected(0)"}));
        std::vector<std::string> order;
        for (const NavPageRecord& record : *handle.selection->pages->read()) order.push_back(record.row_id);
        EXPECT_EQ(order, (std::vector<std::string>{"b", "c", "a"}));
        EXPECT_EQ(built.size(), 3u) << "no page was built again";

        log.clear();
        ids.set({"b", "c", "a", "d"});
        loop.run_pending();
        EXPECT_EQ(log, (std::vector<std::string>{"menu:Rows(0)", "page:D", "ShowPage(3)", "menu:Selected(3)",
                                                 "ShowPage(0)", "menu:Selected(0)"}))
            << "a new row gets its page at the end, in row order";
    });
}

// ---- Routes, back, restoring and saving ------------------------------------------------------

TEST_F(SplitViewTest, TheRouteHostsOneSegmentIsTheSelectedRow) {
    run([&](auto& loop) {
        start_split();
        const auto selection = selection_cell("b");
        const NavSplitHandle handle = build_split(three_rows(selection));
        loop.run_pending();
        const core::NavHost& host = handle.route_host;
        ASSERT_TRUE(handle.host_id);
        EXPECT_EQ(host.current_segment(), "b");
        EXPECT_EQ(host.current_path(), (std::vector<std::string>{"b"}));
        EXPECT_FALSE(host.navigate_to("zzz"));
        EXPECT_FALSE(host.push_segment("zzz"));
        EXPECT_FALSE(host.push_segment("")) << "no row has the empty key";
        EXPECT_EQ(reactive::binding_value_untracked(selection), "b") << "a refused segment changes nothing";
        EXPECT_TRUE(host.push_segment("c"));
        EXPECT_EQ(reactive::binding_value_untracked(selection), "c");
        EXPECT_TRUE(host.navigate_to(""));
        EXPECT_EQ(reactive::binding_value_untracked(selection), "");
        EXPECT_TRUE(host.current_path().empty());
        EXPECT_FALSE(host.go_back()) << "nothing selected: an enclosing host may take the step";
        EXPECT_TRUE(host.navigate_to("a"));
        EXPECT_TRUE(host.go_back());
        EXPECT_EQ(reactive::binding_value_untracked(selection), "");
        EXPECT_EQ(host.priority(), 0u);
        EXPECT_TRUE(host.is_enabled());
        EXPECT_EQ(host.order, 0u);
    });
}

TEST_F(SplitViewTest, TheRouteHostTakesItsPriorityGatesAndOrderFromWhereItWasBuilt) {
    run([&](auto& loop) {
        start_split();
        reactive::provide_context(reactive::current_owner(), std::make_shared<NavPriority>(NavPriority{7}));
        bool open = true;
        const NavGate gate = std::make_shared<const std::function<bool()>>([&open] { return open; });
        NavSplitHandle handle = with_nav_gate(gate, std::nullopt, [&] { return build_split(three_rows(selection_cell(""))); });
        loop.run_pending();
        EXPECT_EQ(handle.route_host.priority(), 7u);
        EXPECT_EQ(handle.route_host.order, 1u);
        EXPECT_TRUE(handle.route_host.is_enabled());
        open = false;
        EXPECT_FALSE(handle.route_host.is_enabled());

        NavSplitView unregistered = three_rows(selection_cell(""));
        unregistered.route_host = false;
        EXPECT_FALSE(build_split(std::move(unregistered)).host_id);
    });
}

TEST_F(SplitViewTest, AViewThatAnswersRoutesRegistersTheSidebarIdWhileItsOwnerLives) {
    run([&](auto&) {
        start_split();
        const NodeId window = core::current_window();
        auto live = [&] { return element_id_registrations(window, "sidebar"); };
        struct Row {
            const char* name;
            bool route_host;
            std::uint64_t while_built;
        };
        const Row rows[] = {{"the planner's", true, 1}, {"the settings window's", false, 0}};
        for (const Row& row : rows) {
            const ScopeKey owner = reactive::create_child_scope();
            reactive::with_owner(owner, [&] {
                NavSplitView view = three_rows(selection_cell(""));
                view.route_host = row.route_host;
                build_split(std::move(view));
            });
            EXPECT_EQ(live(), row.while_built) << row.name;
            reactive::dispose_scope(owner);
            EXPECT_EQ(live(), 0u) << row.name << ": released with the owner";
        }
    });
}

TEST_F(SplitViewTest, BackOnAnUnlockedGatedPageLocksItAndKeepsTheSelection) {
    run([&](auto& loop) {
        start_split();
        caps[Cap::NavContentList] = part;
        const auto selection = selection_cell("a");
        const auto unlock = reactive::create_signal(true);
        NavSplitView view = three_rows(selection);
        view.mode_override = 1;
        view.unlock = reactive::make_binding_cell(unlock);
        view.gate_content = std::make_shared<const std::function<core::BoxedPiece()>>([] { return empty_piece(); });
        const NavSplitHandle handle = build_split(std::move(view));
        loop.run_pending();
        ASSERT_TRUE(*handle.selection->gate_shown->read());
        EXPECT_EQ(back_actions(handle), 2u) << "the gate's and the page's";
        EXPECT_TRUE(handle.route_host.go_back());
        loop.run_pending();
        EXPECT_FALSE(unlock.get_untracked());
        EXPECT_EQ(reactive::binding_value_untracked(selection), "a");
        EXPECT_EQ(pages(handle), 0u) << "the unlock effect closed the page";
        EXPECT_EQ(back_actions(handle), 1u);

        log.clear();
        unlock.set(true);
        loop.run_pending();
        EXPECT_EQ(log, (std::vector<std::string>{"page:A", "Push(A,0)", "menu:Selected(0)"}));
        log.clear();
        fake->emit(handle.node, core::ev::Back{0});
        loop.run_pending();
        EXPECT_FALSE(unlock.get_untracked()) << "the native back runs the last back action";
        EXPECT_EQ(log, (std::vector<std::string>{"Pop", "remove"}));
    });
}

TEST_F(SplitViewTest, NativeBackRunsTheLastActionOrLocksAGatedPageBesideTheList) {
    run([&](auto& loop) {
        start_split();
        const auto selection = selection_cell("a");
        const auto unlock = reactive::create_signal(true);
        NavSplitView view = three_rows(selection);
        view.unlock = reactive::make_binding_cell(unlock);
        view.gate_content = std::make_shared<const std::function<core::BoxedPiece()>>([] { return empty_piece(); });
        view.gate = std::make_shared<const std::function<bool(const std::string&)>>(
            [](const std::string& key) { return key != "c"; });
        const NavSplitHandle handle = build_split(std::move(view));
        loop.run_pending();
        EXPECT_EQ(log.back(), "BackAvailable(1)") << "a gated row's page beside the list counts";

        fake->emit(handle.node, core::ev::Back{0});
        loop.run_pending();
        EXPECT_FALSE(unlock.get_untracked());
        EXPECT_EQ(reactive::binding_value_untracked(selection), "a");
        EXPECT_EQ(log.back(), "BackAvailable(0)");

        fake->emit(handle.node, core::ev::Back{0});
        loop.run_pending();
        EXPECT_EQ(reactive::binding_value_untracked(selection), "") << "no longer counting: the page's action runs";
    });
}

TEST_F(SplitViewTest, TheSearchReportsReachTheCallbacksHeldNowAndPicksAndScopesStayApart) {
    run([&](auto& loop) {
        start_split();
        const auto query = reactive::create_signal(std::string());
        const auto scope = reactive::create_signal(std::uint64_t{0});
        std::vector<std::string> heard;
        auto hear = [&](std::string who) {
            return std::make_shared<const std::function<void(std::uint64_t)>>(
                [&heard, who](std::uint64_t index) { heard.push_back(fmt::format("{} {}", who, index)); });
        };
        const auto chosen = reactive::create_signal<SuggestionChosen>(hear("first"));
        SidebarSearch search{.text = reactive::make_binding_cell(query), .placement = SearchPlacement::Inline};
        search.scope = reactive::make_binding_cell(scope);
        search.on_submit = std::make_shared<const std::function<void(const std::string&)>>(
            [&](const std::string& text) { heard.push_back("submit " + text); });
        search.on_suggestion = chosen;
        NavSplitView view = three_rows(selection_cell("a"));
        view.search = search;
        const NavSplitHandle handle = build_split(std::move(view));
        loop.run_pending();

        fake->emit(handle.node, core::ev::SearchChanged{"mi"});
        fake->emit(handle.node, core::ev::SearchValue{2});
        chosen.set(hear("second"));
        fake->emit(handle.node, core::ev::SearchValue{0});
        fake->emit(handle.node, core::ev::SearchSubmitted{"milk"});
        chosen.set(nullptr);
        fake->emit(handle.node, core::ev::SearchValue{1});
        loop.run_pending();
        EXPECT_EQ(query.get_untracked(), "mi");
        EXPECT_EQ(heard, (std::vector<std::string>{"first 2", "second 0", "submit milk"}))
            << "each pick goes to the callback the signal holds when it arrives; none held: nothing";
        EXPECT_EQ(scope.get_untracked(), 0u) << "a pick is never the scope";
        fake->emit(handle.node, core::ev::Selected{3});
        loop.run_pending();
        EXPECT_EQ(scope.get_untracked(), 3u) << "the scope comes on its own report, picks heard or not";
        fake->emit(handle.node, core::ev::Selected{-1});
        loop.run_pending();
        EXPECT_EQ(scope.get_untracked(), 3u) << "no scope selected: the last one stays";

        NavSplitView plain = three_rows(selection_cell("a"));
        search.on_suggestion.reset();
        plain.search = search;
        const NavSplitHandle other = build_split(std::move(plain));
        loop.run_pending();
        fake->emit(other.node, core::ev::SearchValue{5});
        fake->emit(other.node, core::ev::Selected{1});
        loop.run_pending();
        EXPECT_EQ(scope.get_untracked(), 1u) << "without a pick callback a pick is still no scope";
        EXPECT_EQ(heard.size(), 3u);
    });
}

TEST_F(SplitViewTest, TheSelectionIsRestoredFromTheStoreAndSavedWhenItChanges) {
    struct Row {
        const char* name;
        std::optional<std::string> saved;
        std::uint8_t mode;
        bool deep_link;
        std::string expected;
    };
    const Row rows[] = {
        {"a saved row", "c", 255, false, "c"},
        {"a row that is gone", "zzz", 255, false, "b"},
        {"nothing saved", std::nullopt, 255, false, "b"},
        {"an empty selection, stacked", "", 1, false, ""},
        {"a deep link pending", "c", 255, true, "b"},
    };
    for (const Row& row : rows) {
        run([&](auto& loop) {
            start_split();
            const yat::testing::EnvGuard link("YAT_DEEPLINK", row.deep_link ? std::optional<std::string>("planner://x")
                                                                             : std::nullopt);
            auto store = std::make_shared<SplitNavStore>();
            if (row.saved) store->saved["sidebar"] = *row.saved;
            core::install_nav_store(store);
            const auto selection = selection_cell("b");
            NavSplitView view = three_rows(selection);
            view.state_key = "sidebar";
            view.mode_override = row.mode;
            build_split(std::move(view));
            loop.run_pending();
            EXPECT_EQ(reactive::binding_value_untracked(selection), row.expected) << row.name;
            EXPECT_EQ(store->saves, (std::vector<std::pair<std::string, std::string>>{{"sidebar", row.expected}}))
                << row.name << ": saved once at build";
            reactive::binding_write(selection, std::string("a"));
            loop.run_pending();
            reactive::binding_write(selection, std::string("a"));
            loop.run_pending();
            EXPECT_EQ(store->saves.size(), 2u) << row.name;
            EXPECT_EQ(store->saved["sidebar"], "a") << row.name;
            core::install_nav_store(nullptr);
        });
    }
}

// ---- The menu -----------------------------------------------------------------------------

TEST_F(SplitViewTest, ChoosingAMenuRowSelectsItAndReportsItsRoute) {
    run([&](auto& loop) {
        start_split();
        const auto selection = selection_cell("a");
        std::vector<std::string> routes;
        core::set_route_observer([&](const std::string& route, const std::optional<std::string>&) { routes.push_back(route); });
        const NavSplitHandle handle = build_split(three_rows(selection));
        loop.run_pending();
        const NodeId menu = *handle.selection->list_node->read();
        ASSERT_FALSE(menu.is_none());
        routes.clear();
        fake->emit(menu, core::ev::Selected{2});
        fake->emit(menu, core::ev::Selected{3});
        loop.run_pending();
        EXPECT_EQ(reactive::binding_value_untracked(selection), "c");
        ASSERT_FALSE(routes.empty());
        EXPECT_EQ(routes.back(), "c");
        EXPECT_EQ(std::count(routes.begin(), routes.end(), "c"), 1) << "a row past the end does nothing";
        core::set_route_observer(nullptr);
    });
}

// Rows "a", "b" (fixed), "c" (opens a section), "d", "e"; the guard lets every other row move.
TEST_F(SplitViewTest, ANativeMoveIsCheckedAsADragOfDisplayRows) {
    struct Row {
        std::uint64_t from, to;
        std::vector<std::string> moved;
    };
    const Row rows[] = {
        {3, 4, {"d", "e"}},
        {0, 2, {}},  // across the fixed row
        {0, 1, {}},  // onto the fixed row
        {3, 1, {}},  // across the section header
        {4, 5, {}},  // past the end
    };
    for (const Row& row : rows) {
        run([&](auto& loop) {
            start_split();
            caps[Cap::NavReorder] = full;
            std::vector<std::string> moved;
            NavSplitView view;
            view.selection = selection_cell("a");
            view = std::move(view).item(item("a", "A")).item(item("b", "B"));
            view = std::move(view).item(item("c", "C").with_section("tools", std::string("Tools")));
            view = std::move(view).item(item("d", "D")).item(item("e", "E"));
            view.row_move = NavRowMove::reorder(
                std::make_shared<const std::function<std::uint8_t(const std::string&)>>(
                    [](const std::string& key) { return key == "b" ? row_fixed : row_movable; }),
                std::make_shared<const std::function<void(const std::string&, const std::string&)>>(
                    [&](const std::string& from, const std::string& to) {
                        moved.push_back(from);
                        moved.push_back(to);
                    }));
            const NavSplitHandle handle = build_split(std::move(view));
            loop.run_pending();
            ASSERT_EQ(menu_props.size(), 1u);
            EXPECT_EQ(menu_props[0].move_action, 0);
            EXPECT_EQ(menu_props[0].rows.movable, (std::vector<bool>{true, false, true, true, true}));
            EXPECT_TRUE(menu_props[0].rows.kept_sorted.empty());
            fake->emit(*handle.selection->list_node->read(), core::ev::RowsMoved{row.from, row.to});
            loop.run_pending();
            EXPECT_EQ(moved, row.moved) << row.from << " to " << row.to;
        });
    }
}

TEST_F(SplitViewTest, TheMenuFlagFollowsItsSourceAndIsAskedForWhileOff) {
    run([&](auto& loop) {
        start_split();
        const auto on = reactive::create_signal(false);
        int requests = 0;
        NavSplitView view = three_rows(selection_cell("a"));
        view.menu_flag = NavMenuFlag{computed([=] { return on.get(); }),
                                     std::make_shared<const std::function<void()>>([&] {
                                         ++requests;
                                         on.set(true);
                                     })};
        const NavSplitHandle handle = build_split(std::move(view));
        loop.run_pending();
        ASSERT_EQ(menu_props.size(), 1u);
        EXPECT_FALSE(menu_props[0].flag);
        log.clear();
        fake->emit(*handle.selection->list_node->read(), core::ev::NavAction{});
        loop.run_pending();
        EXPECT_EQ(requests, 1);
        EXPECT_EQ(log, (std::vector<std::string>{"menu:Flag(1)", "menu:Flag(1)"}))
            << "the handler pushes what it reads, the effect the change";
        fake->emit(*handle.selection->list_node->read(), core::ev::NavAction{});
        loop.run_pending();
        EXPECT_EQ(requests, 1) << "not asked while on";
    });
}

TEST_F(SplitViewTest, ProgressIsClampedAndANumberThatIsNotOneHasNoValue) {
    run([&](auto& loop) {
        start_split();
        const auto value = reactive::create_signal(1.7);
        std::vector<core::NavRowProgress> sent;
        recording->answers.update_props = [&, next = recording->answers.update_props](NodeId node, core::BoxedProps props,
                                                                                     bool relayout) {
            if (const auto* update = props.get<core::NavMenuUpdate>())
                if (const auto* progress = std::get_if<core::nav_menu_update::Progress>(update)) sent = progress->entries;
            next(node, std::move(props), relayout);
        };
        NavSplitView view = three_rows(selection_cell("a"));
        view.badges = std::make_shared<const std::function<std::vector<NavRowBadge>()>>([=] {
            return std::vector<NavRowBadge>{{"b", true, value.get()}, {"zzz", true, 0.5}, {"c", true, std::nan("")},
                                            {"a", false, 0.5}};
        });
        build_split(std::move(view));
        loop.run_pending();
        EXPECT_EQ(sent, (std::vector<core::NavRowProgress>{{1, true, 1.0}, {2, false, 0.0}, {0, false, 0.0}}));
        sent.clear();
        value.set(-3.0);
        loop.run_pending();
        ASSERT_EQ(sent.size(), 3u);
        EXPECT_EQ(sent[0], (core::NavRowProgress{1, true, 0.0}));
        value.set(std::numeric_limits<double>::infinity());
        loop.run_pending();
        ASSERT_EQ(sent.size(), 3u);
        EXPECT_EQ(sent[0], (core::NavRowProgress{1, false, 0.0})) << "infinity has no value";
    });
}

TEST(NavRowFraction, TheFirstEntryOfTheKeyCountsClampedAndNothingCountsAsZero) {
    const double nan = std::nan("");
    const std::vector<NavRowBadge> entries = {{"half", true, 0.5},    {"off", false, 0.7},  {"over", true, 1.5},
                                              {"under", true, -0.5},  {"nan", true, nan},   {std::nullopt, true, 0.25},
                                              {"half", true, 0.9},    {"inf", true, std::numeric_limits<double>::infinity()}};
    const std::vector<std::pair<std::string, double>> cases = {
        {"half", 0.5}, {"off", 0.0}, {"over", 1.0}, {"under", 0.0}, {"nan", 0.0}, {"", 0.25}, {"inf", 0.0}, {"gone", 0.0}};
    for (const auto& [key, fraction] : cases) EXPECT_EQ(nav_row_fraction(entries, key), fraction) << key;
}

TEST_F(SplitViewTest, ARowsFractionCanvasDrawsItsEntryInsideItsFrameAndOnlyChangedDrawings) {
    run([&](auto& loop) {
        start_split();
        std::vector<std::string> drawn;  // what the toolkit is asked to draw
        fake->answers.draw_canvas = [&](core::NativeHandle, const std::vector<spec::CanvasCommand>& commands,
                                        std::optional<core::Size>) {
            ASSERT_EQ(commands.size(), 1u);
            const auto& stroke = std::get<spec::CanvasCommand::Stroke>(commands[0].value);
            const auto& arc = std::get<spec::CanvasShape::Arc>(stroke.shape.value);
            drawn.push_back(fmt::format("{}x{} {}", arc.width, arc.height, arc.sweep_angle));
        };
        const auto key = reactive::create_signal(std::string("b"));
        const auto value = reactive::create_signal(0.25);
        const auto tint = reactive::create_signal(std::optional<spec::Color>());
        std::vector<std::optional<spec::Color>> tints;
        const NavBadges fractions = std::make_shared<const std::function<std::vector<NavRowBadge>()>>([=] {
            return std::vector<NavRowBadge>{{"a", true, 0.5}, {"b", true, value.get()}};
        });
        build(nav_row_fraction_canvas(key, fractions, tint,
                                      [&](core::Size inner, double fraction, const std::optional<spec::Color>& colour) {
                                          tints.push_back(colour);
                                          std::vector<spec::CanvasCommand> commands;
                                          stroke_shape(commands,
                                                       {spec::CanvasShape::Arc{-90.0, fraction * 360.0, 1.0, 1.0,
                                                                               inner.width, inner.height}},
                                                       colour.value_or(spec::Color::rgba(0, 0, 0, 1)), 2.0);
                                          return commands;
                                      }));
        EXPECT_EQ(drawn, (std::vector<std::string>{"0x0 90"})) << "before its first layout the canvas has no size";
        core::relayout();
        loop.run_pending();
        EXPECT_EQ(drawn.back(), "18x18 90") << "the frame less 2 each way";

        value.set(1.5);
        loop.run_pending();
        key.set("a");
        loop.run_pending();
        key.set("gone");
        loop.run_pending();
        EXPECT_EQ(drawn, (std::vector<std::string>{"0x0 90", "18x18 90", "18x18 360", "18x18 180", "18x18 0"}));
        const std::size_t draws = drawn.size();
        value.set(0.75);  // the shown row is gone: the same drawing
        loop.run_pending();
        EXPECT_EQ(drawn.size(), draws) << "an equal drawing is not sent again";
        tint.set(spec::Color::rgba(1, 0, 0, 1));
        loop.run_pending();
        EXPECT_EQ(tints.back(), spec::Color::rgba(1, 0, 0, 1));
        EXPECT_EQ(drawn.size(), draws + 1) << "the tint changes the drawing";
    });
}

TEST_F(SplitViewTest, SideBySideTheSidebarTakes240AndTheDetailTheRestLessOne) {
    run([&](auto& loop) {
        start_split(1000.0, 600.0);
        const NavSplitHandle handle = build_split(three_rows(selection_cell("a")));
        loop.run_pending();
        tree->request_layout();
        tree->layout_if_needed();
        const NodeId page = handle.selection->pages->read()->front().node;
        ASSERT_TRUE(tree->frame(handle.sidebar_page));
        ASSERT_TRUE(tree->frame(page));
        EXPECT_EQ(tree->frame(handle.sidebar_page)->width, 240.0);
        EXPECT_EQ(tree->frame(page)->width, 759.0);
    });
}

// ---- The sidebar's own list ---------------------------------------------------------------------

RowGuard split_guard_fixing(std::string fixed) {
    return std::make_shared<const std::function<std::uint8_t(const std::string&)>>(
        [fixed](const std::string& key) { return key == fixed ? row_fixed : row_movable; });
}

TEST_F(SplitViewTest, TheSidebarIsTheMenuUnlessRowsMoveWhereTheBackendMovesThemInPart) {
    struct Row {
        const char* name;
        bool moves;
        SupportLevel reorder;
        std::string id;
        std::optional<std::uint8_t> menu_move;  // none: no menu
    };
    const Row rows[] = {
        {"no moves", false, part, "nav_menu", 2},
        {"native moves", true, full, "nav_reorder_list", 0},
        {"no backend moves", true, none, "nav_menu", 2},
        {"moves in part", true, part, "nav_reorder_list", std::nullopt},
    };
    for (const Row& row : rows) {
        run([&](auto& loop) {
            start_split();
            caps[Cap::NavReorder] = row.reorder;
            NavSplitView view = three_rows(selection_cell("a"));
            if (row.moves) view.row_move = NavRowMove::reorder(split_guard_fixing("b"), nullptr);
            build_split(std::move(view));
            loop.run_pending();
            EXPECT_EQ(element_ids, (std::vector<std::string>{row.id})) << row.name;
            ASSERT_EQ(menu_props.size(), row.menu_move ? 1u : 0u) << row.name;
            if (!row.menu_move) return;
            EXPECT_EQ(menu_props[0].move_action, *row.menu_move) << row.name;
            const std::vector<bool> movable = row.moves ? std::vector<bool>{true, false, true} : std::vector<bool>{};
            EXPECT_EQ(menu_props[0].rows.movable, movable) << row.name;
        });
    }
}

TEST_F(SplitViewTest, TheOwnListSelectsItemsAndMovesThemWithinTheirRun) {
    run([&](auto& loop) {
        start_split();
        const auto selection = selection_cell("a");
        const auto ids = reactive::create_signal(std::vector<std::string>{"a", "b", "c", "d"});
        std::vector<std::string> moved;
        NavSplitView view;
        view.selection = selection;
        view = std::move(view).item(NavItemsClosure([=, this] {
            std::vector<NavItem> out;
            for (const std::string& id : ids.get()) {
                NavItem row = item(id, std::string(1, char(id[0] - 32)));
                if (id == "c") row = std::move(row).with_section("tools", std::string("Tools"));
                if (id == "d") row = std::move(row).with_tint(spec::Color::rgba(1, 0, 0, 1));
                out.push_back(std::move(row));
            }
            return out;
        }));
        view.row_move = NavRowMove::reorder(split_guard_fixing("b"),
                                            std::make_shared<const std::function<void(const std::string&, const std::string&)>>(
                                                [&, ids](const std::string& from, const std::string& to) {
                                                    moved.push_back(from + ">" + to);
                                                    std::vector<std::string> now = ids.get_untracked();
                                                    std::erase(now, from);
                                                    now.insert(std::find(now.begin(), now.end(), to) + 1, from);
                                                    ids.set(std::move(now));
                                                }));
        build_split(std::move(view));
        loop.run_pending();
        ASSERT_FALSE(list_node.is_none());
        core::testing::ListDriver& list = fake->list(view_of(list_node));
        EXPECT_EQ(list.mirror.size(), 5u) << "two rows, a header, two rows";
        list.realize(0, 4, 240.0);
        loop.run_pending();
        const std::vector<std::pair<NodeId, std::optional<spec::Color>>> styles = row_styles;
        ASSERT_EQ(styles.size(), 5u) << "every row's node takes its style";
        EXPECT_EQ(std::count(styles.begin(), styles.end(), std::pair(styles.back().first, std::optional(spec::Color::rgba(1, 0, 0, 1)))), 1)
            << "the tinted row's";
        std::vector<std::string> reports;  // route, title and the selection then
        core::set_route_observer([&](const std::string& route, const std::optional<std::string>& title) {
            reports.push_back(route + " " + title.value_or("-") + " " + reactive::binding_value_untracked(selection));
        });
        list.select(3);
        loop.run_pending();
        EXPECT_EQ(reactive::binding_value_untracked(selection), "c");
        ASSERT_FALSE(reports.empty());
        EXPECT_EQ(reports.front(), "c C a") << "the route is out before the selection moves";
        reports.clear();
        list.select(2);  // the header: no route, no selection
        loop.run_pending();
        EXPECT_TRUE(reports.empty());
        EXPECT_EQ(reactive::binding_value_untracked(selection), "c");
        core::set_route_observer(nullptr);
        EXPECT_EQ(list.move(3, 4), std::optional<std::uint64_t>(4));
        EXPECT_EQ(list.move(0, 1), std::nullopt) << "onto the fixed row";
        EXPECT_EQ(list.move(4, 1), std::nullopt) << "across the header";
        loop.run_pending();
        EXPECT_EQ(moved, (std::vector<std::string>{"c>d"}));
    });
}

// ---- The two callers ---------------------------------------------------------------------------

// The planner's shape: a workspace section, a custom entry, tools with their own
// pages, a content list gated per row, routes and saved state. The settings
// window's: one row per group, no routes. With the default answers both send the
// same updates for the same selections.
TEST_F(SplitViewTest, PlannerAndSettingsShapedViewsSendTheSameUpdates) {
    std::vector<std::vector<std::string>> logs;
    for (const bool planner : {true, false}) {
        run([&](auto& loop) {
            start_split();
            auto store = std::make_shared<SplitNavStore>();
            core::install_nav_store(store);
            const auto selection = selection_cell("");
            NavSplitView view;
            view.selection = selection;
            if (planner) {
                const auto lists = reactive::create_signal(std::vector<std::string>{"today"});
                std::vector<NavEntry> items;
                append_nav_section(items, std::string("Workspace"), nav_entries(item("inbox", "Inbox")));
                items.emplace_back(NavItemsClosure([=, this] {
                    std::vector<NavItem> out;
                    for (const std::string& id : lists.get()) out.push_back(item(id, "Today"));
                    return out;
                }));
                append_nav_section(items, std::string("Tools"), nav_entries(item("organize", "Organize")));
                for (NavEntry& entry : items) view = std::move(view).item(std::move(entry));
                view.unlock = reactive::make_binding_cell(reactive::create_signal(false));
                view.gate = std::make_shared<const std::function<bool(const std::string&)>>(
                    [](const std::string& key) { return key != "organize" && key != "servers" && key != "settings"; });
                view.gate_content = std::make_shared<const std::function<core::BoxedPiece()>>([] { return empty_piece(); });
                view.gate_width = 370.0;
                view.state_key = "planner.sidebar";
                view.route_host = true;
            } else {
                view = std::move(view).item(item("inbox", "Inbox")).item(item("today", "Today")).item(item("organize", "Organize"));
                view.route_host = false;
            }
            const NavSplitHandle handle = build_split(std::move(view));
            loop.run_pending();
            EXPECT_EQ(handle.host_id.has_value(), planner);
            EXPECT_EQ(nav_props.at(0).content_column, 0u) << "the default answers have no content column";
            for (const char* key : {"today", "organize", "inbox"}) {
                reactive::binding_write(selection, std::string(key));
                loop.run_pending();
            }
            logs.push_back(log);
            core::install_nav_store(nullptr);
        });
    }
    ASSERT_EQ(logs.size(), 2u);
    EXPECT_EQ(logs[0], logs[1]);
    EXPECT_EQ(logs[0].size(), 5u * 4u - 2u) << "the first page, then three replaced";
}

// ---- Row icons and context regions --------------------------------------------------------------

TEST_F(SplitViewTest, ARowIconFollowsItsRowAndSendsATintOnlyWhenItChanged) {
    run([&](auto& loop) {
        start_split();
        const spec::Color red = spec::Color::rgba(1, 0, 0, 1);
        const spec::Color blue = spec::Color::rgba(0, 0, 1, 1);
        SidebarEntry first;
        first.symbol = "inbox";
        first.tint = red;
        first.detail = "C:\\icons\\star.png";
        first.accent = blue;
        const auto entry = reactive::create_signal(first);
        build(nav_row_icon_piece(entry, 0));
        build(nav_row_icon_piece(entry, 1));
        loop.run_pending();
        ASSERT_EQ(images.size(), 2u);
        EXPECT_EQ(images[0].source, core::ImageSource(core::image_source::Text{"inbox"}));
        EXPECT_EQ(images[0].tint, red);
        EXPECT_EQ(images[0].options[1], 1) << "a name is a template symbol";
        EXPECT_EQ(images[1].options[1], 0) << "a path is an image file";
        EXPECT_EQ(images[1].tint, blue);

        SidebarEntry renamed = first;
        renamed.symbol = "tray";
        entry.set(renamed);
        loop.run_pending();
        EXPECT_EQ(image_patches, (std::vector<std::string>{"source"})) << "same tints: no tint sent, nothing rebuilt";
        EXPECT_EQ(images.size(), 2u);

        renamed.tint = blue;
        entry.set(renamed);
        loop.run_pending();
        EXPECT_EQ(image_patches, (std::vector<std::string>{"source", "tint"}));
        renamed.tint = spec::Color::rgba(std::nan(""), 0, 0, 1);
        entry.set(renamed);
        loop.run_pending();
        entry.set(renamed);  // the same row: a NaN component never equals
        loop.run_pending();
        EXPECT_EQ(image_patches, (std::vector<std::string>{"source", "tint", "tint", "tint"}));

        renamed.symbol = "/usr/share/icons/tray.png";
        entry.set(renamed);
        loop.run_pending();
        ASSERT_EQ(images.size(), 3u) << "a path rebuilds the icon as an image file";
        EXPECT_EQ(images[2].options[1], 0);
    });
}

TEST_F(SplitViewTest, ARowStyleIsSentFirstThenOnlyWhenTheChosenEntryChanged) {
    const spec::Color red = spec::Color::rgba(1, 0, 0, 1);
    const spec::Color blue = spec::Color::rgba(0, 0, 1, 1);
    const spec::Color nan = spec::Color::rgba(std::nan(""), 0, 0, 1);
    const spec::Color slot = spec::Color::themed(spec::ThemeColor::Critical, 0.5);
    const auto entry = [](std::optional<spec::Color> tint, std::optional<spec::Color> accent, std::string title = "A") {
        SidebarEntry out;
        out.title = std::move(title);
        out.tint = tint;
        out.accent = accent;
        return out;
    };
    struct Row {
        const char* name;
        bool second;
        SidebarEntry before;
        SidebarEntry after;
        bool resent;
    };
    const Row rows[] = {
        {"another title, the same tint", false, entry(red, blue), entry(red, blue, "B"), false},
        {"a changed tint", false, entry(red, blue), entry(blue, blue), true},
        {"the flag follows the accent, not the tint", true, entry(red, blue), entry(blue, blue), false},
        {"a changed accent", true, entry(red, blue), entry(red, red), true},
        {"a NaN never equals, even itself", false, entry(nan, blue), entry(nan, blue), true},
        {"none equals none", false, entry(std::nullopt, red), entry(std::nullopt, blue), false},
        {"a colour after none", false, entry(std::nullopt, red), entry(red, red), true},
        {"none after a colour", false, entry(red, red), entry(std::nullopt, red), true},
        {"the same palette slot and alpha", false, entry(slot, red), entry(slot, red, "B"), false},
    };
    for (const Row& row : rows) {
        run([&](auto& loop) {
            start_split();
            const auto item = reactive::create_signal(row.before);
            const NodeId node = build(empty_piece());
            bind_nav_row_style(node, item, row.second);
            loop.run_pending();
            ASSERT_EQ(row_styles.size(), 1u) << row.name << ": the first run sends the style";
            EXPECT_EQ(row_styles[0].first, node) << row.name;
            EXPECT_EQ(split_style(row_styles[0].second), split_style(row.second ? row.before.accent : row.before.tint))
                << row.name;

            item.set(row.after);
            loop.run_pending();
            ASSERT_EQ(row_styles.size(), row.resent ? 2u : 1u) << row.name;
            if (row.resent) {
                EXPECT_EQ(split_style(row_styles[1].second), split_style(row.second ? row.after.accent : row.after.tint))
                    << row.name;
            }
        });
    }
}

class SplitScopeProbe final : public core::Piece {
public:
    explicit SplitScopeProbe(std::vector<std::pair<core::ToolbarHost, std::uint8_t>>* seen) : seen_(seen) {}
    NodeId build(const NodeId& parent) override {
        seen_->emplace_back(core::toolbar_scope_host(), core::toolbar_scope_placement());
        return empty_piece()->build(parent);
    }

private:
    std::vector<std::pair<core::ToolbarHost, std::uint8_t>>* seen_;
};

TEST_F(SplitViewTest, AContextRegionLetsLaterBuildsJoinTheScopeItWasBuiltIn) {
    run([&](auto& loop) {
        start_split();
        std::vector<std::pair<core::ToolbarHost, std::uint8_t>> seen;
        const NodeId root = tree->main_root();
        const NavContextCell cell = make_nav_context_cell();
        build_in_captured_context(cell, std::make_unique<SplitScopeProbe>(&seen), root);
        {
            core::ToolbarScopeGuard scope(root, core::current_window(), nullptr, 2);
            NavContextRegion region(cell, [] { return empty_piece(); });
            region.build(root);
        }
        build_in_captured_context(cell, std::make_unique<SplitScopeProbe>(&seen), root);
        loop.run_pending();
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_NE(seen[0].first, core::ToolbarHost::scope(root)) << "before any region: no scope";
        EXPECT_EQ(seen[1].first, core::ToolbarHost::scope(root));
        EXPECT_EQ(seen[1].second, 2);
    });
}

}  // namespace
}  // namespace yat::pieces

namespace yat::pieces {
namespace {

// The sections outline: headers open unless folded, folds written back and told,
// items chosen select their row, headers chosen do nothing.
TEST_F(SplitViewTest, ASectionSetMakesTheSidebarAnOutlineOfFoldableSections) {
    run([&](auto& loop) {
        start_split();
        NodeId outline;
        auto& answers = recording->answers;
        answers.create_node = [&, next = answers.create_node](std::string_view kind, core::PropsRef props,
                                                              std::shared_ptr<core::Layout> layout,
                                                              core::LayoutParams params, bool native, bool boundary,
                                                              ScopeKey owner) {
            const NodeId id = next(kind, props, std::move(layout), params, native, boundary, owner);
            if (kind == "yat.tree") outline = id;
            return id;
        };
        const auto selection = selection_cell("a");
        auto folded = reactive::create_signal(std::set<std::string>{"s2"});
        std::vector<std::pair<std::string, bool>> told;
        NavSplitView view;
        view.selection = selection;
        view = std::move(view).item(item("a", "A").with_section("s1", std::string("One")));
        view = std::move(view).item(item("b", "B"));
        view = std::move(view).item(item("c", "C").with_section("s2", std::string("Two")));
        view.section_set = folded;
        view.row_move = NavRowMove::reorder(nullptr, nullptr);
        view.section_action = std::make_shared<const std::function<void(const std::string&, bool)>>(
            [&](const std::string& section, bool unfolded) { told.emplace_back(section, unfolded); });
        build_split(std::move(view));
        loop.run_pending();
        ASSERT_FALSE(outline.is_none()) << "an outline, whatever row_move says";
        EXPECT_NE(std::find(element_ids.begin(), element_ids.end(), "nav_sections"), element_ids.end());
        auto& native = fake->outline(view_of(outline));
        using Cmd = core::OutlineCommand;
        const std::vector<Cmd>& sent = native.commands();
        EXPECT_NE(std::find(sent.begin(), sent.end(), Cmd{Cmd::SetExpanded{hash_str_default("header:s1"), true}}),
                  sent.end());
        EXPECT_EQ(std::find(sent.begin(), sent.end(), Cmd{Cmd::SetExpanded{hash_str_default("header:s2"), true}}),
                  sent.end())
            << "a folded section stays closed";

        native.toggle(hash_str_default("header:s2"), true);
        loop.run_pending();
        EXPECT_EQ(folded.get_untracked(), std::set<std::string>{});
        EXPECT_EQ(told, (std::vector<std::pair<std::string, bool>>{{"s2", true}}));

        native.select({hash_str_default("item:c")});
        loop.run_pending();
        EXPECT_EQ(reactive::binding_value_untracked(selection), "c");
        fake->emit(outline, core::ev::OutlineSelection{{hash_str_default("header:s1")}});
        loop.run_pending();
        EXPECT_EQ(reactive::binding_value_untracked(selection), "c") << "a header selects nothing";

        // Off and on again: the set ends as it was, and its readers hear both reports.
        int heard = 0;
        reactive::create_change_effect([folded] { return folded.get(); },
                                       [&](const std::set<std::string>&) { ++heard; });
        told.clear();
        native.toggle(hash_str_default("header:s1"), false);
        loop.run_pending();
        EXPECT_EQ(folded.get_untracked(), std::set<std::string>{"s1"});
        native.toggle(hash_str_default("header:s1"), true);
        loop.run_pending();
        EXPECT_EQ(folded.get_untracked(), std::set<std::string>{});
        EXPECT_EQ(heard, 2);
        EXPECT_EQ(told, (std::vector<std::pair<std::string, bool>>{{"s1", false}, {"s1", true}}));
        // An item row reported open is no header: no section changes.
        native.toggle(hash_str_default("item:a"), true);
        loop.run_pending();
        EXPECT_EQ(folded.get_untracked(), std::set<std::string>{});
        EXPECT_EQ(told.size(), 2u);
    });
}

}  // namespace
}  // namespace yat::pieces
