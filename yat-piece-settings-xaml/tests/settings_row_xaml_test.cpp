// The settings row on the WinUI toolkit: its renderer over the shim's card, its
// layout's sizes from scripted card and control sizes, and its piece over the
// in-memory toolkit, where it never calls the shim.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "pages_fixture.hpp"
#include "yat/base/panic.hpp"
#include "yat/core/piece/event_bindings.hpp"
#include "yat/piece_settings_xaml/settings_row.hpp"
#include "yat/platform/xaml/automation.hpp"
#include "yat/platform/xaml/driver.hpp"
#include "yat/testing/fresh_thread.hpp"
#include "yat/winui/backend/winui_backend.hpp"
#include "yat/winui/state/backend_state.hpp"
#include "yat/xaml/testing.hpp"
#include "yat/xaml/yat_xaml.h"

namespace yat::piece_settings::xaml {
namespace {

namespace mux = ::xaml::Microsoft::UI::Xaml;
namespace muxc = ::xaml::Microsoft::UI::Xaml::Controls;

// One child at most, with scripted sizes; the card's sizes are the node's own.
class ScriptedChildren final : public core::LayoutChildren {
public:
    double text_natural = 100;  // the card's natural text width
    double line = 20;           // one line of text; wider than offered wraps to two
    double accessory_natural = 60;
    double accessory_height = 32;
    // Reported through `child_params`, where it brings in the layout's 45% rule.
    bool fills = false;
    // Keyed by the child's bits; placing a child again replaces its earlier rectangle.
    std::map<std::uint64_t, core::Rect> placed;

