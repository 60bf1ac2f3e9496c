// Form rows: side by side in a shared label column, stacked when the control does
// not fit, and the label as the control's accessible name.
#include <gtest/gtest.h>

#include "layout_stub.hpp"
#include "widgets_fixture.hpp"
#include "yat/core/tree_access/builders.hpp"
#include "yat/core/tree_access/tree_operations.hpp"
#include "yat/core/tree_access/with_tree.hpp"
#include "yat/pieces/forms/form.hpp"
#include "yat/reactive/signal.hpp"

namespace yat::pieces {
namespace {

using testing::LayoutStub;
using testing::WidgetsTest;

// One row of a form against a fixed 80 by 20 label. `width` is the proposed width; `size` serves
// both as the expected measurement and as the bounds passed to `place`.
struct RowCase {
    const char* name;
    double width;
    double control_width;
    bool fills;
    core::Size size;
    core::Rect label;
    core::Rect control;
};

TEST(FormRowLayoutTest, PutsTheControlBesideTheLabelOrBelowItWhenItDoesNotFit) {
    // The control starts at 80 + 12 = 92, which leaves 300 - 92 = 208 for it in the first two
    // cases. At 250 only 158 is left for a control of 200, so it goes below: 20 + 6 + 30 = 56
    // high, with the control at y 26. A control of 158.4 overshoots by just 0.4 and stays beside,
    // and the measured width grows to 92 + 158.4 = 250.4.
    const RowCase rows[] = {
        {"beside", 300, 200, false, {300, 30}, {0, 5, 80, 20}, {92, 0, 200, 30}},
        {"beside, filling", 300, 200, true, {300, 30}, {0, 5, 80, 20}, {92, 0, 208, 30}},
        {"stacked", 250, 200, false, {250, 56}, {0, 0, 80, 20}, {0, 26, 200, 30}},
        {"within the tolerance", 250, 158.4, false, {250.4, 30}, {0, 5, 80, 20}, {92, 0, 158.4, 30}},
    };
    for (const RowCase& row : rows) {
        LayoutStub cx;
        const NodeId label = cx.add_fixed(80, 20);
        // The control answers the same width whatever it is offered, so the row has to notice the
        // misfit itself. With `fills` set it still reports 200 but is placed at the full 208.
        const NodeId control = cx.add([w = row.control_width](core::Proposal) { return core::Size{w, 30}; },
                                      std::nullopt, row.fills);
        const std::vector<NodeId> children{label, control};
        // A fresh column for each case, because the column keeps the widest label it has seen and
        // would carry it into the next case.
        FormRowLayout layout(std::make_shared<FormColumn>());
        EXPECT_EQ(layout.measure(cx, children, core::Proposal{row.width, std::nullopt}), row.size) << row.name;
        layout.place(cx, children, core::Rect{0, 0, row.size.width, row.size.height});
        EXPECT_EQ(cx.placed_at(label), row.label) << row.name;
        EXPECT_EQ(cx.placed_at(control), row.control) << row.name;
    }
}

TEST(FormRowLayoutTest, RowsOfOneFormShareTheWidestLabelColumn) {
    LayoutStub cx;
    const NodeId narrow = cx.add_fixed(60, 20);
    const NodeId first = cx.add_fixed(100, 20);
    const NodeId wide = cx.add_fixed(110, 20);
    const NodeId second = cx.add_fixed(100, 20);
    auto column = std::make_shared<FormColumn>();
    FormRowLayout one(column);
    FormRowLayout two(column);
    const std::vector<NodeId> row_one{narrow, first};
    const std::vector<NodeId> row_two{wide, second};
    // Both rows are measured before either is placed, because the first row can only learn of the
    // wider label through the shared column. The narrow label then ends at the column's edge, 110
    // - 60 = 50, and both controls start at 110 + 12 = 122.
    one.measure(cx, row_one, core::Proposal{400.0, std::nullopt});
    two.measure(cx, row_two, core::Proposal{400.0, std::nullopt});
    one.place(cx, row_one, core::Rect{0, 0, 400, 20});
    two.place(cx, row_two, core::Rect{0, 0, 400, 20});
    EXPECT_EQ(cx.placed_at(narrow).x, 50);
    EXPECT_EQ(cx.placed_at(first).x, 122);
    EXPECT_EQ(cx.placed_at(wide).x, 0);
    EXPECT_EQ(cx.placed_at(second).x, 122);
    EXPECT_EQ(column->width, 110);

    // Without a form, a row aligns on its own label; with fewer than two children it is empty.
    LayoutStub alone;
    const NodeId l = alone.add_fixed(60, 20);
    const NodeId c = alone.add_fixed(100, 20);
    const std::vector<NodeId> pair{l, c};
    // Placed without a measurement before it and without a column: the control's x comes from this
    // row's own label, 60 + 12 = 72.
    FormRowLayout(nullptr).place(alone, pair, core::Rect{0, 0, 400, 20});
    EXPECT_EQ(alone.placed_at(c).x, 72);
    const std::vector<NodeId> single{l};
    // Both dimensions are proposed here, so a result of zero shows that the incomplete row ignores
    // even a definite proposal.
    EXPECT_EQ(FormRowLayout(nullptr).measure(alone, single, core::Proposal{400.0, 10.0}), (core::Size{0, 0}));
}

TEST(FormRowLayoutTest, BaselinesAlignTheLabelWithTheControl) {
    LayoutStub cx;
    // The third argument is the baseline, measured from the top of the child.
    const NodeId label = cx.add_fixed(80, 20, 15.0);
    const NodeId control = cx.add_fixed(100, 30, 20.0);
    const std::vector<NodeId> children{label, control};
    FormRowLayout layout(nullptr);
    // The label drops by 20 - 15 = 5 and ends at 25, inside the control's 30, so the alignment
    // adds no height. The width is the proposed 300, not the 192 the two children and the gap
    // need.
    EXPECT_EQ(layout.measure(cx, children, core::Proposal{300.0, std::nullopt}), (core::Size{300, 30}));
    EXPECT_EQ(layout.baseline(cx, children, 300, 30), 20.0);
    // The bounds are 10 higher than the measured 30, so the pair is centred as a whole: both
    // children move down by 5 and their baselines stay level.
    layout.place(cx, children, core::Rect{0, 0, 300, 40});
    EXPECT_EQ(cx.placed_at(label).y, 10);   // top 20 - 15, plus (40 - 30) / 2
    EXPECT_EQ(cx.placed_at(control).y, 5);
}

// A native control, optionally with an accessible name of its own.
class Control final : public core::Piece {
public:
    explicit Control(std::optional<std::string> name) : name_(std::move(name)) {}
    NodeId build(const NodeId& parent) override {
        const NodeId node = core::append_native_child(parent, "yat.text_field", core::PropsRef(), core::LayoutParams{});
        // Without a name no accessibility patch is written at all, which leaves the label for the
        // row to fill in.
        if (name_) {
            spec::AccessibilityPatch patch;
            patch.label = *name_;
            core::with_tree([&](core::TreeHost& tree) { tree.set_accessibility(node, patch); });
        }
        return node;
    }

private:
    std::optional<std::string> name_;
};

TEST_F(WidgetsTest, AFormRowNamesItsControlUnlessTheControlHasAName) {
    run([&](auto& loop) {
        start_widgets();
        auto text = reactive::create_signal(std::string("Name"));
        // The first row has a computed text and an unnamed control, the second a fixed text and a
        // control that brings its own name. Together they cover the row naming its control and the
        // row leaving it alone.
        auto rows = [&](NodeId parent) {
            core::build_boxed_piece(
                std::make_unique<FormRow>(computed([&] { return text.get(); }), std::make_unique<Control>(std::nullopt)),
                parent);
            core::build_boxed_piece(std::make_unique<FormRow>(TextSource(std::string("Server")),
                                                              std::make_unique<Control>("Address")),
                                    parent);
        };
        // Adds two rows through the one content piece that `Form` takes. It makes no node of its
        // own and returns the parent, so the rows end up where the loop below looks for them,
        // directly under the main root.
        struct Both final : core::Piece {
            std::function<void(NodeId)> build_rows;
            NodeId build(const NodeId& parent) override {
                build_rows(parent);
                return parent;
            }
        };
        auto both = std::make_unique<Both>();
        both->build_rows = rows;
        build(std::make_unique<Form>(std::move(both)));
        // Changed only after the build, so the expected "Full name" proves that the accessible
        // name follows the label text and is not just copied once.
        text.set("Full name");
        loop.run_pending();

        std::vector<std::optional<std::string>> names;
        for (NodeId row : core::TreeInspector::children(*structure, tree->main_root())) {
            const auto kids = core::TreeInspector::children(*structure, row);
            // Asserted rather than expected, since the next lines index both children.
            ASSERT_EQ(kids.size(), 2u);
            EXPECT_EQ(tree->kind(kids[0]), "yat.label");
            names.push_back(core::spec_snapshot_of(kids[1])->label);
        }
        // The second control keeps "Address"; the row's text "Server" must not overwrite it.
        EXPECT_EQ(names, (std::vector<std::optional<std::string>>{"Full name", "Address"}));
    });
}

}  // namespace
}  // namespace yat::pieces
