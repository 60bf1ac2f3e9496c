// Container chrome, surfaces, appearances and their theme observers, as the shim sees them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

#include "winui_test_support.hpp"
#include "yat/winui/styles/encodings.hpp"
#include "yat/winui/styles/containers.hpp"
#include "yat/winui/styles/theme_observers.hpp"

namespace yat::winui {
namespace {

using testing::handle_of;
using testing::on_ui_thread;

// A fresh container (#1 on the trace), the body's calls, and the container gone.
template <class F>
std::vector<std::string> container_calls(F&& body) {
    // The body must leave the container alive, since it is used and destroyed after the body
    // returns.
    std::vector<std::string> trace;
    on_ui_thread(trace, [&] {
        void* element = yat_xaml_container_new();
        body(handle_of(element));
        // Drops what is kept under the handle, such as theme observers, while the element still
        // exists. It must add no trace line, or the tests that expect an empty list would fail.
        forget_element_styles(handle_of(element));
        yat_xaml_destroy(element);
    });
    // Lines are removed by position, not by their text, so the creation has to come first in the
    // trace and the destruction last.
    trace.erase(trace.begin());  // yat_xaml_container_new()
    trace.pop_back();            // yat_xaml_destroy(#1)
    return trace;
}

// Only the stops and end_x are set; the other coordinates keep their defaults. The gradient turns
// into a Paint on return.
spec::Paint linear(std::vector<spec::GradientStop> stops) {
    spec::LinearGradient gradient;
    gradient.stops = std::move(stops);
    gradient.end_x = 1;
    return gradient;
}

TEST(WinuiContainers, ARoundedPlainContainerOnlyGetsItsCornerUntilAGradientDecoratesIt) {
    const auto calls = container_calls([](NativeHandle container) {
        ContainerAppearance appearance;
        appearance.corner_radius = 8;
        apply_container_chrome(container, appearance);
        // A corner radius alone does not count as decoration, which is why the first recorded call
        // sets just the corner and no surface.
        EXPECT_FALSE(container_appearance(container).decorated);
        // The gradient needs a surface, so this call marks the container as decorated and sends
        // the surface before the gradient. The stored radius of 8 is sent again with it, and 15
        // and 0 stand in for the surface material and option that were never set.
        update_container_paint(container, linear({{0, spec::Color::rgba(1, 0, 0)}, {1, spec::Color::rgba(0, 0, 1)}}),
                               std::nullopt);
        EXPECT_TRUE(container_appearance(container).decorated);
    });
    // At least three, because only the start of the sequence matters here; fatal because the lines
    // below index into it.
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[0], "yat_xaml_container_set_corner(#1, 8)");
    EXPECT_EQ(calls[1], "yat_xaml_container_set_surface(#1, 8, 15, 0)");
    EXPECT_TRUE(calls[2].starts_with("yat_xaml_container_set_gradient(#1, ")) << calls[2];
}

TEST(WinuiContainers, ChromeKindsAndSurfaces) {
    struct Case {
        const char* name;
        ContainerAppearance appearance;
        std::vector<std::string> calls;
    };
    // The card call takes the radius itself, so no separate corner call follows. A page background
    // gets the default background first and its corner in a second call.
    ContainerAppearance card;
    card.chrome = ContainerAppearance::card;
    card.corner_radius = 12;
    ContainerAppearance page;
    page.chrome = ContainerAppearance::page_background;
    page.corner_radius = 4;
    // Setting a border makes the container decorated without the flag being set. The surface call
    // carries radius 6, material 3 and option 1 and has to come before the border, whose colour
    // 4278190080 is 0xFF000000, opaque black.
    ContainerAppearance bordered;
    bordered.border_color = spec::Color::rgba(0, 0, 0, 1);
    bordered.border_width = 2;
    bordered.corner_radius = 6;
    bordered.surface_material = 3;
    bordered.surface_option = 1;
    // A solid colour with no radius or border needs no surface, so a single background call is
    // enough.
    ContainerAppearance solid;
    solid.background = spec::Paint(spec::Color::rgba(1, 1, 1, 1));
    const Case cases[] = {
        {"card", card, {"yat_xaml_container_set_card(#1, 12)"}},
        {"page background", page, {"yat_xaml_default_background(#1)", "yat_xaml_container_set_corner(#1, 4)"}},
        // Decorated, and keep-absent leaves the missing shadow and background alone.
        {"border", bordered, {"yat_xaml_container_set_surface(#1, 6, 3, 1)", "yat_xaml_container_set_border(#1, 4278190080, 2)"}},
        {"plain solid", solid, {"yat_xaml_container_set_background(#1, 4294967295)"}},
    };
    // Each case gets a fresh container, so no chrome from the case before can affect the calls.
    for (const Case& c : cases)
        EXPECT_EQ(container_calls([&](NativeHandle el) { apply_container_chrome(el, c.appearance); }), c.calls) << c.name;
}

TEST(WinuiContainers, KeepAbsentDecidesWhetherMissingPartsAreCleared) {
    ContainerAppearance decorated;
    decorated.decorated = true;
    // With the last argument false, background, border and shadow are each reset with zeros, so
    // parts left over from an earlier look disappear.
    EXPECT_EQ(container_calls([&](NativeHandle el) { apply_container_appearance(el, decorated, false); }),
              (std::vector<std::string>{"yat_xaml_container_set_background(#1, 0)",
                                        "yat_xaml_container_set_border(#1, 0, 0)",
                                        "yat_xaml_container_set_shadow(#1, 0, 0, 0, 0)"}));
    // The same appearance with true sends nothing at all, which leaves in place whatever was set
    // before.
    EXPECT_TRUE(container_calls([&](NativeHandle el) { apply_container_appearance(el, decorated, true); }).empty());

    // A transparent shadow is no shadow.
    decorated.shadow_color = spec::Color::rgba(0, 0, 0, 0);
    EXPECT_EQ(container_calls([&](NativeHandle el) { apply_container_appearance(el, decorated, true); }),
              std::vector<std::string>{});
    // Not decorated: a gradient shows nothing.
    ContainerAppearance plain;
    // The empty result holds although the last argument is false: for a container that is not
    // decorated, even the clearing calls are left out.
    plain.background = linear({{0, spec::Color::rgba(1, 0, 0)}});
    EXPECT_TRUE(container_calls([&](NativeHandle el) { apply_container_appearance(el, plain, false); }).empty());
}

TEST(WinuiContainers, GradientStopsAreClampedAndConverted) {
    // The offsets -0.5 and 1.2 are moved to 0 and 1, and 0.25 stays. The alpha of 0.5 is cut to
    // 127, the 0x7F in the last colour.
    const std::vector<spec::GradientStop> stops = {
        {-0.5, spec::Color::rgba(1, 0, 0)}, {0.25, spec::Color::rgba(0, 1, 0)}, {1.2, spec::Color::rgba(0, 0, 1, 0.5)}};
    const ShimStops sent = shim_stops(stops, spec::Theme::make(false));
    EXPECT_EQ(sent.offsets, (std::vector<double>{0, 0.25, 1}));
    EXPECT_EQ(sent.colors, (std::vector<std::uint32_t>{0xFFFF0000u, 0xFF00FF00u, 0x7F0000FFu}));
    // The shim gets the three stops in one call (its arrays are not in the trace).
    const auto calls = container_calls([&](NativeHandle container) {
        ContainerAppearance appearance;
        appearance.decorated = true;
        appearance.background = linear(stops);
        // Calls apply on the appearance directly with a given theme, so the result does not depend
        // on the element's own theme.
        appearance.apply(container, spec::Theme::make(false), true);
    });
    // The numbers after #1 stand for the pointers passed along, and the final 3 is the number of
    // stops.
    EXPECT_EQ(calls, (std::vector<std::string>{"yat_xaml_container_set_gradient(#1, #2, #3, #4, 3)"}));
}

TEST(WinuiContainers, TheBackgroundSlotFollowsWhatWasAppliedLast) {
    std::vector<std::string> refreshed;
    container_calls([&](NativeHandle el) {
        // The three calls share one slot: the themed colour registers an observer, the literal one
        // removes it, and the default background puts its own there.
        apply_background_color(el, spec::Color::themed(spec::ThemeColor::BaseBackground), true);
        EXPECT_TRUE(has_theme_observer(el, ThemeSlot::background));
        apply_background_color(el, spec::Color::rgba(1, 0, 0), false);
        EXPECT_FALSE(has_theme_observer(el, ThemeSlot::background));
        apply_default_background(el);
        EXPECT_TRUE(has_theme_observer(el, ThemeSlot::background));
        // The sink is set only now, so refreshed collects what the refresh sends and not the three
        // calls above.
        xaml::testing::set_trace_sink([&](const std::string& line) { refreshed.push_back(line); });
        refresh_theme_observers();
    });
    auto calls_of = [&](std::string_view entry) {
        // Counts by the start of the line, since other calls may be recorded too and the arguments
        // do not matter here.
        return std::ranges::count_if(refreshed, [&](const std::string& line) { return line.starts_with(entry); });
    };
    // Only the default background is sent again. A background colour call here would mean that the
    // themed colour or the red, both replaced since, had come back.
    EXPECT_EQ(calls_of("yat_xaml_default_background("), 1);
    EXPECT_EQ(calls_of("yat_xaml_container_set_background("), 0);
}

}  // namespace
}  // namespace yat::winui