    core::Size measure_child(NodeId, core::Proposal proposal) override {
        // The control accepts whatever width it is offered and keeps its height, so in these cases
        // only the text can grow by wrapping.
        return {proposal.width.value_or(accessory_natural), accessory_height};
    }
    void place_child(NodeId child, core::Rect rect) override { placed[child.bits()] = rect; }
    // Recorded like an ordinary placing, so the test does not depend on which of the two calls the
    // layout makes.
    void place_child_unmirrored(NodeId child, core::Rect rect) override { place_child(child, rect); }
    core::LayoutParams child_params(NodeId) override {
        core::LayoutParams params;
        params.fills_width = fills ? 1 : 0;
        return params;
    }
    std::vector<NodeId> child_children(NodeId) override { return {}; }
    core::Size intrinsic_size(core::Proposal proposal) override {
        // Without a width the text is one line at its natural width. With one, text of 500 in 448
        // takes two lines, 40, and text of 100 in 372 takes one, 20.
        if (!proposal.width) return {text_natural, line};
        return {*proposal.width, text_natural > *proposal.width ? 2 * line : line};
    }
    std::optional<double> child_baseline(NodeId, double, double) override { return std::nullopt; }
    void set_content_size(double, double) override {}
    double scroll_bar_inset(bool) override { return 0; }
    void report_overflow(double, double) override {}
};

TEST(SettingsRowLayout, SizesOfRowsWithAndWithoutAControl) {
    // The id is arbitrary: the scripted sizes ignore it, and it serves only as the key in
    // `placed`.
    const NodeId accessory = NodeId::from_bits(7);
    struct Case {
        const char* name;
        double width;  // NaN: no proposal
        bool with_accessory;
        double accessory_natural;
        bool fills;
        double text_natural;
        double accessory_height;
        double accessory_width, text_width;
        bool stacked;
        double height;
    };
    // NaN never equals itself, so the cases that use it are recognised with `std::isnan`.
    const double none = std::nan("");
    // In the first case the content is 480 - 32 = 448 and the text gets 448 - 60 - 16 = 372. The
    // height is max(20, 32) + 32 = 64, which the minimum raises to 68.
    const Case cases[] = {
        // A short label beside a narrow toggle.
        {"480 with a toggle", 480, true, 60, false, 100, 32, 60, 372, false, 68},
        {"unproposed is 480", none, true, 60, false, 100, 32, 60, 372, false, 68},
        // A text field that fills in 300: a = max(100, min(120.6, 128)); 200 of text does not fit 131.4.
        {"300 with a filling field stacks", 300, true, 100, true, 200, 32, 120.6, 268, true, 20 + 16 + 32 + 32},
        // Fills in a 448-wide content area: at least 201.6.
        {"filling control in 448", 480, true, 60, true, 100, 32, 201.6, 480 - 32 - 201.6 - 16, false, 68},
        // In a 100-wide area the control keeps its natural width, capped at 100, and leaves no room beside.
        {"filling control in 100", 132, true, 150, true, 10, 32, 100, 100, true, 20 + 16 + 32 + 32},
        // A tall control: the row grows to its height plus 32, rounded up.
        {"tall control", 480, true, 60, false, 100, 50.25, 60, 372, false, 83},
        {"no control", 480, false, 0, false, 500, 0, 0, 448, false, 2 * 20 + 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedChildren cx;
        cx.accessory_natural = c.accessory_natural;
        cx.fills = c.fills;
        cx.text_natural = c.text_natural;
        cx.accessory_height = c.accessory_height;
        // The cell holds 0, so `place` makes no shim call and the layout runs on scripted sizes
        // alone.
        SettingsRowLayout layout(core::make_shared_cell<core::NativeHandle>(0));
        std::vector<NodeId> children;
        if (c.with_accessory) children.push_back(accessory);
        // `metrics` takes a plain width, so the 480 that `measure` falls back on is repeated here.
        const double width = std::isnan(c.width) ? 480 : c.width;
        const RowMetrics m = layout.metrics(cx, children, width);
        // Widths that come from 0.45 of the content are not exact in floating point, hence the
        // tolerance.
        EXPECT_NEAR(m.accessory_width, c.accessory_width, 1e-9);
        EXPECT_NEAR(m.text_width, c.text_width, 1e-9);
        EXPECT_EQ(m.stacked, c.stacked);
        // The proposal stays empty for the NaN case, which sends `measure` through its own default
        // width.
        const core::Proposal proposal =
            std::isnan(c.width) ? core::Proposal{} : core::Proposal{c.width, std::nullopt};
        const core::Size size = layout.measure(cx, children, proposal);
        EXPECT_EQ(size.width, width);
        EXPECT_EQ(size.height, c.height);
        EXPECT_EQ(size.height, std::ceil(size.height));

        // The row is placed at the height it asked for, so the centring below is checked against
        // its own measured size.
        layout.place(cx, children, {0, 0, width, size.height});
        if (c.with_accessory) {
            const core::Rect at = cx.placed.at(accessory.bits());
            // For the row 132 wide this is 132 - 16 - 100 = 16, exactly the left limit.
            EXPECT_NEAR(at.x, std::fmax(width - 16 - c.accessory_width, 16), 1e-9);
            // A stacked text of 20 puts the control at 52, and the first case centres it at (68 -
            // 32) / 2 = 18.
            EXPECT_EQ(at.y, c.stacked ? m.text_height + 32 : std::fmax((size.height - c.accessory_height) / 2, 0));
        }
    }
}

// The renderer over the shim's real card, on a UI thread of the stand-in.
TEST(SettingsRowRenderer, CreatesUpdatesAndMeasuresTheCard) {
    // The set of made cards is kept per thread, so a new thread starts with none recorded.
    yat::testing::on_fresh_thread([] {
        std::vector<std::string> trace;
        // The sink refers to the local `trace`, so it has to be cleared before this function ends.
        yat::xaml::testing::set_trace_sink([&](const std::string& line) { trace.push_back(line); });
        {
            // The inner block ends the backend's life before the thread's toolkit objects are
            // released below.
            winui::WinuiBackend backend(renderer_table());
            const winui::PieceRenderer renderer = settings_row_renderer();
            EXPECT_EQ(renderer.kind, "yat-piece-settings.row");

            // The length 8 keeps the NUL inside the string; built from the literal alone, the
            // string would end after "bad".
            const CardProps props{"Sync", std::string("bad\0text", 8), 0xE974, true, false};
            const core::NativeHandle card = renderer.create(backend, core::PropsRef::of(props), 9);
            ASSERT_NE(card, 0u);
            // The text with a NUL byte crosses as the empty text.
            ASSERT_FALSE(trace.empty());
            // `rfind` from position 0 tests for a prefix. 59764 is 0xE974 in decimal, then come
            // the two flags and node 9; the callback argument that follows is not compared.
            EXPECT_EQ(trace.front().rfind("yat_settings_xaml_card_new(\"Sync\", \"\", 59764, 1, 0, 9, ", 0), 0u)
                << trace.front();
            // The element behind the shim's handle, used to read the accessible name and later to
            // click the card.
            const auto root = yat::xaml::testing::element_of(reinterpret_cast<void*>(card));
            EXPECT_EQ(::xaml::Microsoft::UI::Xaml::Automation::AutomationProperties::GetName(root),
                      ::xaml::hstring(u"Sync"));

            // The accessible name on the same element shows that the update changed this card
            // rather than making another.
            renderer.update(backend, card, core::BoxedProps::make(CardTextPatch{"Backup", "On"}));
            EXPECT_EQ(::xaml::Microsoft::UI::Xaml::Automation::AutomationProperties::GetName(root),
                      ::xaml::hstring(u"Backup"));
            // Emptied first, so that a trace still empty after the wrong patch proves no shim call
            // was made.
            trace.clear();
            renderer.update(backend, card, core::BoxedProps::make(std::string("not a patch")));
            EXPECT_TRUE(trace.empty()) << "another patch type is ignored";

            // With no proposal the width comes from the card itself, so it is only checked to be
            // positive.
            const core::Size natural = renderer.measure(backend, card, core::Proposal{});
            EXPECT_GT(natural.width, 0);
            const core::Size proposed = renderer.measure(backend, card, core::Proposal{300.0, std::nullopt});
            // The renderer returns the proposed width unchanged, so this is exact.
            EXPECT_EQ(proposed.width, 300);
            EXPECT_EQ(trace.back().find("yat_settings_xaml_card_measure(#"), 0u);

            // A click on the card is a tap at (0, 0) on the node, each time.
            std::vector<std::pair<std::uint64_t, core::NativeEvent>> events;
            // The sink keeps the node number with the event, so the check below also covers where
            // the click was sent.
            winui::install_event_sink([&](std::uint64_t node, core::NativeEvent event) {
                events.emplace_back(node, std::move(event));
            });
            {
                // The window lives only for the clicks. The card is taken out of its children
                // before it goes, since the card's handle is still used afterwards.
                yat::platform::xaml::testing::Driver window;
                window.root().Children().Append(root);
                window.frame();
                window.click(root);
                window.click(root);
                window.root().Children().Clear();
            }
            // The sink refers to the local `events` and must not outlive it.
            winui::install_event_sink(nullptr);
            const core::NativeEvent tap{core::ev::Tap{{0, 0}}};
            // Two clicks give exactly two taps, and both carry the 9 passed to `create`.
            EXPECT_EQ(events, (std::vector<std::pair<std::uint64_t, core::NativeEvent>>{{9, tap}, {9, tap}}));

            // Props of the wrong type panic before the shim is called.
            EXPECT_THROW(renderer.create(backend, core::PropsRef::of(CardTextPatch{}), 1), Panic);
            // `release` only removes the handle from the set of made cards; the shim's element is
            // destroyed by the separate call after it, while the handle is still valid.
            renderer.release(backend, card);
            yat_xaml_destroy(reinterpret_cast<void*>(card));
        }
        // Done before `trace` goes out of scope, as the sink refers to it.
        yat::xaml::testing::clear_trace_sink();
        yat::platform::xaml::testing::release_thread_objects();
    });
}

// A control as the row's accessory: one native node of its own kind.
class AccessoryPiece final : public core::Piece {
public:
    NodeId build(const NodeId& parent) override {
        const core::LabelProps props{};
        return core::append_native_child(parent, "yat.label", core::PropsRef::of(props), core::LayoutParams{});
    }
};

class SettingsRowPieceTest : public testing::PagesTest {};

YAT_LOOP_TEST(SettingsRowPieceTest, BuildsTheRowWithItsControlAndRunsItsActionOnEachTap) {
    std::vector<std::string> trace;
    // Installed before the row is built, so a shim call at any step up to the clearing below would
    // be recorded.
    yat::xaml::testing::set_trace_sink([&](const std::string& line) { trace.push_back(line); });
    self.start();
    int runs = 0;
    // A signal rather than a fixed text, so that the title can change after the row is built.
    auto title = reactive::create_signal(std::string("Sync"));
    // The handle here comes from the in-memory toolkit and is not among the made cards, so the
    // layout's cell stays 0.
    const NodeId row = self.build(std::make_unique<SettingsRowPiece>(
        CardProps{"Sync", "", 0xE974, true, false}, pieces::computed([title] { return title.get(); }), std::nullopt,
        std::make_unique<AccessoryPiece>(), core::tap_handler([&runs] { ++runs; })));
    const auto* created = self.created(row);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->kind, "yat-piece-settings.row");
    ASSERT_EQ(self.tree->child_count(row), 1u);
    EXPECT_EQ(self.created(*self.tree->first_child(row))->kind, "yat.label");

    for (int tap = 0; tap < 2; ++tap) {
        // The pending work runs after each tap, so the handler's run for one tap is over before
        // the next is sent.
        self.fake->emit(row, core::ev::Tap{{0, 0}});
        loop.run_pending();
    }
    EXPECT_EQ(runs, 2);
    // The new title and the layout pass exercise the two later paths that lead to the shim for a
    // real card: the text update and the placing.
    title.set("Backup");
    loop.run_pending();
    self.tree->layout_if_needed();
    // Clearing the sink only stops the recording; the lines gathered so far stay in `trace` for
    // the check.
    yat::xaml::testing::clear_trace_sink();
    EXPECT_TRUE(trace.empty()) << "no shim call over the in-memory toolkit: " << (trace.empty() ? "" : trace.front());
}

}  // namespace
}  // namespace yat::piece_settings::xaml

