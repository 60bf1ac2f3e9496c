// Native views by kind: what creation and patches send to the shim.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "winui_test_support.hpp"
#include "winui_views_support.hpp"
#include "yat/core/appearance/layout_direction.hpp"
#include "yat/core/tree/native_props.hpp"
#include "yat/core/windows/window_record.hpp"
#include "yat/spec/native_registries.hpp"
#include "yat/testing/log_capture.hpp"
#include "yat/winui/backend/winui_backend.hpp"
#include "yat/winui/styles/colors.hpp"
#include "yat/winui/styles/labels.hpp"
#include "yat/winui/views/views.hpp"
#include "yat/xaml/yat_xaml.h"

namespace yat::winui {
namespace {

using testing::on_ui_thread;

using testing::patch;
using testing::Views;
using testing::with_prefix;

// The warning is once per kind for the whole process: a kind already warned
// about (an earlier repetition) warns no more.
std::size_t warnings_due(std::string_view kind) {
    // The list is process-wide and grows as placeholders are made, so this must be asked before
    // the views under test are created. On a first run a kind is not listed and 1 warning is due;
    // on a repetition in the same process it is listed and 0 are due.
    const std::vector<std::string> warned = spec::placeholder_kinds();
    return std::find(warned.begin(), warned.end(), kind) == warned.end() ? 1 : 0;
}

// Answers the fixed number 4242, which stands for no element. A test must not let the fixture keep
// it, because the fixture's destructor releases each handle it holds.
PieceRenderer split_renderer() {
    return {"yat.split", [](WinuiBackend&, core::PropsRef, std::uint64_t) -> NativeHandle { return 4242; }};
}
// Offers a renderer for a kind the backend builds itself. A label whose handle is not 4343 shows
// that the backend's own builder was chosen.
PieceRenderer label_renderer() {
    return {"yat.label", [](WinuiBackend&, core::PropsRef, std::uint64_t) -> NativeHandle { return 4343; }};
}

TEST(WinuiViews, KindsWithoutBuilderOrRendererShowAPlaceholderAndWarnOncePerKind) {
    // Both counts are taken before the first creation, since creating the views adds their kinds
    // to the list that warnings_due reads.
    const std::size_t cell_due = warnings_due("yat.list_cell");
    const std::size_t unknown_due = warnings_due("views.test.unknown");
    yat::testing::LogCapture log(LogLevel::warn);
    std::vector<std::string> trace;
    on_ui_thread(trace, [] {
        // Declared before the fixture, so the array is destroyed after it and is still there while
        // the fixture's destructor calls the backend.
        const RendererProducer producers[] = {&split_renderer, &label_renderer};
        Views v;
        v.backend = WinuiBackend(producers);
        // Four kinds made twice give eight placeholders. With the one label made below, that
        // accounts for the nine loaded callbacks expected at the end.
        for (std::string_view kind : {"yat.list_cell", "yat.split_pane", "yat.list_item", "views.test.unknown"})
            for (int i = 0; i < 2; ++i) v.create(kind, core::ToggleProps{});
        // A contributed renderer takes a kind the backend does not build; never one it builds.
        EXPECT_EQ(winui_create_native(v.backend, "yat.split", core::PropsRef::of(core::ToggleProps{}), 7), 4242u);
        core::LabelProps label;
        label.text = "own";
        EXPECT_NE(v.create("yat.label", label), 4343u);
    });
    // Both views of a kind get their own placeholder, whose text is the kind between angle
    // brackets. Only the warning is limited to one per kind, not the placeholder.
    EXPECT_EQ(with_prefix(trace, "yat_xaml_label_new(\"\u27e8yat.list_item\u27e9\", 1)").size(), 2u);
    EXPECT_EQ(log.count("no renderer for piece kind \"yat.list_cell\" on xaml \u2014 is the piece's xaml+ feature "
                        "enabled? (rendering a placeholder)"),
              cell_due);
    EXPECT_EQ(log.count("views.test.unknown"), unknown_due);
    // The closing quote is part of the search text. Without it the warning about "yat.split_pane"
    // would match as well, and that one is expected.
    EXPECT_EQ(log.count("yat.split\""), 0u);
    // Placeholders from the registry path still get the loaded callback.
    EXPECT_EQ(with_prefix(trace, "yat_xaml_on_control_loaded(").size(), 9u);
}

// ToggleProps is the wrong type for all four kinds here. The button becomes a text placeholder,
// while the divider is still made as a divider. Of the four, only the container takes the wrong
// props without a warning.
TEST(WinuiViews, PropsOfAnotherTypeGiveAPlaceholderOrDefaultsByKind) {
    const std::size_t due[] = {warnings_due("yat.button"), warnings_due("yat.divider"), warnings_due("yat.cover")};
    yat::testing::LogCapture log(LogLevel::warn);
    std::vector<std::string> trace;
    on_ui_thread(trace, [] {
        Views v;
        v.create("yat.button", core::ToggleProps{});
        v.create("yat.divider", core::ToggleProps{});
        v.create("yat.container", core::ToggleProps{});
        v.create("yat.cover", core::ToggleProps{});
    });
    EXPECT_EQ(trace[0], "yat_xaml_label_new(\"\u27e8yat.button\u27e9\", 1)");
    EXPECT_EQ(trace[1], "yat_xaml_divider_new(0)") << "a placeholder goes back at once, without the loaded callback";
    EXPECT_EQ(with_prefix(trace, "yat_xaml_set_not_hit_testable(").size(), 1u);
    // The 22 characters end at the '#', so the element's number is not compared. What matters is
    // that such a line exists at all, since at(0) throws when the filtered list is empty.
    EXPECT_EQ(with_prefix(trace, "yat_xaml_set_visible(").at(0).substr(0, 22), "yat_xaml_set_visible(#");
    EXPECT_EQ(with_prefix(trace, "yat_xaml_cover_escape(").size(), 0u);
    EXPECT_EQ(log.count("\"yat.button\""), due[0]);
    EXPECT_EQ(log.count("\"yat.divider\""), due[1]);
    EXPECT_EQ(log.count("\"yat.cover\""), due[2]);
    // Read after the views were made, so the container's absence means that this creation did not
    // list it either. It holds on a repeated run too, unlike a count that depends on what was
    // warned before.
    const std::vector<std::string> warned = spec::placeholder_kinds();
    EXPECT_EQ(std::count(warned.begin(), warned.end(), "yat.container"), 0);
    EXPECT_EQ(log.count("\"yat.container\""), 0u);
}

TEST(WinuiViews, SliderStepsAndProgressValues) {
    // A missing step and a step of 0 are both sent as 1e-9, which prints as 1.0000000000000001e-09
    // at full precision. A positive step such as 0.25 is sent as it is.
    const std::pair<std::optional<double>, std::string> steps[] = {
        {std::nullopt, "1.0000000000000001e-09"}, {0.0, "1.0000000000000001e-09"}, {0.25, "0.25"}};
    for (const auto& [step, sent] : steps) {
        std::vector<std::string> trace;
        // The init-capture makes a plain copy of the structured binding, which some compilers
        // refuse to capture by its name.
        on_ui_thread(trace, [step = step] {
            Views v;
            core::SliderProps p;
            p.step = step;
            // Equal bounds are sent unchanged as 2 and 2, and the default value 0 is sent as well
            // although it lies outside them. The 7 in the expected line is the fixture's default
            // node.
            p.min = 2;
            p.max = 2;
            v.create("yat.slider", p);
        });
        EXPECT_EQ(trace.at(0), "yat_xaml_slider_new(0, 2, 2, " + sent + ", 7, #1)");
    }
    // The fraction is multiplied by 1000, rounded and kept within 0 to 1000. So 0.0005 gives 0.5
    // and rounds to 1, 0.4994 gives 499.4 and rounds to 499, 1.7 is cut to 1000, and both -0.2 and
    // NaN give 0.
    const std::pair<double, std::int32_t> values[] = {
        {0.0005, 1}, {1.7, 1000}, {-0.2, 0}, {std::nan(""), 0}, {0.4994, 499}};
    for (const auto& [value, per_mille] : values) EXPECT_EQ(progress_per_mille(value), per_mille) << value;

    std::vector<std::string> trace;
    on_ui_thread(trace, [] {
        Views v;
        // No value is set, and that is what selects an activity indicator instead of a bar with a
        // position.
        core::ProgressProps spinner;
        spinner.large = true;
        v.create("yat.progress", spinner);
    });
    // The whole trace is compared, so one more call during creation would fail here. The destroy
    // line comes from the fixture's destructor, which runs before on_ui_thread returns.
    EXPECT_EQ(trace, (std::vector<std::string>{"yat_xaml_activity_new(1, 0)", "yat_xaml_destroy(#1)"}))
        << "an activity indicator skips the finishing steps";
}

TEST(WinuiViews, LabelAlignmentFollowsTheLocaleAndCustomFamiliesWarnOnce) {
    // Right-to-left layout swaps codes 0 and 2 and leaves 1 and 3 alone. Alignment 2 is therefore
    // sent as 2 in a left-to-right locale and as 0 in a right-to-left one.
    const std::tuple<std::uint8_t, bool, std::int32_t> codes[] = {
        {0, false, 0}, {0, true, 2}, {1, true, 1}, {2, false, 2}, {2, true, 0}, {3, true, 3}};
    for (const auto& [alignment, rtl, code] : codes) EXPECT_EQ(label_alignment_code(alignment, rtl), code);

    yat::testing::LogCapture log(LogLevel::warn);
    std::vector<std::string> trace;
    on_ui_thread(trace, [] {
        // The direction is global state, not part of the fixture. It has to be set before the
        // labels are created and put back before the block ends, or later tests would see mirrored
        // alignments.
        core::set_layout_rtl(true);
        Views v;
        core::LabelProps p;
        p.text = "x";
        p.alignment = 2;
        p.font.text_style = 12;
        // The custom size is the one that reaches the shim: the expected font line carries 15 even
        // though a text style is set too.
        p.font.custom_size = 15;
        p.font.family = "Views \"Nowhere\" Sans";
        const NativeHandle first = v.create("yat.label", p);
        v.create("yat.label", p);
        // The record keeps the alignment as the props gave it, 2, while the shim received the
        // mirrored 0. Code that reads the record must apply the direction itself.
        EXPECT_EQ(label_alignment_of(first), std::optional<std::uint8_t>(2));
        core::set_layout_rtl(false);
    });
    EXPECT_EQ(with_prefix(trace, "yat_xaml_label_set_alignment(").at(0), "yat_xaml_label_set_alignment(#1, 0)");
    EXPECT_EQ(with_prefix(trace, "yat_xaml_label_set_font(").at(0), "yat_xaml_label_set_font(#1, 15, 400, 0, 0)");
    // An unknown family is not passed on to the shim. The label keeps the system font, and two
    // labels naming the same family give a single warning.
    EXPECT_TRUE(with_prefix(trace, "yat_xaml_label_set_font_family(").empty());
    EXPECT_EQ(log.count("unknown font family \"Views \\\"Nowhere\\\" Sans\" \u2014 falling back to the system font "
                        "(is the file in the project's fonts/ directory?)"),
              1u);
}

TEST(WinuiViews, PatchesReachTheirSettersAndOthersAreIgnored) {
    std::vector<std::string> trace;
    std::optional<std::string> remembered;
    on_ui_thread(trace, [&] {
        Views v;
        // Node 9 is the key under which the programmatic text is looked up further down, so the
        // two numbers must agree.
        const NativeHandle field = v.create("yat.text_field", core::TextFieldProps{"a", "", true}, 9);
        core::ProgressProps determinate;
        determinate.value = 0.5;
        const NativeHandle bar = v.create("yat.progress", determinate);
        // Clearing removes the creation lines but does not restart the numbering of elements. That
        // is why the field is still #2 and the bar #5 in the expected lines.
        trace.clear();
        // The two text patches differ in their flag. The one with true sends nothing to the shim,
        // and the one with false writes its text, so only "set" shows up in the trace.
        patch(v.backend, field, "yat.text_field", core::TextFieldPatch{core::text_field_patch::Text{"mine", true}});
        patch(v.backend, field, "yat.text_field", core::TextFieldPatch{core::text_field_patch::Text{"set", false}});
        // The end of the selection, 2 to the power of 40, does not fit a 32-bit integer. It is cut
        // to 2147483647 instead of wrapping round to some smaller position.
        patch(v.backend, field, "yat.text_field",
              core::TextFieldPatch{core::text_field_patch::Selection{5, std::uint64_t{1} << 40}});
        patch(v.backend, field, "yat.text_field", core::ToggleProps{});  // another type: nothing
        // A value above 1 is cut on a patch just as it is on creation: 2.0 arrives as 1000.
        patch(v.backend, bar, "yat.progress", core::ProgressPatch{core::progress_patch::Value{2.0}});
        // The bar was created with a value, yet an Active patch is still forwarded to its element.
        // The patch decides which setter is called, not how the view was first made.
        patch(v.backend, bar, "yat.progress", core::ProgressPatch{core::progress_patch::Active{true}});
        // The handle is a valid progress bar, but the kind passed in picks the code that handles
        // the patch. Under another kind the same patch leaves no line in the trace.
        patch(v.backend, bar, "yat.tree", core::ProgressPatch{core::progress_patch::Value{0.1}});  // no renderer
        remembered = take_pending_text(9, "set") ? std::optional<std::string>("set") : std::nullopt;
    });
    EXPECT_EQ(remembered, std::optional<std::string>("set")) << "the programmatic text is remembered for its echo";
    // The last two lines are the fixture destroying the field and the bar. They are cut off so
    // that only what the patches sent is compared.
    EXPECT_EQ(std::vector<std::string>(trace.begin(), trace.end() - 2),
              (std::vector<std::string>{
                  "yat_xaml_text_field_set_text(#2, \"set\")",
                  "yat_xaml_text_field_set_selection(#2, 5, 2147483647)",
                  "yat_xaml_progress_set_value(#5, 1000)",
                  "yat_xaml_activity_set_active(#5, 1)",
              }));
}

// A missing colour is sent as 0. Opaque red is 4294901760, or FFFF0000 in hexadecimal, with alpha
// and red at 255. An opaque colour has a nonzero alpha and so cannot be mistaken for the default.
TEST(WinuiViews, LabelColourWithoutAColourRestoresTheDefault) {
    std::vector<std::string> trace;
    on_ui_thread(trace, [&] {
        Views v;
        const NativeHandle label = v.create("yat.label", core::LabelProps{});
        trace.clear();
        patch(v.backend, label, "yat.label", core::LabelPatch{core::label_patch::Colour{std::nullopt}});
        patch(v.backend, label, "yat.label", core::LabelPatch{core::label_patch::Colour{spec::Color::rgba(1, 0, 0)}});
    });
    EXPECT_EQ(with_prefix(trace, "yat_xaml_label_set_color("),
              (std::vector<std::string>{"yat_xaml_label_set_color(#1, 0)",
                                        "yat_xaml_label_set_color(#1, 4294901760)"}));
}

TEST(WinuiViews, ScrollViewsAndInspectorsRecordTheirHostsAndTakeDefaultsForOtherProps) {
    std::vector<std::string> trace;
    on_ui_thread(trace, [] {
        Views v;
        core::ScrollProps zooming;
        zooming.horizontal = true;
        zooming.zoom = core::ZoomRange{0.5, 4};
        zooming.snap = {core::ScrollSnap::Kind::Interval, 20};
        zooming.reports_offset = true;
        const NativeHandle scroll = v.create("yat.scroll", zooming);
        EXPECT_TRUE(scroll_content(scroll).has_value());
        // The wrong props type still makes a scroll view, configured with zeros after the node, as
        // the second configure line shows. It does not turn into a placeholder.
        v.create("yat.scroll", core::ToggleProps{});
        const NativeHandle inspector = v.create("yat.inspector", core::ToggleProps{}, 12);
        // The ASSERT protects the dereference on the next line. It returns only from this lambda,
        // so the checks after on_ui_thread still run.
        ASSERT_TRUE(inspector_hosts_of(inspector).has_value());
        EXPECT_EQ(inspector_hosts_of(inspector)->node, 12u);
        const NativeHandle pane = v.create("yat.inspector_pane", core::InspectorPaneProps{true}, 13);
        EXPECT_EQ(inspector_pane_of(pane), (std::optional<std::pair<std::uint64_t, bool>>({13, true})));
        // The node is recorded whatever the props are, and only the flag falls back to false. A
        // pane therefore stays findable by its node even when its props were of another type.
        const NativeHandle other = v.create("yat.inspector_pane", core::ToggleProps{}, 14);
        EXPECT_EQ(inspector_pane_of(other), (std::optional<std::pair<std::uint64_t, bool>>({14, false})));
        patch(v.backend, scroll, "yat.scroll", core::ZoomPatch{2, true});
        patch(v.backend, inspector, "yat.inspector", core::InspectorPatch{core::inspector_patch::Open{true}});
    });
    auto configured = with_prefix(trace, "yat_xaml_scroll_configure(");
    ASSERT_EQ(configured.size(), 2u);
    // The snap interval 20 and the zoom range 0.5 to 4 appear here as they were set. The
    // horizontal axis is not among them: it goes into yat_xaml_scroll_new, which is checked below.
    EXPECT_EQ(configured[0], "yat_xaml_scroll_configure(#2, 7, 0, 2, 20, 0.5, 4, 1, 0, #3)");
    // The second scroll's number depends on whether its creation's out-parameter
    // took the first one's stack address, which the compiler decides: only its
    // arguments after the element are compared.
    const std::size_t element_end = configured[1].find(',');
    // The text before the first comma names the element. Its number may vary, but the two scroll
    // views must never be configured through the same one.
    EXPECT_NE(configured[1].substr(0, element_end), configured[0].substr(0, configured[0].find(',')));
    EXPECT_EQ(configured[1].substr(element_end), ", 7, 0, 0, 0, 0, 0, 0, 0, #3)");
    EXPECT_EQ(with_prefix(trace, "yat_xaml_scroll_new(").at(0), "yat_xaml_scroll_new(#1, 1)");
    EXPECT_EQ(with_prefix(trace, "yat_xaml_inspector_new(").at(0).substr(0, 33), "yat_xaml_inspector_new(12, 280, 0");
    EXPECT_EQ(with_prefix(trace, "yat_xaml_scroll_set_zoom(").size(), 1u);
    EXPECT_EQ(with_prefix(trace, "yat_xaml_inspector_set_open(").size(), 1u);
}

TEST(WinuiViews, ASheetCoverShowsInTheLowerHalfAndEveryShowIsRecorded) {
    // The lower half of 801 starts at 400.5, rounded to 401, and its height is the 400 that
    // remain, so top and height still add up to 801. Widths round to the nearest whole number,
    // with 640.5 going up to 641.
    EXPECT_EQ(cover_frame(640.4, 801, true), (CoverFrame{0, 401, 640, 400}));
    EXPECT_EQ(cover_frame(640.5, 801, false), (CoverFrame{0, 0, 641, 801}));
    // NaN becomes 0 and a size too large for 32 bits becomes the largest integer, so neither
    // reaches a float-to-integer conversion whose result is undefined.
    EXPECT_EQ(cover_frame(std::nan(""), 1e12, false), (CoverFrame{0, 0, 0, 2147483647}));

    std::vector<std::string> trace;
    testing::EventLog events;
    on_ui_thread(trace, [&] {
        events.install();
        Views v;
        const NativeHandle sheet = v.create("yat.cover", core::CoverProps{.sheet = true}, 21);
        const NativeHandle other = v.create("yat.cover", core::CoverProps{.full_screen = true}, 22);
        trace.clear();
        // The shows are kept in order with duplicates. After these three the list is 21, 22, 21.
        // The first hide removes the front 21 and leaves 22, 21, with 21 still on top; the second
        // leaves only 22.
        patch(v.backend, sheet, "yat.cover", core::CoverPatch{core::cover_patch::Show{}});
        patch(v.backend, other, "yat.cover", core::CoverPatch{core::cover_patch::Show{}});
        patch(v.backend, sheet, "yat.cover", core::CoverPatch{core::cover_patch::Show{}});
        EXPECT_EQ(top_cover_node(), std::optional<std::uint64_t>(21));
        patch(v.backend, sheet, "yat.cover", core::CoverPatch{core::cover_patch::Hide{}});
        EXPECT_EQ(top_cover_node(), std::optional<std::uint64_t>(21)) << "a hide removes the first entry only";
        patch(v.backend, sheet, "yat.cover", core::CoverPatch{core::cover_patch::Hide{}});
        EXPECT_EQ(top_cover_node(), std::optional<std::uint64_t>(22));
        // The sink is taken out before the fixture is destroyed at the end of this block, so
        // releasing the covers adds nothing to the event count checked below.
        install_event_sink({});
    });
    EXPECT_EQ(with_prefix(trace, "yat_xaml_cover_escape(").size(), 0u) << "escape is registered at creation";
    // The sheet was shown twice and is made visible twice. The second show is not skipped because
    // the sheet is already visible.
    EXPECT_EQ(with_prefix(trace, "yat_xaml_set_visible(#1, 1)").size(), 2u);
    // Three shows and two hides account for the five events. The first is the size reported when
    // the sheet is shown, and the last is the dismissal from its second hide.
    ASSERT_EQ(events.events.size(), 5u);
    EXPECT_EQ(events.events[0].first, 21u);
    EXPECT_TRUE(std::holds_alternative<core::ev::Resized>(events.events[0].second));
    EXPECT_EQ(events.events[4].first, 21u);
    EXPECT_TRUE(std::holds_alternative<core::ev::CoverDismissed>(events.events[4].second));
}

// The titles, headers and badges are parallel lists and must grow together, one entry per row.
// menu_of(5, 2) gives five rows, headers on the first two and a badge on the first. Row 1 is
// always selected, so callers ask for at least two rows.
core::NavMenuProps menu_of(std::size_t rows, std::size_t headers) {
    core::NavMenuProps menu;
    for (std::size_t i = 0; i < rows; ++i) {
        menu.rows.titles.push_back("Row " + std::to_string(i));
        menu.rows.header_titles.push_back(i < headers ? std::optional<std::string>("Section") : std::nullopt);
        menu.rows.badges.push_back(i == 0 ? std::optional<std::string>("17") : std::nullopt);
    }
    menu.selected = 1;
    return menu;
}

// Sets the style and leaves the other props at their defaults. The tests use styles 0 to 3; style
// 1 is the stacked one, which no menu or list fills.
core::NavNodeProps nav_style(std::uint8_t style) {
    core::NavNodeProps nav;
    nav.style = style;
    return nav;
}

// The stubbed split view hands out a real content host (kept in `hosts`; it is
// released with its split view), which a list then attaches to as its pane.
void script_split_view_hosts(std::vector<void*>& hosts) {
    // The stub keeps a reference to the caller's vector, so the vector must outlive it. Callers
    // set the pointer back to nullptr once their split views are made.
    xaml::testing::scripted::yat_xaml_nav_new = [&hosts](std::uint64_t, YatXamlIndexFn, YatXamlHostSizeFn,
                                                         YatXamlContextFn, void** content, std::int32_t, std::int32_t,
                                                         std::int32_t, std::int32_t, const char*, YatXamlNavTabFn) {
        // One host is added per split view in order of creation, so hosts.back() belongs to the
        // latest one. The host must be written to the out-parameter before returning, because the
        // list attaches to it later.
        hosts.push_back(yat_xaml_container_new());
        *content = hosts.back();
        return yat_xaml_container_new();
    };
}

TEST(WinuiViews, ASplitViewIsFilledByTheNextNavMenuUnlessStackedOrTakenByAList) {
    // The views in `before` are created in order and a menu follows them. The flag decides
    // everything checked afterwards: either the menu fills the split view and has no counts of its
    // own, or it is a separate list with counts.
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, std::uint8_t>> before;  // kinds created first (nav styles)
        bool fills_split_view;
    };
    // At most one split view waits to be filled. A stacked one never waits, a list or a tree takes
    // the waiting one, and a newer split view takes the place of an older one.
    const Case cases[] = {
        {"split", {{"yat.nav", 0}}, true},
        {"tabs pane mode", {{"yat.nav", 2}}, true},
        {"stacked", {{"yat.nav", 1}}, false},
        {"list took it", {{"yat.nav", 0}, {"yat.list", 0}}, false},
        {"tree took it", {{"yat.nav", 3}, {"yat.tree", 0}}, false},
        {"second replaces first", {{"yat.nav", 0}, {"yat.nav", 0}}, true},
    };
    for (const Case& c : cases) {
        std::vector<std::string> trace;
        std::optional<NavListCounts> counts;
        std::vector<NativeHandle> navs;
        on_ui_thread(trace, [&] {
            Views v;
            for (const auto& [kind, style] : c.before) {
                // The kind is a const char*, so it is wrapped first: comparing two of those
                // directly would compare addresses and not the text.
                if (std::string_view(kind) == "yat.nav")
                    navs.push_back(v.create(kind, nav_style(style)));
                else
                    v.create(kind, core::ToggleProps{});
            }
            const NativeHandle menu = v.create("yat.nav_menu", menu_of(5, 2), 30);
            // Read while the fixture is alive, because the records kept beside a view are released
            // with it.
            counts = nav_list_counts(menu);

            // This holds in every case. Either the menu has just taken the waiting split view, or
            // there was none left by then.
            EXPECT_EQ(pending_split_view(), std::nullopt) << c.name;
        });
        EXPECT_EQ(with_prefix(trace, "yat_xaml_nav_set_items(").size(), c.fills_split_view ? 1u : 0u) << c.name;
        // The rebuilt places get their count badges right after.
        const std::vector<std::string> badges = with_prefix(trace, "yat_xaml_nav_set_badges(");
        EXPECT_EQ(badges.size(), c.fills_split_view ? 1u : 0u) << c.name;
        if (!badges.empty()) {
            EXPECT_NE(badges[0].find("17"), std::string::npos) << badges[0];
        }
        EXPECT_EQ(counts.has_value(), !c.fills_split_view) << c.name;
        if (counts) {
            EXPECT_EQ(*counts, (NavListCounts{5, 2})) << c.name;
        }
    }
}

TEST(WinuiViews, SplitViewsGetTheirPaneModeAndTheLocaleDirection) {
    std::vector<std::string> trace;
    std::vector<void*> hosts;
    NativeHandle pane_host = 0;
    bool attached_recorded = false;
    on_ui_thread(trace, [&] {
        script_split_view_hosts(hosts);
        core::set_layout_rtl(true);
        Views v;
        v.create("yat.nav", nav_style(1), 40);
        v.create("yat.nav", nav_style(0), 41);
        // Three navigation views are made and only the last one is waiting. Its host is then the
        // last in `hosts`, which is how the pane is found below.
        const NativeHandle split = v.create("yat.nav", nav_style(3), 42);
        EXPECT_EQ(pending_split_view(), std::optional<NativeHandle>(split));
        core::set_layout_rtl(false);
        v.create("yat.list", core::ToggleProps{});
        EXPECT_EQ(pending_split_view(), std::nullopt);
        xaml::testing::scripted::yat_xaml_nav_new = nullptr;
        pane_host = testing::handle_of(hosts.back());
        // Whether the pane is attached must be asked here. The fixture releases its views when the
        // block ends, and their records go with them.
        attached_recorded = is_attached_pane(pane_host);
    });
    EXPECT_TRUE(attached_recorded);
    const auto modes = with_prefix(trace, "yat_xaml_nav_set_pane_mode(");
    // Style 0 sends no pane mode, so the two lines belong to nodes 40 and 42, with their styles 1
    // and 3 passed through as the mode.
    ASSERT_EQ(modes.size(), 2u) << "style 0 sets no pane mode";
    EXPECT_TRUE(modes[0].ends_with(", 1)"));
    EXPECT_TRUE(modes[1].ends_with(", 3)"));
    EXPECT_EQ(with_prefix(trace, "yat_xaml_nav_new(40, #1, #2, #3, #4, 0, 1, 0, 0, \"\", #5)").size(), 1u);
    const auto attached = with_prefix(trace, "yat_xaml_nav_attach(");
    ASSERT_EQ(attached.size(), 1u);
    // Cuts out the text between the opening bracket and the first comma, so "f(#7, #8)" gives
    // "#7". It needs a call with at least two arguments.
    auto first_argument = [](const std::string& line) {
        const std::size_t open = line.find('(');
        return line.substr(open + 1, line.find(',') - open - 1);
    };
    EXPECT_EQ(first_argument(attached[0]), first_argument(modes[1])) << "the last split view is the one attached";
}

TEST(WinuiViews, NavMenuPatchesReachTheSplitViewOrTheStandAloneList) {
    std::vector<std::string> trace;
    std::optional<NavListCounts> counts;
    on_ui_thread(trace, [&] {
        Views v;
        v.create("yat.nav", nav_style(0), 50);
        // The first menu takes the waiting split view. The second finds none and becomes a list of
        // its own, so the same patches travel by two different routes from here on.
        const NativeHandle host = v.create("yat.nav_menu", menu_of(2, 0), 51);
        const NativeHandle list = v.create("yat.nav_menu", menu_of(2, 0), 52);
        trace.clear();
        // No selection is sent as -1. At the other end, the index 2 to the power of 40 is cut to
        // 2147483647 for the list.
        patch(v.backend, host, "yat.nav_menu", core::NavMenuPatch{core::nav_menu_patch::Selection{std::nullopt}});
        patch(v.backend, list, "yat.nav_menu",
              core::NavMenuUpdate{core::nav_menu_update::Selected{std::uint64_t{1} << 40}});
        core::nav_menu_update::Rows rows;
        rows.rows = menu_of(4, 1).rows;
        patch(v.backend, list, "yat.nav_menu", core::NavMenuUpdate{rows});
        counts = nav_list_counts(list);
    });
    EXPECT_TRUE(trace.at(0).starts_with("yat_xaml_nav_set_selected(")) << trace.at(0);
    EXPECT_TRUE(trace.at(0).ends_with(", -1)"));
    // The 29 characters are exactly the setter's name, with neither the bracket nor the element
    // number, so only the route to the list's setter is checked.
    EXPECT_EQ(trace.at(1).substr(0, 29), "yat_xaml_navlist_set_selected");
    EXPECT_TRUE(trace.at(1).ends_with(", 2147483647)"));
    EXPECT_EQ(counts, (std::optional<NavListCounts>({4, 1})));
}

// The sidebar's items are built again only when they change: rows that differ
// in their counts alone keep their items and take the new badges.
TEST(WinuiViews, ASplitViewKeepsItsItemsWhenOnlyTheCountsChange) {
    std::vector<std::string> trace;
    on_ui_thread(trace, [&] {
        Views v;
        v.create("yat.nav", nav_style(0), 50);
        const NativeHandle host = v.create("yat.nav_menu", menu_of(3, 1), 51);
        ASSERT_EQ(with_prefix(trace, "yat_xaml_nav_set_items(").size(), 1u);
        core::nav_menu_update::Rows rows;
        rows.rows = menu_of(3, 1).rows;
        // The badge of the first row is the only difference from the menu the view was created
        // with, so the places themselves compare equal.
        rows.rows.badges[0] = "18";
        trace.clear();
        patch(v.backend, host, "yat.nav_menu", core::NavMenuUpdate{rows});
        EXPECT_EQ(with_prefix(trace, "yat_xaml_nav_set_items(").size(), 0u) << "the same places";
        const std::vector<std::string> badges = with_prefix(trace, "yat_xaml_nav_set_badges(");
        ASSERT_EQ(badges.size(), 1u);
        EXPECT_NE(badges[0].find("18"), std::string::npos) << badges[0];
        // The selection is sent again together with the badges, even though the items stayed as
        // they were.
        EXPECT_EQ(with_prefix(trace, "yat_xaml_nav_set_selected(").size(), 1u);

        // The rows still hold the badge "18" from the last patch, so the title is now the only
        // change, and one changed title is enough to build the items again.
        rows.rows.titles[2] = "Renamed";
        trace.clear();
        patch(v.backend, host, "yat.nav_menu", core::NavMenuUpdate{rows});
        EXPECT_EQ(with_prefix(trace, "yat_xaml_nav_set_items(").size(), 1u) << "a place renamed";
    });
}

// A creation the shim could not make (a platform call failed inside it, or it
// answered null) files nothing under handle 0, where a record would answer for
// every later failure too; and a failed navigation view is not the split view
// the next menu fills: that menu makes a list of its own.
TEST(WinuiViews, AFailedCreationFilesNothingUnderHandleZero) {
    namespace scripted = xaml::testing::scripted;
    // Returns a function instead of failing at once. The table is built before the loop starts,
    // and each failure must be armed only when its own row runs.
    const auto fail = [](const char* member) { return [member] { platform::xaml::testing::fail_next(member); }; };
    // Containers keep coming back null until the pointer is reset, unlike fail_next, which names a
    // single member.
    const auto no_container = [] { scripted::yat_xaml_container_new = []() -> void* { return nullptr; }; };
    core::LabelProps label;
    label.text = "x";
    label.reports_selection = true;
    core::ScrollProps scroll;
    scroll.horizontal = true;
    // `plant` runs first and `create` second, both with the row's own fixture in place. The name
    // only labels a failed check.
    struct Row {
        const char* name;
        std::function<void()> plant;
        std::function<NativeHandle(Views&)> create;
    };
    const Row rows[] = {
        {"label", fail("TextBlock.Text"), [&](Views& v) { return v.create("yat.label", label); }},
        {"button", fail("Button.Content"), [](Views& v) { return v.create("yat.button", core::ButtonProps{}); }},
        {"text field", fail("TextBox.PlaceholderText"),
         [](Views& v) { return v.create("yat.text_field", core::TextFieldProps{}); }},
        {"text area", fail("TextBox.AcceptsReturn"),
         [](Views& v) { return v.create("yat.text_area", core::TextAreaProps{}); }},
        {"scroll", fail("ScrollViewer.Content"), [&](Views& v) { return v.create("yat.scroll", scroll); }},
        {"inspector", fail("SplitView.Pane"), [](Views& v) { return v.create("yat.inspector", core::InspectorProps{}); }},
        {"canvas", fail("ContentControl.HorizontalContentAlignment"),
         [](Views& v) { return v.create("yat.canvas", core::ToggleProps{}); }},
        {"navigation list", fail("ListView.SelectionMode"),
         [](Views& v) { return v.create("yat.nav_menu", menu_of(3, 1)); }},
        {"container", no_container, [](Views& v) { return v.create("yat.container", core::ContainerProps{}); }},
        {"cover", no_container, [](Views& v) { return v.create("yat.cover", core::CoverProps{.sheet = true}); }},
        {"navigation page", no_container, [](Views& v) { return v.create("yat.nav_page", core::ToggleProps{}); }},
        {"inspector pane", no_container,
         [](Views& v) { return v.create("yat.inspector_pane", core::InspectorPaneProps{true}); }},
        {"split view's menu host", [] {},
         [&](Views& v) {
             // The split view has to be made while containers still work. Only the menu's host may
             // fail, so this row arms the failure itself and its `plant` does nothing.
             v.create("yat.nav", nav_style(0));
             no_container();
             return v.create("yat.nav_menu", menu_of(3, 1));
         }},
    };
    for (const Row& row : rows) {
        std::vector<std::string> trace;
        on_ui_thread(trace, [&] {
            Views v;
            row.plant();
            const NativeHandle made = row.create(v);
            // Both kinds of failure are lifted straight after the creation, so that one which was
            // not used up cannot reach the next row or the fixture's cleanup.
            platform::xaml::testing::clear_faults();
            scripted::yat_xaml_container_new = nullptr;
            EXPECT_EQ(made, 0u) << row.name;
            // Each lookup is tried in every row, not just the one for the kind that failed, so a
            // record filed under 0 by any of these creations would show up.
            EXPECT_EQ(label_alignment_of(0), std::nullopt) << row.name;
            EXPECT_EQ(text_field_node(0), std::nullopt) << row.name;
            EXPECT_EQ(text_area_lines_of(0), std::nullopt) << row.name;
            EXPECT_EQ(cover_node(0), std::nullopt) << row.name;
            EXPECT_FALSE(is_canvas(0)) << row.name;
            EXPECT_EQ(nav_page_node(0), std::nullopt) << row.name;
            EXPECT_EQ(scroll_content(0), std::nullopt) << row.name;
            EXPECT_FALSE(scrolls_across(0)) << row.name;
            EXPECT_EQ(inspector_hosts_of(0).has_value(), false) << row.name;
            EXPECT_EQ(inspector_pane_of(0), std::nullopt) << row.name;
            EXPECT_EQ(nav_list_counts(0), std::nullopt) << row.name;
        });
        EXPECT_EQ(with_prefix(trace, "yat_xaml_on_control_loaded(#0").size(), 0u) << row.name;
    }

    // A failed navigation view after one that was made: the menu after it
    // fills neither, and makes its own list.
    std::vector<std::string> trace;
    std::optional<NavListCounts> counts;
    on_ui_thread(trace, [&] {
        Views v;
        v.create("yat.nav", nav_style(0), 60);
        platform::xaml::testing::fail_next("NavigationView.Content");
        EXPECT_EQ(v.create("yat.nav", nav_style(0), 61), 0u);
        platform::xaml::testing::clear_faults();
        // The view of node 60 was waiting until the failed creation of node 61. That failure also
        // clears the older one, so a menu never fills a split view that a later one was meant to
        // replace.
        EXPECT_EQ(pending_split_view(), std::nullopt);
        counts = nav_list_counts(v.create("yat.nav_menu", menu_of(3, 1), 62));
    });
    EXPECT_EQ(with_prefix(trace, "yat_xaml_nav_set_items(").size(), 0u);
    EXPECT_EQ(counts, (std::optional<NavListCounts>({3, 1})));
}

// Makes a real element, so the shim can measure it, for a kind that has no measuring rule of its
// own in the backend.
PieceRenderer unmeasured_renderer() {
    return {"views.test.unmeasured", [](WinuiBackend&, core::PropsRef, std::uint64_t) -> NativeHandle {
                return testing::handle_of(yat_xaml_container_new());
            }};
}

TEST(WinuiViews, LeavesMeasureByKind) {
    on_ui_thread([] {
        const RendererProducer producers[] = {&unmeasured_renderer};
        Views v;
        v.backend = WinuiBackend(producers);
        auto measure = [&](NativeHandle h, std::string_view kind, core::Proposal proposal = {}) {
            return winui_measure_native(v.backend, h, kind, proposal);
        };
        // Asks the shim directly, to have something to compare the backend's answers with. A width
        // of -1 asks for the natural size; the height is always left open.
        auto shim_size = [](NativeHandle h, double width) {
            double w = 0, ht = 0;
            yat_xaml_measure(shim_element(h), width, -1, &w, &ht);
            return core::Size{w, ht};
        };

        const NativeHandle slider = v.create("yat.slider", core::SliderProps{});
        // With nothing proposed, sliders and text fields take a width of 180, and their height has
        // a lower bound: 24 for the slider and 28 for the field. A proposed width replaces the
        // 180, as the 90 below shows.
        EXPECT_EQ(measure(slider, "yat.slider").width, 180);
        EXPECT_GE(measure(slider, "yat.slider").height, 24);
        const NativeHandle field = v.create("yat.text_field", core::TextFieldProps{});
        EXPECT_EQ(measure(field, "yat.text_field").width, 180);
        EXPECT_GE(measure(field, "yat.text_field").height, 28);
        EXPECT_EQ(measure(field, "yat.text_field", {90.0, std::nullopt}).width, 90);

        core::LabelProps long_label;
        long_label.text = "A label long enough to need more than one line in a narrow column of text";
        const NativeHandle label = v.create("yat.label", long_label);
        // If the text were narrower than 120.5 it would not wrap, and the checks below would say
        // nothing about wrapping.
        ASSERT_GT(shim_size(label, -1).width, 120.5) << "the fixture must be wider than the proposal";
        const core::Size wrapped = measure(label, "yat.label", {120.5, std::nullopt});
        // The width is rounded up from 120.5 to 121, but the height is the one measured at 120.5.
        // Rounding down could leave the text a fraction too narrow and wrap it once more.
        EXPECT_EQ(wrapped.width, 121);
        EXPECT_EQ(wrapped.height, std::ceil(shim_size(label, 120.5).height));
        const core::Size natural = measure(label, "yat.label", {1e6, std::nullopt});
        EXPECT_EQ(natural.width, std::ceil(shim_size(label, -1).width)) << "a label that fits keeps its own width";

        const NativeHandle menu = v.create("yat.nav_menu", menu_of(5, 2));
        // The height comes from the recorded counts: 272 for five rows with two headers, and 8
        // when there are no rows. A proposal replaces either dimension, as the next check shows
        // with 300 by 50.
        EXPECT_EQ(measure(menu, "yat.nav_menu"), (core::Size{220, 272}));
        EXPECT_EQ(measure(menu, "yat.nav_menu", {300.0, 50.0}), (core::Size{300, 50}));
        NativeHandle unknown = 0;
        EXPECT_EQ(measure(unknown, "yat.nav_menu"), (core::Size{220, 8})) << "an unrecorded list has no rows";
        // The slider's handle is passed under other kinds on purpose. The kind alone selects the
        // rule: a list asks for no space, and a divider takes the proposed width and a height of
        // 1.
        EXPECT_EQ(measure(slider, "yat.list"), (core::Size{0, 0}));
        EXPECT_EQ(measure(slider, "yat.divider", {40.0, std::nullopt}), (core::Size{40, 1}));

        const NativeHandle custom =
            winui_create_native(v.backend, "views.test.unmeasured", core::PropsRef::of(core::ToggleProps{}), 7);
        // This view was not made through the fixture's create, so it is added by hand to be
        // released with the others.
        v.made.push_back(custom);
        // The fallback rule takes the proposed width rounded up, 50.2 to 51, but measures the
        // height without that width.
        const core::Size last_row = measure(custom, "views.test.unmeasured", {50.2, std::nullopt});
        EXPECT_EQ(last_row, (core::Size{51, std::ceil(shim_size(custom, -1).height)}));
    });
}

// A one-line label shortened to fit its width.
core::LabelProps truncated_label(std::string text) {
    // These settings together make a label whose text is fitted to a width. The tests then call
    // fit_label_text themselves to give it a first width.
    core::LabelProps props;
    props.text = std::move(text);
    props.wraps = false;
    props.line_limit = 1;
    props.shrink_to_fit = true;
    return props;
}

TEST(WinuiViews, AFontPatchRefitsAFittedLabelInItsWidth) {
    std::vector<std::string> trace;
    on_ui_thread(trace, [&] {
        Views v;
        const NativeHandle label = v.create("yat.label", truncated_label("abcdefghijklmnop"));
        fit_label_text(label, 40);
        // The first fit writes the text as well. It is cleared here so that the single write
        // counted below can only come from the font patch.
        trace.clear();
        core::LabelFont bigger;
        bigger.text_style = 0;
        patch(v.backend, label, "yat.label", core::LabelPatch{core::label_patch::Font{bigger}});
        EXPECT_EQ(label_fit_width(label), 40);
    });
    EXPECT_EQ(with_prefix(trace, "yat_xaml_label_set_text_and_name(").size(), 1u) << "refitted after the new font";
}

TEST(WinuiViews, FramesAndOffsetsAreRoundedAndSaturated) {
    // Halves round away from zero, 12.5 to 13 and -3.5 to -4. Values out of range stop at the
    // nearest 32-bit limit and NaN gives 0. The lowest value is written as a subtraction because
    // 2147483648 itself does not fit an int.
    const std::pair<double, std::int32_t> values[] = {
        {12.5, 13}, {-3.5, -4}, {1e12, 2147483647}, {-1e12, -2147483647 - 1}, {std::nan(""), 0}};
    for (const auto& [value, sent] : values) EXPECT_EQ(rounded_coordinate(value), sent) << value;

    std::vector<std::string> trace;
    std::vector<std::string> placed;
    std::string plain_class, secure_class, image_class;
    on_ui_thread(trace, [&] {
        std::vector<void*> hosts;
        script_split_view_hosts(hosts);
        Views v;
        v.create("yat.nav", nav_style(0));
        // The list attaches to the host of the split view just made. That turns the host into an
        // attached pane, which winui_set_frame treats differently from other views.
        v.create("yat.list", core::ToggleProps{});
        xaml::testing::scripted::yat_xaml_nav_new = nullptr;
        void* host = hosts.at(0);

        const NativeHandle label = v.create("yat.label", truncated_label("abcdefghijklmnopqrstuvwxyz"));
        fit_label_text(label, 200);
        trace.clear();
        // An attached pane keeps its place inside the split view: the position 10, 20 is sent as
        // 0, 0, the width is rounded to 300, and the height goes out as 60 and not as the 500
        // asked for.
        winui_set_frame(testing::handle_of(host), {10, 20, 300.4, 500});
        winui_set_frame(label, {0, 0, 200.2, 20});
        EXPECT_EQ(label_fit_width(label), 200) << "not refitted within 0.25";
        // The new width is compared with the width last fitted, 200, and not with the last frame,
        // 200.2. The difference is 0.3, more than 0.25, so the text is fitted again; many small
        // steps cannot add up unnoticed.
        winui_set_frame(label, {0, 0, 200.3, 20});
        EXPECT_EQ(label_fit_width(label), 200.3);
        winui_set_frame(label, {12.5, -3.5, 1e12, std::nan("")});
        placed = with_prefix(trace, "yat_xaml_set_geometry(");

        const NativeHandle field = v.create("yat.text_field", core::TextFieldProps{});
        plain_class = native_class_name(field, "yat.text_field");
        // The same element is asked about under another kind, and the answer is empty. The class
        // is looked up by kind first, not read from the element alone.
        image_class = native_class_name(field, "yat.image");
        // Making a field secure can hand back a different element, since XAML has a separate
        // PasswordBox control.
        void* secure = yat_xaml_field_set_secure(shim_element(field), 1, 7, nullptr, nullptr);
        // A new element is added to the fixture's list so that it is released too. If the shim
        // returned the same one, adding it would release it twice.
        if (secure && testing::handle_of(secure) != field) v.made.push_back(testing::handle_of(secure));
        secure_class = native_class_name(secure ? testing::handle_of(secure) : field, "yat.text_field");
    });
    ASSERT_EQ(placed.size(), 4u);
    EXPECT_TRUE(placed[0].ends_with(", 0, 0, 300, 60)")) << "an attached pane: " << placed[0];
    EXPECT_TRUE(placed[3].ends_with(", 13, -4, 2147483647, 0)")) << placed[3];
    EXPECT_EQ(plain_class, "TextBox");
    EXPECT_EQ(secure_class, "PasswordBox");
    EXPECT_EQ(image_class, "");
}

TEST(WinuiViews, AccessibilityRecordsReachTheShimInOneWrite) {
    std::vector<std::string> trace;
    on_ui_thread(trace, [&] {
        Views v;
        const NativeHandle label = v.create("yat.label", core::LabelProps{});
        trace.clear();
        spec::AccessibilityPatch heading;
        heading.label = "Title";
        heading.role = 5;
        heading.heading_level = 2;
        heading.hidden_with_children = true;
        v.backend.apply_accessibility(label, heading);
        // This patch sets no label and no hidden flag, and the second line shows both sent as
        // empty and 0. Each record replaces the one before it, so nothing carries over from the
        // heading.
        spec::AccessibilityPatch button;
        button.hint = "Opens";
        button.role = 1;
        button.heading_level = 3;  // not a heading: no level
        v.backend.apply_accessibility(label, button);
        // The length is given because a string built from the literal alone would stop at the zero
        // character and hold just "id". The zero is dropped on the way to the shim, which receives
        // "idx".
        v.backend.set_automation_id(label, std::string("id\0x", 4));
    });
    EXPECT_EQ(trace, (std::vector<std::string>{
                         "yat_xaml_set_accessibility(#1, \"Title\", \"\", \"\", 5, 2, 1)",
                         "yat_xaml_set_accessibility(#1, \"\", \"Opens\", \"\", 1, 0, 0)",
                         "yat_xaml_set_automation_id(#1, \"idx\")",
                         "yat_xaml_destroy(#1)",
                     }));
}

}  // namespace
}  // namespace yat::winui
