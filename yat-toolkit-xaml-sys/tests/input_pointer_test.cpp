// Hit slop, cursors, the pointer kind, restoring hit testing and inline text.
#include <cmath>

#include "common/element_services.hpp"
#include "common/inline_text.hpp"
#include "host/handles.hpp"
#include "input/key_records.hpp"
#include "input/pointer_services.hpp"
#include "input_support.hpp"
#include "yat/platform/win32/metrics.hpp"
#include "yat/platform/xaml/documents.hpp"
#include "yat/platform/xaml/holding.hpp"

namespace input_tests {
namespace {

namespace docs = ::xaml::Microsoft::UI::Xaml::Documents;

// Returns the child canvas named yat_slop, or null when the panel has none. The loop goes on after
// a match, so a second canvas left by a repeated call fails the test instead of hiding behind the
// first.
muxc::Canvas slop_of(void* panel) {
    muxc::Canvas found{nullptr};
    auto children = element_as<muxc::Panel>(panel).Children();
    for (std::uint32_t i = 0; i < children.Size(); ++i)
        if (auto canvas = children.GetAt(i).try_as<muxc::Canvas>(); canvas && canvas.Name() == u"yat_slop") {
            EXPECT_FALSE(found) << "two slop canvases";
            found = canvas;
        }
    return found;
}

// Writes band i as "left,top widthxheight" in the panel's own coordinates, so a band outside the
// left or top edge starts at a negative number.
std::string band(const muxc::Canvas& slop, std::uint32_t i) {
    auto r = slop.Children().GetAt(i).as<mux::FrameworkElement>();
    return fmt::format("{:g},{:g} {:g}x{:g}", muxc::Canvas::GetLeft(r), muxc::Canvas::GetTop(r), r.Width(),
                       r.Height());
}

TEST(InputSlop, BandsAroundThePanel) {
    with_driver([](Driver& d) {
        void* panel = placed_panel(d);
        yat_xaml_set_hit_slop(panel, 8, 0, 8, 0);
        yat_xaml_set_hit_slop(panel, 8, 2, 6, 4);  // laid out again, still one canvas
        muxc::Canvas slop = slop_of(panel);
        ASSERT_TRUE(slop);
        EXPECT_EQ(slop.Children().Size(), 4u);
        // The sides are 8 left, 2 top, 6 right and 4 bottom around 100 x 100. The top and bottom
        // bands take in the corners, 8 + 100 + 6 = 114 wide, and the side bands keep to the
        // panel's own height, so no two bands overlap.
        EXPECT_EQ(band(slop, 0), "-8,-2 114x2");
        EXPECT_EQ(band(slop, 1), "-8,100 114x4");
        EXPECT_EQ(band(slop, 2), "-8,0 8x100");
        EXPECT_EQ(band(slop, 3), "100,0 6x100");
        // The bands need a brush with alpha 0 rather than no brush: XAML hit tests a transparent
        // fill but passes over a null one.
        auto fill = slop.Children().GetAt(0).as<::xaml::Microsoft::UI::Xaml::Shapes::Rectangle>().Fill();
        EXPECT_EQ(fill.as<mux::Media::SolidColorBrush>().Color(), (::xaml::Windows::UI::Color{0, 0, 0, 0}));

        // The bands follow the panel's size, and widen its pointer area.
        element_as<muxc::Canvas>(panel).Width(200);
        d.frame();
        d.frame();
        EXPECT_EQ(band(slop, 3), "200,0 6x100");
        yat_xaml_enable_gesture(panel, 7, 0, &report_gesture);
        // x is 253 on the root, 3 past the widened panel's right edge at 250 and inside its 6 wide
        // band. The report is relative to the panel at (50, 50): 253 - 50 = 203 and 100 - 50 = 50.
        d.click_at(50 + 200 + 3, 100);
        EXPECT_EQ(take_reports(), std::vector<std::string>{"0@203,50"});

        yat_xaml_set_hit_slop(panel, NAN, -3, 0, 0);  // NaN and negatives count as none
        EXPECT_FALSE(slop_of(panel));
        yat_xaml_destroy(panel);

        // A Border is no Panel and holds a single child, so the call must leave that place empty
        // instead of filling it with a slop canvas.
        void* border = yat::xaml::box_element(muxc::Border());
        yat_xaml_set_hit_slop(border, 8, 8, 8, 8);
        EXPECT_EQ(element_as<muxc::Border>(border).Child(), nullptr);
        yat_xaml_destroy(border);
    });
}

TEST(InputCursor, KindsToCursors) {
    with_driver([](Driver&) {
        void* panel = yat_xaml_container_new();
        auto cursor = [&] { return element(panel).ProtectedCursor(); };
        yat_xaml_set_cursor(panel, 12);
        ASSERT_TRUE(cursor());
        // LoadCursorW with a null instance gives the system's shared cursors, the same handle on
        // every load, which is why comparing handles is enough here.
        EXPECT_EQ(cursor().Handle(), LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(std::uintptr_t{32649})));
        yat_xaml_set_cursor(panel, 18);
        EXPECT_EQ(cursor().Handle(), LoadCursorW(nullptr, IDC_ARROW));
        yat_xaml_set_cursor(panel, 17);
        ASSERT_TRUE(cursor());
        HCURSOR invisible = cursor().Handle();
        EXPECT_NE(invisible, LoadCursorW(nullptr, IDC_ARROW));
        yat_xaml_set_cursor(panel, 17);
        EXPECT_EQ(cursor().Handle(), invisible);  // made once, then cached
        yat_xaml_set_cursor(panel, 0);
        // Kind 0 takes the cursor object away, unlike 17, which sets an object whose handle is not
        // the arrow's.
        EXPECT_FALSE(cursor());
        yat_xaml_destroy(panel);
    });
}

thread_local std::vector<int> kinds_seen;
// The handler is a bare function pointer with no context argument, so the kinds go to a variable
// outside the test, which the test must clear first.
void record_kind(int32_t kind) { kinds_seen.push_back(kind); }

TEST(InputPointerKind, ProbedThenFollowsThePointers) {
    with_driver([](Driver& d) {
        kinds_seen.clear();
        yat_xaml_set_pointer_kind_handler(&record_kind);
        void* content = placed_panel(d);  // stands for a window's root content
        yat_xaml_make_hit_testable(content);
        yat::xaml::watch_pointer_kind(element(content));
        // Touch count, slate flag and the expected kind: 0 needs both touch points and a slate,
        // and 10 touches without a slate still answer 1. That row comes last, so the moves below
        // start from kind 1.
        const std::tuple<int, bool, int> probes[] = {{0, false, 1}, {10, true, 0}, {10, false, 1}};
        for (auto [touches, slate, kind] : probes) {
            yat::platform::win32::set_touch_metrics(touches, slate);
            yat::xaml::testing::reset_pointer_kind();
            EXPECT_EQ(yat_xaml_probe_pointer_kind(), kind) << touches << slate;
        }
        // A mouse-first system: a touch press reports touch, touch moves change nothing.
        move_at(d, 60, 60, win32::PointerDevice::touch);
        EXPECT_EQ(kinds_seen, std::vector<int>{});
        // press_at injects a move before the press. Neither that move nor the release adds a
        // report, so the touch press accounts for the one 0 and the mouse move after it for the 1.
        press_at(d, 60, 60, true, win32::PointerDevice::touch);
        press_at(d, 60, 60, false, win32::PointerDevice::touch);
        move_at(d, 62, 60);
        EXPECT_EQ(kinds_seen, (std::vector<int>{0, 1}));
        move_at(d, 64, 60, win32::PointerDevice::pen, 7);  // a pen hovering
        EXPECT_EQ(kinds_seen, (std::vector<int>{0, 1, 2}));
        // Metrics, probed kind and handler outlive the panel, so they are put back before the next
        // test runs on them.
        yat::platform::win32::set_touch_metrics(0, false);
        yat::xaml::testing::reset_pointer_kind();
        yat_xaml_set_pointer_kind_handler(nullptr);
        yat_xaml_destroy(content);
    });
}

TEST(InputHitTesting, PassThroughAndBackgrounds) {
    with_driver([](Driver&) {
        void* grid = yat::xaml::box_element(muxc::Grid());
        element_as<muxc::Grid>(grid).Background(yat::xaml::solid_brush_from_argb(0xFF112233));
        // The grid already has a brush, and making it hit testable must keep that brush:
        // 0xFF112233 reads back as alpha FF, red 11, green 22, blue 33.
        yat_xaml_make_hit_testable(grid);
        EXPECT_EQ(element_as<muxc::Grid>(grid).Background().as<mux::Media::SolidColorBrush>().Color(),
                  (::xaml::Windows::UI::Color{0xFF, 0x11, 0x22, 0x33}));
        void* bare = yat::xaml::box_element(muxc::Grid());
        yat::xaml::mark_pointer_transparent(bare);
        // Enabling a gesture has to undo the pass-through mark and also supply a transparent
        // background, because a Grid without a background is not hit where it has no children.
        yat_xaml_enable_gesture(bare, 1, 42, &report_gesture);
        EXPECT_TRUE(element(bare).IsHitTestVisible());
        EXPECT_EQ(element_as<muxc::Grid>(bare).Background().as<mux::Media::SolidColorBrush>().Color(),
                  (::xaml::Windows::UI::Color{0, 0, 0, 0}));
        yat_xaml_destroy(bare);
        yat_xaml_destroy(grid);
    });
}

TEST(InputInlineText, FlattensRunsSpansAndBreaks) {
    with_driver([](Driver&) {
        muxc::TextBlock block;
        docs::Run a;
        a.Text(u"a");
        docs::Bold bold;
        docs::Run b;
        b.Text(u"b");
        bold.Inlines().Append(b);
        block.Inlines().Append(a);
        block.Inlines().Append(docs::LineBreak());
        block.Inlines().Append(bold);
        std::u16string text;
        // The walk goes in document order and into nested spans: the run gives "a", the break a
        // newline, and the run inside the bold gives "b".
        EXPECT_TRUE(yat::xaml::collect_inline_text(block.Inlines(), text));
        EXPECT_EQ(text, u"a\nb");
        // An embedded element has no text to give. It sits one level down in a span, so the false
        // answer must come up through the nesting.
        docs::Span span;
        span.Inlines().Append(docs::InlineUIContainer());
        block.Inlines().Append(span);
        text.clear();
        EXPECT_FALSE(yat::xaml::collect_inline_text(block.Inlines(), text));
    });
}

}  // namespace
}  // namespace input_tests
