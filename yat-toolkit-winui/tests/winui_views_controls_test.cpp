// Text areas, pickers and images as the backend builds, patches and measures
// them; animated frames, the control class of a node and the idle query.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <limits>
#include <mutex>

#include "winui_test_support.hpp"
#include "winui_views_support.hpp"
#include "yat/core/testing/core_test.hpp"
#include "yat/core/tree/native_props.hpp"
#include "yat/platform/xaml/controls.hpp"
#include "yat/platform/xaml/value_controls.hpp"
#include "yat/spec/native_registries.hpp"
#include "yat/testing/log_capture.hpp"
#include "yat/winui/backend/winui_backend.hpp"
#include "yat/winui/styles/colors.hpp"
#include "yat/winui/styles/theme_observers.hpp"
#include "yat/winui/views/views.hpp"
#include "yat/xaml/yat_xaml.h"

namespace yat::winui {
namespace {

using testing::on_ui_thread;
namespace scripted = xaml::testing::scripted;

using testing::patch;
using testing::Views;
using testing::with_prefix;

// Asks the shim directly, past the backend's own limits, with -1 for the height. The tests use the
// answer to work out what the backend should return; the picker test passes -1 as the width too,
// to get the natural size.
core::Size measured_size(NativeHandle h, double width) {
    double w = 0, ht = 0;
    yat_xaml_measure(shim_element(h), width, -1, &w, &ht);
    return {w, ht};
}

// A maximum of 0 stands for no limit, as the second row of the table below shows.
core::TextAreaProps area_lines(std::uint32_t min, std::uint32_t max) {
    core::TextAreaProps props;
    props.min_lines = min;
    props.max_lines = max;
    return props;
}

TEST(WinuiTextArea, HeightStaysWithinItsLineLimits) {
    // (minimum, maximum, natural height) -> answered height.
    struct Row {
        std::uint32_t min, max;
        double natural, height;
    };
    // The heights follow 20 for each line plus 12 of padding: two lines give 52 and three give 72.
    // In the fourth row the limits are 52 and 92, so 60 is kept. In the last, the cap of 32 lies
    // below the least height of 72, and 72 is the answer.
    const Row rows[] = {
        {0, 0, 5, 12},       // no least height but the padding
        {0, 0, 900, 900},    // no maximum: grows with its content
        {1, 2, 900, 52},     // capped at two lines
        {2, 4, 60, 60},      // between the limits: its own height
        {3, 1, 900, 72},     // a maximum below the minimum: the minimum wins
    };
    for (const Row& row : rows) {
        core::Size size;
        on_ui_thread([&] {
            Views c;
            const NativeHandle area = c.create("yat.text_area", area_lines(row.min, row.max));
            // Set only after the area exists and cleared right after the measurement, so the
            // scripted size affects just that call.
            scripted::yat_xaml_measure = [&](void*, double, double, double* w, double* h) {
                *w = 1;
                *h = row.natural;
            };
            size = c.measure(area, "yat.text_area");
            scripted::yat_xaml_measure = nullptr;
        });
        // The width is 300 although the script reports 1: with no proposal the backend answers its
        // default width, not the natural one.
        EXPECT_EQ(size, (core::Size{300, row.height})) << row.min << "-" << row.max << " at " << row.natural;
    }
}

TEST(WinuiTextArea, IsMeasuredAtTheProposedWidthButAtLeast160) {
    std::vector<std::string> trace;
    on_ui_thread(trace, [&] {
        Views c;
        // A minimum of one line explains the 32 in the checks below: 20 for the line and 12 of
        // padding. The maximum of 0 lets the wrapped text grow freely.
        core::TextAreaProps props = area_lines(1, 0);
        props.text = "Several words of text that wrap over more than one line in a narrow area";
        const NativeHandle area = c.create("yat.text_area", props);
        // The proposed 100 is below the least width, so the area is both measured and answered at
        // 160.
        const core::Size narrow = c.measure(area, "yat.text_area", {100.0, std::nullopt});
        EXPECT_EQ(narrow, (core::Size{160, std::max(measured_size(area, 160).height, 32.0)}));
        const core::Size wide = c.measure(area, "yat.text_area", {640.0, 10.0});
        // 640 is above the least width and is taken as it is. The proposed height of 10 has no
        // effect: the expected height is the natural one, or 32 if that is greater.
        EXPECT_EQ(wide, (core::Size{640, std::max(measured_size(area, 640).height, 32.0)}));
        EXPECT_GT(narrow.height, wide.height) << "the fixture must wrap more when narrow";

        // An area the backend did not record takes the default bounds.
        scripted::yat_xaml_measure = [](void*, double, double, double* w, double* h) { *w = *h = 1; };
        // A handle no create call returned, so there are no recorded line limits for it. The
        // shim's 1 by 1 is raised to the default width and the height of one line.
        NativeHandle unknown = 0;
        EXPECT_EQ(c.measure(unknown, "yat.text_area"), (core::Size{300, 32}));
        scripted::yat_xaml_measure = nullptr;
    });
    // One of the two calls is the backend's and the other the test's own through measured_size. A
    // backend that measured at the proposed 100 and widened the answer afterwards would leave only
    // one.
    EXPECT_EQ(with_prefix(trace, "yat_xaml_measure(#2, 160, -1").size(), 2u);
}

TEST(WinuiTextArea, CreationAndPatchesReachTheShimAndReleaseForgetsTheLimits) {
    std::vector<std::string> trace;
    std::optional<TextAreaLines> kept, after_release;
    on_ui_thread(trace, [&] {
        Views c;
        core::TextAreaProps props = area_lines(2, 5);
        props.text = "body";
        // The length is given because a string built from the literal alone would end at the NUL.
        // All five characters reach the backend, and the shim must receive "Note" without the NUL.
        props.placeholder = std::string("No\0te", 5);
        props.editable = false;
        props.spell_check = false;
        const NativeHandle area = c.create("yat.text_area", props, 9);
        patch(c.backend, area, "yat.text_area", core::TextAreaPatch{core::text_area_patch::Text{"next"}});
        patch(c.backend, area, "yat.text_area", core::TextAreaPatch{core::text_area_patch::Selectable{false}});
        patch(c.backend, area, "yat.text_area", core::PickerPatch{core::picker_patch::Enabled{false}});  // ignored
        // Read before the release, so the later empty answer shows that the release removed the
        // limits and not that they were never recorded.
        kept = text_area_lines_of(area);
        // The test releases the area itself, so it is taken off the list of handles that Views
        // keeps.
        c.made.clear();
        c.backend.release_view(area);
        after_release = text_area_lines_of(area);
    });
    EXPECT_EQ(kept, (TextAreaLines{2, 5}));
    EXPECT_EQ(after_release, std::nullopt) << "a released area's limits must not reach a reused handle";
    // In the trace #1 is the callback and #2 the new element. The flags follow the creation in a
    // fixed order, and selectable is sent as 1 although the test left it at its default.
    EXPECT_EQ(trace.at(0), "yat_textarea_xaml_new(\"Note\", \"body\", 9, #1)");
    EXPECT_EQ(trace.at(1), "yat_textarea_xaml_set_editable(#2, 0)");
    EXPECT_EQ(trace.at(2), "yat_textarea_xaml_set_selectable(#2, 1)");
    EXPECT_EQ(trace.at(3), "yat_textarea_xaml_set_spell_check(#2, 0)");
    EXPECT_EQ(with_prefix(trace, "yat_textarea_xaml_set_text(").at(0), "yat_textarea_xaml_set_text(#2, \"next\")");
    // One call from the creation and one from the patch.
    EXPECT_EQ(with_prefix(trace, "yat_textarea_xaml_set_selectable(").size(), 2u);
    EXPECT_EQ(with_prefix(trace, "yat_picker_").size(), 0u);
}

TEST(WinuiPicker, OptionsCrossAsLinesAndADisabledPickerIsDisabledOnce) {
    std::vector<std::string> trace;
    std::uint32_t options = 0;
    on_ui_thread(trace, [&] {
        Views c;
        core::PickerProps props;
        // The labels cross to the shim as one text with a line for each option, so the line feed
        // inside the first label splits it: two labels become the three items "a", "b" and "c".
        props.labels = {"a\nb", "c"};
        props.selected = 2;
        props.enabled = false;
        const NativeHandle disabled = c.create("yat.picker", props, 4);
        options = xaml::testing::element_of(shim_element(disabled))
                      .as<::xaml::Microsoft::UI::Xaml::Controls::ComboBox>()
                      .Items()
                      .Size();
        // The second picker is enabled and must send no set_enabled call. The check after the
        // lambda therefore expects a single line, which belongs to the first picker.
        props.enabled = true;
        props.style = 1;
        c.create("yat.picker", props, 5);
    });
    EXPECT_EQ(options, 3u) << "an option with a line feed becomes two";
    EXPECT_EQ(with_prefix(trace, "yat_picker_xaml_set_enabled("),
              (std::vector<std::string>{"yat_picker_xaml_set_enabled(#2, 0)"}));
}

TEST(WinuiPicker, PatchesAndMeasurement) {
    std::vector<std::string> trace;
    on_ui_thread(trace, [&] {
        Views c;
        core::PickerProps props;
        props.labels = {"One", "Two"};
        const NativeHandle picker = c.create("yat.picker", props);
        trace.clear();
        // 2 to the power of 40 does not fit the shim's 32-bit index. It has to arrive as the
        // largest value, 2147483647; plain truncation would turn it into 0 and select the first
        // option.
        patch(c.backend, picker, "yat.picker", core::PickerPatch{core::picker_patch::Selected{std::uint64_t{1} << 40}});
        patch(c.backend, picker, "yat.picker", core::PickerPatch{core::picker_patch::Options{{"x", "y\0z"}}});
        patch(c.backend, picker, "yat.picker", core::PickerPatch{core::picker_patch::Enabled{false}});
        patch(c.backend, picker, "yat.picker", core::TextAreaPatch{core::text_area_patch::Text{"ignored"}});
        const core::Size natural = measured_size(picker, -1);
        // The least size is 120 by 32, and above that the natural size counts. The proposal of 10
        // by 10 would shrink the picker if it were used.
        EXPECT_EQ(c.measure(picker, "yat.picker", {10.0, 10.0}),
                  (core::Size{std::max(natural.width, 120.0), std::max(natural.height, 32.0)}))
            << "the proposal is not used";
        // A natural size below both limits, so the answer must be exactly the least size whatever
        // the real control would measure.
        scripted::yat_xaml_measure = [](void*, double, double, double* w, double* h) { *w = *h = 3; };
        EXPECT_EQ(c.measure(picker, "yat.picker"), (core::Size{120, 32}));
        scripted::yat_xaml_measure = nullptr;
    });
    // Exactly one line for each of the three picker patches, in order. The text area patch has no
    // line here, so a patch of another control's type is dropped.
    EXPECT_EQ(with_prefix(trace, "yat_picker_xaml_"),
              (std::vector<std::string>{"yat_picker_xaml_set_selected(#2, 2147483647)",
                                        "yat_picker_xaml_set_options(#2, \"x\ny\")",
                                        "yat_picker_xaml_set_enabled(#2, 0)"}));
}

TEST(WinuiTextAreaAndPicker, PropsOfAnotherTypeGiveAPlaceholder) {
    yat::testing::LogCapture log(LogLevel::warn);
    std::vector<std::string> trace;
    on_ui_thread(trace, [] {
        Views c;
        // Each kind gets props of the wrong type. Creation still has to return an element, a label
        // in place of the control, so the tree keeps a view for the node.
        c.create("yat.text_area", core::PickerProps{});
        c.create("yat.picker", core::TextAreaProps{});
        c.create("yat.image", core::PickerProps{});
    });
    EXPECT_EQ(with_prefix(trace, "yat_xaml_label_new(").size(), 3u);
    // No control-loaded request may be sent for any of the three placeholders.
    EXPECT_EQ(with_prefix(trace, "yat_xaml_on_control_loaded(").size(), 0u);
    // Searched for the three kinds and not compared as a whole, so entries from elsewhere do not
    // disturb the test.
    const std::vector<std::string> warned = spec::placeholder_kinds();
    for (std::string_view kind : {"yat.text_area", "yat.picker", "yat.image"})
        EXPECT_NE(std::find(warned.begin(), warned.end(), kind), warned.end()) << kind;
}

// Builds the props shared by the image tests. The scaling mode 2 set here shows up again as the
// last argument of the calls that create an image from bytes or load it by name. An empty tint
// leaves the image untinted.
core::ImageProps image_of(core::ImageSource source, std::optional<spec::Color> tint) {
    core::ImageProps props;
    props.source = std::move(source);
    props.tint = tint;
    props.options = {2, 1, 0};  // scaling mode 2, template rendering
    return props;
}

TEST(WinuiImages, AreMadeFromBytesOrANameAndFollowAThemedTint) {
    const auto bytes = std::make_shared<const std::vector<std::uint8_t>>(std::vector<std::uint8_t>{1, 2, 3});
    std::vector<std::string> trace;
    // Both start at the opposite of the expected value, so the checks fail if the lambda ends
    // before setting them.
    bool themed_observed = false, literal_observed = true;
    on_ui_thread(trace, [&] {
        Views c;
        const NativeHandle from_bytes = c.create(
            "yat.image", image_of(core::image_source::SharedBytes{bytes}, spec::Color::adaptive({1, 0, 0, 1}, {0, 0, 1, 1})));
        // An adaptive colour has one value for each theme, so the image must be told when the
        // theme changes. The plain red of the second image is the same in both and needs no such
        // entry.
        themed_observed = has_theme_observer(from_bytes, ThemeSlot::image_tint);
        const NativeHandle named = c.create(
            "yat.image", image_of(core::image_source::Text{"views-test-no-such-image"}, spec::Color::rgba(1, 0, 0)));
        literal_observed = has_theme_observer(named, ThemeSlot::image_tint);
    });
    // The next checks read the first four lines by position, so a shorter trace has to stop the
    // test here.
    ASSERT_GE(trace.size(), 4u);
    // #1 is the address of the bytes, 3 their count and 2 the scaling mode. The element returned
    // becomes #2 in the lines that follow.
    EXPECT_EQ(trace[0], "yat_xaml_image_create_from_bytes(#1, 3, 2)");
    EXPECT_TRUE(trace[1].starts_with("yat_xaml_image_apply_tint(#2, ") && trace[1].ends_with(", 1)")) << trace[1];
    EXPECT_EQ(trace[2], "yat_xaml_set_not_hit_testable(#2)");
    EXPECT_EQ(trace[3], "yat_xaml_on_control_loaded(#2, 7, #3)");
    EXPECT_TRUE(themed_observed);
    EXPECT_FALSE(literal_observed) << "a literal tint needs no observer";
    // A name with no icon, vector file or asset is loaded as a file (none found: an empty path).
    EXPECT_EQ(with_prefix(trace, "yat_xaml_image_load("), (std::vector<std::string>{"yat_xaml_image_load(\"\", 2)"}));
    EXPECT_EQ(with_prefix(trace, "yat_xaml_set_not_hit_testable(").size(), 2u);
}

TEST(WinuiImages, PatchesSwapTheTintOrTheSource) {
    // The source holds just an address and a length, so the array is declared outside the lambda
    // and outlives the image and its patches.
    const std::uint8_t stored[] = {9, 8};
    std::vector<std::string> trace;
    bool observed_after_literal = true;
    on_ui_thread(trace, [&] {
        Views c;
        const NativeHandle image = c.create("yat.image", image_of(core::image_source::StaticBytes{stored, 2}, {}));
        // Drops the creation lines but not the numbers given out there: #1 stays the address of
        // the stored bytes and #2 the image. That is why the last source patch shows #1 again.
        trace.clear();
        patch(c.backend, image, "yat.image", core::ImagePatch{core::image_patch::Tint{spec::Color::rgba(1, 0, 0)}});
        observed_after_literal = has_theme_observer(image, ThemeSlot::image_tint);
        patch(c.backend, image, "yat.image",
                core::ImagePatch{core::image_patch::Source{core::image_source::Text{"views-test-no-such-image"}}});
        patch(c.backend, image, "yat.image", core::ImagePatch{core::image_patch::Source{core::image_source::StaticBytes{stored, 2}}});
        patch(c.backend, image, "yat.image", core::TextAreaPatch{core::text_area_patch::Text{"ignored"}});
    });
    // The tint 4294901760 is FFFF0000 in hexadecimal: full alpha, then red. The text area patch
    // leaves no line, and the closing destroy comes from Views going out of scope.
    EXPECT_EQ(trace, (std::vector<std::string>{
                         "yat_xaml_image_apply_tint(#2, 4294901760, 1)",
                         "yat_xaml_image_set_uri(#2, \"\")",
                         "yat_xaml_image_update_bytes(#2, #1, 2)",
                         "yat_xaml_destroy(#2)",
                     }));
    EXPECT_FALSE(observed_after_literal);
}

TEST(WinuiFrames, ATransitionMovesTheElementAnimatedAndRounded) {
    std::vector<std::string> trace;
    on_ui_thread(trace, [&] {
        Views c;
        const NativeHandle box = c.create("yat.container", core::ContainerProps{});
        trace.clear();
        spec::Animation ease;
        ease.duration_ms = 250;
        // Halves round away from zero, so 12.5 becomes 13 and -3.5 becomes -4, while 100.4 becomes
        // 100. The height is not a number and is sent as 0.
        c.backend.set_frame(box, {12.5, -3.5, 100.4, std::nan("")}, ease);
        // With no animation the same frame goes through the plain call, so a caller chooses the
        // path by the optional alone.
        c.backend.set_frame(box, {12.5, -3.5, 100.4, 20}, std::nullopt);
    });
    // The two frame calls and the destroy of the box when Views ends. A frame call sent twice
    // would show up in this count.
    ASSERT_EQ(trace.size(), 3u);
    EXPECT_TRUE(trace[0].starts_with("yat_xaml_set_geometry_animated(#1, 13, -4, 100, 0, #")) << trace[0];
    EXPECT_EQ(trace[1], "yat_xaml_set_geometry(#1, 13, -4, 100, 20)");
}

TEST(WinuiTextAreaAndPicker, TheControlsReportTheirValuesToTheirNode) {
    testing::EventLog log;
    std::vector<std::pair<std::uint64_t, core::NativeEvent>> events;
    on_ui_thread([&] {
        log.install();
        Views c;
        core::PickerProps props;
        props.labels = {"One", "Two"};
        const NativeHandle picker = c.create("yat.picker", props, 4);
        const NativeHandle area = c.create("yat.text_area", core::TextAreaProps{}, 5);
        namespace muxc = ::xaml::Microsoft::UI::Xaml::Controls;
        // Changes the real controls as a user would, without any scripted call, so the whole way
        // from the control's event to the logged node event is covered.
        xaml::testing::element_of(shim_element(picker)).as<muxc::ComboBox>().SelectedIndex(1);
        xaml::testing::element_of(shim_element(area)).as<muxc::TextBox>().Text(u"typed");
        events = log.events;
    });
    // The ids 4 and 5 are those given at creation. They show that each control reports to its own
    // node, and the order follows the two changes above.
    EXPECT_EQ(events, (std::vector<std::pair<std::uint64_t, core::NativeEvent>>{
                          {4, core::ev::Selected{1}}, {5, core::ev::TextChanged{"typed"}}}));
}

class WinuiHostQueries : public core::testing::CoreTest {};

YAT_CORE_TEST(WinuiHostQueries, TheControlClassNamesTheElementOfANode) {
    void* field = yat_xaml_text_field_new("", "", 5, nullptr);
    // May answer a new element in place of the field, or none. The next line takes whichever is
    // shown, and the clean-up destroys both only if they differ, so that no element is destroyed
    // twice.
    void* secure = yat_xaml_field_set_secure(field, 1, 5, nullptr, nullptr);
    void* shown = secure ? secure : field;
    const core::NodeId password{5, 1}, image{6, 1}, bare{7, 1};
    // Covers three situations: a node with a real element, one whose handle is just the number 77,
    // and one with no handle at all.
    self.host->answers.native_handle = [&](core::NodeId node) -> std::optional<NativeHandle> {
        if (node == password) return testing::handle_of(shown);
        if (node == image) return 77;
        return std::nullopt;
    };
    self.host->answers.kind = [&](core::NodeId node) -> std::optional<std::string> {
        return node == password ? "yat.text_field" : "yat.image";
    };
    EXPECT_EQ(native_control_class(password), (NativeControlClass{testing::handle_of(shown), "PasswordBox"}));
    // The handle 77 is passed back as it is, with an empty class name. An image node must not have
    // its handle looked into, since 77 is no element.
    EXPECT_EQ(native_control_class(image), (NativeControlClass{77, ""}));
    // The kind script would answer "yat.image" for this node as well, so it is the absent handle
    // alone that makes the result empty.
    EXPECT_EQ(native_control_class(bare), std::nullopt);
    if (secure && secure != field) yat_xaml_destroy(secure);
    yat_xaml_destroy(field);
    // The elements were made on the test's own thread and not inside on_ui_thread, so the test
    // releases that thread's objects itself, after the last element is destroyed.
    platform::xaml::testing::release_thread_objects();
}

TEST(WinuiIdle, TheUiIsIdleWhenEveryProbeIsSettled) {
    // Probes are process-wide and stay registered: this one settles unless the
    // test holds it.
    static std::atomic<bool> busy = false;
    static std::once_flag once;
    // Registers the probe once even if the test is repeated in the same process. It reads only the
    // static flag, so it stays valid after the test returns.
    std::call_once(once, [] { spec::add_idle_probe([] { return !busy.load(); }); });
    // Each starts at the opposite of what is expected, so a lambda that did not run would fail
    // both checks.
    bool idle = false, held = true;
    on_ui_thread([&] {
        WinuiBackend backend;
        idle = backend.ui_idle(0, 0);
        busy = true;
        held = backend.ui_idle(0, 0);
        // The probe stays registered, so leaving it busy would make every later idle query in the
        // process answer false.
        busy = false;
    });
    EXPECT_TRUE(idle);
    EXPECT_FALSE(held);
}

}  // namespace
}  // namespace yat::winui
