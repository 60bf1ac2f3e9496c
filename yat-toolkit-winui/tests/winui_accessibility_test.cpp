// The native state a real stand-in element reports through the shim.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

#include "winui_test_support.hpp"
#include "yat/core/tree/native_props.hpp"
#include "yat/platform/xaml/controls.hpp"
#include "yat/winui/backend/winui_backend.hpp"
#include "yat/winui/accessibility/native_state.hpp"
#include "yat/winui/styles/colors.hpp"

namespace yat::winui {
namespace {

using testing::on_ui_thread;

// Checks the record that winui_native_state and the backend's native_state build from an element
// for automation. One test writes properties through the shim and reads them back, one replaces
// the shim's read with a scripted function to produce unusual records, and one follows a label
// that the backend created and then cut to fit. The bodies run inside on_ui_thread and end the
// elements they made before leaving it. A field the element cannot answer for stays empty, which
// is kept apart from an answer that is zero or false.
TEST(WinuiAccessibility, NativeStateCarriesWhatTheElementReports) {
    on_ui_thread([] {
        // Handle 0 names no element, so the result is empty rather than a record full of defaults.
        EXPECT_FALSE(winui_native_state(0));
        void* slider = yat_xaml_slider_new(3, 0, 10, 1, 0, nullptr);
        yat_xaml_set_accessibility(slider, "Volume", nullptr, "loud", 11, 0, 0);
        yat_xaml_set_automation_id(slider, "volume");
        auto state = winui_native_state(testing::handle_of(slider));
        ASSERT_TRUE(state);
        EXPECT_EQ(state->label, "Volume");
        EXPECT_EQ(state->value_text, "loud");
        EXPECT_EQ(state->identifier, "volume");
        EXPECT_FALSE(state->text) << "a slider shows no text";
        EXPECT_EQ(state->role, 11) << "a tab it wrote reads back as a tab";
        EXPECT_TRUE(state->role_known);
        // The number is the slider's own value, the 3 it was created with; the "loud" written
        // above is a separate text and does not replace it.
        EXPECT_EQ(state->number, 3);
        EXPECT_FALSE(state->checked);
        EXPECT_EQ(state->enabled, true);
        EXPECT_FALSE(state->visible) << "not in a window: unknown";
        EXPECT_FALSE(state->frame_known);

        void* label = yat_xaml_label_new("Title", 0);
        // The 5 and 2 are the role and the heading level read back below. The level only counts
        // together with role 5: the next test sends level 4 with role 3 and gets 0.
        yat_xaml_set_accessibility(label, nullptr, nullptr, nullptr, 5, 2, 0);
        auto heading = winui_native_state(testing::handle_of(label));
        EXPECT_EQ(heading->text, "Title");
        EXPECT_EQ(heading->role, 5);
        EXPECT_EQ(heading->heading_level, 2);
        EXPECT_FALSE(heading->enabled) << "a text block is no control";
        yat_xaml_destroy(label);
        yat_xaml_destroy(slider);
    });
}

// A record the shim could not read the names of carries none, whatever it
// wrote before it stopped; a heading's level is kept to 1..9.
TEST(WinuiAccessibility, NamesNeedTheWholeReadAndHeadingLevelsAreClamped) {
    // The first row of numbers goes into the scripted record; label, reported_role and
    // reported_level are what must come out.
    struct Case {
        const char* name;
        std::int32_t present, role, level;
        std::optional<std::string> label;
        std::uint8_t reported_role, reported_level;
    };
    // With present 0 the role 5 comes back as 0 and the label is dropped. With present 1, level 0
    // is raised to 1 and level 12 lowered to 9, while level 4 under role 3 becomes 0 because that
    // role is no heading.
    const Case cases[] = {
        {"not read through", 0, 5, 2, std::nullopt, 0, 0},
        {"a heading below 1", 1, 5, 0, "name", 5, 1},
        {"a heading above 9", 1, 5, 12, "name", 5, 9},
        {"no heading", 1, 3, 4, "name", 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        on_ui_thread([&] {
            // While this is set, the read gets this record whatever the element holds, so a bare
            // container is enough as the target.
            xaml::testing::scripted::yat_xaml_read_accessibility = [&](void*, YatAccessibilityInfo* out) {
                *out = YatAccessibilityInfo{};
                out->present = c.present;
                out->role = c.role;
                out->heading_level = c.level;
                // Each text is a heap copy, so a reader that frees the strings of the record never
                // frees a literal.
                out->label = strdup("name");
                out->value = strdup("value");
                out->identifier = strdup("id");
                out->text = strdup("shown");
                out->checked = out->enabled = out->visible = -1;
            };
            WinuiBackend backend;
            void* element = yat_xaml_container_new();
            const auto state = backend.native_state(testing::handle_of(element));
            // Reset before the checks: a failing ASSERT_TRUE returns from the lambda at once, and
            // the script, which captures locals by reference, would stay installed.
            xaml::testing::scripted::yat_xaml_read_accessibility = nullptr;
            yat_xaml_destroy(element);
            ASSERT_TRUE(state);
            EXPECT_EQ(state->label, c.label);
            EXPECT_EQ(state->value_text.has_value(), c.present != 0);
            EXPECT_EQ(state->identifier.has_value(), c.present != 0);
            // Holds for the record with present 0 as well: the shown text is taken over even when
            // label, value and identifier are dropped.
            EXPECT_EQ(state->text, "shown") << "the text is no name";
            EXPECT_EQ(state->role, c.reported_role);
            EXPECT_EQ(state->role_known, c.present != 0);
            EXPECT_EQ(state->heading_level, c.reported_level);
        });
    }
}

// What automation compares is the label's text, not the part that fits.
TEST(WinuiAccessibility, AFittedLabelReportsItsFullText) {
    on_ui_thread([] {
        WinuiBackend backend;
        core::LabelProps props;
        props.text = "abcdefghij";
        props.wraps = false;
        props.line_limit = 1;
        props.shrink_to_fit = true;
        const NativeHandle label = backend.create_view("yat.label", core::PropsRef::of(props), 7);
        // Room for four letters and the ellipsis; the extra 0.01 keeps rounding from making that
        // text count as too wide.
        const double width = yat_xaml_label_measure_text(shim_element(label), "abcd\u2026") + 0.01;
        // The cut depends on the width, which the label only gets here, so the checks have to
        // follow this call.
        backend.set_frame(label, core::Rect{0, 0, width, 20}, std::nullopt);
        // Reads the control itself, not the backend's record, to prove that the display really is
        // shortened while the report below is not.
        auto block = xaml::testing::element_of(shim_element(label)).as<::xaml::Microsoft::UI::Xaml::Controls::TextBlock>();
        EXPECT_EQ(block.Text(), ::xaml::hstring(u"abcd\u2026")) << "shown cut";
        const auto state = backend.native_state(label);
        ASSERT_TRUE(state);
        EXPECT_EQ(state->text, "abcdefghij");
        EXPECT_EQ(state->label, "abcdefghij");
        // The backend created this view, so it is given back through the backend and not destroyed
        // through the shim.
        backend.release_view(label);
    });
}

}  // namespace
}  // namespace yat::winui
