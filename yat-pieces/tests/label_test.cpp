// The label: its props, the styling step's runs and its warning, links inside the
// text or as a tap target, selections, the size multiplier and its cap, and the
// bindings of a computed text, layout values and colour.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "pieces_fixture.hpp"
#include "yat/core/gesture/gesture_kind.hpp"
#include "yat/core/tree/capability.hpp"
#include "yat/pieces/leaves/label.hpp"
#include "yat/reactive/signal.hpp"
#include "yat/testing/log_capture.hpp"

namespace yat::pieces {
namespace {

using testing::PiecesTest;

// Gives the tests that build nodes a suite of their own; the pure styling tests above the tree
// need no fixture and use plain `TEST`.
class LabelTest : public PiecesTest {};

// Offsets count bytes and `end` is exclusive, so runs 0..3 and 3..5 touch without overlapping.
// Everything else in the run stays at its default, which means unstyled.
spec::TextRun run_over(std::uint64_t start, std::uint64_t end) {
    spec::TextRun run;
    run.start = start;
    run.end = end;
    return run;
}

std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges(const std::vector<spec::TextRun>& runs) {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> out;
    for (const auto& run : runs) out.emplace_back(run.start, run.end);
    return out;
}

// The handler holds a reference to `into`, so the vector must outlive the label that keeps the
// handler.
LinkHandler collect_links(std::vector<std::string>& into) {
    return std::make_shared<const std::function<void(const std::string&)>>(
        [&into](const std::string& url) { into.push_back(url); });
}

TEST(LabelStyling, ADecorationMakesTheRunsCoverTheWholeText) {
    // Two runs over ten bytes leave gaps at 3..5 and 8..10. These are what a decoration on the
    // whole label has to fill.
    const std::vector<spec::TextRun> runs{run_over(0, 3), run_over(5, 8)};
    LabelStyle plain;
    EXPECT_EQ(ranges(style_label_text(plain, "0123456789", runs).runs),
              (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{0, 3}, {5, 8}}))
        << "without a link or decoration gaps stay unstyled";

    LabelStyle underlined;
    underlined.underline = spec::Decoration{};
    underlined.color = spec::Color::rgba(1, 0, 0);
    // The gaps become base runs of their own and the given runs keep their bounds, which yields
    // four runs in text order. The underline reaches all four, while the label's colour goes only
    // to the base runs: a given run without a colour stays without one.
    const auto covered = style_label_text(underlined, "0123456789", runs).runs;
    EXPECT_EQ(ranges(covered), (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{0, 3}, {3, 5}, {5, 8}, {8, 10}}));
    for (const auto& run : covered) EXPECT_TRUE(run.underline) << run.start;
    EXPECT_FALSE(covered[0].foreground) << "a given run keeps its colours";
    EXPECT_EQ(covered[1].foreground, spec::Color::rgba(1, 0, 0)) << "a base run takes the label's colour";

    LabelStyle linked;
    linked.link = "https://a";
    // With no runs given, the whole text counts as one gap, so a single base run 0..3 carries the
    // link.
    const auto whole = style_label_text(linked, "abc", {}).runs;
    ASSERT_EQ(ranges(whole), (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{0, 3}}));
    EXPECT_EQ(whole[0].link, "https://a");
}

TEST(LabelStyling, InvalidRunsAreLoggedAndTheTextRendersUnstyled) {
    // Must exist before the styling call, or the warning would be logged without being captured.
    yat::testing::LogCapture log;
    LabelStyle underlined;
    underlined.underline = spec::Decoration{};
    // The run ends at 12 in a text of 10 bytes. It is dropped rather than clamped, so the only run
    // left is the base run 0..10 made for the underline.
    const auto shown = style_label_text(underlined, "0123456789", std::vector{run_over(2, 12)});
    EXPECT_EQ(ranges(shown.runs), (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{0, 10}}))
        << "the label-wide decoration still applies";
    // The reason is taken from the validator itself, so the expected warning stays in step with
    // its wording.
    const auto error = spec::validate_text_runs("0123456789", std::vector{run_over(2, 12)});
    ASSERT_TRUE(error);
    EXPECT_EQ(log.count("label runs ignored: " + *error + "; the text renders unstyled"), 1u);
    EXPECT_EQ(log.count("yat_pieces::leaves"), 1u);
}