namespace yat::piece_settings::xaml {
namespace {

class ControlRowTest : public testing::PagesTest {
public:
    std::vector<CardProps> cards;  // the props of every row node made, in order

    void start_rows() {
        start();
        // Copied before it is replaced, otherwise the wrapper would call itself without end.
        auto inner = recording->answers.create_node;
        recording->answers.create_node = [this, inner](std::string_view kind, core::PropsRef props,
                                                       std::shared_ptr<core::Layout> layout, core::LayoutParams params,
                                                       bool native, bool boundary, ScopeKey owner) {
            // Nodes with other props, such as the row's control, pass through unrecorded. The
            // props are copied because the reference need not outlast the call.
            if (const auto* card = props.get<CardProps>()) cards.push_back(*card);
            return inner(kind, props, std::move(layout), params, native, boundary, owner);
        };
    }
};

kind::Link link_to(std::string url) {
    kind::Link link;
    link.url = std::move(url);
    return link;
}

SettingsRow row_of(SettingsRowKind kind, std::optional<std::string> detail = std::nullopt) {
    // A note serves only as a way to get a row with the text "Label"; its kind is replaced on the
    // next line.
    SettingsRow row = SettingsRow::note(pieces::TextSource(std::string("Label")));
    row.kind = std::move(kind);
    // Without a detail the row's own stays as it was, which is what separates the two link cases
    // and the two button cases.
    if (detail) row.detail = pieces::TextSource(*detail);
    return row;
}

YAT_LOOP_TEST(ControlRowTest, EachRowKindAsACardWithItsControl) {
    self.start_rows();
    auto on = reactive::create_signal(false);
    int actions = 0;
    kind::Action action;
    action.action = std::make_shared<const std::function<void()>>([&actions] { ++actions; });
    struct Case {
        const char* name;
        SettingsRow row;
        CardProps card;
        const char* control;  // the kind of the row's only child, or none
    };
    // The button and link pairs show the title moving: with a detail the card's title is empty and
    // the control carries the label. The link without a detail and the page row have a clickable
    // card and no child.
    const Case cases[] = {
        {"toggle", row_of(kind::Toggle{on}), {"Label", "", 0, false, false}, "yat.toggle"},
        {"button", row_of(action), {"Label", "", 0, false, false}, "yat.button"},
        {"button with detail", row_of(action, "More"), {"", "More", 0, false, false}, "yat.button"},
        {"link", row_of(link_to("https://orbel.example/")), {"Label", "", 0xE8A7, true, false}, nullptr},
        {"link with detail", row_of(link_to("https://orbel.example/"), "Site"), {"", "Site", 0, false, false},
         "yat.label"},
        {"page", row_of(kind::Navigation{}), {"Label", "", 0xE974, true, false}, nullptr},
        {"value", row_of(kind::Value{pieces::TextSource(std::string("42"))}, "Count"),
         {"Label", "Count", 0, false, false}, "yat.label"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so the count of one below means this build made exactly one row
        // node.
        self.cards.clear();
        // The state is handed on only to the navigation handler, and no row is tapped here, so
        // null is enough.
        core::BoxedPiece piece = build_control_row(nullptr, c.row);
        ASSERT_TRUE(piece);
        const NodeId row = self.build(std::move(piece));
        ASSERT_EQ(self.cards.size(), 1u);
        EXPECT_EQ(self.cards[0], c.card);
        EXPECT_EQ(self.tree->kind(row), "yat-piece-settings.row");
        // A null control means the card stands alone, and the row must then have no children.
        if (c.control) {
            ASSERT_EQ(self.tree->child_count(row), 1u);
            EXPECT_EQ(self.tree->kind(*self.tree->first_child(row)), c.control);
        } else {
            EXPECT_EQ(self.tree->child_count(row), 0u);
        }
    }
    // Notes have nothing to show natively: the generic row takes them.
    EXPECT_FALSE(build_control_row(nullptr, row_of(kind::Note{})));
}

}  // namespace
}  // namespace yat::piece_settings::xaml
