// The operations on any element: children, measure, baseline, size,
// visibility, direction, hit testing, Loaded and the presentation read-back.
#include <cmath>
#include <limits>

#include "common/element_services.hpp"
#include "surfaces_support.hpp"
#include "window/window_records.hpp"
#include "yat/platform/xaml/geometry.hpp"

namespace surfaces_tests {
namespace {

// Exercises the C-style yat_xaml_* element calls against live controls, reading the results back
// through the typed projection. Opaque void* handles go into the calls, while element<T>(handle)
// reaches the same object to check its properties. Loaded callbacks are plain functions with an
// integer context, so their results collect in a global counter that a test resets before use.
// Tests about loading or window coordinates need a driver frame after a tree change, before the
// outcome is read.
void* box(const ::xaml::IInspectable& object) { return yat::xaml::box_element(object); }

// A child inserted before a sibling takes its place there (and so in the tab
// order over the tree); before nothing, or before an element not the panel's, last.
TEST(SurfacesElements, AChildInsertedBeforeASiblingStandsBeforeIt) {
    run([] {
        void* panel = yat_xaml_container_new();
        void* first = yat_xaml_label_new("a", 0);
        void* last = yat_xaml_label_new("c", 0);
        void* between = yat_xaml_label_new("b", 0);
        void* stranger = yat_xaml_label_new("d", 0);
        void* end = yat_xaml_label_new("e", 0);
        // A null sibling means append, so the panel is [a]; after the next call it is [a, c].
        yat_xaml_insert_child(panel, first, nullptr);
        yat_xaml_add_child(panel, last);
        // Inserting before "c", at index 1, gives [a, b, c].
        yat_xaml_insert_child(panel, between, last);
        // "d" was never added to this panel, so there is no position to insert before and "e" goes
        // to the end, giving [a, b, c, e].
        yat_xaml_insert_child(panel, end, stranger);
        auto children = element<muxc::Canvas>(panel).Children();
        ASSERT_EQ(children.Size(), 4u);
        EXPECT_EQ(children.GetAt(0), element<mux::UIElement>(first));
        EXPECT_EQ(children.GetAt(1), element<mux::UIElement>(between));
        EXPECT_EQ(children.GetAt(2), element<mux::UIElement>(last));
        EXPECT_EQ(children.GetAt(3), element<mux::UIElement>(end));
        // Insertion must record the parent panel just as a plain add does.
        EXPECT_EQ(yat::xaml::last_parent_panel(between), element<muxc::Canvas>(panel));
        // Handles are destroyed one by one, including the stranger that never had a parent:
        // destroying the panel does not stand in for destroying its children's handles.
        for (void* handle : {panel, first, last, between, stranger, end}) yat_xaml_destroy(handle);
    });
}

// One child is followed through add, move and remove, checking both the panels' child counts and
// the recorded parent, since a move has to update the two together.
TEST(SurfacesElements, ChildrenAreAddedMovedAndRemoved) {
    run([] {
        void* first = yat_xaml_container_new();
        void* second = yat_xaml_container_new();
        void* child = yat_xaml_label_new("x", 0);
        void* stranger = yat_xaml_label_new("y", 0);
        yat_xaml_add_child(first, child);
        EXPECT_EQ(element<muxc::Canvas>(first).Children().Size(), 1u);
        EXPECT_EQ(yat::xaml::last_parent_panel(child), element<muxc::Canvas>(first));
        yat_xaml_remove_child(first, stranger);
        EXPECT_EQ(element<muxc::Canvas>(first).Children().Size(), 1u) << "not a child: nothing changes";
        // A move is a detach from the current parent followed by an append. Both halves are
        // checked because an element can have only one parent at a time.
        yat_xaml_move_child(second, child);
        EXPECT_EQ(element<muxc::Canvas>(first).Children().Size(), 0u);
        EXPECT_EQ(element<muxc::Canvas>(second).Children().Size(), 1u);
        EXPECT_EQ(yat::xaml::last_parent_panel(child), element<muxc::Canvas>(second));
        // The label given as the new parent cannot hold children. The detach has already happened
        // by then, so the child ends up in no panel rather than back in the second one.
        yat_xaml_move_child(stranger, child);
        EXPECT_EQ(element<muxc::Canvas>(second).Children().Size(), 0u) << "a non-panel parent leaves it detached";
        // The stranger has no parent to leave, so the detach half is skipped and the append still
        // takes place.
        yat_xaml_move_child(first, stranger);
        EXPECT_EQ(element<muxc::Canvas>(first).Children().Size(), 1u) << "an unparented child is only appended";
        yat_xaml_remove_child(first, stranger);
        EXPECT_EQ(element<muxc::Canvas>(first).Children().Size(), 0u);
        for (void* handle : {first, second, child, stranger}) yat_xaml_destroy(handle);
    });
}

// Measuring asks how large the content wants to be, so an explicit Width and Height must not
// influence the answer and must still be there afterwards.
TEST(SurfacesElements, MeasureGivesTheNaturalSizeAndKeepsTheExplicitOne) {
    run([] {
        void* button = box(muxc::Button());
        auto control = element<muxc::Button>(button);
        control.Content(::xaml::box_value(u"Go"));
        double natural_width = 0;
        double natural_height = 0;
        // Negative limits stand for no limit on that axis. This first result is the reference for
        // the measure made after the resize.
        yat_xaml_measure(button, -1, -1, &natural_width, &natural_height);
        EXPECT_GT(natural_width, 0);
        yat_xaml_resize(button, 300, 40);
        double width = 0;
        double height = 0;
        // NaN and -5 must count as unlimited just like -1. The result equals the earlier natural
        // size although the button is now fixed at 300 by 40.
        yat_xaml_measure(button, std::numeric_limits<double>::quiet_NaN(), -5, &width, &height);
        EXPECT_EQ(width, natural_width);
        EXPECT_EQ(height, natural_height);
        EXPECT_EQ(control.Width(), 300) << "the explicit size is put back";
        EXPECT_EQ(control.Height(), 40);

        void* text = box(muxc::TextBlock());
        element<muxc::TextBlock>(text).Text(u"x");
        element<muxc::TextBlock>(text).MinHeight(32);
        element<muxc::TextBlock>(text).MinWidth(120);
        // One short letter needs less than the minimums, so MinWidth 120 and MinHeight 32 decide
        // the result. The 500 by 500 limits are upper bounds and do not stretch it.
        yat_xaml_measure(text, 500, 500, &width, &height);
        EXPECT_EQ(width, 120);
        EXPECT_EQ(height, 32);

        void* empty = yat_xaml_container_new();
        // The 9s are markers: reading 0 afterwards proves that the call wrote the outputs instead
        // of leaving them alone.
        width = height = 9;
        yat_xaml_measure(empty, 100, 100, &width, &height);
        EXPECT_EQ(width, 0) << "a zero first pass gets a layout pass and a second measure";
        EXPECT_EQ(height, 0);
        for (void* handle : {button, text, empty}) yat_xaml_destroy(handle);
    });
}

// A failure inside the measure must not escape to the caller or leave stale numbers in the output
// parameters.
TEST(SurfacesElements, MeasureFailuresLeaveZeroes) {
    run([] {
        void* text = box(muxc::TextBlock());
        element<muxc::TextBlock>(text).Width(50);
        // Arms one failure on the Width property, which the measure has to touch because the text
        // carries an explicit width of 50.
        driver::fail_next("FrameworkElement.Width");
        // Starting from 5 shows that the zeroes come from the call and not from the initial
        // values.
        double width = 5;
        double height = 5;
        yat_xaml_measure(text, 100, 100, &width, &height);
        EXPECT_EQ(width, 0);
        EXPECT_EQ(height, 0);
        yat_xaml_destroy(text);
    });
}

// Covers three ways to a baseline: estimated from the font size for a control without a label,
// taken from the label a control shows, and read directly from a text element. Where there is none
// the answer is -1.
TEST(SurfacesElements, BaselinesOfTextAndControls) {
    run([] {
        muxc::ContentControl bare;
        bare.FontSize(14);
        bare.Padding({});
        bare.BorderThickness({});
        void* plain = box(bare);
        // With no padding or border, the middle of the 32 high box is 16, and at font size 14 the
        // baseline falls 2.73 below it.
        EXPECT_NEAR(yat_xaml_baseline_offset(plain, 32), 18.73, 0.005);
        muxc::ContentControl padded;
        padded.FontSize(14);
        padded.Padding({11, 5, 11, 6});
        padded.BorderThickness({1, 1, 1, 1});
        void* button_like = box(padded);
        // Border and padding take 1 + 5 above and 6 + 1 below, leaving 19 of the 32. The middle is
        // then 6 + 19 / 2 = 15.5, and 15.5 + 2.73 = 18.23: uneven padding shifts the baseline by
        // half a unit.
        EXPECT_NEAR(yat_xaml_baseline_offset(button_like, 32), 18.23, 0.005);
        // A control that shows a measured label lines up on that label's own line,
        // centred in its content box as the label is drawn.
        muxc::Button labelled;
        labelled.Padding({11, 5, 11, 6});
        labelled.BorderThickness({1, 1, 1, 1});
        muxc::TextBlock caption;
        caption.Text(u"Complete");
        labelled.Content(caption);
        // DesiredSize is zero until a measure has run, so this must come before the line height is
        // read.
        labelled.Measure({1000, 1000});
        const double line = caption.DesiredSize().Height;
        ASSERT_GT(line, 0);
        void* button = box(labelled);
        // The content box starts at 6 and is 32 - 6 - 7 = 19 high. Half of what the line leaves
        // over goes above it, and the label's own baseline offset is added to that.
        EXPECT_DOUBLE_EQ(yat_xaml_baseline_offset(button, 32), 6 + (32 - 6 - 7 - line) / 2 + caption.BaselineOffset());
        void* label = yat_xaml_label_new("x", 0);
        // For a text element the height argument plays no part; the element's own offset is
        // returned as it is.
        EXPECT_EQ(yat_xaml_baseline_offset(label, 32), element<muxc::TextBlock>(label).BaselineOffset());
        void* container = yat_xaml_container_new();
        EXPECT_EQ(yat_xaml_baseline_offset(container, 32), -1);
        // The local variable and the handle refer to the same control, so changing the font here
        // affects the next call. A size of 0 gives nothing to estimate from.
        bare.FontSize(0);
        EXPECT_EQ(yat_xaml_baseline_offset(plain, 32), -1);
        for (void* handle : {plain, button_like, button, label, container}) yat_xaml_destroy(handle);
    });
}

// The setters accept any handle and skip elements that lack the property, so callers need not know
// the element's type first.
TEST(SurfacesElements, SettersApplyOnlyWhereTheyMeanSomething) {
    run([] {
        void* panel = yat_xaml_container_new();
        void* button = box(muxc::Button());
        // A Canvas is not a Control and has no IsEnabled; this call must simply pass.
        yat_xaml_set_enabled(panel, 0);
        yat_xaml_set_enabled(button, 0);
        EXPECT_FALSE(element<muxc::Button>(button).IsEnabled());
        // 0x100 has a low byte of 0 and therefore reads as left to right, although the whole
        // integer is not zero.
        yat_xaml_set_flow_direction(panel, 0x100);
        yat_xaml_set_flow_direction(button, 0x100);
        EXPECT_EQ(element<muxc::Button>(button).FlowDirection(), mux::FlowDirection::LeftToRight) << "low byte only";
        // The panel stays left to right even when asked for the other direction, unlike a label or
        // a control.
        yat_xaml_set_flow_direction(panel, 1);
        EXPECT_EQ(element<muxc::Canvas>(panel).FlowDirection(), mux::FlowDirection::LeftToRight);
        yat_xaml_set_visible(button, 0);
        EXPECT_EQ(element<muxc::Button>(button).Visibility(), mux::Visibility::Collapsed);
        // The resize writes the width first, so a failure on the height leaves the element half
        // resized: 50 wide with the old height.
        driver::fail_next("FrameworkElement.Height");
        yat_xaml_resize(panel, 50, 60);
        EXPECT_EQ(element<muxc::Canvas>(panel).Width(), 50) << "the width written before the failure stays";
        double width = 1;
        double height = 1;
        // The actual size comes from layout, not from the requested Width. This panel was never
        // laid out, so the result is 0 and not 50.
        yat_xaml_actual_size(panel, &width, &height);
        EXPECT_EQ(width, 0);
        yat_xaml_destroy(panel);
        yat_xaml_destroy(button);
    });
}

// Switching hit testing back on is tied to a mark left by the call that switched it off, so an
// element disabled by other means keeps its setting.
TEST(SurfacesElements, HitTestingComesBackOnlyForMarkedElements) {
    run([] {
        void* panel = yat_xaml_container_new();
        yat_xaml_set_not_hit_testable(panel);
        EXPECT_FALSE(element<muxc::Canvas>(panel).IsHitTestVisible());
        yat_xaml_make_hit_testable(panel);
        EXPECT_TRUE(element<muxc::Canvas>(panel).IsHitTestVisible());
        EXPECT_EQ(solid_colour(element<muxc::Canvas>(panel).Background()), (Colour{0, 0, 0, 0}));
        // A colour of all zeroes alone would not show that a brush exists. A panel with a null
        // background gets no pointer input in its empty areas, while a transparent brush does.
        EXPECT_TRUE(element<muxc::Canvas>(panel).Background()) << "empty areas take the pointer";

        muxc::ContentControl holder;
        muxc::Canvas inner;
        inner.Background(mux::Media::SolidColorBrush({0xFF, 1, 2, 3}));
        holder.Content(inner);
        // Set directly on the property, so no mark is left for the later call to find.
        holder.IsHitTestVisible(false);
        void* content = box(holder);
        yat_xaml_make_hit_testable(content);
        EXPECT_FALSE(holder.IsHitTestVisible()) << "not switched off by the shim: left alone";
        // The inner canvas already has a background, which must not be replaced by the transparent
        // one.
        EXPECT_EQ(solid_colour(inner.Background()), (Colour{0xFF, 1, 2, 3}));
        yat_xaml_destroy(panel);
        yat_xaml_destroy(content);
    });
}

int loads = 0;
// Adds the context instead of 1, so the total tells which registration reported.
void count_load(std::uint64_t context) { loads += static_cast<int>(context); }

TEST(SurfacesElements, LoadedIsReportedEveryTimeAControlLoads) {
    run([] {
        loads = 0;
        driver::Driver d(200, 100);
        void* button = box(muxc::Button());
        void* panel = yat_xaml_container_new();
        // The button weighs 1, the panel and the null handle 100, so a total of 1 or 2 can come
        // from the button alone.
        yat_xaml_on_control_loaded(button, 1, count_load);
        yat_xaml_on_control_loaded(panel, 100, count_load);
        yat_xaml_on_control_loaded(nullptr, 100, count_load);
        auto element_of_button = yat::xaml::testing::element_of(button);
        d.root().Children().Append(element_of_button);
        d.frame();
        EXPECT_EQ(loads, 1);
        // The removal gets a frame of its own before the button is appended again, so that leaving
        // and returning are seen as two separate events and the second load is reported.
        d.root().Children().Clear();
        d.frame();
        d.root().Children().Append(element_of_button);
        d.frame();
        EXPECT_EQ(loads, 2);
        yat_xaml_destroy(button);
        yat_xaml_destroy(panel);
    });
}

// A control measured at the place where it then loads has already given its size, so that load is
// not reported. A measure outside the tree, or in another panel, does not count.
TEST(SurfacesElements, ALoadIsNotReportedForAControlMeasuredWhereItLoads) {
    struct Case {
        const char* name;
        bool measured_before_append;
        bool moved_after_measure;
        // Expected count after the first load. A later load adds one more.
        int reported;
    };
    const Case cases[] = {
        {"measured in the live tree", false, false, 0},
        {"measured before it was in the tree", true, false, 1},
        {"moved to another panel after its measure", false, true, 1},
    };
    for (const Case& c : cases) {
        run([&] {
            loads = 0;
            driver::Driver d(200, 100);
            void* button = box(muxc::Button());
            yat_xaml_on_control_loaded(button, 1, count_load);
            auto control = yat::xaml::testing::element_of(button);
            double w = 0, h = 0;
            if (c.measured_before_append) yat_xaml_measure(button, -1, -1, &w, &h);
            d.root().Children().Append(control);
            if (!c.measured_before_append) yat_xaml_measure(button, -1, -1, &w, &h);
            // A zero size would make the cases meaningless, as the suppression is about a measure
            // that produced a real size.
            ASSERT_GT(w * h, 0) << c.name;
            if (c.moved_after_measure) {
                muxc::StackPanel other;
                // The control must leave the root before it can join the other panel. No frame
                // runs between measure and move, so its first load happens in the new place.
                d.root().Children().Clear();
                d.root().Children().Append(other);
                other.Children().Append(control);
            }
            d.frame();
            EXPECT_EQ(loads, c.reported) << c.name;
            // Its next load, after it left the tree, was measured nowhere.
            if (!c.moved_after_measure) {
                d.root().Children().Clear();
                d.frame();
                d.root().Children().Append(control);
                d.frame();
                // The suppression lasts for one load: the first case goes from 0 to 1, the second
                // from 1 to 2.
                EXPECT_EQ(loads, c.reported + 1) << c.name;
            }
            yat_xaml_destroy(button);
        });
    }
}

TEST(SurfacesElements, PresentationOutsideAWindowHasNoFrame) {
    run([] {
        void* container = yat_xaml_container_new();
        yat_xaml_container_set_background(container, 0x80FF0000u);
        mux::Media::CompositeTransform transform;
        transform.TranslateX(4);
        element<muxc::Canvas>(container).RenderTransform(transform);
        element<muxc::Canvas>(container).Opacity(0.5);
        YatXamlPresentation out{};
        // A marker to show that the x field is left untouched, not reset to 0.
        out.x = -7;
        // The result is a set of bits naming what was written. Compared with the test inside a
        // window, 8 goes with the background colour and 4, absent here, with the frame.
        EXPECT_EQ(yat_xaml_read_presentation(container, &out), 1 | 2 | 8);
        EXPECT_EQ(out.opacity, 0.5);
        EXPECT_EQ(out.translate_x, 4);
        EXPECT_EQ(out.x, -7) << "no window content above it: the frame is not written";
        EXPECT_EQ(out.red, 1);
        // Channels are scaled to 0..1, so the alpha byte 0x80 becomes 128 / 255, about 0.502.
        EXPECT_NEAR(out.alpha, 128 / 255.0, 1e-12);
        yat_xaml_container_set_surface(container, 0, 15, 0);
        yat_xaml_container_set_background(container, 0xFF00FF00u);
        EXPECT_EQ(yat_xaml_read_presentation(container, &out), 1 | 2 | 8);
        EXPECT_EQ(out.green, 1) << "a surface's colour is read from the surface";
        yat_xaml_destroy(container);
    });
}

TEST(SurfacesElements, PresentationFrameIsInTheWindowContentsCoordinates) {
    run([] {
        driver::Driver d(400, 300);
        WindowWithHolder shown(d, 30);
        void* holder = shown.holder;
        void* container = yat_xaml_container_new();
        muxc::Canvas::SetLeft(yat::xaml::testing::element_of(container), 10);
        muxc::Canvas::SetTop(yat::xaml::testing::element_of(container), 20);
        yat_xaml_resize(container, 40, 16);
        yat_xaml_add_child(holder, container);
        // Position and size exist only after layout, so a frame has to run before the read.
        d.frame();
        // The record is global and points into a local object. It is set just for the read and
        // cleared again before that object goes out of scope.
        yat::xaml::set_main_window_record(&shown.window);
        YatXamlPresentation out{};
        const int bits = yat_xaml_read_presentation(container, &out);
        yat::xaml::set_main_window_record(nullptr);
        // Bit 4 reports the frame; bit 8 is missing because this container has no background.
        EXPECT_EQ(bits, 1 | 2 | 4);
        // The container sits at 10, 20 in its holder, and the expected 15, 27 includes the
        // holder's own offset of 5, 7 within the window content.
        EXPECT_EQ(out.x, 15);
        EXPECT_EQ(out.y, 27);
        EXPECT_EQ(out.width, 40);
        EXPECT_EQ(out.height, 16);
        yat_xaml_destroy(container);
    });
}

}  // namespace
}  // namespace surfaces_tests