TEST(LabelStyling, MarkdownReplacesTheExplicitRuns) {
    LabelStyle style;
    style.markdown = true;
    // The explicit run 0..1 is valid for the source text, yet it is discarded. The one run left is
    // the bold "b", at 2..3 of the shown text "a b" and not at its place in the source.
    const auto shown = style_label_text(style, "a **b**", std::vector{run_over(0, 1)});
    EXPECT_EQ(shown.text, "a b");
    ASSERT_EQ(shown.runs.size(), 1u);
    EXPECT_EQ(ranges(shown.runs), (std::vector<std::pair<std::uint64_t, std::uint64_t>>{{2, 3}}));
}

TEST(LabelStyling, SelectionsAreClampedAndEmptyOffCharacterBoundaries) {
    struct Case {
        std::string_view text;
        std::uint64_t start, end;
        TextSelection expected;
    };
    // An end past the text is cut back to its length: 2..100 in ten bytes is reported as 2..10.
    // Equal, reversed and out-of-range offsets give the empty selection. In the accented text "é"
    // takes bytes 1 and 2, so offset 2 falls inside it and is rejected, while 1..3 selects exactly
    // that character.
    const Case cases[] = {
        {"0123456789", 2, 100, {"23456789", 2, 10}},
        {"0123456789", 4, 4, {}},
        {"0123456789", 6, 3, {}},
        {"a\xC3\xA9z", 2, 4, {}},                    // starts inside "é"
        {"a\xC3\xA9z", 0, 2, {}},                    // ends inside it
        {"a\xC3\xA9z", 1, 3, {"\xC3\xA9", 1, 3}},
        {"abc", 50, 60, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(label_selection(c.text, c.start, c.end), c.expected) << c.text << " " << c.start << ".." << c.end;
}

TEST(LabelStyling, TheScaleIsSanitizedThenCapped) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double scale;
        std::optional<double> cap;
        double text_scale;
        double expected;
    };
    // Zero, negative, infinite and NaN scales all fall back to 1. The cap limits the system's text
    // scale, not the product: a cap of 1.5 under a system scale of 2 gives 1.5 / 2 = 0.75, but a
    // cap of 3 is not reached by 2, so the label's own scale of 2 stays whole even though both
    // together make 4.
    const Case cases[] = {{0, {}, 1, 1.0},   {-2, {}, 1, 1.0},    {inf, {}, 1, 1.0}, {std::nan(""), {}, 1, 1.0},
                          {1.5, {}, 2, 1.5}, {1.0, 1.5, 2.0, 0.75}, {2.0, 3.0, 2.0, 2.0}};
    for (const Case& c : cases)
        EXPECT_EQ(effective_label_scale(c.scale, c.cap, c.text_scale), c.expected) << c.scale;
}

TEST(LabelStyling, TheFontRecordCarriesTheStyleAsTheBackendReadsIt) {
    spec::TextStyle style;
    // A custom font has to bring its family and its size into the record, next to the style
    // number; both are checked below.
    style.font = spec::Font::custom("Mono", 13);
    style.scale = 0.75;
    style.monospaced_digits = true;
    style.small_caps = true;
    style.monospaced = true;
    style.weight = spec::FontWeight::Bold;
    const core::LabelFont font = label_font_of(style);
    EXPECT_EQ(font.text_style, 12);
    EXPECT_EQ(font.custom_size, 13);
    EXPECT_EQ(font.family, "Mono");
    EXPECT_EQ(font.weight, std::uint8_t{6});
    EXPECT_TRUE(font.second_flag);
    EXPECT_EQ(font.typography, (std::array<bool, 2>{true, false}));
    EXPECT_EQ(font.scale, 0.75);
    EXPECT_TRUE(font.monospaced);
}

TEST_F(LabelTest, AStaticLabelIsOneNodeWithoutHandlersOrBindings) {
    run([&](auto&) {
        start();
        const NodeId node = build(std::make_unique<Label>(TextSource("hello")));
        EXPECT_EQ(tree->kind(node), "yat.label");
        // `at` throws when no label props were recorded for the node, so a label that was never
        // created fails here.
        const core::LabelProps& props = label_props.at(node.bits());
        EXPECT_EQ(props.text, "hello");
        EXPECT_EQ(props.font.text_style, 6);
        EXPECT_EQ(props.font.scale, 1.0);
        EXPECT_TRUE(props.wraps);
        EXPECT_FALSE(props.reports_selection);
        // A label with neither link nor selection costs nothing beyond its node: no handler, no
        // capability query and no call to make it selectable.
        EXPECT_EQ(recording->count(core::TreeOp::add_event_handler), 0u);
        EXPECT_EQ(recording->count(core::TreeOp::supports), 0u);
        EXPECT_EQ(recording->count(core::TreeOp::set_selectable), 0u);
    });
}

