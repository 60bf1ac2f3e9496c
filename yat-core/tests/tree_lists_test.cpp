// List models on the real tree over the fake backend's native list: cells bound,
// recycled and laid out as a native list asks, row changes and reveals forwarded,
// and scrolling through list rows.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numeric>

#include <fmt/format.h>

#include "core_state.hpp"
#include "yat/core/layout/protocol.hpp"
#include "yat/core/list/list_operations.hpp"
#include "yat/core/list/list_update.hpp"
#include "yat/core/testing/fake_backend.hpp"
#include "yat/core/testing/tree_fixture.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/reactive/inspect.hpp"
#include "yat/reactive/scope.hpp"

namespace yat::core {
namespace {

using testing::ListDriver;
using testing::TreeFixture;

// Measures to the proposed width (or its own) and a height it reads when asked;
// places its children at the origin in the full size.
class SizedLayout final : public Layout {
public:
    SizedLayout(double width, std::shared_ptr<double> height) : width_(width), height_(std::move(height)) {}
    Size measure(LayoutChildren&, std::span<const NodeId>, Proposal proposal) const override {
        return {proposal.width.value_or(width_), *height_};
    }
    void place(LayoutChildren& cx, std::span<const NodeId> children, Rect rect) const override {
        for (NodeId child : children) cx.place_child(child, Rect{0, 0, rect.width, rect.height});
    }

private:
    double width_;
    std::shared_ptr<double> height_;
};

// Measures to a fixed size and places its children at fixed rectangles.
class RectsLayout final : public Layout {
public:
    RectsLayout(Size size, std::vector<Rect> rects) : size_(size), rects_(std::move(rects)) {}
    Size measure(LayoutChildren&, std::span<const NodeId>, Proposal) const override { return size_; }
    void place(LayoutChildren& cx, std::span<const NodeId> children, Rect) const override {
        for (std::size_t i = 0; i < children.size() && i < rects_.size(); ++i) cx.place_child(children[i], rects_[i]);
    }

private:
    Size size_;
    std::vector<Rect> rects_;
};

// One built row content: a child node under the cell, with a height the test sets.
struct Content {
    NodeId cell;
    NodeId child;
    ScopeKey scope;
    std::uint64_t row = 0;
    int rebinds = 0;
    std::shared_ptr<double> height = std::make_shared<double>(44.0);
};

class TreeListsTest : public TreeFixture {
public:
    std::shared_ptr<std::vector<std::uint64_t>> ids = std::make_shared<std::vector<std::uint64_t>>();
    std::vector<std::shared_ptr<Content>> built;  // in build order
    std::map<CellKind, int> fixed_builds;
    bool native_rows = false;  // row contents get native views of their own

    // A native list 320 x 480 under the main root.
    NodeId list_node(bool native = true) {
        const NodeId id = tree->create_node("yat.list", PropsRef(),
                                            std::make_shared<SizedLayout>(320, std::make_shared<double>(480)),
                                            LayoutParams{}, native, false, ScopeKey{});
        tree->append_child(tree->main_root(), id);
        return id;
    }

    ListCell build(NodeId cell, std::uint64_t row) {
        auto content = std::make_shared<Content>();
        content->cell = cell;
        content->row = row;
        content->scope = reactive::create_child_scope();
        with_tree([&](TreeHost& t) {
            content->child = t.create_node("yat.row", PropsRef(), std::make_shared<SizedLayout>(100, content->height),
                                           LayoutParams{}, native_rows, false, content->scope);
            t.append_child(cell, content->child);
        });
        built.push_back(content);
        std::weak_ptr<Content> weak = content;
        return {content->scope, std::make_shared<CellContent>([weak](std::uint64_t to) {
                    if (auto c = weak.lock()) {
                        c->row = to;
                        ++c->rebinds;
                    }
                })};
    }

    ListModel model() {
        ListModel m;
        m.row_count = [ids = ids] { return ids->size(); };
        m.row_id = [ids = ids](std::uint64_t row) { return (*ids)[row]; };
        m.build_row = [this](std::uint64_t row, NodeId cell) { return build(cell, row); };
        return m;
    }
    FixedCellBuilder fixed(CellKind kind, double height) {
        return [this, kind, height](NodeId cell) {
            ++fixed_builds[kind];
            ListCell made = build(cell, 0);
            *built.back()->height = height;
            return made;
        };
    }