TEST_F(LabelTest, ALinkStaysInsideTheTextWhereTextLinksAreFullySupported) {
    run([&](auto& loop) {
        start();
        // Set before the build, because the label chooses between a link in the text and a tap
        // target while it is being built.
        fake->answers.supports = [](core::Cap) { return core::SupportLevel::Supported; };
        std::vector<std::string> followed;
        Label label(TextSource("docs"));
        label.link = "https://a";
        label.on_link = collect_links(followed);
        const NodeId node = build(std::make_unique<Label>(std::move(label)));
        EXPECT_EQ(tree->kind(node), "yat.label");
        EXPECT_EQ(recording->count(core::TreeOp::enable_gesture), 0u);
        // One handler serves both events emitted below, the activated link and the tap.
        EXPECT_EQ(recording->count(core::TreeOp::add_event_handler), 1u);
        EXPECT_EQ(label_props.at(node.bits()).runs.at(0).link, "https://a");
        // No colour is put on the label in this form; the themed link colour belongs to the tap
        // target.
        EXPECT_FALSE(label_props.at(node.bits()).color);

        // An activated link carries its own address, which is passed on as it is. A tap carries
        // none, so the label's `link` is used for it. Both arrive only once the loop has run, in
        // the order they were emitted.
        fake->emit(node, core::ev::LinkActivated{"https://b"});
        fake->emit(node, core::ev::Tap{});
        loop.run_pending();
        EXPECT_EQ(followed, (std::vector<std::string>{"https://b", "https://a"}));
    });
}

TEST_F(LabelTest, ALinkBecomesATapTargetWithTheButtonRoleWhereTextLinksAreNotFullySupported) {
    run([&](auto& loop) {
        start();
        fake->answers.supports = [](core::Cap cap) {
            // Partial support is not enough: only `Supported` keeps the link inside the text, and
            // every lower level leads to the tap target.
            return cap == core::Cap::TextLinks ? core::SupportLevel::Partial : core::SupportLevel::Supported;
        };
        Label label(TextSource("home"));
        // No `on_link` is given, so the default handling applies. A link starting with "#"
        // navigates within the app to the part after the sign, here "r", and opens no address
        // outside.
        label.link = "#r";
        const NodeId node = build(std::make_unique<Label>(std::move(label)));
        EXPECT_EQ(tree->kind(node), "yat.label") << "the decorators act on the label's own node";
        const core::LabelProps& props = label_props.at(node.bits());
        EXPECT_EQ(props.color, spec::Color::themed(spec::ThemeColor::Link));
        EXPECT_TRUE(props.runs.empty()) << "the label keeps no link of its own";
        EXPECT_EQ(fake->view_at(view_of(node)).gestures, std::vector<core::GestureKind>{core::GestureKind::Tap});
        // A single accessibility write is expected, and it sets the button role without giving the
        // node a label.
        ASSERT_EQ(accessibility.size(), 1u);
        EXPECT_EQ(accessibility[0].second.role, 1);
        EXPECT_FALSE(accessibility[0].second.label);

        fake->emit(node, core::ev::Tap{});
        loop.run_pending();
        EXPECT_EQ(navigated, std::vector<std::string>{"r"});
        EXPECT_TRUE(fake->opened_urls.empty());
    });
}

TEST_F(LabelTest, AColouredLinkKeepsItsColourAsATapTarget) {
    run([&](auto&) {
        start();
        fake->answers.supports = [](core::Cap) { return core::SupportLevel::Unsupported; };
        Label label(TextSource("home"));
        label.link = "https://a";
        // The themed link colour is only a fallback for a label without a colour. This one must
        // come through the tap target form unchanged.
        label.color = ColorSource(spec::Color::rgba(0, 1, 0));
        const NodeId node = build(std::make_unique<Label>(std::move(label)));
        EXPECT_EQ(label_props.at(node.bits()).color, spec::Color::rgba(0, 1, 0));
    });
}

TEST_F(LabelTest, ASelectableLabelReportsTheSelectionOfTheShownText) {
    run([&](auto& loop) {
        start();
        std::vector<TextSelection> selections;
        // The shown text is "a bold text", 11 bytes long, while the markdown source has 15.
        // Selections have to be resolved against the shown text.
        Label label(TextSource("a **bold** text"));
        label.markdown = true;
        label.on_select = std::make_shared<const std::function<void(const TextSelection&)>>(
            [&](const TextSelection& s) { selections.push_back(s); });
        const NodeId node = build(std::make_unique<Label>(std::move(label)));
        EXPECT_TRUE(label_props.at(node.bits()).reports_selection);
        // The node is made selectable before the handler that receives its selections is added.
        EXPECT_TRUE(recording->expect_sequence({core::TreeOp::set_selectable, core::TreeOp::add_event_handler}));
        // The end is cut back to 11, so the handler gets "bold text" as 2..11. Had the source been
        // used, the markers would show up in the selection.
        fake->emit(node, core::ev::TextSelection{2, 100});
        loop.run_pending();
        EXPECT_EQ(selections, (std::vector<TextSelection>{{"bold text", 2, 11}}));
    });
}

TEST_F(LabelTest, ACappedScaleFollowsTheSystemTextScale) {
    run([&](auto&) {
        start();
        // Read while the label is built, so it has to be in place first. The cap then gives 1.5 /
        // 2 = 0.75 directly in the creation props.
        fake->answers.text_scale = [] { return 2.0; };
        Label label(TextSource("big"));
        label.max_text_scale = 1.5;
        const NodeId node = build(std::make_unique<Label>(std::move(label)));
        EXPECT_EQ(label_props.at(node.bits()).font.scale, 0.75);
        EXPECT_TRUE(patches_of<core::LabelPatch>(node).empty()) << "the font binding is seeded";
    });
}

TEST_F(LabelTest, AComputedTextOnAPlainLabelIsWrittenAsPlainTextAndLosesItsRuns) {
    run([&](auto& loop) {
        start();
        auto word = reactive::create_signal(std::string("abcdef"));
        Label label(computed([&] { return word.get(); }));
        // The run is written for "abcdef" and is present at creation. It has no meaning for a
        // later text, so the update is sent as plain `Text` without runs.
        label.runs = {run_over(0, 2)};
        const NodeId node = build(std::make_unique<Label>(std::move(label)));
        EXPECT_EQ(label_props.at(node.bits()).runs.size(), 1u);
        word.set("xyz");
        loop.run_pending();
        const auto sent = patches_of<core::LabelPatch>(node);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(std::get<core::label_patch::Text>(sent[0]).text, "xyz");
        // A new text can change the label's size, so the patch has to ask for a new layout.
        EXPECT_TRUE(relayouts.back());
    });
}

TEST_F(LabelTest, ComputedScaleLayoutAndColourKeepTheNodeCurrent) {
    run([&](auto& loop) {
        start();
        auto scale = reactive::create_signal(1.0);
        auto limit = reactive::create_signal(std::uint32_t{2});
        auto red = reactive::create_signal(1.0);
        Label label(TextSource("t"));
        // The decoration matters here: it makes the label carry styled runs, which have to be
        // rebuilt when the scale changes.
        label.underline = spec::Decoration{};
        label.scale = computed([&] { return scale.get(); });
        label.line_limit = computed([&] { return limit.get(); });
        label.color = computed([&] { return spec::Color::rgba(red.get(), 0, 0); });
        const NodeId node = build(std::make_unique<Label>(std::move(label)));
        ASSERT_EQ(patches_of<core::LabelPatch>(node).size(), 1u) << "the unseeded colour binding writes once";

        // None of these three writes may send anything: -1 is sanitized to 1, the scale already in
        // use, and the limit and the colour repeat their current values.
        scale.set(-1.0);  // sanitized to the value written last
        limit.set(2);
        red.set(1.0);
        loop.run_pending();
        EXPECT_EQ(patches_of<core::LabelPatch>(node).size(), 1u);

        scale.set(2.0);
        limit.set(3);
        loop.run_pending();
        const auto sent = patches_of<core::LabelPatch>(node);
        // The colour's first write is `sent[0]`. The new scale adds two patches, the font and the
        // restyled text, and the new limit adds one for the layout, which makes four in this
        // order.
        ASSERT_EQ(sent.size(), 4u);
        EXPECT_EQ(std::get<core::label_patch::Font>(sent[1]).font.scale, 2.0);
        EXPECT_EQ(std::get<core::label_patch::StyledText>(sent[2]).runs.at(0).style.scale, 2.0)
            << "a decorated label restyles with the new scale";
        EXPECT_EQ(std::get<core::label_patch::TextLayout>(sent[3]).line_limit, 3u);
    });
}

}  // namespace
}  // namespace yat::pieces