    void rows(std::uint64_t count) {
        ids->resize(count);
        std::iota(ids->begin(), ids->end(), 1000);
    }

    ListDriver& configure(NodeId list, ListModel m) {
        configure_list(list, std::move(m));
        return fake->list(view_of(list));
    }

    Content* content_in(NativeHandle container) {
        for (auto it = built.rbegin(); it != built.rend(); ++it)
            if ((*it)->cell.bits() != 0 && tree->native_handle((*it)->cell) == container) return it->get();
        return nullptr;
    }
    // The frame of the content placed in a container's cell.
    std::optional<Rect> content_frame(NativeHandle container) {
        Content* c = content_in(container);
        return c ? tree->frame(c->child) : std::nullopt;
    }
};

TEST_F(TreeListsTest, ContainersBindRowsReuseByKindAndPadRowsOnNativeLists) {
    run([&](auto&) {
        make_tree();
        rows(3);
        const NodeId list = list_node();
        ListModel m = model();
        m.insets = EdgeInsets{0, 5, 0, 7};
        m.sections = RowSections{[](std::uint64_t row) { return row < 2 ? 1u : 2u; },
                                 [this](std::uint64_t row, NodeId cell) { return build(cell, row); }};
        ListDriver& native = configure(list, m);
        // Section A, rows 0-1, section B, row 2.
        EXPECT_EQ(native.mirror.size(), 5u);
        native.realize(0, 4, 300);
        ASSERT_EQ(native.containers.size(), 5u);
        EXPECT_EQ(built.size(), 5u);

        // A row cell: margins 12 plus the insets, at least 40 high; a section header
        // the same margins and no minimum.
        const NativeHandle header = native.containers[0].handle;
        const NativeHandle row = native.containers[1].handle;
        for (NativeHandle container : {header, row}) {
            *content_in(container)->height = 10;
            tree->mark_needs_layout(content_in(container)->child);
        }
        tree->layout_if_needed();
        EXPECT_EQ(tree->list_cell_height(list, row), 40.0);
        EXPECT_EQ(tree->list_cell_height(list, header), 10.0);
        EXPECT_EQ(content_frame(row), (Rect{17, 15, 300 - 17 - 19, 10}));
        EXPECT_EQ(content_frame(header), (Rect{17, 0, 300 - 17 - 19, 10}));

        // The same container bound to a row again keeps node and content; bound as
        // a section header it gets a new node, the old one ends with its scope.
        Content* first = content_in(row);
        const BoundCell again = tree->list_bind_cell(list, row, row, CellKind::Row, 1001);
        EXPECT_EQ(again.cell, first->cell);
        EXPECT_NE(again.content, nullptr);
        const BoundCell other = tree->list_bind_cell(list, row, row, CellKind::SectionHeader, 77);
        EXPECT_EQ(other.content, nullptr);
        EXPECT_NE(other.cell, first->cell);
        EXPECT_FALSE(tree->contains(first->cell));
        EXPECT_FALSE(tree->contains(first->child));
        EXPECT_FALSE(reactive::scope_is_alive(first->scope));
        tree->remove_node(other.cell);  // never registered
        native.drop(row);
    });
}

TEST_F(TreeListsTest, SpecialRowsAreNeverSharedAndGetOnlyTheInsets) {
    run([&](auto&) {
        make_tree();
        const NodeId list = list_node();
        ListModel m = model();
        m.insets = EdgeInsets{0, 5, 0, 7};
        m.header = fixed(CellKind::Header, 30);
        m.footer = fixed(CellKind::Footer, 20);
        ListDriver& native = configure(list, m);
        native.realize(0, 10, 300);
        ASSERT_EQ(native.containers.size(), 2u);  // header, footer
        const NativeHandle header = native.containers[0].handle;
        EXPECT_EQ(tree->list_cell_height(list, header), 30.0);
        EXPECT_EQ(content_frame(header), (Rect{5, 0, 300 - 12, 30}));

        // Rebinding the header's container as the footer builds anew.
        const NodeId old = content_in(header)->cell;
        const BoundCell bound = tree->list_bind_cell(list, header, header, CellKind::Footer, 9);
        EXPECT_EQ(bound.content, nullptr);
        EXPECT_FALSE(tree->contains(old));
        tree->remove_node(bound.cell);
        native.drop(header);
    });
}

TEST_F(TreeListsTest, HeightsReachTheNativeListOnlyWhenTheyMoveMoreThanAQuarter) {
    run([&](auto&) {
        make_tree();
        rows(1);
        const NodeId list = list_node();
        ListDriver& native = configure(list, model());
        native.realize(0, 0, 300);
        const NativeHandle row = native.containers[0].handle;
        EXPECT_EQ(native.heights[row], 44.0);
        EXPECT_TRUE(native.height_changes.empty());  // the first height is asked for, not told

        struct Case {
            double height;
            bool told;
        };
        for (const Case c : {Case{44.2, false}, Case{44.0, false}, Case{44.3, true}, Case{44.3, false}, Case{60, true}}) {
            const double before = tree->list_cell_height(list, row);
            *content_in(row)->height = c.height;
            tree->mark_needs_layout(content_in(row)->child);
            native.height_changes.clear();
            tree->layout_if_needed();  // the pass lays out the marked cell
            EXPECT_EQ(tree->list_cell_height(list, row), c.height) << before;
            EXPECT_EQ(native.height_changes.size(), c.told ? 1u : 0u) << before << " -> " << c.height;
        }

        // A text-scale change lays every cell out again.
        *content_in(row)->height = 80;
        tree->invalidate_all_layout();
        tree->layout_if_needed();
        EXPECT_EQ(tree->list_cell_height(list, row), 80.0);

        // A released cell answers 0 until it is laid out again.
        native.recycle(row);
        EXPECT_EQ(tree->list_cell_height(list, row), 0.0);
        EXPECT_TRUE(tree->list_cell_handles(list).empty());
        native.realize(0, 0, 300);
        EXPECT_EQ(native.containers.size(), 1u);  // the recycled container again
        EXPECT_EQ(tree->list_cell_height(list, row), 80.0);
        EXPECT_EQ(built.size(), 1u);
    });
}

TEST_F(TreeListsTest, ThePlaceholderFillsWhatTheHeaderAndFooterLeaveAndIsScrolledToOnce) {
    run([&](auto&) {
        make_tree();
        rows(5);
        const NodeId list = list_node();
        ListModel m = model();
        m.insets = EdgeInsets{8, 0, 12, 0};
        m.header = fixed(CellKind::Header, 30);
        m.footer = fixed(CellKind::Footer, 20);
        m.empty = fixed(CellKind::Placeholder, 50);
        ListDriver& native = configure(list, m);
        tree->layout_if_needed();
        ASSERT_EQ(tree->frame(list)->height, 480.0);

        tree->list_reload(list);  // with rows: known not to be empty
        EXPECT_TRUE(native.reveals.empty());
        rows(0);
        tree->list_reload(list);
        EXPECT_EQ(native.mirror.size(), 5u);  // spacer, header, placeholder, footer, spacer
        ASSERT_EQ(native.reveals.size(), 1u);
        EXPECT_EQ(native.reveals[0], (ListDriver::Reveal{2, false, 0, false}));
        tree->list_reload(list);
        EXPECT_EQ(native.reveals.size(), 1u);  // still empty: not again

        native.realize(0, 4, 300);
        const NativeHandle placeholder = native.container_of(fixed_item_id(FixedItem::EmptyState));
        EXPECT_EQ(tree->list_cell_height(list, placeholder), 480.0 - 8 - 12 - 30 - 20);
        // A taller header shrinks it; one taller than the list leaves it its own height.
        const NativeHandle header = native.container_of(fixed_item_id(FixedItem::Header));
        auto grow_header = [&](double height) {
            *content_in(header)->height = height;
            tree->mark_needs_layout(content_in(header)->child);
            tree->layout_if_needed();
        };
        grow_header(100);
        EXPECT_EQ(tree->list_cell_height(list, placeholder), 480.0 - 8 - 12 - 100 - 20);
        grow_header(900);
        EXPECT_EQ(tree->list_cell_height(list, placeholder), 50.0);
        // The spacers are the insets, unmeasured.
        EXPECT_EQ(tree->list_cell_height(list, native.container_of(fixed_item_id(FixedItem::TopSpacer))), 8.0);
        EXPECT_EQ(tree->list_cell_height(list, native.container_of(fixed_item_id(FixedItem::BottomSpacer))), 12.0);

        // Rows again, then none again: scrolled once more.
        rows(2);
        tree->list_reload(list);
        rows(0);
        tree->list_reload(list);
        EXPECT_EQ(native.reveals.size(), 2u);
        native.refresh();
    });
}

TEST_F(TreeListsTest, ChangesShiftPastLeadingSpecialRowsOrReload) {
    run([&](auto&) {
        make_tree();
        rows(4);
        const NodeId plain = list_node();
        ListDriver& flat = configure(plain, model());
        const NodeId headed = list_node();
        ListModel with_header = model();
        with_header.header = fixed(CellKind::Header, 30);
        ListDriver& shifted = configure(headed, with_header);
        const NodeId sectioned = list_node();
        ListModel with_sections = model();
        with_sections.sections = RowSections{[](std::uint64_t) { return 1u; },
                                             [this](std::uint64_t row, NodeId cell) { return build(cell, row); }};
        ListDriver& reloaded = configure(sectioned, with_sections);

        // Row 3 moves to 0; then row 4 is appended.
        std::rotate(ids->begin(), ids->begin() + 3, ids->end());
        const std::vector<RowChange> move{list_change::move(3, 0)};
        for (NodeId list : {plain, headed, sectioned}) tree->list_apply(list, move);
        EXPECT_EQ(flat.steps, (std::vector<std::string>{"move 3 0"}));
        EXPECT_EQ(shifted.steps, (std::vector<std::string>{"move 4 1"}));
        EXPECT_EQ(reloaded.steps, (std::vector<std::string>{"reload"}));

        ids->push_back(2000);
        for (NodeId list : {plain, headed}) tree->list_apply(list, {list_change::insert(4)});
        EXPECT_EQ(flat.steps.back(), "insert 4");
        EXPECT_EQ(shifted.steps.back(), "insert 5");
        // The checker compares each mirror with its adapter at the end.
        tree->list_reload(sectioned);
    });
}

TEST_F(TreeListsTest, RevealsAndSelectionsUseVisiblePositions) {
    run([&](auto&) {
        make_tree();
        rows(3);
        const NodeId list = list_node();
        ListModel m = model();
        m.header = fixed(CellKind::Header, 30);
        ListDriver& native = configure(list, m);

        tree->list_reveal_row(list, 10, 1, true);  // clamped to row 2, visible 3
        tree->list_reveal_row(list, std::nullopt, 0, false);
        EXPECT_EQ(native.reveals, (std::vector<ListDriver::Reveal>{{3, false, 1, true}, {3, true, 0, false}}));
        tree->list_set_selection(list, {0, 2, 9});
        EXPECT_EQ(native.selections, (std::vector<std::vector<std::uint64_t>>{{1, 3}}));

        // Animations off: reveals are not animated.
        appearance_group().reduce_motion = true;
        native.reveals.clear();
        tree->list_reveal_row(list, 1, 0, true);
        EXPECT_EQ(native.reveals, (std::vector<ListDriver::Reveal>{{2, false, 0, false}}));

        rows(0);
        native.reveals.clear();
        tree->list_reveal_row(list, 1, 0, true);
        EXPECT_TRUE(native.reveals.empty());  // no rows: nothing to reveal
        tree->list_reload(list);
    });
}

TEST_F(TreeListsTest, ScrollingToListEdgesAndToContentInsideRows) {
    run([&](auto&) {
        make_tree();
        rows(6);
        const NodeId list = list_node();
        ListModel m = model();
        m.header = fixed(CellKind::Header, 30);
        ListDriver& native = configure(list, m);
        native.realize(0, 6, 300);

        struct Case {
            ScrollTarget target;
            bool answer;
            std::vector<ListDriver::Reveal> reveals;
        };
        const Case cases[] = {
            {scroll::Top{}, true, {{0, false, 1, false}}},
            {scroll::Bottom{}, true, {{6, true, 0, false}}},
            {scroll::Leading{}, false, {}},
            {scroll::Offset{0, 10}, false, {}},
        };
        for (const Case& c : cases) {
            native.reveals.clear();
            EXPECT_EQ(tree->scroll_to(list, c.target, false), c.answer) << c.target.index();
            EXPECT_EQ(native.reveals, c.reveals) << c.target.index();
        }

        // Content of row 4 (visible 5), and of the header, through their cells.
        const NativeHandle row4 = native.container_of((*ids)[4]);
        tree->set_element_id(content_in(row4)->child, "row-four");
        native.reveals.clear();
        EXPECT_TRUE(tree->scroll_to(NodeId::none(), scroll::Element{"row-four"}, false));
        EXPECT_TRUE(tree->scroll_reveal(content_in(native.container_of(fixed_item_id(FixedItem::Header)))->child, true));
        EXPECT_EQ(native.reveals, (std::vector<ListDriver::Reveal>{{5, false, 0, false}, {0, false, 0, true}}));

        // A scroll view inside a row takes the reveal of what it holds, in its own
        // content's coordinates.
        {
            auto make = [&](std::string_view kind, std::vector<Rect> rects, NodeId parent) {
                const NodeId id = tree->create_node(kind, PropsRef(),
                                                    std::make_shared<RectsLayout>(Size{50, 50}, std::move(rects)),
                                                    LayoutParams{}, true, false, ScopeKey{});
                tree->append_child(parent, id);
                return id;
            };
            const NodeId row2 = content_in(native.container_of((*ids)[2]))->child;
            const NodeId scroller = make("yat.scroll", {{0, 100, 50, 50}}, row2);
            const NodeId holder = make("yat.container", {{5, 5, 10, 10}}, scroller);
            const NodeId target = make("yat.label", {}, holder);
            tree->layout_if_needed();
            std::vector<Rect> scrolled;
            fake->answers.scroll_to_rect = [&](NativeHandle view, Rect rect, bool) {
                EXPECT_EQ(view, view_of(scroller));
                scrolled.push_back(rect);
            };
            native.reveals.clear();
            EXPECT_TRUE(tree->scroll_reveal(target, false));
            EXPECT_EQ(scrolled, (std::vector<Rect>{{5, 105, 10, 10}}));
            EXPECT_TRUE(native.reveals.empty());
            tree->remove_node(scroller);
        }

        // A row whose item left the model cannot be found; a node outside lists is no row.
        ids->erase(ids->begin() + 4);
        EXPECT_FALSE(tree->scroll_reveal(content_in(row4)->child, false));
        tree->list_reload(list);

        // Off screen, content ids are withdrawn; bound again, they come back.
        native.recycle(row4);
        EXPECT_EQ(tree->find_by_element_id("row-four"), std::nullopt);
        EXPECT_EQ(tree->list_bind_cell(list, row4, row4, CellKind::Row, 5).cell, content_in(row4)->cell);
        EXPECT_EQ(tree->find_by_element_id("row-four"), content_in(row4)->child);

        // An empty list answers the edges without scrolling; a list node without a
        // model answers false.
        rows(0);
        tree->list_reload(list);
        const NodeId empty = list_node();
        ListDriver& none = configure(empty, model());
        EXPECT_TRUE(tree->scroll_to(empty, scroll::Top{}, false));
        EXPECT_TRUE(tree->scroll_to(empty, scroll::Bottom{}, false));
        EXPECT_FALSE(tree->scroll_to(empty, scroll::Leading{}, false));
        EXPECT_TRUE(none.reveals.empty());
        EXPECT_FALSE(tree->scroll_to(list_node(), scroll::Top{}, false));
    });
}

TEST_F(TreeListsTest, CellsEndWithTheirRecordTheirListOrAReconfiguration) {
    run([&](auto&) {
        make_tree();
        rows(3);
        const NodeId list = list_node();
        ListDriver* native = &configure(list, model());
        native->realize(0, 2, 300);
        ASSERT_EQ(built.size(), 3u);
        // Row cells inherit their list's direction.
        tree->set_layout_direction(list, 1);
        EXPECT_TRUE(tree->is_rtl(built[0]->child));

        // Registering over a recorded cell ends the replaced one (a node and scope the
        // new record keeps stay).
        const NativeHandle c0 = native->containers[0].handle;
        const auto replaced = built[0];
        const BoundCell fresh = tree->list_bind_cell(list, c0, c0, CellKind::Header, 0);
        ASSERT_EQ(fresh.content, nullptr);
        EXPECT_FALSE(tree->contains(replaced->cell));
        tree->list_register_cell(list, c0, fresh.cell, replaced->scope, std::make_shared<CellContent>(),
                                 CellKind::Row, (*ids)[0]);
        const ScopeKey other = reactive::create_child_scope();
        tree->list_register_cell(list, c0, fresh.cell, other, std::make_shared<CellContent>(), CellKind::Row,
                                 (*ids)[0]);
        EXPECT_TRUE(tree->contains(fresh.cell));
        EXPECT_FALSE(reactive::scope_is_alive(replaced->scope));
        EXPECT_TRUE(reactive::scope_is_alive(other));

        // A cell for a list node without a model has no owner: it ends at once.
        const NodeId bare = list_node();
        const BoundCell orphan = tree->list_bind_cell(bare, 1, c0, CellKind::Row, 1);
        const ScopeKey orphan_scope = reactive::create_child_scope();
        tree->list_register_cell(bare, 1, orphan.cell, orphan_scope, std::make_shared<CellContent>(), CellKind::Row, 1);
        EXPECT_FALSE(tree->contains(orphan.cell));
        EXPECT_FALSE(reactive::scope_is_alive(orphan_scope));

        // A second configuration starts without cells: the old ones end first.
        const auto kept = built[1];
        native = &configure(list, model());
        EXPECT_FALSE(tree->contains(kept->cell));
        EXPECT_FALSE(reactive::scope_is_alive(kept->scope));
        EXPECT_FALSE(tree->contains(fresh.cell));
        EXPECT_TRUE(tree->list_cell_handles(list).empty());
        native->realize(0, 2, 300);

        // Removing the list ends its cells, with both scopes of each (the node's and
        // the content's); their containers are the list's own.
        const auto last = built.back();
        const auto scopes = reactive::inspect::runtime().live_scopes;
        tree->remove_node(list);
        EXPECT_EQ(reactive::inspect::runtime().live_scopes, scopes - 2 * 3);
        EXPECT_FALSE(tree->contains(last->cell));
        EXPECT_FALSE(reactive::scope_is_alive(last->scope));
        tree->layout_if_needed();
        for (const auto& [kind, view] : TreeInspector::pending_releases(*structure)) EXPECT_NE(kind, "yat.list_cell");
        EXPECT_EQ(fake->count(BackendOp::release_view), 1u);  // the list's own view
    });
}

// Containers are the list's and outlive the cells bound to them. A real list keeps
// a released view filed among a container's children, and the next content put
// into that container (or into a new one at the recycled handle) is placed
// against the stale view: the content of an ended cell must leave first.
TEST_F(TreeListsTest, EndedCellsLeaveNoViewsInTheirContainers) {
    run([&](auto&) {
        make_tree();
        native_rows = true;
        rows(30);
        const NodeId list = list_node();
        ListDriver* native = &configure(list, model());
        const auto holds_only_its_content = [&](const ListDriver& driver) {
            for (const ListDriver::Container& c : driver.containers) {
                const Content* content = content_in(c.handle);
                ASSERT_NE(content, nullptr);
                EXPECT_EQ(fake->native_children(c.handle), std::vector<NativeHandle>{view_of(content->child)});
            }
        };
        const auto emptied = [&](const std::vector<NativeHandle>& containers) {
            for (NativeHandle c : containers) EXPECT_EQ(fake->native_children(c), std::vector<NativeHandle>{}) << c;
        };
        const auto handles = [](const ListDriver& driver) {
            std::vector<NativeHandle> out;
            for (const ListDriver::Container& c : driver.containers) out.push_back(c.handle);
            return out;
        };

        // Switching models again and again, with rows scrolled and recycled between.
        for (int round = 0; round < 3; ++round) {
            native->realize(0, 9, 300);
            native->realize(12, 20, 300);
            holds_only_its_content(*native);
            const std::vector<NativeHandle> before = handles(*native);
            native = &configure(list, model());
            emptied(before);
            tree->layout_if_needed();
        }

        // A kind change on a live container ends the cell bound there.
        native->realize(0, 4, 300);
        const NativeHandle c0 = native->containers[0].handle;
        const BoundCell header = tree->list_bind_cell(list, c0, c0, CellKind::SectionHeader, 5);
        EXPECT_EQ(fake->native_children(c0), std::vector<NativeHandle>{});
        tree->remove_node(header.cell);

        // A container the list let go is not touched again.
        native->drop(native->containers[1].handle);

        // The list's end ends its cells while their containers still stand.
        const std::vector<NativeHandle> last = handles(*native);
        tree->remove_node(list);
        tree->layout_if_needed();
        emptied(last);
    });
}

TEST_F(TreeListsTest, AThousandRowsScrollRecycleAndFollowTheirItemsThroughChanges) {
    run([&](auto&) {
        make_tree();
        rows(1000);
        const NodeId list = list_node();
        ListDriver& native = configure(list, model());
        native.realize(0, 19, 320);
        EXPECT_EQ(built.size(), 20u);

        // Scrolling reuses the recycled containers: rebound, never rebuilt.
        native.realize(100, 119, 320);
        EXPECT_EQ(native.containers.size(), 20u);
        EXPECT_EQ(built.size(), 20u);
        for (const auto& c : native.containers) {
            Content* content = content_in(c.handle);
            ASSERT_NE(content, nullptr);
            EXPECT_EQ((*ids)[content->row], *c.item);
            EXPECT_GE(content->row, 100u);
        }

        // Rows 101 and 105 go, a new row comes before 110, row 118 moves to the top.
        const std::vector<std::uint64_t> before = *ids;
        std::map<std::uint64_t, std::pair<NativeHandle, Content*>> shown;
        for (const auto& c : native.containers) shown[*c.item] = {c.handle, content_in(c.handle)};
        const std::uint64_t moved = (*ids)[118];
        ids->erase(ids->begin() + 118);
        ids->insert(ids->begin(), moved);
        ids->insert(ids->begin() + 110, 5000);
        ids->erase(ids->begin() + 106);
        ids->erase(ids->begin() + 102);
        EXPECT_EQ(update_list_rows(list, RowSnapshot{before}, RowSnapshot{*ids}), RowUpdate::Applied);
        EXPECT_EQ(native.check(), std::vector<std::string>{});
        native.realize(100, 119, 320);

        // Items still shown keep their container, node and content, now at their new rows.
        std::size_t kept = 0;
        for (const auto& [item, was] : shown) {
            const NativeHandle container = native.container_of(item);
            if (container == 0) continue;
            ++kept;
            EXPECT_EQ(container, was.first);
            EXPECT_EQ(content_in(container), was.second);
            EXPECT_EQ((*ids)[was.second->row], item);
            EXPECT_TRUE(tree->contains(was.second->cell));
        }
        EXPECT_GE(kept, 15u);
        EXPECT_EQ(built.size(), 20u);
        for (const auto& c : native.containers) EXPECT_EQ((*ids)[content_in(c.handle)->row], *c.item);
    });
}

TEST_F(TreeListsTest, TheCheckerFlagsADriftingMirrorAndACellThatOutlivesItsContainer) {
    run([&](auto&) {
        make_tree();
        rows(3);
        const NodeId list = list_node();
        ListDriver& native = configure(list, model());
        native.realize(0, 2, 300);

        ids->push_back(7);  // the native list never hears of it
        auto found = problems();
        ASSERT_EQ(found.size(), 1u);
        EXPECT_NE(found[0].find("shows items [1000, 1001, 1002], its adapter has [1000, 1001, 1002, 7]"),
                  std::string::npos);
        tree->list_reload(list);
        EXPECT_EQ(problems(), std::vector<std::string>{});

        // Dropped while the tree is busy, the container's cell goes only once the
        // tree is free again.
        const NativeHandle c0 = native.containers[0].handle;
        with_tree([&](TreeHost&) {
            native.drop(c0);
            found = problems();
        });
        ASSERT_EQ(found.size(), 1u);
        EXPECT_NE(found[0].find("lives on after its container"), std::string::npos);
        EXPECT_EQ(problems(), std::vector<std::string>{});
        EXPECT_EQ(tree->list_cell_handles(list).size(), 2u);

        // Containers are the list's: the tree never inserts or removes one.
        const NativeHandle c1 = native.containers[0].handle;
        const NodeId cell = content_in(c1)->cell;
        tree->append_child(tree->main_root(), cell);
        tree->remove_node(cell);
        found = problems();
        ASSERT_EQ(found.size(), 2u);
        EXPECT_NE(found[0].find("insert_view on row container"), std::string::npos);
        EXPECT_NE(found[1].find("remove_view on row container"), std::string::npos);
        fake->forget_problems();
    });
}

TEST_F(TreeListsTest, UserActionsOnTheNativeListGoThroughTheAdapter) {
    run([&](auto&) {
        make_tree();
        rows(4);
        const NodeId list = list_node();
        ListModel m = model();
        m.header = fixed(CellKind::Header, 30);
        std::vector<std::string> done;
        m.delete_rows = RowDelete{[](std::uint64_t row) { return row != 0; },
                                  [&](std::uint64_t row) {
                                      done.push_back(fmt::format("delete {}", row));
                                      ids->erase(ids->begin() + static_cast<std::ptrdiff_t>(row));
                                  }};
        m.reorder = RowReorder{[](std::uint64_t, std::uint64_t to) -> std::optional<std::uint64_t> {
                                   if (to == 0) return std::nullopt;
                                   return to;
                               },
                               [&](std::uint64_t from, std::uint64_t to) { done.push_back(fmt::format("move {} {}", from, to)); }};
        m.swipe = RowSwipe{[](std::uint64_t, std::uint8_t) { return std::vector<SwipeAction>{{"Flag"}, {"Delete"}}; },
                           [&](std::uint64_t row, std::uint8_t edge, std::uint64_t index) {
                               done.push_back(fmt::format("swipe {} {} {}", row, edge, index));
                           }};
        ListDriver& native = configure(list, m);
        std::vector<NativeEvent> heard;
        tree->add_event_handler(list, std::make_shared<const EventHandlerFn>(
                                          [&](NodeId, const NativeEvent& e) { heard.push_back(e); }));

        // Visible 2 is row 1: the header stands first.
        native.select(2);
        native.activate(2);
        EXPECT_EQ(heard, (std::vector<NativeEvent>{ev::Selected{1}, ev::ListSelection{{1}}, ev::Activated{1}}));

        EXPECT_FALSE(native.delete_row(1));  // row 0: the guard says no
        EXPECT_TRUE(native.delete_row(2));
        EXPECT_EQ(native.move(3, 1), std::nullopt);  // onto row 0: refused
        EXPECT_EQ(native.move(1, 3), 3u);
        EXPECT_TRUE(native.swipe(2, 1, 1));
        EXPECT_FALSE(native.swipe(2, 1, 2));
        EXPECT_EQ(done, (std::vector<std::string>{"delete 1", "move 0 2", "swipe 1 1 1"}));
        tree->list_reload(list);

        // A container only measured is laid out and detached: its content has no ids.
        const double height = native.measure_only(1, 300);
        EXPECT_EQ(height, 44.0);
        const NativeHandle measured = native.containers.back().handle;
        tree->set_element_id(content_in(measured)->child, "measured");
        tree->list_detach_cell(list, measured);
        tree->list_bind_cell(list, measured, measured, CellKind::Row, (*ids)[0]);
        EXPECT_EQ(tree->find_by_element_id("measured"), std::nullopt);

        // Realised while the tree is busy, containers get no cells.
        const std::size_t before = built.size();
        fake->during_next(BackendOp::update_native, [&] { native.realize(0, 3, 300); });
        set_list_mode(list, true);
        EXPECT_EQ(built.size(), before);
        EXPECT_EQ(native.steps.back(), "mode 1");
    });
}

}  // namespace
}  // namespace yat::core
